#pragma once

#include <cstdint>

#include "gui/GUILayer.h"
#include "gui/input/GUIButtonEvent.h"
#include "gui/input/PSP2TouchHandler.h"

namespace Jy::Fp {
class Camera;
}

namespace GUI {

class cGUIParamHolder;
class cGUITouchInputHandler;

// The GUI's input pump, a member of the GUI root, which runs it once per
// frame with the active layers. It turns one gamepad's buttons and sticks
// into button events with key repeat, and the gamepad's key presses into
// pressed events, and hands each to the layers from the top (the highest
// Priority) down until one takes it; a key press no layer takes goes on to
// the holder's key handlers (GetKeyEventHandlersRoot). Main thread only.
//
// After the buttons the touch recogniser turns the engine's touches into
// touch events and gestures (cPSP2TouchHandler).
//
// A held button sends a pressed event in its first frame, a held event in
// every later one, and repeated events 0.5 s after the press, then 0.3,
// 0.18, 0.108 s later and every 0.08 s from then on.
class cGUIInput {
 public:
  static constexpr float kStickThreshold = 0.8f;
  static constexpr float kFirstRepeat = 0.5f;
  static constexpr float kRepeatFactor = 0.6f;
  static constexpr float kShortestRepeat = 0.08f;
  // The gamepad bits the pump reads; the stick bits come above them.
  static constexpr std::uint32_t kButtonBits = 0x0FFFFFFFu;

  struct sButtonMapping {
    std::uint32_t mask = 0;
    std::int32_t id = 0;
  };

  cGUIInput() = default;
  cGUIInput(const cGUIInput&) = delete;
  cGUIInput& operator=(const cGUIInput&) = delete;

  // Notes whether the holder swaps confirm and back, clears every button
  // state and fills the button table; no controller chosen. The gesture
  // thresholds follow the display height; no finger is known.
  void Initialize(const cGUIParamHolder& holder);
  // One frame: the clock advances, then the chosen gamepad (gamepad 0 while
  // none is chosen) is read and its events dispatched, then the touches.
  void Update(float dt, std::int32_t orientation, const tGUILayerList& layers);
  // Offers the event to the layers that handle input, from the last down to
  // the first, until one takes it; whether one did.
  bool HandleEvent(sButtonEventData& event, const tGUILayerList& layers) const;

  // Every further touch and gesture of the finger goes to the handler only;
  // false when the finger is unknown or has an owner.
  bool SetTouchInputOwner(std::int32_t touchId, cGUITouchInputHandler* handler) {
    return mTouch.SetOwner(touchId, handler);
  }
  void RemoveTouchInputOwner(const cGUITouchInputHandler* handler) { mTouch.RemoveOwner(handler); }
  // The event's world ray through the camera for a display of that size:
  // from the near plane to the far plane under the point.
  static void ConvertTouchTo(sTouchEventData& event, const Jy::Fp::Camera& camera, std::int32_t width,
                             std::int32_t height);
  static void ConvertTouchTo(sGestureData& event, const Jy::Fp::Camera& camera, std::int32_t width,
                             std::int32_t height);
  const cPSP2TouchHandler& GetTouchHandler() const { return mTouch; }

  // Index 0 chooses gamepad 0; any other index chooses none (-1).
  void SetControllerDeviceIndex(std::int32_t index) { mControllerDeviceIndex = index == 0 ? 0 : -1; }
  std::int32_t GetControllerDeviceIndex() const { return mControllerDeviceIndex; }
  // No controller counts as connected on this platform: the GUI is a touch
  // interface.
  bool IsControllerDeviceConnected() const { return false; }

  // How the player last reached the GUI (a screen's input mode, see
  // cGUIScreen); screens note it as their events arrive. A desktop player
  // is on buttons or keys until a touch says otherwise.
  static constexpr std::uint8_t kStartInputMode = 2;
  void NoteInputMode(std::uint8_t mode) { mInputMode = mode; }
  std::uint8_t GetInputMode() const { return mInputMode; }

  float GetClock() const { return mClock; }
  std::int32_t GetButtonCount() const { return mButtonCount; }
  const sButtonMapping& GetButton(std::int32_t row) const { return mButtons[row]; }

 private:
  void ProcessGamepad(std::int32_t index, const tGUILayerList& layers);
  void Send(std::int16_t kind, std::int16_t device, std::int32_t id, const tGUILayerList& layers) const;

  float mClock = 0.0f;
  std::uint32_t mPreviousBits = 0;
  std::uint32_t mHeldBits = 0;
  float mNextRepeat[eButton::count] = {};
  float mRepeatInterval[eButton::count] = {};
  sButtonMapping mButtons[eButton::count];
  std::int32_t mButtonCount = 0;
  std::int32_t mControllerDeviceIndex = -1;
  bool mSwapped = false;
  std::uint8_t mInputMode = kStartInputMode;
  const cGUIParamHolder* mHolder = nullptr;
  cPSP2TouchHandler mTouch;
};

}  // namespace GUI
