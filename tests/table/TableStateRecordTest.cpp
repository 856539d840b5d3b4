// The host's state record: the node section's masks and values, the
// players' order, the versions, what a damaged record does, a round trip on
// the running demo table, and the reset that a restart uses.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "jy/io/FileSystem.h"
#include "jy/io/InputStream.h"
#include "jy/scene/Space.h"
#include "sound/SfxManager.h"
#include "table/PlayTable.h"
#include "table/physics/Ball.h"
#include "tests/jy/core/RecordingOutputStream.h"
#include "tests/sound/support/TestWaves.h"
#include "tests/support/MemoryFileSystem.h"
#include "tests/table/DemoTableRig.h"
#include "tests/table/TableTestSupport.h"
#include "tools/demotable/DemoTable.h"
#include "tools/jya/JyaWriter.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Serializes the table's whole state into an in-memory recording stream and copies out the bytes.
// Each test compares or edits these bytes directly.
Bytes record(Table& table) {
  JyTest::RecordingOutputStream out;
  table.getState(out);
  return Bytes(out.bytes.begin(), out.bytes.end());
}

// Loads a record as the given version. The default of 5 is the version that also reads the
// trailing competition field; versions 2 and 4 are passed explicitly where a test cuts the record
// short.
bool load(Table& table, const Bytes& bytes, std::int32_t version = 5) {
  Jy::MemoryInputStream in(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  return table.loadState(in, version);
}

// Gives a float's bytes in host order. The expected node section is built from these, so the
// record's floats are compared as raw in-memory bytes, not as big-endian words.
Bytes floatBytes(float value) {
  Bytes out(4);
  std::memcpy(out.data(), &value, 4);
  return out;
}

// Hangs a fresh transformable under the model's root so the node section of the record includes
// it. Nodes are written in the order they are added here.
Jy::Fp::Transformable& addNode(Table& table, const char* name) {
  auto* node = new Jy::Fp::Transformable(Jy::PureString(name));
  table.tableModel.addSpace(node, table.tableModel.root);
  return *node;
}

// ---------------------------------------------------------------- the bare host

TEST(TableStateRecord, NodeMasksCarryOnlyValuesAboveTheThresholdAndTheVisibleBit) {
  // Three nodes give three entries, in the order added. Each entry is two header bytes followed by
  // that node's floats.
  TableTest::TestTable table;
  // The visible node with an identity matrix is the baseline entry the other two are compared
  // against.
  Jy::Fp::Transformable& shown = addNode(table, "shown");
  Jy::Fp::Transformable& hidden = addNode(table, "hidden");
  hidden.setVisible(false);
  Jy::Fp::Transformable& moved = addNode(table, "moved");
  moved.localMatrix.m[12] = 5e-9f;  // translation x: dropped
  moved.localMatrix.m[13] = 2.0f;   // translation y: value 10
  // Settles the competition handler before the record is taken, so the last eight bytes of the
  // tail are known.
  table.competitionHandler.FindBeatenCompetition(0);

  const Bytes bytes = record(table);
  const Bytes one = floatBytes(1.0f);
  // The hidden node's entry differs from the shown one only in its second header byte. The moved
  // node's entry differs in that byte too, and carries a fourth float for the kept y translation.
  Bytes expected = {0x11, 0x11};
  for (int i = 0; i < 3; ++i) expected.insert(expected.end(), one.begin(), one.end());
  expected.insert(expected.end(), {0x11, 0x01});
  for (int i = 0; i < 3; ++i) expected.insert(expected.end(), one.begin(), one.end());
  expected.insert(expected.end(), {0x11, 0x15});
  for (int i = 0; i < 3; ++i) expected.insert(expected.end(), one.begin(), one.end());
  const Bytes two = floatBytes(2.0f);
  expected.insert(expected.end(), two.begin(), two.end());
  // Only the front of the record is checked exactly. The tail is checked separately because its
  // length depends on the sections after the nodes.
  ASSERT_GE(bytes.size(), expected.size());
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(expected.size())), expected);
  // The tail: no players, no music, the view off without a camera, and the
  // competition's beaten target big-endian.
  const Bytes tail = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(Bytes(bytes.end() - 15, bytes.end()), tail);

  // Every field the record holds is changed after recording, so each check below can only pass if
  // the load wrote it back.
  moved.localMatrix.m[13] = 7.0f;
  shown.setVisible(false);
  hidden.setVisible(true);
  ASSERT_TRUE(load(table, bytes));
  // The dropped 5e-9 translation is not kept from before the load. It comes back as 0.0, and m[15]
  // reads 1.0, so values the record leaves out are restored to fixed defaults rather than left as
  // they were.
  EXPECT_EQ(moved.localMatrix.m[12], 0.0f);
  EXPECT_EQ(moved.localMatrix.m[13], 2.0f);
  EXPECT_EQ(moved.localMatrix.m[15], 1.0f);
  EXPECT_TRUE(shown.visible);
  EXPECT_FALSE(hidden.visible);
}

