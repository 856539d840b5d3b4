// The sound objects that reach into the host table: the jukebox asks the
// host for the table's music, a positioned play sounds a sample at a node
// of the host's model.

#include <cstdint>

#include <gtest/gtest.h>

#include "host/audio/CaptureAudioDevice.h"
#include "jy/scene/Space.h"
#include "rvn/sound/PositionedSound.h"
#include "rvn/sound/SampleBase.h"
#include "tests/rvn/runtime/HostedTable.h"
#include "tests/sound/support/Loudness.h"
#include "tests/sound/support/TestWaves.h"

namespace {

class TableSounds : public HostedTableTest::HostedTable {
 protected:
  // The sound manager is global, so it is initialised only once across tests; both test waves have
  // the same length.
  void SetUp() override {
    HostedTable::SetUp();
    if (!sfxManager.isInitialized()) sfxManager.initialize(44, 6, 4);
    files_.put("hit.wav", SoundTest::wavBytes(4410));
    files_.put("music.wav", SoundTest::wavBytes(4410));
  }
  // Every voice still in use is stopped and the manager processed once, so no sound carries into
  // the next test.
  void TearDown() override {
    HostedTable::TearDown();
    for (std::int32_t i = 0; i < sfxManager.voiceCount(); ++i) {
      if (sfxManager.node(i).type != SfxManager::typeFree) sfxManager.node(i).stop();
    }
    sfxManager.process(0.0f);
  }
  // The largest sample magnitude of the next frames mixed.
  std::int32_t Loudness(std::int32_t frames) { return SoundTest::loudness(capture, frames); }

  // The capture device is pulled, so Loudness mixes exactly the frames it asks for.
  Host::CaptureAudioDevice capture{Host::CaptureAudioDevice::Pace::pulled};
};

TEST_F(TableSounds, TheJukeBoxSwitchesTheHostsMusicAndRestoresTheTablesOwn) {
  ASSERT_TRUE(Build({{"music", "Sample"}, {"box", "JukeBox"}, {"empty", "JukeBox"}},
                    {"music.sample = \"music\"", "box.sample = music"}))
      << LoadError();
  PlayTable& host = *table_->GetHost();
  const Sfx wave = Find<Sample>("music")->GetSfx();
  // A negative Sfx would mean the sample never loaded.
  ASSERT_GE(wave, 0);
  for (int i = 0; i < 5; ++i) Frame();

  ASSERT_TRUE(StockTest::Call(Find<VXTarget>("box"), "play"));
  // Playing stores the sample's Sfx as the host's music request and stamps it with the current
  // frame.
  EXPECT_EQ(host.musicRequest, wave);
  EXPECT_EQ(host.musicRequestFrame, frameCounter);
  ASSERT_TRUE(StockTest::Call(Find<VXTarget>("empty"), "play"));
  EXPECT_EQ(host.musicRequest, wave) << "a jukebox without a sample switches nothing";
  ASSERT_TRUE(StockTest::Call(Find<VXTarget>("box"), "restore"));
  // Restoring sets the request to -1, which hands the music back to the table's own.
  EXPECT_EQ(host.musicRequest, -1);
}

TEST_F(TableSounds, APositionedPlaySoundsItsSampleAtTheHostsNode) {
  ASSERT_TRUE(
      Build({{"hit", "Sample"}, {"at", "PositionedPlay"}, {"voice", "VoiceOver"}, {"said", "PositionedPlay"}},
            {"hit.sample = \"hit\"", "hit.maxRepeat = 1.0", "at.sample = hit", "at.geometry = \"lamp_b\"",
             "voice.sample = \"hit\"", "said.sample = voice", "said.geometry = \"lamp_b\""}))
      << LoadError();
  auto* at = Find<PositionedPlay>("at");
  EXPECT_EQ(at->GetNode(), &table_->GetHost()->tableModel.getSpaceByName(Jy::PureString("lamp_b")));
  Frame();
  // Before any play, the mixed frames are silent.
  EXPECT_EQ(Loudness(100), 0);

  ASSERT_TRUE(StockTest::Call(at, "play"));
  // The sample's LastPlayed is stamped with the game clock at the moment of play.
  EXPECT_EQ(Find<Sample>("hit")->LastPlayed, table_->GetGameClock());
  EXPECT_GT(Loudness(100), 0);

  // A positioned sound has no play at a node: nothing sounds, the slot stays free.
  const float said = Find<VoiceOver>("voice")->LastPlayed;
  ASSERT_TRUE(StockTest::Call(Find<VXTarget>("said"), "play"));
  EXPECT_EQ(Find<VoiceOver>("voice")->LastPlayed, said);
  EXPECT_EQ(table_->GetCurrentDPS(), nullptr);
}

TEST_F(TableSounds, ADownloadedTableWhosePositionedPlayNamesNoNodeIsRefused) {
  // The third argument marks the table as downloaded, the case in which a missing node refuses the
  // load.
  EXPECT_FALSE(Build({{"hit", "Sample"}, {"at", "PositionedPlay"}},
                     {"hit.sample = \"hit\"", "at.sample = hit", "at.geometry = \"nowhere\""}, true));
  EXPECT_EQ(LoadError(), "a node the table needs is missing");
}

}  // namespace

namespace {

TEST_F(TableSounds, AMaterialsSamplesBecomeItsPhysicsRecordsHitAndRollingSounds) {
  ASSERT_TRUE(Build({{"hit", "Sample"}, {"music", "Sample"}, {"mat", "MaterialPhysicsDescriptor"}},
                    {"hit.sample = \"hit\"", "music.sample = \"music\"", "mat.ContactSound_B = hit",
                     "mat.RollingSfx = music", "theTablePyhicsDescriptor.Rubber = mat"}))
      << LoadError();
  const Sfx hit = Find<Sample>("hit")->GetSfx();
  const Sfx music = Find<Sample>("music")->GetSfx();
  ASSERT_GE(hit, 0);
  ASSERT_GE(music, 0);
  // Distinct Sfx values keep the hit and rolling checks from passing with the two sounds swapped.
  ASSERT_NE(hit, music);
  // The record at index 3 is the one the Rubber assignment fills.
  const Physics::MaterialProperties& rubber = table_->GetHost()->physicsScene.materials[3];
  // The second hit sound alone is the record's only one.
  ASSERT_EQ(rubber.contactSoundCount, 1);
  EXPECT_EQ(rubber.contactSounds[0], hit);
  EXPECT_EQ(rubber.RollingSfx, music);
  // SfxMinVolume is not set by the script, so 0.05 is the record's value when nothing assigns one.
  EXPECT_EQ(rubber.SfxMinVolume, 0.05f);
}

}  // namespace
