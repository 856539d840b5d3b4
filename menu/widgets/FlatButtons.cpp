/*
 * Implements four menu buttons. cMETROButtonComponent binds its Selection, Caption, Icon and Area
 * nodes, tints the icon and caption by enabled state, and shows Selection while focused. It
 * reports activation on a confirm press, or on a tap or drag end over its touch area.
 * cMETROBackButton keeps that input handling but shows focus by swapping its icon's texture.
 * cSimpleGUIButtonComponent shows focus with Selection and the FocusAnim clips. cGUIJYPlaneButton
 * drives spaces of a 3-D model given to BindToSpace, gets its touches through a touch button whose
 * interface forwards click, over and leave, and does nothing until bound.
 */
#include "menu/widgets/FlatButtons.h"

#include "gui/GUI.h"
#include "gui/GUILog.h"
#include "gui/graphics/GameGUIJYAnim.h"
#include "gui/input/GUIButtonEvent.h"
#include "gui/input/GUITouchEvent.h"
#include "gui/movie/GUIJYSurfaceNodes.h"
#include "gui/movie/GUIJYTextNodes.h"
#include "jy/base/Fatal.h"
#include "jy/core/Log.h"
#include "jy/scene/EffectMaterial.h"
#include "jy/scene/Space.h"
#include "menu/GUISFX.h"
#include "menu/widgets/AutoNavInterfaceOf.h"

namespace {

// Only these two gesture kinds press a button; every other kind is ignored by OnGesture.
bool IsTapOrDragEnd(const GUI::sGestureData& gesture) {
  return gesture.type == GUI::sGestureData::kTap || gesture.type == GUI::sGestureData::kDragEnd;
}

// A layout steers the focus only while it shows it.
bool Steers(const GUI::cGUINavigationLayout* layout) { return layout != nullptr && layout->IsFocusVisible(); }

}  // namespace

// ---------------------------------------------------------------- cMETROButtonComponent

RTI_DEFINE_CLASS(cMETROButtonComponent)
void cMETROButtonComponent::InitClass(cClassRTIBase* rti, cMETROButtonComponent*) {
  // Also registers the button's auto-navigation interface with its class information.
  RTI_ADD_PARENT(rti, cGUIButtonComponent);
  rti->AddInterface(AutoNavInterfaceDefinition<cMETROButtonComponent>(), false);
}

// The press-sound flag is set from construction; PlayPressSound checks it, so clearing the flag
// silences confirm presses and taps.
cMETROButtonComponent::cMETROButtonComponent() : mAutoNav(this) {
  SetFlags(cButtonSetButton::kFlagPressSound);
}

// Selection and Area are fetched with GetNodeByName, Caption and Icon with FindNodeByName;
// SetColor checks IsValid on Icon and Caption before using them.
void cMETROButtonComponent::SetupNodes() {
  const Jy::SharedPointer<cGUIJYMovie>& movie = mOwner.GetMovie();
  mSelection.Set(movie, mOwner.GetNodeByName("Selection"));
  mCaption.Set(movie, mOwner.FindNodeByName("Caption"));
  mIcon.Set(movie, mOwner.FindNodeByName("Icon"));
  mArea.Set(movie, mOwner.GetNodeByName("Area"));
}

// A button with no movie counts as not shown, so its focus changes only flip the flag.
bool cMETROButtonComponent::MovieShown() const {
  return mOwner.GetMovie().get() != nullptr && mOwner.GetMovie()->IsShown();
}

void cMETROButtonComponent::PlayPressSound() const {
  if (HasFlags(cButtonSetButton::kFlagPressSound)) gGUISFX.PlaySFX(gGUISFX.GetSlot(cGUISFX::SlotPress));
}

// Each channel is one byte scaled to 0..1. kEnabledColor (-1, all bits set) gives 1.0 for red,
// green and blue. kDisabledColor 0x88888888 gives 0x88/255, about 0.53, for each. The caption gets
// only the low 24 bits (0xFFFFFF when enabled).
void cMETROButtonComponent::SetColor(std::int32_t color) {
  const std::uint32_t bits = static_cast<std::uint32_t>(color);
  const auto channel = [bits](int shift) { return static_cast<float>((bits >> shift) & 0xFFu) / 255.0f; };
  if (mIcon.IsValid()) {
    if (Jy::EffectMaterial* material = mIcon.AsMaterial(0)) {
      // A material without a "color" parameter gives a negative index and keeps its tint.
      const std::int32_t index = material->findParameterIndexByName(Jy::PureString("color"));
      if (index >= 0) material->animatableSet(index, Jy::Point3_float{channel(16), channel(8), channel(0)});
    }
  }
  if (mCaption.IsValid()) {
    if (auto* text = dynamic_cast<cGUIJYTextNode*>(mCaption.GetNode())) {
      text->SetColor(static_cast<std::int32_t>(bits & 0xFFFFFFu));
      mCaption.SetDefaultTextColor(false);
    }
  }
}

