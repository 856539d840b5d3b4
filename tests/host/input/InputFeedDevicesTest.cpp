// The keyboard and game controllers through SDL's own event queue: events are
// pushed (keys) or made by a virtual controller, polled, handed to the feed,
// and the gamepad record reads them at its next update.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "host/input/InputFeed.h"
#include "jy/input/Gamepad.h"

namespace {

using Jy::GamepadButton::bit;

// The events subsystem is started once for the whole suite. SetUp first drains events left over
// from earlier tests into the feed while it is still detached, then resets gamepad 0, so those
// events leave no trace. Only after that is the feed attached. TearDown detaches the feed and
// resets gamepads[0], because both are global state shared between tests.
class InputFeedDevices : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError(); }
  static void TearDownTestSuite() { SDL_Quit(); }

  void SetUp() override {
    drain();
    Jy::gamepads[0] = Jy::Gamepad();
    feed.attach();
  }
  void TearDown() override {
    feed.detach();
    Jy::gamepads[0] = Jy::Gamepad();
  }

  // Everything waiting in SDL's queue goes to the feed.
  void drain() {
    SDL_Event event;
    // Gathers pending device changes, such as the virtual controller's, into the queue before
    // polling it.
    SDL_PumpEvents();
    while (SDL_PollEvent(&event) != 0) feed.handle(event);
  }

  // The key state follows from the event type. A nonzero repeat marks an auto-repeat. A failed
  // ASSERT here ends only this helper, not the test.
  static void pushKey(Uint32 type, SDL_Scancode key, Uint8 repeat = 0) {
    SDL_Event event{};
    event.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat;
    event.key.keysym.scancode = key;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
  }

  // One gamepad update after the queue was drained.
  const Jy::Gamepad& update() {
    drain();
    Jy::Gamepad::processAll(0.016f);
    return Jy::gamepads[0];
  }

  Host::InputFeed feed;
};

TEST_F(InputFeedDevices, DefaultKeysHoldTheirButtons) {
  struct Case {
    SDL_Scancode key;
    std::uint32_t buttons;
  };
  const Case cases[] = {
      {SDL_SCANCODE_SPACE, bit(0)},   {SDL_SCANCODE_B, bit(1)},      {SDL_SCANCODE_V, bit(2)},
      {SDL_SCANCODE_N, bit(3)},       {SDL_SCANCODE_UP, bit(7)},     {SDL_SCANCODE_RIGHT, bit(5)},
      {SDL_SCANCODE_LEFT, bit(6)},    {SDL_SCANCODE_DOWN, bit(4)},   {SDL_SCANCODE_ESCAPE, bit(10) | bit(1)},
      {SDL_SCANCODE_P, bit(10)},      {SDL_SCANCODE_Z, bit(13)},     {SDL_SCANCODE_SLASH, bit(14)},
      {SDL_SCANCODE_LSHIFT, bit(15)}, {SDL_SCANCODE_LCTRL, bit(15)}, {SDL_SCANCODE_RSHIFT, bit(16)},
      {SDL_SCANCODE_RCTRL, bit(16)},  {SDL_SCANCODE_RETURN, bit(0)}, {SDL_SCANCODE_BACKSPACE, bit(1)},
  };
  for (const Case& c : cases) {
    pushKey(SDL_KEYDOWN, c.key);
    const Jy::Gamepad& held = update();
    EXPECT_EQ(held.buttons, c.buttons) << SDL_GetScancodeName(c.key);
    for (std::int32_t analog = 13; analog <= 16; ++analog)
      EXPECT_EQ(held.analog[analog], (c.buttons & bit(analog)) != 0 ? 1.0f : 0.0f)
          << SDL_GetScancodeName(c.key);
    pushKey(SDL_KEYUP, c.key);
    const Jy::Gamepad& released = update();
    EXPECT_EQ(released.buttons, 0u) << SDL_GetScancodeName(c.key);
    for (std::int32_t analog = 13; analog <= 16; ++analog)
      EXPECT_EQ(released.analog[analog], 0.0f) << SDL_GetScancodeName(c.key);
  }
  // Q is left held; the next SetUp drains its state away.
  pushKey(SDL_KEYDOWN, SDL_SCANCODE_Q);
  EXPECT_EQ(update().buttons, 0u) << "an unbound key";
}

