/*
 * Implements the touch-control settings. The ControlSettings helpers read and write the player's
 * profile, and cControlsScreen works in three steps: OnInitialize builds the sliders and choosers,
 * StartActivation fills them from the profile, and OnComponentEvent writes each change back. The
 * profile is the state they share. While the screen is shown, a profile load re-reads every widget
 * through OnProfileChanged, which StartActivation registers and Deactivated unregisters. The
 * rumble warning follows the profile through cWarning after every rumble or nudge-type change,
 * except in Japanese. Deactivated forces the profile to be written and reports the settings to
 * telemetry.
 */
#include "menu/screens/ControlsScreen.h"

#include "content/UserProfile.h"
#include "content/UserProfileHandler.h"
#include "gui/graphics/GameGUIJYAnim.h"
#include "gui/movie/GUIJYMovie.h"
#include "gui/movie/GUIJYMovieNode.h"
#include "gui/screens/GUINavigationLayout.h"
#include "menu/MenuTableGame.h"
#include "menu/layers/LOMScreenLayerHandler.h"
#include "menu/widgets/ButtonSet.h"
#include "menu/widgets/Chooser.h"
#include "menu/widgets/MenuButtonComponent.h"
#include "menu/widgets/Slider.h"
#include "menu/widgets/WidgetAnim.h"
#include "shell/Applet.h"
#include "telemetry/TelemetryStates.h"

// ---------------------------------------------------------------- shared

namespace ControlSettings {

bool WarningNeeded() {
  // The nudge type is read once so both comparisons see the same value. Rumble alone, or rumble
  // with a touch or swipe type, needs no warning.
  const std::int32_t type = userProfile.control_nudge();
  return userProfile.useRumble() && (type == kNudgeGyroAndTouch || type == kNudgeGyro);
}

void ApplyArmSensitivityToTable() {
  // Without a current table game nothing is applied, and the value lives only in the profile.
  if (cMenuTableGame* game = cMenuTableGame::Current())
    game->SetArmSensitivity(userProfile.control_armSensitivity());
}

void SetArmFromSlider(float slider) {
  // A slider at 0.8 stores 0.45 - 0.45 * 0.8 = 0.09. ArmSliderValue maps 0.09 back to 1 - 0.09 /
  // 0.45 = 0.8, so the two conversions stay inverse.
  userProfile.SetControl_armSensitivity(ArmStoredValue(slider));
  ApplyArmSensitivityToTable();
}

void ResetAll() {
  // Unlike cControlsScreen::ResetToDefault, this writes every setting whether or not a widget
  // shows it.
  userProfile.SetControl_nudgeSensitivity(kDefaultNudgeSensitivity);
  userProfile.setUseRumble(false);
  userProfile.SetControl_rumbleSensitivity(kDefaultRumbleSensitivity);
  userProfile.setControl_nudge(kDefaultNudgeType);
  userProfile.SetControl_armSensitivity(kDefaultArmSensitivity);
  ApplyArmSensitivityToTable();
}

void ReportStates() {
  // Sends the profile's current values, so a call after all edits, as in Deactivated, reports the
  // final state.
  PlatformLib::GameServerTelemetryStates::StateNudgeSensitivity()->Set(
      userProfile.control_nudgeSensitivity());
  PlatformLib::GameServerTelemetryStates::StateVibration()->Set(userProfile.useRumble());
  PlatformLib::GameServerTelemetryStates::StateVibrationStrength()->Set(
      userProfile.control_rumbleSensitivity());
  PlatformLib::GameServerTelemetryStates::StateNudgeType()->Set(
      static_cast<std::int32_t>(userProfile.control_nudge()));
}

void cWarning::Bind(const Jy::SharedPointer<cGUIJYMovie>& movie) {
  // Checks for a null movie or root, so Bind can run on a movie without a root. Without the node
  // the owner is invalidated, and Refresh and Hide do nothing.
  cGUIJYMovieNode* node = movie.get() != nullptr && movie->GetRoot() != nullptr
                              ? movie->GetRoot()->GetNode(Jy::PureString("Root.WarningAnim"))
                              : nullptr;
  if (node != nullptr)
    mAnim.Set(movie, node);
  else
    mAnim.Invalidate();
}

void cWarning::Refresh() {
  if (!mAnim.IsValid()) return;
  const bool needed = WarningNeeded();
  // A clip plays only when the state changes, so calling Refresh after every edit never restarts
  // the show or hide clip.
  if (needed == mShown) return;
  mShown = needed;
  WidgetAnim::Start(mAnim.AsAnim(), needed ? 0 : 1);
}

void cWarning::Hide() {
  // Clears mShown so that a later Refresh plays the show clip again while the warning is still
  // needed.
  if (!mAnim.IsValid() || !mShown) return;
  mShown = false;
  WidgetAnim::Start(mAnim.AsAnim(), 1);
}

}  // namespace ControlSettings

