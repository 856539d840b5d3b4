/*
 * Tests the interface sound set: its slots and their fallback waves, how sound effects are spread
 * over the interface voices, and the menu music's start, stop and reload. Each test swaps the
 * global file system for an in-memory one, so a wave exists only if the test stores its bytes.
 * SetUp initialises the global sfx manager when it is not yet initialised and destroys every wave
 * already registered. TearDown stops every effect voice and the music voice, releases them,
 * processes the manager once, drops queued waves and then restores the file system.
 */
#include "menu/GUISFX.h"

#include <gtest/gtest.h>

#include "jy/io/FileSystem_General.h"
#include "shell/Applet.h"
#include "tests/sound/support/TestWaves.h"
#include "tests/support/MemoryFileSystem.h"

namespace {

class GUISFXTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = Jy::fileSystem;
    Jy::fileSystem = &files;
    // The manager is global, so only the first test initialises it and every later test reuses it.
    if (!sfxManager.isInitialized()) sfxManager.initialize(44, 6, 4);
    // The manager outlives a test: a wave another test (or an earlier
    // repetition) registered under a name used here would be handed back
    // in place of this test's own.
    for (Sfx id = 0; id < sfxManager.waveSlotCount(); ++id) {
      if (sfxManager.wave(id) != nullptr) sfxManager.destroyWave(id);
    }
    // The limited-device flag is global; it is cleared here and in TearDown so the test that sets
    // it cannot change the slots of the tests after it.
    gApplet.mLimitedDevice = false;
  }
  void TearDown() override {
    // Nothing mixes the voices here: one left playing would hold its
    // interface voice for the tests that follow.
    for (std::int32_t i = 0; i < cGUISFX::voiceCount; ++i) {
      if (!sounds.GetVoice(i).isEmpty()) sounds.GetVoice(i)->stop();
    }
    if (!sounds.GetMusicVoice().isEmpty()) sounds.GetMusicVoice()->stop();
    sounds.ReleaseVoices();
    sfxManager.process(0.01f);
    SoundTest::dropQueuedWaves();
    gApplet.mLimitedDevice = false;
    Jy::fileSystem = saved;
  }

  // A real wave, read at once: its voices play (nothing mixes them here).
  Sfx wave(const char* name) {
    // The bytes are stored under the name plus ".wav" while addWave takes the bare name;
    // loadQueuedWaves reads the file at once, so the returned id can be played straight away.
    files.files[std::string(name) + ".wav"] = SoundTest::wavBytes();
    const Sfx sfx = sfxManager.addWave(name, 0, -1);
    SoundTest::loadQueuedWaves();
    return sfx;
  }
  // Gives -1 both for an empty handle and for a handle whose voice has stopped, so a stopped voice
  // reads as free.
  Sfx playing(std::int32_t voice) const {
    const SfxInstance& handle = sounds.GetVoice(voice);
    return handle.isEmpty() || !handle->voice.isPlaying() ? -1 : handle->sfx;
  }

  AppTest::MemoryFileSystem files;
  Jy::FileSystem* saved = nullptr;
  cGUISFX sounds;
};

