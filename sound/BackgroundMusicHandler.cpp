/*
 * Clears the mute flag before resuming paused music voices; process then restores their gain each
 * frame.
 */
#include "sound/BackgroundMusicHandler.h"

#include "sound/SfxManager.h"

void cBackgroundMusicHandler::UnmuteMusic() {
  sfxManager.musicMuted = false;
  sfxManager.resumeAllByType(SfxManager::typeMusic);
}
