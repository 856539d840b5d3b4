/*
 * Turns a finger in the stick's touch area into a stick deflection, or lets game code set the
 * stick directly. The base component runs in three modes: idle waits for a drag, touch-driven
 * feeds the area's value to Emulate each frame until the touch ends, and driven ignores touches
 * while game code supplies positions. Touch-driven changes are reported through
 * OnStickPositionChanged, while driven-mode changes move the knob through MoveStickToPosition.
 */
#include "gui/components/OnScreenStick.h"

#include <cmath>

#include "gui/components/ComponentTouch.h"

bool OnScreenStickTouchArea::OnTouchEvent(GUI::sTouchEventData& event) {
  // The event is converted against the stick's area first, so the base touch area works in the
  // area's terms.
  GUI::detail::ConvertForArea(event, GetArea());
  return cGUITouchArea::OnTouchEvent(event);
}

void OnScreenStickTouchArea::OnGesture(GUI::sGestureData& gesture) {
  GUI::detail::ConvertForArea(gesture, GetArea());
  cGUITouchArea::OnGesture(gesture);
}

RTI_DEFINE_ABSTRACT_CLASS(cOnScreenStickBaseComponent)

void cOnScreenStickBaseComponent::InitClass(cClassRTIBase* rti, cOnScreenStickBaseComponent*) {
  RTI_ADD_PARENT(rti, cBasicGUIComponent);
  GUI::detail::AddTouchMemberInterface<cOnScreenStickBaseComponent>(rti);
}

void cOnScreenStickBaseComponent::PostInitialize() {
  mMode = kIdle;
  SetupNodes();
}

void cOnScreenStickBaseComponent::SetupNodes() {
  mArea.Invalidate();
  if (!mOwner.IsValid()) return;
  mArea.Set(mOwner.GetMovie(), mOwner.GetNodeByName("Area"));
  mTouchArea.Init(mArea.GetMovie(), mArea.GetNode(), cGUITouchAreaBase::kFilterAny,
                  cGUITouchAreaBase::kTypePoint);
  HideNodeByConfig();
}

void cOnScreenStickBaseComponent::AddTo(GUI::cGUITouchHandler* handler) {
  if (handler != nullptr) handler->AddEventHandler(&mTouchArea);
}

void cOnScreenStickBaseComponent::Activate() {
  SetFlags(kFlagActive);
  mOwner.Show();
  mStick = mDriven = {0.0f, 0.0f};
  mTouchArea.Activate();
  mMode = kIdle;
}

void cOnScreenStickBaseComponent::Update(float) {
  switch (mMode) {
    case kIdle:
      // A press alone does not move the stick; emulation begins only once the held touch is
      // dragging.
      if (mTouchArea.IsProcessing() && mTouchArea.IsDragging()) StartEmulation();
      break;
    case kTouchDriven:
      if (mTouchArea.IsProcessing())
        Emulate(mTouchArea.GetValue());
      else
        FinishEmulation();
      break;
    case kDriven:
      break;
  }
}

void cOnScreenStickBaseComponent::StartEmulation() {
  mMode = kTouchDriven;
  // The first deflection comes from where the drag started, not from where the finger is now.
  Emulate(mTouchArea.GetStart());
}

void cOnScreenStickBaseComponent::Emulate(const Jy::Point2_float& point) {
  const float travel = mOuterRadius - mKnobRadius;
  const float d = std::sqrt(point.x * point.x + point.y * point.y);
  // travel is outer minus knob radius. With radii 60 and 20, travel is 40: point (30, 40) has d =
  // 50 and gives (0.6, 0.8), a length of 1; point (12, 16) gives (0.3, 0.4).
  if (d > travel) {
    mStick = {point.x / d, point.y / d};
  } else if (travel > 0.0f) {
    mStick = {point.x / travel, point.y / travel};
  } else {
    // No travel and the finger on the centre: no deflection.
    mStick = {0.0f, 0.0f};
  }
  // In touch mode the driven position always equals the stick position.
  mDriven = mStick;
  OnStickPositionChanged();
}

void cOnScreenStickBaseComponent::FinishEmulation() {
  mMode = kIdle;
  mStick = mDriven = {0.0f, 0.0f};
  OnStickPositionChanged();
}

void cOnScreenStickBaseComponent::StartDrivenMode() {
  mMode = kDriven;
  // Any touch in progress is dropped and the area stops, so Update's driven case ignores fingers
  // until FinishDrivenMode reactivates it.
  mTouchArea.InvalidateTouch();
  mTouchArea.Deactivate();
}

void cOnScreenStickBaseComponent::SetDrivenStickPos(const Jy::Point2_float& stick,
                                                    const Jy::Point2_float& driven) {
  mStick = stick;
  mDriven = driven;
  // Unlike Emulate, this does not call OnStickPositionChanged; it only moves the knob.
  MoveStickToPosition();
}

void cOnScreenStickBaseComponent::FinishDrivenMode() {
  mMode = kIdle;
  mTouchArea.InvalidateTouch();
  mTouchArea.Activate();
  mStick = mDriven = {0.0f, 0.0f};
  MoveStickToPosition();
}

void cOnScreenStickBaseComponent::Deactivate() {
  ClearFlags(kFlagActive | kFlagProcessing);
  mTouchArea.Deactivate();
}

void cOnScreenStickBaseComponent::Deactivated() {
  // Runs the normal deactivation, then also hides the stick's node.
  Deactivate();
  if (mOwner.IsVisible()) mOwner.Hide();
}
