// The touch recogniser over scripted engine touches on the virtual clock:
// thresholds, the gestures of taps, drags and flicks, primary fingers,
// owners, and the desktop pointer and wheel; touch buttons and pixel touch
// areas through a screen's dispatcher.
#include <gtest/gtest.h>

#include <vector>

#include "gui/GUI.h"
#include "gui/input/GUITouchArea.h"
#include "gui/input/GUITouchButton.h"
#include "jy/core/EngineClock.h"
#include "tests/gui/TouchTestSupport.h"

namespace {

using GUI::sGestureData;
using GUI::sTouchEventData;
using GUITest::Finger;
using GUITest::setTouches;
using GUITest::TouchLayer;

class TouchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cClassRTIRegistry::GetInstance()->Initialize();
    Jy::gamepads[0] = Jy::Gamepad();
    // The root's own pump: handlers reach it to claim and let go of fingers.
    input.Initialize(params);
    layer = new TouchLayer;
    layers.add(Jy::SharedPointer<GUI::cGUILayer>(layer));
  }
  void TearDown() override { Jy::gamepads[0] = Jy::Gamepad(); }

  // One frame of 1/30 s (or ms) with these fingers down.
  void frame(const std::vector<Finger>& fingers, std::int64_t ms = 33) {
    step(fingers, Jy::BigTime::fromMilliseconds(ms));
  }
  void step(const std::vector<Finger>& fingers, Jy::BigTime dt) {
    clock.advance(dt);
    setTouches(fingers);
    const auto seconds = static_cast<float>(dt.toSeconds());
    input.Update(seconds, 0, layers);
    layer->dispatcher.Update(seconds);
  }
  // The finger through these places, one a frame, then lifted.
  std::vector<std::int32_t> stroke(const std::vector<std::pair<float, float>>& path, std::int64_t ms = 33) {
    layer->gestures.clear();
    for (const auto& [x, y] : path) frame({{7, x, y}}, ms);
    frame({}, ms);
    return layer->types();
  }

  Jy::VirtualClock clock;
  Jy::ScopedClockSource clockSource{clock};
  GUITest::TestParams params;
  GUI::cGUIInput& input = GUI::gGUI.GetInput();
  GUI::tGUILayerList layers;
  TouchLayer* layer = nullptr;
};

TEST(GestureThresholds, FollowTheDisplayHeight) {
  struct Case {
    std::int32_t height;
    float drag, flickStart;
  };
  for (const Case& c : {Case{768, 0.001f, 0.007f}, Case{1536, 0.001f, 0.007f}, Case{640, 0.003f, 0.021f},
                        Case{384, 0.011f, 0.077f}}) {
    GUI::SetGestureThresholds(c.height);
    EXPECT_NEAR(GUI::gScrollStartTreshold, c.drag, 1e-6f) << c.height;
    EXPECT_NEAR(GUI::gScrollTreshold, c.drag, 1e-6f) << c.height;
    EXPECT_NEAR(GUI::gFlickTreshold, c.drag, 1e-6f) << c.height;
    EXPECT_NEAR(GUI::gFlickStartTreshold, c.flickStart, 1e-6f) << c.height;
  }
}

TEST_F(TouchTest, StrokesGiveTheirGestureSequences) {
  // The display is 960 high: drags from 0.001, flicks from 0.007.
  struct Case {
    const char* what;
    std::vector<std::pair<float, float>> path;
    std::vector<std::int32_t> types;
    std::int64_t ms = 33;
  };
  const std::vector<Case> cases = {
      {"still finger", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}}, {0, 1}},
      {"tiny wobble", {{0.5f, 0.5f}, {0.5005f, 0.5f}}, {0, 1}},
      {"horizontal swipe", {{0.5f, 0.5f}, {0.55f, 0.5f}, {0.6f, 0.51f}}, {0, 3, 2, 3, 2, 6}},
      {"vertical swipe", {{0.5f, 0.5f}, {0.5f, 0.45f}, {0.51f, 0.4f}}, {0, 4, 2, 4, 2, 7}},
      {"diagonal swipe", {{0.5f, 0.5f}, {0.55f, 0.53f}}, {0, 2, 5}},
      {"flick slowing down", {{0.5f, 0.5f}, {0.55f, 0.5f}, {0.5505f, 0.5f}}, {0, 3, 2, 10, 10, 9}},
      {"flick lasting too long", {{0.5f, 0.5f}, {0.55f, 0.5f}, {0.6f, 0.5f}}, {0, 3, 2, 3, 2, 9}, 600},
      {"slow drag", {{0.5f, 0.5f}, {0.503f, 0.5f}, {0.506f, 0.5f}, {0.506f, 0.5f}}, {0, 10, 3, 2, 10, 9}},
      {"slow vertical drag", {{0.5f, 0.5f}, {0.5f, 0.503f}, {0.5f, 0.506f}}, {0, 10, 4, 2, 9}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(stroke(c.path, c.ms), c.types) << c.what;
    ASSERT_FALSE(layer->gestures.empty());
    EXPECT_NE(layer->gestures.back().flags & sGestureData::kFlagLifted, 0) << c.what;
    for (std::size_t i = 0; i + 1 < layer->gestures.size(); ++i)
      EXPECT_EQ(layer->gestures[i].flags & sGestureData::kFlagLifted, 0) << c.what;
  }
}

