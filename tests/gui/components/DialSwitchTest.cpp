// Dial and linear switches over a 6 x 6 area of the widget kit: the band's
// wrap and visible window, settling on the nearest option, button steps
// round the band, the linear ends, touch drags and the touch lock.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gui/components/DialSwitch.h"
#include "tests/gui/components/PanelKit.h"
#include "tests/gui/movie/TouchMovieFixture.h"

namespace {

// Options of size 1 side by side from 0: option i is centred on i + 0.5,
// the period is their count.
template <class Base>
class Switch : public Base {
 public:
  // The switch sits on the node "Root" with id 7, and `count` feeds both GetOptionNum and the
  // default period. The button speed starts at zero so that Next and Prev move the target exactly
  // one option. Tests that want a kick raise the speed with setButtonSpeed.
  Switch(GUI::cGUIComponentGroup* group, const Jy::SharedPointer<cGUIJYMovie>& movie, std::int32_t options)
      : Base(group, movie, Jy::PureString("Root"), 7), count(options) {
    this->mAxis = cDialSwitchBaseComponent::kAxisVertical;
    this->mButtonSpeed = 0.0f;
  }

  // A negative `period` (the default -1) means "use the option count", so 10 options give a band
  // of period 10. The empty-switch case passes 0 here to get options with no period.
  void InitOptions() override { this->mPeriod = period >= 0.0f ? period : static_cast<float>(count); }
  // Counters for how the base keeps its visible window. `cleared` counts full rebuilds, `removed`
  // counts single options dropped at an end, and `setUp` counts options brought in.
  void DeactivateVisibleOptions(bool) override { ++cleared; }
  void DeactivateVisibleOption(std::int32_t) override { ++removed; }
  void SetupVisibleOption(cDialSwitchBaseComponent::sVisibleOption&, float) override { ++setUp; }
  void UpdateVisibleOption(cDialSwitchBaseComponent::sVisibleOption&, float, float) override {}
  std::int32_t GetOptionNum() const override { return count; }
  // Option i spans [i, i + 1]: its centre is i + 0.5 and its size is 1. For example, option 3 is
  // centred on 3.5.
  cDialSwitchBaseComponent::sOptionInfo GetOptionInfo(std::int32_t i) const override {
    return {static_cast<float>(i) + 0.5f, 1.0f};
  }
  void OnScrollFinished() override { ++finished; }

  // Writes the position directly, then lets OnDialPositionChanged wrap it and rebuild the visible
  // window, as a scroll step would.
  void moveTo(float position) {
    this->mPosition = position;
    this->OnDialPositionChanged();
  }
  // Moves only the scroller, not the dial, so a following moveTo shows how the wrap shifts the
  // scroller's position and target together with the dial's.
  void setScroller(float position, float target) {
    this->mScroller.position = position;
    this->mScroller.target = target;
  }
  // Reads the base's visible list in its own order, lowest position first, as the expected vectors
  // below assume.
  std::vector<std::int32_t> visibleIndices() const {
    std::vector<std::int32_t> out;
    for (std::int32_t i = 0; i < this->mVisible.count; ++i) out.push_back(this->mVisible[i].index);
    return out;
  }
  std::vector<float> visiblePositions() const {
    std::vector<float> out;
    for (std::int32_t i = 0; i < this->mVisible.count; ++i) out.push_back(this->mVisible[i].position);
    return out;
  }
  void setButtonSpeed(float speed) { this->mButtonSpeed = speed; }
  void setTouchLock(bool lock) { this->mTouchLock = lock; }

  std::int32_t count;
  float period = -1.0f;
  int cleared = 0;
  int removed = 0;
  int setUp = 0;
  int finished = 0;
};

// A switch with ends: the lowest and highest position and target are the first and last centres
// (0.5 and count - 0.5), and the index runs from 0 to count - 1. The index is stored as an int8,
// so count - 1 has to fit in one.
class Linear : public Switch<cLinearSwitchBaseComponent> {
 public:
  using Switch::Switch;
  void InitOptions() override {
    Switch::InitOptions();
    mMinTarget = mMinPosition = 0.5f;
    mMaxTarget = mMaxPosition = static_cast<float>(count) - 0.5f;
    mMinIndex = 0;
    mMaxIndex = static_cast<std::int8_t>(count - 1);
  }
};

using Dial = Switch<cDialSwitchComponent>;

class DialSwitchTest : public MovieTest::TouchMovieFixture {
 protected:
  std::string kit() const override { return ComponentTest::kPanel; }

