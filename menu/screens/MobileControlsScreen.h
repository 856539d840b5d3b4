#pragma once

#include <cstdint>

#include "jy/core/String.h"
#include "menu/screens/ControlsScreen.h"
#include "menu/screens/MenuScreen.h"

// The touch-control settings as a data-driven menu: the menu set's options
// read and write this screen's properties and ask its functions; nothing is
// kept here, every value lives in the profile. The options reach the screen
// through its menu interface, cMobileControlsScreenInterface.
//
//   ControlsScreen = {
//     Handler = { Class = cMobileControlsScreen  CustomInterface = "cMobileControlsScreenInterface"
//                 MenuSet = { ... Target = "cMobileControlsScreen"  Property = "NudgeType" ... } }
//     Movie = "controls_screen.cfg" }
class cMobileControlsScreen : public cMenuScreen {
  RTI_DECLARE_CLASS(cMobileControlsScreen)

 public:
  cMobileControlsScreen();
  ~cMobileControlsScreen() override;

  void SetupNodes() override;
  void StartActivation() override;
  void Deactivate(std::int32_t flags) override;
  void Deactivated() override;

  // ---- the options' properties
  std::int32_t GetNudgeType() const;
  void SetNudgeType(std::int32_t type);
  float GetNudgeSensitivity() const;
  void SetNudgeSensitivity(float value);
  // The slider's value, 1 - a / 0.45 of the stored a.
  float GetArmSensitivity() const;
  void SetArmSensitivity(float value);
  std::int32_t GetRumbleState() const;
  void SetRumbleState(std::int32_t state);
  float GetRumbleSensitivity() const;
  void SetRumbleSensitivity(float value);

  // ---- the options' functions (the asking option's name is not used)
  bool IsNudgeSensitivityDisabled(const Jy::PureString& option);
  bool IsArmSensitivityDisabled(const Jy::PureString& option);
  bool IsRumbleDisabled(const Jy::PureString& option);
  bool IsVibratorNotAvailable(const Jy::PureString& option);
  void OnResetToDefault(std::int32_t unused);

  const ControlSettings::cWarning& GetWarning() const { return mWarning; }

 private:
  void RefreshMenu();

  ControlSettings::cWarning mWarning;
};

// "cMobileControlsScreenInterface": the controls menu's interface; an
// option naming "cMobileControlsScreen" as its Target reaches the screen's
// properties and functions.
class cMobileControlsScreenInterface : public tGUIMenuInterface<cMobileControlsScreen> {
  RTI_DECLARE_CLASS(cMobileControlsScreenInterface)

 public:
  cMobileControlsScreenInterface() = default;
  explicit cMobileControlsScreenInterface(cMobileControlsScreen* screen)
      : tGUIMenuInterface<cMobileControlsScreen>(screen) {}
};

// Links the controls screens' registrations into a program that names them
// only in data.
void EnsureControlsScreensLinked();
