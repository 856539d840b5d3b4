#pragma once

#include <cstdint>

#include "gui/ClassRTI.h"
#include "gui/input/GUITouchEvent.h"
#include "jy/containers/DynamicArray.h"

namespace GUI {

class cGUITouchHandler;

// The base of everything that takes touches: sliders, scroll bars, dials,
// buttons. It owns at most one finger at a time: the finger whose touch
// first hit it (CheckTouch), until that finger ends or misses it for a
// whole update. It receives events only while active. A handler that goes
// away gives up any finger the recogniser has let it claim.
class cGUITouchInputHandler {
  RTI_DECLARE_ABSTRACT_ROOT_CLASS(cGUITouchInputHandler)

 public:
  cGUITouchInputHandler() = default;
  virtual ~cGUITouchInputHandler();
  cGUITouchInputHandler(const cGUITouchInputHandler&) = delete;
  cGUITouchInputHandler& operator=(const cGUITouchInputHandler&) = delete;

  // Both drop the finger.
  virtual void Activate();
  virtual void Deactivate();
  // A finger not touched since the last update leaves.
  virtual void Update(float dt);
  virtual bool OnTouchEvent(sTouchEventData& event);
  virtual void InvalidateTouch();
  virtual void OnTouchEnter(std::int32_t touchId) = 0;
  virtual void OnTouchLeave(std::int32_t touchId) = 0;
  virtual void OnGesture(sGestureData& gesture) = 0;
  virtual bool CheckTouch(const sTouchEventData& event) const = 0;
  virtual bool HandleMultiTouch() const { return false; }
  virtual void AddTo(cGUITouchHandler* handler);

  // -1: whether it owns any finger.
  bool IsTouchOver(std::int32_t touchId) const {
    return touchId == -1 ? mTouchId != -1 : mTouchId == touchId;
  }
  bool IsActive() const { return mActive; }

  // The events of a claimed finger come straight from the recogniser, past
  // the screen that gives events their ray: the owner gives them the ray of
  // the camera its last converted event came through, then handles them.
  void ReceiveOwned(sTouchEventData& event);
  void ReceiveOwned(sGestureData& gesture);
  // Keeps the event's ray source (the dispatcher offers each event here).
  void NoteRaySource(const sRaySource& source) {
    if (source.camera != nullptr) mRaySource = source;
  }
  std::int32_t GetTouchId() const { return mTouchId; }

 protected:
  std::int32_t mTouchId = -1;
  bool mTouched = false;
  bool mActive = false;
  sRaySource mRaySource;

 private:
  // Takes the finger of a hit when it has none; a touch of its own finger
  // that hits keeps it.
  bool Take(const sTouchEventData& event);
};

// A screen's dispatcher: its handlers (not owned) in registration order.
class cGUITouchHandler {
 public:
  void AddEventHandler(cGUITouchInputHandler* handler) { mHandlers.add(handler); }
  // Takes one registration of the handler out.
  void RemoveEventHandler(const cGUITouchInputHandler* handler);
  void RemoveAll() { mHandlers.removeAll(); }
  void Update(float dt);
  // To the active handlers in order (a finger that is not primary only to
  // those that handle multi-touch) until one takes it.
  bool OnTouch(sTouchEventData& event);
  // To every active handler in order that handles multi-touch or finds the
  // gesture not taken yet.
  void OnGesture(sGestureData& gesture);
  std::int32_t GetCount() const { return mHandlers.count; }

 private:
  Jy::DynamicArray<cGUITouchInputHandler*> mHandlers;
};

}  // namespace GUI
