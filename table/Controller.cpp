/*
 * Rebuilds node 0 once per pass from the gamepad record gamepadIndex. process updates every pad
 * and clears the flicks and outputs. It then either blanks the input half (inputBlock) or copies
 * buttons, axes and acceleration, filters the acceleration and detects stick flicks. After that it
 * maps the input to game outputs through the profile's control codes, touches last. Some state
 * outlives a pass: the acceleration low-pass history, nudgeTuning (which SetGyroNudge overwrites
 * and the shake nudge then reads), and the swipe tracking members, which persist until the tracked
 * finger lifts. A nodeSource hook may replace the mapped outputs, and tableGuide clears them after
 * it.
 */
#include "table/Controller.h"

#include <algorithm>
#include <cmath>

#include "content/UserProfile.h"
#include "shell/Applet.h"
#include "shell/PlatformHelpers.h"

// The instance the header declares extern; its constructor points mProfile at the global
// userProfile.
Controller controller;

namespace {

using Jy::GamepadAxis::leftX;
using Jy::GamepadAxis::leftY;
using Jy::GamepadAxis::rightX;
using Jy::GamepadAxis::rightY;
using Jy::GamepadButton::bit;

constexpr float kFlickLevel = 0.8f;
// The weights sum to 1: each pass keeps 70 percent of the old average and adds 30 percent of the
// new sample. A steady reading of 1 from a low-pass of 0 gives 0.3, 0.51, 0.657, so its high-pass
// part (0.7, 0.49, 0.343) fades out.
constexpr float kLowPassNew = 0.3f;
constexpr float kLowPassOld = 0.7f;
// Below this an analog launch strength counts as none.
constexpr float kAnalogLaunchFloor = 0.000001f;

// The touch zones: flippers below, the nudge or more flippers above.
constexpr float kSwipeFlipperTop = 0.7f;
// With y growing downward, touches at y >= 0.4 (the lower 60 percent) work the flippers outside
// swipe mode, and touches at y >= 0.7 do so in swipe mode.
constexpr float kFlipperTop = 0.4f;
constexpr float kScreenMiddle = 0.5f;
// The upper zone splits at these x values: left of 0.4, right of 0.6, and the middle band between
// them.
constexpr float kUpperLeft = 0.4f;
constexpr float kUpperRight = 0.6f;
// This is compared with the squared swipe length. At a nudge sensitivity of 0.5 the threshold is
// 0.5 * 0.05 + 0.0011 = 0.0261, so a swipe must be at least about 0.16 of the screen long.
constexpr float kSwipeThresholdFloor = 0.0011f;
constexpr float kSwipeThresholdRange = 0.05f;

// The tilt nudge's curves.
constexpr float kTiltBase1 = 0.9f;
// Past its threshold a tilt nudge starts at the base (0.9 or 0.88) and grows by the slope per
// unit, capped at 1.
constexpr float kTiltSlope1 = 0.95f;
constexpr float kTiltBase2 = 0.88f;
constexpr float kTiltSlope2 = 0.85f;

// Returns 0 or 1, so the result fits the node's uint8_t flags.
std::uint8_t bitOf(std::uint32_t bits, std::int32_t button) { return (bits & bit(button)) != 0 ? 1 : 0; }

// Orientation codes are used by number: 0 and 2 take one set of tilt
// thresholds, 1 and 3 the other.
bool isEvenOrientation(std::int32_t orientation) { return orientation == 0 || orientation == 2; }

}  // namespace

// Touches only the output half. The input half, and above all accelerationLowPass, must survive
// because the next pass's filter needs it.
void Controller::Node::clearOutputs() {
  leftFlipper = 0;
  rightFlipper = 0;
  launch = 0;
  viewHeld = 0;
  viewPressed = 0;
  slowMotion = 0;
  leftFlipperStrength = 0.0f;
  rightFlipperStrength = 0.0f;
  nudge[0] = 0.0f;
  nudge[1] = 0.0f;
  launchStrength = 0.0f;
  layoutStep[0] = 0;
  layoutStep[1] = 0;
  launchSource = 0;
}

Controller::Controller() : mProfile(&userProfile) {}