TEST(TableStateRecord, AValueThatIsNotFiniteIsWrittenAsNoneSoTheRecordLoadsAgain) {
  TableTest::TestTable table;
  Jy::Fp::Transformable& node = addNode(table, "broken");
  // Infinity and NaN both land in translation slots. The header bytes checked below equal those of
  // an untouched node, so neither value is written.
  node.localMatrix.m[12] = std::numeric_limits<float>::infinity();
  node.localMatrix.m[13] = std::numeric_limits<float>::quiet_NaN();
  const Bytes bytes = record(table);
  EXPECT_EQ(bytes[0], 0x11);
  EXPECT_EQ(bytes[1], 0x11);
  ASSERT_TRUE(load(table, bytes));
  // Because the non-finite values were never written, loading gives the default 0.0 for both
  // rather than failing on them.
  EXPECT_EQ(node.localMatrix.m[12], 0.0f);
  EXPECT_EQ(node.localMatrix.m[13], 0.0f);
}

TEST(TableStateRecord, ACompetitionIsWrittenBigEndianAndReadOnlyFromVersionFive) {
  TableTest::TestTable table;
  addNode(table, "only");
  // A best score of 1, an update, then finding the beaten target for 2 leaves 1 as the highest
  // beaten target. The record's last eight bytes carry that 1 big-endian.
  table.competitionHandler.SetBestTableScore(1);
  table.competitionHandler.Update(0);
  table.competitionHandler.FindBeatenCompetition(2);
  ASSERT_EQ(table.competitionHandler.HighestBeatenTarget(), 1);
  const Bytes bytes = record(table);
  EXPECT_EQ(Bytes(bytes.end() - 8, bytes.end()), (Bytes{0, 0, 0, 0, 0, 0, 0, 1}));

  // Clears the target to 0 so the version-4 load below can show it is not touched, and the
  // version-5 load that it is set.
  table.competitionHandler.Reset(true);
  // Version 4 ends after the picture-in-picture fields: the competition
  // is left as it is.
  ASSERT_TRUE(load(table, Bytes(bytes.begin(), bytes.end() - 8), 4));
  EXPECT_EQ(table.competitionHandler.HighestBeatenTarget(), 0);
  ASSERT_TRUE(load(table, bytes, 5));
  EXPECT_EQ(table.competitionHandler.HighestBeatenTarget(), 1);
}

TEST(TableStateRecord, ADamagedRecordAbandonsTheResumeAndResetsTheTable) {
  TableTest::TestTable table;
  Jy::Fp::Transformable& node = addNode(table, "only");
  const Bytes good = record(table);
  struct Case {
    const char* what;
    Bytes bytes;
  };
  // Each damaged copy is derived from a good record of this table, so only the one edited field is
  // wrong.
  Bytes hugeCount = good;
  // The player count sits before the music, view and competition fields.
  hugeCount[hugeCount.size() - 12] = 0x7F;
  Bytes nan = good;
  const Bytes notANumber = floatBytes(std::numeric_limits<float>::quiet_NaN());
  // Overwrites the first float after the first node's two header bytes with NaN. Unlike a NaN in
  // the live matrix, a NaN read from the record fails the load.
  std::copy(notANumber.begin(), notANumber.end(), nan.begin() + 2);
  Bytes longName = good;
  // A length byte of 200 asks for more name bytes than the few left before the record's end.
  longName[longName.size() - 11] = 200;
  const Case cases[] = {
      {"empty", {}},
      {"cut in the nodes", Bytes(good.begin(), good.begin() + 5)},
      {"a player count the list cannot hold", hugeCount},
      {"a matrix value that is not a number", nan},
      {"a music name longer than the bytes", longName},
      {"cut in the competition", Bytes(good.begin(), good.end() - 1)},
  };
  for (const Case& c : cases) {
    // The shake phase and the node value are set before every case. The -1.0 checked after the
    // load therefore proves that this case's failure reset the table, not an earlier one.
    table.nudgeShakePhase = 0.5f;
    node.localMatrix.m[12] = 3.0f;
    EXPECT_FALSE(load(table, c.bytes)) << c.what;
    EXPECT_EQ(table.nudgeShakePhase, -1.0f) << c.what << ": the table is reset";
  }
  // After all the failures, the good record still loads, so a failed load leaves nothing behind
  // that blocks the next one.
  EXPECT_TRUE(load(table, good));
}

