/*
 * Defines the sound script log and registers the sound classes together with the sound groups'
 * clean-up hook.
 */
#include "rvn/sound/SoundTypes.h"

#include "rvn/sound/PositionedSound.h"
#include "rvn/sound/SampleInterface.h"
#include "vornix/VXGlobalMemoryHolderManager.h"

Jy::Log soundScriptLog(Jy::log, Jy::PureString("sound script", 12), Jy::logNotice);

// The sound classes in their one order, then the sound groups' clean-up.
void RegisterSoundTypes() {
  VXRegisterTypes<SampleBase, Sample, DirectPositionedSoundBase, VoiceOver, DirectPositionedSound,
                  SampleInterface, GrouppedSampleInterface, PositionedPlay, VXSfxInstance, JukeBox>();
  VXGlobalMemoryHolderManager& holders = VXGlobalMemoryHolderManager::Get();
  // This check keeps repeated calls from registering the clean-up twice.
  if (!holders.Contains(&GrouppedSampleInterface::CleanupGlobalMemory)) {
    holders.Register(&GrouppedSampleInterface::CleanupGlobalMemory);
  }
}
