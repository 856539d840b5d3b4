// A whole game on the demo table's running game, headless on the virtual
// clock: the test plays the table script's part (it puts the ball in the
// ball house where a ball mover would, and reports drains until the drain
// sensor's signals reach the ball manager) and the player's (the plunger).

#include "rvn/balls/BallManager.h"
#include "rvn/balls/BallSavers.h"
#include "rvn/balls/LauncherBase.h"
#include "rvn/scoreboard/ScoreBoard.h"
#include "rvn/sensor/VXSensor.h"
#include "telemetry/TelemetryHandler.h"
#include "tests/rvn/balls/DemoGameTable.h"

namespace {

using BallsTest::DemoGame;

struct BallLostCounter {
  int count = 0;
  PlatformLib::EventHandler<void()> handler{
      PlatformLib::Singleton<TelemetryHandler>::Get()->ballLost,
      Jy::Delegate<void()>::create<BallLostCounter, &BallLostCounter::On>(*this)};
  void On() { ++count; }
};

class DemoGamePlay {
 public:
  DemoGamePlay()
      : bm(g.Get<BallManager>("bm")),
        launcher(g.Get<LauncherBase>("launcher")),
        saver(g.Get<BallSaverBase>("saver")),
        score(g.Get<ScoreBoard>("score")),
        house(g.Get<VXSensor>("house")) {}

  // The ball waits in the ball house; the player asks for it, the script
  // prepares it, the plunger shoots it up the lane and it leaves the house.
  void Launch(const char* request) {
    g.Place(0, Jy::Point3_float(0.5025f, 0.0135f, 0.93f));
    StockTest::Call(launcher, request);
    g.Frame();
    ASSERT_EQ(house->Inside(), 1u) << "the physics sees the ball in the house";
    g.Frame();
    ASSERT_EQ(launcher->LaunchSequenceInitiated, LauncherBase::kPreparing);
    StockTest::Call(launcher, "ballPrepared");
    g.Ball(0).velocity = Jy::Vector3_float(0.0f, 0.0f, -2.5f);
    StockTest::Call(launcher, "ballLaunched");
    for (int frame = 0; frame < 30; ++frame) g.Frame();
    EXPECT_EQ(house->Inside(), 0u) << "the ball went up the lane";
    EXPECT_LT(g.Ball(0).position.z, 0.6f);
  }
  // The ball drains with that many points more on the board.
  void Drain(std::int64_t points) {
    score->Score += points;
    StockTest::Call(bm, "ballout", std::int64_t{0});
  }

  DemoGame g;
  BallManager* bm;
  LauncherBase* launcher;
  BallSaverBase* saver;
  ScoreBoard* score;
  VXSensor* house;
};

TEST(DemoGame, AThreeBallGameRunsFromItsStartToItsScoreReport) {
  DemoGamePlay p;
  ASSERT_TRUE(p.g.Ok()) << p.g.error;
  BallLostCounter lost;
  p.g.Frame();
  ASSERT_TRUE(p.bm->Run) << "the table starts its game";
  StockTest::Call(p.bm, "startGame", std::int64_t{1});
  EXPECT_EQ(p.bm->BallsLeft, 3);

  // Ball 1: the saver, started by the player's launch, saves the first
  // drain; the ball is shot again automatically and drains for good.
  p.Launch("launchManual");
  EXPECT_TRUE(p.saver->BallSaverIsOn());
  p.Drain(1000);
  EXPECT_EQ(lost.count, 0) << "a saved ball is not lost";
  EXPECT_EQ(p.bm->PlayerChange, -1);
  p.Launch("launchAuto");
  p.Drain(500);
  StockTest::Call(p.bm, "balloutFinished");
  p.g.Frame();
  EXPECT_EQ(lost.count, 1);
  EXPECT_EQ(p.bm->BallsLeft, 2);

  // Ball 2 earns an extra ball: the same player shoots again.
  for (int frame = 0; frame < 700; ++frame) p.g.Frame();  // the saver's 10 s run out
  p.Launch("launchManual");
  p.bm->Limit = 1;
  ASSERT_TRUE(p.bm->ExtraReached());
  for (int frame = 0; frame < 700; ++frame) p.g.Frame();
  p.Drain(2000);
  StockTest::Call(p.bm, "balloutFinished");
  p.g.Frame();
  EXPECT_EQ(p.bm->BallsLeft, 2) << "the extra ball is played";
  EXPECT_EQ(lost.count, 1);
  p.Launch("launchManual");
  for (int frame = 0; frame < 700; ++frame) p.g.Frame();
  p.Drain(3000);
  StockTest::Call(p.bm, "balloutFinished");
  p.g.Frame();
  EXPECT_EQ(p.bm->BallsLeft, 1);

  // Ball 3 ends the game.
  p.Launch("launchManual");
  for (int frame = 0; frame < 700; ++frame) p.g.Frame();
  p.Drain(4000);
  StockTest::Call(p.bm, "balloutFinished");
  p.g.Frame();
  EXPECT_EQ(lost.count, 3);
  EXPECT_FALSE(p.g.table->IsGameOver()) << "the script's game-over sequence ends it";
  StockTest::Call(p.bm, "gameOverPrepared");
  ASSERT_TRUE(p.g.table->IsGameOver());
  EXPECT_EQ(p.g.table->GetGameResult().players, 1);
  EXPECT_EQ(p.g.table->GetGameResult().scores[0], 10500u);
  EXPECT_FALSE(p.bm->Run);
}

}  // namespace