void cMETROButtonComponent::Activate() {
  // Repeated Activate calls do nothing; each real activation resets the tint to the enabled
  // colour.
  if (HasFlags(kFlagActive)) return;
  mOwner.Show();
  SetColor(kEnabledColor);
  mTouch.Activate();
  // Selection is matched to the focus flag, which may have changed while the button was inactive.
  if (IsFocused()) {
    mSelection.Show();
  } else {
    mSelection.Hide();
  }
  SetFlags(kFlagActive);
}

// The focus is dropped here, so the next Activate starts with Selection hidden; the movie itself
// stays shown until Deactivated.
void cMETROButtonComponent::Deactivate() {
  if (!HasFlags(kFlagActive)) return;
  ClearFlags(kFlagActive);
  OnFocusLost();
  mTouch.Deactivate();
}

// Clears the processing flag as well, and resets the tint before hiding, only when the movie is
// shown.
void cMETROButtonComponent::Deactivated() {
  ClearFlags(kFlagActive | kFlagProcessing);
  mTouch.Deactivate();
  if (MovieShown()) {
    SetColor(kEnabledColor);
    mOwner.Hide();
  }
}

void cMETROButtonComponent::Enable() {
  // The tint changes only while active; the navigable flag changes either way.
  if (HasFlags(kFlagActive)) SetColor(kEnabledColor);
  SetFlags(kFlagNavigable);
}

void cMETROButtonComponent::Disable() {
  if (HasFlags(kFlagActive)) SetColor(kDisabledColor);
  ClearFlags(kFlagNavigable);
}

void cMETROButtonComponent::OnFocused() {
  // Repeated focus calls do nothing and send no second focus event; losing focus sends no event.
  if (IsFocused()) return;
  SetFlags(kFlagFocused);
  if (MovieShown()) mSelection.Show();
  GenerateEvent(GUI::kEventFocused);
}

void cMETROButtonComponent::OnFocusLost() {
  if (!IsFocused()) return;
  ClearFlags(kFlagFocused);
  if (MovieShown()) mSelection.Hide();
}

bool cMETROButtonComponent::OnButtonEvent(GUI::sButtonEventData& event) {
  // Only a confirm press counts; releases and other buttons return false.
  if (event.kind != GUI::sButtonEventData::kPressed || event.button != GUI::eButton::confirm) return false;
  PlayPressSound();
  GenerateEvent(GUI::kEventActivated);
  return true;
}

void cMETROButtonComponent::OnTouchEnter(std::int32_t touchId) {
  GUI::cGUINavigationLayout* layout = GetNavNode().GetLayout();
  if (layout != nullptr) {
    // A focus moved by the pointer earns the step sound.
    if (touchId == -2 && !IsFocused()) gGUISFX.PlaySFX(gGUISFX.GetSlot(cGUISFX::SlotStep));
    // The layout takes the focus. While it shows the focus, the button sets no flag of its own
    // here; otherwise it focuses itself too.
    layout->SetFocused(&GetNavNode());
    if (Steers(layout)) return;
  }
  OnFocused();
}

void cMETROButtonComponent::OnTouchLeave(std::int32_t) {
  // The same rule on leave: a layout that shows the focus keeps it on the button.
  if (Steers(GetNavNode().GetLayout())) return;
  OnFocusLost();
}

void cMETROButtonComponent::OnGesture(GUI::sGestureData& gesture) {
  // Gestures already taken, or from a touch that is not over this button, are ignored; a press
  // marks the gesture taken.
  if (!IsTapOrDragEnd(gesture) || gesture.IsTaken() || !mTouch.IsTouchOver(gesture.touchId)) return;
  gesture.SetTaken();
  // Without a layout the focus came from the touch alone, so a press drops it.
  if (GetNavNode().GetLayout() == nullptr) OnFocusLost();
  PlayPressSound();
  GenerateEvent(GUI::kEventActivated);
}

// ---------------------------------------------------------------- cMETROBackButton

RTI_DEFINE_CLASS(cMETROBackButton)
void cMETROBackButton::InitClass(cClassRTIBase* rti, cMETROBackButton*) {
  RTI_ADD_PARENT(rti, cMETROButtonComponent);
}

