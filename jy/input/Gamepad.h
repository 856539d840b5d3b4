#pragma once

#include <cstdint>

#include "jy/containers/EmbeddedArray.h"

// The engine's device-neutral input record. Touches, the device acceleration
// and the settled display orientation fill it, and so do the buttons, sticks
// and analog buttons of whatever feed the host installs (gamepadFeed); with
// no feed they read zero. Every field has its value of the previous update
// beside it so readers can see changes.
//
// Button bits: 0 to 3 four plain buttons; 4 to 7 the directions in screen
// terms (4 +y, i.e. down, 5 +x right, 6 -x left, 7 -y up); 10 pause; 13 to 16
// four analog buttons (13 and 15 left-hand, 14 and 16 right-hand). Analog
// slots: 0 to 3 the stick axes (left x, left y, right x, right y; -1 to 1,
// y up), 13 to 16 the values of the analog buttons of the same numbers (0 to
// 1). Key presses: codes 0 to 31 of keys that act once per press, without a
// button bit (the GUI's "next"), as bits of a word.
//
//     Jy::Gamepad::processAll(dt);            // once per controller pass
//     const Jy::Gamepad& pad = Jy::gamepads[0];
//     for (int i = 0; i < pad.touchCount; ++i) use(pad.touches[i]);
//
// Main thread only.

namespace Jy {

// Names of the button bits and analog slots above.
namespace GamepadButton {
constexpr std::int32_t down = 4;
constexpr std::int32_t right = 5;
constexpr std::int32_t left = 6;
constexpr std::int32_t up = 7;
constexpr std::int32_t pause = 10;
constexpr std::int32_t leftShoulder = 13;
constexpr std::int32_t rightShoulder = 14;
constexpr std::int32_t leftTrigger = 15;
constexpr std::int32_t rightTrigger = 16;
constexpr std::uint32_t bit(std::int32_t button) { return std::uint32_t{1} << button; }
}  // namespace GamepadButton

// Codes of the keys that act once per press: the menus' "next" in focus
// chains, and the host's debug key (it presses the table script's first
// debug key).
namespace GamepadKey {
constexpr std::int32_t next = 8;
constexpr std::int32_t debug = 9;
}  // namespace GamepadKey

namespace GamepadAxis {
constexpr std::int32_t leftX = 0;
constexpr std::int32_t leftY = 1;
constexpr std::int32_t rightX = 2;
constexpr std::int32_t rightY = 3;
constexpr std::int32_t count = 4;
}  // namespace GamepadAxis

// What the host's devices hold between two updates of the record. Devices
// write it as their events come; each update takes it in. A button that went
// down since the last update counts as held for that update even when it is
// up again, and an analog button gives the largest value it reached, so a
// quick tap between two updates is never lost.
class GamepadFeed {
 public:
  static constexpr std::int32_t analogCount = 32;

  virtual ~GamepadFeed() = default;

  // The buttons down now (all devices together).
  void setButtons(std::uint32_t held);
  // An axis or analog button value; anything not finite counts as 0.
  void setAnalog(std::int32_t slot, float value);

  // A key press (code 0 to 31; others are ignored), taken by the next
  // update only.
  void pressKey(std::int32_t code);

  // One update's view: held and latched buttons, and the values with the
  // analog buttons' peaks; latches and peaks then start again.
  void takeInto(std::uint32_t& buttons, float (&analog)[analogCount]);
  // The key presses since the last take; they start again.
  std::uint32_t takeKeys();
  // What the next update would take, without taking it: the held and
  // latched buttons, the key presses and the stick axes.
  void peek(std::uint32_t& buttons, std::uint32_t& keys, float (&axes)[GamepadAxis::count]) const;

  // The desktop pointer with no button down (absent: it left the view or a
  // button is down); its place in fractions of the view. Values that are
  // not finite count as absent.
  void setPointer(bool present, float x, float y);
  // Wheel notches (up positive), summed until the next update takes them;
  // the sum stays within +-kMaxWheelSteps.
  void addWheelSteps(std::int32_t steps);
  static constexpr std::int32_t kMaxWheelSteps = 64;
  // The pointer as it is, and the notches since the last take.
  void takePointer(bool& present, float& x, float& y, std::int32_t& wheelSteps);
  // The same without taking the notches.
  void peekPointer(bool& present, float& x, float& y, std::int32_t& wheelSteps) const;

  // Drives the motors (0 to 65535 each); nothing without any.
  virtual void setVibration(std::uint16_t left, std::uint16_t right);

 private:
  std::uint32_t held_ = 0;
  std::uint32_t latched_ = 0;
  std::uint32_t keys_ = 0;
  float analog_[analogCount] = {};
  float peak_[analogCount] = {};
  bool pointerPresent_ = false;
  float pointerX_ = 0.0f;
  float pointerY_ = 0.0f;
  std::int32_t wheel_ = 0;
};

// The installed feed of record 0; null while no host feeds it.
extern GamepadFeed* gamepadFeed;

// Seven switches; nothing here reads them back.
struct GamepadConfig {
  static constexpr int switchCount = 7;
  std::uint8_t switches[switchCount];

  // The first switch on, the others off.
  GamepadConfig();
};

class Gamepad {
 public:
  static constexpr std::int32_t maxTouches = 32;
  static constexpr std::int32_t analogCount = GamepadFeed::analogCount;
  // The phase code of every listed touch.
  static constexpr std::uint32_t touchStateActive = 2;

  struct Touch {
    std::int32_t id = 0;
    std::uint32_t state = 0;
    float x = 0.0f;
    float y = 0.0f;
    float pressure = 0.0f;
  };

  GamepadConfig config;
  Touch touches[maxTouches];
  std::int32_t touchCount = 0;
  Touch previousTouches[maxTouches];
  std::int32_t previousTouchCount = 0;
  std::uint8_t initialized = 0;
  std::uint32_t buttons = 0;
  std::uint32_t previousButtons = 0;
  // The key presses of this update.
  std::uint32_t keys = 0;
  float analog[analogCount] = {};
  float previousAnalog[analogCount] = {};
  // Seconds a new orientation code must persist before it settles.
  float orientationDelay = 0.0f;
  float orientationTimer = 0.0f;
  std::int32_t orientation = 0;
  std::int32_t pendingOrientation = 0;
  // (platform y, -platform x, platform z).
  float acceleration[3] = {};
  // The desktop pointer while no button is down: its place in fractions of
  // the view, and the wheel notches of this update (up positive).
  bool pointerPresent = false;
  float pointerX = 0.0f;
  float pointerY = 0.0f;
  std::int32_t wheelSteps = 0;

  // Copies the configuration into the gamepad and marks it initialised.
  static void initialize(GamepadConfig configuration);
  // Nothing to set up on this platform.
  static void setupDefaultAll();
  // One update of every gamepad.
  static void processAll(float dt);

  // One update from the view's touches, the installed feed's buttons and
  // analog values, the accelerometer sample and the process-wide orientation
  // code. The flag is not used here.
  void process(float dt, bool flag);
};

// The one gamepad of this platform.
extern EmbeddedArray<Gamepad, 1> gamepads;

}  // namespace Jy
