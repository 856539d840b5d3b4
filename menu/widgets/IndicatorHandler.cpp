/*
 * Drives three indicators through cIndicatorInterface, whose specializations forward scroller
 * calls to the owning component; InterfaceOf hands out that member. The bar slides a highlight
 * under the selected one of mCount pages. A selection change plays the disappear clip, then Update
 * moves the highlight, plays the appear clip and returns to idle; during a scroll it follows the
 * position until OnScrollFinished. The scroll bar sizes and places its thumb from the target's
 * range. The circle turns an arc to the selected page and switches to a loading animation through
 * kLoadingStarts, kLoading and kLoadingEnds. Placement is done by offset matrices on model nodes,
 * and widths by holding SizeAnim at a time.
 */
#include "menu/widgets/IndicatorHandler.h"

#include <algorithm>
#include <numbers>

#include "gui/graphics/GameGUIJYAnim.h"
#include "gui/movie/GUIJYModelNode.h"
#include "gui/movie/GUIJYMovie.h"
#include "gui/movie/GUIJYSurfaceNodes.h"
#include "jy/base/Fatal.h"
#include "jy/core/Matrix.h"
#include "menu/widgets/WidgetAnim.h"
#include "menu/widgets/WidgetText.h"

namespace {

// Highlight clips, by index.
constexpr std::int32_t kClipAppear = 0;
// Clip indices for WidgetAnim::Start and Hold on the highlight's Anim.
constexpr std::int32_t kClipIdle = 1;
constexpr std::int32_t kClipDisappear = 2;

// "SizeAnim" holds a width w at the time w x 100 / 30 s: 100 frames per
// unit of width at 30 frames per second.
float WidthTime(float width) { return width * 100.0f / 30.0f; }

// The node's model placed by an offset from where it hangs.
void SetOffset(const cGUIJYMovieNodeOwner& owner, const Jy::Matrix_float& offset) {
  // Nodes that are not model nodes are left alone. The world matrix is invalidated around the
  // change so it is rebuilt with the new offset.
  cGUIJYModelNode* node = cGUIJYModelNode::AsModelNode(owner.GetNode());
  if (node == nullptr) return;
  node->InvalidateWorldMatrix();
  node->SetOffsetMatrix(offset);
  node->ValidateWorldMatrix();
}

// Elements 12 and 13 hold the x and y translation in this matrix layout.
Jy::Matrix_float Translation(float x, float y) {
  Jy::Matrix_float m = Jy::Matrix_float::identity;
  m.m[12] = x;
  m.m[13] = y;
  return m;
}

// A missing anim counts as stopped, so the state machines below don't stall without one.
bool Stopped(const cGUIJYMovieNodeOwner& anim) {
  const cGameGUIJYAnim* a = anim.AsAnim();
  return a == nullptr || !a->IsPlaying();
}

void Bind(cGUIJYMovieNodeOwner& owner, const cGUIJYMovieNodeOwner& from, const char* path) {
  WidgetText::Bind(owner, from, path, true);
}

}  // namespace

RTI_DEFINE_ABSTRACT_CLASS(cIndicatorInterface)

void cIndicatorInterface::InitClass(cClassRTIBase*, cIndicatorInterface*) {}

// ---------------------------------------------------------------- interface

template <>
void tIndicatorInterface<cIndicatorHandlerComponent>::SetLoading(bool) {}
// The bar has no loading state and ignores the call.
template <>
void tIndicatorInterface<cIndicatorHandlerComponent>::SetPosition(float position, float range) {
  mOwner->SetPosition(position, range);
}
template <>
void tIndicatorInterface<cIndicatorHandlerComponent>::OnScrollFinished() {
  mOwner->OnScrollFinished();
}
template <>
void tIndicatorInterface<cIndicatorHandlerComponent>::SetSizeLimit(float limit) {
  mOwner->SetSizeLimit(limit);
}

template <>
void tIndicatorInterface<cCircleIndicatorHandlerComponent>::SetLoading(bool loading) {
  mOwner->SetLoading(loading);
}
// Only an active, idle circle follows, and a zero range is ignored; position 0.25 of range 1 turns
// it to 90 degrees.
template <>
void tIndicatorInterface<cCircleIndicatorHandlerComponent>::SetPosition(float position, float range) {
  // A continuous turn that follows the scroll.
  if (mOwner->IsActive() && mOwner->GetState() == cCircleIndicatorHandlerComponent::kIdle && range != 0.0f)
    mOwner->SetIndicatorPos(position / range * 360.0f);
}
// The circle ignores scroll end and size limits.
template <>
void tIndicatorInterface<cCircleIndicatorHandlerComponent>::OnScrollFinished() {}
template <>
void tIndicatorInterface<cCircleIndicatorHandlerComponent>::SetSizeLimit(float) {}

