// The playable table on the demo table: how message boxes, the pause menu
// and the resume countdown decide its step, the game's reports, the metric
// ranges and the playable fields of the state record.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "content/UserProfile.h"
#include "jy/io/InputStream.h"
#include "table/Controller.h"
#include "table/PlayTable.h"
#include "table/physics/Ball.h"
#include "tests/jy/core/RecordingOutputStream.h"
#include "tests/table/DemoTableRig.h"

namespace {

// Fixed frame length that step() hands to process; play-time expectations are multiples of it, so
// 30 steps give 0.5 seconds.
constexpr float frame = 1.0f / 60.0f;

// The screens above the table, as plain flags and a record of calls.
class FakeScreen : public PlayTableScreen {
 public:
  // Returned by messageBoxShown. While true, every step returns false and the countdown is held at
  // kResumeCountdown instead of ticking.
  bool box = false;
  // Returned by tablePaused. While true, the table does not run, the countdown stays at its start
  // and camera view changes are refused.
  bool paused = false;
  // Returned by pauseMenuActive. While true, a pause button press still freezes the frame but does
  // not call openPauseMenu again.
  bool menuActive = false;
  // Counts openPauseMenu calls. Tests zero it before each check so that only the frame under test
  // is counted.
  int pauseOpened = 0;
  // Counts resetNotices calls. A reset of the table is expected to add exactly one.
  int noticeResets = 0;
  std::vector<HotseatResult> results;

  bool messageBoxShown() override { return box; }
  bool tablePaused() override { return paused; }
  bool pauseMenuActive() override { return menuActive; }
  void openPauseMenu() override { ++pauseOpened; }
  void resetNotices() override { ++noticeResets; }
  // The list is copied and replaces the earlier one, so each hotseat case sees only its own game's
  // players.
  void showHotseatResults(const HotseatResult* list, std::int32_t count) override {
    results.assign(list, list + count);
  }
};

// Stands for the running game as the table sees it: its score, clock, start time and operator-menu
// state, each set directly by the tests.
class FakeOwner : public PlayTableOwner {
 public:
  std::uint64_t scoreNow = 0;
  float clock = 0.0f;
  float start = -1.0f;
  std::uint64_t ownerScore() const override { return scoreNow; }
  float ownerGameClock() const override { return clock; }
  float ownerGameStartTime() const override { return start; }
  // Read through ownerOperatorMenuOpen. Together with an open-menu or initials mode, it makes the
  // table idle and ends a countdown.
  bool menuOpen = false;
  bool ownerOperatorMenuOpen() const override { return menuOpen; }
};

class PlayTableTest : public ::testing::Test {
 protected:
  // The HUD layout is saved first because several tests write it into the shared profile.
  void SetUp() override {
    hudLayout = userProfile.tableHudLayout();
    ASSERT_TRUE(rig.load(1));
    ASSERT_TRUE(rig.initialize());
    table().screen = &screen;
    table().owner = &owner;
    table().primary = true;
    // The ball is given a nonzero velocity so that a countdown is not ended by the no-moving-ball
    // rule unless a test wants it.
    ball().position = Jy::Point3_float(0.3f, 0.0135f, 0.5f);
    ball().velocity = Jy::Vector3_float(0.0f, 0.0f, 0.5f);
    // The controller is a shared program object, so presses and outputs left by an earlier test
    // are cleared here and again in TearDown.
    controller.nodes[0].clearOutputs();
    controller.nodes[0].buttonsPressed = 0;
  }
  void TearDown() override {
    controller.nodes[0].clearOutputs();
    controller.nodes[0].buttonsPressed = 0;
    userProfile.setTableHudLayout(hudLayout);
  }
  std::int32_t hudLayout = 0;
  PlayTable& table() { return *rig.table; }
  Ball& ball() { return *rig.balls[0]; }
  // Returns what process returns: true when the table ran this frame, false when a box, the pause
  // menu or the countdown froze it.
  bool step(float timeScale = 1.0f) { return table().process(frame, timeScale); }