TEST_F(TouchTest, GesturesCarryTheLastPlaceInPixelsAndTheDeltaAsAFraction) {
  stroke({{0.5f, 0.5f}, {0.55f, 0.5f}});
  const sGestureData& axis = layer->gestures[1];
  EXPECT_EQ(axis.type, 3);
  EXPECT_EQ(axis.x, static_cast<std::int32_t>(0.55f * 640.0f));
  EXPECT_EQ(axis.y, 480);
  // A finger moving right gives a negative dx.
  EXPECT_NEAR(axis.dx, -0.05f, 1e-6f);
  EXPECT_EQ(axis.dy, 0.0f);
}

TEST_F(TouchTest, TouchEventsBeginMoveAndEndWhereTheFingerWentDown) {
  frame({{3, 0.25f, 0.75f}});
  frame({{3, 0.5f, 0.5f}});
  frame({});
  ASSERT_EQ(layer->touches.size(), 3u);
  EXPECT_EQ(layer->touches[0].kind, sTouchEventData::kBegan);
  EXPECT_EQ(layer->touches[1].kind, sTouchEventData::kMoved);
  EXPECT_EQ(layer->touches[1].x, 320);
  EXPECT_EQ(layer->touches[2].kind, sTouchEventData::kEnded);
  EXPECT_EQ(layer->touches[2].x, 160);
  EXPECT_EQ(layer->touches[2].y, 720);
  for (const sTouchEventData& e : layer->touches) {
    EXPECT_EQ(e.touchId, 3);
    EXPECT_TRUE(e.IsPrimary());
  }
  EXPECT_EQ(input.GetTouchHandler().GetFingerCount(), 0);
}

// A button over a pixel rectangle that records what its target hears.
class PixelButton : public cGUIBasicTouchButton, public cGUIBasicTouchButton::cGUITouchButtonTarget {
 public:
  PixelButton(std::int32_t id, bool clickOnRelease, std::int32_t from, std::int32_t to)
      : cGUIBasicTouchButton(id, clickOnRelease), left_(from), right_(to) {
    SetTarget(this);
  }
  bool CheckTouch(const sTouchEventData& event) const override {
    return event.x >= left_ && event.x <= right_;
  }
  void OnClick(std::int32_t id) override { clicks.push_back(id); }
  bool IsEnabled() const override { return enabled; }
  void OnTouchOver(std::int32_t, std::int32_t touchId) override { over.push_back(touchId); }
  void OnTouchLeave(std::int32_t, std::int32_t touchId) override { left.push_back(touchId); }
  using cGUIBasicTouchButton::OnTouchLeave;

  std::vector<std::int32_t> clicks, over, left;
  bool enabled = true;

 private:
  std::int32_t left_, right_;
};

TEST_F(TouchTest, ASecondFingerIsNotPrimaryAndSingleTouchHandlersIgnoreIt) {
  PixelButton button(4, false, 0, 640);
  button.AddTo(&layer->dispatcher);
  button.Activate();
  frame({{1, 0.5f, 0.5f}});
  frame({{1, 0.5f, 0.5f}, {2, 0.2f, 0.2f}});
  ASSERT_EQ(layer->touches.size(), 3u);
  EXPECT_FALSE(layer->touches[2].IsPrimary());
  EXPECT_EQ(layer->touches[2].touchId, 2);
  EXPECT_EQ(button.GetTouchId(), 1);
  EXPECT_EQ(button.over, (std::vector<std::int32_t>{1}));
  // The first lifted, the second still held: a new finger now is primary
  // again only once no primary finger is down.
  frame({{2, 0.2f, 0.2f}});
  frame({{2, 0.2f, 0.2f}, {3, 0.6f, 0.6f}});
  EXPECT_TRUE(layer->touches.back().IsPrimary());
  EXPECT_EQ(layer->touches.back().touchId, 3);
}