TEST_F(GUISFXTest, InitializeRegistersSlotsWithFallbacks) {
  // One-byte files are enough here, because the test checks only which registered wave each slot
  // resolves to and never plays them.
  files.files["gomb_navigalas.wav"].assign(1, 'x');
  files.files["lapozas02.ogg"].assign(1, 'x');
  files.files["gui_sfx.jyp|gomb_megnyomas.wav"].assign(1, 'x');
  files.files["gui_sfx.jyp|music.ogg"].assign(1, 'x');
  files.files["sfx.jyp|sligshot_right.wav"].assign(1, 'x');
  sounds.Initialize();

  const Sfx step = sfxManager.findWave("gomb_navigalas.wav");
  const Sfx page = sfxManager.findWave("lapozas02.ogg");
  const Sfx press = sfxManager.findWave("gui_sfx.jyp|gomb_megnyomas.wav");
  const Sfx music = sfxManager.findWave("gui_sfx.jyp|music.ogg");
  const Sfx sling = sfxManager.findWave("sfx.jyp|sligshot_right.wav");
  ASSERT_GE(step, 0);
  ASSERT_GE(page, 0);
  ASSERT_GE(press, 0);
  ASSERT_GE(music, 0);
  ASSERT_GE(sling, 0);

  struct Case {
    std::int32_t slot;
    Sfx expected;
  };
  // Several slots share one wave: the grid step uses the step wave; pause and sample use the press
  // wave; the page-back, book and trophy slots use the page wave. Switch and home resolve to -1,
  // and so does SlotCount.
  const Case cases[] = {
      {cGUISFX::SlotFailed, -1},         {cGUISFX::SlotStep, step},     {cGUISFX::SlotGridStep, step},
      {cGUISFX::SlotPress, press},       {cGUISFX::SlotPause, press},   {cGUISFX::SlotSample, press},
      {cGUISFX::SlotPage, page},         {cGUISFX::SlotPageBack, page}, {cGUISFX::SlotBookPage, page},
      {cGUISFX::SlotBookPageBack, page}, {cGUISFX::SlotTrophy, page},   {cGUISFX::SlotSwitch, -1},
      {cGUISFX::SlotSlingshot, sling},   {cGUISFX::SlotMusic, music},   {cGUISFX::SlotHome, -1},
      {cGUISFX::SlotCount, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(sounds.GetSlot(c.slot), c.expected) << "slot " << c.slot;
  // An index below zero or at SlotNumber resolves to -1 rather than to a wave.
  EXPECT_EQ(sounds.GetSlot(-1), -1);
  EXPECT_EQ(sounds.GetSlot(cGUISFX::SlotNumber), -1);
  EXPECT_EQ(sounds.GetCurrentVoice(), 0);
  EXPECT_FALSE(sounds.IsMusicWanted());

  // A limited device has no menu music.
  gApplet.mLimitedDevice = true;
  // This set is made and initialised after the flag is raised, so it sees the limited device and
  // gets no music slot.
  cGUISFX limited;
  limited.Initialize();
  EXPECT_EQ(limited.GetSlot(cGUISFX::SlotMusic), -1);
  limited.StartMenuMusic();
  EXPECT_FALSE(limited.IsMusicWanted());
  EXPECT_TRUE(limited.GetMusicVoice().isEmpty());
}

TEST_F(GUISFXTest, SoundsRotateOverFourVoicesWithoutCuttingWhileOneIsFree) {
  const Sfx a = wave("a"), b = wave("b"), c = wave("c"), d = wave("d"), e = wave("e");
  sounds.PlaySFX(a);
  sounds.PlaySFX(b);
  sounds.PlaySFX(c);
  sounds.PlaySFX(d);
  EXPECT_EQ(sounds.GetCurrentVoice(), 0);
  EXPECT_EQ(playing(0), a);
  EXPECT_EQ(playing(3), d);
  EXPECT_TRUE(sounds.IsSFXPlaying(c));

  // All busy: a repeated sound restarts where it plays.
  SfxManager::SourceVoiceNode* before = sounds.GetVoice(0).get();
  // All four voices are busy and a already plays on voice 0, so it restarts there on the same
  // node, and the current voice moves from 0 to 1.
  sounds.PlaySFX(a);
  EXPECT_EQ(playing(0), a);
  EXPECT_EQ(sounds.GetCurrentVoice(), 1);
  EXPECT_EQ(sounds.GetVoice(0).get(), before) << "the cut node is the free one taken again";

  // All busy, a new sound: the current place is cut.
  sounds.PlaySFX(e);
  // e plays on no voice, so the current voice, voice 1, is cut: b is lost and the current voice
  // moves to 2.
  EXPECT_EQ(playing(1), e);
  EXPECT_FALSE(sounds.IsSFXPlaying(b));
  EXPECT_EQ(sounds.GetCurrentVoice(), 2);

  // A free voice is taken and the rotation stays.
  ASSERT_FALSE(sounds.GetVoice(3).isEmpty());
  // Stopping the voice inside the handle leaves the handle filled but makes playing(3) read -1, so
  // b takes voice 3 and the rotation stays at 2.
  sounds.GetVoice(3)->voice.stop();
  sounds.PlaySFX(b);
  EXPECT_EQ(playing(3), b);
  EXPECT_EQ(playing(2), c);
  EXPECT_EQ(sounds.GetCurrentVoice(), 2);

  // The same sound as the current voice's, all busy: restarts there.
  sounds.PlaySFX(c);
  // c already plays on the current voice, voice 2, so it restarts there and the current voice
  // moves to 3.
  EXPECT_EQ(playing(2), c);
  EXPECT_EQ(sounds.GetCurrentVoice(), 3);

  // An id of -1 plays nothing and leaves the current voice as it was.
  sounds.PlaySFX(-1);
  EXPECT_EQ(sounds.GetCurrentVoice(), 3);
}

TEST_F(GUISFXTest, MenuMusicStartsOnceStopsAndReloads) {
  files.files["music.wav"] = SoundTest::wavBytes();
  sounds.Initialize();
  SoundTest::loadQueuedWaves();
  const Sfx music = sounds.GetSlot(cGUISFX::SlotMusic);
  ASSERT_GE(music, 0);
  sounds.StartMenuMusic();
  EXPECT_TRUE(sounds.IsMusicWanted());
  ASSERT_FALSE(sounds.GetMusicVoice().isEmpty());
  SfxManager::SourceVoiceNode* node = sounds.GetMusicVoice().get();
  EXPECT_EQ(node->type, SfxManager::typeMusic);
  // The music node is still playing, so the check keeps the same node instead of starting a new
  // one.
  sounds.CheckMenuMusic();
  EXPECT_EQ(sounds.GetMusicVoice().get(), node) << "playing music is not started again";

  // Stopping the music also unloads its wave: the slot reads -1 and the manager holds no wave
  // under the old id, which is why the reload below must register it again.
  sounds.StopMenuMusic();
  EXPECT_FALSE(sounds.IsMusicWanted());
  EXPECT_TRUE(node->stopped);
  EXPECT_EQ(sounds.GetSlot(cGUISFX::SlotMusic), -1);
  EXPECT_EQ(sfxManager.wave(music), nullptr);

  sounds.LoadMenuMusicIfNotLoaded();
  EXPECT_GE(sounds.GetSlot(cGUISFX::SlotMusic), 0);
}

}  // namespace
