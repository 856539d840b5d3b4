/*
 * Tests the ball manager's game flow: starting and resetting, what a drain means, extra balls,
 * hot-seat turns, match penalties, bounds on player counts, the picture-in-picture notice, ball
 * queries, loading saved state and telemetry. GameTable builds a table with the requested ball
 * count and multiplayer mode and watches the manager's and saver's signals. It then runs one
 * frame, in which the table starts its game, and clears the log; Start, Drain and Call then drive
 * the manager through its script slots. A ball ends in two steps: ballout, then balloutFinished,
 * with a frame run before the next ball. Most checks take the log, so each one covers only what
 * happened since the previous take.
 */
#include "rvn/balls/BallManager.h"

#include "rvn/arm/TestBallShooter.h"
#include "rvn/arm/VXArm.h"
#include "rvn/balls/LauncherBase.h"
#include "rvn/balls/VXBall.h"
#include "rvn/runtime/TableCameras.h"
#include "table/physics/Ball.h"
#include "telemetry/TelemetryHandler.h"
#include "tests/rvn/balls/BallsTestTable.h"

namespace {

using BallsTest::FakeSensor;
using BallsTest::Table;
using BallsTest::TakeLog;
using Log = std::vector<std::string>;
using Objects = std::vector<std::pair<std::string, std::string>>;
using Lines = std::vector<std::string>;

// A table of `balls` balls whose ball manager's signals reach recorders,
// one frame run (the table starts its game).
struct GameTable {
  Table t;
  BallManager* bm;
  FakeSensor* house;
  LauncherBase* launcher;
  BallSaverBase* saver;
  ScoreBoard* score;
  NudgeManager* nudge;