// Outputs are cleared and deviceType is set before the gamepad index is checked, so a missing pad
// still yields a node with nothing pressed.
void Controller::process(float dt) {
  Jy::Gamepad::processAll(dt);
  // Flicks are cleared on every node, node 1 included, so no early return leaves a stale flick.
  for (Node& node : nodes) std::fill(std::begin(node.axisFlicks), std::end(node.axisFlicks), 0);
  Node& node = nodes[0];
  node.clearOutputs();
  node.deviceType = gApplet.IsTVDevice() ? deviceTV : deviceTouch;
  if (gamepadIndex < 0 || gamepadIndex >= Jy::gamepads.capacity) return;
  const Jy::Gamepad& pad = Jy::gamepads[gamepadIndex];
  // While blocked, no output mapping runs and nodeSource is not called, so the outputs stay
  // cleared. The acceleration filter still runs inside ResetNodeInput.
  if (inputBlock != 0) {
    ResetNodeInput(node, pad);
    return;
  }
  SetNodeInput(node, pad);
  // SetGyroNudge, inside SetNodeOutput, reads this orientation, so it must be set first.
  node.orientation = pad.orientation;
  FinalizeNodeInput(node);
  SetNodeOutput(node);
  if (nodeSource != nullptr) nodeSource(node, nodeSourceContext);
  // The table the guide holds plays its own pages: the player's flippers,
  // nudges and launches do not reach it (the menus still read the pad).
  if (tableGuide != 0) node.clearOutputs();
}

// Zeroes the buttons, both axis arrays and the trigger 15/16 state. It keeps feeding the
// acceleration filter with the same weights as FinalizeNodeInput, so the shake estimate stays
// current while input is blocked.
void Controller::ResetNodeInput(Node& node, const Jy::Gamepad& pad) {
  node.buttons = 0;
  node.buttonsPressed = 0;
  std::fill(std::begin(node.axes), std::end(node.axes), 0.0f);
  std::fill(std::begin(node.previousAxes), std::end(node.previousAxes), 0.0f);
  node.value15 = 0.0f;
  node.value16 = 0.0f;
  node.held15 = 0;
  node.held16 = 0;
  node.pressed15 = 0;
  node.pressed16 = 0;
  std::copy(std::begin(pad.acceleration), std::end(pad.acceleration), node.acceleration);
  for (std::int32_t i = 0; i < 3; ++i) {
    node.accelerationLowPass[i] =
        kLowPassNew * node.acceleration[i] + kLowPassOld * node.accelerationLowPass[i];
    node.accelerationHighPass[i] = node.acceleration[i] - node.accelerationLowPass[i];
  }
  node.orientation = pad.orientation;
}

void Controller::SetNodeInput(Node& node, const Jy::Gamepad& pad) {
  using namespace Jy::GamepadButton;
  node.gamepadReady = pad.initialized;
  node.buttons = pad.buttons;
  // These are the buttons down now but not in the pad's previous record: previous 0b01 and now
  // 0b11 give 0b10.
  node.buttonsPressed = pad.buttons & ~pad.previousButtons;
  for (std::int32_t axis = 0; axis < Jy::GamepadAxis::count; ++axis) {
    node.axes[axis] = pad.analog[axis];
    node.previousAxes[axis] = pad.previousAnalog[axis];
  }
  node.held13 = bitOf(node.buttons, leftShoulder);
  node.held14 = bitOf(node.buttons, rightShoulder);
  node.held15 = bitOf(node.buttons, leftTrigger);
  node.held16 = bitOf(node.buttons, rightTrigger);
  node.pressed13 = bitOf(node.buttonsPressed, leftShoulder);
  node.pressed14 = bitOf(node.buttonsPressed, rightShoulder);
  node.pressed15 = bitOf(node.buttonsPressed, leftTrigger);
  node.pressed16 = bitOf(node.buttonsPressed, rightTrigger);
  // The analog values of shoulders and triggers are read from pad.analog at the button's index.
  node.value13 = pad.analog[leftShoulder];
  node.value14 = pad.analog[rightShoulder];
  node.value15 = pad.analog[leftTrigger];
  node.value16 = pad.analog[rightTrigger];
  std::copy(std::begin(pad.acceleration), std::end(pad.acceleration), node.acceleration);
}