// ---------------------------------------------------------------- bar

RTI_DEFINE_CLASS(cIndicatorHandlerComponent)

void cIndicatorHandlerComponent::InitClass(cClassRTIBase* rti, cIndicatorHandlerComponent*) {
  RTI_ADD_PARENT(rti, cBasicGUIComponent);
  // Lets the indicator interface be looked up for this component through InterfaceOf.
  rti->AddInterface(new cInterfaceDefinitionBase(&cIndicatorInterface::s_ClassRTI, &InterfaceOf), false);
}

// A null object gives an empty pointer; any other object must be a cIndicatorHandlerComponent, as
// it is cast without a check.
cObjectPtr cIndicatorHandlerComponent::InterfaceOf(cObjectPtr object) {
  if (object.mObject == nullptr) return cObjectPtr();
  cIndicatorInterface* i = &static_cast<cIndicatorHandlerComponent*>(object.mObject)->mInterface;
  return cObjectPtr(i, &cIndicatorInterface::s_ClassRTI);
}

cIndicatorHandlerComponent::cIndicatorHandlerComponent() = default;

void cIndicatorHandlerComponent::PostInitialize() {
  mState = kIdle;
  SetupNodes();
}

// Nothing is bound without a valid owner; Anim and SizeAnim are looked up under Indicator.
void cIndicatorHandlerComponent::SetupNodes() {
  if (!mOwner.IsValid()) return;
  Bind(mArea, mOwner, "Area");
  Bind(mIndicator, mOwner, "Indicator");
  Bind(mAnim, mIndicator, "Anim");
  Bind(mSizeAnim, mIndicator, "SizeAnim");
  HideNodeByConfig();
}

// Without an area node the width is 0, which puts the highlight at 0 with zero slots.
float cIndicatorHandlerComponent::AreaWidth() const {
  const cGUIJYRectangleAreaNode* area = mArea.AsArea();
  return area != nullptr ? area->GetWidth() : 0.0f;
}

void cIndicatorHandlerComponent::PlaceIndicator(float x) const {
  SetOffset(mIndicator, Translation(x, 0.0f));
}

void cIndicatorHandlerComponent::SetWidth(float width) const {
  WidgetAnim::HoldAt(mSizeAnim.AsAnim(), WidthTime(width));
}

// With fewer than two pages the whole indicator is hidden.
void cIndicatorHandlerComponent::OnSizeChanged() {
  if (mCount >= 2)
    mOwner.Show();
  else
    mOwner.Hide();
}

// With width 300, 3 pages and page 1 selected: slot 100, centre 100 x 1.5 = 150, offset 150 - 150
// = 0, width max(100, mSizeLimit). A selection out of range hides the highlight.
void cIndicatorHandlerComponent::SetIndicatorPosSize() {
  if (mCount < 2) return;
  if (mSelected < 0 || mSelected >= mCount) {
    mIndicator.Hide();
    return;
  }
  mIndicator.Show();
  const float w = AreaWidth();
  const float slot = w / static_cast<float>(mCount);
  PlaceIndicator(slot * (static_cast<float>(mSelected) + 0.5f) - w / 2.0f);
  SetWidth(std::max(slot, mSizeLimit));
}

// Activation drops any scroll or animation state and places the highlight at once.
void cIndicatorHandlerComponent::Activate() {
  SetFlags(kFlagActive);
  mState = kIdle;
  OnSizeChanged();
  if (mCount < 2) return;
  SetIndicatorPosSize();
  WidgetAnim::Start(mAnim.AsAnim(), kClipIdle, true);
}

// While inactive the count is only stored for Activate; an unchanged count does nothing.
void cIndicatorHandlerComponent::SetSize(std::uint8_t count) {
  if (!HasFlags(kFlagActive)) {
    mCount = count;
    return;
  }
  if (count == mCount) return;
  mCount = count;
  OnSizeChanged();
  if (count >= 2) SetIndicatorPosSize();
}

// While following a scroll a new selection is dropped, not stored. Otherwise the disappear clip
// plays and Update moves the highlight once it stops.
void cIndicatorHandlerComponent::SetSelected(std::int8_t index) {
  if (!HasFlags(kFlagActive)) {
    mSelected = index;
    return;
  }
  if (mState == kFollowing || index == mSelected) return;
  mSelected = index;
  if (mCount <= 1) return;
  mState = kDisappearing;
  mIndicator.Show();
  WidgetAnim::Start(mAnim.AsAnim(), kClipDisappear);
}

