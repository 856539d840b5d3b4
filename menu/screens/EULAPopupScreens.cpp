/*
 * Defines the focusable button used by the terms popups, a guarded link opener, and two popup
 * screens built from those buttons. Each button tracks active and focused state through flags,
 * swaps its animation between a default and a select clip, and recolors its caption on focus. The
 * caption's alpha follows the enabled state. The start notice closes with the id of whichever
 * button was pressed. The terms page opens the agreement, conduct and privacy links given by
 * gVODHandler in the browser, and closes only through Accept. Both screens take the presented
 * message box before their base activation runs, then focus a starting button.
 */
#include "menu/screens/EULAPopupScreens.h"

#include "content/VODHandler.h"
#include "gui/GUIJYTexture.h"
#include "gui/GUILog.h"
#include "gui/font/RenderableTextObject.h"
#include "gui/graphics/GameGUIJYAnim.h"
#include "gui/movie/GUIJYMovie.h"
#include "gui/movie/GUIJYSurfaceNodes.h"
#include "gui/movie/GUIJYTextNodes.h"
#include "jy/base/Fatal.h"
#include "menu/GUIMsgBox.h"
#include "menu/GUIMsgBoxProcess.h"
#include "menu/GUISFX.h"
#include "menu/widgets/AutoNavInterfaceOf.h"
#include "shell/CommonHelpers.h"

void EnsureEULAPopupScreensLinked() {}

// ---------------------------------------------------------------- the button

RTI_DEFINE_CLASS(cEULAPopupScreenButton)
void cEULAPopupScreenButton::InitClass(cClassRTIBase* rti, cEULAPopupScreenButton*) {
  RTI_ADD_PARENT(rti, cGUIButtonComponent);
  rti->AddInterface(AutoNavInterfaceDefinition<cEULAPopupScreenButton>(), false);
}

cEULAPopupScreenButton::cEULAPopupScreenButton(GUI::cGUIComponentGroup* group,
                                               const Jy::SharedPointer<cGUIJYMovie>& movie,
                                               const Jy::PureString& path, std::int32_t id,
                                               bool activatedWithGroup)
    : cGUIButtonComponent(group, movie, path, id), mAutoNav(this) {
  // Every button made in this file passes true, so each one is activated together with its
  // component group.
  if (activatedWithGroup) {
    SetFlags(kFlagAutoActivate);
  } else {
    ClearFlags(kFlagAutoActivate);
  }
}

cEULAPopupScreenButton::cEULAPopupScreenButton() : mAutoNav(this) {}

void cEULAPopupScreenButton::SetupNodes() {
  const Jy::SharedPointer<cGUIJYMovie>& movie = mOwner.GetMovie();
  // Area is fetched with GetNodeByName, while the optional parts use FindNodeByName. Later code
  // checks IsValid or AsAnim before touching them, so a movie without Anim, Selection, Caption or
  // Icon still works.
  mArea.Set(movie, mOwner.GetNodeByName("Area"));
  mAnim.Set(movie, mOwner.FindNodeByName("Anim"));
  mSelection.Set(movie, mOwner.FindNodeByName("Selection"));
  mCaption.Set(movie, mOwner.FindNodeByName("Caption"));
  mIcon.Set(movie, mOwner.FindNodeByName("Icon"));
  HideNodeByConfig();
}

void cEULAPopupScreenButton::ApplyCaptionAlpha() const {
  // An enabled button shows the text node's own alpha and a disabled one shows kDisabledAlpha.
  // This is reapplied after every text color change.
  cRenderableTextObject* text = mCaption.AsText();
  if (text == nullptr) return;
  const auto* node = static_cast<const cGUIJYTextNode*>(mCaption.GetNode());
  text->SetAlpha(mEnabled ? node->mAlpha : kDisabledAlpha);
}

void cEULAPopupScreenButton::Activate() {
  // Repeated Activate calls are ignored, so the clips and the in-animation start only once per
  // activation.
  if (HasFlags(kFlagActive)) return;
  SetFlags(kFlagActive);
  mOwner.Show();
  if (cGameGUIJYAnim* anim = mAnim.AsAnim()) {
    // Clip indices are looked up again on each activation and set to -1 when there is no animation
    // node. In that case Selection starts hidden, and focus shows it.
    mSelectClip = anim->FindClip("select");
    mDefaultClip = anim->FindClip("default");
    anim->ActivateClip(mDefaultClip);
    const std::int32_t in = anim->FindClip("in");
    if (in >= 0) anim->ActivateClip(in);
    anim->SetPlaying(true);
  } else {
    mSelectClip = -1;
    mDefaultClip = -1;
    if (mSelection.IsValid()) mSelection.Hide();
  }
  if (mCaption.IsValid()) {
    mCaption.SetDefaultTextColor(true);
    ApplyCaptionAlpha();
  }
  // The icon stays hidden until SetIconTexture gets a non-null texture.
  if (mIcon.IsValid()) mIcon.Hide();
  mTouch.Activate();
}