// Tab sets bit 8 in keys rather than in buttons, and the repeat that follows adds nothing.
TEST_F(InputFeedDevices, TabIsAKeyPressForOneUpdate) {
  pushKey(SDL_KEYDOWN, SDL_SCANCODE_TAB);
  pushKey(SDL_KEYDOWN, SDL_SCANCODE_TAB, 1);  // a repeat is no press
  const Jy::Gamepad& pressed = update();
  EXPECT_EQ(pressed.keys, bit(8));
  EXPECT_EQ(pressed.buttons, 0u);
  pushKey(SDL_KEYUP, SDL_SCANCODE_TAB);
  EXPECT_EQ(update().keys, 0u);
}

// The debug key sets the debug bit in keys and holds no button. setDebugKey returns false both for
// an unknown name and for a null pointer, and in those cases the key stays F12.
TEST_F(InputFeedDevices, TheDebugKeyIsAKeyPressAndItsNameChoosesIt) {
  // F2 unless named otherwise; it holds no button.
  EXPECT_EQ(feed.debugKey(), SDL_SCANCODE_F2);
  pushKey(SDL_KEYDOWN, SDL_SCANCODE_F2);
  pushKey(SDL_KEYDOWN, SDL_SCANCODE_F2, 1);
  const Jy::Gamepad& pressed = update();
  EXPECT_EQ(pressed.keys, bit(Jy::GamepadKey::debug));
  EXPECT_EQ(pressed.buttons, 0u);
  pushKey(SDL_KEYUP, SDL_SCANCODE_F2);
  EXPECT_EQ(update().keys, 0u);
  // Another name moves it; an unknown one keeps it.
  EXPECT_TRUE(feed.setDebugKey("F12"));
  EXPECT_FALSE(feed.setDebugKey("no such key"));
  EXPECT_FALSE(feed.setDebugKey(nullptr));
  EXPECT_EQ(feed.debugKey(), SDL_SCANCODE_F12);
  // Once the debug key has moved, F2 presses nothing. Its release is pushed before the F12 press
  // so that no stale state is left.
  pushKey(SDL_KEYDOWN, SDL_SCANCODE_F2);
  EXPECT_EQ(update().keys, 0u);
  pushKey(SDL_KEYUP, SDL_SCANCODE_F2);
  pushKey(SDL_KEYDOWN, SDL_SCANCODE_F12);
  EXPECT_EQ(update().keys, bit(Jy::GamepadKey::debug));
  pushKey(SDL_KEYUP, SDL_SCANCODE_F12);
  // Drains the last key-up, so the next test starts with no key held.
  update();
}

