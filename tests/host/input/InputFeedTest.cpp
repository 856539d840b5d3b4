/*
 * Tests InputFeed without any device: events are built in memory and passed to handle(), which
 * returns whether they changed the touches or the pointer. Fingers and the left mouse button
 * become entries in touches(), as fractions of the picture clamped to 0..1. attach() publishes
 * that list through the global eaglTouches, and Gamepad::processAll reads the touches, pointer,
 * wheel and acceleration at each update. A window size is needed before mouse events count.
 * setPictureShape narrows the area that pixels and finger fractions are mapped through, to the
 * rectangle fitPicture returns.
 */
#include "host/input/InputFeed.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <tuple>

#include "jy/input/Gamepad.h"

namespace {

SDL_Event finger(Uint32 type, SDL_TouchID device, SDL_FingerID id, float x, float y) {
  SDL_Event event{};
  event.type = type;
  event.tfinger.touchId = device;
  event.tfinger.fingerId = id;
  event.tfinger.x = x;
  event.tfinger.y = y;
  return event;
}

// which = 0 is a real mouse. SDL_TOUCH_MOUSEID marks mouse events that SDL made up from fingers.
SDL_Event mouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
  SDL_Event event{};
  event.type = type;
  event.button.button = button;
  event.button.which = which;
  event.button.x = x;
  event.button.y = y;
  return event;
}

SDL_Event windowEventLeave() {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = SDL_WINDOWEVENT_LEAVE;
  return event;
}

SDL_Event mouseMotion(int x, int y, Uint32 which = 0) {
  SDL_Event event{};
  event.type = SDL_MOUSEMOTION;
  event.motion.which = which;
  event.motion.x = x;
  event.motion.y = y;
  return event;
}

// detach() clears eaglTouches, and so does destroying a feed that is still attached.
TEST(InputFeedTest, AttachInstallsTheListAndDetachRemovesIt) {
  {
    Host::InputFeed feed;
    EXPECT_FALSE(feed.attached());
    feed.attach();
    EXPECT_TRUE(feed.attached());
    EXPECT_EQ(eaglTouches, &feed.touches());
    feed.detach();
    EXPECT_EQ(eaglTouches, nullptr);
    feed.attach();
  }
  EXPECT_EQ(eaglTouches, nullptr) << "a destroyed feed leaves no list behind";
}

// A finger is known by its device and its id together, so device 2's finger 7 is a third touch.
// Motion or a lift for an unknown finger returns false. Lifting the first touch moves the next one
// to index 0, so order is kept.
TEST(InputFeedTest, FingersBecomeTouchesAsFractionsOfTheView) {
  Host::InputFeed feed;
  EXPECT_TRUE(feed.handle(finger(SDL_FINGERDOWN, 1, 7, 0.25f, 0.5f)));
  EXPECT_TRUE(feed.handle(finger(SDL_FINGERDOWN, 1, 8, 0.75f, 0.1f)));
  EXPECT_TRUE(feed.handle(finger(SDL_FINGERDOWN, 2, 7, 0.5f, 0.5f))) << "another device's finger 7";
  ASSERT_EQ(feed.touches().count, 3);
  EXPECT_TRUE(feed.handle(finger(SDL_FINGERMOTION, 1, 7, 0.3f, 0.6f)));
  EXPECT_FLOAT_EQ(feed.touches()[0].x, 0.3f);
  EXPECT_FLOAT_EQ(feed.touches()[0].y, 0.6f);
  EXPECT_FALSE(feed.handle(finger(SDL_FINGERMOTION, 1, 99, 0.3f, 0.6f)));
  EXPECT_TRUE(feed.handle(finger(SDL_FINGERUP, 1, 7, 0.3f, 0.6f)));
  ASSERT_EQ(feed.touches().count, 2);
  EXPECT_FLOAT_EQ(feed.touches()[0].x, 0.75f);
  EXPECT_FALSE(feed.handle(finger(SDL_FINGERUP, 1, 7, 0.3f, 0.6f)));
}

// viewFraction clamps to 0..1, but NaN and both infinities give 0 rather than a bound. A finger at
// x = 3 is held at 1, and a NaN y becomes 0.
TEST(InputFeedTest, PositionsOutsideTheViewAreClamped) {
  struct Case {
    float in;
    float out;
  };
  const Case cases[] = {
      {0.5f, 0.5f},
      {-0.2f, 0.0f},
      {1.7f, 1.0f},
      {std::numeric_limits<float>::quiet_NaN(), 0.0f},
      {std::numeric_limits<float>::infinity(), 0.0f},
      {-std::numeric_limits<float>::infinity(), 0.0f},
  };
  for (const Case& c : cases) EXPECT_EQ(Host::viewFraction(c.in), c.out) << c.in;
  Host::InputFeed feed;
  feed.handle(finger(SDL_FINGERDOWN, 1, 1, 3.0f, std::nanf("")));
  EXPECT_EQ(feed.touches()[0].x, 1.0f);
  EXPECT_EQ(feed.touches()[0].y, 0.0f);
}