  // The period is stored before the group is initialised and activated. The switch is then added
  // to the layer's dispatcher so it receives the fixture's touches.
  template <class T = Dial>
  T& make(std::int32_t count, float period = -1.0f) {
    auto* s = new T(group.get(), movie, count);
    s->period = period;
    group->Initialize();
    group->PostInitialize();
    group->Activate();
    s->AddTo(&layer->dispatcher);
    return *s;
  }
  // Each frame advances 0.033 s, so settle's 60 frames come to about two seconds.
  void update(int frames = 1) {
    for (int i = 0; i < frames; ++i) group->Update(0.033f);
  }
  // Until the switch comes to rest; at most two seconds.
  template <class T>
  void settle(T& s) {
    for (int i = 0; i < 60 && s.GetState() != cDialSwitchBaseComponent::kIdle; ++i) update();
  }
  void dragFrame() {
    frame();
    update();
  }

  // The components let go of the movie before the GUI goes.
  void TearDown() override {
    group.reset();
    TouchMovieFixture::TearDown();
  }
  // A fresh group for the next case of a table.
  void reset() {
    group->Deactivated();
    layer->dispatcher.RemoveAll();
    group = std::make_unique<GUI::cGUIComponentGroup>();
  }

  std::unique_ptr<GUI::cGUIComponentGroup> group = std::make_unique<GUI::cGUIComponentGroup>();
};

// Ten unit options in a 6-unit vertical area. The dial starts on option 0's centre, and the window
// spans position ± 3.
TEST_F(DialSwitchTest, StartsOnTheFirstOptionWithTheWindowOfItsAreaAroundIt) {
  Dial& dial = make(10);
  EXPECT_FLOAT_EQ(dial.GetDialLength(), 6.0f);
  EXPECT_FLOAT_EQ(dial.GetPosition(), 0.5f);
  // The window [-2.5, 3.5] wraps to start at 7.5.
  EXPECT_EQ(dial.visibleIndices(), (std::vector<std::int32_t>{7, 8, 9, 0, 1, 2, 3}));
  // Positions are not wrapped back into the period: option 0 follows option 9 at 10.5, not at 0.5.
  EXPECT_FLOAT_EQ(dial.visiblePositions()[3], 10.5f);
}

TEST_F(DialSwitchTest, APositionBelowZeroWrapsWithTheScroller) {
  Dial& dial = make(3);
  dial.setScroller(-0.5f, 0.5f);
  // With period 3, -0.5 wraps up by one period to 2.5, and the scroller's target moves by the same
  // 3 (0.5 to 3.5), so the pending scroll keeps its length.
  dial.moveTo(-0.5f);
  EXPECT_FLOAT_EQ(dial.GetPosition(), 2.5f);
  EXPECT_FLOAT_EQ(dial.GetScroller().position, 2.5f);
  EXPECT_FLOAT_EQ(dial.GetScroller().target, 3.5f);
  dial.setScroller(3.25f, 3.5f);
  // Going the other way, 3.25 is not below the period 3, so it wraps down to 0.25, and the target
  // 3.5 becomes 0.5.
  dial.moveTo(3.25f);
  EXPECT_FLOAT_EQ(dial.GetPosition(), 0.25f);
  EXPECT_FLOAT_EQ(dial.GetScroller().target, 0.5f);
}

TEST_F(DialSwitchTest, AWindowWiderThanAPeriodShowsOptionsTwice) {
  Dial& dial = make(3);
  // Window [-1.5, 4.5] is moved up one period to [1.5, 7.5]. Seven unit options appear in six
  // units because the options centred on both ends are kept. Because the window spans two periods,
  // indices repeat.
  dial.moveTo(1.5f);
  EXPECT_EQ(dial.visibleIndices(), (std::vector<std::int32_t>{1, 2, 0, 1, 2, 0, 1}));
  EXPECT_EQ(dial.visiblePositions(), (std::vector<float>{1.5f, 2.5f, 3.5f, 4.5f, 5.5f, 6.5f, 7.5f}));
}

TEST_F(DialSwitchTest, MovingTheWindowAddsAndRemovesOnlyAtItsEnds) {
  Dial& dial = make(20);
  dial.moveTo(10.0f);
  const int setUp = dial.setUp;
  // The window goes from [7, 13] to [8, 14]: option 7 (at [7, 8]) falls out at the front and
  // option 13 comes in at the back.
  dial.moveTo(11.0f);
  // One option left at the front and one came in at the back.
  EXPECT_EQ(dial.removed, 1);
  EXPECT_EQ(dial.setUp, setUp + 1);
  EXPECT_EQ(dial.visibleIndices(), (std::vector<std::int32_t>{8, 9, 10, 11, 12, 13}));
  // Back to [7, 13]: option 7 is added again. Option 13, spanning [13, 14], only touches the
  // window's end, so it is kept, leaving seven entries.
  dial.moveTo(10.0f);
  // The option that just touches the window's end stays.
  EXPECT_EQ(dial.visibleIndices(), (std::vector<std::int32_t>{7, 8, 9, 10, 11, 12, 13}));
  // A jump past the whole window rebuilds it.
  const int cleared = dial.cleared;
  // The window [15, 21] shares nothing with [7, 13], so the list is rebuilt. Option 0 appears last
  // because its centre wraps to 20.5.
  dial.moveTo(18.0f);
  EXPECT_EQ(dial.cleared, cleared + 1);
  EXPECT_EQ(dial.visibleIndices(), (std::vector<std::int32_t>{15, 16, 17, 18, 19, 0}));
}

TEST_F(DialSwitchTest, TheNearestOptionWinsAndTheFirstVisibleWinsATie) {
  Dial& dial = make(20);
  struct Case {
    float position;
    std::int32_t option;
    float target;
  };
  // At 10.9 the distances are 0.4 to option 10 and 0.6 to option 11. At 11.0 both are 0.5, and
  // option 10, earlier in the visible list, wins. At 11.1 option 11 is nearer.
  for (const Case c :
       {Case{10.2f, 10, 10.5f}, Case{10.9f, 10, 10.5f}, Case{11.0f, 10, 10.5f}, Case{11.1f, 11, 11.5f}}) {
    dial.moveTo(c.position);
    float target = 0.0f;
    // FindNearestTarget returns a slot in the visible list, not an option index, and writes that
    // option's centre into `target`.
    const std::int32_t nearest = dial.FindNearestTarget(target);
    ASSERT_NE(nearest, -1);
    EXPECT_EQ(dial.GetVisibleOptions()[nearest].index, c.option) << c.position;
    EXPECT_FLOAT_EQ(target, c.target) << c.position;
  }
}

TEST_F(DialSwitchTest, ButtonStepsWaitForArrivalAndGoRoundTheBand) {
  struct Case {
    bool next;
    float from;
    float steppedTarget;
    std::int32_t option;
    float restsOn;
  };
  // From option 2, Next aims past the band at 3.5 (option 0) and rests on 0.5 after the wrap. From
  // option 0, Prev aims at -0.5 (option 2) and rests on 2.5. An inner step just moves one option.
  for (const Case c : {Case{true, 2.5f, 3.5f, 0, 0.5f}, Case{false, 0.5f, -0.5f, 2, 2.5f},
                       Case{true, 0.5f, 1.5f, 1, 1.5f}}) {
    Dial& dial = make(3);
    dial.moveTo(c.from);
    c.next ? dial.Next() : dial.Prev();
    EXPECT_EQ(dial.GetState(), cDialSwitchBaseComponent::kButtonStep);
    // A second press before any update is ignored as well. From 0.5, two Next calls still target
    // option 1 at 1.5, not option 2.
    c.next ? dial.Next() : dial.Prev();
    EXPECT_EQ(dial.GetTargetIndex(), c.option) << c.from;
    EXPECT_FLOAT_EQ(dial.GetScroller().target, c.steppedTarget) << c.from;
    update();
    // On the way a further press is ignored.
    c.next ? dial.Next() : dial.Prev();
    EXPECT_EQ(dial.GetTargetIndex(), c.option);
    settle(dial);
    EXPECT_EQ(dial.GetState(), cDialSwitchBaseComponent::kIdle);
    EXPECT_NEAR(dial.GetPosition(), c.restsOn, 0.001f) << c.from;
    reset();
  }
}

TEST_F(DialSwitchTest, AStrongKickCarriesTheDialToTheNextOption) {
  // A kick of 0.5 from option 0 settles back on option 0. A kick of 3 carries it on to option 1. A
  // speed of -3 turns Next backwards across the wrap onto option 2.
  for (const auto& [speed, restsOn] :
       {std::pair{0.5f, 0.5f}, std::pair{3.0f, 1.5f}, std::pair{-3.0f, 2.5f}}) {
    Dial& dial = make(3);
    dial.setButtonSpeed(speed);
    dial.Next();
    settle(dial);
    EXPECT_EQ(dial.GetState(), cDialSwitchBaseComponent::kIdle) << speed;
    EXPECT_NEAR(dial.GetPosition(), restsOn, 0.001f) << speed;
    reset();
  }
}

TEST_F(DialSwitchTest, ALinearSwitchKeepsItsEnds) {
  Linear& linear = make<Linear>(3);
  linear.moveTo(2.5f);
  // At the last option of a linear switch, Next has nowhere to go: the target index stays 2 and
  // the target stays 2.5.
  linear.Next();
  linear.Next();
  EXPECT_EQ(linear.GetTargetIndex(), 2);
  EXPECT_FLOAT_EQ(linear.GetScroller().target, 2.5f);
  settle(linear);
  // A kick far past the end is put back on it with no speed and settles.
  linear.setButtonSpeed(20.0f);
  linear.Next();
  update();
  // After one update, the speed-20 kick has been clamped: the scroller sits on the end at 2.5 with
  // zero velocity.
  EXPECT_FLOAT_EQ(linear.GetScroller().position, 2.5f);
  EXPECT_EQ(linear.GetScroller().velocity, 0.0f);
  settle(linear);
  EXPECT_EQ(linear.GetState(), cDialSwitchBaseComponent::kIdle);
  EXPECT_FLOAT_EQ(linear.GetPosition(), 2.5f);
  // And the first one the same way down.
  linear.setButtonSpeed(0.0f);
  linear.moveTo(0.5f);
  linear.Prev();
  linear.Prev();
  EXPECT_EQ(linear.GetTargetIndex(), 0);
  EXPECT_FLOAT_EQ(linear.GetScroller().target, 0.5f);
}

// The panel's centre in fractions of the display, and one unit of it.
constexpr float kCentre = 0.5f;
// One unit is an eighth of the display, so a drag of 0.4 units is 0.05 of the display.
constexpr float kUnit = 1.0f / 8.0f;

TEST_F(DialSwitchTest, ADragMovesTheBandAndSettlesOnTheNearerOption) {
  // Up by 0.4 units: position 0.1, nearer option 0; by 0.7: -0.2, which
  // wraps to 2.8, nearer option 2.
  for (const auto& [units, restsOn] : {std::pair{0.4f, 0.5f}, std::pair{0.7f, 2.5f}}) {
    Dial& dial = make(3);
    down(kCentre, kCentre);
    update();
    for (int i = 1; i <= 4; ++i) {
      // Four even moves carry the finger up, toward smaller y, to `units` units above the centre.
      move(kCentre, kCentre - units * kUnit * static_cast<float>(i) / 4.0f);
      update();
    }
    // The finger slows to a pixel a frame before it lifts: a release with
    // almost no speed.
    move(kCentre, kCentre - units * kUnit + 1.0f / static_cast<float>(layer->height));
    update();
    EXPECT_EQ(dial.GetState(), cDialSwitchBaseComponent::kTouchDragging) << units;
    EXPECT_TRUE(dial.IsTouchSwitching());
    // Expected positions come from 0.5 minus the drag: 0.5 - 0.4 = 0.1, and 0.5 - 0.7 = -0.2,
    // which wraps to 2.8. The tolerance covers the one-pixel step back.
    EXPECT_NEAR(dial.GetPosition(), restsOn == 0.5f ? 0.1f : 2.8f, 0.03f) << units;
    up();
    update();
    EXPECT_EQ(dial.GetState(), cDialSwitchBaseComponent::kSettling) << units;
    settle(dial);
    EXPECT_EQ(dial.GetState(), cDialSwitchBaseComponent::kIdle) << units;
    EXPECT_NEAR(dial.GetPosition(), restsOn, 0.001f) << units;
    EXPECT_FALSE(dial.IsTouchSwitching());
    reset();
  }
}

TEST_F(DialSwitchTest, TheTouchLockIgnoresDragsButNotButtonsOrScrollSteps) {
  Dial& dial = make(3);
  dial.setTouchLock(true);
  down(kCentre, kCentre);
  update();
  for (int i = 1; i <= 4; ++i) {
    move(kCentre, kCentre - 0.1f * kUnit * static_cast<float>(i));
    update();
  }
  // With the lock on, the four moves of 0.1 units each leave the dial idle on option 0.
  EXPECT_EQ(dial.GetState(), cDialSwitchBaseComponent::kIdle);
  EXPECT_FLOAT_EQ(dial.GetPosition(), 0.5f);

  // A scroll step of the finger the area follows kicks the dial.
  dial.setButtonSpeed(2.0f);
  GUI::sGestureData step;
  step.type = GUI::sGestureData::kStep;
  // The step carries the id of the finger the switch's touch tracker follows. `touchId` is set
  // from that, so the step is taken.
  step.touchId = dial.GetTouch().GetTrackedId();
  step.dy = 1.0f;
  dial.OnGesture(step);
  EXPECT_TRUE(step.IsTaken());
  EXPECT_EQ(dial.GetState(), cDialSwitchBaseComponent::kButtonStep);
  // With button speed 2 and a step of dy 1, the scroller starts at velocity 4, which settles the
  // dial on option 1 at 1.5.
  EXPECT_FLOAT_EQ(dial.GetScroller().velocity, 4.0f);
  settle(dial);
  EXPECT_EQ(dial.GetState(), cDialSwitchBaseComponent::kIdle);
  EXPECT_NEAR(dial.GetPosition(), 1.5f, 0.001f);
  dial.setButtonSpeed(0.0f);
  dial.Next();
  // Two Next calls from option 1 move the target only one option, to 2, because the second is
  // ignored as in the button-step test.
  dial.Next();
  EXPECT_EQ(dial.GetTargetIndex(), 2);
}

TEST_F(DialSwitchTest, WithoutOptionsOrPeriodTheSwitchShowsNothingAndIgnoresInput) {
  struct Case {
    std::int32_t count;
    float period;
  };
  for (const Case c : {Case{0, -1.0f}, Case{3, 0.0f}}) {
    Dial& dial = make(c.count, c.period);
    // Without options or without a period nothing wraps: -4 stays -4 and no option is visible.
    dial.moveTo(-4.0f);
    EXPECT_TRUE(dial.GetVisibleOptions().count == 0) << c.count;
    EXPECT_FLOAT_EQ(dial.GetPosition(), -4.0f) << c.count;
    cDialSwitchBaseComponent::tVisibleOptions list;
    dial.AddOptionsTo(list, 0.0f, 6.0f);
    EXPECT_EQ(list.count, 0);
    // The list is built here outside any switch, so it is destroyed here.
    list.destroy();
    dial.Next();
    update();
    // The state is checked only when there are no options. With options but period 0, only the
    // missing visible options are checked.
    if (c.count == 0) {
      EXPECT_EQ(dial.GetState(), cDialSwitchBaseComponent::kIdle);
    }
    reset();
  }
}

}  // namespace