// Binds only Icon and Area, not the base's Selection, Caption and Icon members.
void cMETROBackButton::SetupNodes() {
  mBackIcon.Set(mOwner.GetMovie(), mOwner.GetNodeByName("Icon"));
  mArea.Set(mOwner.GetMovie(), mOwner.GetNodeByName("Area"));
}

// Unlike the base, activation neither tints nor touches Selection; the icon's texture shows the
// focus instead.
void cMETROBackButton::Activate() {
  if (HasFlags(kFlagActive)) return;
  mOwner.Show();
  mTouch.Activate();
  if (cGUIJYPlaneNode* icon = mBackIcon.AsPlane()) {
    if (IsFocused()) {
      icon->SetDefaultTexture(true);
    } else {
      icon->SetOriginalTexture(true);
    }
  }
  SetFlags(kFlagActive);
}

void cMETROBackButton::Deactivated() {
  ClearFlags(kFlagActive | kFlagProcessing);
  mTouch.Deactivate();
  // Visibility is checked on both the owner and its node, not on the movie as in the base.
  if (mOwner.IsVisible() && mOwner.GetNode()->IsVisible()) {
    if (cGUIJYPlaneNode* icon = mBackIcon.AsPlane()) icon->SetOriginalTexture(true);
    mOwner.Hide();
  }
}

void cMETROBackButton::OnFocused() {
  if (IsFocused()) return;
  SetFlags(kFlagFocused);
  if (MovieShown()) {
    if (cGUIJYPlaneNode* icon = mBackIcon.AsPlane()) icon->SetDefaultTexture(true);
  }
  GenerateEvent(GUI::kEventFocused);
}

void cMETROBackButton::OnFocusLost() {
  if (!IsFocused()) return;
  ClearFlags(kFlagFocused);
  if (MovieShown()) {
    if (cGUIJYPlaneNode* icon = mBackIcon.AsPlane()) icon->SetOriginalTexture(true);
  }
}

// ---------------------------------------------------------------- cSimpleGUIButtonComponent

RTI_DEFINE_CLASS(cSimpleGUIButtonComponent)
void cSimpleGUIButtonComponent::InitClass(cClassRTIBase* rti, cSimpleGUIButtonComponent*) {
  RTI_ADD_PARENT(rti, cGUIButtonComponent);
  rti->AddInterface(AutoNavInterfaceDefinition<cSimpleGUIButtonComponent>(), false);
}

cSimpleGUIButtonComponent::cSimpleGUIButtonComponent() : mAutoNav(this) {}

// Every node but Area is optional; the nodes are bound before HideNodeByConfig runs.
void cSimpleGUIButtonComponent::SetupNodes() {
  const Jy::SharedPointer<cGUIJYMovie>& movie = mOwner.GetMovie();
  mArea.Set(movie, mOwner.GetNodeByName("Area"));
  mSelection.Set(movie, mOwner.FindNodeByName("Selection"));
  mButtonText.Set(movie, mOwner.FindNodeByName("ButtonText"));
  mText.Set(movie, mOwner.FindNodeByName("Text"));
  mFocusAnim.Set(movie, mOwner.FindNodeByName("FocusAnim"));
  HideNodeByConfig();
}

// A missing anim or an unknown clip name does nothing.
void cSimpleGUIButtonComponent::PlayFocusClip(const char* name) const {
  cGameGUIJYAnim* anim = mFocusAnim.AsAnim();
  if (anim == nullptr) return;
  const std::int32_t clip = anim->FindClip(Jy::PureString(name));
  if (clip < 0) return;
  anim->ActivateClip(clip);
  anim->SetPlaying(true);
}

// Has no guard, so repeated activation reshows the owner and restarts the touch each time.
void cSimpleGUIButtonComponent::Activate() {
  SetFlags(kFlagActive);
  mTouch.Activate();
  mOwner.Show();
  if (!mSelection.IsValid()) return;
  if (IsFocused()) {
    mSelection.Show();
  } else {
    mSelection.Hide();
  }
}

// Leaves the owner shown and the focus flag set; Deactivated clears the focus and hides.
void cSimpleGUIButtonComponent::Deactivate() {
  ClearFlags(kFlagActive);
  mTouch.Deactivate();
}

void cSimpleGUIButtonComponent::Deactivated() {
  ClearFlags(kFlagActive | kFlagFocused);
  mTouch.Deactivate();
  if (mOwner.IsVisible()) mOwner.Hide();
}

// No guard and no focus event: each call replays the "select" clip.
void cSimpleGUIButtonComponent::OnFocused() {
  SetFlags(kFlagFocused);
  if (mSelection.IsValid()) mSelection.Show();
  PlayFocusClip("select");
}

