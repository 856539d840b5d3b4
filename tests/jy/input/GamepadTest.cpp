/*
 * Tests the Jy input layer: the view touch list (viewTouchBegan, viewTouchMoved, viewTouchEnded),
 * the platform orientation mapping and Jy::Gamepad::processAll. processAll fills gamepads[0] from
 * the globals eaglTouches, eaglAcceleration and iOSOrientation, and from gamepadFeed when set.
 * Each update moves the current touches, buttons and analog values into the previous fields before
 * refilling them, so most checks read the pad after one or two updates. Orientation settles
 * through a pending value and a timer. Touch ids come from the global counter globalTouchId.
 */
#include "jy/input/Gamepad.h"

#include <gtest/gtest.h>

#include <limits>

#include "jy/input/Orientation.h"
#include "jy/input/ViewInput.h"

namespace {

// Each test starts from a fresh record, no view and portrait.
class GamepadTest : public ::testing::Test {
 protected:
  // The gamepad record and the input globals outlive each test, so they are reset here; otherwise
  // one test's touches or orientation would leak into the next.
  void SetUp() override {
    Jy::gamepads[0] = Jy::Gamepad();
    // Points the pad's touch source at this fixture's list; TearDown clears it so nothing keeps a
    // pointer to the destroyed list.
    eaglTouches = &list;
    eaglAcceleration = Jy::EAGLAcceleration();
    iOSOrientation = 1;
  }
  void TearDown() override { eaglTouches = nullptr; }

  Jy::Gamepad& pad() { return Jy::gamepads[0]; }

  Jy::EAGLTouchList list;
};

// Each case is (platform value, current code, expected code). Values 1 to 4 map to fixed codes.
// Face up, face down, unknown and out-of-range values return the current code unchanged.
TEST(OrientationTest, PlatformValuesMapToCodes) {
  struct Case {
    std::int32_t platform;
    std::int32_t current;
    std::int32_t expected;
  };
  const Case cases[] = {
      {1, 0, 1},   // portrait
      {2, 0, 3},   // portrait upside down
      {3, 1, 2},   // landscape left
      {4, 1, 0},   // landscape right
      {5, 2, 2},   // face up keeps the code
      {6, 3, 3},   // face down
      {0, 0, 0},   // unknown
      {-7, 1, 1},  // nonsense
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Jy::orientationCodeFromPlatform(c.platform, c.current), c.expected)
        << "platform " << c.platform;
  }
  // Codes 0 and 2, the landscape mappings above, report landscape; 1 and 3 do not.
  EXPECT_TRUE(Jy::isLandscapeOrientation(0));
  EXPECT_TRUE(Jy::isLandscapeOrientation(2));
  EXPECT_FALSE(Jy::isLandscapeOrientation(1));
  EXPECT_FALSE(Jy::isLandscapeOrientation(3));
}

TEST_F(GamepadTest, ConfigurationIsStoredByInitialize) {
  Jy::GamepadConfig standard;
  // A default config has only the first of seven switches on; a fresh pad is not initialized but
  // already holds that default.
  const std::uint8_t expectedDefault[7] = {1, 0, 0, 0, 0, 0, 0};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(standard.switches[i], expectedDefault[i]) << i;
  EXPECT_EQ(pad().initialized, 0);
  EXPECT_EQ(pad().config.switches[0], 1);

  Jy::GamepadConfig all;
  for (std::uint8_t& s : all.switches) s = 1;
  all.switches[4] = 0;
  // The config given to initialize shows up on the pad after setupDefaultAll, which also leaves
  // initialized at 1.
  Jy::Gamepad::initialize(all);
  Jy::Gamepad::setupDefaultAll();
  EXPECT_EQ(pad().initialized, 1);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(pad().config.switches[i], i == 4 ? 0 : 1) << i;
}

