#pragma once

#include <cstdint>

#include "sound/SfxManager.h"

// The menu sound table (`gGUISFX`): registers the menu sounds with the sound
// manager once at start-up, keeps each sound's wave in a named slot, plays
// menu sounds on four voices of its own in turn, and starts and stops the
// menu music. Main thread only.
class cGUISFX {
 public:
  enum eSlot : std::int32_t {
    SlotFailed,
    SlotStep,
    SlotGridStep,
    SlotPress,
    SlotPause,
    SlotPopup,
    SlotHome,
    SlotPage,
    SlotPageBack,
    SlotBookPage,
    SlotBookPageBack,
    SlotTrophy,
    SlotSwitch,
    SlotSample,
    SlotSlingshot,
    SlotCount,
    SlotResult2,
    SlotResult1,
    SlotMusic,
    SlotNumber,
  };
  static constexpr std::int32_t voiceCount = 4;

  cGUISFX();

  // Registers every slot's wave (menu style; a missing wave takes the id of
  // the slot it falls back to, or -1); music is skipped on a limited device.
  void Initialize();

  // Plays a wave id on the next free menu voice (see the rotation in the
  // source); -1 plays nothing.
  void PlaySFX(Sfx id);
  bool IsSFXPlaying(Sfx id) const;
  // Plays the wave unless it is -1 or a menu voice plays it already (a
  // name spoken once, not over itself); true when it was started.
  bool PlayUnlessPlaying(Sfx id);

  void StartMenuMusic();
  void CheckMenuMusic();
  void StopMenuMusic();
  void LoadMenuMusicIfNotLoaded();

  Sfx GetSlot(std::int32_t slot) const;
  std::int32_t GetCurrentVoice() const { return mCurrentVoice; }
  const SfxInstance& GetVoice(std::int32_t index) const;
  const SfxInstance& GetMusicVoice() const { return mMusicVoice; }
  bool IsMusicWanted() const { return mMusicWanted; }

  // Drops every voice handle (the sound manager keeps the nodes).
  void ReleaseVoices();

 private:
  Sfx mSlots[SlotNumber];
  SfxInstance mMusicVoice;
  bool mMusicWanted = false;
  SfxInstance mVoices[voiceCount];
  std::int32_t mCurrentVoice = 0;
};

extern cGUISFX gGUISFX;
