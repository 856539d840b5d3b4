// Balls the demo game serves again: a ball the saver saves and a ball the
// stuck-ball barrier frees are shot up the plunger lane, whichever ball it
// is, and the others play on where they are; after the game's end the
// drained ball is never served again.

#include <ostream>

#include <gtest/gtest.h>

#include "rvn/balls/BallSavers.h"
#include "rvn/balls/BallManager.h"
#include "rvn/balls/VXBall.h"
#include "rvn/barrier/StickBarrier.h"
#include "rvn/runtime/VXTable.h"
#include "rvn/scoreboard/ScoreBoard.h"
#include "table/physics/Ball.h"
#include "tests/rvn/play/DemoPlay.h"
#include "tests/vornix/stock/StockTestSupport.h"
#include "vornix/stock/Timer.h"

namespace {

using PlayTest::DemoPlay;
using PlayTest::Escapes;

bool InLane(const Physics::Ball& ball) { return ball.position.x > 0.485f && ball.position.z > 0.2f; }
bool InDrain(const Physics::Ball& ball) {
  return ball.position.x > 0.15f && ball.position.x < 0.37f && ball.position.z > 1.0f;
}

// The second ball of a multiball drains while the saver runs: it is the
// one shot again; the player's ball goes on.
TEST(ServedBalls, TheSaverServesTheDrainedBallAgainInAMultiball) {
  auto g = DemoPlay::Make<2>();
  ASSERT_TRUE(g->Ok()) << g->error;
  for (int i = 0; i < 10; ++i) g->Frame();
  // The game begins with the second ball in the trough.
  VXBall* const locked = g->table->GetBall(1);
  ASSERT_NE(locked, nullptr);
  VXBall& second = *locked;
  ASSERT_TRUE(second.Captured);
  // Multiball: the trough lets the second ball go; both roll in the
  // middle of the playfield.
  second.BallCaptured(false);
  g->Place(0, Jy::Point3_float(0.2f, 0.0135f, 0.3f));
  g->Place(1, Jy::Point3_float(0.26f, 0.0135f, 0.95f));
  g->Ball(1).velocity = Jy::Vector3_float(0.0f, 0.0f, 1.0f);
  StockTest::Call(g->Get<BallSaverBase>("saver"), "saveBall");
  bool served = false;
  float jump = 0.0f;
  for (int i = 0; i < 40; ++i) {
    const Jy::Point3_float before = g->Ball(0).position;
    g->Frame();
    jump = std::max(jump, (g->Ball(0).position - before).length());
    served = served || InLane(g->Ball(1));
  }
  EXPECT_TRUE(served) << "the drained ball goes up the lane";
  EXPECT_FALSE(second.Captured) << "and is not locked away";
  EXPECT_TRUE(g->Ball(1).physicsOn);
  EXPECT_LT(jump, 0.2f) << "the player's ball was not taken off the playfield";
  EXPECT_FALSE(InLane(g->Ball(0)));
}

// A ball lying still for the barrier's time-out is freed: shot up the lane.
TEST(ServedBalls, TheBarrierFreesABallLyingStill) {
  auto g = DemoPlay::Make();
  ASSERT_TRUE(g->Ok()) << g->error;
  for (int i = 0; i < 10; ++i) g->Frame();
  auto* barrier = g->Get<StickBarrier>("stick");
  // On the playfield, held there: resting still in a place nothing moves.
  const Jy::Point3_float still(0.26f, 0.0135f, 0.75f);
  g->Place(0, still);
  int frames = 0;
  for (; frames < 9 * 60 && !InLane(g->Ball(0)); ++frames) {
    g->Place(0, still);
    g->Frame();
  }
  EXPECT_TRUE(InLane(g->Ball(0))) << "timer " << barrier->GetStickTimer(0)->GetAlarmTime();
  EXPECT_GE(frames, 7 * 60) << "not before the time-out";
}

// Where the last ball drains: at rest in the drain's middle, or rolling
// along it to either side.
struct LastDrain {
  float x;
  float speed;
};

void PrintTo(const LastDrain& drain, std::ostream* out) {
  *out << "x " << drain.x << " m, speed " << drain.speed << " m/s";
}

class AfterTheGamesEnd : public ::testing::TestWithParam<LastDrain> {};

// The game's last ball lies in the drain for good: the barrier takes it
// for no stuck ball, so it is never shot up the lane again and the score
// the game ended with stays the table's score.
TEST_P(AfterTheGamesEnd, TheDrainedBallLiesInTheDrainAndNothingScores) {
  auto g = DemoPlay::Make();
  ASSERT_TRUE(g->Ok()) << g->error;
  for (int i = 0; i < 10; ++i) g->Frame();
  auto* barrier = g->Get<StickBarrier>("stick");
  auto* score = g->Get<ScoreBoard>("score");
  // Every ball of the game drains in turn.
  for (int ball = 0; ball < 10 && !g->table->IsGameOver(); ++ball) {
    g->Place(0, Jy::Point3_float(GetParam().x, 0.0135f, 1.02f));
    g->Ball(0).velocity = Jy::Vector3_float(GetParam().speed, 0.0f, 0.0f);
    for (int i = 0; i < 60; ++i) g->Frame();
  }
  ASSERT_TRUE(g->table->IsGameOver());
  ASSERT_FALSE(g->Get<BallManager>("bm")->Run);
  const std::int64_t ended = score->Score;
  Escapes escapes;
  bool left = false;
  // Far longer than the barrier's time-out after the ball comes to rest.
  const int frames = static_cast<int>(barrier->stickTimeOut * 3.0f * 60.0f);
  for (int i = 0; i < frames; ++i) {
    g->Frame();
    left = left || !InDrain(g->Ball(0));
  }
  EXPECT_EQ(escapes.count, 0);
  EXPECT_FALSE(left) << "the ball left the drain";
  EXPECT_LT(g->Ball(0).velocity.length(), 0.001f) << "the ball lies still";
  EXPECT_EQ(score->Score, ended);
}

INSTANTIATE_TEST_SUITE_P(ServedBalls, AfterTheGamesEnd,
                         ::testing::Values(LastDrain{0.26f, 0.0f}, LastDrain{0.2f, -0.3f},
                                           LastDrain{0.32f, 0.3f}));

}  // namespace