// ---------------------------------------------------------------- cControlsScreen

using namespace ControlSettings;

RTI_DEFINE_CLASS(cControlsScreen)
void cControlsScreen::InitClass(cClassRTIBase* rti, cControlsScreen*) {
  RTI_ADD_PARENT(rti, cDelayedActivationScreen);
}

cControlsScreen::cControlsScreen() = default;
cControlsScreen::~cControlsScreen() = default;

namespace {

// True only when the movie, its root and the named node all exist. OnInitialize uses it to decide
// which optional widgets to make.
bool MovieHas(const Jy::SharedPointer<cGUIJYMovie>& movie, const char* path) {
  return movie.get() != nullptr && movie->GetRoot() != nullptr &&
         movie->GetRoot()->GetNode(Jy::PureString(path)) != nullptr;
}

cGUISlider::sDescriptor SliderDescriptor() {
  cGUISlider::sDescriptor descriptor;
  // Buttons 5 and 6 step every slider by 0.01, so a full sweep from 0 to 1 takes 100 steps.
  descriptor.stepUpButton = 5;
  descriptor.stepDownButton = 6;
  descriptor.step = 0.01f;
  descriptor.endMargin = cControlsScreen::kSliderEndMargin;
  descriptor.touchFilter = 1;
  descriptor.reverse = 0;
  return descriptor;
}

cGUIChooserBase::sDescriptor ChooserDescriptor() {
  cGUIChooserBase::sDescriptor descriptor;
  // The same buttons 5 and 6 move a chooser to its next and previous option.
  descriptor.nextButton = 5;
  descriptor.prevButton = 6;
  return descriptor;
}

}  // namespace

cGUISlider* cControlsScreen::GetSlider(std::int32_t id) const {
  // FindComponent is checked first, so an id whose widget was never made returns null. The
  // dynamic_cast also returns null when the id belongs to another kind of component.
  if (mComponents == nullptr || mComponents->FindComponent(id) < 0) return nullptr;
  return dynamic_cast<cGUISlider*>(mComponents->GetComponent(id));
}

cGUIChooser* cControlsScreen::GetChooser(std::int32_t id) const {
  if (mComponents == nullptr || mComponents->FindComponent(id) < 0) return nullptr;
  return dynamic_cast<cGUIChooser*>(mComponents->GetComponent(id));
}