// With a 200x100 window, (50, 25) is 0.25, 0.25, and (300, -5) clamps to 1, 0. Right-button events
// and events made up from touches change nothing. Releasing the left button ends its touch, and
// later motion adds none.
TEST(InputFeedTest, TheLeftMouseButtonIsOneMoreFinger) {
  Host::InputFeed feed;
  // Without a window size the mouse is left out.
  EXPECT_FALSE(feed.handle(mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10)));
  feed.setWindowSize(200, 100);
  // Moving without a button moves the pointer, no finger.
  EXPECT_TRUE(feed.handle(mouseMotion(50, 50)));
  EXPECT_EQ(feed.touches().count, 0);
  EXPECT_TRUE(feed.handle(mouseButton(SDL_MOUSEBUTTONDOWN, 50, 25)));
  ASSERT_EQ(feed.touches().count, 1);
  EXPECT_EQ(feed.touches()[0].handle, Host::InputFeed::mouseHandle);
  EXPECT_FLOAT_EQ(feed.touches()[0].x, 0.25f);
  EXPECT_FLOAT_EQ(feed.touches()[0].y, 0.25f);
  EXPECT_TRUE(feed.handle(mouseMotion(300, -5)));
  EXPECT_EQ(feed.touches()[0].x, 1.0f);
  EXPECT_EQ(feed.touches()[0].y, 0.0f);
  EXPECT_FALSE(feed.handle(mouseButton(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_RIGHT)));
  EXPECT_FALSE(feed.handle(mouseButton(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID)))
      << "mouse events made up from fingers";
  EXPECT_FALSE(feed.handle(mouseMotion(1, 1, SDL_TOUCH_MOUSEID)));
  EXPECT_TRUE(feed.handle(mouseButton(SDL_MOUSEBUTTONUP, 0, 0)));
  EXPECT_EQ(feed.touches().count, 0);
  EXPECT_TRUE(feed.handle(mouseMotion(10, 10)));
  EXPECT_EQ(feed.touches().count, 0);
}

SDL_Event wheel(int y, Uint32 direction = SDL_MOUSEWHEEL_NORMAL, Uint32 which = 0) {
  SDL_Event event{};
  event.type = SDL_MOUSEWHEEL;
  event.wheel.which = which;
  event.wheel.y = y;
  event.wheel.direction = direction;
  return event;
}

// wheelSteps counts the notches since the previous processAll, so each step shows only its own
// event: flipped turns 1 into -1. The pointer is present only while no button is held, and after
// leaving the window its position reads 0.
TEST(InputFeedTest, ThePointerWithoutAButtonAndTheWheelReachTheGamepadRecord) {
  Host::InputFeed feed;
  feed.attach();
  Jy::gamepads[0] = Jy::Gamepad();
  feed.setWindowSize(200, 100);
  struct Step {
    const char* what;
    SDL_Event event;
    bool changed;
    bool present;
    float x, y;
    std::int32_t wheel;
  };
  const Step steps[] = {
      {"pointer over the picture", mouseMotion(50, 25), true, true, 0.25f, 0.25f, 0},
      {"two notches up", wheel(2), true, true, 0.25f, 0.25f, 2},
      {"a flipped notch counts the other way", wheel(1, SDL_MOUSEWHEEL_FLIPPED), true, true, 0.25f, 0.25f,
       -1},
      {"wheels made up from touches", wheel(3, SDL_MOUSEWHEEL_NORMAL, SDL_TOUCH_MOUSEID), false, true, 0.25f,
       0.25f, 0},
      {"a pressed button is a finger, no pointer", mouseButton(SDL_MOUSEBUTTONDOWN, 100, 50), true, false, 0,
       0, 0},
      {"released: the pointer again", mouseButton(SDL_MOUSEBUTTONUP, 150, 50), true, true, 0.75f, 0.5f, 0},
      {"leaving the window", windowEventLeave(), false, false, 0, 0, 0},
  };
  for (const Step& step : steps) {
    EXPECT_EQ(feed.handle(step.event), step.changed) << step.what;
    Jy::Gamepad::processAll(0.01f);
    const Jy::Gamepad& pad = Jy::gamepads[0];
    EXPECT_EQ(pad.pointerPresent, step.present) << step.what;
    EXPECT_FLOAT_EQ(pad.pointerX, step.x) << step.what;
    EXPECT_FLOAT_EQ(pad.pointerY, step.y) << step.what;
    EXPECT_EQ(pad.wheelSteps, step.wheel) << step.what;
  }
  // Counts past any wheel's, either way, stay bounded.
  for (const auto& [y, direction, notches] :
       {std::tuple{std::numeric_limits<Sint32>::min(), Uint32{SDL_MOUSEWHEEL_FLIPPED}, 64},
        std::tuple{std::numeric_limits<Sint32>::min(), Uint32{SDL_MOUSEWHEEL_NORMAL}, -64},
        std::tuple{std::numeric_limits<Sint32>::max(), Uint32{SDL_MOUSEWHEEL_NORMAL}, 64}}) {
    EXPECT_TRUE(feed.handle(wheel(y, direction)));
    Jy::Gamepad::processAll(0.01f);
    EXPECT_EQ(Jy::gamepads[0].wheelSteps, notches) << y;
  }
  feed.detach();
  Jy::Gamepad::processAll(0.01f);
  EXPECT_FALSE(Jy::gamepads[0].pointerPresent);
  Jy::gamepads[0] = Jy::Gamepad();
}

