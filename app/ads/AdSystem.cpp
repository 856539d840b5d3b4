#include "app/ads/AdSystem.h"

namespace {

// Awaits userProfile (content catalogue): musicVolume, sfxVolume and their setters.
float profileMusicVolume() { return 0.0f; }
float profileSfxVolume() { return 0.0f; }
void setProfileMusicVolume(float volume) { (void)volume; }
void setProfileSfxVolume(float volume) { (void)volume; }

// Awaits sfxManager (sound): the volume of the music voices (voice type 2).
float musicVoiceVolume() { return 0.0f; }
void setMusicVoiceVolume(float volume) { (void)volume; }

}  // namespace

void VelmorAdSystemDelegate::StoreVolumes() {
  mSavedMusicVolume = profileMusicVolume();
  mSavedSfxVolume = profileSfxVolume();
  setProfileMusicVolume(0.0f);
  if (musicVoiceVolume() != 0.0f) setMusicVoiceVolume(0.0f);
}

void VelmorAdSystemDelegate::RestoreVolumes() {
  setProfileMusicVolume(mSavedMusicVolume);
  setProfileSfxVolume(mSavedSfxVolume);
}
