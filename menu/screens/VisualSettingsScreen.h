#pragma once

#include <cstdint>

#include "jy/core/String.h"
#include "menu/screens/MenuScreen.h"
#include "menu/screens/SettingsProfileLink.h"

class cPSP2VisualSettingsScreen;

// "cPSP2VisualSettingsScreenInterface": the menu interface that reaches the
// visual settings screen's properties and functions.
class cPSP2VisualSettingsScreenInterface : public tGUIMenuInterface<cPSP2VisualSettingsScreen> {
  RTI_DECLARE_CLASS(cPSP2VisualSettingsScreenInterface)

 public:
  cPSP2VisualSettingsScreenInterface() = default;
};

// The dot-matrix display's size (a field of the profile's HUD layout code)
// and the screen orientation. The profile is saved when the screen closes
// (not across a temporary hide, code 255). Main thread only.
class cPSP2VisualSettingsScreen : public cMenuScreen {
  RTI_DECLARE_CLASS(cPSP2VisualSettingsScreen)

 public:
  // The size field of the HUD layout code: bits 3-4.
  static constexpr std::int32_t kDMSizeShift = 3;
  static constexpr std::int32_t kDMSizeMask = 3 << kDMSizeShift;

  cPSP2VisualSettingsScreen();
  ~cPSP2VisualSettingsScreen() override;

  void StartActivation() override;
  void Deactivated() override;

  // 0 (no display) to 3; on a notched screen every shown size reads as 3.
  std::int32_t GetDMSize() const;
  // Only the size bits of the layout code change; a size outside 0..3 is
  // cut to its two bits.
  void SetDMSize(std::int32_t size);
  std::int32_t GetScreenOrientation() const;
  void SetScreenOrientation(std::int32_t orientation);
  // Means nothing on this platform: kept while the program runs and read
  // back.
  std::int32_t GetGFXQuality() const { return mGFXQuality; }
  void SetGFXQuality(std::int32_t quality) { mGFXQuality = quality; }
  // The display follows the table's light; there is no choice.
  std::int32_t GetDayNight() const { return 0; }
  void SetDayNight(std::int32_t) {}

  // ---- script functions
  void OnResetToDefault(std::int32_t unused);
  bool ScriptIsPauseMenu(const Jy::PureString& /*unused*/) const { return IsPauseMenu(); }
  bool IsIphoneXMode() const;

  const cSettingsProfileLink& GetProfileLink() const { return mProfile; }

 private:
  cSettingsProfileLink mProfile;
  std::int32_t mGFXQuality = 0;
};
