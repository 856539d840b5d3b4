/*
 * Registers the touch-controls screen and its menu interface with the RTI, so that menu options
 * naming them in data can reach the screen's properties and functions by string. Every property
 * reads or writes the user profile directly; the screen keeps no setting of its own. Setters whose
 * value changes which options are enabled refresh the menu set and the warning afterwards. The
 * warning is bound after the base has set up the nodes, refreshed on activation, hidden on
 * deactivation, and the profile is force-written once the screen has deactivated.
 */
#include "menu/screens/MobileControlsScreen.h"

#include "content/UserProfile.h"

using namespace ControlSettings;

// Taking the address of each class's RTI object keeps those registrations linked in, because data
// names these classes only as strings.
void EnsureControlsScreensLinked() {
  (void)&cControlsScreen::s_ClassRTI;
  (void)&cMobileControlsScreen::s_ClassRTI;
  (void)&cMobileControlsScreenInterface::s_ClassRTI;
}

RTI_DEFINE_CLASS(cMobileControlsScreenInterface)
void cMobileControlsScreenInterface::InitClass(cClassRTIBase* rti, cMobileControlsScreenInterface*) {
  RTI_ADD_PARENT(rti, cGUIMenuInterface);
  // The interface definition uses ScreenOf to turn an interface object into its screen, so an
  // option whose Target is cMobileControlsScreen reaches the properties and functions registered
  // below.
  rti->AddInterface(new cInterfaceDefinitionBase(&cMobileControlsScreen::s_ClassRTI,
                                                 &tGUIMenuInterface<cMobileControlsScreen>::ScreenOf),
                    false);
}

RTI_DEFINE_CLASS(cMobileControlsScreen)
void cMobileControlsScreen::InitClass(cClassRTIBase* rti, cMobileControlsScreen*) {
  RTI_ADD_PARENT(rti, cMenuScreen);
  // These strings are the Property names the menu set's options use; each getter and setter pair
  // goes straight to the profile.
  RTI_ADD_ACCESSOR_PROPERTY(rti, cMobileControlsScreen, "NudgeType", SetNudgeType, GetNudgeType);
  RTI_ADD_ACCESSOR_PROPERTY(rti, cMobileControlsScreen, "NudgeSensitivity", SetNudgeSensitivity,
                            GetNudgeSensitivity);
  RTI_ADD_ACCESSOR_PROPERTY(rti, cMobileControlsScreen, "ArmSensitivity", SetArmSensitivity,
                            GetArmSensitivity);
  RTI_ADD_ACCESSOR_PROPERTY(rti, cMobileControlsScreen, "RumbleState", SetRumbleState, GetRumbleState);
  RTI_ADD_ACCESSOR_PROPERTY(rti, cMobileControlsScreen, "RumbleSensitivity", SetRumbleSensitivity,
                            GetRumbleSensitivity);
  RTI_ADD_FUNCTION(rti, cMobileControlsScreen, "IsNudgeSensitivityDisabled", IsNudgeSensitivityDisabled);
  RTI_ADD_FUNCTION(rti, cMobileControlsScreen, "IsArmSensitivityDisabled", IsArmSensitivityDisabled);
  RTI_ADD_FUNCTION(rti, cMobileControlsScreen, "IsRumbleDisabled", IsRumbleDisabled);
  RTI_ADD_FUNCTION(rti, cMobileControlsScreen, "IsVibratorNotAvailable", IsVibratorNotAvailable);
  RTI_ADD_FUNCTION(rti, cMobileControlsScreen, "OnResetToDefault", OnResetToDefault);
}

cMobileControlsScreen::cMobileControlsScreen() = default;
cMobileControlsScreen::~cMobileControlsScreen() = default;

void cMobileControlsScreen::SetupNodes() {
  cMenuScreen::SetupNodes();
  // Runs after the base's node setup, and only when a screen exists, so the warning binds to the
  // movie the base has already prepared.
  if (mScreen != nullptr) mWarning.Bind(mScreen->GetMovie());
}

void cMobileControlsScreen::RefreshMenu() {
  if (mMenuSet != nullptr) mMenuSet->Refresh();
  mWarning.Refresh();
}

void cMobileControlsScreen::StartActivation() {
  cMenuScreen::StartActivation();
  RefreshMenu();
}

void cMobileControlsScreen::Deactivate(std::int32_t flags) {
  // The base deactivation runs first; the warning is hidden after it.
  cDelayedActivationScreen::Deactivate(flags);
  mWarning.Hide();
}

void cMobileControlsScreen::Deactivated() {
  // The profile is force-written on every deactivation except one whose activation flags equal
  // kReactivation.
  if (GetActivationFlags() != kReactivation) userProfile.forceWrite(true);
  cDelayedActivationScreen::Deactivated();
}

std::int32_t cMobileControlsScreen::GetNudgeType() const { return userProfile.control_nudge(); }

void cMobileControlsScreen::SetNudgeType(std::int32_t type) {
  userProfile.setControl_nudge(type);
  // The nudge type decides IsNudgeSensitivityDisabled, so the menu is refreshed to re-evaluate
  // that option; the sensitivity setters change no enabled state and do not refresh.
  RefreshMenu();
}

float cMobileControlsScreen::GetNudgeSensitivity() const { return userProfile.control_nudgeSensitivity(); }

void cMobileControlsScreen::SetNudgeSensitivity(float value) {
  userProfile.SetControl_nudgeSensitivity(value);
}

float cMobileControlsScreen::GetArmSensitivity() const {
  // The slider shows ArmSliderValue of the stored value, and the setter passes the raw slider
  // value to SetArmFromSlider, so the slider and the profile do not hold the same number.
  return ArmSliderValue(userProfile.control_armSensitivity());
}

void cMobileControlsScreen::SetArmSensitivity(float value) { SetArmFromSlider(value); }

std::int32_t cMobileControlsScreen::GetRumbleState() const { return userProfile.useRumble() ? 1 : 0; }

void cMobileControlsScreen::SetRumbleState(std::int32_t state) {
  // Only state 1 turns rumble on; any other value, such as 2, turns it off. The refresh is needed
  // because IsRumbleDisabled reads the same flag.
  userProfile.setUseRumble(state == 1);
  RefreshMenu();
}

float cMobileControlsScreen::GetRumbleSensitivity() const { return userProfile.control_rumbleSensitivity(); }

void cMobileControlsScreen::SetRumbleSensitivity(float value) {
  userProfile.SetControl_rumbleSensitivity(value);
}

bool cMobileControlsScreen::IsNudgeSensitivityDisabled(const Jy::PureString&) {
  // The sensitivity option is disabled exactly when nudging is by touch.
  return userProfile.control_nudge() == kNudgeTouch;
}

bool cMobileControlsScreen::IsArmSensitivityDisabled(const Jy::PureString&) { return false; }

bool cMobileControlsScreen::IsRumbleDisabled(const Jy::PureString&) { return !userProfile.useRumble(); }

bool cMobileControlsScreen::IsVibratorNotAvailable(const Jy::PureString&) { return false; }

void cMobileControlsScreen::OnResetToDefault(std::int32_t) {
  // After ResetAll the refresh makes every option re-read the profile's defaults.
  ResetAll();
  RefreshMenu();
}