// ---------------------------------------------------------------- the demo table

class DemoTableState : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each of the four players gets its own animation file in the rig's files and is added before
    // the rig loads and initializes the table.
    for (int i = 0; i < 4; ++i) {
      const std::string name = "toy" + std::to_string(i);
      rig.files.put(std::string(TableTest::DemoTableRig::gfx) + name + ".jya",
                    JyaWriter::write(DemoTable::toyAnimation("flipper_left")));
      players[i] = table().addAnimationPlayer(Jy::PureString(name.c_str()));
    }
    ASSERT_TRUE(rig.load(1));
    ASSERT_TRUE(rig.initialize());
    ASSERT_TRUE(table().setFixedCameraMode(Jy::PureString("camera"), true));
    // A known ball position and velocity make the frames below move the ball the same way in every
    // run, which the determinism test relies on.
    Ball& ball = *rig.balls[0];
    ball.position = Jy::Point3_float(0.3f, 0.0135f, 0.5f);
    ball.velocity = Jy::Vector3_float(0.1f, 0.0f, 0.8f);
  }
  PlayTable& table() { return *rig.table; }
  // Advances n frames of 1/60 s. Each frame calls pre-processing, the base Table::process
  // (qualified, so virtual dispatch to an override is skipped), then post-processing with the
  // stepped flag that process reported.
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      bool stepped = false;
      bool frozen = false;
      table().preProcess(1.0f / 60.0f);
      table().Table::process(1.0f / 60.0f, false, stepped, frozen);
      table().postProcess(stepped, 1.0f / 60.0f);
    }
  }

  TableTest::DemoTableRigOf<PlayTable> rig;
  AnimationPlayer* players[4] = {};
};

TEST_F(DemoTableState, PlayersAreWrittenInTheOrderTheyWereLastTouched) {
  // Touch order is 3, 0, then 3 again. Player 3's last touch is therefore later than player 0's,
  // so the record lists 0 before 3.
  ASSERT_TRUE(players[3]->playClip(1));
  ASSERT_TRUE(players[0]->playClip(2));
  ASSERT_TRUE(players[3]->playClip(0));
  const Bytes bytes = record(table());
  // Restored in that order, the players' stamps keep it.
  players[0]->reset();
  players[3]->reset();
  ASSERT_TRUE(load(table(), bytes));
  EXPECT_EQ(players[0]->currentClip, 2);
  EXPECT_EQ(players[3]->currentClip, 0);
  EXPECT_LT(players[0]->timeStamp, players[3]->timeStamp);
  EXPECT_EQ(players[1]->timeStamp, -1) << "a player never played is not written";
  EXPECT_EQ(players[2]->timeStamp, -1);

  // Find the section: count 2, then index 0 and index 3 (big-endian), each
  // before its 33-byte record.
  const Bytes section = {0, 0, 0, 2, 0, 0, 0, 0};
  const auto at = std::search(bytes.begin(), bytes.end(), section.begin(), section.end());
  ASSERT_NE(at, bytes.end());
  const Bytes second = {0, 0, 0, 3};
  // The second index follows the count, the first index (eight bytes together) and player 0's
  // fixed-size state. With index 3 there, the order is 0 then 3.
  EXPECT_EQ(Bytes(at + 8 + AnimationPlayer::stateSize, at + 12 + AnimationPlayer::stateSize), second);

  // An index outside the player list fails the load.
  Bytes outside = bytes;
  // The offset plus 7 is the low byte of the first big-endian index. Setting it to 9 points past
  // the four players.
  outside[static_cast<std::size_t>(at - bytes.begin()) + 7] = 9;
  EXPECT_FALSE(load(table(), outside));
}