TEST_F(GamepadTest, TouchesFollowTheViewWithPreviousUpdate) {
  // The first touch takes slot 0. Its id is read back from the list because it comes from the
  // global counter, not from handle 100.
  const std::int32_t first = Jy::viewTouchBegan(list, 100, 0.25f, 0.75f);
  ASSERT_EQ(first, 0);
  const std::int32_t id = list[0].id;
  // A newly begun touch is reported with state 2, pressure 1 and the view's coordinates, and there
  // are no previous touches yet.
  Jy::Gamepad::processAll(0.016f);
  ASSERT_EQ(pad().touchCount, 1);
  EXPECT_EQ(pad().previousTouchCount, 0);
  EXPECT_EQ(pad().touches[0].id, id);
  EXPECT_EQ(pad().touches[0].state, 2u);
  EXPECT_FLOAT_EQ(pad().touches[0].pressure, 1.0f);
  EXPECT_FLOAT_EQ(pad().touches[0].x, 0.25f);
  EXPECT_FLOAT_EQ(pad().touches[0].y, 0.75f);

  // Moves, and a second touch begins.
  Jy::viewTouchMoved(list, 100, 0.5f, 0.5f);
  Jy::viewTouchBegan(list, 200, 0.1f, 0.2f);
  // The previous entry keeps x 0.25 while the current one has 0.5, so movement comes from pairing
  // ids across the two arrays.
  Jy::Gamepad::processAll(0.016f);
  ASSERT_EQ(pad().touchCount, 2);
  ASSERT_EQ(pad().previousTouchCount, 1);
  EXPECT_EQ(pad().previousTouches[0].id, id);
  EXPECT_FLOAT_EQ(pad().previousTouches[0].x, 0.25f);
  EXPECT_EQ(pad().touches[0].id, id);
  EXPECT_FLOAT_EQ(pad().touches[0].x, 0.5f);
  EXPECT_NE(pad().touches[1].id, id);

  // The first ends: listed only among the previous touches.
  Jy::viewTouchEnded(list, 100);
  // The ended id now appears only among the previous touches, and the remaining touch sits at
  // index 0.
  Jy::Gamepad::processAll(0.016f);
  ASSERT_EQ(pad().touchCount, 1);
  ASSERT_EQ(pad().previousTouchCount, 2);
  EXPECT_NE(pad().touches[0].id, id);
  EXPECT_EQ(pad().previousTouches[0].id, id);
}

// All 33 begins succeed in the view list, but the pad copies only the first 32, in list order; a
// second update moves the same 32 into the previous array.
TEST_F(GamepadTest, AtMostThirtyTwoTouchesInViewOrder) {
  for (std::uint64_t h = 0; h < 33; ++h) ASSERT_GE(Jy::viewTouchBegan(list, h + 1, 0.0f, 0.0f), 0);
  Jy::Gamepad::processAll(0.01f);
  EXPECT_EQ(pad().touchCount, 32);
  for (int i = 0; i < 32; ++i) EXPECT_EQ(pad().touches[i].id, list[i].id) << i;
  Jy::Gamepad::processAll(0.01f);
  EXPECT_EQ(pad().previousTouchCount, 32);
}

// Clearing eaglTouches makes the next update report no touches, while the previous array still
// holds the one from before.
TEST_F(GamepadTest, NoViewReportsNoTouches) {
  Jy::viewTouchBegan(list, 1, 0.5f, 0.5f);
  Jy::Gamepad::processAll(0.01f);
  ASSERT_EQ(pad().touchCount, 1);
  eaglTouches = nullptr;
  Jy::Gamepad::processAll(0.01f);
  EXPECT_EQ(pad().touchCount, 0);
  EXPECT_EQ(pad().previousTouchCount, 1);
}

// In the portrait setting from SetUp, pad x is device y, pad y is minus device x and z is
// unchanged. For example, (0.5, -0.25, 0.125) becomes (-0.25, -0.5, 0.125).
TEST_F(GamepadTest, AccelerationIsTurnedIntoThePadFrame) {
  struct Case {
    float x, y, z;
    float ex, ey, ez;
  };
  const Case cases[] = {
      {1, 0, 0, 0, -1, 0},
      {0, 1, 0, 1, 0, 0},
      {0, 0, -1, 0, 0, -1},
      {0.5f, -0.25f, 0.125f, -0.25f, -0.5f, 0.125f},
  };
  for (const Case& c : cases) {
    eaglAcceleration = {c.x, c.y, c.z};
    Jy::Gamepad::processAll(0.01f);
    EXPECT_FLOAT_EQ(pad().acceleration[0], c.ex);
    EXPECT_FLOAT_EQ(pad().acceleration[1], c.ey);
    EXPECT_FLOAT_EQ(pad().acceleration[2], c.ez);
  }
}

TEST_F(GamepadTest, OrientationSettlesOnTheSecondUpdateWithTime) {
  iOSOrientation = 1;
  Jy::Gamepad::processAll(0.01f);
  EXPECT_EQ(pad().pendingOrientation, 1);
  EXPECT_EQ(pad().orientation, 0);
  Jy::Gamepad::processAll(0.01f);
  EXPECT_EQ(pad().orientation, 1);

  iOSOrientation = 3;
  Jy::Gamepad::processAll(0.01f);
  EXPECT_EQ(pad().orientation, 1);
  EXPECT_EQ(pad().pendingOrientation, 3);
  EXPECT_FLOAT_EQ(pad().orientationTimer, 0.0f);
  // No time passes: the timer is not above the delay yet.
  Jy::Gamepad::processAll(0.0f);
  EXPECT_EQ(pad().orientation, 1);
  Jy::Gamepad::processAll(0.02f);
  EXPECT_EQ(pad().orientation, 3);
}