  static Table Make(std::int32_t balls, RVNMultiplayerMode mode, Lines lines) {
    Objects objects;
    // Balls are named b0, b1, and so on; Drain's index refers to these names.
    for (std::int32_t i = 0; i < balls; ++i) objects.emplace_back("b" + std::to_string(i), "Ball");
    BallsTest::Watch("bm",
                     {{"penalty", "i"},
                      {"startBallOutGame", "v"},
                      {"gameOver", "v"},
                      {"StartStartGameGame", "v"},
                      {"networkWaitingMessage", "v"},
                      {"autoLaunchNeed", "v"},
                      {"hideBall", "i"},
                      {"ballsLeftOnThePlayfield", "i"},
                      {"playerSelected", "i"},
                      {"prepareGameOver", "v"},
                      {"RESET", "v"},
                      {"extraBall", "v"},
                      {"shootAgain", "v"}},
                     objects, lines);
    // ballSaved is the saver's signal, not the manager's, so it is watched on "saver".
    BallsTest::Watch("saver", {{"ballSaved", "v"}}, objects, lines);
    return Table(objects, lines, nullptr, {}, mode);
  }
  explicit GameTable(std::int32_t balls = 1, RVNMultiplayerMode mode = kMultiplayerSingle, Lines lines = {})
      : t(Make(balls, mode, std::move(lines))),
        bm(t.Get<BallManager>("bm")),
        house(t.Get<FakeSensor>("house")),
        launcher(t.Get<LauncherBase>("launcher")),
        saver(t.Get<BallSaverBase>("saver")),
        score(t.Get<ScoreBoard>("score")),
        nudge(t.Get<NudgeManager>("nudge")) {
    EXPECT_TRUE(t.Ok()) << t.error;
    // This first frame starts the table's game; the log is cleared so that tests see only their
    // own signals.
    t.Frame();
    TakeLog();
  }
  void Start(std::int64_t players = 1) {
    StockTest::Call(bm, "startGame", players);
    // The log is cleared after startGame so that tests begin from an empty log.
    TakeLog();
  }
  void Drain(std::int64_t ball) { StockTest::Call(bm, "ballout", ball); }
  void Call(const char* slot) { StockTest::Call(bm, slot); }
};

TEST(BallManager, TheTableStartsResetsAndShutsDownItsGame) {
  GameTable g(2);
  EXPECT_TRUE(g.bm->Run);
  EXPECT_EQ(g.t.table->GetGame(), g.bm);
  EXPECT_EQ(g.t.table->GetNudgeGame(), g.bm);
  // A reset hides every ball in index order, raises RESET, stops the run and clears any pending
  // player change, shown by -1.
  g.t.table->Reset();
  EXPECT_EQ(TakeLog(), (Log{"hideBall 0", "hideBall 1", "RESET"}));
  EXPECT_FALSE(g.bm->Run);
  EXPECT_EQ(g.bm->PlayerChange, -1);
  // The game is not over, so the next frame resets again and then raises StartStartGameGame.
  g.t.Frame();  // not over: the table starts again
  EXPECT_EQ(TakeLog(), (Log{"hideBall 0", "hideBall 1", "RESET", "StartStartGameGame"}));
  EXPECT_TRUE(g.bm->Run);
  // The debug reset only hides the balls; there is no RESET and no restart.
  g.Call("debugBallReset");
  EXPECT_EQ(TakeLog(), (Log{"hideBall 0", "hideBall 1"}));
}

// The table waits for a game with its flippers off; a game started, even at
// once from the table's own start signal, switches them on.
TEST(BallManager, TheStartedTableWaitsWithItsFlippersOffUntilAGameStarts) {
  RegisterArmTypes();
  for (const bool atOnce : {false, true}) {
    Lines lines;
    if (atOnce) {
      // These lines wire the table's start signal to read a constant 1 and feed it to startGame,
      // so the game starts within the same frame that raised the start.
      lines = {"players.Const = 1", "bm.connect(\"StartStartGameGame\", players, \"get\")",
               "players.connect(\"number\", bm, \"startGame\")"};
    }
    Table t({{"flipper", "Arm"}, {"players", "ConstINT"}}, lines);
    ASSERT_TRUE(t.Ok()) << t.error;
    VXArm* flipper = t.Get<VXArm>("flipper");
    t.Frame();
    EXPECT_TRUE(t.Get<BallManager>("bm")->Run) << atOnce;
    // Without that wiring the flipper stays off after the frame, and it is switched on by the
    // explicit startGame that follows.
    EXPECT_EQ(flipper->Enabled, atOnce);
    if (!atOnce) {
      StockTest::Call(t.Get<BallManager>("bm"), "startGame", std::int64_t{1});
      EXPECT_TRUE(flipper->Enabled);
    }
    TakeLog();
  }
}

TEST(BallManager, WhatADrainMeans) {
  struct Case {
    const char* what;
    void (*set)(GameTable&);
    std::int64_t ball;
    Log log;
    std::int32_t playerChange;
  };
  // PlayerChange stays -1 unless the drain ends the ball with no end-of-ball sequence; in that
  // case it is 1. BallsLeft stays at 3 in every case, because a drain alone does not use up a
  // ball.
  const Case cases[] = {
      {"the first of two balls", [](GameTable&) {}, 0, {"hideBall 0", "ballsLeftOnThePlayfield 1"}, -1},
      {"the last ball",
       [](GameTable& g) { g.house->Put(1); },
       0,
       {"hideBall 0", "ballsLeftOnThePlayfield 0", "startBallOutGame"},
       -1},
      {"a drain without a known ball", [](GameTable& g) { g.house->Put(1); }, -1, {"startBallOutGame"}, -1},
      {"two balls left at BalloutAt 1",
       [](GameTable& g) { g.bm->BalloutAt = 1; },
       1,
       {"hideBall 1", "ballsLeftOnThePlayfield 1", "startBallOutGame"},
       -1},
      {"saved",
       [](GameTable& g) { g.saver->SaveBall(5.0f); },
       0,
       {"hideBall 0", "ballSaved", "autoLaunchNeed"},
       -1},
      {"tilted: no save, no sequence",
       [](GameTable& g) {
         g.house->Put(1);
         g.nudge->TiltActivated(true);
         g.nudge->Tilt = g.nudge->tiltLimit;
         // The saver is on, but the tilt wins, so neither ballSaved nor startBallOutGame appears.
         // The tilt is expected to be cleared after the drain.
         g.saver->SaveBall(5.0f);
       },
       0,
       {"hideBall 0", "ballsLeftOnThePlayfield 0"},
       1},
      {"no sequence by the rule tweaks",
       [](GameTable& g) {
         g.house->Put(1);
         // Skipping the end-of-ball sequence gives the same result as the tilt: no
         // startBallOutGame, and a player change pending.
         g.t.table->GetTweaks().skipEndOfBallSequence = true;
       },
       0,
       {"hideBall 0", "ballsLeftOnThePlayfield 0"},
       1},
      {"a launch pending counts",
       [](GameTable& g) { g.launcher->launchReq = 1; },
       0,
       {"hideBall 0", "ballsLeftOnThePlayfield 2"},
       -1},
  };
  for (const Case& c : cases) {
    GameTable g(2);
    g.Start();
    c.set(g);
    TakeLog();
    g.Drain(c.ball);
    EXPECT_EQ(TakeLog(), c.log) << c.what;
    EXPECT_EQ(g.bm->PlayerChange, c.playerChange) << c.what;
    EXPECT_EQ(g.bm->BallsLeft, 3) << c.what;
    EXPECT_FALSE(g.nudge->IsTilted()) << c.what;
  }
}

TEST(BallManager, TwoDrainsInAFrameCountFromTheFirst) {
  GameTable g(2);
  g.Start();
  g.Drain(0);
  // The second drain counts down from the first drain's result, 1 to 0, rather than recounting.
  g.Drain(1);
  EXPECT_EQ(TakeLog(), (Log{"hideBall 0", "ballsLeftOnThePlayfield 1", "hideBall 1",
                            "ballsLeftOnThePlayfield 0", "startBallOutGame"}));
  g.t.Frame();  // a new frame counts the balls again
  // A fresh frame counts from scratch again and finds both balls, which is 2.
  EXPECT_EQ(g.bm->GetBallsLeftOnThePlayfield(), 2);
}

TEST(BallManager, DrainsOutsideAGameLoseNothing) {
  GameTable g(1);
  // With no game started, a drain still hides the ball and counts, but ends nothing, and the
  // cached count stays kNotCalculated.
  g.Drain(0);  // attract: no game started
  EXPECT_EQ(TakeLog(), (Log{"hideBall 0", "ballsLeftOnThePlayfield 0"}));
  EXPECT_EQ(g.bm->ActualyCalculatedBallsLeftOnThePlayfiled, BallManager::kNotCalculated);
  g.bm->Run = false;
  // With the run stopped, only the hide remains.
  g.Drain(0);
  EXPECT_EQ(TakeLog(), Log{"hideBall 0"});
}

TEST(BallManager, AnEarnedExtraBallIsPlayedByTheSamePlayer) {
  GameTable g(1);
  g.Start();
  g.bm->Limit = 1;
  // Limit 1 against Reached 0 makes an extra ball due.
  EXPECT_TRUE(g.bm->ExtraReached());
  g.Call("balloutFinished");
  // The ball ends as extraBall and shootAgain with no player change, and the following frame
  // leaves BallsLeft at 3.
  EXPECT_EQ(TakeLog(), (Log{"extraBall", "shootAgain"}));
  EXPECT_EQ(g.bm->PlayerChange, -1);
  g.t.Frame();
  EXPECT_EQ(g.bm->BallsLeft, 3);
}

TEST(BallManager, ASinglePlayerGameOfThreeBallsReportsItsScore) {
  GameTable g(1);
  g.Start();
  g.score->Score = 12345;
  for (int ball = 0; ball < 3; ++ball) {
    g.Drain(0);
    g.Call("balloutFinished");
    g.t.Frame();
  }
  EXPECT_EQ(g.bm->BallsLeft, 0);
  // Each of the first two balls ends by selecting player 0 again. The third ends with
  // prepareGameOver, because no balls are left.
  EXPECT_EQ(TakeLog(),
            (Log{"hideBall 0", "ballsLeftOnThePlayfield 0", "startBallOutGame", "playerSelected 0",
                 "hideBall 0", "ballsLeftOnThePlayfield 0", "startBallOutGame", "playerSelected 0",
                 "hideBall 0", "ballsLeftOnThePlayfield 0", "startBallOutGame", "prepareGameOver"}));
  EXPECT_FALSE(g.t.table->IsGameOver()) << "the script's sequence ends the game";
  // The game ends only when the script answers with gameOverPrepared. The result then holds the
  // one player and the live score.
  g.Call("gameOverPrepared");
  EXPECT_EQ(TakeLog(), Log{"gameOver"});
  EXPECT_TRUE(g.t.table->IsGameOver());
  EXPECT_FALSE(g.bm->Run);
  EXPECT_EQ(g.t.table->GetGameResult().players, 1);
  EXPECT_EQ(g.t.table->GetGameResult().scores[0], 12345u);
  g.t.Frame();
  EXPECT_FALSE(g.bm->Run) << "a game over does not start the table again";
  // Only an explicit restart clears the game over and runs again.
  g.t.table->Restart();
  EXPECT_TRUE(g.bm->Run);
  EXPECT_FALSE(g.t.table->IsGameOver());
}

TEST(BallManager, ThreeHotSeatPlayersTakeTurnsForThreeBalls) {
  GameTable g(1, kMultiplayerHotseat3);
  StockTest::Call(g.bm, "startGame", std::int64_t{1});
  EXPECT_EQ(g.bm->Players, 3) << "the table's hot-seat count wins";
  Log order;
  // Nine balls are three rounds for three players. Each entry records the player about to play
  // before that ball drains.
  for (int ball = 0; ball < 9; ++ball) {
    order.push_back("playerSelected " + std::to_string(g.bm->Player));
    g.Drain(0);
    g.Call("balloutFinished");
    g.t.Frame();
  }
  const Log expected = {"playerSelected 0", "playerSelected 1", "playerSelected 2",
                        "playerSelected 0", "playerSelected 1", "playerSelected 2",
                        "playerSelected 0", "playerSelected 1", "playerSelected 2"};
  EXPECT_EQ(order, expected);
  EXPECT_EQ(g.bm->Player, 2);
  EXPECT_EQ(TakeLog().back(), "prepareGameOver");
  g.score->Score = 500;
  g.Call("gameOverPrepared");
  const TableGameResult& result = g.t.table->GetGameResult();
  EXPECT_EQ(result.players, 3);
  EXPECT_EQ(result.scores[2], 500u) << "the last player's live score";
  // Slot 3 is beyond the three players and stays 0.
  EXPECT_EQ(result.scores[3], 0u);
}

TEST(BallManager, AMatchPlayerPaysAPenaltyForEachLostBallAndNeverEndsTheGameHere) {
  GameTable g(1, kMultiplayerMatch);
  EXPECT_EQ(TakeLog(), Log{});
  g.Start(1);
  struct Case {
    std::int32_t percent;
    std::int64_t score;
    std::int64_t penalty;
  };
  // Penalty = score × percentage / 100, with the percentage clamped to 0 to 100 and the result
  // truncated: 12345 × 10 / 100 = 1234.5 gives 1234; 250 clamps to 100, so 800 costs 800; -5
  // clamps to 0, so 800 costs 0.
  for (const Case c : {Case{10, 12345, 1234}, Case{250, 800, 800}, Case{-5, 800, 0}}) {
    g.t.table->SetPenaltyPercentage(c.percent);
    g.score->Score = c.score;
    const std::int32_t balls = g.bm->BallsLeft;
    TakeLog();
    g.Drain(0);
    EXPECT_EQ(TakeLog(),
              (Log{"hideBall 0", "ballsLeftOnThePlayfield 0", "penalty " + std::to_string(c.penalty)}));
    EXPECT_EQ(g.score->Score, c.score - c.penalty) << "the percentage stays within 0 to 100";
    g.Call("penaltyFinished");
    // The penalty has to finish before balloutFinished. Each ball then takes exactly one from
    // BallsLeft.
    g.Call("balloutFinished");
    EXPECT_EQ(g.bm->BallsLeft, balls - 1);
    g.t.Frame();
  }
  EXPECT_EQ(g.bm->BallsLeft, 0);
  // In match mode the three used balls leave BallsLeft at 0 without any prepareGameOver.
  EXPECT_EQ(std::count(BallsTest::Log().begin(), BallsTest::Log().end(), "prepareGameOver"), 0);
}

TEST(BallManager, PlayersAndBallsPerGameAreKeptWithinBounds) {
  struct Case {
    RVNMultiplayerMode mode;
    std::int64_t asked;
    std::int32_t players;
  };
  // The count is cut to 32 bits before it is bounded.
  for (const Case c : {Case{kMultiplayerSplitScreen, 9, 4}, Case{kMultiplayerSplitScreen, 0, 1},
                       Case{kMultiplayerSplitScreen, 2, 2}, Case{kMultiplayerSingle, 3, 1},
                       Case{kMultiplayerSplitScreen, (std::int64_t{1} << 32) + 2, 2},
                       Case{kMultiplayerSplitScreen, (std::int64_t{1} << 32) - 1, 1},
                       Case{kMultiplayerSplitScreen, -(std::int64_t{1} << 32) + 3, 3}}) {
    GameTable g(1, c.mode);
    StockTest::Call(g.bm, "startGame", c.asked);
    EXPECT_EQ(g.bm->Players, c.players) << c.asked;
  }
  GameTable g(1);
  g.t.table->GetTweaks().ballNumber = {1, 2};
  StockTest::Call(g.bm, "setBallPerGame", std::int64_t{3});
  // With the tweak set to {1, 2}, asking for 3 balls per game gives 5.
  EXPECT_EQ(g.bm->noBalls, 5);
}

// The host's views as the ball manager asks them: only the player's
// picture-in-picture setting.
struct PipSetting final : TableCameraHost {
  // Static so that the host, which has to outlive the table it is installed in, and the test can
  // share the setting across frames.
  static std::int32_t& Mode() {
    static std::int32_t mode = 0;
    return mode;
  }
  static PipSetting& Get() {
    static PipSetting views;
    return views;
  }
  static void Install(VXTable& table) { table.SetCameraHost(&Get()); }
  // Every camera call fails, and only PipMode reports something. This keeps the test on the
  // setting alone.
  bool SetFixedCameraMode(const Jy::PureString&, bool) override { return false; }
  bool SetSingleBallCameraMode(std::int32_t, const Jy::PureString&, const Jy::PureString&,
                               const Jy::PureString&, const Jy::PureString&, const Jy::PureString&,
                               bool) override {
    return false;
  }
  bool SetSixaxisCameraMode(const Jy::PureString&, const Jy::PureString&, const Jy::PureString&,
                            const Jy::PureString&, const Jy::PureString&) override {
    return false;
  }
  bool SetPipCamera(const Jy::PureString&) override { return false; }
  void SetPipOff() override {}
  std::int32_t PipMode() override { return Mode(); }
  bool AttachToBall(std::int32_t, const Jy::PureString&, std::int32_t, float) override { return false; }
  bool DetachFromBall(std::int32_t, const Jy::PureString&) override { return false; }
  bool DetachFromAllBall(const Jy::PureString&) override { return false; }
  bool GetNodeMatrix(const Jy::PureString&, Jy::Matrix_float&) override { return false; }
  bool SetNodeMatrix(const Jy::PureString&, const Jy::Matrix_float&) override { return false; }
};

// A change of the player's picture-in-picture setting reaches the script in
// the next frame, once per change; the reset takes the setting as it is.
TEST(BallManager, AChangedPictureInPictureSettingIsRaisedOnce) {
  // Mode 1 is already set when the table starts, so it is taken as the starting value and is never
  // raised.
  PipSetting::Mode() = 1;
  Objects objects;
  Lines lines;
  BallsTest::Watch("bm", {{"PIP_Config_Changed", "i"}}, objects, lines);
  Table t(objects, lines, &PipSetting::Install);
  ASSERT_TRUE(t.Ok()) << t.error;
  t.Frame();
  t.Frame();
  EXPECT_EQ(TakeLog(), Log{});
  PipSetting::Mode() = 2;
  t.Frame();
  // The second frame at mode 2 raises nothing more, so each change is raised once.
  t.Frame();
  PipSetting::Mode() = 0;
  t.Frame();
  EXPECT_EQ(TakeLog(), (Log{"PIP_Config_Changed 2", "PIP_Config_Changed 0"}));
  PipSetting::Mode() = 3;
  // The reset reads 3 as the current setting, so the next frame raises nothing.
  t.table->Reset();
  t.Frame();
  EXPECT_EQ(TakeLog(), Log{}) << "the reset saw it";
  // The setting is static and outlives this test, so it is put back to 0 for the tests that
  // follow.
  PipSetting::Mode() = 0;
}

TEST(BallManager, QueriesOfTheBallsInPlay) {
  GameTable g(3);
  auto* b1 = g.t.Get<VXBall>("b1");
  auto* b2 = g.t.Get<VXBall>("b2");
  b1->BallCaptured(true);
  g.house->Put(0b100);
  // b1 is captured and the house sensor's bit 2 marks b2, which leaves only bit 0, for b0.
  EXPECT_EQ(g.bm->BallsInTable(), 0b001u);
  EXPECT_EQ(g.bm->BallsInGame(), 1);
  b2->Onphysics(false);
  g.house->Put(0);
  // b2 loses physics when it leaves the house, so it still does not count, and b1 stays captured.
  EXPECT_EQ(g.bm->BallsInGame(), 1) << "a ball without physics is out";
  g.launcher->launchReq = 2;
  g.launcher->LaunchSequenceInitiated = LauncherBase::kReady;
  // One ball in game plus two launch requests from a ready launcher gives 3.
  EXPECT_EQ(g.bm->GetBallsLeftOnThePlayfield(), 3);
}

TEST(BallManager, TheSoftResetAsksTheLauncherForABallOnlyWhenNoneIsInPlay) {
  struct Case {
    std::int32_t inPlay;
    std::int32_t requests;
    bool autoLaunch;
  };
  // The cached count in play alone decides the outcome. At 0 the soft reset makes one launch
  // request and turns auto-launch off; at 1 or 2 it leaves both untouched.
  for (const Case c : {Case{0, 1, false}, Case{1, 0, true}, Case{2, 0, true}}) {
    GameTable g(2);
    g.Start();
    g.launcher->launchReq = 0;
    g.launcher->AutoLaunch = true;
    g.bm->ActualyCalculatedBallsLeftOnThePlayfiled = c.inPlay;
    g.t.table->SoftReset();
    EXPECT_EQ(g.launcher->launchReq, c.requests) << c.inPlay;
    EXPECT_EQ(g.launcher->AutoLaunch, c.autoLaunch) << c.inPlay;
  }
}

TEST(BallManager, AGameIsActiveOnlyAfterItsFirstSecondWithAMovingBall) {
  GameTable g(1);
  Physics::Ball& ball = *g.t.Get<VXBall>("b0")->GetPhysicsBall();
  ball.velocity = Jy::Vector3_float(0.0f, 0.0f, 0.03f);
  EXPECT_FALSE(g.bm->IsActive());
  // Fifty frames with a z speed of 0.03 make the game active.
  for (int i = 0; i < 50; ++i) g.t.Frame();
  EXPECT_TRUE(g.bm->IsActive());
  // A z speed of 0.019 makes the game inactive at once, without running a frame.
  ball.velocity = Jy::Vector3_float(0.0f, 0.0f, 0.019f);
  EXPECT_FALSE(g.bm->IsActive());
}

TEST(BallManager, AStateWithPlayersItCannotHoldIsRefused) {
  struct Case {
    std::int32_t players;
    std::int32_t player;
    bool loads;
  };
  // Loading requires Players to be at most kMaxPlayers and Player to be between 0 and Players - 1.
  // Players 0 is allowed only together with Player 0. The cases refused are 5 players, player 2 of
  // 2, player 4 of 0, and player -1.
  for (const Case c : {Case{4, 3, true}, Case{0, 0, true}, Case{5, 0, false}, Case{2, 2, false},
                       Case{0, 4, false}, Case{1, -1, false}}) {
    GameTable g(1);
    g.bm->Players = c.players;
    g.bm->Player = c.player;
    const auto saved = g.t.Save();
    g.bm->Players = 1;
    g.bm->Player = 0;
    EXPECT_EQ(g.t.Load(saved), c.loads) << c.players << " " << c.player;
    // These invariants hold whether or not the load was accepted, so a refused load leaves the
    // fixture's 1 player and player 0.
    EXPECT_LE(g.bm->Players, BallManager::kMaxPlayers);
    EXPECT_TRUE(g.bm->Player < g.bm->Players || g.bm->Players == 0);
  }
}

}  // namespace

