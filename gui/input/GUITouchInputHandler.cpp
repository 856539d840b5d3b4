/*
 * The base that gives each touch handler one finger, plus the per-screen dispatcher that offers
 * events to handlers. A handler takes a finger when a began, moved or probe event hits it, keeps
 * it while its touches hit, and loses it on the finger's end or when an update passes with no hit.
 * cGUITouchHandler offers touch events in registration order until one is taken, and offers
 * gestures to all eligible handlers. Owned events skip the dispatcher, and ReceiveOwned gives them
 * the ray of the last camera noted.
 */
#include "gui/input/GUITouchInputHandler.h"

#include "gui/GUI.h"

namespace GUI {

RTI_DEFINE_ABSTRACT_CLASS(cGUITouchInputHandler)

void cGUITouchInputHandler::InitClass(cClassRTIBase*, cGUITouchInputHandler*) {}

// A handler that goes away releases any finger the input had let it own.
cGUITouchInputHandler::~cGUITouchInputHandler() { gGUI.GetInput().RemoveTouchInputOwner(this); }

void cGUITouchInputHandler::Activate() {
  // The finger is dropped before the handler is marked active.
  InvalidateTouch();
  mActive = true;
}

void cGUITouchInputHandler::Deactivate() {
  InvalidateTouch();
  mActive = false;
}

void cGUITouchInputHandler::InvalidateTouch() {
  mTouchId = -1;
  mTouched = false;
}

void cGUITouchInputHandler::Update(float) {
  // mTouched is set by each hit in Take, so a finger with no hit since the last update leaves
  // here.
  if (mTouchId != -1 && !mTouched) {
    const std::int32_t finger = mTouchId;
    OnTouchLeave(finger);
    mTouchId = -1;
  }
  mTouched = false;
}

bool cGUITouchInputHandler::Take(const sTouchEventData& event) {
  // While it owns a finger, only that finger's hitting touches are taken.
  if (mTouchId != -1) {
    if (mTouchId != event.touchId || !CheckTouch(event)) return false;
    mTouched = true;
    return true;
  }
  if (!CheckTouch(event)) return false;
  mTouched = true;
  mTouchId = event.touchId;
  // The enter callback comes after mTouchId is set, so IsTouchOver already answers true for it.
  OnTouchEnter(event.touchId);
  return true;
}

bool cGUITouchInputHandler::OnTouchEvent(sTouchEventData& event) {
  switch (event.kind) {
    case sTouchEventData::kBegan:
    case sTouchEventData::kMoved:
    case sTouchEventData::kProbe:
      return Take(event);
    case sTouchEventData::kEnded:
      // The end of another finger is not taken, so it goes on to other handlers.
      if (mTouchId == -1 || mTouchId != event.touchId) return false;
      // The leave comes before the invalidation while mTouchId still names the finger.
      OnTouchLeave(event.touchId);
      InvalidateTouch();
      return true;
    default:
      return false;
  }
}

void cGUITouchInputHandler::ReceiveOwned(sTouchEventData& event) {
  // An owned event arrives without a ray, so it is converted with the last camera noted; without a
  // camera it stays rayless and ray-based hit tests miss.
  if ((event.flags & sTouchEventData::kFlagRay) == 0 && mRaySource.camera != nullptr)
    cGUIInput::ConvertTouchTo(event, *mRaySource.camera, mRaySource.width, mRaySource.height);
  OnTouchEvent(event);
}

void cGUITouchInputHandler::ReceiveOwned(sGestureData& gesture) {
  if ((gesture.flags & sGestureData::kFlagRay) == 0 && mRaySource.camera != nullptr)
    cGUIInput::ConvertTouchTo(gesture, *mRaySource.camera, mRaySource.width, mRaySource.height);
  OnGesture(gesture);
}

void cGUITouchInputHandler::AddTo(cGUITouchHandler* handler) {
  if (handler != nullptr) handler->AddEventHandler(this);
}

void cGUITouchHandler::RemoveEventHandler(const cGUITouchInputHandler* handler) {
  // Only the first matching entry is removed.
  for (std::int32_t i = 0; i < mHandlers.count; ++i) {
    if (mHandlers[i] == handler) {
      mHandlers.removeAt(i);
      return;
    }
  }
}

void cGUITouchHandler::Update(float dt) {
  for (cGUITouchInputHandler* handler : mHandlers) {
    if (handler != nullptr && handler->IsActive()) handler->Update(dt);
  }
}

bool cGUITouchHandler::OnTouch(sTouchEventData& event) {
  for (cGUITouchInputHandler* handler : mHandlers) {
    if (handler == nullptr || !handler->IsActive()) continue;
    // Handlers without multi-touch never see fingers that are not primary.
    if (!handler->HandleMultiTouch() && !event.IsPrimary()) continue;
    handler->NoteRaySource(event.source);
    if (handler->OnTouchEvent(event)) return true;
  }
  return false;
}

void cGUITouchHandler::OnGesture(sGestureData& gesture) {
  for (cGUITouchInputHandler* handler : mHandlers) {
    if (handler == nullptr || !handler->IsActive()) continue;
    // Gestures are not stopped when one is taken; taken ones are only skipped by handlers without
    // multi-touch.
    if (!handler->HandleMultiTouch() && gesture.IsTaken()) continue;
    handler->NoteRaySource(gesture.source);
    handler->OnGesture(gesture);
  }
}

}  // namespace GUI