// With no touches, feed or button writes, two updates leave every current and previous value at
// zero.
TEST_F(GamepadTest, UpdatesWithoutInputStayZero) {
  Jy::Gamepad::processAll(0.01f);
  Jy::Gamepad::processAll(0.01f);
  EXPECT_EQ(pad().touchCount, 0);
  EXPECT_EQ(pad().previousTouchCount, 0);
  EXPECT_EQ(pad().buttons, 0u);
  EXPECT_EQ(pad().previousButtons, 0u);
  for (float value : pad().analog) EXPECT_EQ(value, 0.0f);
}

// Values written straight into buttons and analog are moved to the previous fields and then
// cleared, so anything not supplied again each update disappears.
TEST_F(GamepadTest, ButtonsAndAnalogAreClearedAfterBeingCopied) {
  pad().buttons = 0x5u;
  pad().analog[3] = 0.5f;
  Jy::Gamepad::processAll(0.01f);
  EXPECT_EQ(pad().previousButtons, 0x5u);
  EXPECT_FLOAT_EQ(pad().previousAnalog[3], 0.5f);
  EXPECT_EQ(pad().buttons, 0u);
  EXPECT_EQ(pad().analog[3], 0.0f);
}

// A negative or oversized touchCount must come out within 0 to maxTouches when copied, so no later
// access leaves the touch arrays.
TEST_F(GamepadTest, ACorruptTouchCountIsKeptInsideTheArrays) {
  for (std::int32_t bad : {-5, 1000}) {
    pad().touchCount = bad;
    Jy::Gamepad::processAll(0.01f);
    EXPECT_GE(pad().previousTouchCount, 0);
    EXPECT_LE(pad().previousTouchCount, Jy::Gamepad::maxTouches);
  }
}

// Each step sets a value and then a second one before a single update, showing what the pad keeps
// of changes between updates.
TEST_F(GamepadTest, AFeedsTapsAreHeldForOneUpdateAndAnalogButtonsKeepTheirPeak) {
  Jy::GamepadFeed feed;
  Jy::gamepadFeed = &feed;
  struct Step {
    std::uint32_t held;  // set before the update, in order
    std::uint32_t thenHeld;
    float value15;
    float thenValue15;
    float stick;
    float thenStick;
    std::uint32_t buttons;
    float analog15;
    float analogStick;
  };
  // In row 2, bit 1 pressed and released before the update still appears (0x3), and analog 15
  // keeps its peak 1.0 over the later 0.2. The rightY stick reports only its last value, -0.2. Row
  // 3 shows the latch and the peak cleared once reported.
  const Step steps[] = {
      {0x1, 0x1, 0.5f, 0.5f, 0.5f, 0.5f, 0x1, 0.5f, 0.5f},     // held
      {0x3, 0x1, 1.0f, 0.2f, 0.9f, -0.2f, 0x3, 1.0f, -0.2f},   // bit 1 and a pull came and went
      {0x1, 0x1, 0.2f, 0.2f, -0.2f, -0.2f, 0x1, 0.2f, -0.2f},  // the latch and peak are gone
      {0x0, 0x0, 0.0f, 0.0f, 0.0f, 0.0f, 0x0, 0.0f, 0.0f},
  };
  for (const Step& step : steps) {
    feed.setButtons(step.held);
    feed.setButtons(step.thenHeld);
    feed.setAnalog(15, step.value15);
    feed.setAnalog(15, step.thenValue15);
    feed.setAnalog(Jy::GamepadAxis::rightY, step.stick);
    feed.setAnalog(Jy::GamepadAxis::rightY, step.thenStick);
    Jy::Gamepad::processAll(0.01f);
    EXPECT_EQ(pad().buttons, step.buttons);
    EXPECT_FLOAT_EQ(pad().analog[15], step.analog15);
    EXPECT_FLOAT_EQ(pad().analog[Jy::GamepadAxis::rightY], step.analogStick) << "a stick keeps no peak";
  }
  // A NaN at index 16 and the out-of-range indices -1 and analogCount must not reach the pad;
  // analog 16 reads 0 afterwards.
  feed.setAnalog(16, std::numeric_limits<float>::quiet_NaN());
  feed.setAnalog(-1, 1.0f);
  feed.setAnalog(Jy::GamepadFeed::analogCount, 1.0f);
  Jy::Gamepad::processAll(0.01f);
  EXPECT_EQ(pad().analog[16], 0.0f);
  // Once the feed pointer is cleared, the next update reports nothing held from the old feed.
  Jy::gamepadFeed = nullptr;
  Jy::Gamepad::processAll(0.01f);
  EXPECT_EQ(pad().buttons, 0u) << "no feed, nothing held";
}