void cEULAPopupScreenButton::Deactivate() {
  ClearFlags(kFlagActive);
  mTouch.Deactivate();
}

void cEULAPopupScreenButton::Deactivated() {
  // Unlike Deactivate, this also drops the processing and focused flags and hides the node, so the
  // next Activate starts unfocused.
  ClearFlags(kFlagActive | kFlagProcessing | kFlagFocused);
  mTouch.Deactivate();
  if (mOwner.IsVisible()) mOwner.Hide();
}

void cEULAPopupScreenButton::Disable() {
  mEnabled = false;
  // While inactive, only the flag is stored; Activate applies it through ApplyCaptionAlpha.
  if (HasFlags(kFlagActive)) ApplyCaptionAlpha();
}

void cEULAPopupScreenButton::Enable() {
  mEnabled = true;
  if (HasFlags(kFlagActive)) ApplyCaptionAlpha();
}

void cEULAPopupScreenButton::OnFocused() {
  // The guard makes sure kEventFocused is sent once per focus, even when a touch and navigation
  // both focus the button.
  if (IsFocused()) return;
  SetFlags(kFlagFocused);
  if (cGameGUIJYAnim* anim = mAnim.AsAnim()) anim->InvertClip(mDefaultClip, mSelectClip);
  if (mCaption.IsValid()) {
    mCaption.SetSelectionTextColor(true);
    ApplyCaptionAlpha();
  }
  if (mSelection.IsValid()) mSelection.Show();
  GenerateEvent(GUI::kEventFocused);
}

void cEULAPopupScreenButton::OnFocusLost() {
  ClearFlags(kFlagFocused);
  if (cGameGUIJYAnim* anim = mAnim.AsAnim()) anim->InvertClip(mSelectClip, mDefaultClip);
  if (mCaption.IsValid()) {
    mCaption.SetDefaultTextColor(true);
    ApplyCaptionAlpha();
  }
  if (mSelection.IsValid()) mSelection.Hide();
}

void cEULAPopupScreenButton::OnTouchEnter(std::int32_t) {
  // A touch entering the button plays the step sound and focuses it; leaving removes the focus.
  gGUISFX.PlaySFX(gGUISFX.GetSlot(cGUISFX::SlotStep));
  OnFocused();
}

void cEULAPopupScreenButton::OnTouchLeave(std::int32_t) { OnFocusLost(); }

void cEULAPopupScreenButton::SetCaption(const Jy::PureUcs2& text) {
  // Captions are not set while the caption node is missing or hidden.
  if (!mCaption.IsValid() || !mCaption.IsVisible()) return;
  mCaption.SetScaleText(text, -1.0f, kSmallestCaption);
  mCaption.InvalidateWorldMatrix();
}

void cEULAPopupScreenButton::SetIconTexture(cGUIJYTexture* texture) {
  // Nothing changes unless the movie exists and is shown. A null texture hides the icon instead of
  // clearing it.
  if (!mIcon.IsValid() || mOwner.GetMovie().get() == nullptr || !mOwner.GetMovie()->IsShown()) return;
  if (texture == nullptr) {
    mIcon.Hide();
    return;
  }
  mIcon.Show();
  if (cGUIJYPlaneNode* plane = mIcon.AsPlane()) plane->SetTexture(texture);
}

// ---------------------------------------------------------------- links