void cControlsScreen::OnInitialize(Jy::LoadRepository&) {
  // Without a screen or component group no widget is made, and every later GetSlider and
  // GetChooser returns null.
  if (mScreen == nullptr || mComponents == nullptr) return;
  const Jy::SharedPointer<cGUIJYMovie> movie = mScreen->GetMovie();
  if (MovieHas(movie, "Root.Controls.NudgeType")) {
    auto* type = new cGUIChooser(mComponents, movie, Jy::PureString("Root.Controls.NudgeType"),
                                 ChooserDescriptor(), kNudgeType, kWidgetDelay);
    // Each option's data is a profile nudge type, so the index differs from the type: swipe is
    // index 0, touch 1, gyro and touch 2.
    type->AddOption(Jy::PureString("OPTION_NUDGE_SWIPE"), kNudgeSwipe);
    type->AddOption(Jy::PureString("OPTION_NUDGE_TOUCH"), kNudgeTouch);
    type->AddOption(Jy::PureString("NUDGE_GYRO_AND_TOUCH"), kNudgeGyroAndTouch);
  }
  // The nudge slider is made whatever the movie holds, because the navigation links below and
  // OnPostInitialize rely on it.
  auto* nudge = new cGUISlider(mComponents, movie, Jy::PureString("Root.Controls.Nudge"), SliderDescriptor(),
                               kNudge, kWidgetDelay);
  if (MovieHas(movie, "Root.Controls.Rumble"))
    new cGUISlider(mComponents, movie, Jy::PureString("Root.Controls.Rumble"), SliderDescriptor(), kRumble,
                   kWidgetDelay);
  if (MovieHas(movie, "Root.Controls.ArmSensitivity"))
    new cGUISlider(mComponents, movie, Jy::PureString("Root.Controls.ArmSensitivity"), SliderDescriptor(),
                   kArm, kWidgetDelay);
  if (MovieHas(movie, "Root.Controls.RumbleChooser")) {
    auto* rumble = new cGUIChooser(mComponents, movie, Jy::PureString("Root.Controls.RumbleChooser"),
                                   ChooserDescriptor(), kRumbleChooser, kWidgetDelay);
    // Index 0 means rumble off and index 1 means on, which matches the useRumble tests in
    // StartActivation and OnComponentEvent.
    rumble->AddOption(Jy::PureString("FUNCTION_DISABLED"), 0);
    rumble->AddOption(Jy::PureString("FUNCTION_ENABLED"), 1);
  }
  // Set before the reset button is made, because the button receives the clip area's address.
  // SetupNodes sets it again later.
  mClipArea.Set(movie, Jy::PureString("Root.Controls.ClipArea"));
  auto* reset = new cMenuButtonComponent(mComponents, movie, Jy::PureString("Root.Controls.Default"),
                                         kDefault, kDefaultDelay, &mClipArea, true);
  // Slider, reset and Home in a closed column; Back leads to the reset;
  // Home and Back side by side.
  if (mNavigation != nullptr) {
    GUI::cGUINavigationNode* slider = &nudge->GetNavNode();
    GUI::cGUINavigationNode* button = &reset->GetNavNode();
    mNavigation->SetVLink(slider, button);
    mNavigation->SetVLink(button, &GetHomeNode());
    mNavigation->SetVLink(&GetHomeNode(), slider);
    mNavigation->SetVLink(&GetBackNode(), button);
    mNavigation->SetVLink(button, &GetBackNode());
    mNavigation->SetHLink(&GetHomeNode(), &GetBackNode());
    mNavigation->SetHLink(&GetBackNode(), &GetHomeNode());
  }
  if (MovieHas(movie, "Root.Controller.ArrowLeft"))
    new cPressableGUIButton(mComponents, movie, Jy::PureString("Root.Controller.ArrowLeft"), kArrowLeft,
                            kArrowDelay);
  if (MovieHas(movie, "Root.Controller.ArrowRight"))
    new cPressableGUIButton(mComponents, movie, Jy::PureString("Root.Controller.ArrowRight"), kArrowRight,
                            kArrowDelay);
  // Called after every widget exists, so each one is registered for touch.
  mScreen->AutoRegisterTouchableComponents(true);
}

void cControlsScreen::OnPostInitialize() {
  // The base call joins Home and Back and makes one of them mFirst. Overriding mFirst afterwards
  // gives the slider the first focus.
  cDelayedActivationScreen::OnPostInitialize();
  // The nudge slider holds the first focus, before the chrome's nodes.
  if (cGUISlider* nudge = GetSlider(kNudge); nudge != nullptr && mNavigation != nullptr)
    mNavigation->mFirst = &nudge->GetNavNode();
}

void cControlsScreen::SetupNodes() {
  if (mScreen == nullptr) return;
  const Jy::SharedPointer<cGUIJYMovie> movie = mScreen->GetMovie();
  // SetupNodes runs from the base OnPostInitialize, so these bindings happen after OnInitialize
  // has made the widgets.
  mAnim.Set(movie, Jy::PureString("Root.Anim"));
  mClipArea.Set(movie, Jy::PureString("Root.Controls.ClipArea"));
  mWarning.Bind(movie);
}

// The applet's language is compared on every call, so a language change takes effect at the next
// refresh.
bool cControlsScreen::IsJapanese() const { return gApplet.GetLanguage() == Jy::PureString("jap"); }

