/*
 * Lays a text out in its text node, decides from its height whether it overflows the clip area,
 * and scrolls it by moving the text object's world matrix. mOffset is the one scroll amount every
 * path writes, kept in [0, mRange] and pushed to the node through SetTextOffset. Update runs a
 * small state machine in which a touch always wins: dragging follows the finger, coasting brakes a
 * cSmoothScroller toward an end, and button scrolling lasts only while held events keep arriving
 * each frame. Nothing scrolls until SetText has found the text node and set mReady, so SetupNodes
 * or Init must bind the nodes first.
 */
#include "gui/components/ScrollableText.h"

#include <cmath>

#include "gui/GUI.h"
#include "gui/GUILog.h"
#include "gui/components/ComponentTouch.h"
#include "gui/font/GUITextCreator.h"
#include "gui/font/RenderableTextObject.h"
#include "gui/movie/GUIJYSurfaceNodes.h"
#include "gui/movie/GUIJYTextNodes.h"
#include "jy/scene/GuideShapes.h"

namespace {

// Distance or speed difference within which UpdateScroll treats coasting as finished.
constexpr float kArrival = 0.001f;
// A touch area's last movement per frame times this is a speed per second.
constexpr float kFramesPerSecond = 33.0f;
// Scales a scroll step's dy, with the button speed, into a coasting velocity.
constexpr float kStepFactor = 3.0f;

// Yields null unless the node is a text node, so callers can return early on any other kind.
cGUIJYTextNode* TextNodeOf(const cGUIJYMovieNodeOwner& owner) {
  cGUIJYMovieNode* node = owner.GetNode();
  return node != nullptr && node->GetKind() == cGUIJYMovieNode::kKindText ? static_cast<cGUIJYTextNode*>(node)
                                                                          : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- touch member

void cScrollableTextTouchArea::OnTouchEnter(std::int32_t touchId) {
  // The component hears of the touch before the base area handles it.
  static_cast<cScrollableTextComponent*>(mOwner)->OnTouchEnter(touchId);
  cGUITouchArea::OnTouchEnter(touchId);
}

// The base area sees the gesture first; the component then ignores it if it has been taken by
// then.
void cScrollableTextTouchArea::OnGesture(GUI::sGestureData& gesture) {
  cGUITouchArea::OnGesture(gesture);
  static_cast<cScrollableTextComponent*>(mOwner)->OnGesture(gesture);
}

// ---------------------------------------------------------------- component

RTI_DEFINE_CLASS(cScrollableTextComponent)

void cScrollableTextComponent::InitClass(cClassRTIBase* rti, cScrollableTextComponent*) {
  RTI_ADD_PARENT(rti, cBasicGUIComponent);
  GUI::detail::AddTouchMemberInterface<cScrollableTextComponent>(rti);
}

cScrollableTextComponent::cScrollableTextComponent() = default;

cScrollableTextComponent::cScrollableTextComponent(GUI::cGUIComponentGroup* group,
                                                   const Jy::SharedPointer<cGUIJYMovie>& movie,
                                                   const Jy::PureString& path, const sDescriptor& descriptor,
                                                   std::int32_t id)
    : tBasicNavComponent(group, movie, path, id), mDescriptor(descriptor) {}

// mText is invalidated first so that a missing owner leaves no stale node behind; with
// externalAreas the clip and scroll areas are left for Init.
void cScrollableTextComponent::SetupNodes() {
  mText.Invalidate();
  if (!mOwner.IsValid()) return;
  const Jy::SharedPointer<cGUIJYMovie>& movie = mOwner.GetMovie();
  mText.Set(movie, mOwner.GetNodeByName("Text"));
  if (!mDescriptor.externalAreas) {
    mClipArea.Set(movie, mOwner.GetNodeByName("ClipArea"));
    mScrollArea.Set(movie, mOwner.GetNodeByName("ScrollArea"));
    BindTouchArea();
  }
}

// Rebinds the touch member to the current scroll area node with a vertical filter and relative
// values; it is called after every change of nodes or movie.
void cScrollableTextComponent::BindTouchArea() {
  if (mScrollArea.IsValid())
    mTouch.Init(mScrollArea.GetMovie(), mScrollArea.GetNode(), cGUITouchAreaBase::kFilterVertical,
                cGUITouchAreaBase::kTypeRelative);
}

void cScrollableTextComponent::Init(const cGUIJYMovieNodeOwner& clip, const cGUIJYMovieNodeOwner& scroll) {
  mClipArea = clip;
  mScrollArea = scroll;
  BindTouchArea();
}

// Clears the scrolling data and sets the scroller's braking rates before the nodes are found.
void cScrollableTextComponent::PostInitialize() {
  mReady = false;
  mRange = 0.0f;
  mScroller.acceleration = 15.0f;
  mScroller.deceleration = 30.0f;
  SetupNodes();
  BindTouchArea();
}

void cScrollableTextComponent::SetMovie(const Jy::SharedPointer<cGUIJYMovie>& movie) {
  tBasicNavComponent::SetMovie(movie);
  BindTouchArea();
}

// Zero when there is no text object, which makes ScrollBar_GetScrollRangeSize report nothing to
// scroll.
float cScrollableTextComponent::ClipHeight() const {
  const cRenderableTextObject* text = mText.AsText();
  return text != nullptr ? text->GetBoxHeight() : 0.0f;
}

void cScrollableTextComponent::SetText(const Jy::PureString& key, std::int32_t horizontal,
                                       std::int32_t vertical) {
  // Without a param holder the text is left unchanged.
  const GUI::cGUIParamHolder* params = GUI::gGUI.GetParamHolder();
  if (params == nullptr) return;
  const Jy::Ucs2& text = params->GetText(key);
  SetText(Jy::PureUcs2(text.data, text.length), horizontal, vertical);
}

void cScrollableTextComponent::SetText(const Jy::PureUcs2& text, std::int32_t horizontal,
                                       std::int32_t vertical) {
  // Button and drag state are reset before the node checks, so they are cleared even when no text
  // can be shown.
  mState = kIdle;
  mButtonDirection = kNone;
  mHeldButton = -1;
  const cGUIJYTextNode* node = TextNodeOf(mText);
  cRenderableTextObject* object = mText.AsText();
  if (node == nullptr || object == nullptr) return;
  if (horizontal == 0) horizontal = node->mHAlign;
  if (vertical == 0) vertical = node->mVAlign;

  Jy::PureUcs2 shown = text;
  // The static flag limits the warning to one per run, however many texts are cut.
  if (shown.length > kMaxCharacters) {
    static bool logged = false;
    if (!logged) {
      JY_LOG(log_gui, Jy::logWarning, "a scrolling text of %n characters is cut to %n", shown.length,
             kMaxCharacters);
      logged = true;
    }
    shown = Jy::PureUcs2(text.data, kMaxCharacters);
  }
  // shown may point into this stack buffer, so it is used only within this call.
  std::uint16_t upper[kMaxCharacters];
  Jy::StaticUcs2 buffer(upper, kMaxCharacters);
  if (node->mUpperCase) {
    GUI::cGUITextCreator::MakeUpper(shown, buffer);
    shown = buffer.view();
  }

  // Laid out from the top first: its height decides whether it scrolls.
  object->SetText(shown, 1, horizontal, 1.0f, true, 0.0f);
  const float height = object->GetTextInfo().height;
  const float clip = ClipHeight();
  // Example: a text height of 10 in a clip of 4 scrolls with a range of 6; a height of 4.04 lies
  // within the slack and does not scroll.
  if (height > clip + kOverflowSlack) {
    mReady = true;
    mRange = height - clip;
  } else {
    mReady = false;
    mRange = 0.0f;
    // Only a text that does not scroll is laid out again with the requested vertical alignment; a
    // scrolling text stays top-aligned.
    if (vertical != 1) object->SetText(shown, vertical, horizontal, 1.0f, true, 0.0f);
  }
  // New text always starts at its top.
  SetTextOffset(0.0f);
}

// Shifts the translation by offset times the second column of the rectangle's world matrix, so the
// text moves along the rectangle's own vertical axis; with m[5] = 1 and an offset of 2 the y
// translation grows by 2. The clip area is then revalidated and its border applied again so that
// the clipping follows the text.
void cScrollableTextComponent::SetTextOffset(float offset) {
  mOffset = offset;
  const cGUIJYTextNode* node = TextNodeOf(mText);
  cRenderableTextObject* object = mText.AsText();
  if (node == nullptr || object == nullptr || node->GetRectangle() == nullptr) return;
  Jy::Matrix_float m = node->GetRectangle()->worldMatrix();
  m.m[12] += m.m[4] * offset;
  m.m[13] += m.m[5] * offset;
  m.m[14] += m.m[6] * offset;
  object->SetWorldMatrix(m);
  if (cGUIJYMovieNode* clip = mClipArea.GetNode();
      clip != nullptr && clip->GetKind() == cGUIJYMovieNode::kKindClipArea) {
    clip->ValidateWorldMatrix();
    mText.SetWorldBorder(mClipArea, 0);
  }
}

// Only ray events count; the scroll area is hit when the nearest intersection lies below kHit.
bool cScrollableTextComponent::CheckTouch(const GUI::sTouchEventData& event) const {
  if ((event.flags & GUI::sTouchEventData::kFlagRay) == 0) return false;
  const Jy::Point3_float origin{event.rayOrigin[0], event.rayOrigin[1], event.rayOrigin[2]};
  const Jy::Vector3_float direction{event.rayDirection[0], event.rayDirection[1], event.rayDirection[2]};
  return mScrollArea.IntersectSegmentMin(origin, direction) < cGUITouchAreaBase::kHit;
}

// ---------------------------------------------------------------- life cycle

void cScrollableTextComponent::Activate() {
  // The scroller is synced to mOffset with no velocity, so a later coast starts from where the
  // text is.
  SetFlags(kFlagActive);
  mTouch.Activate();
  mButtonDirection = kNone;
  mHeldButton = -1;
  mButtonHeld = false;
  mState = kIdle;
  mScroller.position = mScroller.target = mOffset;
  mScroller.velocity = 0.0f;
}

void cScrollableTextComponent::Deactivate() {
  ClearFlags(kFlagActive);
  mTouch.Deactivate();
}

// Unlike Deactivate, this also drops the focus flag.
void cScrollableTextComponent::Deactivated() {
  ClearFlags(kFlagActive | kFlagFocused);
  mTouch.Deactivate();
}

// The focus event is sent only on the change from unfocused to focused.
void cScrollableTextComponent::OnFocused() {
  if (HasFlags(kFlagFocused)) return;
  SetFlags(kFlagFocused);
  GenerateEvent(GUI::kEventFocused);
}

// ---------------------------------------------------------------- scrolling

void cScrollableTextComponent::Update(float dt) {
  // A new touch interrupts button scrolling and coasting and starts a drag.
  if (!mReady) return;
  const bool touched = mTouch.IsProcessing();
  switch (mState) {
    case kIdle:
      if (touched) StartDrag();
      break;
    case kDragging:
      if (touched)
        UpdateTouchScroll();
      else
        FinishTouchScroll();
      break;
    case kButtonScrolling:
      if (touched) {
        EndButtonScroll();
        StartDrag();
      } else {
        UpdateButtonScroll(dt);
      }
      break;
    case kCoasting:
      if (touched)
        StartDrag();
      else
        UpdateScroll(dt);
      break;
  }
}

// mLastTouchY is taken from the current value, so the first UpdateTouchScroll moves by nothing and
// only reapplies the clamped offset.
void cScrollableTextComponent::StartDrag() {
  mDragOffset = mOffset;
  mLastTouchY = mTouch.GetValue().y;
  mState = kDragging;
  UpdateTouchScroll();
}

void cScrollableTextComponent::UpdateTouchScroll() {
  const float y = mTouch.GetValue().y;
  // Example: with a scroll area height of 200, a change in y from 0.30 to 0.35 adds 10 to the
  // offset before clamping.
  float offset = mOffset + ScrollAreaHeight() * (y - mLastTouchY);
  if (offset < 0.0f) offset = 0.0f;
  if (offset > mRange) offset = mRange;
  mLastTouchY = y;
  SetTextOffset(offset);
}

// The target is the end in the direction of travel, so the scroller only brakes on its way there.
void cScrollableTextComponent::StartCoasting(float velocity) {
  mScroller.velocity = velocity;
  mScroller.position = mOffset;
  mState = kCoasting;
  // Only braking: the text coasts on and slows down.
  mScroller.maxSpeed = 0.0f;
  mScroller.target = velocity > 0.0f ? mRange : 0.0f;
}

void cScrollableTextComponent::FinishTouchScroll() {
  // The flick speed is the area height times the last per-frame change times 33: a height of 200
  // and a change of 0.01 give 66 per second. UpdateScroll(0) applies it at once and goes idle when
  // the speed is already close to zero.
  StartCoasting(ScrollAreaHeight() * mTouch.GetChange().y * kFramesPerSecond);
  UpdateScroll(0.0f);
}

// Keeps the current velocity and turns it into braking toward the end it is moving to.
void cScrollableTextComponent::EndButtonScroll() {
  mButtonDirection = kNone;
  mHeldButton = -1;
  mState = kCoasting;
  mScroller.maxSpeed = 0.0f;
  mScroller.target = mScroller.velocity > 0.0f ? mRange : 0.0f;
}

// At either edge the position is pinned and the velocity zeroed, so the text never leaves [0,
// mRange].
void cScrollableTextComponent::Advance(float dt) {
  mScroller.Update(dt);
  if (mScroller.position < 0.0f) {
    mScroller.position = 0.0f;
    mScroller.velocity = 0.0f;
  } else if (mScroller.position > mRange) {
    mScroller.position = mRange;
    mScroller.velocity = 0.0f;
  }
  SetTextOffset(mScroller.position);
}

// Stops at the target, or once the speed has reached maxSpeed, which is 0 while braking.
void cScrollableTextComponent::UpdateScroll(float dt) {
  Advance(dt);
  if (std::fabs(mScroller.position - mScroller.target) < kArrival ||
      std::fabs(mScroller.velocity - mScroller.maxSpeed) < kArrival)
    mState = kIdle;
}

// Each held event sets mButtonHeld, and each frame clears it; a frame with no fresh held event
// ends the button scroll and starts coasting.
void cScrollableTextComponent::UpdateButtonScroll(float dt) {
  if (mButtonHeld) {
    mScroller.target = mButtonDirection == kTowardStart ? 0.0f : mRange;
    mButtonHeld = false;
    Advance(dt);
    return;
  }
  EndButtonScroll();
  UpdateScroll(dt);
}

// Only held events count, and not while dragging or when the text does not scroll. The first held
// up or down button picks the direction and the speed; after that only the same button keeps the
// scroll alive, and other buttons are not consumed.
bool cScrollableTextComponent::OnButtonEvent(GUI::sButtonEventData& event) {
  if (event.kind != GUI::sButtonEventData::kHeld || mState == kDragging || !mReady) return false;
  if (mButtonDirection == kNone) {
    if (event.button != mDescriptor.upButton && event.button != mDescriptor.downButton) return false;
    mButtonDirection = event.button == mDescriptor.upButton ? kTowardStart : kTowardEnd;
    mState = kButtonScrolling;
    mHeldButton = event.button;
    mButtonHeld = true;
    mScroller.position = mOffset;
    mScroller.maxSpeed = mDescriptor.buttonScrollSpeed;
    return true;
  }
  if (event.button != mHeldButton) return false;
  mButtonHeld = true;
  return true;
}

// A step gesture over the touch area is taken even when it cannot scroll. Example: dy 1 with a
// button speed of 3 gives a velocity of -9, coasting toward the start.
void cScrollableTextComponent::OnGesture(GUI::sGestureData& gesture) {
  if (gesture.IsTaken() || gesture.type != GUI::sGestureData::kStep || !mTouch.IsTouchOver(gesture.touchId))
    return;
  gesture.SetTaken();
  if (mState != kIdle || !mReady) return;
  StartCoasting(-(gesture.dy * mDescriptor.buttonScrollSpeed * kStepFactor));
}

// The offset changes at once through Advance, clamped to the range, without a state change unless
// UpdateScroll finds the scroll finished.
void cScrollableTextComponent::Nudge(float by) {
  mScroller.position += by;
  UpdateScroll(0.0f);
}

// Returns the middle when there is nothing to scroll; an offset of 3 in a range of 6 gives 0.5.
float cScrollableTextComponent::ScrollBar_GetScrollPos() const {
  if (!mReady || mRange <= 0.0f) return 0.5f;
  return Clamp01(mOffset / mRange);
}

// Example: a clip of 4 and a range of 6 give 2.5; the result is 0 when the text does not scroll or
// there is no clip.
float cScrollableTextComponent::ScrollBar_GetScrollRangeSize() const {
  const float clip = ClipHeight();
  if (!mReady || clip <= 0.0f) return 0.0f;
  return (clip + mRange) / clip;
}
