// The motion engines of scrolling components: the coasting selector with
// its wrap and clamps, the smooth scroller's braking, and the selector that
// hands a finger drag over to coasting.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

#include "gui/components/Selectors.h"
#include "gui/components/SmoothScroller.h"
#include "tests/gui/components/PanelKit.h"
#include "tests/gui/movie/TouchMovieFixture.h"

namespace {

// Step factor 0.1 sets the button step speed, which the button test expects as 0.1 × 30 = 3.
// Damping and stop speed default to 0, so a selection keeps its set speed until a clamp or a wrap
// acts on it.
cAnimatedSelector::sDescriptor coasting(bool wrap, float damping = 0.0f, float stopSpeed = 0.0f) {
  cAnimatedSelector::sDescriptor d;
  d.stepFactor = 0.1f;
  d.damping = damping;
  d.stopSpeed = stopSpeed;
  d.wrap = wrap;
  return d;
}

// One coast: a selector over a range of 5 starts at start with speed, runs one Process of dt
// seconds, and must then report the integer selection, the exact position and whether it is idle.
struct CoastCase {
  const char* name;
  bool wrap;
  float start, speed, dt;
  std::int32_t selection;
  float position;
  bool idle;
};

TEST(AnimatedSelector, WrapsRoundTheRangeOrClampsAtItsEnds) {
  // Traced: 0.7 − 1 × 0.3 = 0.4 falls below 0.5 and wraps up by 5 to 5.4, item 5. 5.3 + 0.3 = 5.6
  // passes 5.5 and lands on 1.0. 4.8 + 0.5 = 5.3 clamps to 5 and 1.3 − 0.5 = 0.8 clamps to 1, both
  // idle. 2.3 stays on item 2, its nearest.
  const CoastCase cases[] = {
      // Below 0.5 the item 0 is the last one: the position moves up by N.
      {"wrap below", true, 0.7f, -1.0f, 0.3f, 5, 5.4f, false},
      // Past 5.5 it starts over exactly on item 1.
      {"wrap above", true, 5.3f, 1.0f, 0.3f, 1, 1.0f, false},
      {"clamp at N", false, 4.8f, 5.0f, 0.1f, 5, 5.0f, true},
      {"clamp at 1", false, 1.3f, -5.0f, 0.1f, 1, 1.0f, true},
      {"inside", false, 2.0f, 1.0f, 0.3f, 2, 2.3f, false},
  };
  // A fresh selector per case, set up in the order Init, SetRange, SetSelection, so no speed or
  // range carries over from the case before.
  for (const CoastCase& c : cases) {
    cAnimatedSelector s;
    s.Init(coasting(c.wrap));
    s.SetRange(5);
    s.SetSelection(c.start, c.speed);
    s.Process(c.dt);
    EXPECT_EQ(s.GetSelection(), c.selection) << c.name;
    EXPECT_FLOAT_EQ(s.GetPosition(), c.position) << c.name;
    EXPECT_EQ(s.IsIdle(), c.idle) << c.name;
    // A clamp ends the motion outright, so a clamped case must also report zero speed.
    if (c.idle) {
      EXPECT_EQ(s.GetSpeed(), 0.0f) << c.name;
    }
  }
}

TEST(AnimatedSelector, StopsOnTheItemItHeadsForOrOnItsSelection) {
  for (const bool snap : {true, false}) {
    cAnimatedSelector s;
    s.Init(coasting(false));
    s.SetRange(5);
    // At 2.2 heading up, a snapping stop goes to item 3 ahead and a plain stop to item 2, the
    // nearest. Both leave target, selection and position in agreement.
    s.SetSelection(2.2f, 0.3f);
    s.Stop(snap);
    EXPECT_EQ(s.GetSelection(), snap ? 3 : 2) << snap;
    EXPECT_EQ(s.GetTarget(), s.GetSelection()) << snap;
    EXPECT_FLOAT_EQ(s.GetPosition(), snap ? 3.0f : 2.0f) << snap;
    EXPECT_TRUE(s.IsIdle());
  }
  // Heading backwards the snap keeps the item below.
  cAnimatedSelector s;
  s.Init(coasting(false));
  s.SetRange(5);
  // At 2.6 the nearest item is 3, but heading down the snap picks 2, so it follows the direction
  // of travel rather than rounding.
  s.SetSelection(2.6f, -0.3f);
  s.Stop(true);
  EXPECT_EQ(s.GetSelection(), 2);
}

TEST(AnimatedSelector, DampsItsSpeedAndComesToRestBetweenItems) {
  cAnimatedSelector s;
  s.Init(coasting(false, 1.0f, 0.5f));
  s.SetRange(5);
  s.SetSelection(2.0f, 0.6f);
  // After 0.5 s the speed is 0.6 × e^−0.5 ≈ 0.364, already under the stop speed 0.5, yet the
  // selector is still busy; the stop takes effect on the next Process.
  s.Process(0.5f);
  EXPECT_NEAR(s.GetSpeed(), 0.6f * std::exp(-0.5f), 1e-6f);
  EXPECT_FALSE(s.IsIdle());
  s.Process(0.5f);
  // Below the stop speed it stops where it is, on the nearest item.
  EXPECT_TRUE(s.IsIdle());
  EXPECT_EQ(s.GetSpeed(), 0.0f);
  // The expected position is two steps of 0.5 s at the once-damped speed: 2 + 2 × 0.5 × 0.364 ≈
  // 2.364, whose nearest item is 2.
  EXPECT_NEAR(s.GetPosition(), 2.0f + 0.5f * 0.6f * std::exp(-0.5f) * 2.0f, 1e-5f);
  EXPECT_EQ(s.GetSelection(), 2);
}

TEST(AnimatedSelector, AShrinkingRangeStopsASelectionBeyondIt) {
  cAnimatedSelector s;
  s.Init(coasting(false));
  s.SetRange(10);
  // At 8.2 with a range of 10 the selection is valid; shrinking to 4 puts it past the end, so it
  // must stop there, idle and exactly on 4.
  s.SetSelection(8.2f, 1.0f);
  s.SetRange(4);
  EXPECT_TRUE(s.IsIdle());
  EXPECT_EQ(s.GetSelection(), 4);
  EXPECT_FLOAT_EQ(s.GetPosition(), 4.0f);
}

// Runs the scroller for `frames` frames of 1/60 s and reports the extreme
// positions it passed.
struct Extremes {
  // Starting at ±infinity lets the first frame's position set both extremes.
  float lowest = INFINITY;
  float highest = -INFINITY;
};
Extremes run(cSmoothScroller& s, int frames) {
  Extremes r;
  for (int i = 0; i < frames; ++i) {
    s.Update(1.0f / 60.0f);
    r.lowest = std::fmin(r.lowest, s.position);
    r.highest = std::fmax(r.highest, s.position);
  }
  return r;
}

TEST(SmoothScroller, StandsStillOnItsTarget) {
  cSmoothScroller s;
  // Position equal to target with zero velocity must stay put exactly, with no drift over 30
  // frames.
  s.position = s.target = 2.0f;
  const Extremes r = run(s, 30);
  EXPECT_EQ(r.lowest, 2.0f);
  EXPECT_EQ(r.highest, 2.0f);
  EXPECT_EQ(s.velocity, 0.0f);
}

TEST(SmoothScroller, ReachesItsTargetWithoutPassingItFromEitherSide) {
  for (const float target : {3.0f, -3.0f}) {
    cSmoothScroller s;
    s.target = target;
    const Extremes r = run(s, 600);
    EXPECT_FLOAT_EQ(s.position, target);
    EXPECT_EQ(s.velocity, 0.0f);
    // From 0 the scroller may never pass the target or go behind its start; max/min with 0 pick
    // the right bound for either sign of target.
    EXPECT_LE(r.highest, std::fmax(target, 0.0f));
    EXPECT_GE(r.lowest, std::fmin(target, 0.0f));
  }
  // The maximum speed holds on the way.
  cSmoothScroller s;
  s.target = 10.0f;
  for (int i = 0; i < 600; ++i) {
    s.Update(1.0f / 60.0f);
    // ASSERT stops at the first frame that exceeds the limit; the 1e-5 allows for float rounding
    // at the cap.
    ASSERT_LE(s.velocity, s.maxSpeed + 1e-5f) << i;
  }
}

TEST(SmoothScroller, StartedOnItsTargetWithSpeedBrakesAndComesBack) {
  cSmoothScroller s;
  s.velocity = 1.0f;
  // Starting on the target at speed 1, it must turn back without going below 0 and settle within
  // 1e-3 of 0 in 10 s.
  const Extremes r = run(s, 600);
  // Braking at the acceleration rate: v^2 / 2a = 0.1 away at most.
  EXPECT_NEAR(r.highest, 0.1f, 0.01f);
  EXPECT_GE(r.lowest, 0.0f);
  EXPECT_NEAR(s.position, 0.0f, 1e-3f);
}

TEST(SmoothScroller, WithoutAMaximumSpeedItOnlyBrakes) {
  cSmoothScroller s;
  // With maxSpeed 0 the scroller may never speed up, even with the target 100 away; it only
  // brakes, so the velocity must not rise on any frame.
  s.maxSpeed = 0.0f;
  s.deceleration = 30.0f;
  s.velocity = 6.0f;
  s.target = 100.0f;
  float last = s.velocity;
  for (int i = 0; i < 60; ++i) {
    s.Update(1.0f / 60.0f);
    ASSERT_LE(s.velocity, last) << i;
    last = s.velocity;
  }
  // Braking from 6 at 30 takes 0.2 s, well inside the 60 frames of 1/60 s, so the velocity has
  // reached exactly 0.
  EXPECT_EQ(s.velocity, 0.0f);
  // 6^2 / 2 / 30.
  EXPECT_NEAR(s.position, 0.6f, 0.02f);
}

// ---------------------------------------------------------------- the touch-driven selector

// What a list box does for its selector: the screen's dispatcher reaches
// the selector through the component's own touch node.
class SelectorNode : public GUI::cGUITouchInputHandler {
 public:
  // Holds only a reference: the selector must outlive the node, as it does in the fixture, where
  // selector is declared and so built before touchNode.
  explicit SelectorNode(cAbstractSelector& selector) : mSelector(selector) {}
  bool OnTouchEvent(GUI::sTouchEventData& event) override { return mSelector.OnTouchEvent(event); }
  void OnTouchEnter(std::int32_t) override { mSelector.OnTouchEnter(); }
  void OnTouchLeave(std::int32_t) override { mSelector.OnTouchLeave(); }
  void OnGesture(GUI::sGestureData& gesture) override { mSelector.OnGesture(gesture); }
  bool CheckTouch(const GUI::sTouchEventData& event) const override {
    // The dispatcher asks this before routing, so only touches inside the selector's touch area
    // reach it.
    return mSelector.GetTouchScroller().GetTouchArea().CheckTouch(event);
  }