// Disappearing waits for the clip, then moves the highlight and plays appear; appearing waits,
// then starts idle.
void cIndicatorHandlerComponent::Update(float) {
  if (mState == kDisappearing) {
    if (!Stopped(mAnim)) return;
    mState = kAppearing;
    SetIndicatorPosSize();
    WidgetAnim::Start(mAnim.AsAnim(), kClipAppear);
  } else if (mState == kAppearing) {
    if (!Stopped(mAnim)) return;
    WidgetAnim::Start(mAnim.AsAnim(), kClipIdle, true);
    mState = kIdle;
  }
}

// With width 300, 3 pages and no limit: s = 100, h = 50. Position 0.5 of 1 gives x = 150, placed
// at 0. Position -0.1 gives x = -30, placed at -100 with appear held at 1 - 80/100 = 0.2. Position
// 1 gives x = 300, placed at 100 with disappear held at 50/100 = 0.5.
void cIndicatorHandlerComponent::SetPosition(float position, float range) {
  if (mCount < 2) return;
  cGameGUIJYAnim* anim = mAnim.AsAnim();
  if (mState != kFollowing && anim != nullptr) anim->SetPlaying(false);
  mState = kFollowing;
  mIndicator.Show();
  const float w = AreaWidth();
  const float x = range != 0.0f ? w * position / range : 0.0f;
  const float s = std::max(w / static_cast<float>(mCount), mSizeLimit);
  const float h = s / 2.0f;
  if (x < h) {
    // Scrolled past the first page: the highlight fades with the overscroll.
    PlaceIndicator(h - w / 2.0f);
    WidgetAnim::Hold(anim, kClipAppear, 1.0f - std::min((h - x) / s, 1.0f));
  } else if (x + h > w) {
    PlaceIndicator(w / 2.0f - h);
    WidgetAnim::Hold(anim, kClipDisappear, std::min((x + h - w) / s, 1.0f));
  } else {
    PlaceIndicator(x - w / 2.0f);
    if (anim != nullptr && !anim->IsPlaying()) WidgetAnim::Start(anim, kClipIdle, true);
  }
  SetWidth(s);
}

// Scrolling ends in idle; the highlight stays where the scroll left it rather than snapping to the
// selection.
void cIndicatorHandlerComponent::OnScrollFinished() {
  mState = kIdle;
  cGameGUIJYAnim* anim = mAnim.AsAnim();
  if (anim != nullptr && !anim->IsPlaying()) WidgetAnim::Start(anim, kClipIdle, true);
}

// Only the flag changes; Deactivated also hides the owner when its movie is shown.
void cIndicatorHandlerComponent::Deactivate() { ClearFlags(kFlagActive); }

void cIndicatorHandlerComponent::Deactivated() {
  ClearFlags(kFlagActive);
  const Jy::SharedPointer<cGUIJYMovie>& movie = mOwner.GetMovie();
  if (movie.get() != nullptr && movie->IsShown()) mOwner.Hide();
}

// ---------------------------------------------------------------- scroll bar

RTI_DEFINE_CLASS(cMETROScrollBarComponent)

void cMETROScrollBarComponent::InitClass(cClassRTIBase* rti, cMETROScrollBarComponent*) {
  RTI_ADD_PARENT(rti, cGUIScrollBar);
}

// The base's thumb, background and animation are cleared; this bar draws with Indicator instead.
void cMETROScrollBarComponent::SetupNodes() {
  mThumb.Invalidate();
  mBG.Invalidate();
  mAnim.Invalidate();
  if (!mOwner.IsValid()) return;
  Bind(mArea, mOwner, "Area");
  Bind(mIndicator, mOwner, "Indicator");
  Bind(mIndicatorAnim, mIndicator, "Anim");
  Bind(mSizeAnim, mIndicator, "SizeAnim");
  // The bar and the touch both take the strip.
  mBar = mArea;
  mBarTouch = mArea;
}

// Activation resets the last position and thumb length, and the enabled state follows the target.
void cMETROScrollBarComponent::Activate() {
  SetFlags(kFlagActive);
  mLastPosition = 0.0f;
  mThumbLength = 0.0f;
  if (cGameGUIJYAnim* anim = mIndicatorAnim.AsAnim()) anim->InvertClip(kClipDisappear, kClipAppear);
  mDragState = 0;
  if (mTarget != nullptr && mTarget->IsEnabled())
    Enable(true);
  else
    Disable(true);
}

