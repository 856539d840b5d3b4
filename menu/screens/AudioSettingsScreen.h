#pragma once

#include <cstdint>

#include "menu/screens/MenuScreen.h"
#include "menu/screens/SettingsProfileLink.h"

class cAudioSettingsScreen;

// "cAudioSettingsScreenInterface": the menu interface that reaches the
// audio settings screen's properties and functions.
class cAudioSettingsScreenInterface : public tGUIMenuInterface<cAudioSettingsScreen> {
  RTI_DECLARE_CLASS(cAudioSettingsScreenInterface)

 public:
  cAudioSettingsScreenInterface() = default;
};

// The volumes of the menu and table effects and of the music. The sliders
// act on the sound manager at once, so a change is heard while the slider
// moves; the profile is saved when the screen closes (not across a
// temporary hide, code 255).
//
//   AudioSettingsScreen = { Handler = { Class = cAudioSettingsScreen
//       CustomInterface = cAudioSettingsScreenInterface  MenuSet = { ... } }  Movie = "settings_screen.cfg" }
//
// Main thread only.
class cAudioSettingsScreen : public cMenuScreen {
  RTI_DECLARE_CLASS(cAudioSettingsScreen)

 public:
  cAudioSettingsScreen();
  ~cAudioSettingsScreen() override;

  void StartActivation() override;
  void Deactivated() override;

  // Volume types of the sound manager.
  static constexpr std::int32_t kEffects = 0;
  static constexpr std::int32_t kTableSounds = 1;
  static constexpr std::int32_t kMusic = 2;

  float GetSFXVolume() const;
  void SetSFXVolume(float volume);
  float GetPhysicalSFXVolume() const;
  void SetPhysicalSFXVolume(float volume);
  float GetMusicVolume() const;
  void SetMusicVolume(float volume);

  // ---- script functions (their argument is not used)
  void PlaySFXSample(std::int32_t unused);
  void PlayPhysicalSFXSample(std::int32_t unused);
  void OnSliderFocused(std::int32_t unused);
  void OnResetFocused(std::int32_t unused);
  void OnResetToDefault(std::int32_t unused);

  cButtonLayer::cButtonSet& GetSliderButtonSet() { return mSliderButtons; }
  const cSettingsProfileLink& GetProfileLink() const { return mProfile; }

 private:
  // Stores the profile's value for the type in the sound manager unless it
  // already holds it.
  static void ApplyVolume(std::int32_t type, float volume);

  // Shown while a slider has the focus; empty.
  cButtonLayer::cButtonSet mSliderButtons;
  cSettingsProfileLink mProfile;
};