TEST_F(TouchTest, AHeldButtonClicksAtItsRepeatTimesAndStopsWhenLifted) {
  PixelButton button(9, false, 0, 640);
  button.AddTo(&layer->dispatcher);
  button.Activate();
  // Frames of 1/1024 s, exact in binary; the press frame counts down too.
  // Each click lands within a frame of its time, at most a frame later for
  // each click before it.
  const double frameSeconds = 1.0 / 1024.0;
  std::vector<double> times;
  for (int i = 0; i < 1800; ++i) {
    step({{1, 0.5f, 0.5f}}, Jy::BigTime(std::int64_t{1} << 14));
    for (std::size_t k = times.size(); k < button.clicks.size(); ++k) times.push_back(i * frameSeconds);
  }
  const std::vector<double> want = {0.0, 0.5, 1.0, 1.3, 1.48, 1.588, 1.668, 1.748};
  ASSERT_GE(times.size(), want.size());
  for (std::size_t k = 0; k < want.size(); ++k) {
    EXPECT_GE(times[k], want[k] - frameSeconds - 1e-9) << k;
    EXPECT_LE(times[k], want[k] + static_cast<double>(k + 1) * frameSeconds) << k;
  }
  EXPECT_EQ(button.clicks.front(), 9);
  const std::size_t held = button.clicks.size();
  frame({});
  frame({});
  EXPECT_EQ(button.clicks.size(), held);
  EXPECT_FALSE(button.IsPressed());
  EXPECT_EQ(button.left, (std::vector<std::int32_t>{1}));
}

TEST_F(TouchTest, ClickOnReleaseClicksOnceOnLiftAndNeverAfterAFlick) {
  PixelButton button(2, true, 0, 640);
  button.AddTo(&layer->dispatcher);
  button.Activate();
  stroke({{0.5f, 0.5f}, {0.5f, 0.5f}});
  EXPECT_EQ(button.clicks, (std::vector<std::int32_t>{2}));
  stroke({{0.5f, 0.5f}, {0.503f, 0.5f}, {0.506f, 0.5f}});
  EXPECT_EQ(button.clicks.size(), 2u) << "a drag ends with a click";
  stroke({{0.5f, 0.5f}, {0.55f, 0.5f}, {0.6f, 0.5f}});
  EXPECT_EQ(button.clicks.size(), 2u) << "a flick does not click";
  // A disabled target's button takes no finger.
  button.enabled = false;
  stroke({{0.5f, 0.5f}});
  EXPECT_EQ(button.clicks.size(), 2u);
}

TEST_F(TouchTest, AButtonLosesAFingerThatLeavesIt) {
  PixelButton button(1, false, 0, 320);
  button.AddTo(&layer->dispatcher);
  button.Activate();
  frame({{5, 0.25f, 0.5f}});
  EXPECT_TRUE(button.IsTouchOver(5));
  EXPECT_TRUE(button.IsTouchOver(-1));
  frame({{5, 0.75f, 0.5f}});
  EXPECT_FALSE(button.IsTouchOver(-1));
  EXPECT_EQ(button.left, (std::vector<std::int32_t>{5}));
  // An inactive handler hears nothing.
  button.Deactivate();
  frame({});
  frame({{6, 0.25f, 0.5f}});
  EXPECT_FALSE(button.IsTouchOver(-1));
}

TEST_F(TouchTest, OwnersGetEveryEventOfTheirFingerAndOnlyOneOwnerAtATime) {
  PixelButton owner(1, false, 0, 640);
  PixelButton other(2, false, 0, 640);
  owner.Activate();
  frame({{8, 0.5f, 0.5f}});
  EXPECT_FALSE(input.SetTouchInputOwner(99, &owner));
  EXPECT_TRUE(input.SetTouchInputOwner(8, &owner));
  EXPECT_FALSE(input.SetTouchInputOwner(8, &other));
  layer->touches.clear();
  layer->gestures.clear();
  frame({{8, 0.55f, 0.5f}});
  frame({});
  EXPECT_TRUE(layer->touches.empty());
  EXPECT_TRUE(layer->gestures.empty());
  EXPECT_EQ(owner.GetTouchId(), -1);
  // Removing the owner sends the finger's events to the layers again.
  frame({{9, 0.5f, 0.5f}});
  EXPECT_TRUE(input.SetTouchInputOwner(9, &owner));
  input.RemoveTouchInputOwner(&owner);
  layer->touches.clear();
  frame({{9, 0.5f, 0.5f}});
  EXPECT_EQ(layer->touches.size(), 1u);
  // An owner that goes away leaves no dangling owner behind.
  {
    PixelButton gone(3, false, 0, 640);
    EXPECT_TRUE(input.SetTouchInputOwner(9, &gone));
  }
  layer->touches.clear();
  frame({});
  EXPECT_EQ(layer->touches.size(), 1u);
}