void Controller::FinalizeNodeInput(Node& node) {
  for (std::int32_t i = 0; i < 3; ++i) {
    node.accelerationLowPass[i] =
        kLowPassNew * node.acceleration[i] + kLowPassOld * node.accelerationLowPass[i];
    node.accelerationHighPass[i] = node.acceleration[i] - node.accelerationLowPass[i];
  }
  for (std::int32_t axis = 0; axis < Jy::GamepadAxis::count; ++axis) {
    const float a = node.axes[axis];
    const float p = node.previousAxes[axis];
    // The comparisons are strict: a previous value of exactly 0.8 rising to 0.9 gives no flick.
    if (a > kFlickLevel && p < kFlickLevel) {
      node.axisFlicks[axis] = 1;
    } else if (a < -kFlickLevel && p > -kFlickLevel) {
      node.axisFlicks[axis] = -1;
    }
  }
}

// The order matters. The analog launch writes launchStrength and claims launchSource 2, and the
// digital launch then sets full strength only if no source claimed it. Touches come last so their
// taps can raise the flipper strengths and the launch.
void Controller::SetNodeOutput(Node& node) {
  UserProfile& profile = *mProfile;
  SetArms(node, profile.control_arms());
  SetNudge(node, profile.control_nudge());
  SetAnalogLaunch(node, profile.control_analogLaunch());
  SetUniControl(node, profile.control_viewMode(), &node.viewPressed, &node.viewHeld);
  std::uint8_t launchPressed = 0;
  std::uint8_t launchHeld = 0;
  SetUniControl(node, profile.control_digitalLaunch(), &launchPressed, &launchHeld);
  // The digital launch can only set launch, never clear one the analog mapping set.
  if (launchPressed != 0) node.launch = 1;
  if (launchHeld != 0 && node.launchSource == 0) {
    node.launchStrength = 1.0f;
    node.launchSource = 1;
  }
  SetUniControl(node, profile.control_slowMotion(), nullptr, &node.slowMotion);
  SetScreenLayout(node, profile.control_screenLayout());
  SetTouch(node, profile);
}

// Codes button0 to button3 are used directly as button indices. The code none clears held but
// leaves pressed alone, and an unknown code writes neither, so callers rely on values cleared
// beforehand.
void Controller::SetUniControl(const Node& node, std::int32_t code, std::uint8_t* pressed,
                               std::uint8_t* held) {
  using namespace Jy::GamepadButton;
  std::int32_t button = -1;
  switch (code) {
    case ControlCode::button0:
    case ControlCode::button1:
    case ControlCode::button2:
    case ControlCode::button3:
      button = code;
      break;
    case ControlCode::button15:
      button = leftTrigger;
      break;
    case ControlCode::button16:
      button = rightTrigger;
      break;
    case ControlCode::button13:
      button = leftShoulder;
      break;
    case ControlCode::button14:
      button = rightShoulder;
      break;
    case ControlCode::none:
      if (held != nullptr) *held = 0;
      return;
    default:
      return;
  }
  if (pressed != nullptr) *pressed = bitOf(node.buttonsPressed, button);
  if (held != nullptr) *held = bitOf(node.buttons, button);
}

void Controller::SetArms(Node& node, std::int32_t code) {
  switch (code) {
    // Each pair case copies one pair's flags and analog values into the flippers.
    case ControlCode::pair15And16:
      node.leftFlipper = node.held15;
      node.rightFlipper = node.held16;
      node.leftFlipperStrength = node.value15;
      node.rightFlipperStrength = node.value16;
      break;
    case ControlCode::pair13And14:
      node.leftFlipper = node.held13;
      node.rightFlipper = node.held14;
      node.leftFlipperStrength = node.value13;
      node.rightFlipperStrength = node.value14;
      break;
    // Any direction bit raises the left flipper and button index 1 the right, each at full
    // strength or none.
    case ControlCode::oneController: {
      using namespace Jy::GamepadButton;
      const std::uint32_t directions = bit(up) | bit(right) | bit(left) | bit(down);
      node.leftFlipper = (node.buttons & directions) != 0 ? 1 : 0;
      node.rightFlipper = bitOf(node.buttons, 1);
      node.leftFlipperStrength = node.leftFlipper != 0 ? 1.0f : 0.0f;
      node.rightFlipperStrength = node.rightFlipper != 0 ? 1.0f : 0.0f;
      break;
    }
    // Each side takes the larger analog value: value15 of 0.3 and value13 of 0.8 give 0.8.
    default:
      // Both pairs, whatever the code.
      node.leftFlipper = node.held15 != 0 || node.held13 != 0 ? 1 : 0;
      node.rightFlipper = node.held16 != 0 || node.held14 != 0 ? 1 : 0;
      node.leftFlipperStrength = std::max(node.value15, node.value13);
      node.rightFlipperStrength = std::max(node.value16, node.value14);
      break;
  }
}

