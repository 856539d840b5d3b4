#pragma once

// Fingers on the screen of gamepad record 0, as the HUD's controls and the
// input controller read them (fractions of the display, y down).

#include <initializer_list>

#include "jy/input/Gamepad.h"

namespace HudTest {

// What was on the screen becomes the previous pass's; these are on it now.
inline void Touches(std::initializer_list<Jy::Gamepad::Touch> touches) {
  Jy::Gamepad& pad = Jy::gamepads[0];
  pad.previousTouchCount = pad.touchCount;
  for (std::int32_t i = 0; i < pad.touchCount; ++i) pad.previousTouches[i] = pad.touches[i];
  pad.touchCount = 0;
  for (const Jy::Gamepad::Touch& touch : touches) pad.touches[pad.touchCount++] = touch;
}

inline Jy::Gamepad::Touch Finger(float x, float y, std::int32_t id) {
  Jy::Gamepad::Touch touch;
  touch.id = id;
  touch.x = x;
  touch.y = y;
  touch.pressure = 1.0f;
  return touch;
}

// No finger now or in the last pass.
inline void NoTouches() {
  Touches({});
  Touches({});
}

}  // namespace HudTest