TEST_F(TouchTest, ThePointerProbesAndTheWheelStepsForIdMinusTwo) {
  Jy::GamepadFeed feed;
  Jy::gamepadFeed = &feed;
  PixelButton button(1, true, 0, 320);
  button.AddTo(&layer->dispatcher);
  button.Activate();
  feed.setPointer(true, 0.25f, 0.5f);
  feed.addWheelSteps(2);
  feed.addWheelSteps(-3);
  Jy::Gamepad::processAll(0.033f);
  input.Update(0.033f, 0, layers);
  ASSERT_EQ(layer->touches.size(), 1u);
  EXPECT_EQ(layer->touches[0].kind, sTouchEventData::kProbe);
  EXPECT_EQ(layer->touches[0].touchId, -2);
  EXPECT_EQ(layer->touches[0].x, 160);
  EXPECT_TRUE(button.IsTouchOver(-2));
  ASSERT_EQ(layer->gestures.size(), 1u);
  EXPECT_EQ(layer->gestures[0].type, sGestureData::kStep);
  EXPECT_EQ(layer->gestures[0].dy, -1.0f);
  // The notches were taken; the pointer stays until it leaves.
  layer->touches.clear();
  layer->gestures.clear();
  Jy::Gamepad::processAll(0.033f);
  input.Update(0.033f, 0, layers);
  EXPECT_EQ(layer->touches.size(), 1u);
  EXPECT_TRUE(layer->gestures.empty());
  feed.setPointer(false, 0.0f, 0.0f);
  feed.addWheelSteps(1000);
  layer->touches.clear();
  Jy::Gamepad::processAll(0.033f);
  EXPECT_EQ(Jy::gamepads[0].wheelSteps, Jy::GamepadFeed::kMaxWheelSteps);
  input.Update(0.033f, 0, layers);
  EXPECT_TRUE(layer->touches.empty());
  Jy::gamepadFeed = nullptr;
}

TEST_F(TouchTest, APixelAreaFollowsAHorizontalDragAndTheChangeDecaysWhileHeld) {
  cGUISimpleTouchArea area;
  area.Init(100, 100, 200, 100, cGUITouchAreaBase::kFilterHorizontal, cGUITouchAreaBase::kTypeAbsolute);
  area.AddTo(&layer->dispatcher);
  area.Activate();
  // 160 px across is x 0.25, 180 px 0.28125; the area spans 100..300.
  frame({{1, 0.25f, 0.15f}});
  ASSERT_TRUE(area.IsProcessing());
  EXPECT_FLOAT_EQ(area.GetValue().x, 0.3f);
  EXPECT_FLOAT_EQ(area.GetValue().y, 0.44f);
  EXPECT_FALSE(area.IsDragging());
  frame({{1, 0.28125f, 0.15f}});
  EXPECT_TRUE(area.IsDragging());
  EXPECT_FLOAT_EQ(area.GetValue().x, 0.4f);
  EXPECT_NEAR(area.GetChange().x, 0.1f, 1e-6f);
  // Held still: the change decays.
  frame({{1, 0.28125f, 0.15f}});
  EXPECT_NEAR(area.GetChange().x, 0.03f, 1e-6f);
  EXPECT_FLOAT_EQ(area.GetValue().x, 0.4f);
  // Off the area the finger is lost, and with it the value (the area does
  // not claim fingers).
  frame({{1, 0.9f, 0.15f}});
  EXPECT_FALSE(area.IsProcessing());
  EXPECT_EQ(area.GetValue().x, 0.0f);
  frame({});
}

TEST(TouchArea, SegmentPlaneTests) {
  struct Case {
    Jy::Point3_float origin;
    Jy::Vector3_float direction;
    float t;
  };
  const Case cases[] = {
      {{0, 0, 10}, {0, 0, -20}, 0.5f}, {{0, 0, 10}, {0, 0, -5}, 2.0f},  // stops short
      {{0, 0, 10}, {0, 0, 20}, 2.0f},                                   // away from it
      {{0, 0, 10}, {1, 0, 0}, 2.0f},                                    // along it
      {{3, 4, 0}, {0, 0, -1}, 0.0f},                                    // starts on it
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(
        cGUITouchAreaBase::IntersectSegmentPlane(c.origin, c.direction, {0, 0, 0}, {0, 0, 1}, 1e-5f), c.t);
}

}  // namespace