void cMETROScrollBarComponent::Update(float dt) {
  cGUIScrollBar::Update(dt);
  // Processing, set by Enable, Disable and Deactivate, is cleared once the indicator's clip has
  // stopped.
  if (Stopped(mIndicatorAnim)) ClearFlags(kFlagProcessing);
}

void cMETROScrollBarComponent::Deactivate() {
  ClearFlags(kFlagActive);
  SetFlags(kFlagProcessing);
  mTouchArea.Deactivate();
}

void cMETROScrollBarComponent::Deactivated() {
  ClearFlags(kFlagActive | kFlagProcessing);
  mTouchArea.Deactivate();
  mIndicator.Hide();
}

// While inactive the target is only stored; Activate decides enabled state from it.
void cMETROScrollBarComponent::SetTarget(cScrollableInterface* target) {
  mTarget = target;
  if (!HasFlags(kFlagActive)) return;
  if (target == nullptr && IsEnabled())
    Disable(false);
  else if (target != nullptr && target->IsEnabled() && !IsEnabled())
    Enable(false);
}

// Enabling shows the thumb and snaps it to the target's current scroll position.
void cMETROScrollBarComponent::Enable(bool) {
  SetFlags(kFlagEnabled | kFlagProcessing);
  mIndicator.Show();
  mTouchArea.Activate();
  if (mTarget != nullptr) SetPosition(mTarget->GetScrollPos(), 1.0f);
}

void cMETROScrollBarComponent::Disable(bool) {
  ClearFlags(kFlagEnabled);
  SetFlags(kFlagProcessing);
  mIndicator.Hide();
  mTouchArea.Deactivate();
}

// Changes within 0.001 are skipped: from 0.5, a new 0.5005 does nothing.
void cMETROScrollBarComponent::SetScrollPos(float position) {
  if (mTarget == nullptr) return;
  const float d = position - mLastPosition;
  if (d <= 0.001f && d >= -0.001f) return;
  mLastPosition = position;
  SetPosition(position, 1.0f);
}

// With height 200 and range size 4 the thumb is 200/4 = 50, within the clamp. Fraction 0 gives 100
// - 0 - 25 = 75 and fraction 1 gives 100 - 150 - 25 = -75. A range size of 1 or less hides the
// thumb and keeps the last length.
void cMETROScrollBarComponent::SetPosition(float position, float range) {
  mIndicator.Show();
  const cGUIJYRectangleAreaNode* area = mArea.AsArea();
  const float h = area != nullptr ? area->GetHeight() : 0.0f;
  const float k = mTarget != nullptr ? mTarget->GetScrollRangeSize() : 0.0f;
  if (k > 1.0f) {
    mThumbLength = std::clamp(h / k, kShortestThumb, kLongestThumb);
    WidgetAnim::HoldAt(mSizeAnim.AsAnim(), WidthTime(mThumbLength));
  } else {
    mIndicator.Hide();
  }
  const float f = range != 0.0f ? position / range : 0.0f;
  SetOffset(mIndicator, Translation(0.0f, h / 2.0f - (h - mThumbLength) * f - mThumbLength / 2.0f));
}

// With height 200 and thumb 50, free is 150, and touch y = 0 gives (0 + 75) / 150 = 0.5. The
// result is clamped to 0..1, and is 0 when the thumb fills the bar.
float cMETROScrollBarComponent::GetTouchPosFromArea() const {
  const cGUIJYRectangleAreaNode* area = mBar.AsArea();
  const float h = area != nullptr ? area->GetHeight() : 0.0f;
  const float free = h - mThumbLength;
  if (free <= 0.0f) return 0.0f;
  return std::clamp((mTouchArea.GetValue().y + free / 2.0f) / free, 0.0f, 1.0f);
}

// ---------------------------------------------------------------- circle

RTI_DEFINE_CLASS(cCircleIndicatorHandlerComponent)

void cCircleIndicatorHandlerComponent::InitClass(cClassRTIBase* rti, cCircleIndicatorHandlerComponent*) {
  RTI_ADD_PARENT(rti, cBasicGUIComponent);
  rti->AddInterface(new cInterfaceDefinitionBase(&cIndicatorInterface::s_ClassRTI, &InterfaceOf), false);
}

// A null object gives an empty pointer; any other object must be a
// cCircleIndicatorHandlerComponent.
cObjectPtr cCircleIndicatorHandlerComponent::InterfaceOf(cObjectPtr object) {
  if (object.mObject == nullptr) return cObjectPtr();
  cIndicatorInterface* i = &static_cast<cCircleIndicatorHandlerComponent*>(object.mObject)->mInterface;
  return cObjectPtr(i, &cIndicatorInterface::s_ClassRTI);
}

