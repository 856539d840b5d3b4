#pragma once

#include <cstdint>

#include "jy/input/Gamepad.h"
#include "table/Controller.h"

// What the HUD's controls read of the touch screen and write into the input
// controller. Touches are those of the gamepad record the controller maps
// (record 0): positions are fractions of the display, x to the right and y
// down. Main thread only.
namespace HudInput {

// Launch source of an analogue control in a controller node.
inline constexpr std::uint8_t kAnalogSource = 2;
// Strengths above this press the launcher.
inline constexpr float kLaunchPressLevel = 0.8f;

// The touch with this id on the screen now, or null.
const Jy::Gamepad::Touch* FindTouch(std::int32_t id);
// Whether the touch is new this pass (not on the screen in the last one).
bool IsNewTouch(const Jy::Gamepad::Touch& touch);
// The touches on the screen now (at most Jy::Gamepad::maxTouches).
std::int32_t TouchCount();
const Jy::Gamepad::Touch& TouchAt(std::int32_t index);

// The launch input pressed at full strength by a button.
void PressLaunch(Controller::Node& node);
// The launcher pulled to `strength` by an analogue control; above
// kLaunchPressLevel it is pressed too.
void SetLaunchStrength(Controller::Node& node, float strength);
// The flipper on a plunger's side held released (1 right, 2 left), so the
// finger on the plunger never flips.
void ReleaseFlipper(Controller::Node& node, std::uint8_t side);

}  // namespace HudInput
