#pragma once

#include <cstdint>

#include "jy/core/String.h"
#include "menu/screens/MenuScreen.h"
#include "menu/screens/SettingsProfileLink.h"

class cAFXSettingScreen;
class cGUIChooserBase;

// "cAFXSettingScreenInterface": the menu interface that reaches the arcade
// effects screen's properties and functions.
class cAFXSettingScreenInterface : public tGUIMenuInterface<cAFXSettingScreen> {
  RTI_DECLARE_CLASS(cAFXSettingScreenInterface)

 public:
  cAFXSettingScreenInterface() = default;
};

// The arcade effects: the score popups' two thresholds, the ball trail and
// (with "SetIGC") the competition notices. The options edit working copies
// read from the profile when the screen starts; they are stored and saved
// when it closes, and dropped across a temporary hide (code 255). The
// running table takes them at once.
//
//   AFXSettingScreen = { Handler = { Class = cAFXSettingScreen  SetIGC = 1
//       CustomInterface = cAFXSettingScreenInterface  MenuSet = { ...
//         { Class = cGUIMenuChooser  Target = cAFXSettingScreen  Property = PopupScore
//           StepCallback = OnPopupScoreStep  NumericOptions = [ 0 1 1000 ... ] } ... } } }
//
// Main thread only.
class cAFXSettingScreen : public cMenuScreen {
  RTI_DECLARE_CLASS(cAFXSettingScreen)

 public:
  // How the profile keeps "no major popups".
  static constexpr std::int32_t kStoredNoMajor = 0x7FFFFFFF;

  cAFXSettingScreen();
  ~cAFXSettingScreen() override;

  void StartActivation() override;
  void Deactivated() override;

  // The working copies from the profile; loaded afterwards.
  void LoadFromProfile();
  // Stores the working copies in the profile and saves it, only while
  // loaded; not loaded afterwards either way.
  void SaveToProfile();

  // ---- script functions
  // Chooser steps: the index of the option the step lands on.
  std::int32_t OnPopupScoreStep(std::int32_t index, std::int32_t step, cGUIChooserBase* chooser);
  std::int32_t OnMajorPopupScoreStep(std::int32_t index, std::int32_t step, cGUIChooserBase* chooser);
  bool IsMajorPopupScoreDisabled(const Jy::PureString& /*unused*/) const { return mPopupScore == 0; }
  void OnResetToDefault(std::int32_t unused);

  bool IsLoaded() const { return mLoaded; }
  const cSettingsProfileLink& GetProfileLink() const { return mProfile; }

  // Properties, in registration order. 0 means off for both thresholds.
  std::int32_t mPopupScore = 0;
  std::int32_t mPopupScoreMajor = 0;
  std::int32_t mBallTrail = 0;
  std::int32_t mIGC = 0;
  bool mSetIGC = false;

 private:
  void RefreshSet() { cSettingsProfileLink::Refresh(*this); }

  bool mLoaded = false;
  cSettingsProfileLink mProfile;
};