cCircleIndicatorHandlerComponent::cCircleIndicatorHandlerComponent() = default;

// Loading starts off at initialization.
void cCircleIndicatorHandlerComponent::PostInitialize() {
  mState = kIdle;
  mLoadingOn = false;
  SetupNodes();
}

// The Anim nodes are found by dotted paths from the owner, not from Indicator.
void cCircleIndicatorHandlerComponent::SetupNodes() {
  if (!mOwner.IsValid()) return;
  Bind(mIndicator, mOwner, "Indicator");
  Bind(mIndicatorAnim, mOwner, "Indicator.Anim");
  Bind(mLoading, mOwner, "Loading");
  Bind(mLoadingAnim, mOwner, "Loading.Anim");
}

// With 4 pages the arc is held at a quarter of the clip's length, and page 2 turns it to 2 x 360 /
// 4 = 180 degrees. Out of range or fewer than two pages hides it.
void cCircleIndicatorHandlerComponent::SetIndicatorPosSize() {
  mLoading.Hide();
  if (mCount >= 2 && mSelected >= 0 && mSelected < mCount) {
    mIndicator.Show();
    // The arc covers one page's share of the circle.
    cGameGUIJYAnim* anim = mIndicatorAnim.AsAnim();
    if (anim != nullptr) WidgetAnim::HoldAt(anim, WidgetAnim::Length(*anim) / static_cast<float>(mCount));
    SetIndicatorPos(static_cast<float>(mSelected) * 360.0f / static_cast<float>(mCount));
  } else {
    mIndicator.Hide();
  }
}

// Rotates about z by minus the angle in radians; 180 degrees gives -pi.
void cCircleIndicatorHandlerComponent::SetIndicatorPos(float degrees) {
  if (mCount < 2) return;
  Jy::Matrix_float m = Jy::Matrix_float::identity;
  m.rotate_float(Jy::Vector3_float(0.0f, 0.0f, 1.0f), -degrees * std::numbers::pi_v<float> / 180.0f);
  SetOffset(mIndicator, m);
}

// A loading request made while inactive is applied here.
void cCircleIndicatorHandlerComponent::Activate() {
  SetFlags(kFlagActive);
  mState = kIdle;
  if (mLoadingOn)
    SetLoading(true);
  else
    SetIndicatorPosSize();
}

// The flag is stored even while inactive. Clip 0 starts loading, clip 1 runs it and clip 2 ends
// it. A request repeating the current direction does nothing, and a start during kLoadingEnds
// restarts clip 0.
void cCircleIndicatorHandlerComponent::SetLoading(bool loading) {
  mLoadingOn = loading;
  if (!HasFlags(kFlagActive)) return;
  switch (mState) {
    case kIdle:
    case kLoadingEnds:
      if (!loading) return;
      mIndicator.Hide();
      mLoading.Show();
      WidgetAnim::Start(mLoadingAnim.AsAnim(), 0);
      mState = kLoadingStarts;
      return;
    case kLoadingStarts:
    case kLoading:
      if (loading) return;
      WidgetAnim::Start(mLoadingAnim.AsAnim(), 2);
      mState = kLoadingEnds;
      return;
    default:
      JY_FATAL("the circle indicator is in an unknown state");
  }
}

// Each transient state waits for its clip: start leads to the running loop, end hides loading and
// replaces the arc.
void cCircleIndicatorHandlerComponent::Update(float) {
  switch (mState) {
    case kIdle:
    case kLoading:
      return;
    case kLoadingStarts:
      if (!Stopped(mLoadingAnim)) return;
      WidgetAnim::Start(mLoadingAnim.AsAnim(), 1, true);
      mState = kLoading;
      return;
    case kLoadingEnds:
      if (!Stopped(mLoadingAnim)) return;
      mLoading.Hide();
      mState = kIdle;
      SetIndicatorPosSize();
      return;
    default:
      JY_FATAL("the circle indicator is in an unknown state");
  }
}

// Re-placed only when active, idle and changed; during loading the value waits for Update to
// re-place the arc when loading ends.
void cCircleIndicatorHandlerComponent::SetSize(std::uint8_t count) {
  const bool placed = HasFlags(kFlagActive) && mState == kIdle && count != mCount;
  mCount = count;
  if (placed) SetIndicatorPosSize();
}

// Same rule as SetSize, for the selected page.
void cCircleIndicatorHandlerComponent::SetSelected(std::int8_t index) {
  const bool placed = HasFlags(kFlagActive) && mState == kIdle && index != mSelected;
  mSelected = index;
  if (placed) SetIndicatorPosSize();
}