void cSimpleGUIButtonComponent::OnFocusLost() {
  if (mSelection.IsValid()) mSelection.Hide();
  ClearFlags(kFlagFocused);
  PlayFocusClip("default");
}

// ---------------------------------------------------------------- cGUIJYPlaneButton

RTI_DEFINE_ABSTRACT_CLASS(cGUIJYPlaneButton)
void cGUIJYPlaneButton::InitClass(cClassRTIBase* rti, cGUIJYPlaneButton*) {
  RTI_ADD_PARENT(rti, cBasicGUIComponent);
}

// The button joins the group only when one is given, and its touch area reports to mInterface.
cGUIJYPlaneButton::cGUIJYPlaneButton(GUI::cGUIComponentGroup* group, std::int32_t id) : mInterface(this) {
  mId = id;
  if (group != nullptr) group->AddComponent(this);
  mTouchArea.SetTarget(&mInterface);
}

cGUIJYPlaneButton::~cGUIJYPlaneButton() {
  mOwnTexture.Destroy();
  mCurrent.Destroy();
}

// Returns false until BindToSpace has set a plane, logging only the first such use.
bool cGUIJYPlaneButton::Bound() {
  if (mPlane != nullptr) return true;
  if (!mLoggedUnbound)
    JY_LOG(log_gui, Jy::logError, "a plane button %n was used before it was bound to its spaces", mId);
  mLoggedUnbound = true;
  return false;
}

// The area takes touches only when it is a Transformable; otherwise the touch area gets null.
// Rebinding destroys the previous reference before a new one to the plane's texture 0 is taken.
void cGUIJYPlaneButton::BindToSpace(Jy::Fp::Space* plane, Jy::Fp::Space* highlight, Jy::Fp::Space* area) {
  Jy::Fp::Transformable* touch =
      area != nullptr && area->isInstanceOf(Jy::Fp::Transformable::staticTypeInfo())
          ? static_cast<Jy::Fp::Transformable*>(area)
          : nullptr;
  mTouchArea.SetSpace(touch);
  mPlane = plane;
  mHighlight = highlight;
  cGUIJYMovieNode::ApplyVisibility(mPlane, false);
  cGUIJYMovieNode::ApplyVisibility(mHighlight, false);
  mOwnTexture.Destroy();
  if (mPlane != nullptr) mOwnTexture.CreateRef(mPlane, 0);
}

// Puts the plane's own texture back first, then shows the new one only if it has loaded and the
// button is active.
void cGUIJYPlaneButton::ChangeTexture(cGUIJYTexture& texture) {
  if (mPlane != nullptr) mOwnTexture.SetPlane(mPlane, 0);
  mCurrent.Create(texture);
  if (mCurrent.IsLoaded() && mPlane != nullptr && HasFlags(kFlagActive)) mCurrent.SetPlane(mPlane, 0);
}

// The highlight is always hidden at activation, even under a touch.
void cGUIJYPlaneButton::Activate() {
  if (!Bound()) return;
  SetFlags(kFlagActive);
  mTouchArea.Activate();
  cGUIJYMovieNode::ApplyVisibility(mPlane, true);
  cGUIJYMovieNode::ApplyVisibility(mHighlight, false);
  if (mCurrent.IsLoaded()) mCurrent.SetPlane(mPlane, 0);
}

void cGUIJYPlaneButton::Deactivate() {
  if (!Bound()) return;
  cGUIJYMovieNode::ApplyVisibility(mPlane, false);
  cGUIJYMovieNode::ApplyVisibility(mHighlight, false);
  ClearFlags(kFlagActive);
}

// Unlike Deactivate, this also puts the plane's own texture back.
void cGUIJYPlaneButton::Deactivated() {
  if (!Bound()) return;
  mOwnTexture.SetPlane(mPlane, 0);
  cGUIJYMovieNode::ApplyVisibility(mPlane, false);
  cGUIJYMovieNode::ApplyVisibility(mHighlight, false);
  ClearFlags(kFlagActive);
}

void cGUIJYPlaneButton::OnTouchEnter(std::int32_t) {
  if (Bound()) cGUIJYMovieNode::ApplyVisibility(mHighlight, true);
}

void cGUIJYPlaneButton::OnTouchLeave(std::int32_t) {
  if (Bound()) cGUIJYMovieNode::ApplyVisibility(mHighlight, false);
}

void cGUIJYPlaneButton::OnGesture(GUI::sGestureData&) {
  JY_FATAL("a plane button takes gestures only through its touch button");
}

bool cGUIJYPlaneButton::CheckTouch(const GUI::sTouchEventData&) const {
  JY_FATAL("a plane button is hit-tested only through its touch button");
}
