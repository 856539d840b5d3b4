/*
 * Implements the GUI input pump. Initialize copies the fixed gamepad-bit table into mButtons,
 * swapping confirm and back when the holder asks, and clears the repeat timers. Update advances
 * mClock, reads one gamepad through ProcessGamepad, then runs the touch recogniser and the pointer
 * probe. ProcessGamepad merges button bits with stick bits, turns new bits into pressed events and
 * still-set bits into held and timed repeated events, and sends each event through HandleEvent
 * from the top layer down. ConvertTouchTo stamps touch and gesture events with a world ray built
 * by ray.
 */
#include "gui/input/GUIInput.h"

#include <bit>

#include "gui/GUIParamHolder.h"
#include "gui/input/GUIKeyboardEventHandler.h"
#include "jy/input/Gamepad.h"
#include "jy/scene/Camera.h"

namespace GUI {

namespace {

// Gamepad bits and the GUI button each gives, in the order the pump sends
// them; confirm and back change places when the holder swaps them.
constexpr cGUIInput::sButtonMapping kButtonTable[] = {
    {0x1, eButton::confirm},
    {0x2, eButton::back},
    {0x4, 2},
    {0x8, 3},
    {0x80, eButton::up},
    {0x10, eButton::down},
    {0x40, eButton::left},
    {0x20, eButton::right},
    {0x2000, 14},
    {0x4000, 15},
    {0x1000, eButton::hiddenFocus},
    {0x800, 11},
    {0x10000000, 28},
    {0x20000000, 29},
    {0x40000000, 30},
    {0x80000000, 31},
};

// The stick directions as gamepad bits; a stick exactly at the threshold
// sets nothing.
std::uint32_t stickBits(const Jy::Gamepad& pad) {
  // Each axis sets at most one bit, because the else-if makes its two directions exclusive; values
  // within [-t, t] set none. Example: leftX = -0.9 with t = 0.8 sets 0x40, which the table maps to
  // left, while leftY = 0.8 sets nothing.
  const float t = cGUIInput::kStickThreshold;
  std::uint32_t bits = 0;
  const float x = pad.analog[Jy::GamepadAxis::leftX];
  const float y = pad.analog[Jy::GamepadAxis::leftY];
  const float x2 = pad.analog[Jy::GamepadAxis::rightX];
  const float y2 = pad.analog[Jy::GamepadAxis::rightY];
  if (x < -t) {
    bits |= 0x40;
  } else if (x > t) {
    bits |= 0x20;
  }
  if (y > t) {
    bits |= 0x80;
  } else if (y < -t) {
    bits |= 0x10;
  }
  // The right stick uses the top four bits, exactly the ones kButtonBits clears from pad.buttons,
  // so stick and button bits never collide.
  if (x2 < -t) {
    bits |= 0x10000000;
  } else if (x2 > t) {
    bits |= 0x20000000;
  }
  if (y2 > t) {
    bits |= 0x40000000;
  } else if (y2 < -t) {
    bits |= 0x80000000;
  }
  return bits;
}

}  // namespace

void cGUIInput::Initialize(const cGUIParamHolder& holder) {
  // Only the pointer is kept, so the holder must outlive the pump: Update and ProcessGamepad read
  // it every frame.
  mHolder = &holder;
  SetGestureThresholds(holder.GetDisplayHeight());
  mTouch.Reset();
  mControllerDeviceIndex = -1;
  mClock = 0.0f;
  mInputMode = kStartInputMode;
  mSwapped = holder.IsXOSwitch();
  mPreviousBits = 0;
  mHeldBits = 0;
  for (std::int32_t i = 0; i < eButton::count; ++i) {
    mNextRepeat[i] = 0.0f;
    mRepeatInterval[i] = 0.0f;
  }
  mButtonCount = 0;
  // The table is rebuilt from kButtonTable on every call, so a second Initialize with a changed
  // swap setting gives the new mapping instead of swapping twice.
  for (const sButtonMapping& row : kButtonTable) {
    sButtonMapping& mapped = mButtons[mButtonCount++];
    mapped = row;
    if (mSwapped && (row.id == eButton::confirm || row.id == eButton::back))
      mapped.id = row.id == eButton::confirm ? eButton::back : eButton::confirm;
  }
}

void cGUIInput::Update(float dt, std::int32_t orientation, const tGUILayerList& layers) {
  // The orientation is the touch recogniser's, which turns touches into
  // events in the GUI's frame.
  (void)orientation;
  mClock += dt;
  // A negative device index (none chosen) reads gamepad 0; gamepad events go out even when no
  // holder is set.
  ProcessGamepad(mControllerDeviceIndex < 0 ? 0 : mControllerDeviceIndex, layers);
  // Without a holder there is no display size, so touch handling is skipped.
  if (mHolder == nullptr) return;
  const std::int32_t width = mHolder->GetDisplayWidth();
  const std::int32_t height = mHolder->GetDisplayHeight();
  mTouch.Update(width, height, layers);
  // The pointer is always read from gamepad 0, whichever controller is chosen.
  const Jy::Gamepad& pad = Jy::gamepads[0];
  if (pad.pointerPresent) mTouch.Probe(pad.pointerX, pad.pointerY, pad.wheelSteps, width, height, layers);
}

namespace {

// The near-plane point and the way to the far-plane point under a pixel.
void ray(std::int32_t x, std::int32_t y, const Jy::Fp::Camera& camera, std::int32_t width,
         std::int32_t height, float (&origin)[3], float (&direction)[3]) {
  // A zero or negative size counts as 1, so there is no division by zero. The pixel maps to -1..1
  // with y flipped: width 960, x = 720 gives nx = 2/960 * 240 = 0.5, and y = 0 gives ny = +1.
  const float w = width > 0 ? static_cast<float>(width) : 1.0f;
  const float h = height > 0 ? static_cast<float>(height) : 1.0f;
  const float nx = 2.0f / w * (static_cast<float>(x) - w / 2.0f);
  const float ny = -2.0f / h * (static_cast<float>(y) - h / 2.0f);
  // Depth -1 and 1 are the near and far planes; the direction is not normalised, its length being
  // the near-to-far distance.
  const Jy::Point3_float nearPoint = camera.unproject({nx, ny, -1.0f});
  const Jy::Point3_float farPoint = camera.unproject({nx, ny, 1.0f});
  origin[0] = nearPoint.x;
  origin[1] = nearPoint.y;
  origin[2] = nearPoint.z;
  direction[0] = farPoint.x - nearPoint.x;
  direction[1] = farPoint.y - nearPoint.y;
  direction[2] = farPoint.z - nearPoint.z;
}

}  // namespace

void cGUIInput::ConvertTouchTo(sTouchEventData& event, const Jy::Fp::Camera& camera, std::int32_t width,
                               std::int32_t height) {
  ray(event.x, event.y, camera, width, height, event.rayOrigin, event.rayDirection);
  // The cast narrows the int that the OR is promoted to back to the 16-bit field.
  event.flags = static_cast<std::int16_t>(event.flags | sTouchEventData::kFlagRay);
  // The source keeps a pointer to the camera, so the camera must outlive any use of the event's
  // source.
  event.source = sRaySource{&camera, width, height};
}

void cGUIInput::ConvertTouchTo(sGestureData& event, const Jy::Fp::Camera& camera, std::int32_t width,
                               std::int32_t height) {
  ray(event.x, event.y, camera, width, height, event.rayOrigin, event.rayDirection);
  event.flags |= sGestureData::kFlagRay;
  event.source = sRaySource{&camera, width, height};
}

void cGUIInput::ProcessGamepad(std::int32_t index, const tGUILayerList& layers) {
  if (index < 0 || index >= Jy::gamepads.capacity) return;
  const Jy::Gamepad& pad = Jy::gamepads[index];
  const std::uint32_t now = (pad.buttons & kButtonBits) | stickBits(pad);
  // Only bits that were clear last frame count as pressed: previous 0x1 and now 0x3 give pressed
  // 0x2.
  const std::uint32_t pressed = now & ~mPreviousBits;
  mHeldBits = now;
  mPreviousBits = now;
  const auto device = static_cast<std::int16_t>(index);
  // An idle gamepad sends nothing: no row can be pressed or held.
  for (std::int32_t row = 0; now != 0 && row < mButtonCount; ++row) {
    const sButtonMapping& mapping = mButtons[row];
    const std::int32_t id = mapping.id;
    if ((pressed & mapping.mask) != 0) {
      // A press restarts the row's timers, and no held event is sent in that frame.
      mNextRepeat[id] = mClock + kFirstRepeat;
      mRepeatInterval[id] = kFirstRepeat;
      Send(sButtonEventData::kPressed, device, id, layers);
    } else if ((mHeldBits & mapping.mask) != 0) {
      // Each repeat multiplies the interval by kRepeatFactor and clamps it at kShortestRepeat
      // (0.108 * 0.6 = 0.0648 becomes 0.08). The next time counts from mClock, so a long frame
      // sends one repeat and does not queue the ones it missed.
      if (mClock >= mNextRepeat[id]) {
        const float interval = mRepeatInterval[id] * kRepeatFactor;
        mRepeatInterval[id] = interval < kShortestRepeat ? kShortestRepeat : interval;
        mNextRepeat[id] = mClock + mRepeatInterval[id];
        Send(sButtonEventData::kRepeated, device, id, layers);
      }
      Send(sButtonEventData::kHeld, device, id, layers);
    }
  }
  // Keys act once per press: no repeat, no held events. A key no layer
  // takes goes to the game's key handlers (the focus chains of the menu
  // chrome and the side panes, where "next" moves the keyboard focus).
  for (std::uint32_t keys = pad.keys; keys != 0; keys &= keys - 1) {
    sButtonEventData event;
    event.kind = sButtonEventData::kPressed;
    event.device = device;
    event.button = std::countr_zero(keys);
    if (HandleEvent(event, layers)) continue;
    if (cGUIKeyboardEventDispatcher* root = mHolder != nullptr ? mHolder->GetKeyEventHandlersRoot() : nullptr)
      root->OnKeyEvent(event);
  }
}

void cGUIInput::Send(std::int16_t kind, std::int16_t device, std::int32_t id,
                     const tGUILayerList& layers) const {
  // Send ignores whether a layer took the event.
  sButtonEventData event;
  event.kind = kind;
  event.device = device;
  event.button = id;
  HandleEvent(event, layers);
}

bool cGUIInput::HandleEvent(sButtonEventData& event, const tGUILayerList& layers) const {
  // The last layer in the list is offered first; null entries and layers that do not handle input
  // are skipped.
  for (std::int32_t i = layers.count - 1; i >= 0; --i) {
    cGUILayer* layer = layers[i].get();
    if (layer != nullptr && layer->HandleInput() && layer->OnButtonEvent(event)) return true;
  }
  return false;
}

}  // namespace GUI
