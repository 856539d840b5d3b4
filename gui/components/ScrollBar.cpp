/*
 * Shows a scrollable target's position as a thumb placed along a bar, and lets a finger drag the
 * thumb or two buttons step the target. Update keeps the bar's enabled state in line with the
 * target's IsEnabled. While no touch is held, the thumb follows the target. While a touch is held
 * (mDragState 1), the finger's place is written both to the thumb and to the target. Enable and
 * Disable play clip 0 or clip 1 of an optional "Anim" node; without that node they simply show or
 * hide the thumb and background. The animated variant places the thumb by setting the time of its
 * "PosAnim" clip instead of a matrix.
 */
#include "gui/components/ScrollBar.h"

#include "gui/components/ComponentTouch.h"
#include "gui/graphics/GameGUIJYAnim.h"
#include "gui/movie/GUIJYSurfaceNodes.h"
#include "jy/scene/GuideShapes.h"

namespace {

float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// Plays the clip, or with `immediate` shows its end at once; `other` is
// the clip that may be playing now, turned back where it is.
void PlayClip(cGameGUIJYAnim* anim, std::int32_t clip, std::int32_t other, bool immediate) {
  if (immediate) {
    anim->ActivateClip(clip);
    // Jumping to the clip's end time shows its final state at once.
    anim->SetTime(anim->GetToTime());
  } else {
    anim->InvertClip(other, clip);
  }
  anim->SetPlaying(true);
}

}  // namespace

RTI_DEFINE_CLASS(cGUIScrollBar)

void cGUIScrollBar::InitClass(cClassRTIBase* rti, cGUIScrollBar*) {
  RTI_ADD_PARENT(rti, cBasicGUIComponent);
  GUI::detail::AddTouchMemberInterface<cGUIScrollBar>(rti);
}

cGUIScrollBar::cGUIScrollBar(GUI::cGUIComponentGroup* group, const Jy::SharedPointer<cGUIJYMovie>& movie,
                             const Jy::PureString& path, std::int32_t id)
    : tBasicTouchComponent(group, movie, path, id) {}

cGUIScrollBar::~cGUIScrollBar() {
  // The bar owns its buttons and deletes each one here.
  for (cGUIAnimatedTouchButton*& button : mButtons) {
    delete button;
    button = nullptr;
  }
}

void cGUIScrollBar::SetupNodes() {
  mThumb.Invalidate();
  mBar.Invalidate();
  mBG.Invalidate();
  mBarTouch.Invalidate();
  mAnim.Invalidate();
  if (!mOwner.IsValid()) return;
  const Jy::SharedPointer<cGUIJYMovie>& movie = mOwner.GetMovie();
  mThumb.Set(movie, mOwner.GetNodeByName("Thumb"));
  mBar.Set(movie, mOwner.GetNodeByName("Bar"));
  if (cGUIJYMovieNode* bg = mOwner.FindNodeByName("BG")) mBG.Set(movie, bg);
  cGUIJYMovieNode* touch = mOwner.FindNodeByName("BarTouch");
  // Without a "BarTouch" node, the bar node itself takes touches.
  mBarTouch.Set(movie, touch != nullptr ? touch : mBar.GetNode());
  if (cGUIJYMovieNode* anim = mOwner.FindNodeByName("Anim")) mAnim.Set(movie, anim);
}

void cGUIScrollBar::BindTouchArea() {
  // The touch area is bound only when a touch node was found; SetMovie binds it again for the new
  // movie.
  if (mBarTouch.IsValid())
    mTouchArea.Init(mBarTouch.GetMovie(), mBarTouch.GetNode(), mTouchFilter, cGUITouchAreaBase::kTypePoint);
}

void cGUIScrollBar::PostInitialize() {
  SetupNodes();
  BindTouchArea();
}

void cGUIScrollBar::SetMovie(const Jy::SharedPointer<cGUIJYMovie>& movie) {
  cBasicGUIComponent::SetMovie(movie);
  BindTouchArea();
}

