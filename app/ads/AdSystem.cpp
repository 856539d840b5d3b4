/*
 * Mutes music around an advertisement and then restores the profile's volumes. StoreVolumes must
 * come first, otherwise RestoreVolumes restores the initial zero volumes.
 */
#include "app/ads/AdSystem.h"

#include "content/UserProfile.h"
#include "sound/SfxManager.h"

void VelmorAdSystemDelegate::StoreVolumes() {
  mSavedMusicVolume = userProfile.musicVolume();
  mSavedSfxVolume = userProfile.sfxVolume();
  userProfile.setMusicVolume(0.0f);
  if (sfxManager.getVolume(SfxManager::typeMusic) != 0.0f) sfxManager.setVolume(SfxManager::typeMusic, 0.0f);
}

void VelmorAdSystemDelegate::RestoreVolumes() {
  userProfile.setMusicVolume(mSavedMusicVolume);
  userProfile.setSfxVolume(mSavedSfxVolume);
}
