/*
 * Registers the audio settings screen and its menu interface with the class registry. Each volume
 * setter writes the profile first and then passes the value the profile read back to the sound
 * manager, so the sliders act on the sound manager at once. Sample functions play one sound at the
 * matching volume, and focus callbacks switch the button layer. Activation unmutes the music,
 * activates the base and follows the profile link. Deactivation saves unless it is a reactivation,
 * then stops following.
 */
#include "menu/screens/AudioSettingsScreen.h"

#include "content/UserProfile.h"
#include "menu/GUISFX.h"
#include "sound/BackgroundMusicHandler.h"
#include "sound/SfxManager.h"

RTI_DEFINE_CLASS(cAudioSettingsScreenInterface)
void cAudioSettingsScreenInterface::InitClass(cClassRTIBase* rti, cAudioSettingsScreenInterface*) {
  RTI_ADD_PARENT(rti, cGUIMenuInterface);
  rti->AddInterface(new cInterfaceDefinitionBase(&cAudioSettingsScreen::s_ClassRTI,
                                                 &tGUIMenuInterface<cAudioSettingsScreen>::ScreenOf),
                    false);
}

RTI_DEFINE_CLASS(cAudioSettingsScreen)
void cAudioSettingsScreen::InitClass(cClassRTIBase* rti, cAudioSettingsScreen*) {
  RTI_ADD_PARENT(rti, cMenuScreen);
  RTI_ADD_ACCESSOR_PROPERTY(rti, cAudioSettingsScreen, "SFXVolume", SetSFXVolume, GetSFXVolume);
  RTI_ADD_ACCESSOR_PROPERTY(rti, cAudioSettingsScreen, "PhysicalSFXVolume", SetPhysicalSFXVolume,
                            GetPhysicalSFXVolume);
  RTI_ADD_ACCESSOR_PROPERTY(rti, cAudioSettingsScreen, "MusicVolume", SetMusicVolume, GetMusicVolume);
  RTI_ADD_FUNCTION(rti, cAudioSettingsScreen, "PlaySFXSample", PlaySFXSample);
  RTI_ADD_FUNCTION(rti, cAudioSettingsScreen, "PlayPhysicalSFXSample", PlayPhysicalSFXSample);
  RTI_ADD_FUNCTION(rti, cAudioSettingsScreen, "OnSliderFocused", OnSliderFocused);
  RTI_ADD_FUNCTION(rti, cAudioSettingsScreen, "OnResetFocused", OnResetFocused);
  RTI_ADD_FUNCTION(rti, cAudioSettingsScreen, "OnResetToDefault", OnResetToDefault);
}

cAudioSettingsScreen::cAudioSettingsScreen() = default;

cAudioSettingsScreen::~cAudioSettingsScreen() = default;

void cAudioSettingsScreen::ApplyVolume(std::int32_t type, float volume) {
  // An exact float compare; setVolume is called only when the stored value differs.
  if (sfxManager.getVolume(type) != volume) sfxManager.setVolume(type, volume);
}

// The profile clamps a volume to 0..1; the sound manager gets what it kept.
float cAudioSettingsScreen::GetSFXVolume() const { return userProfile.sfxVolume(); }
void cAudioSettingsScreen::SetSFXVolume(float volume) {
  userProfile.setSfxVolume(volume);
  ApplyVolume(kEffects, userProfile.sfxVolume());
}

float cAudioSettingsScreen::GetPhysicalSFXVolume() const { return userProfile.physicalSfxVolume(); }
void cAudioSettingsScreen::SetPhysicalSFXVolume(float volume) {
  userProfile.setPhysicalSfxVolume(volume);
  ApplyVolume(kTableSounds, userProfile.physicalSfxVolume());
}

float cAudioSettingsScreen::GetMusicVolume() const { return userProfile.musicVolume(); }
void cAudioSettingsScreen::SetMusicVolume(float volume) {
  userProfile.setMusicVolume(volume);
  ApplyVolume(kMusic, userProfile.musicVolume());
}

void cAudioSettingsScreen::PlaySFXSample(std::int32_t) {
  // The sample for the effects slider is the menu press sound in the GUI sound set.
  gGUISFX.PlaySFX(gGUISFX.GetSlot(cGUISFX::SlotPress));
}

void cAudioSettingsScreen::PlayPhysicalSFXSample(std::int32_t) {
  // A table sound at the table-sound volume; the handle is let go at once.
  SfxInstance voice = sfxManager.play(gGUISFX.GetSlot(cGUISFX::SlotSlingshot), 1.0f, kTableSounds, false);
  voice.release();
}

// A focused slider activates the slider button set (which is empty), while the reset entry calls
// ActivateButtonLayer with no set.
void cAudioSettingsScreen::OnSliderFocused(std::int32_t) { ActivateButtonLayer(mSliderButtons); }

void cAudioSettingsScreen::OnResetFocused(std::int32_t) { ActivateButtonLayer(); }

void cAudioSettingsScreen::OnResetToDefault(std::int32_t) {
  // The volumes are reset in the profile and passed on to the sound manager, and the menu set is
  // refreshed so the sliders show them. The profile itself is saved only on deactivation.
  userProfile.setDefaultVolumes();
  ApplyVolume(kEffects, userProfile.sfxVolume());
  ApplyVolume(kTableSounds, userProfile.physicalSfxVolume());
  ApplyVolume(kMusic, userProfile.musicVolume());
  cSettingsProfileLink::Refresh(*this);
}

void cAudioSettingsScreen::StartActivation() {
  // The music may have been silenced by something else.
  cBackgroundMusicHandler::UnmuteMusic();
  // The base activation follows the unmute, and following the profile link comes after both.
  cMenuScreen::StartActivation();
  mProfile.Follow(*this);
}

void cAudioSettingsScreen::Deactivated() {
  // A temporary hide (reactivation) keeps the changes without saving; every other deactivation
  // saves and applies.
  if (GetActivationFlags() != kReactivation) cSettingsProfileLink::SaveAndApply();
  cMenuScreen::Deactivated();
  // The link stops following only after the base deactivation.
  mProfile.Stop();
}

// Referencing both class objects lets a call to this function pull this file's registrations into
// the link.
void EnsureAudioSettingsScreenLinked() {
  (void)&cAudioSettingsScreen::s_ClassRTI;
  (void)&cAudioSettingsScreenInterface::s_ClassRTI;
}