void cControlsScreen::StartActivation() {
  ActivateButtonLayer();
  if (cGameGUIJYAnim* anim = mAnim.AsAnim()) {
    // Jumps the "in" clip to its end and stops it, so the screen appears already in place without
    // playing the intro. Without an "in" clip the animation is left as it is.
    const std::int32_t in = anim->FindClip(Jy::PureString("in"));
    if (in >= 0) {
      anim->ActivateClip(in);
      anim->SetPlaying(false);
      anim->SetTime(anim->GetToTime());
    }
    // Invalidating the root's world matrix makes the jumped pose show up.
    if (mScreen != nullptr && mScreen->GetMovie().get() != nullptr &&
        mScreen->GetMovie()->GetRoot() != nullptr)
      mScreen->GetMovie()->GetRoot()->InvalidateWorldMatrix();
  }
  if (cGUISlider* nudge = GetSlider(kNudge)) nudge->SetValue(userProfile.control_nudgeSensitivity());
  if (cGUISlider* rumble = GetSlider(kRumble)) rumble->SetValue(userProfile.control_rumbleSensitivity());
  // The arm slider shows the inverse of the stored value: a stored 0.05 shows 1 - 0.05 / 0.45,
  // about 0.89.
  if (cGUISlider* arm = GetSlider(kArm)) arm->SetValue(ArmSliderValue(userProfile.control_armSensitivity()));
  if (cGUIChooser* chooser = GetChooser(kRumbleChooser)) {
    chooser->SetSelected(userProfile.useRumble() ? 1 : 0);
    chooser->Enable();
    // The strength slider is enabled or disabled only when the rumble chooser exists; otherwise it
    // keeps the state it was made with.
    if (cGUISlider* rumble = GetSlider(kRumble)) {
      if (userProfile.useRumble())
        rumble->Enable();
      else
        rumble->Disable();
    }
  }
  RefreshNudgeType();
  // Registered on every activation and unregistered in Deactivated, so a profile loaded while the
  // screen is shown refreshes the widgets.
  if (cUserProfileHandler* handler = cUserProfileHandler::Find())
    mProfileChanged.Register(
        handler->profileLoaded,
        PlatformLib::EventHandler<void()>::DelegateType::create<cControlsScreen,
                                                                &cControlsScreen::OnProfileChanged>(*this));
  // RefreshNudgeType has already refreshed the warning, so this second call finds no change and
  // plays no clip.
  RefreshWarning();
}

void cControlsScreen::ShowNudgeTitleFor(std::int32_t type) {
  if (cGUIChooser* chooser = GetChooser(kNudgeType))
    chooser->SetTopTextVisibility(type == kNudgeGyroAndTouch && userProfile.useRumble());
}

void cControlsScreen::RefreshNudgeType() {
  if (cGUIChooser* chooser = GetChooser(kNudgeType)) {
    const std::int32_t type = userProfile.control_nudge();
    // Here the title shows for any type other than touch and swipe, and rumble is not checked.
    chooser->SetTopTextVisibility(type != kNudgeTouch && type != kNudgeSwipe);
    // Maps the profile's type to the chooser index. Any type other than touch or swipe, kNudgeGyro
    // included, selects index 2.
    chooser->SetSelected(type == kNudgeTouch ? 1 : (type == kNudgeSwipe ? 0 : 2));
  }
  RefreshWarning();
}

void cControlsScreen::OnProfileChanged() {
  // Unlike StartActivation, this does not enable or disable the strength slider when rumble
  // changes.
  if (cGUISlider* nudge = GetSlider(kNudge)) nudge->SetValue(userProfile.control_nudgeSensitivity());
  RefreshNudgeType();
  if (cGUISlider* rumble = GetSlider(kRumble)) rumble->SetValue(userProfile.control_rumbleSensitivity());
  if (cGUISlider* arm = GetSlider(kArm)) arm->SetValue(ArmSliderValue(userProfile.control_armSensitivity()));
  if (cGUIChooser* chooser = GetChooser(kRumbleChooser))
    chooser->SetSelected(userProfile.useRumble() ? 1 : 0);
}

void cControlsScreen::RefreshWarning() {
  // In Japanese the warning is never refreshed, and Deactivate never hides it either.
  if (IsJapanese()) return;
  mWarning.Refresh();
}