  TableTest::DemoTableRigOf<PlayTable> rig;
  FakeScreen screen;
  FakeOwner owner;
};

TEST_F(PlayTableTest, AClosedMessageBoxLeavesTheTableFrozenFor193FramesCountingThreeTwoOne) {
  ASSERT_TRUE(step());
  screen.box = true;
  // A shown box holds the countdown at its start value rather than letting it tick.
  for (int i = 0; i < 5; ++i) {
    EXPECT_FALSE(step()) << i;
    // The countdown waits at its start while the box is shown.
    EXPECT_EQ(table().resumeCountdown, PlayTable::kResumeCountdown);
  }
  screen.box = false;
  std::string digits;
  int frozen = 0;
  // Counts the frozen frames after the box closes. The bound of 400 only stops an endless loop
  // from hanging the test.
  while (!step()) {
    ASSERT_LT(++frozen, 400);
    const int c = table().resumeCountdown;
    if (c >= 0) {
      // The digit is c / 64 + 1, so c from 191 to 128 shows 3, 127 to 64 shows 2, and 63 to 0
      // shows 1. For example, c = 130 gives digit 3 and size 2 / 63 · 0.5 + 0.01 ≈ 0.026.
      EXPECT_EQ(table().resumeCountdownDigit, c / 64 + 1);
      EXPECT_FLOAT_EQ(table().resumeCountdownSize, static_cast<float>(c % 64) / 63.0f * 0.5f + 0.01f);
    } else {
      EXPECT_EQ(table().resumeCountdownDigit, -1);
    }
    // A digit is appended only when it changes. Since '0' - 1 never equals '-', each frame at
    // digit -1 would add another '-', so "321-" also shows the negative value lasts exactly one
    // frame.
    if (digits.empty() || digits.back() != '0' + table().resumeCountdownDigit) {
      digits +=
          table().resumeCountdownDigit < 0 ? '-' : static_cast<char>('0' + table().resumeCountdownDigit);
    }
  }
  // After the 193 frozen frames, process returns true and the countdown is left idle.
  EXPECT_EQ(frozen, 193);
  EXPECT_EQ(digits, "321-");
  EXPECT_EQ(table().resumeCountdown, PlayTable::kCountdownIdle);
}

TEST_F(PlayTableTest, ACountdownEndsAtOnceOnAnActionPressOrWhenNoBallMoves) {
  struct Case {
    const char* what;
    bool press;
    bool ballMoves;
  };
  for (const Case c : {Case{"flipper press", true, true}, Case{"idle table", false, false}}) {
    SCOPED_TRACE(c.what);
    // A count of 100 lies inside the digit-2 stretch, well away from both ends.
    table().resumeCountdown = 100;
    ball().velocity = c.ballMoves ? Jy::Vector3_float(0.0f, 0.0f, 0.5f) : Jy::Vector3_float(0.0f, 0.0f, 0.0f);
    Controller::Node& node = controller.nodes[0];
    if (c.press) {
      // Setting the launch outputs as well as the flipper shows that the press is consumed: both
      // read back zero after the step.
      node.leftFlipper = 1;
      node.launch = 1;
      node.launchStrength = 1.0f;
    }
    EXPECT_TRUE(step());
    EXPECT_EQ(table().resumeCountdown, PlayTable::kCountdownIdle);
    // The press resumes play without launching a ball.
    EXPECT_EQ(node.launch, 0);
    EXPECT_EQ(node.launchStrength, 0.0f);
    // Cleared so that the press does not carry into the idle-table case.
    node.clearOutputs();
  }
  // Without either the countdown goes on.
  table().resumeCountdown = 100;
  ball().velocity = Jy::Vector3_float(0.0f, 0.0f, 0.5f);
  EXPECT_FALSE(step());
  EXPECT_EQ(table().resumeCountdown, 99);
}

// A script that places the display itself (mode 3) leaves the table in
// play: the countdown runs on over a moving ball. An open operator menu or
// initials entry, as the running table reports it, makes the table idle
// and ends the countdown.
TEST_F(PlayTableTest, ACountdownEndsForAnOpenMenuButNotForAScriptsDisplayPlacement) {
  struct Case {
    OperatorMenuMode mode;
    bool menuOpen;
    int after;
  };
  // Only the script-display mode with no open menu lets the count run on to 99. Both open-menu
  // cases end it.
  for (const Case c :
       {Case{operatorMenuScriptDisplay, false, 99}, Case{operatorMenuOpen, true, PlayTable::kCountdownIdle},
        Case{operatorMenuInitials, true, PlayTable::kCountdownIdle}}) {
    SCOPED_TRACE(c.mode);
    table().setOperatorMenuMode(c.mode, false);
    owner.menuOpen = c.menuOpen;
    table().resumeCountdown = 100;
    ball().velocity = Jy::Vector3_float(0.0f, 0.0f, 0.5f);
    step();
    EXPECT_EQ(table().resumeCountdown, c.after);
  }
  table().setOperatorMenuMode(operatorMenuNone, false);
  owner.menuOpen = false;
}

TEST_F(PlayTableTest, ThePauseMenuHoldsTheCountdownAndAPauseRequestOpensItOnTheFirstTableOnly) {
  screen.paused = true;
  EXPECT_FALSE(step());
  EXPECT_FALSE(step());
  EXPECT_EQ(table().resumeCountdown, PlayTable::kResumeCountdown);
  EXPECT_FALSE(table().isCameraViewChangeOk());
  screen.paused = false;

  // With the countdown idle, only pauseRequest decides this frame.
  table().resumeCountdown = PlayTable::kCountdownIdle;
  for (const bool primary : {true, false}) {
    SCOPED_TRACE(primary);
    table().primary = primary;
    screen.pauseOpened = 0;
    // The request is cleared within one step and freezes that frame on either table, but only the
    // primary table opens the menu.
    table().pauseRequest = true;
    EXPECT_FALSE(step());
    EXPECT_FALSE(table().pauseRequest);
    EXPECT_EQ(screen.pauseOpened, primary ? 1 : 0);
    // The next frame plays again until the menu says otherwise.
    EXPECT_TRUE(step());
  }
  table().primary = true;
  // The pause button, with the menu already active, still freezes the frame.
  controller.nodes[0].buttonsPressed = PlayTable::kPauseButton;
  screen.menuActive = true;
  screen.pauseOpened = 0;
  EXPECT_FALSE(step());
  EXPECT_EQ(screen.pauseOpened, 0);  // already open
}

TEST_F(PlayTableTest, PlayTimeCountsUnscaledSecondsOnlyWhileTheTableRuns) {
  // gameBegin_ is needed before playTime advances.
  table().gameBegin_(true);
  // timeScale 0.1 does not slow playTime: each step adds a whole frame, so 30 steps give 0.5
  // seconds.
  for (int i = 0; i < 30; ++i) step(0.1f);
  EXPECT_NEAR(table().playTime, 30 * frame, 1e-5f);
  // The 50-frame countdown freezes the next ten steps and the box freezes the ten after, so
  // neither adds time.
  table().resumeCountdown = 50;
  for (int i = 0; i < 10; ++i) step();
  screen.box = true;
  for (int i = 0; i < 10; ++i) step();
  EXPECT_NEAR(table().playTime, 30 * frame, 1e-5f);
}

TEST_F(PlayTableTest, TheScoreFollowsTheRunningTableWhileAGameRuns) {
  owner.scoreNow = 1234;
  // Before a game begins, the owner's score is not copied.
  step();
  EXPECT_EQ(table().score, 0);
  table().gameBegin_(true);
  step();
  EXPECT_EQ(table().score, 1234);
}

TEST_F(PlayTableTest, MetricRangesDoubleTheStepUntilTheyReachTheValue) {
  struct Case {
    std::int64_t value;
    std::int64_t step;
    const char* text;
  };
  // Ranges start at 0 to step and double until the upper bound reaches the value, which counts as
  // inside. For example, 250000 with step 100000 passes 0-100000 and 100000-200000 and stops at
  // 200000-400000. A value of 100000 stays in the first range, and zero or negative values land
  // there too.
  const Case cases[] = {
      {50000, 100000, "0 - 100000"},
      {100000, 100000, "0 - 100000"},
      {100001, 100000, "100000 - 200000"},
      {200000, 100000, "100000 - 200000"},
      {250000, 100000, "200000 - 400000"},
      {11, 10, "10 - 20"},
      {0, 10, "0 - 10"},
      {-5, 10, "0 - 10"},
  };
  for (const Case& c : cases) {
    // The result carries data and length fields and is built into a string from them; it is
    // computed once for each field.
    EXPECT_EQ(std::string(PlayTable::calculateMetricValue(c.value, c.step).data,
                          static_cast<std::size_t>(PlayTable::calculateMetricValue(c.value, c.step).length)),
              c.text)
        << c.value;
  }
  // The largest values end in the top power-of-two range instead of
  // doubling past the type.
  std::int64_t low = 0;
  std::int64_t high = 0;
  // INT64_MAX with step 10 still gives a positive upper bound and a lower bound of half of it.
  PlayTable::metricRange(INT64_MAX, 10, low, high);
  EXPECT_GT(high, 0);
  EXPECT_EQ(low, high / 2);
}

TEST_F(PlayTableTest, PlaySecondsAreRoundedFromTheRunningTablesClock) {
  // The result is the rounded difference between clock and start: 15.2 - 4 = 11.2 gives 11, and
  // 15.5 - 4 = 11.5 gives 12.
  owner.start = 4.0f;
  owner.clock = 15.2f;
  EXPECT_EQ(table().playSeconds(), 11);
  owner.clock = 15.5f;
  EXPECT_EQ(table().playSeconds(), 12);
  // A difference far beyond the int range gives 0.
  owner.start = -3.0e38f;
  EXPECT_EQ(table().playSeconds(), 0);
}

TEST_F(PlayTableTest, AHotseatGameListsItsPlayersHighestFirstAndKeepsTheCountWithinTwoToFour) {
  struct Case {
    std::int32_t players;
    std::vector<std::pair<int, std::uint64_t>> expected;
  };
  // Scores are passed in player order (10, 20, 30, 40) and listed highest first. A count of 7 is
  // cut to 4 players and a count of 0 is raised to 2.
  const Case cases[] = {
      {3, {{3, 30}, {2, 20}, {1, 10}}},
      {2, {{2, 20}, {1, 10}}},
      {4, {{4, 40}, {3, 30}, {2, 20}, {1, 10}}},
      {7, {{4, 40}, {3, 30}, {2, 20}, {1, 10}}},
      {0, {{2, 20}, {1, 10}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.players);
    // Each case begins a fresh game so that endHotseatGame always ends a running one.
    table().gameBegin_(true);
    table().endHotseatGame(c.players, 10, 20, 30, 40);
    EXPECT_FALSE(table().gameRunning);
    EXPECT_TRUE(table().gameEnded);
    ASSERT_EQ(screen.results.size(), c.expected.size());
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_EQ(screen.results[i].player, c.expected[i].first);
      EXPECT_EQ(screen.results[i].score, c.expected[i].second);
    }
  }
}

TEST_F(PlayTableTest, TheFirstInvalidReasonMakesTheNoticePendingAndTheLastOneIsKept) {
  // Only the first reason sets the pending flag. A later reason replaces invalidReason without
  // raising the flag again.
  table().invalidateGame(1);
  EXPECT_TRUE(table().invalidNoticePending);
  table().invalidNoticePending = false;  // the HUD showed it
  table().invalidateGame(2);
  EXPECT_FALSE(table().invalidNoticePending);
  EXPECT_EQ(table().invalidReason, 2);
  // A new game counts again.
  table().gameBegin_(true);
  EXPECT_EQ(table().invalidReason, -1);
  EXPECT_FALSE(table().invalidNoticePending);
}

TEST_F(PlayTableTest, TheHudLayoutKeysStepAndWrapTheDisplayPlacement) {
  struct Case {
    std::int32_t position, size, stepX, stepY, wantPosition, wantSize;
  };
  // The x step moves dmPosition through 0 to 4 with wrap, and the y step moves dmSize through 0 to
  // 3. For example, 4 + 1 gives 0, 0 - 1 gives 4 and 3, and size 3 + 1 gives 0.
  const Case cases[] = {{4, 1, 1, 0, 0, 1}, {0, 0, -1, -1, 4, 3}, {2, 3, 0, 1, 2, 0}};
  for (const Case& c : cases) {
    TableHudLayout layout;
    // The layout is read back from the profile so that its other fields keep their values and only
    // the two display fields change.
    layout.set(static_cast<unsigned short>(userProfile.tableHudLayout()));
    layout.dmPosition = c.position;
    layout.dmSize = c.size;
    userProfile.setTableHudLayout(layout.get());
    controller.nodes[0].layoutStep[0] = c.stepX;
    controller.nodes[0].layoutStep[1] = c.stepY;
    step();
    layout.set(static_cast<unsigned short>(userProfile.tableHudLayout()));
    EXPECT_EQ(layout.dmPosition, c.wantPosition);
    EXPECT_EQ(layout.dmSize, c.wantSize);
  }
  // Not while counting down.
  const std::int32_t before = userProfile.tableHudLayout();
  // layoutStep still holds the last case's 0 and 1, so an unfrozen step would change dmSize; the
  // countdown blocks it.
  table().resumeCountdown = 10;
  step();
  EXPECT_EQ(userProfile.tableHudLayout(), before);
}

TEST_F(PlayTableTest, ThePlayableFieldsRoundTripAndAShortRecordChangesNothing) {
  table().gameRunning = true;
  // Distinct byte values make the byte order visible in the record.
  table().score = 0x0102030405060708;
  table().ballNumber = 3;
  table().invalidReason = 1;
  table().invalidNoticePending = true;
  JyTest::RecordingOutputStream out;
  table().savePlayState(out);
  ASSERT_EQ(out.bytes.size(), static_cast<std::size_t>(PlayTable::kPlayStateSize));
  const std::vector<std::uint8_t> bytes(out.bytes.begin(), out.bytes.end());
  // Little-endian throughout.
  EXPECT_EQ(bytes[0], 1u);
  EXPECT_EQ(bytes[1], 0x08u);
  EXPECT_EQ(bytes[8], 0x01u);
  EXPECT_EQ(bytes[9], 3u);
  EXPECT_EQ(bytes[13], 1u);
  EXPECT_EQ(bytes[17], 1u);

  PlayTable& t = table();
  t.gameRunning = false;
  t.score = 0;
  t.ballNumber = 0;
  t.invalidReason = -1;
  t.invalidNoticePending = false;
  {
    // A record one byte short makes loadPlayState fail and apply nothing: the score stays 0 and
    // the countdown stays idle.
    Jy::MemoryInputStream in(bytes.data(), PlayTable::kPlayStateSize - 1);
    EXPECT_FALSE(t.loadPlayState(in));
    EXPECT_EQ(t.score, 0);
    EXPECT_EQ(t.resumeCountdown, PlayTable::kCountdownIdle);
  }
  Jy::MemoryInputStream in(bytes.data(), PlayTable::kPlayStateSize);
  ASSERT_TRUE(t.loadPlayState(in));
  EXPECT_TRUE(t.gameRunning);
  EXPECT_EQ(t.score, 0x0102030405060708);
  EXPECT_EQ(t.ballNumber, 3);
  EXPECT_EQ(t.invalidReason, 1);
  EXPECT_TRUE(t.invalidNoticePending);
  // A restored table counts down before play resumes.
  EXPECT_EQ(t.resumeCountdown, PlayTable::kResumeCountdown);
}

}  // namespace

