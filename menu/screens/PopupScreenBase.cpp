/*
 * Takes a popup through its collection's phases. OnPostInitialize wires the component events,
 * direction navigation and the two animation nodes; OnPreActivate holds the popup back until it is
 * alone and reports the opening; StartActivation and Deactivate start the clips; OnActivate and
 * OnDeactivate finish once neither clip plays. mDeactivationCode is set to kNoCode by Activate and
 * to the code by Deactivate, and Deactivated uses it to decide whether the next opening is
 * reported again. Close writes its result into the box found through the collection's
 * cPopupMsgBoxHost side, then deactivates the collection.
 */
#include "menu/screens/PopupScreenBase.h"

#include "gui/GUILog.h"
#include "gui/graphics/GameGUIJYAnim.h"
#include "menu/GUIMsgBox.h"
#include "menu/GUISFX.h"
#include "menu/LOMAutoNavInterface.h"
#include "telemetry/AppEvents.h"

RTI_DEFINE_CLASS(cPopupScreenBase)
void cPopupScreenBase::InitClass(cClassRTIBase* rti, cPopupScreenBase*) {
  RTI_ADD_PARENT(rti, cOrientedScreenHandler);
  RTI_ADD_PROPERTY(rti, cPopupScreenBase, "UseAutoNav", mUseAutoNav);
  RTI_ADD_PROPERTY(rti, cPopupScreenBase, "BackEnabled", mBackEnabled);
}

cPopupScreenBase::cPopupScreenBase() : mKeyboard(this) {}

void cPopupScreenBase::OnPostInitialize() {
  // Component events reach the subclass's OnComponentEvent through MyComponentCallback.
  if (mComponents != nullptr) {
    mComponents->SetEventHandler(
        GUI::cGUIComponentGroup::EventHandler::create<cPopupScreenBase,
                                                      &cPopupScreenBase::MyComponentCallback>(*this));
  }
  if (mUseAutoNav && mNavigation != nullptr) {
    mNavigation->SetNavigationDelegate(
        GUI::cGUINavigationLayout::NavigationDelegate::create<cPopupScreenBase,
                                                              &cPopupScreenBase::DoNavigation>(*this));
    // Each component with a navigation interface gets the layout, so DoNavigation can weigh it as
    // a target; the null check on mComponents sits in the loop condition.
    for (std::int32_t i = 0; mComponents != nullptr && i < mComponents->GetCount(); ++i) {
      if (cLOMAutoNavInterfaceBase* nav = cLOMAutoNavMove::Of(mComponents->GetComponentByIndex(i)))
        nav->SetNavigationLayout(mNavigation);
    }
  }
  mKeyboard.mPriority = 0;
  mKeyboard.mId = 0;
  mActivationReported = false;
  // SetupNodes runs last, so the animation nodes are bound before the first activation looks them
  // up.
  SetupNodes();
}

void cPopupScreenBase::SetupNodes() {
  if (mScreen == nullptr) return;
  // A node the movie lacks leaves AsAnim null, and every animation loop below skips it.
  mWindowAnim.Set(mScreen->GetMovie(), "Root.Anim");
  mDarkenAnim.Set(mScreen->GetMovie(), "Root.DarkenAnim");
}

void cPopupScreenBase::Activate(std::int32_t param) {
  mActivationParam = param;
  // Starting from kNoCode means Deactivated keeps the report flag unless a Deactivate follows.
  mDeactivationCode = kNoCode;
}

bool cPopupScreenBase::OnPreActivate(float) {
  // The popup before this one leaves the collection first.
  if (mCollection != nullptr && mCollection->GetActiveScreenNum() > 1) return false;
  // The event fires once per opening even though this runs every frame until it returns true;
  // Deactivated clears the flag again.
  if (!mActivationReported) {
    mActivationReported = true;
    TriggerActivationEvent();
  }
  return true;
}

void cPopupScreenBase::StartActivation() {
  for (const cGUIJYMovieNodeOwner* owner : {&mWindowAnim, &mDarkenAnim}) {
    cGameGUIJYAnim* anim = owner->AsAnim();
    if (anim == nullptr) continue;
    anim->ActivateClip(anim->FindClip("in"));
    anim->SetPlaying(true);
  }
}

// True while either clip plays; a missing node counts as stopped, so a popup without animations
// finishes at once.
bool cPopupScreenBase::AnimationsPlaying() const {
  for (const cGUIJYMovieNodeOwner* owner : {&mWindowAnim, &mDarkenAnim}) {
    const cGameGUIJYAnim* anim = owner->AsAnim();
    if (anim != nullptr && anim->IsPlaying()) return true;
  }
  return false;
}

bool cPopupScreenBase::OnActivate(float) { return !AnimationsPlaying(); }