void Controller::SetNudge(Node& node, std::int32_t code) {
  using namespace Jy::GamepadButton;
  float& x = node.nudge[0];
  float& y = node.nudge[1];
  // x is always overwritten, but y is written only when the stick is pushed positive: a leftY of
  // 0.6 gives a y of -0.6, while a leftY of -0.6 leaves y at 0.
  auto stick = [&](std::int32_t axisX, std::int32_t axisY) {
    x = node.axes[axisX];
    if (node.axes[axisY] > 0.0f) y = -node.axes[axisY];
  };
  switch (code) {
    case ControlCode::pair15And16:
      if (node.held15 != 0) x = -1.0f;
      // When both are held, the right one wins because it is checked second.
      if (node.held16 != 0) x = 1.0f;
      break;
    case ControlCode::pair13And14:
      if (bitOf(node.buttons, leftShoulder) != 0) x = -1.0f;
      if (bitOf(node.buttons, rightShoulder) != 0) x = 1.0f;
      break;
    case ControlCode::leftStick:
    case ControlCode::touchZones:
    case ControlCode::swipe:
      stick(leftX, leftY);
      break;
    case ControlCode::rightStick:
      stick(rightX, rightY);
      break;
    case ControlCode::directions:
      if (bitOf(node.buttons, left) != 0) x = -1.0f;
      if (bitOf(node.buttons, right) != 0) x = 1.0f;
      if (bitOf(node.buttons, up) != 0) y = -1.0f;
      break;
    case ControlCode::tilt:
    case ControlCode::tiltAndTouchZones:
      SetGyroNudge(node);
      break;
    // The shake overrides the stick past its threshold using nudgeTuning, which holds the tilt
    // curves once SetGyroNudge has run. With the default curves an hx of 0.35 gives x = -(0.5 +
    // 0.05 * 6) = -0.8, and an hx of 0.5 is capped at -1.
    case ControlCode::oneController: {
      stick(leftX, leftY);
      const float hx = node.accelerationHighPass[0];
      const float hy = node.accelerationHighPass[1];
      const float hz = node.accelerationHighPass[2];
      const NudgeTuning& t = nudgeTuning;
      if (hx > t.threshold1) x = -std::min(t.base1 + (hx - t.threshold1) * t.slope1, 1.0f);
      if (-hx > t.threshold1) x = std::min(t.base1 + (-hx - t.threshold1) * t.slope1, 1.0f);
      const float m = std::sqrt(hy * hy + hz * hz);
      // The magnitude is never negative, so the shake only ever sets a positive y.
      if (m > t.threshold2) y = std::min(t.base2 + (m - t.threshold2) * t.slope2, 1.0f);
      break;
    }
    default:
      break;
  }
}