TEST_F(GamepadTest, KeyPressesLastOneUpdateAndPeekTakesNothing) {
  Jy::GamepadFeed feed;
  Jy::gamepadFeed = &feed;
  // Key codes 8 and 0 set bits 8 and 0, giving 0x101; -1 also falls outside the word.
  feed.pressKey(8);
  feed.pressKey(0);
  feed.pressKey(32);  // outside the word: ignored
  feed.pressKey(-1);
  feed.setButtons(0x2);
  feed.setButtons(0x0);
  feed.setAnalog(Jy::GamepadAxis::leftX, -0.5f);
  std::uint32_t buttons = 0;
  std::uint32_t keys = 0;
  float axes[Jy::GamepadAxis::count] = {};
  // peek reads the pending state without consuming it: the following update still receives the
  // same keys and the tapped button.
  feed.peek(buttons, keys, axes);
  EXPECT_EQ(buttons, 0x2u) << "a tap since the last update counts";
  EXPECT_EQ(keys, 0x101u);
  EXPECT_FLOAT_EQ(axes[Jy::GamepadAxis::leftX], -0.5f);
  Jy::Gamepad::processAll(0.01f);
  EXPECT_EQ(pad().keys, 0x101u);
  EXPECT_EQ(pad().buttons, 0x2u);
  // Keys last one update and read 0 on the next.
  Jy::Gamepad::processAll(0.01f);
  EXPECT_EQ(pad().keys, 0u);
  Jy::gamepadFeed = nullptr;
}
// globalTouchId starts at 7, so the three new touches get ids 7, 8 and 9 and the counter ends at
// 10; each begin returns its slot index.
TEST(ViewInputTest, TouchesBeginMoveAndEnd) {
  Jy::EAGLTouchList touches;
  globalTouchId = 7;
  EXPECT_EQ(Jy::viewTouchBegan(touches, 11, 0.1f, 0.2f), 0);
  EXPECT_EQ(Jy::viewTouchBegan(touches, 22, 0.3f, 0.4f), 1);
  EXPECT_EQ(Jy::viewTouchBegan(touches, 33, 0.5f, 0.6f), 2);
  EXPECT_EQ(globalTouchId, 10);
  EXPECT_EQ(touches[0].id, 7);
  EXPECT_EQ(touches[2].id, 9);

  // A repeated begin only moves the touch.
  EXPECT_EQ(Jy::viewTouchBegan(touches, 22, 0.9f, 0.9f), 1);
  // Beginning handle 22 again keeps index 1 and id 8 and adds no entry; only the position changes.
  EXPECT_EQ(touches.count, 3);
  EXPECT_EQ(touches[1].id, 8);
  EXPECT_FLOAT_EQ(touches[1].x, 0.9f);

  // Moving an unknown handle returns false.
  EXPECT_TRUE(Jy::viewTouchMoved(touches, 33, 0.7f, 0.8f));
  EXPECT_FALSE(Jy::viewTouchMoved(touches, 44, 0.7f, 0.8f));
  EXPECT_FLOAT_EQ(touches[2].y, 0.8f);

  // Ending removes the entry and keeps the rest in order, so handles 22 and 33 slide to 0 and 1;
  // ending 11 again returns false.
  EXPECT_TRUE(Jy::viewTouchEnded(touches, 11));
  EXPECT_FALSE(Jy::viewTouchEnded(touches, 11));
  ASSERT_EQ(touches.count, 2);
  EXPECT_EQ(touches[0].handle, 22u);
  EXPECT_EQ(touches[1].handle, 33u);
}

TEST(ViewInputTest, ListIsBoundedAndIdsWrap) {
  Jy::EAGLTouchList touches;
  // Starting at INT32_MAX, the next id handed out is INT32_MIN.
  globalTouchId = 2147483647;
  for (std::int32_t i = 0; i < Jy::maxViewTouches; ++i)
    ASSERT_EQ(Jy::viewTouchBegan(touches, 1000 + i, 0, 0), i);
  EXPECT_EQ(touches[0].id, 2147483647);
  EXPECT_EQ(touches[1].id, -2147483647 - 1);
  // On a full list a begin returns -1 and the count stays at maxViewTouches.
  EXPECT_EQ(Jy::viewTouchBegan(touches, 1, 0, 0), -1);
  EXPECT_EQ(touches.count, Jy::maxViewTouches);
  // Ending one makes room again.
  EXPECT_TRUE(Jy::viewTouchEnded(touches, 1000));
  // The reopened slot is the last one, since ending shifts the later entries down.
  EXPECT_EQ(Jy::viewTouchBegan(touches, 1, 0, 0), Jy::maxViewTouches - 1);
}

}  // namespace