// The arrows give the left stick full deflection, with up as +y. Opposite arrows cancel to 0, and
// left plus up gives both axes at full.
TEST_F(InputFeedDevices, TheArrowsAlsoPushTheLeftStickAllTheWay) {
  using Jy::GamepadAxis::leftX;
  using Jy::GamepadAxis::leftY;
  struct Case {
    std::vector<SDL_Scancode> keys;
    float x, y;
  };
  const Case cases[] = {
      {{SDL_SCANCODE_LEFT}, -1.0f, 0.0f},
      {{SDL_SCANCODE_RIGHT}, 1.0f, 0.0f},
      {{SDL_SCANCODE_UP}, 0.0f, 1.0f},
      {{SDL_SCANCODE_DOWN}, 0.0f, -1.0f},
      {{SDL_SCANCODE_LEFT, SDL_SCANCODE_UP}, -1.0f, 1.0f},
      {{SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT}, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    for (SDL_Scancode key : c.keys) pushKey(SDL_KEYDOWN, key);
    const Jy::Gamepad& held = update();
    EXPECT_EQ(held.analog[leftX], c.x) << SDL_GetScancodeName(c.keys[0]);
    EXPECT_EQ(held.analog[leftY], c.y) << SDL_GetScancodeName(c.keys[0]);
    for (SDL_Scancode key : c.keys) pushKey(SDL_KEYUP, key);
    const Jy::Gamepad& released = update();
    EXPECT_EQ(released.analog[leftX], 0.0f);
    EXPECT_EQ(released.analog[leftY], 0.0f);
  }
  // Losing the focus lets go of the stick as of the buttons.
  pushKey(SDL_KEYDOWN, SDL_SCANCODE_RIGHT);
  EXPECT_EQ(update().analog[leftX], 1.0f);
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  ASSERT_EQ(SDL_PushEvent(&focus), 1);
  EXPECT_EQ(update().analog[leftX], 0.0f);
  // This key-up comes after the focus was lost and is only drained by the next test's SetUp.
  pushKey(SDL_KEYUP, SDL_SCANCODE_RIGHT);
}

// A press and a release that both arrive before one update still show as held for that update,
// with analog[16] at 1.0. The next update clears them, and previousButtons keeps the tapped bits.
TEST_F(InputFeedDevices, AQuickTapBetweenTwoUpdatesIsHeldForOne) {
  pushKey(SDL_KEYDOWN, SDL_SCANCODE_SPACE);
  pushKey(SDL_KEYUP, SDL_SCANCODE_SPACE);
  pushKey(SDL_KEYDOWN, SDL_SCANCODE_RSHIFT);
  pushKey(SDL_KEYUP, SDL_SCANCODE_RSHIFT);
  const Jy::Gamepad& tapped = update();
  EXPECT_EQ(tapped.buttons, bit(0) | bit(16));
  EXPECT_EQ(tapped.analog[16], 1.0f);
  const Jy::Gamepad& after = update();
  EXPECT_EQ(after.buttons, 0u);
  EXPECT_EQ(after.previousButtons, bit(0) | bit(16));
  EXPECT_EQ(after.analog[16], 0.0f);
}

// LSHIFT and LCTRL both hold bit 15, so releasing one leaves the button held, and a repeat does
// not count as a new press. Losing the focus clears everything. Afterwards a fresh LSHIFT press
// holds bit 15 again, and the late LCTRL key-up does not take it away.
TEST_F(InputFeedDevices, TwoKeysOnOneButtonRepeatsAndTheFocus) {
  pushKey(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT);
  pushKey(SDL_KEYDOWN, SDL_SCANCODE_LCTRL);
  pushKey(SDL_KEYUP, SDL_SCANCODE_LSHIFT);
  pushKey(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT, 1);  // a repeat is no press
  EXPECT_EQ(update().buttons, bit(15)) << "Ctrl still holds it";
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  ASSERT_EQ(SDL_PushEvent(&focus), 1);
  EXPECT_EQ(update().buttons, 0u) << "no key-up comes without the focus";
  pushKey(SDL_KEYUP, SDL_SCANCODE_LCTRL);
  pushKey(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT);
  EXPECT_EQ(update().buttons, bit(15));
}

// Each binding is a scancode and a button number. The table replaces the defaults: SPACE now gives
// bit 3 instead of 0, and LSHIFT gives nothing. Entries with 40 or -1 produce no bit.
TEST_F(InputFeedDevices, KeyBindingsAreASettingsTable) {
  const Host::InputFeed::KeyBinding bindings[] = {
      {SDL_SCANCODE_A, 13}, {SDL_SCANCODE_Q, 40}, {SDL_SCANCODE_W, -1}, {SDL_SCANCODE_SPACE, 3}};
  feed.setKeyBindings(bindings, 4);
  pushKey(SDL_KEYDOWN, SDL_SCANCODE_A);
  pushKey(SDL_KEYDOWN, SDL_SCANCODE_Q);
  pushKey(SDL_KEYDOWN, SDL_SCANCODE_W);
  pushKey(SDL_KEYDOWN, SDL_SCANCODE_SPACE);
  pushKey(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT);
  EXPECT_EQ(update().buttons, bit(13) | bit(3));
}

// A game controller made by SDL itself: its buttons and axes go through
// SDL's joystick and game-controller layers like a real one's.
class VirtualController {
 public:
  // The controller reports every game-controller axis and button. userdata is this, so the
  // captureless Rumble lambda records each low and high motor value in rumbles. The object must
  // therefore stay where it was built while attached. The joystick is opened only if the attach
  // succeeded.
  VirtualController() {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "virtual test controller";
    desc.userdata = this;
    desc.Rumble = [](void* self, Uint16 low, Uint16 high) {
      static_cast<VirtualController*>(self)->rumbles.push_back({low, high});
      return 0;
    };
    index = SDL_JoystickAttachVirtualEx(&desc);
    if (index >= 0) joystick = SDL_JoystickOpen(index);
  }
  // The joystick is closed before the virtual device is detached.
  ~VirtualController() {
    if (joystick != nullptr) SDL_JoystickClose(joystick);
    if (index >= 0) SDL_JoystickDetachVirtual(index);
  }
  void button(SDL_GameControllerButton b, bool down) {
    SDL_JoystickSetVirtualButton(joystick, b, down ? SDL_PRESSED : SDL_RELEASED);
  }
  void axis(SDL_GameControllerAxis a, Sint16 value) { SDL_JoystickSetVirtualAxis(joystick, a, value); }

  int index = -1;
  SDL_Joystick* joystick = nullptr;
  std::vector<std::pair<Uint16, Uint16>> rumbles;
};

// The update after openDevices lets the feed see the controller's arrival, so controllerCount
// becomes 1. In the button table, the shoulders also set the analog entry with the same index to
// 1.0.
TEST_F(InputFeedDevices, AGameControllerFillsButtonsSticksAndTriggers) {
  ASSERT_TRUE(feed.openDevices()) << SDL_GetError();
  {
    VirtualController pad;
    ASSERT_NE(pad.joystick, nullptr) << SDL_GetError();
    update();
    ASSERT_EQ(feed.controllerCount(), 1);

    struct Case {
      SDL_GameControllerButton button;
      std::int32_t gamepadButton;
      float value;
    };
    const Case cases[] = {
        {SDL_CONTROLLER_BUTTON_A, 0, 0.0f},
        {SDL_CONTROLLER_BUTTON_B, 1, 0.0f},
        {SDL_CONTROLLER_BUTTON_X, 2, 0.0f},
        {SDL_CONTROLLER_BUTTON_Y, 3, 0.0f},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, 7, 0.0f},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 5, 0.0f},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, 6, 0.0f},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, 4, 0.0f},
        {SDL_CONTROLLER_BUTTON_START, 10, 0.0f},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 13, 1.0f},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 14, 1.0f},
    };
    for (const Case& c : cases) {
      pad.button(c.button, true);
      const Jy::Gamepad& held = update();
      EXPECT_EQ(held.buttons, bit(c.gamepadButton)) << int(c.button);
      if (c.value != 0.0f) {
        EXPECT_EQ(held.analog[c.gamepadButton], c.value) << int(c.button);
      }
      pad.button(c.button, false);
      EXPECT_EQ(update().buttons, 0u) << int(c.button);
    }

    // A press and release between two updates.
    pad.button(SDL_CONTROLLER_BUTTON_X, true);
    // Updating the joystick after each change puts both the press and the release in the queue
    // before one drain. X shows as held for one update and is gone at the next.
    SDL_JoystickUpdate();
    pad.button(SDL_CONTROLLER_BUTTON_X, false);
    SDL_JoystickUpdate();
    EXPECT_EQ(update().buttons, bit(2));
    EXPECT_EQ(update().buttons, 0u);

    // Triggers are buttons 15 and 16 with their pull; sticks have y up. SDL
    // reads a virtual trigger's full range as the pull from 0 to 32767.
    pad.axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
    // At the test's stated scale, -32768 + 2000 is a pull of 1000. That gives analog[16] about
    // 0.0305, while bit 16 stays clear.
    pad.axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768 + 2000);  // 1000: below the held level
    // With y up, the stick's -32768 reads as +1.0, and 16384 on the right stick reads 0.50002.
    pad.axis(SDL_CONTROLLER_AXIS_LEFTY, -32768);
    pad.axis(SDL_CONTROLLER_AXIS_RIGHTX, 16384);
    pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 2000);  // inside the dead zone
    const Jy::Gamepad& pulled = update();
    EXPECT_EQ(pulled.buttons, bit(15));
    EXPECT_FLOAT_EQ(pulled.analog[15], 1.0f);
    EXPECT_NEAR(pulled.analog[16], 1000.0f / 32767.0f, 1e-4);
    EXPECT_FLOAT_EQ(pulled.analog[Jy::GamepadAxis::leftY], 1.0f);
    EXPECT_NEAR(pulled.analog[Jy::GamepadAxis::rightX], 16384.0f / 32767.0f, 1e-6);
    EXPECT_EQ(pulled.analog[Jy::GamepadAxis::leftX], 0.0f);

    // The motors.
    feed.setVibration(1000, 2000);
    feed.setVibration(0, 0);
    const std::vector<std::pair<Uint16, Uint16>> want = {{1000, 2000}, {0, 0}};
    EXPECT_EQ(pad.rumbles, want);

    // A held button of a controller that goes away is let go.
    pad.button(SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_EQ(update().buttons & bit(0), bit(0));
  }
  EXPECT_EQ(update().buttons, 0u);
  EXPECT_EQ(feed.controllerCount(), 0);
  // The trigger's last pull may still count for the update of the removal.
  EXPECT_EQ(update().analog[15], 0.0f);
  feed.closeDevices();
}