// Thresholds fall as sensitivity rises. At a sensitivity of 0.5, not on applePlatform and with an
// even orientation, k is 0.5, t1 is 0.5 * 1.6 + 0.2 = 1.0 and t2 is 0.5 * 1.25 + 0.75 = 1.375.
void Controller::SetGyroNudge(Node& node) {
  // An orientation outside the four codes reads as 0.
  const std::int32_t orientation = node.orientation >= 0 && node.orientation <= 3 ? node.orientation : 0;
  const bool even = isEvenOrientation(orientation);
  const bool phone = applePlatform != 0;
  const float k = 1.0f - mProfile->control_nudgeSensitivity();
  const float f1 = phone ? 2.0f : (even ? 1.6f : 1.4f);
  const float c1 = even ? 0.2f : 0.6f;
  const float f2 = phone ? 1.75f : 1.25f;
  const float t1 = k * f1 + c1;
  const float t2 = k * f2 + 0.75f;
  nudgeTuning = {t1, kTiltBase1, kTiltSlope1, t2, kTiltBase2, kTiltSlope2};

  const float hx = node.accelerationHighPass[0];
  const float hy = node.accelerationHighPass[1];
  const float hz = node.accelerationHighPass[2];
  float tiltX = hx;
  float tiltY = hy;
  // Each orientation code swaps and negates the high-pass x and y by a quarter turn, so the
  // thresholds apply in screen axes.
  switch (orientation) {
    case 1:
      tiltX = hy;
      tiltY = -hx;
      break;
    case 2:
      tiltX = -hx;
      tiltY = -hy;
      break;
    case 3:
      tiltX = -hy;
      tiltY = hx;
      break;
    default:
      break;
  }
  // Just past t1 the nudge is 0.9. At t1 + 0.1 it is 0.995, and at t1 + 0.2 it is capped at 1. A
  // positive tilt gives a negative x.
  if (tiltX > t1) node.nudge[0] = -std::min((tiltX - t1) * kTiltSlope1 + kTiltBase1, 1.0f);
  if (-tiltX > t1) node.nudge[0] = std::min((-tiltX - t1) * kTiltSlope1 + kTiltBase1, 1.0f);
  const float m = std::sqrt(tiltY * tiltY + hz * hz);
  if (m > t2) node.nudge[1] = std::min((m - t2) * kTiltSlope2 + kTiltBase2, 1.0f);
}

void Controller::SetAnalogLaunch(Node& node, std::int32_t code) {
  float strength = 0.0f;
  // A stick launches only on a downward flick past -0.8, and its strength is how far below 0 it is
  // held: -0.5 gives 0.5.
  auto stick = [&](std::int32_t axisY) {
    node.launch = node.axisFlicks[axisY] == -1 ? 1 : 0;
    strength = node.axes[axisY] < 0.0f ? -node.axes[axisY] : 0.0f;
  };
  switch (code) {
    case ControlCode::button15:
      node.launch = node.pressed15;
      strength = node.value15;
      break;
    case ControlCode::button16:
      node.launch = node.pressed16;
      strength = node.value16;
      break;
    case ControlCode::leftStick:
      stick(leftY);
      break;
    case ControlCode::rightStick:
      stick(rightY);
      break;
    default:
      break;
  }
  // launchStrength is always overwritten, with 0 for unknown codes. Source 2 is claimed only above
  // the floor, so a resting stick leaves the digital launch free.
  node.launchStrength = strength;
  if (strength > kAnalogLaunchFloor) node.launchSource = 2;
}

void Controller::SetScreenLayout(Node& node, std::int32_t code) {
  using namespace Jy::GamepadButton;
  switch (code) {
    case ControlCode::leftStick:
      node.layoutStep[0] = node.axisFlicks[leftX];
      // y is negated, so an upward stick flick (+1) steps the layout by -1.
      node.layoutStep[1] = -node.axisFlicks[leftY];
      break;
    case ControlCode::rightStick:
      node.layoutStep[0] = node.axisFlicks[rightX];
      node.layoutStep[1] = -node.axisFlicks[rightY];
      break;
    case ControlCode::directions:
      // Only newly pressed directions step the layout; right overrides left and down overrides up.
      if (bitOf(node.buttonsPressed, left) != 0) node.layoutStep[0] = -1;
      if (bitOf(node.buttonsPressed, right) != 0) node.layoutStep[0] = 1;
      if (bitOf(node.buttonsPressed, up) != 0) node.layoutStep[1] = -1;
      if (bitOf(node.buttonsPressed, down) != 0) node.layoutStep[1] = 1;
      break;
    default:
      break;
  }
}

void Controller::setVibration(std::uint16_t left, std::uint16_t right) {
  if (Jy::gamepadFeed != nullptr && mProfile->useVibration()) Jy::gamepadFeed->setVibration(left, right);
}

void Controller::zeroVibration() {
  if (Jy::gamepadFeed != nullptr) Jy::gamepadFeed->setVibration(0, 0);
}

// ---- Touches --------------------------------------------------------------

