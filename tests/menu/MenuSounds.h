#pragma once

// The menu sound table (gGUISFX) loaded with real waves for the named menu
// sounds, read from memory, for as long as the object lives.

#include <initializer_list>
#include <string>

#include "jy/io/FileSystem_General.h"
#include "menu/GUISFX.h"
#include "sound/SfxManager.h"
#include "tests/sound/support/TestWaves.h"
#include "tests/support/MemoryFileSystem.h"

namespace MenuTest {

class MenuSounds {
 public:
  // Waves by name as the table registers them ("gomb_megnyomas", "failed").
  explicit MenuSounds(std::initializer_list<const char*> waves) {
    Jy::FileSystem* saved = Jy::fileSystem;
    Jy::fileSystem = &files_;
    if (!sfxManager.isInitialized()) sfxManager.initialize(44, 6, 4);
    // Voices other tests left playing would take the menu voices.
    for (std::int32_t i = 0; i < sfxManager.voiceCount(); ++i) {
      if (sfxManager.node(i).type != SfxManager::typeFree) sfxManager.node(i).stop();
    }
    sfxManager.process(0.0f);
    for (const char* wave : waves) {
      const std::string path = std::string("gui_sfx.jyp|") + wave + ".wav";
      files_.files[path] = SoundTest::wavBytes();
      // The manager keeps registrations across tests: one of another test
      // under this path would be handed back in place of this wave.
      const Sfx old = sfxManager.findWave(Jy::PureString(path.c_str()));
      if (old >= 0) sfxManager.destroyWave(old);
    }
    gGUISFX.Initialize();
    SoundTest::loadQueuedWaves();
    Jy::fileSystem = saved;
  }
  ~MenuSounds() {
    Unload();
    sfxManager.process(0.01f);
    SoundTest::dropQueuedWaves();
  }
  MenuSounds(const MenuSounds&) = delete;
  MenuSounds& operator=(const MenuSounds&) = delete;

  // Stops and drops the menu voices: nothing mixes them here, so a voice
  // left playing would hold its sound manager voice for good.
  static void Silence() {
    for (std::int32_t i = 0; i < cGUISFX::voiceCount; ++i) {
      const SfxInstance& voice = gGUISFX.GetVoice(i);
      if (!voice.isEmpty()) voice->stop();
    }
    gGUISFX.ReleaseVoices();
  }

  // Silences the table and empties its slots, as before start-up: a later
  // test's presses then play nothing, where they would hold menu voices the
  // next sound test needs.
  static void Unload() {
    Silence();
    gGUISFX = cGUISFX();
  }

  // Whether a menu voice plays the slot's sound (nothing mixes the voices
  // here: they play until released).
  static bool Playing(std::int32_t slot) {
    const Sfx id = gGUISFX.GetSlot(slot);
    return id >= 0 && gGUISFX.IsSFXPlaying(id);
  }

 private:
  AppTest::MemoryFileSystem files_;
};

}  // namespace MenuTest
