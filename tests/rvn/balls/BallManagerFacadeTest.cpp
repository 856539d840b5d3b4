/*
 * Tests the drain handlers, the ball manager's facade and the ranking on tables built from named
 * objects and script lines. DrainTable and the two fixtures list objects as name and type pairs
 * plus script lines, hand them to Table, and then fetch the built objects by name. Watch routes a
 * target's named signals into the shared log, so TakeLog returns answers as "signal value" strings
 * such as "NumberOfPlayers 3". Each fixture runs one frame and empties the log before a test acts,
 * so expectations cover only what the test's own calls raise. Several cases pass values past 32
 * bits; the receiving side is expected to keep only the low 32 bits.
 */
#include "rvn/balls/BallManagerInterface.h"

#include "rvn/balls/BallManager.h"
#include "rvn/balls/DrainHandlers.h"
#include "tests/rvn/balls/BallsTestTable.h"
#include "vornix/VXResource.h"
#include "vornix/stock/Timer.h"

namespace {

using BallsTest::FakeSensor;
using BallsTest::Table;
using BallsTest::TakeLog;
using Log = std::vector<std::string>;
using Objects = std::vector<std::pair<std::string, std::string>>;
using Lines = std::vector<std::string>;

// Drain handlers of priorities 5, 10 and 2^32 + 1, and one owned by the
// mode "mode" of priority 7, each reaching a recorder of its own name.
Table DrainTable() {
  VXRegisterResourceTypes();
  // Two balls are needed so that the first drain can leave one ball in play without ending the
  // ball.
  Objects objects = {{"b0", "Ball"},    {"b1", "Ball"},     {"mode", "ResourceOwner"},
                     {"d5", "Ballout"}, {"d10", "Ballout"}, {"own", "OwnedBallout"},
                     {"d1", "Ballout"}, {"r5", "Rec"},      {"r10", "Rec"},
                     {"rown", "Rec"},   {"r1", "Rec"},      {"end", "Rec"}};
  // The assignment of 4294967297 is read back as 1 further down, so d1 ranks below d5 and fires
  // after it.
  Lines lines = {"d5.Priority = 5",
                 "d10.Priority = 10",
                 "d1.Priority = 4294967297",
                 "mode.priority = 7",
                 "own.owner = mode",
                 "d5.connect(\"ballout\", r5, \"v\")",
                 "d10.connect(\"ballout\", r10, \"v\")",
                 "d1.connect(\"ballout\", r1, \"v\")",
                 "own.connect(\"Ballout\", rown, \"v\")",
                 "bm.connect(\"startBallOutGame\", end, \"v\")"};
  return Table(objects, lines);
}

// The expected order is r10, r5, r1, which is descending priority. The owned handler at the mode's
// priority 7 joins between r10 and r5 only once the mode is activated. "end" shows the end-of-ball
// sequence starting after every handler has run.
TEST(DrainHandlers, ALostBallTriggersThemHighestPriorityFirst) {
  Table t = DrainTable();
  ASSERT_TRUE(t.Ok()) << t.error;
  t.Frame();
  auto* bm = t.Get<BallManager>("bm");
  auto* house = t.Get<FakeSensor>("house");
  StockTest::Call(bm, "startGame", std::int64_t{1});
  TakeLog();
  // Ball 1 is still in play here, so losing ball 0 triggers no handler at all.
  StockTest::Call(bm, "ballout", std::int64_t{0});
  EXPECT_EQ(TakeLog(), Log{}) << "the other ball plays on";
  // The same saver is used at 126 to switch saving off, so the next drain ends the ball.
  t.Get<BallSaverBase>("saver")->SaveBall(5.0f);
  // House set to 1 as in the last-ball case of BallManagerTest, so that this drain counts as
  // losing the last ball.
  house->Put(1);
  StockTest::Call(bm, "ballout", std::int64_t{1});
  EXPECT_EQ(TakeLog(), Log{}) << "saved";
  t.Get<BallSaverBase>("saver")->OnsaveBallOff();
  StockTest::Call(bm, "ballout", std::int64_t{1});
  EXPECT_EQ(TakeLog(), (Log{"r10", "r5", "r1", "end"})) << "the mode is off: its handler is silent";
  StockTest::Call(t.Get<VXTarget>("mode"), "activate");
  StockTest::Call(bm, "ballout", std::int64_t{1});
  EXPECT_EQ(TakeLog(), (Log{"r10", "rown", "r5", "r1", "end"}));
  // The priority is expected as the low 32 bits of 2^32 + 1, and the handler is still connected
  // after that cut.
  EXPECT_EQ(t.Get<Ballout>("d1")->GetBPriority(), 1);
  EXPECT_TRUE(t.Get<Ballout>("d1")->IsConnected());
}

TEST(DrainHandlers, AnOwnedHandlerWithoutItsModeRefusesTheTable) {
  // The table's construction fails, and its error text names the handler by its full "Table."
  // name.
  Table t({{"own", "OwnedBallout"}}, {});
  EXPECT_EQ(t.error, "the drain handler \"Table.own\" has no owner");
}

// The facade "q" with every answer watched; the table started, one ball.
struct FacadeTable {
  Table t;
  BallManager* bm;
  VXTarget* q;
  static Table Make(RVNMultiplayerMode mode) {
    Objects objects = {{"b0", "Ball"}, {"q", "BallManagerInterface"}, {"q2", "BallManagerInterface"}};
    Lines lines;
    // Each pair names a signal of q and a type letter: "i", "b" and "f" answers are logged with
    // their value, and "v" answers are logged by name alone.
    BallsTest::Watch("q",
                     {{"extraballAvailable", "b"},
                      {"totalExtraBalls", "i"},
                      {"lockedExtraBalls", "i"},
                      {"availableExtraBalls", "i"},
                      {"NumberOfPlayers", "i"},
                      {"ActualPlayer", "i"},
                      {"PlayerScore", "i"},
                      {"ballsLeftOnThePlayfield", "i"},
                      {"ballSaverStatus", "b"},
                      {"ballSaver_Once", "b"},
                      {"ballSaver_remainingTime", "f"},
                      {"extraBallAccepted", "v"},
                      {"extraBallDenied", "v"},
                      {"lastPlayer", "b"},
                      {"MultiplayerGame", "b"},
                      {"remainingBalls", "i"},
                      {"HotSeatGame", "b"}},
                     objects, lines);
    // The launcher's two launch requests are watched as well, because the facade's launch slots
    // answer through the launcher rather than through q.
    BallsTest::Watch("launcher", {{"autoLaunchNeed", "v"}, {"maunualLaunchNeed", "v"}}, objects, lines);
    // The second facade's answers reach a recorder of another name.
    objects.emplace_back("other", "Rec");
    // Only q2 is wired to "other". A log line "other N" therefore shows that q2 answered, and a
    // line from q's watchers would show that the wrong facade answered.
    lines.push_back("q2.connect(\"NumberOfPlayers\", other, \"i\")");
    // The mode sets the table's multiplayer mode, which decides the player count and what the
    // multiplayer questions answer.
    return Table(objects, lines, nullptr, {}, mode);
  }
  explicit FacadeTable(RVNMultiplayerMode mode = kMultiplayerSingle)
      : t(Make(mode)), bm(t.Get<BallManager>("bm")), q(t.Get<VXTarget>("q")) {
    // EXPECT rather than ASSERT, because a constructor cannot return early from the test.
    EXPECT_TRUE(t.Ok()) << t.error;
    t.Frame();
    TakeLog();
  }
};

// Each case builds a fresh table in its mode, starts a one-player game, applies its setup and asks
// one question. It expects the answer on the log before any frame runs, which is what "at once"
// means here.
TEST(BallManagerInterface, EachQuestionIsAnsweredAtOnceOnTheAskingFacade) {
  struct Case {
    const char* slot;
    RVNMultiplayerMode mode;
    void (*set)(FacadeTable&);
    Log answer;
  };
  const auto none = [](FacadeTable&) {};
  const Case cases[] = {
      {"getNumberOfPlayers", kMultiplayerHotseat3, none, {"NumberOfPlayers 3"}},
      {"getActualPlayer", kMultiplayerHotseat3, [](FacadeTable& f) { f.bm->Player = 2; }, {"ActualPlayer 2"}},
      {"isLastPlayer", kMultiplayerHotseat3, [](FacadeTable& f) { f.bm->Player = 2; }, {"lastPlayer true"}},
      {"isLastPlayer", kMultiplayerHotseat3, none, {"lastPlayer false"}},
      {"isHotSeatGame", kMultiplayerHotseat2, none, {"HotSeatGame true"}},
      {"isHotSeatGame", kMultiplayerSingle, none, {"HotSeatGame false"}},
      {"isMultiplayerGame", kMultiplayerMatch, none, {"MultiplayerGame true"}},
      {"isMultiplayerGame", kMultiplayerSplitScreen, none, {"MultiplayerGame true"}},
      {"isMultiplayerGame", kMultiplayerHotseat2, none, {"MultiplayerGame false"}},
      {"getRemainingBalls",
       kMultiplayerSingle,
       [](FacadeTable& f) { f.bm->BallsLeft = 2; },
       {"remainingBalls 2"}},
      {"getRemainingBalls",
       kMultiplayerMatch,
       [](FacadeTable& f) { f.bm->BallsLeft = 1; },
       {"remainingBalls 3"}},
      {"getBallsLeftOnThePlayfield", kMultiplayerSingle, none, {"ballsLeftOnThePlayfield 1"}},
      {"getAllPlayersScore",
       kMultiplayerHotseat2,
       [](FacadeTable& f) { f.t.Get<ScoreBoard>("score")->Score = 900; },
       {"PlayerScore 900", "PlayerScore 0"}},
      {"getExtraballAvailable",
       kMultiplayerSingle,
       [](FacadeTable& f) {
         f.bm->Limit = 2;
         f.bm->Reached = 1;
         // ExtraPerBall keeps only its low 32 bits, so totalExtraBalls answers 3. lockedExtraBalls
         // follows Reached, which is 1.
         f.bm->ExtraPerBall = (std::int64_t{1} << 32) + 3;
       },
       {"extraballAvailable true", "totalExtraBalls 3", "lockedExtraBalls 1", "availableExtraBalls 2"}},
      {"extraBallReached",
       kMultiplayerSingle,
       [](FacadeTable& f) { f.bm->Limit = 1; },
       {"extraBallAccepted"}},
      {"extraBallReached", kMultiplayerSingle, [](FacadeTable& f) { f.bm->Limit = 0; }, {"extraBallDenied"}},
      {"getBallSaverStatus", kMultiplayerSingle, none, {"ballSaverStatus false"}},
      {"startBallSaverOnce", kMultiplayerSingle, none, {}},
      {"launcANewBall", kMultiplayerSingle, none, {"autoLaunchNeed"}},
      {"launcANewBall_manual", kMultiplayerSingle, none, {"maunualLaunchNeed"}},
  };
  for (const Case& c : cases) {
    FacadeTable f(c.mode);
    StockTest::Call(f.bm, "startGame", std::int64_t{1});
    TakeLog();
    c.set(f);
    StockTest::Call(f.q, c.slot);
    EXPECT_EQ(TakeLog(), c.answer) << c.slot << " in mode " << c.mode;
  }
}

TEST(BallManagerInterface, CommandsReachTheBallSaverAndTheBallManager) {
  FacadeTable f;
  StockTest::Call(f.bm, "startGame", std::int64_t{1});
  auto* saver = f.t.Get<BallSaverBase>("saver");
  // The 4-second time comes back unchanged as the remaining time, because no frame has run in
  // between.
  StockTest::Call(f.q, "startBallSaver", 4.0f);
  TakeLog();
  StockTest::Call(f.q, "getBallSaverStatus");
  StockTest::Call(f.q, "getBallSaver_remainingTime");
  EXPECT_EQ(TakeLog(), (Log{"ballSaverStatus true", "ballSaver_remainingTime 4"}));
  StockTest::Call(f.q, "saveBallOff");
  EXPECT_FALSE(saver->BallSaverIsOn());
  StockTest::Call(f.q, "startBallSaverOnceAtTime", 2.0f);
  StockTest::Call(f.q, "getBallSaver_Once");
  EXPECT_EQ(TakeLog().back(), "ballSaver_Once true");
  // Only the low 32 bits reach BalloutAt, so 2^32 + 2 becomes 2.
  StockTest::Call(f.q, "setBallsNumberOfBallout", (std::int64_t{1} << 32) + 2);
  EXPECT_EQ(f.bm->BalloutAt, 2);
  StockTest::Call(f.t.Get<VXTarget>("q2"), "getNumberOfPlayers");
  // The single-player count of 1 arrives on q2's recorder only, while q's watched NumberOfPlayers
  // stays silent.
  EXPECT_EQ(TakeLog(), Log{"other 1"}) << "only the asking facade answers";
}

TEST(BallManagerInterface, AScoreIsAskedByPlayerIndex) {
  FacadeTable f(kMultiplayerHotseat2);
  StockTest::Call(f.bm, "startGame", std::int64_t{1});
  f.t.Get<ScoreBoard>("score")->Score = 1234;
  TakeLog();
  // Players 0 and 1 are valid in two-player hot seat; 5 and -1 are out of range and answer 0. 2^32
  // cuts to player 0 and answers 1234.
  for (const std::int64_t player :
       {std::int64_t{0}, std::int64_t{1}, std::int64_t{5}, std::int64_t{-1}, (std::int64_t{1} << 32)}) {
    StockTest::Call(f.q, "getPlayerScore", player);
  }
  EXPECT_EQ(TakeLog(),
            (Log{"PlayerScore 1234", "PlayerScore 0", "PlayerScore 0", "PlayerScore 0", "PlayerScore 1234"}));
}

// A ranking "rank" with its places watched.
struct RankTable {
  Table t;
  BallManager* bm;
  Ranking* rank;
  static Table Make(RVNMultiplayerMode mode) {
    Objects objects = {{"b0", "Ball"}, {"rank", "Ranking"}};
    Lines lines;
    BallsTest::Watch("rank",
                     {{"place", "i"},
                      {"player1_score", "i"},
                      {"player2_score", "i"},
                      {"player3_score", "i"},
                      {"player4_score", "i"}},
                     objects, lines);
    return Table(objects, lines, nullptr, {}, mode);
  }
  explicit RankTable(RVNMultiplayerMode mode)
      : t(Make(mode)), bm(t.Get<BallManager>("bm")), rank(t.Get<Ranking>("rank")) {
    EXPECT_TRUE(t.Ok()) << t.error;
    t.Frame();
    StockTest::Call(bm, "startGame", std::int64_t{1});
    TakeLog();
  }
  // Player p's score is the live one while p plays, else its stored one.
  void Scores(const std::vector<std::int64_t>& scores) {
    for (std::int32_t p = static_cast<std::int32_t>(scores.size()) - 1; p >= 0; --p) {
      t.Get<ScoreBoard>("score")->Score = scores[static_cast<std::size_t>(p)];
      bm->StoreState(p, true);
    }
  }
};

// In each case the order lists players from lowest to highest score, and Scores keeps the player
// order. getNext hands out one place per call, wrapping to place 0 on the call after the last
// player. With 500, 2000 and 1000 the order is 0, 2, 1. Equal scores keep the player order.
TEST(Ranking, PlayersAreHandedOutLowestScoreFirst) {
  struct Case {
    RVNMultiplayerMode mode;
    std::vector<std::int64_t> scores;
    std::vector<std::int64_t> order;
    Log places;
  };
  const Case cases[] = {
      {kMultiplayerHotseat3,
       {500, 2000, 1000},
       {0, 2, 1},
       {"place 0", "player1_score 500", "place 1", "player2_score 1000", "place 2", "player3_score 2000",
        "place 0", "player1_score 500"}},
      {kMultiplayerHotseat2,
       {700, 700},
       {0, 1},
       {"place 0", "player1_score 700", "place 1", "player2_score 700", "place 0", "player1_score 700"}},
      // Unsigned: a score past the signed range ranks last.
      {kMultiplayerHotseat2,
       {-1, 3},
       {1, 0},
       {"place 0", "player1_score 3", "place 1", "player2_score -1", "place 0", "player1_score 3"}},
  };
  for (const Case& c : cases) {
    RankTable r(c.mode);
    r.Scores(c.scores);
    StockTest::Call(r.rank, "getNext");
    // A ranking that has never been reset logs nothing on getNext.
    EXPECT_EQ(TakeLog(), Log{}) << "never reset: nothing to hand out";
    StockTest::Call(r.rank, "reset");
    EXPECT_EQ(std::vector<std::int64_t>(r.rank->Players.begin(), r.rank->Players.end()), c.order);
    EXPECT_EQ(std::vector<std::int64_t>(r.rank->Scores.begin(), r.rank->Scores.end()), c.scores);
    // The loop runs one call more than there are players, to show the wrap back to place 0.
    for (std::size_t i = 0; i <= c.scores.size(); ++i) StockTest::Call(r.rank, "getNext");
    EXPECT_EQ(TakeLog(), c.places);
  }
}

TEST(Ranking, AnOrderLoadedFromOutsideHandsOutOnlyWhatItHolds) {
  RankTable r(kMultiplayerHotseat2);
  StockTest::Call(r.rank, "reset");
  // Even with the counter pushed past the end and an extra entry of 40 added, the three calls
  // yield places 0, 1 and 0 again, each with score 0. This matches two players and no scores
  // stored.
  r.rank->PlaceCounter = 9;
  r.rank->Players.add(40);
  StockTest::Call(r.rank, "getNext");
  StockTest::Call(r.rank, "getNext");
  StockTest::Call(r.rank, "getNext");
  EXPECT_EQ(TakeLog(),
            (Log{"place 0", "player1_score 0", "place 1", "player2_score 0", "place 0", "player1_score 0"}));
}

}  // namespace