void Controller::addTouchBlankArea(std::int32_t id, float x0, float x1, float y0, float y1) {
  // An id already present is updated in place, so repeated adds never grow the list.
  for (std::int32_t i = 0; i < blankAreas.count; ++i) {
    if (blankAreas[i].id == id) {
      blankAreas[i].area = {x0, x1, y0, y1};
      return;
    }
  }
  blankAreas.add(sTouchBlankArea{id, {x0, x1, y0, y1}});
}

// Stops at the first match; ids added through addTouchBlankArea are unique.
void Controller::removeTouchBlankArea(std::int32_t id) {
  for (std::int32_t i = 0; i < blankAreas.count; ++i) {
    if (blankAreas[i].id == id) {
      blankAreas.removeAt(i);
      return;
    }
  }
}

bool Controller::isLocked(std::int32_t id) const {
  for (std::int32_t i = 0; i < lockedTouches.count; ++i) {
    if (lockedTouches[i] == id) return true;
  }
  return false;
}

void Controller::lockTouch(std::int32_t id) {
  // Ids stay unique, so a single releaseTouch fully frees a touch.
  if (!isLocked(id)) lockedTouches.add(id);
}

void Controller::releaseTouch(std::int32_t id) {
  for (std::int32_t i = 0; i < lockedTouches.count; ++i) {
    if (lockedTouches[i] == id) {
      lockedTouches.removeAt(i);
      return;
    }
  }
}

void Controller::resetSwipe() {
  mUpTouch = false;
  mFirstTouch = false;
  mReleasedTouchId = -1;
  swipeStart[0] = swipeStart[1] = 0.0f;
  swipeCurrent[0] = swipeCurrent[1] = 0.0f;
}

void Controller::SetTouch(Node& node, UserProfile& profile) {
  // When disabled, nothing below runs: the swipe neither advances nor resets, and the pause is not
  // armed or fired.
  if (touchDisabled != 0) return;
  // Touches always come from record 0, whatever gamepadIndex is.
  const Jy::Gamepad& pad = Jy::gamepads[0];
  const std::int32_t nudgeCode = profile.control_nudge();
  // The count is clamped so a bad touchCount cannot index past the touch arrays.
  const std::int32_t count = std::clamp(pad.touchCount, 0, Jy::Gamepad::maxTouches);
  for (std::int32_t i = 0; i < count; ++i) {
    const Jy::Gamepad::Touch& touch = pad.touches[i];
    if (isLocked(touch.id)) continue;
    handleTouch(node, pad, touch, nudgeCode);
    if (nudgeCode != ControlCode::swipe) continue;
    // handleTouch sets mUpTouch for this touch alone, so the first unlocked upper-zone touch
    // starts a swipe when none is tracked; afterwards only that id updates the current point.
    if (!mFirstTouch && mUpTouch) {
      mFirstTouch = true;
      mReleasedTouchId = touch.id;
      swipeStart[0] = swipeCurrent[0] = touch.x;
      swipeStart[1] = swipeCurrent[1] = touch.y;
    } else if (touch.id == mReleasedTouchId) {
      swipeCurrent[0] = touch.x;
      swipeCurrent[1] = touch.y;
    }
  }

  // The pause icon pauses once every finger has left the screen.
  if (count == 0 && pauseTouchId != noPauseTouch) {
    node.buttonsPressed |= pauseBit;
    pauseTouchId = noPauseTouch;
  }

  // With no tracked swipe or outside swipe mode, all swipe state, mUpTouch included, is dropped
  // each pass.
  if (nudgeCode != ControlCode::swipe || mReleasedTouchId == -1) {
    resetSwipe();
    return;
  }
  if (launchPending != nullptr && launchPending()) {
    resetSwipe();
    return;
  }
  // The tracked finger is still down, so tracking continues into the next pass.
  for (std::int32_t i = 0; i < count; ++i) {
    if (pad.touches[i].id == mReleasedTouchId) return;
  }
  // The finger was lifted: a long enough swipe nudges along it.
  const float dx = swipeCurrent[0] - swipeStart[0];
  const float dy = swipeCurrent[1] - swipeStart[1];
  mUpTouch = false;
  mFirstTouch = false;
  mReleasedTouchId = -1;
  // A zero-length swipe is skipped so the division below cannot divide by zero. Otherwise the
  // nudge is the unit vector along the swipe: dx of 0.3 and dy of -0.4 give a squared length of
  // 0.25, above the threshold, and a nudge of (0.6, -0.8).
  if (dx != 0.0f || dy != 0.0f) {
    const float sensitivity = std::clamp(1.0f - profile.control_nudgeSensitivity(), 0.0f, 1.0f);
    const float threshold = sensitivity * kSwipeThresholdRange + kSwipeThresholdFloor;
    const float squared = dx * dx + dy * dy;
    if (squared >= threshold) {
      const float length = std::sqrt(squared);
      node.nudge[0] = dx / length;
      node.nudge[1] = dy / length;
    }
  }
  resetSwipe();
}