TEST_F(DemoTableState, SaveThenLoadRestoresTheSamePhysicsAndPoses) {
  // Twenty frames set the ball moving, so the thirty frames after the save must change its z.
  frames(20);
  ASSERT_TRUE(players[1]->playClip(1));
  const Bytes saved = record(table());
  const Jy::Point3_float ballAt = rig.balls[0]->position;
  frames(30);
  ASSERT_NE(rig.balls[0]->position.z, ballAt.z);

  ASSERT_TRUE(load(table(), saved));
  EXPECT_EQ(rig.balls[0]->position.z, ballAt.z);
  // A loaded record saves back byte for byte, so the load restores every field the save writes.
  EXPECT_EQ(record(table()), saved) << "a loaded record saves back to the same bytes";
  // The same steps from the same state end in the same place.
  frames(30);
  const Bytes after = record(table());
  // Reloading the same record and running the same thirty frames must give the same bytes as the
  // first run, so no state outside the record affects the step.
  ASSERT_TRUE(load(table(), saved));
  frames(30);
  EXPECT_EQ(record(table()), after);
}

TEST_F(DemoTableState, ATriedRecordLeavesTheTableAsItWas) {
  // A later moment: the ball elsewhere, a player posing its node, the
  // table shaken.
  frames(10);
  // The state that tryState must leave in place. The edits below only go into the later record.
  const Bytes now = record(table());
  ASSERT_TRUE(players[1]->playClip(1));
  frames(25);
  table().physicsScene.setAdditionalPosition({0.0f, 0.003f, 0.0f});
  const Bytes later = record(table());
  ASSERT_TRUE(load(table(), now));
  // Set to idle after the load, so that a change by tryState would show in the check below.
  table().resumeCountdown = PlayTable::kCountdownIdle;
  Bytes outside = later;
  // In the later record only player 1 has played, so the player section starts with a count of 1
  // and index 1.
  const Bytes section = {0, 0, 0, 1, 0, 0, 0, 1};
  const auto at = std::search(outside.begin(), outside.end(), section.begin(), section.end());
  ASSERT_NE(at, outside.end());
  at[7] = 9;  // the player index past the list
  struct Case {
    const char* what;
    Bytes bytes;
    bool accepted;
  };
  const Case cases[] = {
      {"a later moment", later, true},
      {"a player index past the list", outside, false},
      {"cut in the playable fields", Bytes(later.begin(), later.end() - 1), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Jy::MemoryInputStream in(c.bytes.data(), static_cast<std::int32_t>(c.bytes.size()));
    // Every case, even one that is accepted, must leave the table's own record equal to now and
    // the countdown idle. tryState checks a record without applying it.
    EXPECT_EQ(table().tryState(in, Table::stateVersion), c.accepted);
    EXPECT_EQ(record(table()), now) << "the table's own record reads as before";
    EXPECT_EQ(table().resumeCountdown, PlayTable::kCountdownIdle);
  }
}

TEST_F(DemoTableState, APictureInPictureCameraTheTableLacksTurnsTheViewOff) {
  ASSERT_TRUE(table().setPipCamera(Jy::PureString("camera")));
  const Bytes bytes = record(table());
  const std::string name = "camera";
  Bytes field = {static_cast<std::uint8_t>(name.size())};
  field.insert(field.end(), name.begin(), name.end());
  // The picture-in-picture camera name is written as a length byte followed by its characters.
  // find_end takes the last such match in the record.
  const auto at = std::find_end(bytes.begin(), bytes.end(), field.begin(), field.end());
  ASSERT_NE(at, bytes.end());
  Bytes renamed = bytes;
  // The offset plus 2 is the name's second character, so the name becomes "cxmera", which no node
  // of the table has. The load still succeeds but turns the view off.
  renamed[static_cast<std::size_t>(at - bytes.begin()) + 2] = 'x';

  ASSERT_TRUE(load(table(), renamed));
  EXPECT_FALSE(table().pictureInPicture);
  ASSERT_TRUE(load(table(), bytes));
  EXPECT_TRUE(table().pictureInPicture);
  EXPECT_EQ(table().pictureInPictureCamera, &rig.node("camera"));

  // A version-2 record ends after the music (the playable fields follow):
  // the view is left as it is.
  Bytes v2(bytes.begin(), at - 1);
  v2.insert(v2.end(), bytes.end() - PlayTable::kPlayStateSize, bytes.end());
  ASSERT_TRUE(load(table(), v2, 2));
  EXPECT_TRUE(table().pictureInPicture);
  // The same bytes read as version 3 expect the picture-in-picture fields, which are missing, so
  // the playable fields run out and the load fails.
  EXPECT_FALSE(load(table(), v2, 3)) << "read as version 3 the record is short";
}

TEST_F(DemoTableState, ThePlayableFieldsFollowTheHostsRecordAndFailItWhenCut) {
  table().score = 1234;
  table().gameRunning = true;
  const Bytes bytes = record(table());
  table().score = 0;
  ASSERT_TRUE(load(table(), bytes));
  EXPECT_EQ(table().score, 1234);
  // A successful load with the game running starts the resume countdown rather than carrying on at
  // once.
  EXPECT_EQ(table().resumeCountdown, PlayTable::kResumeCountdown);
  EXPECT_FALSE(load(table(), Bytes(bytes.begin(), bytes.end() - 1)));
  EXPECT_FALSE(table().gameRunning) << "the failed resume resets the table";
}

class DemoTableSounds : public DemoTableState {
 protected:
  void SetUp() override {
    files.files["music.wav"] = SoundTest::wavBytes(441000);
    files.files["fx.wav"] = SoundTest::wavBytes(441000);
    // The sound manager is shared across tests and is initialized only the first time.
    if (!sfxManager.isInitialized()) sfxManager.initialize(44, 6, 4);
    // Waves are found through the engine's file system.
    Jy::FileSystem* saved = Jy::fileSystem;
    // loadWave looks files up through the global file system. It is swapped to the in-memory files
    // only for these two loads and then restored.
    Jy::fileSystem = &files;
    music = sfxManager.loadWave("music", files, 1);
    effect = sfxManager.loadWave("fx", files, 1);
    Jy::fileSystem = saved;
    ASSERT_GE(music, 0);
    ASSERT_GE(effect, 0);
    // The waves are loaded before the table is built by the base SetUp.
    DemoTableState::SetUp();
  }
  void TearDown() override {
    sfxManager.destroyWave(music);
    sfxManager.destroyWave(effect);
    // Runs the manager once after the waves are destroyed.
    sfxManager.process(0.0f);
  }
  AppTest::MemoryFileSystem files;
  Sfx music = -1;
  Sfx effect = -1;
};

TEST_F(DemoTableSounds, TheMusicRequestIsSavedByNameAndAResetSilencesOnlyEffects) {
  table().changeMusic(music);
  const Bytes bytes = record(table());
  // Cleared so that the check below can only pass if the load found the music again by its saved
  // name.
  table().musicRequest = -1;
  ASSERT_TRUE(load(table(), bytes));
  EXPECT_EQ(table().musicRequest, music);

  SfxInstance song = sfxManager.playMusic(music);
  SfxInstance hit = sfxManager.play(effect, 1.0f, SfxManager::typeEffects, false);
  SfxInstance knock = sfxManager.play(effect, 1.0f, SfxManager::typePhysicalEffects, false);
  ASSERT_FALSE(song.isEmpty());
  ASSERT_FALSE(hit.isEmpty());
  ASSERT_FALSE(knock.isEmpty());
  // After the reset, the music keeps playing and the request is kept, while both effect types are
  // stopped.
  table().reset(true);
  EXPECT_TRUE(song->voice.isPlaying());
  EXPECT_FALSE(hit->voice.isPlaying());
  EXPECT_FALSE(knock->voice.isPlaying());
  EXPECT_EQ(table().musicRequest, music);
  // Stops the music, since the sound manager outlives this test.
  song->stop();
}

}  // namespace
