/*
 * Buttons pressed by touch that report finger enter and leave and clicks to a target object. The
 * basic button's OnGesture clicks on a down gesture, or on a tap or drag end with
 * click-on-release. Update repeats the click on a shrinking countdown while pressed. The derived
 * buttons supply only the hit test: a ray against a movie node's "Area" child or against a model
 * space. The animated button also restarts its animation on activation and plays a clip on Flash.
 */
#include "gui/input/GUITouchButton.h"

#include "gui/graphics/GameGUIJYAnim.h"
#include "gui/movie/GUIJYSurfaceNodes.h"

namespace {

Jy::Point3_float origin(const GUI::sTouchEventData& event) {
  return {event.rayOrigin[0], event.rayOrigin[1], event.rayOrigin[2]};
}
Jy::Vector3_float direction(const GUI::sTouchEventData& event) {
  return {event.rayDirection[0], event.rayDirection[1], event.rayDirection[2]};
}
bool hasRay(const GUI::sTouchEventData& event) { return (event.flags & GUI::sTouchEventData::kFlagRay) != 0; }

// A segment test result below 1.5 counts as a hit, matching the touch areas.
constexpr float kHit = 1.5f;

}  // namespace

// ---------------------------------------------------------------- basic

bool cGUIBasicTouchButton::OnTouchEvent(GUI::sTouchEventData& event) {
  // Refusing here keeps the base class from taking a finger while the target is disabled.
  if (mTarget == nullptr || !mTarget->IsEnabled()) return false;
  return cGUITouchInputHandler::OnTouchEvent(event);
}

void cGUIBasicTouchButton::OnTouchEnter(std::int32_t touchId) {
  if (mTarget != nullptr) mTarget->OnTouchOver(mButtonId, touchId);
}

void cGUIBasicTouchButton::OnTouchLeave(std::int32_t touchId) {
  if (mTarget != nullptr) mTarget->OnTouchLeave(mButtonId, touchId);
  // Any leave ends the press, which stops the repeats.
  mPressed = false;
}

void cGUIBasicTouchButton::InvalidateTouch() {
  cGUITouchInputHandler::InvalidateTouch();
  mPressed = false;
}

void cGUIBasicTouchButton::Click() {
  if (mTarget != nullptr) mTarget->OnClick(mButtonId);
}

void cGUIBasicTouchButton::OnGesture(GUI::sGestureData& gesture) {
  // Only gestures of the finger this button owns are handled.
  if (gesture.touchId == -1 || !IsTouchOver(gesture.touchId)) return;
  if (mClickOnRelease) {
    // Flick ends are not listed, so a flicked finger never clicks.
    if (!gesture.IsTaken() &&
        (gesture.type == GUI::sGestureData::kTap || gesture.type == GUI::sGestureData::kDragEnd)) {
      gesture.SetTaken();
      Click();
    }
    return;
  }
  if (!mPressed && gesture.type == GUI::sGestureData::kDown) {
    // The first repeat comes 0.5 s after this click.
    mRepeatCountdown = kFirstRepeat;
    mRepeatInterval = kFirstRepeat;
    Click();
    mPressed = true;
  }
}

void cGUIBasicTouchButton::Update(float dt) {
  if (!IsActive()) return;
  cGUITouchInputHandler::Update(dt);
  // The base Update runs first, so a finger that left has already cleared mPressed.
  if (!mPressed || mClickOnRelease) return;
  mRepeatCountdown -= dt;
  if (mRepeatCountdown <= 0.0f) {
    // The countdown takes the current interval before it shrinks by 0.6, with a floor of 0.08.
    // After the click at 0.5 s the countdown is 0.5 and the next interval is 0.3.
    mRepeatCountdown = mRepeatInterval;
    const float next = mRepeatInterval * kRepeatFactor;
    mRepeatInterval = next < kShortestRepeat ? kShortestRepeat : next;
    Click();
  }
}

// ---------------------------------------------------------------- movie button

cGUITouchButton::cGUITouchButton(const Jy::SharedPointer<cGUIJYMovie>& movie, cGUIJYMovieNode* node,
                                 std::int32_t buttonId, bool clickOnRelease)
    : cGUIBasicTouchButton(buttonId, clickOnRelease) {
  SetupNode(movie, node);
}

void cGUITouchButton::SetupNode(const Jy::SharedPointer<cGUIJYMovie>& movie, cGUIJYMovieNode* node) {
  mNode.Set(movie, node);
  // The hit test uses the child node named "Area", not the button node.
  mArea.Set(movie, mNode.GetNodeByName(Jy::PureString("Area")));
}

bool cGUITouchButton::CheckTouch(const GUI::sTouchEventData& event) const {
  return hasRay(event) && mArea.IntersectSegmentMin(origin(event), direction(event)) < kHit;
}

// ---------------------------------------------------------------- animated

void cGUIAnimatedTouchButton::Activate() {
  cGUITouchButton::Activate();
  if (cGameGUIJYAnim* anim = mAnimation.AsAnim()) anim->SetTime(0.0f);
}

void cGUIAnimatedTouchButton::Flash() {
  cGameGUIJYAnim* anim = mAnimation.AsAnim();
  if (anim == nullptr) return;
  // A negative index means the clip is absent, and then nothing plays.
  const std::int32_t clip = anim->FindClip(Jy::PureString("hit"));
  if (clip < 0) return;
  anim->ActivateClip(clip);
  anim->SetPlaying(true);
}

// ---------------------------------------------------------------- space button

bool cGUIJYSpaceTouchButton::CheckTouch(const GUI::sTouchEventData& event) const {
  return hasRay(event) && IntersectSpaceSegment(mSpace, origin(event), direction(event)) < kHit;
}
