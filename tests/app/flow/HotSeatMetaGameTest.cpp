// The hot-seat meta game over a running table with three players: presence,
// colours, scores, whose turn it is, and the interface made once.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/flow/HotSeatMetaGame.h"
#include "rvn/TableScriptTypes.h"
#include "rvn/balls/BallManager.h"
#include "rvn/scoreboard/ScoreBoard.h"
#include "tests/rvn/balls/BallsTestTable.h"
#include "tests/support/FatalCatcher.h"

namespace {

// Builds a table with one ball for three hot-seat players, starts a game of one, then tells the
// meta game that loading has finished.
class HotSeatMetaGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(t.Ok()) << t.error;
    first = t.table.get();
    t.Frame();
    StockTest::Call(t.Get<BallManager>("bm"), "startGame", std::int64_t{1});
    game.OnLoadingFinished();
  }
  BallManager& bm() { return *t.Get<BallManager>("bm"); }

  // The table's types as the other tests of the program register them: the
  // table then holds the same objects whichever test comes first.
  bool registered = (RegisterTableScriptTypes(), true);
  BallsTest::Table t{{{"b0", "Ball"}}, {}, nullptr, {}, kMultiplayerHotseat3};
  VXTable* first = nullptr;
  // The game keeps the address of first, so the table that SetUp stores there later is the one
  // GetTable returns.
  cHotSeatMetaGame game{&first};
};

TEST_F(HotSeatMetaGameTest, ThreePlayersArePresentWithTheirIndicesAsColours) {
  EXPECT_EQ(game.GetMemberNum(), 3);
  // Bits 0, 1 and 2 are set, one for each of the three players.
  EXPECT_EQ(game.GetPlayersPresenceMask(), 7u);
  EXPECT_EQ(game.GetColorOf(2), 2);
  EXPECT_TRUE(game.IsValid());
  EXPECT_TRUE(game.IsMultiplay());
  EXPECT_FALSE(game.IsMultiplayLike());
  EXPECT_EQ(game.GetTable(), first);
}

TEST_F(HotSeatMetaGameTest, TheInterfaceIsMadeOnceAndFollowsTheTurns) {
  std::unique_ptr<cZaruvidMetaGameInterface> owned(game.CreateInterface());
  // A second call returns the same object, which the unique_ptr alone deletes.
  EXPECT_EQ(game.CreateInterface(), owned.get());
  EXPECT_EQ(owned->penalty, 0);
  std::vector<int> colours;
  for (int turn = 0; turn < 3; ++turn) {
    colours.push_back(owned->GetMyColor());
    SCOPED_TRACE(turn);
    EXPECT_EQ(owned->GetMyColor(), bm().Player);
    EXPECT_TRUE(owned->IsMe(bm().Player));
    EXPECT_FALSE(owned->IsMe((bm().Player + 1) % 3));
    // A ball out, its finish and one frame pass the turn to the next player.
    StockTest::Call(t.Get<BallManager>("bm"), "ballout", std::int64_t{0});
    StockTest::Call(t.Get<BallManager>("bm"), "balloutFinished");
    t.Frame();
  }
  EXPECT_EQ(colours, (std::vector<int>{0, 1, 2}));
}

TEST_F(HotSeatMetaGameTest, TheShownValueIsTheLeadersScoreAndNeverZero) {
  ScoreBoard& score = *t.Get<ScoreBoard>("score");
  score.Score = 0;
  game.PostProcess(0.02f, false);
  // A score of 0 is shown as 1.
  EXPECT_EQ(game.shownValue, 1);
  score.Score = 4200;
  game.PostProcess(0.02f, true);
  EXPECT_EQ(game.GetLeaderScore(), 4200);
  EXPECT_EQ(game.shownValue, 4200);
  EXPECT_EQ(game.GetScoreOf(bm().Player), 4200);
}

TEST(HotSeatMetaGame, AskingForANameIsAFatalStop) {
  VXTable* none = nullptr;
  cHotSeatMetaGame game(&none);
  EXPECT_FATAL(game.GetNameOf(0));
}

}  // namespace