namespace {

// Counts the telemetry handler's ball-lost events while it lives.
struct BallLostCounter {
  int count = 0;
  // The subscription lives as long as this member. A counter built after Start therefore counts
  // only the events that follow.
  PlatformLib::EventHandler<void()> handler{
      PlatformLib::Singleton<TelemetryHandler>::Get()->ballLost,
      Jy::Delegate<void()>::create<BallLostCounter, &BallLostCounter::On>(*this)};
  void On() { ++count; }
};

TEST(BallManager, TheEndOfEveryBallButAShootAgainReachesTelemetry) {
  struct Case {
    const char* name;
    std::int64_t reached;  // extra balls earned before the ball ends
    bool run;
    int events;
  };
  const Case cases[] = {
      {"a lost ball", 0, true, 1},
      {"a shoot-again", 1, true, 0},
      {"a ball ending outside a game", 0, false, 1},
  };
  for (const Case& c : cases) {
    GameTable g(1);
    g.Start();
    // Reached 1 makes the ball a shoot-again, which raises no ball-lost event. A stopped run still
    // raises the event.
    g.bm->Reached = static_cast<std::int32_t>(c.reached);
    g.bm->Run = c.run;
    BallLostCounter counter;
    g.Call("balloutFinished");
    EXPECT_EQ(counter.count, c.events) << c.name;
  }
  // A whole game of three balls: three.
  GameTable g(1);
  g.Start();
  BallLostCounter counter;
  // A full three-ball game raises one event per ball, the last included.
  for (int ball = 0; ball < 3; ++ball) {
    g.Drain(0);
    g.Call("balloutFinished");
    g.t.Frame();
  }
  EXPECT_EQ(counter.count, 3);
}

}  // namespace