namespace {

constexpr std::int32_t kMaxLinkLength = 4096;

bool HasPrefix(const Jy::PureString& text, const char* prefix) {
  std::int32_t i = 0;
  for (; prefix[i] != '\0'; ++i) {
    if (i >= text.length) return false;
    char c = text.data[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

bool OpenTermsLink(const Jy::PureString& link) {
  // A link must have 1 to 4095 bytes, none of them a space, a control byte or 0x7f. Bytes of 0x80
  // and above pass because of the unsigned cast.
  bool whole = link.length > 0 && link.length < kMaxLinkLength;
  for (std::int32_t i = 0; whole && i < link.length; ++i) {
    const auto c = static_cast<unsigned char>(link.data[i]);
    whole = c > 0x20 && c != 0x7f;
  }
  // For example, "mailto:x" passes the byte check but fails this one, so it is logged and not
  // opened.
  const bool web = HasPrefix(link, "https://") || HasPrefix(link, "http://");
  if (!whole || !web) {
    JY_LOG(log_gui, Jy::logWarning, "a terms link that is not a whole web address is not opened");
    return false;
  }
  return openLink(link);
}

cGUIMsgBoxInstance* TakePresentedBox(const cPopupScreenBase& popup) {
  cGUIMsgBoxInstance* box = popup.GetPresentedBox();
  // Both popups call this on activation, so starting either one without a presented box stops the
  // program.
  if (box == nullptr) JY_FATAL("a popup screen started without a message box to present");
  return box;
}

// ---------------------------------------------------------------- the start notice

RTI_DEFINE_CLASS(cShowEULAStartPopupScreen)
void cShowEULAStartPopupScreen::InitClass(cClassRTIBase* rti, cShowEULAStartPopupScreen*) {
  RTI_ADD_PARENT(rti, cPopupScreenBase);
}

void cShowEULAStartPopupScreen::OnInitialize(Jy::LoadRepository&) {
  const Jy::SharedPointer<cGUIJYMovie>& movie = mScreen->GetMovie();
  new cEULAPopupScreenButton(mComponents, movie, "Root.Window.Continue", kContinue, true);
  new cEULAPopupScreenButton(mComponents, movie, "Root.Window.Info", kInfo, true);
  cGUIJYMovieNodeOwner probe;
  probe.Set(movie, "Root.Window.Exit");
  // The Exit button is made only when the movie has that node; the other two are always created.
  if (probe.IsValid()) new cEULAPopupScreenButton(mComponents, movie, "Root.Window.Exit", kExit, true);
}

void cShowEULAStartPopupScreen::StartActivation() {
  // mBox is set before the base activation runs.
  mBox = TakePresentedBox(*this);
  cPopupScreenBase::StartActivation();
  // Focus starts on Continue; if the component is missing or of another class, no starting focus
  // is set.
  if (auto* first = dynamic_cast<cEULAPopupScreenButton*>(mComponents->GetComponent(kContinue)))
    StartFocusOn(&first->GetNavNode());
}

void cShowEULAStartPopupScreen::Deactivated() { cPopupScreenBase::Deactivated(); }

void cShowEULAStartPopupScreen::OnComponentEvent(std::int32_t event, std::int32_t componentId) {
  if (event != GUI::kEventActivated) return;
  // The pressed button's id is passed as the close result, so the caller can tell Continue, Info
  // and Exit apart.
  if (componentId == kContinue || componentId == kInfo || componentId == kExit) Close(componentId);
}

// ---------------------------------------------------------------- the terms page

RTI_DEFINE_CLASS(cShowEULAPopupScreen)
void cShowEULAPopupScreen::InitClass(cClassRTIBase* rti, cShowEULAPopupScreen*) {
  RTI_ADD_PARENT(rti, cPopupScreenBase);
}

void cShowEULAPopupScreen::OnInitialize(Jy::LoadRepository&) {
  const Jy::SharedPointer<cGUIJYMovie>& movie = mScreen->GetMovie();
  new cEULAPopupScreenButton(mComponents, movie, "Root.Window.ButtonEULA", kEula, true);
  new cEULAPopupScreenButton(mComponents, movie, "Root.Window.ButtonCodeOfConduct", kCodeOfConduct, true);
  new cEULAPopupScreenButton(mComponents, movie, "Root.Window.ButtonPrivacyPolicy", kPrivacyPolicy, true);
  new cEULAPopupScreenButton(mComponents, movie, "Root.Window.Accept", kAccept, true);
}

void cShowEULAPopupScreen::StartActivation() {
  mBox = TakePresentedBox(*this);
  cPopupScreenBase::StartActivation();
  if (auto* accept = dynamic_cast<cEULAPopupScreenButton*>(mComponents->GetComponent(kAccept)))
    StartFocusOn(&accept->GetNavNode());
}

void cShowEULAPopupScreen::Deactivated() { cPopupScreenBase::Deactivated(); }

void cShowEULAPopupScreen::OnComponentEvent(std::int32_t event, std::int32_t componentId) {
  if (event != GUI::kEventActivated) return;
  // The links are read again on every activation, so changes on the VOD side take effect without
  // reopening the page.
  const VODHandler::sEula& links = gVODHandler.GetEula();
  switch (componentId) {
    case kEula:
      // The agreement's own page, in the browser.
      OpenTermsLink(links.eulaLink);
      break;
    case kCodeOfConduct:
      OpenTermsLink(links.codeOfConductLink);
      break;
    case kPrivacyPolicy:
      OpenTermsLink(links.privacyPolicyLink);
      break;
    case kAccept:
      // Only Accept closes the page, and it closes with kAcceptResult rather than its component
      // id.
      Close(kAcceptResult);
      break;
    default:
      break;
  }
}

void cShowEULAPopupScreen::OnDefaultBack() {
  // The terms must be accepted: Back only says so.
  auto* reminder = new cGUIMsgBoxProcess(Jy::PureString("EULA_ENFORCE"), 1, 1, 0, nullptr);
  reminder->AddFunction(Jy::PureString("GUI_BACK"), 0, cGUIMsgBoxProcess::Callback(), 0);
}