// Only 32 of the 40 fingers reach the gamepad. Acceleration (1, 2, 3) shows as acceleration[0] = 2
// and acceleration[1] = -1, so the gamepad's first axis is the feed's y and its second is the
// negated x. Both globals are reset for later tests.
TEST(InputFeedTest, ClearEndsEveryTouchAndTheGamepadSeesTheFeed) {
  Host::InputFeed feed;
  feed.attach();
  Jy::gamepads[0] = Jy::Gamepad();
  for (int i = 0; i < 40; ++i) feed.handle(finger(SDL_FINGERDOWN, 1, i, 0.5f, 0.5f));
  Host::InputFeed::setAcceleration(1.0f, 2.0f, 3.0f);
  Jy::Gamepad::processAll(0.01f);
  EXPECT_EQ(Jy::gamepads[0].touchCount, 32);
  EXPECT_FLOAT_EQ(Jy::gamepads[0].acceleration[0], 2.0f);
  EXPECT_FLOAT_EQ(Jy::gamepads[0].acceleration[1], -1.0f);
  feed.clear();
  Jy::Gamepad::processAll(0.01f);
  EXPECT_EQ(Jy::gamepads[0].touchCount, 0);
  Host::InputFeed::setAcceleration(0.0f, 0.0f, 0.0f);
  Jy::gamepads[0] = Jy::Gamepad();
}

TEST(InputFeedTest, OtherEventsAreIgnored) {
  Host::InputFeed feed;
  SDL_Event event{};
  for (Uint32 type : {Uint32{SDL_KEYDOWN}, Uint32{SDL_QUIT}, Uint32{SDL_WINDOWEVENT}, Uint32{0}}) {
    event.type = type;
    EXPECT_FALSE(feed.handle(event)) << type;
  }
  EXPECT_EQ(feed.touches().count, 0);
  // A pushed key event may hold a number SDL names no key for.
  for (std::int32_t raw : {-1, static_cast<int>(SDL_NUM_SCANCODES), 7940}) {
    event = SDL_Event{};
    event.type = SDL_KEYDOWN;
    std::memcpy(&event.key.keysym.scancode, &raw, sizeof raw);
    EXPECT_FALSE(feed.handle(event)) << raw;
  }
}

}  // namespace

namespace {

SDL_Event windowEvent(Uint8 kind, int data1 = 0, int data2 = 0) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = kind;
  event.window.data1 = data1;
  event.window.data2 = data2;
  return event;
}

// A size change alone returns false but changes the mapping: in 200x50, (100, 25) is 0.5, 0.5.
// Losing the focus ends the touch and returns true; a second loss has nothing to end. A 0x0 size
// makes mouse events count for nothing again.
TEST(InputFeedWindow, FollowsTheWindowSizeAndEndsTouchesWhenTheFocusGoes) {
  Host::InputFeed feed;
  feed.setWindowSize(100, 100);
  EXPECT_FALSE(feed.handle(windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 200, 50)));
  ASSERT_TRUE(feed.handle(mouseButton(SDL_MOUSEBUTTONDOWN, 100, 25)));
  ASSERT_EQ(feed.touches().count, 1);
  // Positions are fractions of the new size.
  EXPECT_FLOAT_EQ(feed.touches()[0].x, 0.5f);
  EXPECT_FLOAT_EQ(feed.touches()[0].y, 0.5f);
  EXPECT_TRUE(feed.handle(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST)));
  EXPECT_EQ(feed.touches().count, 0);
  // Nothing left to end; a motion without the button is no touch (only the
  // pointer).
  EXPECT_FALSE(feed.handle(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST)));
  EXPECT_TRUE(feed.handle(mouseMotion(10, 10)));
  EXPECT_EQ(feed.touches().count, 0);
  EXPECT_FALSE(feed.handle(windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 0, 0)));
  // Without a window size the pointer is left out.
  EXPECT_FALSE(feed.handle(mouseMotion(10, 10)));
  EXPECT_FALSE(feed.handle(mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10)));
}