// Sensor data arrives in m/s² and is divided by standard gravity and negated: half of gravity on x
// reads -0.5, and gravity on y reads -1.0. An unknown controller id or a gyro event returns false
// and leaves the value alone, even with data[1] set to 0. The global is reset to zero at the end
// for later tests.
TEST_F(InputFeedDevices, AControllersAccelerometerIsTheAccelerationInG) {
  ASSERT_TRUE(feed.openDevices()) << SDL_GetError();
  VirtualController pad;
  update();
  ASSERT_EQ(feed.controllerCount(), 1);
  SDL_Event event{};
  event.type = SDL_CONTROLLERSENSORUPDATE;
  event.csensor.which = SDL_JoystickInstanceID(pad.joystick);
  event.csensor.sensor = SDL_SENSOR_ACCEL;
  event.csensor.data[0] = SDL_STANDARD_GRAVITY / 2.0f;
  event.csensor.data[1] = SDL_STANDARD_GRAVITY;
  event.csensor.data[2] = 0.0f;
  EXPECT_TRUE(feed.handle(event));
  EXPECT_FLOAT_EQ(eaglAcceleration.x, -0.5f);
  EXPECT_FLOAT_EQ(eaglAcceleration.y, -1.0f);
  EXPECT_FLOAT_EQ(eaglAcceleration.z, 0.0f);
  event.csensor.which += 100;  // no such controller
  event.csensor.data[1] = 0.0f;
  EXPECT_FALSE(feed.handle(event));
  event.csensor.which -= 100;
  event.csensor.sensor = SDL_SENSOR_GYRO;
  EXPECT_FALSE(feed.handle(event));
  EXPECT_FLOAT_EQ(eaglAcceleration.y, -1.0f);
  Host::InputFeed::setAcceleration(0.0f, 0.0f, 0.0f);
  feed.closeDevices();
}

}  // namespace