void Controller::handleTouch(Node& node, const Jy::Gamepad& pad, const Jy::Gamepad::Touch& touch,
                             std::int32_t nudgeCode) {
  const float x = touch.x;
  const float y = touch.y;
  const bool inView = viewButtonArea.contains(x, y);
  const bool inPause = pauseButtonArea.contains(x, y);
  // Touches on the view or pause icon or in any blank area work no flipper, nudge or tap launch.
  bool consumed = inView || inPause;
  for (std::int32_t i = 0; !consumed && i < blankAreas.count; ++i)
    consumed = blankAreas[i].area.contains(x, y);
  // Reset per touch so it describes only the touch being mapped.
  mUpTouch = false;

  if (!consumed) {
    bool left = false;
    bool right = false;
    if (nudgeCode == ControlCode::swipe) {
      // In swipe mode a touch at exactly x = 0.5 works neither flipper. In the other modes below
      // kFlipperTop, x = 0.5 counts as right.
      if (y >= kSwipeFlipperTop) {
        left = x < kScreenMiddle;
        right = x > kScreenMiddle;
      } else {
        mUpTouch = true;
      }
    } else if (y >= kFlipperTop) {
      left = x < kScreenMiddle;
      right = !left;
    } else if (nudgeCode == ControlCode::touchZones || nudgeCode == ControlCode::tiltAndTouchZones) {
      if (x < kUpperLeft) {
        node.nudge[0] = -1.0f;
      } else if (x > kUpperRight) {
        node.nudge[0] = 1.0f;
      } else {
        node.nudge[1] = -1.0f;
      }
    } else {
      left = x < kUpperLeft;
      right = x > kUpperRight;
    }
    if (left) {
      node.leftFlipper = 1;
      // The larger of the analog strength and the touch pressure wins, so buttons and touches
      // combine.
      node.leftFlipperStrength = std::max(node.leftFlipperStrength, touch.pressure);
    }
    if (right) {
      node.rightFlipper = 1;
      node.rightFlipperStrength = std::max(node.rightFlipperStrength, touch.pressure);
    }
  }

  bool isNew = true;
  const std::int32_t previousCount = std::clamp(pad.previousTouchCount, 0, Jy::Gamepad::maxTouches);
  // A touch is new when its id was absent from the previous pass's touches, so a held finger taps
  // only once.
  for (std::int32_t i = 0; isNew && i < previousCount; ++i) isNew = pad.previousTouches[i].id != touch.id;
  if (isNew) {
    if (!consumed && tapToLaunch != 0) node.launch = 1;
    if (inView) node.viewPressed = 1;
  }
  // A launch set by any earlier mapping also lands here, so once a touch is handled it adds
  // launchBit and forces full strength.
  if (node.launch != 0) {
    node.buttons |= launchBit;
    node.buttonsPressed |= launchBit;
    node.launchStrength = 1.0f;
  }
  if (inView) node.viewHeld = 1;
  // Only the first touch on the icon arms the pause. An id whose low byte is 0xff, such as 0x1ff,
  // is stored as 0xfe so it still differs from noPauseTouch.
  if (inPause && pauseTouchId == noPauseTouch) {
    // A touch whose low byte reads as "none" still arms the pause.
    const auto low = static_cast<std::uint8_t>(touch.id & 0xff);
    pauseTouchId = low == noPauseTouch ? noPauseTouch - 1 : low;
  }
}