TEST(InputFeedWindow, TouchesAreFractionsOfTheLetterboxedPicture) {
  Host::InputFeed feed;
  feed.setWindowSize(200, 100);
  feed.setPictureShape(4, 3);
  // The same place the window draws the picture at.
  EXPECT_EQ(feed.picturePlace(), Host::fitPicture({0, 0, 200, 100}, 4, 3));
  EXPECT_EQ(feed.picturePlace(), (Host::Rect{33, 0, 133, 100}));
  EXPECT_FALSE(feed.handle(mouseButton(SDL_MOUSEBUTTONDOWN, 10, 50))) << "a press on the left bar";
  EXPECT_FALSE(feed.handle(mouseButton(SDL_MOUSEBUTTONDOWN, 190, 50))) << "a press on the right bar";
  ASSERT_TRUE(feed.handle(mouseButton(SDL_MOUSEBUTTONDOWN, 33 + 133 / 4, 25)));
  EXPECT_NEAR(feed.touches()[0].x, 0.25f, 0.01f);
  EXPECT_FLOAT_EQ(feed.touches()[0].y, 0.25f);
  EXPECT_TRUE(feed.handle(mouseMotion(195, 50))) << "dragged onto a bar: held at the edge";
  EXPECT_EQ(feed.touches()[0].x, 1.0f);
  EXPECT_TRUE(feed.handle(mouseButton(SDL_MOUSEBUTTONUP, 195, 50)));
  // Fingers come as fractions of the window.
  EXPECT_FALSE(feed.handle(finger(SDL_FINGERDOWN, 1, 1, 0.05f, 0.5f)));
  ASSERT_TRUE(feed.handle(finger(SDL_FINGERDOWN, 1, 2, 0.5f, 0.5f)));
  EXPECT_NEAR(feed.touches()[0].x, 0.5f, 0.01f);
  EXPECT_FLOAT_EQ(feed.touches()[0].y, 0.5f);
  EXPECT_TRUE(feed.handle(finger(SDL_FINGERUP, 1, 2, 0.5f, 0.5f)));
  // A window turned tall puts the bars above and below.
  feed.handle(windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 100, 200));
  EXPECT_EQ(feed.picturePlace(), (Host::Rect{0, 62, 100, 75}));
  EXPECT_FALSE(feed.handle(mouseButton(SDL_MOUSEBUTTONDOWN, 50, 20)));
  ASSERT_TRUE(feed.handle(mouseButton(SDL_MOUSEBUTTONDOWN, 50, 62 + 75 / 2)));
  EXPECT_NEAR(feed.touches()[0].y, 0.5f, 0.01f);
}

// The picture fills one dimension and is centred in the other, with sizes and offsets rounded
// down: 9:16 in 1920x1080 is 1080 * 9/16 = 607.5, so 607 wide, at (1920 - 607) / 2 = 656.5, so
// 656. The area's own offset is kept. A zero-sized area or a zero shape returns the area as it is.
// A 16384:1 shape still gets a height of 1, at 8191.
TEST(PictureArea, ThePictureKeepsItsShapeCentredWithEdgesRoundedDown) {
  struct Case {
    Host::Rect area;
    int shapeWidth, shapeHeight;
    Host::Rect fitted;
  };
  const Case cases[] = {
      {{0, 0, 200, 100}, 4, 3, {33, 0, 133, 100}},
      {{0, 0, 1080, 1920}, 9, 16, {0, 0, 1080, 1920}},
      {{0, 0, 1920, 1080}, 9, 16, {656, 0, 607, 1080}},
      {{0, 0, 540, 1200}, 9, 16, {0, 120, 540, 960}},
      {{10, 20, 90, 160}, 9, 16, {10, 20, 90, 160}},
      // Nothing to fit, or no shape: the area as it is.
      {{0, 0, 0, 100}, 9, 16, {0, 0, 0, 100}},
      {{0, 0, 200, 100}, 0, 16, {0, 0, 200, 100}},
      {{0, 0, 16384, 16384}, 16384, 1, {0, 8191, 16384, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.area.width) + "x" + std::to_string(c.area.height));
    EXPECT_EQ(Host::fitPicture(c.area, c.shapeWidth, c.shapeHeight), c.fitted);
  }
}

}  // namespace