namespace {

TEST_F(PlayTableTest, AResetPutsTheTableBackAndKeepsTheMusicRequest) {
  table().gameBegin_(true);
  for (int i = 0; i < 10; ++i) step();
  // The nudge is followed by a step so that the shake phase has started (it must be at least 0)
  // before reset.
  table().nudge(0.01f, 0.02f);
  step();
  // Adding one floating score gives reset something to clear in scores.
  table().addScore3d(Jy::PureString("500"), true, Jy::Matrix_float::identity);
  table().musicRequest = 3;
  ASSERT_GE(table().nudgeShakePhase, 0.0f);
  ASSERT_EQ(table().scores.count, 1);
  screen.noticeResets = 0;

  // Reset clears the game, play time, shake phase, floating scores and animation time stamps, and
  // calls resetNotices once. It leaves musicRequest as it was.
  table().reset(true);
  EXPECT_FALSE(table().gameRunning);
  EXPECT_EQ(table().playTime, 0.0f);
  EXPECT_EQ(table().nudgeShakePhase, -1.0f);
  EXPECT_EQ(table().scores.count, 0);
  EXPECT_EQ(table().animationTimeStamps, 0);
  EXPECT_EQ(screen.noticeResets, 1);
  EXPECT_EQ(table().musicRequest, 3);
  // The model root's local matrix is compared element by element with identity, so whatever the
  // nudge left there must be undone.
  auto* root = static_cast<Jy::Fp::Transformable*>(table().tableModel.root);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(root->localMatrix.m[i], Jy::Matrix_float::identity.m[i]) << i;
}

}  // namespace

