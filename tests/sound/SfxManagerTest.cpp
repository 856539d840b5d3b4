/*
 * Checks the sound manager's bookkeeping without listening to any output: voice layout, gains,
 * fades, pause and kill, node lifetime and wave registration. Most tests use a fixture manager of
 * shape (44, 6, 4) over an in-memory file system and read the node table and mixer gains directly.
 * A handle returned by play holds a reference count on its node. A finished node is freed by
 * process only once no handle holds it. Tests that point Jy::fileSystem elsewhere set it back
 * before they end.
 */
#include "sound/SfxManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "jy/io/FileSystem_General.h"
#include "sound/BackgroundMusicHandler.h"
#include "tests/sound/support/ManagerFixture.h"
#include "tests/sound/support/TestWaves.h"
#include "tests/support/FatalCatcher.h"
#include "tests/support/MemoryFileSystem.h"

namespace {

// The mixer gain (1/1024 units) of a manager gain.
std::int32_t mixerGain(float gain) { return static_cast<std::int32_t>(std::nearbyint(gain * 1024.0f)); }

// A manager of the game's shape over an in-memory file system.
using SfxManagerTest = SoundTest::ManagerFixture;

// With 44 voices, 6 reserved for music and 4 for interface sounds, general voices take 0..33 (44 -
// 6 - 4 = 34), interface voices take 34..37 and music takes 38..43.
TEST(SfxManagerShapeTest, InitializeRecordsTheMixerShape) {
  SfxManager manager;
  EXPECT_FALSE(manager.isInitialized());
  manager.initialize(44, 6, 4);
  EXPECT_TRUE(manager.isInitialized());
  EXPECT_EQ(manager.voiceCount(), 44);
  EXPECT_EQ(manager.generalVoiceEnd(), 34);
  EXPECT_EQ(manager.interfaceVoiceEnd(), 38);
  EXPECT_EQ(manager.musicReserve(), 6);
  EXPECT_EQ(manager.interfaceReserve(), 4);
  // All three types start at full volume, and the music fade starts at its target with no speed,
  // so process moves nothing until a caller changes these.
  for (std::int32_t type = 0; type < 3; ++type) EXPECT_EQ(manager.getVolume(type), 1.0f);
  EXPECT_EQ(manager.musicFade, 1.0f);
  EXPECT_EQ(manager.musicFadeTarget, 1.0f);
  EXPECT_EQ(manager.musicFadeSpeed, 0.0f);
  for (std::int32_t i = 0; i < 44; ++i) {
    const SfxManager::SourceVoiceNode& node = manager.node(i);
    EXPECT_EQ(node.type, SfxManager::typeFree);
    EXPECT_EQ(node.referenceCount, 0);
    EXPECT_TRUE(node.stopped);
  }
}

// Rejected shapes are a voice count of zero or below, a negative reserve, and reserves that need
// more voices than exist (6 + 5 = 11 of 10).
TEST(SfxManagerShapeTest, ImpossibleShapesAndSecondInitializeAreFatal) {
  const std::int32_t shapes[][3] = {{0, 0, 0}, {-1, 0, 0}, {10, 6, 5}, {10, -1, 0}, {10, 0, -1}};
  for (const auto& shape : shapes) {
    SfxManager manager;
    EXPECT_FATAL(manager.initialize(shape[0], shape[1], shape[2]));
  }
  SfxManager manager;
  manager.initialize(4, 1, 1);
  // A manager can be initialized only once, and node() accepts only indices from 0 to voiceCount -
  // 1.
  EXPECT_FATAL(manager.initialize(4, 1, 1));
  EXPECT_FATAL((void)manager.node(4));
  EXPECT_FATAL((void)manager.node(-1));
}

// Each step moves musicFade toward its target by speed * dt and clamps at the target. In the last
// case 0.25 + 2.0 * 0.025 gives 0.30.
TEST_F(SfxManagerTest, MusicFadeMovesByRateTimesTimeAndLandsExactly) {
  struct Case {
    float current, target, speed, dt;
    float expected;
  };
  const Case cases[] = {
      {1.0f, 0.0f, 0.5f, 0.5f, 0.75f},  // down
      {0.0f, 1.0f, 0.5f, 0.5f, 0.25f},  // up
      {0.9f, 1.0f, 0.5f, 0.5f, 1.0f},   // overshoot up lands on the target
      {0.1f, 0.0f, 0.5f, 0.5f, 0.0f},   // overshoot down lands on the target
      {0.5f, 0.5f, 0.5f, 0.5f, 0.5f},   // at the target stays
      {0.3f, 1.0f, 0.0f, 0.5f, 0.3f},   // no speed
      {0.25f, 0.75f, 2.0f, 0.025f, 0.3f},
  };
  for (const Case& c : cases) {
    manager.musicFade = c.current;
    manager.musicFadeTarget = c.target;
    manager.musicFadeSpeed = c.speed;
    manager.process(c.dt);
    EXPECT_FLOAT_EQ(manager.musicFade, c.expected) << c.current << " -> " << c.target;
  }
}

// At 0.5 per second with 0.025 s frames each step is 0.0125, so 80 steps cover the whole range.
// After 79 steps some fade is left, and two more steps allow for float rounding in the summed
// steps.
TEST_F(SfxManagerTest, AFullFadeAtHalfPerSecondTakesTwoSeconds) {
  manager.musicFadeTarget = 0.0f;
  manager.musicFadeSpeed = 0.5f;
  for (int frame = 0; frame < 79; ++frame) manager.process(0.025f);
  EXPECT_GT(manager.musicFade, 0.0f);
  manager.process(0.025f);
  manager.process(0.025f);
  EXPECT_EQ(manager.musicFade, 0.0f);
  manager.musicFadeTarget = 1.0f;
  for (int frame = 0; frame < 82; ++frame) manager.process(0.025f);
  EXPECT_EQ(manager.musicFade, 1.0f);
}

// The mixer gain is type volume * node volume * 0.5 in 1/1024 units: 0.5 * 0.8 * 0.5 = 0.2, and
// 204.8 rounds to 205.
TEST_F(SfxManagerTest, GainIsTypeVolumeTimesNodeVolumeTimesHalfAndMusicFollowsTheFade) {
  const Sfx effect = load("hit.wav");
  const Sfx song = load("song.wav");
  manager.setVolume(SfxManager::typeEffects, 0.5f);
  SfxInstance voice = manager.play(effect, 0.8f, SfxManager::typeEffects, false);
  ASSERT_FALSE(voice.isEmpty());
  EXPECT_EQ(voice->voice.volume, mixerGain(0.5f * 0.8f * 0.5f));

  SfxInstance music = manager.playMusic(song);
  ASSERT_FALSE(music.isEmpty());
  EXPECT_TRUE(music->voice.loop);
  // Music plays at type volume 1.0 and node volume 1.0, so its gain is 0.5, or 512.
  EXPECT_EQ(music->voice.volume, 512);
  manager.setVolume(SfxManager::typeMusic, 0.4f);
  EXPECT_EQ(music->voice.volume, mixerGain(0.2f));
  manager.musicFadeTarget = 0.0f;
  manager.musicFadeSpeed = 0.5f;
  manager.process(1.0f);
  // Music also multiplies by musicFade. One second at 0.5 per second leaves a fade of 0.5, so 0.4
  // * 0.5 * 0.5 = 0.1 and 102.4 rounds to 102.
  EXPECT_EQ(music->voice.volume, mixerGain(0.4f * 0.5f * 0.5f));
  manager.musicMuted = true;
  // The mute flag takes effect at the next process, which sets the music gain to 0.
  manager.process(0.01f);
  EXPECT_EQ(music->voice.volume, 0);
  // Other types do not hear the music state.
  EXPECT_EQ(voice->voice.volume, mixerGain(0.2f));
  // Unknown types are ignored.
  manager.setVolume(7, 0.1f);
  // Only types 0..2 are accepted. setVolume ignores any other type, and getVolume returns 0 for
  // it.
  EXPECT_EQ(manager.getVolume(7), 0.0f);
  EXPECT_EQ(manager.getVolume(SfxManager::typeEffects), 0.5f);
}

TEST_F(SfxManagerTest, PauseResumeAndKillWorkOnGeneralVoicesOfOneType) {
  const Sfx effect = load("a.wav");
  SfxInstance plain = manager.play(effect, 1.0f, SfxManager::typeEffects, false);
  SfxInstance physical = manager.play(effect, 1.0f, SfxManager::typePhysicalEffects, false);
  // The last argument true puts the voice in the interface range, which the by-type calls skip.
  SfxInstance menu = manager.play(effect, 1.0f, SfxManager::typeEffects, true);
  ASSERT_FALSE(plain.isEmpty());
  ASSERT_FALSE(menu.isEmpty());

  manager.pauseAllByType(SfxManager::typeEffects);
  EXPECT_TRUE(plain->paused);
  EXPECT_FALSE(plain->voice.isPlaying());
  EXPECT_FALSE(physical->paused);
  EXPECT_FALSE(menu->paused) << "interface voices are not paused by type";
  EXPECT_TRUE(menu->voice.isPlaying());

  manager.resumeAllByType(SfxManager::typeEffects);
  EXPECT_FALSE(plain->paused);
  EXPECT_TRUE(plain->voice.isPlaying());

  // A voice its holder stopped while paused stays stopped.
  manager.pauseAllByType(SfxManager::typeEffects);
  // Stopping a voice while it is paused leaves nothing for resume to restart. Resume still clears
  // the paused flag.
  plain->stop();
  manager.resumeAllByType(SfxManager::typeEffects);
  EXPECT_FALSE(plain->paused);
  EXPECT_FALSE(plain->voice.isPlaying());

  // Kill frees only paused voices.
  SfxInstance second = manager.play(effect, 1.0f, SfxManager::typePhysicalEffects, false);
  // Kill touches only paused voices, so this first call leaves the playing voice alone.
  manager.killAllByType(SfxManager::typePhysicalEffects);
  EXPECT_TRUE(physical->voice.isPlaying());
  // This pauses both physical voices, including second, so the next kill frees both even though
  // handles still hold them.
  manager.pauseAllByType(SfxManager::typePhysicalEffects);
  manager.killAllByType(SfxManager::typePhysicalEffects);
  EXPECT_EQ(physical->type, SfxManager::typeFree);
  EXPECT_EQ(second->type, SfxManager::typeFree);
  EXPECT_FALSE(physical->voice.isPlaying());
}

TEST_F(SfxManagerTest, MusicOnTheReservedVoicesIsNotPausedByType) {
  const Sfx effect = load("fx.wav");
  const Sfx song = load("song.wav");
  std::vector<SfxInstance> held;
  // Taking all 34 general voices forces the music onto the reserved voices from index 34 up.
  for (int i = 0; i < 34; ++i) held.push_back(manager.play(effect, 1.0f, SfxManager::typeEffects, false));
  SfxInstance music = manager.playMusic(song);
  ASSERT_FALSE(music.isEmpty());
  EXPECT_GE(music.get() - &manager.node(0), 34);
  // pauseAllByType skips reserved music voices even when given the music type.
  manager.pauseAllByType(SfxManager::typeMusic);
  EXPECT_TRUE(music->voice.isPlaying());
  EXPECT_FALSE(music->paused);
}

TEST_F(SfxManagerTest, FullGeneralVoicesStillLeaveInterfaceAndMusic) {
  const Sfx effect = load("fx.wav");
  std::vector<SfxInstance> held;
  for (int i = 0; i < 34; ++i) {
    held.push_back(manager.play(effect, 1.0f, SfxManager::typeEffects, false));
    ASSERT_FALSE(held.back().isEmpty()) << i;
  }
  // Each range refuses only once it is full itself: with all general voices taken, 4 interface
  // voices and 6 music voices are still granted.
  EXPECT_TRUE(manager.play(effect, 1.0f, SfxManager::typeEffects, false).isEmpty());
  for (int i = 0; i < 4; ++i) held.push_back(manager.play(effect, 1.0f, SfxManager::typeEffects, true));
  EXPECT_FALSE(held.back().isEmpty());
  EXPECT_TRUE(manager.play(effect, 1.0f, SfxManager::typeEffects, true).isEmpty());
  for (int i = 0; i < 6; ++i) {
    // playMusic accepts any loaded wave, not only music.
    held.push_back(manager.playMusic(effect));
    EXPECT_FALSE(held.back().isEmpty()) << i;
  }
  EXPECT_TRUE(manager.playMusic(effect).isEmpty());
}

TEST_F(SfxManagerTest, HandlesKeepFinishedNodesUntilDropped) {
  const Sfx effect = load("fx.wav");
  SfxInstance voice = manager.play(effect, 1.0f, SfxManager::typeEffects, false);
  SfxManager::SourceVoiceNode* node = voice.get();
  EXPECT_EQ(node->referenceCount, 1);
  {
    // Copying a handle raises the node's count, and moving it hands the reference over without a
    // second count.
    SfxInstance copy = voice;
    EXPECT_EQ(node->referenceCount, 2);
    SfxInstance moved = std::move(copy);
    EXPECT_EQ(node->referenceCount, 2);
  }
  EXPECT_EQ(node->referenceCount, 1);
  node->stop();
  // The voice has stopped, but a held node keeps its type and wave through process.
  manager.process(0.01f);
  EXPECT_EQ(node->type, SfxManager::typeEffects) << "a held node keeps its type";
  EXPECT_EQ(node->sfx, effect);
  // Releasing the last handle drops the count to zero, but the node is freed only at the next
  // process.
  voice.release();
  EXPECT_EQ(node->type, SfxManager::typeEffects);
  manager.process(0.01f);
  EXPECT_EQ(node->type, SfxManager::typeFree);
}

// A fade speed of 2.0 per second over 0.25 s takes the node volume from 1.0 to 0.5. The gain is
// 1.0 * 0.5 * 0.5 = 0.25, or 256.
TEST_F(SfxManagerTest, NodeVolumeFadesAndStopsAtTarget) {
  const Sfx effect = load("fx.wav");
  SfxInstance voice = manager.play(effect, 1.0f, SfxManager::typeEffects, false);
  voice->targetVolume = 0.0f;
  voice->fadeSpeed = 2.0f;
  voice->stopAtTarget = true;
  manager.process(0.25f);
  EXPECT_FLOAT_EQ(voice->volume, 0.5f);
  EXPECT_EQ(voice->voice.volume, 256);
  EXPECT_TRUE(voice->voice.isPlaying());
  manager.process(0.25f);
  // The second step reaches the target, and stopAtTarget then stops the voice.
  EXPECT_EQ(voice->volume, 0.0f);
  EXPECT_FALSE(voice->voice.isPlaying());

  // Already at its target with stop-at-target set: stopped on the next step.
  SfxInstance other = manager.play(effect, 0.5f, SfxManager::typeEffects, false);
  other->stopAtTarget = true;
  manager.process(0.01f);
  EXPECT_FALSE(other->voice.isPlaying());
}

// Resolution order shown by the cases: an .xma or .xma.wav suffix is replaced and .ogg is tried
// before .wav, with the .xma.wav form only as a fallback. Search paths are tried in the order
// added and before packages. Style 1 looks in sfx.jyp and style 0 in gui_sfx.jyp. When nothing is
// found, addWave returns its third argument and takes no slot.
TEST_F(SfxManagerTest, WavesResolveThroughNamesPathsAndPackages) {
  struct Case {
    std::vector<std::string> present;
    const char* name;
    SfxStyle style;
    const char* expected;  // null: not found
  };
  const std::vector<Case> cases = {
      {{"music.ogg", "music.wav"}, "music.xma", 1, "music.ogg"},
      {{"music.wav", "music.xma.wav"}, "music.xma.wav", 1, "music.wav"},
      {{"music.xma.wav"}, "music", 1, "music.xma.wav"},
      {{"tbl/boom.wav", "sfx.jyp|boom.ogg"}, "boom", 1, "tbl/boom.wav"},
      {{"second/boom.ogg", "tbl/boom.wav"}, "boom", 1, "tbl/boom.wav"},
      {{"sfx.jyp|boom.ogg", "gui_sfx.jyp|boom.ogg"}, "boom", 1, "sfx.jyp|boom.ogg"},
      {{"sfx.jyp|boom.ogg", "gui_sfx.jyp|boom.ogg"}, "boom", 0, "gui_sfx.jyp|boom.ogg"},
      {{"boom.ogg.ogg"}, "boom", 1, nullptr},
      {{}, "boom", 0, nullptr},
  };
  for (const Case& c : cases) {
    SfxManager local;
    local.initialize(8, 2, 2);
    AppTest::MemoryFileSystem localFiles;
    // Only a file's presence matters here, because addWave queues the read rather than doing it,
    // so one byte per file is enough.
    for (const std::string& path : c.present) localFiles.files.emplace(path, std::string(1, 'x'));
    Jy::fileSystem = &localFiles;
    local.addSearchPath("tbl/");
    local.addSearchPath("second/");
    const Sfx sfx = local.addWave(Jy::PureString(c.name), c.style, 77);
    if (c.expected == nullptr) {
      EXPECT_EQ(sfx, 77) << c.name;
      EXPECT_EQ(local.waveSlotCount(), 0);
    } else {
      ASSERT_NE(local.wave(sfx), nullptr) << c.name;
      EXPECT_EQ(local.wave(sfx)->fullPath, Jy::PureString(c.expected)) << c.name;
      EXPECT_EQ(local.wave(sfx)->style, c.style);
    }
  }
  // Puts back the fixture's file system, which TearDown then restores to the saved one.
  Jy::fileSystem = &files;
}

TEST_F(SfxManagerTest, RegistrationIsOnceAndSlotsAreReused) {
  const Sfx first = load("one.wav");
  const Sfx second = load("two.wav");
  // A name that is already registered returns its existing slot, with or without .wav and whatever
  // the style.
  EXPECT_EQ(manager.addWave("one", 1, -1), first);
  EXPECT_EQ(manager.addWave("one.wav", 0, -1), first);
  EXPECT_EQ(manager.findWave("two.wav"), second);
  // findWave matches only the full resolved path, so the bare name is not found.
  EXPECT_EQ(manager.findWave("two"), -1);

  SfxInstance voice = manager.play(first, 1.0f, SfxManager::typeEffects, false);
  // destroyWave frees the wave's voices at once, even those a handle still holds.
  manager.destroyWave(first);
  EXPECT_EQ(voice->type, SfxManager::typeFree);
  EXPECT_FALSE(voice->voice.isPlaying());
  EXPECT_EQ(manager.wave(first), nullptr);
  EXPECT_TRUE(manager.play(first, 1.0f, SfxManager::typeEffects, false).isEmpty());
  const Sfx third = load("three.wav");
  EXPECT_EQ(third, first) << "the freed slot is taken first";
}

// A wave freed while its load is still queued: the load, when it runs, is
// dropped, whether the slot stays free or is taken at once by a wave of
// another kind.
TEST_F(SfxManagerTest, AQueuedLoadOfAFreedWaveNeverLandsInItsSlot) {
  // addWave only queues each read. Both destroys happen while those reads are still waiting in the
  // repository.
  files.files["old.wav"] = SoundTest::wavBytes(4410);
  files.files["new.ogg"] = SoundTest::oggBytes(2000);
  files.files["gone.wav"] = SoundTest::wavBytes(4410);
  const Sfx old = manager.addWave("old", 1, -1);
  manager.destroyWave(old);
  const Sfx reused = manager.addWave("new", 1, -1);
  ASSERT_EQ(reused, old) << "the freed slot is taken at once";
  const Sfx gone = manager.addWave("gone", 1, -1);
  manager.destroyWave(gone);
  // Running the queue must drop old.wav's read instead of writing it into the slot that now holds
  // new.ogg, and must drop gone.wav's read entirely.
  SoundTest::loadQueuedWaves();

  const SfxManager::WaveNode* wave = manager.wave(reused);
  ASSERT_NE(wave, nullptr);
  EXPECT_EQ(std::string(wave->fullPath.data, static_cast<std::size_t>(wave->fullPath.length)), "new.ogg");
  EXPECT_EQ(wave->wav.wav.data, nullptr) << "the old wave's load landed in the new one's slot";
  EXPECT_NE(wave->ogg.ogg.data, nullptr);
  SfxInstance voice = manager.play(reused, 1.0f, SfxManager::typeEffects, false);
  ASSERT_FALSE(voice.isEmpty());
  EXPECT_TRUE(voice->voice.isPlaying());
  // The slot left free stays free.
  EXPECT_EQ(manager.wave(gone), nullptr);
}

TEST_F(SfxManagerTest, PlayRejectsWavesAndTypesThatDoNotExist) {
  const Sfx effect = load("fx.wav");
  // Only slot 0 is taken, so 1 is an empty slot, 99 is past the table, and negative values are
  // never slots.
  const Sfx bad[] = {-1, 1, 99, -5};
  for (Sfx sfx : bad) EXPECT_TRUE(manager.play(sfx, 1.0f, SfxManager::typeEffects, false).isEmpty()) << sfx;
  EXPECT_TRUE(manager.playMusic(-1).isEmpty());
  EXPECT_TRUE(manager.playMusic(50).isEmpty());
  // Play accepts only types 0..2.
  EXPECT_TRUE(manager.play(effect, 1.0f, 3, false).isEmpty());
  EXPECT_TRUE(manager.play(effect, 1.0f, -1, false).isEmpty());
  // destroyWave ignores slots that do not exist, and the loaded wave is untouched.
  manager.destroyWave(-1);
  manager.destroyWave(1000);
  EXPECT_NE(manager.wave(effect), nullptr);
}

TEST_F(SfxManagerTest, OnlyPathsWithUpperCaseLoopLoop) {
  // The loop flag comes from "LOOP" in upper case in the path. Other casings give a sound that
  // plays once.
  const Sfx loop = load("engine_LOOP.wav");
  const Sfx once = load("engine_loop.wav");
  EXPECT_TRUE(manager.play(loop, 1.0f, 0, false)->voice.loop);
  EXPECT_FALSE(manager.play(once, 1.0f, 0, false)->voice.loop);
}

TEST_F(SfxManagerTest, CleanupFreesUnusedTableWavesOnly) {
  // The third argument of load is the style. cleanupNonGui frees style-1 waves that no node uses,
  // and keeps style-0 waves and any wave in use.
  const Sfx menu = load("menu.wav", 4410, 0);
  const Sfx used = load("used.wav", 4410, 1);
  const Sfx unused = load("unused.wav", 4410, 1);
  SfxInstance voice = manager.play(used, 1.0f, 0, false);
  manager.cleanupNonGui();
  EXPECT_NE(manager.wave(menu), nullptr);
  EXPECT_NE(manager.wave(used), nullptr);
  EXPECT_EQ(manager.wave(unused), nullptr);
}

// Adding a path twice keeps its first place, and removing a path that is absent does nothing.
TEST_F(SfxManagerTest, SearchPathsAreKeptOnceInOrder) {
  manager.addSearchPath("a/");
  manager.addSearchPath("b/");
  manager.addSearchPath("a/");
  manager.addSearchPath("c/");
  ASSERT_EQ(manager.searchPaths().count, 3);
  manager.removeSearchPath("b/");
  manager.removeSearchPath("missing/");
  ASSERT_EQ(manager.searchPaths().count, 2);
  EXPECT_EQ(manager.searchPaths()[0], Jy::PureString("a/"));
  EXPECT_EQ(manager.searchPaths()[1], Jy::PureString("c/"));
}

// Uses the global sfxManager, which may already be initialized by another test; a second
// initialize would be fatal.
TEST(BackgroundMusicHandlerTest, UnmuteClearsTheFlagAndResumesPausedMusic) {
  AppTest::MemoryFileSystem files;
  files.files["song.wav"] = SoundTest::wavBytes();
  files.files["fx.wav"] = SoundTest::wavBytes();
  Jy::FileSystem* saved = Jy::fileSystem;
  Jy::fileSystem = &files;
  if (!sfxManager.isInitialized()) sfxManager.initialize(44, 6, 4);
  const Sfx song = sfxManager.addWave("song", 1, -1);
  const Sfx effect = sfxManager.addWave("fx", 1, -1);
  SoundTest::loadQueuedWaves();
  SfxInstance music = sfxManager.playMusic(song);
  SfxInstance effectVoice = sfxManager.play(effect, 1.0f, SfxManager::typeEffects, false);
  ASSERT_FALSE(music.isEmpty());
  sfxManager.pauseAllByType(SfxManager::typeMusic);
  sfxManager.pauseAllByType(SfxManager::typeEffects);
  sfxManager.musicMuted = true;
  ASSERT_FALSE(music->voice.isPlaying());

  // UnmuteMusic clears the mute flag and resumes paused music-type voices only.
  cBackgroundMusicHandler::UnmuteMusic();
  EXPECT_FALSE(sfxManager.musicMuted);
  EXPECT_TRUE(music->voice.isPlaying());
  EXPECT_FALSE(music->paused);
  EXPECT_TRUE(effectVoice->paused) << "only music comes back";
  // The gain is recomputed at process, now without the mute.
  sfxManager.process(0.01f);
  EXPECT_GT(music->voice.volume, 0);

  // Stops, releases, resumes, destroys and processes so the global manager keeps no taken node,
  // paused voice or wave for later tests.
  music->stop();
  effectVoice->stop();
  music.release();
  effectVoice.release();
  sfxManager.resumeAllByType(SfxManager::typeEffects);
  sfxManager.destroyWave(song);
  sfxManager.destroyWave(effect);
  sfxManager.process(0.01f);
  Jy::fileSystem = saved;
}

}  // namespace