void cPopupScreenBase::Deactivate(std::int32_t code) {
  // Codes are message-box result bytes.
  mDeactivationCode = static_cast<std::uint8_t>(code);
  for (const cGUIJYMovieNodeOwner* owner : {&mWindowAnim, &mDarkenAnim}) {
    cGameGUIJYAnim* anim = owner->AsAnim();
    if (anim == nullptr) continue;
    anim->InvertClip(anim->FindClip("in"), anim->FindClip("out"));
  }
}

bool cPopupScreenBase::OnDeactivate(float) { return !AnimationsPlaying(); }

void cPopupScreenBase::Deactivated() {
  // The clips are rewound to time 0 only while the movie is shown.
  if (mScreen != nullptr && mScreen->GetMovie().get() != nullptr && mScreen->GetMovie()->IsShown()) {
    for (const cGUIJYMovieNodeOwner* owner : {&mWindowAnim, &mDarkenAnim}) {
      cGameGUIJYAnim* anim = owner->AsAnim();
      if (anim == nullptr) continue;
      anim->SetPlaying(false);
      anim->SetTime(0.0f);
    }
  }
  // A box still marked as shown comes back without a second report.
  if (mDeactivationCode != kNoCode) mActivationReported = false;
}

bool cPopupScreenBase::OnKeyEvent(GUI::sButtonEventData&) { return false; }

void cPopupScreenBase::OnGainKeyboardFocus() {
  // The layout gets focus only once the screen is fully active, not while it is still animating
  // in.
  if (mScreen != nullptr && mNavigation != nullptr && mScreen->GetState() == GUI::cGUIScreen::kActive)
    mNavigation->OnFocused();
}

void cPopupScreenBase::OnLoseKeyboardFocus() {
  if (mNavigation != nullptr) mNavigation->OnFocusLost();
}

void cPopupScreenBase::OnDefaultBack() {
  if (!mBackEnabled || mCollection == nullptr) return;
  // With more than one screen on the stack, it goes back one; otherwise the whole collection
  // closes with code 1. The failed sound plays in both cases.
  if (mCollection->mStack.count > 1) {
    mCollection->NavBack(1, 0, 0);
  } else {
    mCollection->Deactivate(1);
  }
  gGUISFX.PlaySFX(gGUISFX.GetSlot(cGUISFX::SlotFailed));
}

void cPopupScreenBase::TriggerActivationEvent() const {
  // Without a screen the event carries an empty name.
  const Jy::PureString name = mScreen != nullptr ? mScreen->GetName() : Jy::PureString();
  cZaruvidPopupScreenActivatedEvent event(name);
  event.Trigger();
}

cGUIMsgBoxInstance* cPopupScreenBase::GetPresentedBox() const {
  // A collection that is not a cPopupMsgBoxHost yields null.
  const auto* host = dynamic_cast<const cPopupMsgBoxHost*>(mCollection);
  return host != nullptr ? host->GetShownMsgBoxInstance() : nullptr;
}

void cPopupScreenBase::StartFocusOn(GUI::cGUINavigationNode* node) {
  // The node joins the graph before it is focused, so the layout knows it.
  if (mNavigation == nullptr || node == nullptr) return;
  mNavigation->Join(node);
  mNavigation->SetFocused(node);
}

void cPopupScreenBase::Close(std::int32_t result) {
  if (mCollection == nullptr) return;
  PlatformLib::PPtr<cGUIMsgBoxInstance> box(GetPresentedBox());
  if (box.IsNull()) {
    // Nothing to write the result into: the popup still closes.
    JY_LOG(log_gui, Jy::logWarning, "popup %n closed with %n while its layer shows no message box",
           mScreen != nullptr ? mScreen->GetName() : Jy::PureString(), result);
  } else {
    // The box keeps only the low byte, so a result of 256 writes 0, while the collection below
    // gets the full value cast to unsigned; -1 reaches it as 0xFFFFFFFF.
    box->SetResult(static_cast<std::uint8_t>(result));
  }
  mCollection->Deactivate(static_cast<std::uint32_t>(result));
}

GUI::cGUINavigationNode* cPopupScreenBase::DoNavigation(GUI::cGUINavigationNode* from,
                                                        Jy::Point2_float direction) {
  if (mComponents == nullptr) return nullptr;
  // The popup is measured through the camera that shows it.
  const cLOMAutoNavScreenExtent extent(mCollection);
  // Every component is offered, including those without a navigation interface, whose Of result is
  // passed as it is.
  cLOMAutoNavMove move(from);
  for (std::int32_t i = 0; i < mComponents->GetCount(); ++i)
    move.Add(cLOMAutoNavMove::Of(mComponents->GetComponentByIndex(i)));
  return move.Navigate(direction);
}
