// The menu sounds of the generated sound package (gui_sfx.jyp, beside the
// program) register in every slot and play on the sound output.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "host/audio/CaptureAudioDevice.h"
#include "menu/GUISFX.h"
#include "shell/Applet.h"
#include "sound/SfxManager.h"
#include "tests/menu/MenuSounds.h"
#include "tests/sound/support/Loudness.h"
#include "tests/sound/support/TestWaves.h"

namespace {

class MenuSoundPackage : public ::testing::Test {
 protected:
  void SetUp() override {
    gApplet.mLimitedDevice = false;
    // The manager is a global kept across tests, so it is initialised only by the first test that
    // needs it.
    if (!sfxManager.isInitialized()) sfxManager.initialize(44, 6, 4);
    // Voices other tests left playing would sound in the output.
    stopAll();
    // The package path ends in "|", so package plus a wave's file name is the path the manager
    // registered that wave under.
    sfxManager.addSearchPath(Jy::PureString(package.c_str()));
    gGUISFX.Initialize();
    // Initialize queues the slot waves, and this loads them so the slots hold real waves before a
    // test reads them.
    SoundTest::loadQueuedWaves();
  }
  void TearDown() override {
    stopAll();
    MenuTest::MenuSounds::Unload();
    // Dropping the search path keeps later tests from finding the package's waves.
    sfxManager.removeSearchPath(Jy::PureString(package.c_str()));
    SoundTest::dropQueuedWaves();
  }
  void stopAll() {
    gGUISFX.ReleaseVoices();
    for (std::int32_t i = 0; i < sfxManager.voiceCount(); ++i) {
      if (sfxManager.node(i).type != SfxManager::typeFree) sfxManager.node(i).stop();
    }
    // A step with no time passing lets the stops take effect, so the output is silent again before
    // the next check.
    sfxManager.process(0.0f);
  }

  const std::string package = std::filesystem::absolute(GUI_PACKAGE_DIR).string() + "/gui_sfx.jyp|";
};

TEST_F(MenuSoundPackage, EverySlotRegistersItsOwnGeneratedWave) {
  struct SlotWave {
    std::int32_t slot;
    const char* file;
  };
  const SlotWave waves[] = {
      {cGUISFX::SlotFailed, "failed.wav"},
      {cGUISFX::SlotStep, "gomb_navigalas.wav"},
      {cGUISFX::SlotGridStep, "gomb_navigalas2.wav"},
      {cGUISFX::SlotPress, "gomb_megnyomas.wav"},
      {cGUISFX::SlotPopup, "popup.wav"},
      {cGUISFX::SlotHome, "home.wav"},
      {cGUISFX::SlotPage, "lapozas02.wav"},
      {cGUISFX::SlotPageBack, "lapozas02r.wav"},
      {cGUISFX::SlotBookPage, "lapozas04.wav"},
      {cGUISFX::SlotBookPageBack, "lapozas04r.wav"},
      {cGUISFX::SlotTrophy, "trophy.wav"},
      {cGUISFX::SlotSwitch, "settings_onoff.wav"},
      {cGUISFX::SlotCount, "sr_count.wav"},
      {cGUISFX::SlotResult2, "sr_csatt2.wav"},
      {cGUISFX::SlotResult1, "sr_csatt1.wav"},
      {cGUISFX::SlotMusic, "music.ogg"},
  };
  std::set<Sfx> ids;
  for (const SlotWave& wave : waves) {
    const Sfx id = gGUISFX.GetSlot(wave.slot);
    EXPECT_GE(id, 0) << wave.file;
    // Each slot must hold the manager's own registration of that file in the package, not some
    // other wave.
    EXPECT_EQ(id, sfxManager.findWave(Jy::PureString((package + wave.file).c_str()))) << wave.file;
    ids.insert(id);
  }
  // As many distinct ids as slots means no two slots share a wave, which a slot left at its
  // fallback would.
  EXPECT_EQ(ids.size(), std::size(waves)) << "no slot stands at its fallback";
  // Pause and Sample have no waves of their own here and share Press's.
  EXPECT_EQ(gGUISFX.GetSlot(cGUISFX::SlotPause), gGUISFX.GetSlot(cGUISFX::SlotPress));
  EXPECT_EQ(gGUISFX.GetSlot(cGUISFX::SlotSample), gGUISFX.GetSlot(cGUISFX::SlotPress));
}

TEST_F(MenuSoundPackage, AStepAndAPressReachTheSoundOutput) {
  Host::CaptureAudioDevice capture{Host::CaptureAudioDevice::Pace::pulled};
  // Silent before any play, so the loudness measured later comes from the menu sound just started.
  EXPECT_EQ(SoundTest::loudness(capture, 256), 0);
  for (const std::int32_t slot : {cGUISFX::SlotStep, cGUISFX::SlotPress}) {
    gGUISFX.PlaySFX(gGUISFX.GetSlot(slot));
    EXPECT_GT(SoundTest::loudness(capture, 256), 1000) << slot;
    stopAll();
    EXPECT_EQ(SoundTest::loudness(capture, 256), 0) << slot;
  }
}

}  // namespace
