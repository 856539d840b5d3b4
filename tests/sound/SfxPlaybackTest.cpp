// The sound manager with sound coming out: waves read through the game
// flow's load repository or at once, voices mixed by the capture device,
// fades, pauses, loops and ends as they sound.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/audio/CaptureAudioDevice.h"
#include "jy/io/FileSystem_General.h"
#include "sound/SfxManager.h"
#include "tests/jy/io/TempFolder.h"
#include "tests/sound/support/ManagerFixture.h"
#include "tests/sound/support/TestWaves.h"
#include "tests/support/MemoryFileSystem.h"
#include "tools/sfx/OggWriter.h"

namespace {

namespace XAudio = Jy::Xbox360_::XAudio;
using SoundTest::oggBytes;
using Pace = Host::CaptureAudioDevice::Pace;

// Voices advance only as far as the test pulls frames from this device, so timing is exact and
// independent of wall time.
class SfxPlaybackTest : public SoundTest::ManagerFixture {
 protected:
  Host::CaptureAudioDevice capture{Pace::pulled};
};

// Opens a pulled capture device for the manager and counts the opens.
class CountingOutputs final : public XAudio::OutputFactory {
 public:
  // Counts each call and returns a new pulled capture device as the output.
  std::unique_ptr<XAudio::Output> openOutput() override {
    ++opened;
    return std::make_unique<Host::CaptureAudioDevice>(Pace::pulled);
  }
  int opened = 0;
};

TEST(SfxManagerStart, InitializeOpensTheOutputAndTakesTheProfilesVolumes) {
  CountingOutputs outputs;
  XAudio::OutputFactory* previous = XAudio::setOutputFactory(&outputs);
  {
    SfxManager manager;
    // The fourth argument gives the starting volumes per type: effects, physical effects, then
    // music.
    manager.initialize(44, 6, 4, {0.5f, 1.0f, 0.25f});
    EXPECT_EQ(outputs.opened, 1);
    EXPECT_TRUE(XAudio::hasOutput());
    EXPECT_EQ(manager.getVolume(SfxManager::typeEffects), 0.5f);
    EXPECT_EQ(manager.getVolume(SfxManager::typePhysicalEffects), 1.0f);
    EXPECT_EQ(manager.getVolume(SfxManager::typeMusic), 0.25f);
    // A second manager finds the output open.
    SfxManager other;
    other.initialize(4, 1, 1);
    // The output is shared, so a second manager reuses it instead of opening another.
    EXPECT_EQ(outputs.opened, 1);
  }
  // The output is closed and the previous factory put back before the local factory goes out of
  // scope.
  XAudio::shutdown();
  XAudio::setOutputFactory(previous);
}

TEST_F(SfxPlaybackTest, AFinishedSoundFreesItsNodeOnceItsHandleIsDropped) {
  const Sfx hit = load("hit.wav", 300);
  SfxInstance voice = manager.play(hit, 1.0f, SfxManager::typeEffects, false);
  ASSERT_FALSE(voice.isEmpty());
  EXPECT_TRUE(voice->voice.isPlaying());
  // The wave has 300 frames, so the voice still plays after 299 and stops on the 300th.
  capture.pull(299);
  EXPECT_TRUE(voice->voice.isPlaying());
  capture.pull(1);
  EXPECT_FALSE(voice->voice.isPlaying());
  manager.process(0.01f);
  EXPECT_EQ(voice->type, SfxManager::typeEffects) << "held: the node keeps its sound";
  SfxManager::SourceVoiceNode* node = voice.get();
  voice.release();
  manager.process(0.01f);
  EXPECT_EQ(node->type, SfxManager::typeFree);
}

// The loop flag comes from "LOOP" in the part of the path below the data root. A root that
// contains it does not count, and a package member name does.
TEST_F(SfxPlaybackTest, LoopIsReadInThePathBelowTheDataRoot) {
  struct Case {
    const char* root;
    const char* path;
    bool loops;
  };
  const Case cases[] = {
      {"", "engine_LOOP.wav", true},
      {"", "engine_loop.wav", false},
      {"", "engine_Loop.wav", false},
      {"/opt/LOOPER/data/", "/opt/LOOPER/data/hit.wav", false},
      {"/opt/LOOPER/data/", "/opt/LOOPER/data/tables/LOOPY/hit.wav", true},
      {"/opt/LOOPER/data/", "/opt/LOOPER/data/sfx.jyp|ramp_LOOP.wav", true},
      // Outside the root the whole path counts.
      {"/opt/LOOPER/data/", "/home/LOOP/hit.wav", true},
  };
  for (const Case& c : cases) {
    manager.setDataRoot(c.root);
    const Sfx sfx = load(c.path, 100);
    ASSERT_GE(sfx, 0) << c.path;
    SfxInstance voice = manager.play(sfx, 1.0f, SfxManager::typeEffects, false);
    ASSERT_FALSE(voice.isEmpty()) << c.path;
    // 1000 frames is well past the 100 each wave holds, so only a looping voice is still playing.
    capture.pull(1000);
    EXPECT_EQ(voice->voice.isPlaying(), c.loops) << c.path;
    // Stops the voice so the next case starts on a fresh node.
    voice->stop();
  }
}

TEST_F(SfxPlaybackTest, MusicGainFollowsTheFade) {
  const Sfx song = load("song.wav", 100);
  SfxInstance music = manager.playMusic(song);
  ASSERT_FALSE(music.isEmpty());
  // 0.5 * 1024 = 512. One second at 0.5 per second halves the fade to 256, and the next second
  // takes it to 0.
  EXPECT_EQ(music->voice.volume, 512);
  manager.musicFadeTarget = 0.0f;
  manager.musicFadeSpeed = 0.5f;
  manager.process(1.0f);
  EXPECT_EQ(music->voice.volume, 256);
  manager.process(1.0f);
  EXPECT_EQ(music->voice.volume, 0);
  // It loops on, silent.
  capture.pull(1000);
  EXPECT_TRUE(music->voice.isPlaying());
}

TEST_F(SfxPlaybackTest, PausedSoundsHoldTheirPlaceAndKilledOnesAreFreed) {
  const Sfx hit = load("hit.wav", 1000);
  SfxInstance kept = manager.play(hit, 1.0f, SfxManager::typeEffects, false);
  SfxInstance killed = manager.play(hit, 1.0f, SfxManager::typePhysicalEffects, false);
  capture.pull(100);
  manager.pauseAllByType(SfxManager::typeEffects);
  manager.pauseAllByType(SfxManager::typePhysicalEffects);
  // The position stays frozen through 5000 pulled frames while the voice is paused.
  const std::int32_t position = kept->voice.position;
  capture.pull(5000);
  EXPECT_EQ(kept->voice.position, position);
  manager.process(0.01f);
  EXPECT_EQ(kept->type, SfxManager::typeEffects) << "a paused node stays taken";

  // Kill frees the paused node and clears its paused flag, so the later resume does not restart
  // it.
  manager.killAllByType(SfxManager::typePhysicalEffects);
  EXPECT_EQ(killed->type, SfxManager::typeFree);
  EXPECT_FALSE(killed->paused);
  manager.resumeAllByType(SfxManager::typeEffects);
  manager.resumeAllByType(SfxManager::typePhysicalEffects);
  EXPECT_TRUE(kept->voice.isPlaying());
  EXPECT_FALSE(killed->voice.isPlaying());
  // kept has played 100 of its 1000 frames. 899 more leave it playing, and one more ends it.
  capture.pull(899);
  EXPECT_TRUE(kept->voice.isPlaying());
  capture.pull(1);
  EXPECT_FALSE(kept->voice.isPlaying());
}

TEST_F(SfxPlaybackTest, ADestroyedWaveStopsItsVoicesForGood) {
  const Sfx hit = load("hit.wav", 1000);
  SfxInstance voice = manager.play(hit, 1.0f, SfxManager::typeEffects, false);
  // destroyWave clears the voice's data, so neither resume nor start can bring it back.
  manager.destroyWave(hit);
  EXPECT_FALSE(voice->voice.isPlaying());
  EXPECT_EQ(voice->voice.data, nullptr);
  voice->voice.resume();
  voice->voice.start();
  EXPECT_FALSE(voice->voice.isPlaying());
  EXPECT_EQ(manager.wave(hit), nullptr);
}

TEST_F(SfxPlaybackTest, OggIsFoundBeforeWavAndPlaysAsOgg) {
  files.files["theme.ogg"] = oggBytes(2000);
  files.files["theme.wav"] = SoundTest::wavBytes(2000);
  // The .xma.wav name resolves to theme.ogg, found before theme.wav.
  const Sfx theme = manager.addWave("theme.xma.wav", 1, -1);
  ASSERT_GE(theme, 0);
  EXPECT_EQ(manager.wave(theme)->fullPath, Jy::PureString("theme.ogg"));
  // Queued, not read yet: music on it starts nothing audible.
  SfxInstance early = manager.playMusic(theme);
  ASSERT_FALSE(early.isEmpty());
  EXPECT_FALSE(early->voice.isPlaying());
  early.release();
  // The released node is freed here, before the queued read runs.
  manager.process(0.01f);

  SoundTest::loadQueuedWaves();
  SfxInstance music = manager.playMusic(theme);
  ASSERT_FALSE(music.isEmpty());
  EXPECT_EQ(music->voice.kind, XAudio::SourceVoice::kindOgg);
  capture.pull(5000);
  EXPECT_TRUE(music->voice.isPlaying());
}

TEST_F(SfxPlaybackTest, AFileThatIsNotAWaveIsNotRegisteredByLoadWave) {
  files.files["bad.wav"] = "RIFF....WAVEjunk";
  // loadWave reads the file at once. A bad header returns -1 and registers nothing.
  EXPECT_EQ(manager.loadWave("bad", files, 1), -1);
  EXPECT_EQ(manager.findWave("bad.wav"), -1);
  EXPECT_EQ(manager.loadWave("missing", files, 1), -1);
  // For style 1 the last candidate tried for a missing name is the .xma.wav form inside sfx.jyp.
  EXPECT_EQ(files.asked.back(), "sfx.jyp|missing.xma.wav");
  // The slot the bad file took is free for the next one.
  const Sfx good = load("good.wav");
  // The slot the bad file briefly took is free again, so the next wave gets slot 0.
  EXPECT_EQ(good, 0);
}

TEST(SfxManagerLoading, QueuedWavesLoadWithTheStateAndABadOneFailsTheLoad) {
  JyTest::TempFolder temp;
  temp.write("boom.wav", SoundTest::wavBytes(500));
  temp.write("broken.wav", "RIFF-not-a-wave");
  Jy::FileSystem* saved = Jy::fileSystem;
  // Uses the disk file system on a temporary folder, so the search path must be the folder's
  // absolute path.
  Jy::fileSystem = &Jy::fileSystem_default;
  SfxManager manager;
  manager.initialize(8, 2, 2);
  manager.addSearchPath(Jy::PureString((temp.path() + "/").c_str()));
  const Sfx boom = manager.addWave("boom", 1, -1);
  ASSERT_GE(boom, 0);
  Jy::LoadRepository& repository = gameFlow.flowManager().loadRepository();
  // load_ returns true only when every queued read succeeds.
  ASSERT_TRUE(repository.load_(nullptr, true));
  EXPECT_EQ(manager.wave(boom)->wav.wav.frames, 500);
  SfxInstance voice = manager.play(boom, 1.0f, SfxManager::typeEffects, false);
  EXPECT_TRUE(voice->voice.isPlaying());
  voice->stop();

  const Sfx broken = manager.addWave("broken", 1, -1);
  ASSERT_GE(broken, 0);
  // A bad queued file makes load_ return false and leaves its wave with no data, so play grants a
  // node that does not sound.
  EXPECT_FALSE(repository.load_(nullptr, true));
  EXPECT_EQ(manager.wave(broken)->wav.wav.data, nullptr);
  EXPECT_FALSE(manager.play(broken, 1.0f, SfxManager::typeEffects, false)->voice.isPlaying());
  Jy::fileSystem = saved;
}

// Sound played, stopped, paused and destroyed on the main thread while the
// mixer runs on one thread and a loader registers and reads waves on
// another; ThreadSanitizer runs this by hand.
TEST_F(SfxPlaybackTest, PlayAndStopStormWhileTheMixerAndTheLoaderRun) {
  files.files["tbl/loop_LOOP.ogg"] = oggBytes(3000);
  const Sfx hit = load("hit.wav", 700);
  std::atomic<bool> done{false};
  // loaded starts at -1, which play and playMusic reject, so the main thread can run before the
  // first registration.
  std::atomic<Sfx> loaded{-1};
  std::thread mixer([&] {
    while (!done.load()) capture.pull(256);
  });
  std::thread loader([&] {
    // Each round re-adds the same name. Whenever that name is still registered it returns the
    // existing slot, and each time the slot has been destroyed the wave is queued and read again.
    for (int round = 0; round < 200; ++round) {
      manager.addSearchPath("tbl/");
      const Sfx loop = manager.addWave("loop_LOOP", 1, -1);
      SoundTest::loadQueuedWaves();
      manager.removeSearchPath("tbl/");
      loaded.store(loop);
    }
  });
  for (int round = 0; round < 400; ++round) {
    const Sfx loop = loaded.load();
    std::vector<SfxInstance> held;
    for (int i = 0; i < 12; ++i) {
      // Types alternate 0 and 1, and every fourth voice goes to the interface range.
      held.push_back(manager.play(i % 3 == 0 ? loop : hit, 0.3f, i % 2, i % 4 == 0));
    }
    SfxInstance music = manager.playMusic(loop);
    manager.pauseAllByType(SfxManager::typeEffects);
    manager.setVolume(SfxManager::typeMusic, 0.1f * static_cast<float>(round % 10));
    manager.resumeAllByType(SfxManager::typeEffects);
    for (std::size_t i = 0; i < held.size(); i += 2) {
      if (!held[i].isEmpty()) held[i]->stop();
    }
    manager.process(0.016f);
    // Destroys the looping wave while handles still hold its voices.
    if (round % 7 == 0) manager.destroyWave(loop);
    held.clear();
    music.release();
    manager.process(0.016f);
  }
  // The loader is joined before done is set, so the mixer keeps running for the whole storm.
  loader.join();
  done.store(true);
  mixer.join();
  // The wave is found by its resolved path, the search path plus the .ogg file name.
  manager.destroyWave(manager.findWave("tbl/loop_LOOP.ogg"));
  capture.pull(1000);
  manager.process(0.016f);
  // After the final process every node must be silent and free.
  for (std::int32_t i = 0; i < manager.voiceCount(); ++i) {
    EXPECT_FALSE(manager.node(i).voice.isPlaying()) << i;
    EXPECT_EQ(manager.node(i).type, SfxManager::typeFree) << i;
  }
}

}  // namespace
