#pragma once

#include <cstdint>

#include "jy/containers/EmbeddedArray.h"

// The engine's device-neutral input record. Touches, the device acceleration
// and the settled display orientation fill it; button and analog slots exist
// but nothing on this platform feeds them, so they read zero. Every field has
// its value of the previous update beside it so readers can see changes.
//
//     Jy::Gamepad::processAll(dt);            // once per controller pass
//     const Jy::Gamepad& pad = Jy::gamepads[0];
//     for (int i = 0; i < pad.touchCount; ++i) use(pad.touches[i]);
//
// Main thread only.

namespace Jy {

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
  static constexpr std::int32_t analogCount = 32;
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
  float analog[analogCount] = {};
  float previousAnalog[analogCount] = {};
  // Seconds a new orientation code must persist before it settles.
  float orientationDelay = 0.0f;
  float orientationTimer = 0.0f;
  std::int32_t orientation = 0;
  std::int32_t pendingOrientation = 0;
  // (platform y, -platform x, platform z).
  float acceleration[3] = {};

  // Copies the configuration into the gamepad and marks it initialised.
  static void initialize(GamepadConfig configuration);
  // Nothing to set up on this platform.
  static void setupDefaultAll();
  // One update of every gamepad.
  static void processAll(float dt);

  // One update from the view's touches, the accelerometer sample and the
  // process-wide orientation code. The flag is not used here.
  void process(float dt, bool flag);
};

// The one gamepad of this platform.
extern EmbeddedArray<Gamepad, 1> gamepads;

}  // namespace Jy