 private:
  cAbstractSelector& mSelector;
};

class AbstractSelectorTest : public MovieTest::TouchMovieFixture {
 protected:
  std::string kit() const override { return ComponentTest::kPanel; }
  void SetUp() override {
    TouchMovieFixture::SetUp();
    // Bind the area to the movie first: the descriptor below keeps a pointer to it, and Init uses
    // it through the touch scroller.
    area.Set(movie, "Root.Area");
    cAbstractSelector::sDescriptor d;
    d.animated = coasting(false, 2.0f, 3.0f);
    d.touch.area = &area;
    d.touch.filter = cGUITouchAreaBase::kFilterVertical;
    d.vertical = true;
    selector.Init(d);
    // Four items on the 6-unit panel: 1.5 units each.
    selector.SetupTouchScroller(4);
    selector.SetRange(10);
    selector.Unlock();
    // Activate the node before registering it with the layer's dispatcher.
    touchNode.Activate();
    layer->dispatcher.AddEventHandler(&touchNode);
  }
  // Nothing holds the movie once the GUI goes.
  void TearDown() override {
    // The area is invalidated and the touch area re-initialised with an empty movie before the
    // fixture's own teardown.
    area.Invalidate();
    selector.GetTouchScroller().GetTouchArea().Init(Jy::SharedPointer<cGUIJYMovie>(), nullptr,
                                                    cGUITouchAreaBase::kFilterAny,
                                                    cGUITouchAreaBase::kTypeRelative);
    TouchMovieFixture::TearDown();
  }
  void step() {
    // One frame of the movie's input, then one 33 ms selector step.
    frame();
    selector.Process(0.033f);
  }