void cGUIScrollBar::AddTo(GUI::cGUITouchHandler* handler) {
  if (handler == nullptr) return;
  handler->AddEventHandler(&mTouchArea);
  for (cGUIAnimatedTouchButton* button : mButtons)
    if (button != nullptr) handler->AddEventHandler(button);
}

void cGUIScrollBar::SetButtonsActive(bool active) {
  for (cGUIAnimatedTouchButton* button : mButtons) {
    if (button == nullptr) continue;
    // The button target is set again on every call, before each button is activated or
    // deactivated.
    button->SetTarget(&mButtonTarget);
    active ? button->Activate() : button->Deactivate();
  }
}

void cGUIScrollBar::ShowButtons(bool shown) {
  for (cGUIAnimatedTouchButton* button : mButtons) {
    if (button == nullptr) continue;
    shown ? button->GetNode().Show() : button->GetNode().Hide();
  }
}

void cGUIScrollBar::FollowTarget() {
  if (mTarget != nullptr) SetScrollPos(mTarget->GetScrollPos());
}

void cGUIScrollBar::SetTarget(cScrollableInterface* target) {
  mTarget = target;
  // Clearing the target disables an enabled bar at once, with no animation.
  if (target == nullptr && IsEnabled()) Disable(true);
  if (IsEnabled()) FollowTarget();
}

void cGUIScrollBar::Enable(bool immediate) {
  SetFlags(kFlagEnabled);
  mTouchArea.Activate();
  SetButtonsActive(true);
  if (cGameGUIJYAnim* anim = mAnim.AsAnim()) {
    PlayClip(anim, 0, 1, immediate);
    ShowButtons(true);
    // Processing stays set while the clip plays; once the bar is inactive, Update clears it when
    // the clip stops.
    SetFlags(kFlagProcessing);
  } else {
    mThumb.Show();
    mBG.Show();
  }
  FollowTarget();
}

void cGUIScrollBar::Disable(bool immediate) {
  ClearFlags(kFlagEnabled);
  mTouchArea.Deactivate();
  SetButtonsActive(false);
  if (cGameGUIJYAnim* anim = mAnim.AsAnim()) {
    PlayClip(anim, 1, 0, immediate);
    ShowButtons(false);
    SetFlags(kFlagProcessing);
  } else {
    mThumb.Hide();
    mBG.Hide();
  }
}

void cGUIScrollBar::SetScrollPos(float position) {
  const float p = clamp01(position);
  const cGUIJYRectangleAreaNode* area = mBar.AsArea();
  const Jy::Fp::Transformable_MaxRectangle* rectangle = area != nullptr ? area->GetRectangle() : nullptr;
  if (rectangle == nullptr || !mThumb.IsValid()) return;
  Jy::Matrix_float m = rectangle->worldMatrix();
  const float h = area->GetHeight();
  // Position 0 puts the thumb at +h/2 along the rectangle's second axis and 1 at -h/2. With h =
  // 200 and p = 0.25, along = 100 - 50 = 50, and the translation moves 50 units along the axis
  // held in m[4..6].
  const float along = h / 2.0f - p * h;
  m.m[12] += m.m[4] * along;
  m.m[13] += m.m[5] * along;
  m.m[14] += m.m[6] * along;
  mThumb.SetWorldMatrix(m);
}

float cGUIScrollBar::GetTouchPosFromArea() const {
  const float h = mTouchArea.GetAreaHeight();
  // A zero-height area returns 0 instead of dividing by zero.
  if (h == 0.0f) return 0.0f;
  // Maps y from -h/2..h/2 onto 0..1: with h = 200, y = -50 gives 0.25.
  return clamp01((mTouchArea.GetValue().y + h / 2.0f) / h);
}

