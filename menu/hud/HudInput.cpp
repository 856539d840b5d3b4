/*
 * Reads the touch screen from gamepad record 0 and writes launch and flipper input into a
 * controller node. Touch counts are clamped before any loop, touches are matched by id alone, and
 * a launch press is reported once, when the launch input goes from 0 to 1.
 */
#include "menu/hud/HudInput.h"

#include <algorithm>

namespace HudInput {

namespace {
// Clamps to 0 to maxTouches, so a negative or oversized count in the record never indexes past the
// touch arrays.
std::int32_t clampedCount(std::int32_t count) { return std::clamp(count, 0, Jy::Gamepad::maxTouches); }
}  // namespace

std::int32_t TouchCount() { return clampedCount(Jy::gamepads[0].touchCount); }

// The index is not checked: keep it below TouchCount().
const Jy::Gamepad::Touch& TouchAt(std::int32_t index) { return Jy::gamepads[0].touches[index]; }

const Jy::Gamepad::Touch* FindTouch(std::int32_t id) {
  const Jy::Gamepad& pad = Jy::gamepads[0];
  const std::int32_t count = clampedCount(pad.touchCount);
  for (std::int32_t i = 0; i < count; ++i) {
    if (pad.touches[i].id == id) return &pad.touches[i];
  }
  return nullptr;
}

// A touch is new when its id is missing from the previous pass's touches; position plays no part.
bool IsNewTouch(const Jy::Gamepad::Touch& touch) {
  const Jy::Gamepad& pad = Jy::gamepads[0];
  const std::int32_t count = clampedCount(pad.previousTouchCount);
  for (std::int32_t i = 0; i < count; ++i) {
    if (pad.previousTouches[i].id == touch.id) return false;
  }
  return true;
}

void PressLaunch(Controller::Node& node) {
  // The pressed bit is set only when launch was 0, so a held button reports one press.
  if (node.launch == 0) node.buttonsPressed |= Controller::launchBit;
  node.launch = 1;
  node.buttons |= Controller::launchBit;
  node.launchStrength = 1.0f;
  node.launchSource = kAnalogSource;
}

void SetLaunchStrength(Controller::Node& node, float strength) {
  node.launchStrength = strength;
  node.launchSource = kAnalogSource;
  // For example, 0.5 stores the strength and leaves launch as it is; 0.9 presses it. A low
  // strength never clears an earlier press.
  if (strength > kLaunchPressLevel) {
    if (node.launch == 0) node.buttonsPressed |= Controller::launchBit;
    node.launch = 1;
    node.buttons |= Controller::launchBit;
  }
}

void ReleaseFlipper(Controller::Node& node, std::uint8_t side) {
  // Any side other than 1 or 2 changes nothing.
  if (side == 2) {
    node.leftFlipper = 0;
    node.leftFlipperStrength = 0.0f;
  } else if (side == 1) {
    node.rightFlipper = 0;
    node.rightFlipperStrength = 0.0f;
  }
}

}  // namespace HudInput
