// Rule tweaks and game types on a running game: ball numbers, the special
// game end by score and by time, the tweaks' stored block of every version
// and the script classes that show the game's kind.

#include <cstring>

#include "rvn/balls/BallManager.h"
#include "rvn/balls/LauncherBase.h"
#include "rvn/runtime/GameTypes.h"
#include "table/Controller.h"
#include "tests/rvn/runtime/game/TableStateRig.h"

namespace {

using BallsTest::Log;
using TableStateTest::EndCounter;
using TableStateTest::MakeTable;

// Against three balls a game, mode 0 leaves the count at 3, mode 1 adds its value (3 + 2 = 5) and
// mode 2 sets it (1).
TEST(RuleTweaks, TheBallNumberOverrideAddsOrSets) {
  struct Case {
    RVNBallNumberOverride tweak;
    std::int64_t balls;
  };
  for (const Case c : {Case{{0, 4}, 3}, Case{{1, 2}, 5}, Case{{2, 1}, 1}}) {
    // Each case gets a fresh table, so no tweak carries into the next.
    BallsTest::Table t = MakeTable({}, {});
    ASSERT_TRUE(t.Ok()) << t.error;
    t.table->GetTweaks().ballNumber = c.tweak;
    StockTest::Call(t.Get<BallManager>("bm"), "setBallPerGame", std::int64_t{3});
    EXPECT_EQ(t.Get<BallManager>("bm")->noBalls, c.balls) << c.tweak.mode;
  }
}

// A game with its ball in play, the score at 999,999, ending at 1,000,000.
struct SpecialEnd {
  // tiltReached is connected to a recorder, so any tilt announcement would show in the log.
  SpecialEnd() : t(MakeTable({{"reached", "Rec"}}, {"nudge.connect(\"tiltReached\", reached, \"v\")"})) {
    bm = t.Get<BallManager>("bm");
    nudge = t.Get<NudgeManager>("nudge");
    launcher = t.Get<LauncherBase>("launcher");
    t.table->GetTweaks().specialGameEnd = {RVNSpecialGameEnd::kByScore, 1000000};
    t.Frame();
    // The frame before startGame lets the table settle, and the frame after it takes in the score
    // of 999,999 before a test adds the last point.
    StockTest::Call(bm, "startGame", std::int64_t{1});
    t.Get<ScoreBoard>("score")->Score = 999999;
    t.Frame();
  }
  BallsTest::Table t;
  BallManager* bm = nullptr;
  NudgeManager* nudge = nullptr;
  LauncherBase* launcher = nullptr;
};

TEST(RuleTweaks, AScoreEndTiltsTheBallInPlaySilentlyAndEndsAfterIt) {
  SpecialEnd s;
  ASSERT_TRUE(s.t.Ok()) << s.t.error;
  EndCounter end(s.t.table->GetTweaks());
  // With no launch sequence, the ball counts as in play.
  s.launcher->LaunchSequenceInitiated = LauncherBase::kNoSequence;
  s.t.Get<ScoreBoard>("score")->Score += 1;
  s.t.Frame();
  EXPECT_TRUE(s.nudge->IsTilted());
  EXPECT_TRUE(s.t.table->GetTweaks().specialEndTilted);
  EXPECT_EQ(Log(), std::vector<std::string>{}) << "a silent tilt";
  EXPECT_EQ(end.count, 0) << "the ball plays out first";
  s.t.Frame();
  EXPECT_EQ(end.count, 0) << "reached once";
  // Ending waits for the ball to drain, and once the game ends, the reached flag is cleared.
  StockTest::Call(s.bm, "ballout", std::int64_t{0});
  EXPECT_EQ(end.count, 1);
  EXPECT_FALSE(s.t.table->GetTweaks().specialEndReached);
}

TEST(RuleTweaks, AScoreEndWithTheBallInTheLauncherEndsAtOnce) {
  SpecialEnd s;
  ASSERT_TRUE(s.t.Ok()) << s.t.error;
  EndCounter end(s.t.table->GetTweaks());
  // In the ready state the ball is still in the launcher, so the game ends at once without a tilt.
  s.launcher->LaunchSequenceInitiated = LauncherBase::kReady;
  s.t.Get<ScoreBoard>("score")->Score += 1;
  s.t.Frame();
  EXPECT_EQ(end.count, 1);
  EXPECT_FALSE(s.nudge->IsTilted());
  // With automatic launching the ball counts as in play.
  SpecialEnd a;
  EndCounter autoEnd(a.t.table->GetTweaks());
  a.launcher->LaunchSequenceInitiated = LauncherBase::kReady;
  // AutoLaunch makes a ready ball count as in play, which brings the tilt and delay back.
  a.launcher->AutoLaunch = true;
  a.t.Get<ScoreBoard>("score")->Score += 1;
  a.t.Frame();
  EXPECT_EQ(autoEnd.count, 0);
  EXPECT_TRUE(a.nudge->IsTilted());
}

TEST(RuleTweaks, AScoreEndIsSeenOnAFrameTheTableHolds) {
  SpecialEnd s;
  ASSERT_TRUE(s.t.Ok()) << s.t.error;
  EndCounter end(s.t.table->GetTweaks());
  s.launcher->LaunchSequenceInitiated = LauncherBase::kReady;
  s.t.Get<ScoreBoard>("score")->Score += 1;
  // A frame whose play does not run, as the host reports a paused table.
  s.t.table->PreProcess(0.02f);
  s.t.table->PostProcess(0.02f, false);
  EXPECT_EQ(end.count, 1);
}

TEST(RuleTweaks, ATimeEndCountsGameSecondsSoSlowMotionStretchesIt) {
  BallsTest::Table t = MakeTable({}, {});
  ASSERT_TRUE(t.Ok()) << t.error;
  // Two game seconds at 0.02 s a frame would take 100 frames at normal speed.
  t.table->GetTweaks().specialGameEnd = {RVNSpecialGameEnd::kByTime, 2};
  t.Get<LauncherBase>("launcher")->LaunchSequenceInitiated = LauncherBase::kReady;
  EndCounter end(t.table->GetTweaks());
  t.Frame();
  StockTest::Call(t.Get<BallManager>("bm"), "startGame", std::int64_t{1});
  // The controller is global, so slowMotion is set back to 0 before the checks to keep it from
  // reaching later tests; the 2000-frame cap ends the loop if the game never ends.
  controller.activeNode->slowMotion = 1;
  int frames = 0;
  while (end.count == 0 && frames < 2000) {
    t.Frame(0.02f);
    ++frames;
  }
  controller.activeNode->slowMotion = 0;
  EXPECT_EQ(end.count, 1);
  EXPECT_GE(t.table->GetGameClock() - t.table->GetGameStartTime(), 2.0f);
  EXPECT_GT(frames, 900) << "ten real seconds per game second, not 100 frames";
}

// The tweaks' stored block of each version, read into tweaks holding
// other values.
TEST(RuleTweaks, TheStoredBlockOfEachVersion) {
  // Every field is set away from its default, so the round trip shows each one is written and
  // read.
  RVNTweaks source;
  source.specialGame = true;
  source.ballSave = {2, 0.25f};
  source.ballNumber = {1, 3};
  source.noExtraBalls = true;
  source.skipEndOfBallSequence = true;
  source.extraBallsPerBall = 4;
  source.highScoresAllowed = false;
  source.specialEndTilted = true;
  source.specialGameEnd = {2, -7};
  PlatformLib::PPtr<PlatformLib::DataBuffer> buffer(new PlatformLib::DataBuffer(64));
  DataBufferIOHandler out(buffer);
  source.Save(out);
  // The version-44 block is exactly StoredSize(44) long both when written and when read.
  ASSERT_EQ(out.GetPosition(), RVNTweaks::StoredSize(44));

  DataBufferIOHandler in(buffer);
  RVNTweaks full;
  full.Load(in, 44);
  EXPECT_EQ(in.GetPosition(), RVNTweaks::StoredSize(44));
  EXPECT_TRUE(full.specialGame && full.noExtraBalls && full.skipEndOfBallSequence && full.specialEndTilted);
  EXPECT_FALSE(full.highScoresAllowed);
  EXPECT_EQ(full.ballSave.mode, 2);
  EXPECT_EQ(full.ballSave.factor, 0.25f);
  EXPECT_EQ(full.ballNumber.value, 3);
  EXPECT_EQ(full.extraBallsPerBall, 4);
  EXPECT_EQ(full.specialGameEnd.limit, -7);

  // Version 19: balls added, saves scaled, one byte of extra balls.
  const std::uint8_t old[] = {2, 0, 0, 0x40, 0x3f, 5};
  DataBufferIOHandler in19 = DataBufferIOHandler::ForReading(old, sizeof old);
  RVNTweaks v19;
  v19.specialGame = true;
  v19.noExtraBalls = true;
  v19.highScoresAllowed = false;
  // The version-19 block is read to exactly its own size; specialGame and noExtraBalls end up
  // false although set beforehand, while highScoresAllowed keeps its preset value.
  v19.Load(in19, 19);
  EXPECT_EQ(in19.GetPosition(), RVNTweaks::StoredSize(19));
  EXPECT_EQ(v19.ballNumber.mode, 1);
  EXPECT_EQ(v19.ballNumber.value, 2);
  EXPECT_EQ(v19.ballSave.mode, 1);
  EXPECT_EQ(v19.ballSave.factor, 0.75f);
  EXPECT_EQ(v19.extraBallsPerBall, 5);
  EXPECT_FALSE(v19.specialGame);
  EXPECT_FALSE(v19.noExtraBalls);
  EXPECT_FALSE(v19.highScoresAllowed) << "not in a version-19 block";

  // Version 15: nothing is read.
  DataBufferIOHandler in15 = DataBufferIOHandler::ForReading(old, sizeof old);
  RVNTweaks v15;
  // A version-15 block reads no bytes and leaves the ball-number mode at 0.
  v15.Load(in15, 15);
  EXPECT_EQ(in15.GetPosition(), 0u);
  EXPECT_EQ(v15.ballNumber.mode, 0);
}

TEST(GameTypes, GetAnswersTheTablesGameTypeAndTheCheckerItsMode) {
  BallsTest::Table t =
      MakeTable({{"kind", "GameType"},
                 {"Default", "Rec"},
                 {"Challenge", "Rec"},
                 {"check", "TableModeChecker"},
                 {"result", "Rec"}},
                {"kind.connect(\"Default\", Default, \"v\")", "kind.connect(\"Challenge\", Challenge, \"v\")",
                 "check.ModeToCheck = \"AutoPlay\"", "check.connect(\"result\", result, \"b\")"});
  ASSERT_TRUE(t.Ok()) << t.error;
  Log().clear();
  // Get fires the output named after the table's game type, and the checker reports whether the
  // table mode matches "AutoPlay".
  StockTest::Call(t.Get<GameType>("kind"), "Get");
  StockTest::Call(t.Get<TableModeChecker>("check"), "check");
  EXPECT_EQ(Log(), (std::vector<std::string>{"Default", "result false"})) << "nobody configured the table";
  Log().clear();
  t.table->SetGameType(kGameTypeChallenge);
  // Game type Challenge with table mode 2 gives "Challenge" and a true result.
  t.table->SetTableMode(2);
  StockTest::Call(t.Get<GameType>("kind"), "Get");
  StockTest::Call(t.Get<TableModeChecker>("check"), "check");
  // The log holds no third entry, so game type 9 fires no output.
  t.table->SetGameType(9);
  StockTest::Call(t.Get<GameType>("kind"), "Get");
  EXPECT_EQ(Log(), (std::vector<std::string>{"Challenge", "result true"}));
}

}  // namespace