void cGUIScrollBar::OnClicked(std::int32_t buttonId) {
  // Clicks are ignored while a drag is in progress or the target is disabled. Button 0 steps next,
  // and any other id steps previous.
  if (mTarget == nullptr || !mTarget->IsEnabled() || mDragState != 0) return;
  if (buttonId == 0) {
    mTarget->OnNext();
    if (mButtons[0] != nullptr) mButtons[0]->Flash();
  } else {
    mTarget->OnPrev();
    if (mButtons[1] != nullptr) mButtons[1]->Flash();
  }
}

bool cGUIScrollBar::IsButtonTouchEnabled() const {
  return mDragState == 0 && mTarget != nullptr && mTarget->IsEnabled();
}

void cGUIScrollBar::Activate() {
  SetFlags(kFlagActive);
  mDragState = 0;
  ShowButtons(true);
  // On activation, the state is applied immediately, with no animation.
  if (mTarget != nullptr && mTarget->IsEnabled())
    Enable(true);
  else
    Disable(true);
}

void cGUIScrollBar::Update(float) {
  if (!HasFlags(kFlagActive)) {
    const cGameGUIJYAnim* anim = mAnim.AsAnim();
    // An inactive bar reports processing until its clip finishes playing.
    if (anim == nullptr || !anim->IsPlaying()) ClearFlags(kFlagProcessing);
    return;
  }
  const bool wanted = mTarget != nullptr && mTarget->IsEnabled();
  // State changes while active are animated (immediate is false).
  if (wanted != IsEnabled()) wanted ? Enable(false) : Disable(false);
  if (!IsEnabled()) return;
  if (mDragState == 0) {
    if (mTouchArea.IsProcessing())
      mDragState = 1;
    else
      FollowTarget();
  }
  // With the example above, a finger at y = -50 gives p = 0.75, which is sent to both thumb and
  // target.
  if (mDragState == 1) {
    if (!mTouchArea.IsProcessing()) {
      // Releasing the touch ends the drag; following the target resumes on the next frame.
      mDragState = 0;
      return;
    }
    const float p = 1.0f - GetTouchPosFromArea();
    SetScrollPos(p);
    mTarget->SetScrollPos(p);
  }
}

void cGUIScrollBar::Deactivate() {
  ClearFlags(kFlagActive);
  mTouchArea.Deactivate();
  SetButtonsActive(false);
  cGameGUIJYAnim* anim = mAnim.AsAnim();
  // The hide clip plays on deactivation only when kFlagAnimOnDeactivate is set.
  if (anim != nullptr && HasFlags(kFlagAnimOnDeactivate)) {
    anim->ActivateClip(1);
    anim->SetPlaying(true);
    ShowButtons(false);
    SetFlags(kFlagProcessing);
  }
}

void cGUIScrollBar::Deactivated() {
  // Unlike Deactivate, this clears processing at once, whatever the clip is doing.
  ClearFlags(kFlagActive | kFlagProcessing);
  mTouchArea.Deactivate();
  SetButtonsActive(false);
}

// ---------------------------------------------------------------- animated

RTI_DEFINE_CLASS(cGUIAnimatedScrollBar)

void cGUIAnimatedScrollBar::InitClass(cClassRTIBase* rti, cGUIAnimatedScrollBar*) {
  RTI_ADD_PARENT(rti, cGUIScrollBar);
}

void cGUIAnimatedScrollBar::SetupNodes() {
  cGUIScrollBar::SetupNodes();
  mPosAnim.Invalidate();
  if (!mOwner.IsValid()) return;
  if (cGUIJYMovieNode* anim = mOwner.FindNodeByName("PosAnim")) mPosAnim.Set(mOwner.GetMovie(), anim);
}

void cGUIAnimatedScrollBar::SetScrollPos(float position) {
  cGameGUIJYAnim* anim = mPosAnim.AsAnim();
  if (anim == nullptr) return;
  anim->ActivateWhole();
  // The position scales the clip's end time: 0.5 with an end time of 2 sets time 1.
  anim->SetTime(clamp01(position) * anim->GetToTime());
  mThumb.InvalidateWorldMatrix();
}