  cGUIJYMovieNodeOwner area;
  cAbstractSelector selector;
  SelectorNode touchNode{selector};
};

TEST_F(AbstractSelectorTest, ButtonStepsNeedThePointerOverTheArea) {
  // Without OnTouchEnter these steps are ignored: the state stays idle and nothing is processing.
  selector.ScrollToNext();
  selector.ScrollToPrev();
  EXPECT_EQ(selector.GetState(), cAbstractSelector::kIdle);
  EXPECT_FALSE(selector.IsProcessing());

  selector.OnTouchEnter();
  selector.ScrollToNext();
  EXPECT_EQ(selector.GetState(), cAbstractSelector::kAnimating);
  EXPECT_FLOAT_EQ(selector.GetAnimated().GetSpeed(), 0.1f * 30.0f);
  EXPECT_FALSE(selector.HasChanged());
  // A step back cancels the step forward: the speed returns to 0 and the selection reports a
  // change.
  selector.ScrollToPrev();
  EXPECT_FLOAT_EQ(selector.GetAnimated().GetSpeed(), 0.0f);
  EXPECT_TRUE(selector.HasChanged());
}

TEST_F(AbstractSelectorTest, ADragMovesTheItemsUnderTheFingerAndASlowReleaseRestsBetweenItems) {
  // The 6-unit panel split into 4 items gives 1.5 units per item.
  EXPECT_FLOAT_EQ(selector.GetTouchScroller().GetDescriptor().itemHeight, 1.5f);
  selector.SetSelection(3);
  down(0.5f, 0.5f);
  selector.Process(0.033f);
  // Up by one item's height (1.5 units of 8 across the display) in steps.
  const float item = 1.5f / 8.0f;
  for (int i = 1; i <= 4; ++i) {
    move(0.5f, 0.5f - item * static_cast<float>(i) / 4.0f);
    selector.Process(0.033f);
  }
  EXPECT_EQ(selector.GetState(), cAbstractSelector::kDragging);
  EXPECT_EQ(selector.GetSelection(), 4);
  EXPECT_NEAR(selector.GetFraction(), 0.0f, 0.02f);
  // Half an item more, slowly enough to stay under the stop speed.
  for (int i = 1; i <= 10; ++i) {
    move(0.5f, 0.5f - item - item * 0.5f * static_cast<float>(i) / 10.0f);
    selector.Process(0.033f);
  }
  // Selection plus fraction gives the continuous position, 3 + 1 + 0.5 = 4.5.
  EXPECT_NEAR(selector.GetSelection() + selector.GetFraction(), 4.5f, 0.03f);
  up();
  selector.Process(0.033f);
  EXPECT_EQ(selector.GetState(), cAbstractSelector::kAnimating);
  step();
  EXPECT_EQ(selector.GetState(), cAbstractSelector::kIdle);
  // The position keeps its fraction (after the last step of its slow
  // speed); the item is the nearest one.
  EXPECT_NEAR(selector.GetSelection() + selector.GetFraction(), 4.5f, 0.1f);
  EXPECT_GT(selector.GetFraction(), 0.3f);
  // The coasting selection is the position rounded to the nearest item: floor(position + 0.5).
  EXPECT_EQ(selector.GetAnimated().GetSelection(),
            static_cast<std::int32_t>(selector.GetAnimated().GetPosition() + 0.5f));
}

TEST_F(AbstractSelectorTest, AFlickCoastsOnAndStopsAtTheEnd) {
  selector.SetSelection(8);
  down(0.5f, 0.7f);
  selector.Process(0.033f);
  // Each move is 0.1 of the display, 0.8 units or about 0.53 items per 33 ms step, roughly 16
  // items/s, hence the expected release speed above 10.
  for (int i = 1; i <= 3; ++i) {
    move(0.5f, 0.7f - 0.1f * static_cast<float>(i));
    selector.Process(0.033f);
  }
  up();
  selector.Process(0.033f);
  EXPECT_EQ(selector.GetState(), cAbstractSelector::kAnimating);
  EXPECT_GT(selector.GetAnimated().GetSpeed(), 10.0f);
  // At most 30 steps, so a selector that never comes to rest fails the test instead of looping on.
  for (int i = 0; i < 30 && selector.GetState() != cAbstractSelector::kIdle; ++i) step();
  EXPECT_EQ(selector.GetState(), cAbstractSelector::kIdle);
  EXPECT_EQ(selector.GetSelection(), 10);
  EXPECT_EQ(selector.GetFraction(), 0.0f);
}

TEST_F(AbstractSelectorTest, AnEmptyGridKeepsItsItemSizes) {
  cTouchScroller& touch = selector.GetTouchScroller();
  // A zero or negative row or column count leaves the sizes as they were: 6 wide, 1.5 tall.
  for (const auto& [rows, columns] : {std::pair{0, 1}, std::pair{1, 0}, std::pair{-2, 3}}) {
    touch.SetupItemSize(rows, columns);
    EXPECT_FLOAT_EQ(touch.GetDescriptor().itemWidth, 6.0f) << rows << " " << columns;
    EXPECT_FLOAT_EQ(touch.GetDescriptor().itemHeight, 1.5f) << rows << " " << columns;
  }
  // 3 rows and 2 columns split the 6 × 6 panel into cells 6/2 = 3 wide and 6/3 = 2 tall.
  touch.SetupItemSize(3, 2);
  EXPECT_FLOAT_EQ(touch.GetDescriptor().itemWidth, 3.0f);
  EXPECT_FLOAT_EQ(touch.GetDescriptor().itemHeight, 2.0f);
}

}  // namespace