void cControlsScreen::ResetToDefault() {
  // Only the nudge sensitivity is reset every time. Each other setting is reset only when its
  // widget exists, so a movie without the rumble chooser keeps the player's rumble choice.
  userProfile.SetControl_nudgeSensitivity(kDefaultNudgeSensitivity);
  if (cGUISlider* nudge = GetSlider(kNudge)) nudge->SetValue(kDefaultNudgeSensitivity);
  if (cGUIChooser* chooser = GetChooser(kRumbleChooser)) {
    userProfile.setUseRumble(false);
    chooser->SetSelected(0);
  }
  if (cGUISlider* rumble = GetSlider(kRumble)) {
    userProfile.SetControl_rumbleSensitivity(kDefaultRumbleSensitivity);
    rumble->SetValue(kDefaultRumbleSensitivity);
  }
  if (cGUISlider* arm = GetSlider(kArm)) {
    userProfile.SetControl_armSensitivity(kDefaultArmSensitivity);
    arm->SetValue(ArmSliderValue(kDefaultArmSensitivity));
    // The new flipper value also goes to a running table, as SetArmFromSlider does for slider
    // edits.
    ApplyArmSensitivityToTable();
  }
  if (cGUIChooser* chooser = GetChooser(kNudgeType)) {
    userProfile.setControl_nudge(kDefaultNudgeType);
    // Index 0 is swipe, which matches kDefaultNudgeType.
    chooser->SetSelected(0);
  }
  ShowNudgeTitleFor(userProfile.control_nudge());
  RefreshWarning();
}

void cControlsScreen::OnComponentEvent(std::int32_t event, std::int32_t componentId) {
  // Events 0 and 4 both count as a click for the choosers and the reset button. The sliders store
  // their value only on event 4.
  const bool clicked = event == 0 || event == 4;
  switch (componentId) {
    case kNudge:
      if (event == 4)
        if (cGUISlider* slider = GetSlider(kNudge))
          userProfile.SetControl_nudgeSensitivity(slider->GetValue());
      return;
    case kRumble:
      if (event == 4)
        if (cGUISlider* slider = GetSlider(kRumble))
          userProfile.SetControl_rumbleSensitivity(slider->GetValue());
      return;
    case kArm:
      if (event == 4)
        if (cGUISlider* slider = GetSlider(kArm)) SetArmFromSlider(slider->GetValue());
      return;
    case kRumbleChooser: {
      cGUIChooser* chooser = GetChooser(kRumbleChooser);
      if (!clicked || chooser == nullptr) return;
      const bool on = chooser->GetSelected() == 1;
      userProfile.setUseRumble(on);
      if (cGUISlider* rumble = GetSlider(kRumble)) {
        if (on)
          rumble->Enable();
        else
          rumble->Disable();
      }
      ShowNudgeTitleFor(userProfile.control_nudge());
      RefreshWarning();
      return;
    }
    case kNudgeType: {
      cGUIChooser* chooser = GetChooser(kNudgeType);
      if (!clicked || chooser == nullptr) return;
      const std::int32_t selected = chooser->GetSelected();
      // The index is checked against the option count, so a selection out of range writes nothing.
      if (selected < 0 || selected >= chooser->mOptions.count) return;
      // Stores the option's data, which is a nudge type, not the chooser index.
      userProfile.setControl_nudge(chooser->mOptions[selected].data);
      ShowNudgeTitleFor(userProfile.control_nudge());
      RefreshWarning();
      return;
    }
    case kDefault:
      if (clicked) ResetToDefault();
      return;
    default:
      return;
  }
}

void cControlsScreen::Deactivate(std::int32_t flags) {
  // The base records the flags first, then the warning's hide clip plays as the screen leaves.
  cDelayedActivationScreen::Deactivate(flags);
  if (!IsJapanese()) mWarning.Hide();
}

void cControlsScreen::Deactivated() {
  // Forces the profile write so every edit made since activation is saved when the screen leaves.
  userProfile.forceWrite(true);
  cDelayedActivationScreen::Deactivated();
  // Unregistered so that a profile load after the screen has gone no longer calls
  // OnProfileChanged.
  mProfileChanged.Unregister();
  ReportStates();
}