// The running table's permanent storage is kept in the profile's record of
// the table; a table whose context id has no record keeps nothing there.
TEST_F(PlayTableTest, ThePermanentStorageBlobLivesInTheProfilesRecordOfTheTable) {
  const std::uint8_t bytes[] = {7, 0, 255, 3};
  struct Case {
    std::int32_t contextId;
    bool kept;
  };
  // Context ids 5 and 127 keep the blob; -1, 128 and 900 keep nothing.
  for (const Case c : {Case{5, true}, Case{127, true}, Case{-1, false}, Case{128, false}, Case{900, false}}) {
    SCOPED_TRACE(c.contextId);
    // The profile's table records are reset before each case so that every case starts with
    // nothing stored.
    userProfile.tables.ResetToDefault();
    rig.info.contextId = c.contextId;
    EXPECT_EQ(table().permanentStorage().Get(), nullptr) << "nothing stored yet";
    table().storePermanentStorage(*PlatformLib::DataBuffer::Copy(bytes, sizeof bytes));
    const PlatformLib::PPtr<PlatformLib::DataBuffer> read = table().permanentStorage();
    ASSERT_EQ(read.Get() != nullptr, c.kept);
    if (!c.kept) continue;
    ASSERT_EQ(read->GetLength(), static_cast<std::int32_t>(sizeof bytes));
    EXPECT_EQ(std::memcmp(read->GetData(), bytes, sizeof bytes), 0);
    // The profile's record for the id holds the same length, which shows the blob is stored in the
    // profile itself.
    EXPECT_EQ(userProfile.tables.NodeAt(c.contextId).blob.count, static_cast<std::int32_t>(sizeof bytes));
  }
  // The profile is shared, so its table records are reset again for later tests.
  userProfile.tables.ResetToDefault();
}
