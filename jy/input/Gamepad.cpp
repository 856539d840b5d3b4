/*
 * Holds the single gamepad record and the feed that host devices write into between updates.
 * Devices call GamepadFeed's setters as their events arrive. Once per pass, processAll calls
 * Gamepad::process, which copies the current values into the previous-value fields and clears
 * them. For record 0 only, it then takes the feed's buttons, analog values, keys and pointer. It
 * also fills touches, acceleration and a debounced orientation from the view's globals. Taking
 * clears latches, peaks, key presses and wheel notches, so each event reaches exactly one update.
 */
#include "jy/input/Gamepad.h"

#include <cmath>

#include "jy/input/Orientation.h"
#include "jy/input/ViewInput.h"

namespace Jy {

EmbeddedArray<Gamepad, 1> gamepads;
GamepadFeed* gamepadFeed = nullptr;

namespace {

// Only the analog buttons keep their peak; a stick is where it is.
bool isAnalogButton(std::int32_t slot) {
  return slot >= GamepadButton::leftShoulder && slot <= GamepadButton::rightTrigger;
}

}  // namespace

void GamepadFeed::setButtons(std::uint32_t held) {
  // Latches bits that went down since the last call; for example, with held_ 01 and held 10,
  // latched_ gains 10 and keeps it until takeInto, even after release.
  latched_ |= held & ~held_;
  held_ = held;
}

void GamepadFeed::setAnalog(std::int32_t slot, float value) {
  // Out-of-range slots would index past analog_ and peak_.
  if (slot < 0 || slot >= analogCount) return;
  if (!std::isfinite(value)) value = 0.0f;
  analog_[slot] = value;
  // The peak restarts at 0 after each take, so negative values never raise it; only analog-button
  // slots read it.
  if (value > peak_[slot]) peak_[slot] = value;
}

void GamepadFeed::pressKey(std::int32_t code) {
  // A shift by 32 or more would be undefined, so such codes are dropped.
  if (code >= 0 && code < 32) keys_ |= std::uint32_t{1} << code;
}

std::uint32_t GamepadFeed::takeKeys() {
  const std::uint32_t taken = keys_;
  keys_ = 0;
  return taken;
}

void GamepadFeed::setPointer(bool present, float x, float y) {
  pointerPresent_ = present && std::isfinite(x) && std::isfinite(y);
  pointerX_ = pointerPresent_ ? x : 0.0f;
  pointerY_ = pointerPresent_ ? y : 0.0f;
}

void GamepadFeed::addWheelSteps(std::int32_t steps) {
  // The sum is widened so wheel_ + steps cannot overflow before the clamp; for example 60 + 10
  // stays at 64.
  const std::int64_t sum = static_cast<std::int64_t>(wheel_) + steps;
  wheel_ = static_cast<std::int32_t>(sum > kMaxWheelSteps    ? kMaxWheelSteps
                                     : sum < -kMaxWheelSteps ? -kMaxWheelSteps
                                                             : sum);
}

void GamepadFeed::takePointer(bool& present, float& x, float& y, std::int32_t& wheelSteps) {
  // The pointer position persists between updates; only the notches are consumed.
  peekPointer(present, x, y, wheelSteps);
  wheel_ = 0;
}

void GamepadFeed::peekPointer(bool& present, float& x, float& y, std::int32_t& wheelSteps) const {
  present = pointerPresent_;
  x = pointerX_;
  y = pointerY_;
  wheelSteps = wheel_;
}

void GamepadFeed::peek(std::uint32_t& buttons, std::uint32_t& keys, float (&axes)[GamepadAxis::count]) const {
  buttons = held_ | latched_;
  keys = keys_;
  for (std::int32_t axis = 0; axis < GamepadAxis::count; ++axis) axes[axis] = analog_[axis];
}

void GamepadFeed::takeInto(std::uint32_t& buttons, float (&analog)[analogCount]) {
  buttons = held_ | latched_;
  latched_ = 0;
  for (std::int32_t slot = 0; slot < analogCount; ++slot) {
    // For example, a trigger pressed to 0.9 and released to 0 before this take reports 0.9; stick
    // slots report their current value.
    analog[slot] = isAnalogButton(slot) && peak_[slot] > analog_[slot] ? peak_[slot] : analog_[slot];
    peak_[slot] = 0.0f;
  }
}

// The base feed has no motors; a derived feed overrides this.
void GamepadFeed::setVibration(std::uint16_t left, std::uint16_t right) {
  (void)left;
  (void)right;
}

GamepadConfig::GamepadConfig() : switches{1, 0, 0, 0, 0, 0, 0} {}

void Gamepad::initialize(GamepadConfig configuration) {
  // Every record gets the same configuration.
  for (Gamepad& pad : gamepads) {
    pad.config = configuration;
    pad.initialized = 1;
  }
}

void Gamepad::setupDefaultAll() {}

void Gamepad::processAll(float dt) {
  for (Gamepad& pad : gamepads) pad.process(dt, false);
}

void Gamepad::process(float dt, bool flag) {
  (void)flag;
  // Saved before clearing, so readers compare this update against the previous one.
  previousButtons = buttons;
  for (std::int32_t i = 0; i < analogCount; ++i) previousAnalog[i] = analog[i];

  // The count is ours, but keep the copy inside the arrays whatever it holds.
  previousTouchCount = touchCount < 0 ? 0 : (touchCount > maxTouches ? maxTouches : touchCount);
  for (std::int32_t i = 0; i < previousTouchCount; ++i) previousTouches[i] = touches[i];

  // Cleared every update, so without a feed these read zero.
  buttons = 0;
  keys = 0;
  for (float& value : analog) value = 0.0f;
  for (float& value : acceleration) value = 0.0f;
  touchCount = 0;
  // The host's devices feed the first record.
  if (gamepadFeed != nullptr && this == &gamepads[0]) {
    gamepadFeed->takeInto(buttons, analog);
    keys = gamepadFeed->takeKeys();
    gamepadFeed->takePointer(pointerPresent, pointerX, pointerY, wheelSteps);
  } else {
    // Records without the feed report no pointer and no notches; keys were already zeroed above.
    pointerPresent = false;
    wheelSteps = 0;
  }

  if (eaglTouches != nullptr) {
    const EAGLTouchList& list = *eaglTouches;
    // Touches beyond maxTouches are dropped.
    for (std::int32_t i = 0; i < list.count && touchCount < maxTouches; ++i) {
      Touch& touch = touches[touchCount++];
      touch.id = list[i].id;
      touch.state = touchStateActive;
      touch.x = list[i].x;
      touch.y = list[i].y;
      touch.pressure = 1.0f;
    }
  }

  // The platform's x and y are swapped, and its x is negated.
  acceleration[0] = eaglAcceleration.y;
  acceleration[1] = -eaglAcceleration.x;
  acceleration[2] = eaglAcceleration.z;

  const std::int32_t code = iOSOrientation;
  // A new code settles only after it has persisted longer than orientationDelay. For example, with
  // a delay of 0.5 and dt of 0.2, the update that sees the change resets the timer, the next three
  // reach 0.6, and the orientation settles on the fourth.
  if (code == pendingOrientation) {
    orientationTimer += dt;
    if (orientationTimer > orientationDelay) orientation = code;
  } else {
    orientationTimer = 0.0f;
    pendingOrientation = code;
  }
}

}  // namespace Jy
