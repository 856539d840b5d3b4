// The game's lines on the display: the ball manager turns its active score
// display setup into running messages on its display interface and keeps
// their texts current.

#include <string>
#include <vector>

#include "rvn/balls/BallManager.h"
#include "rvn/balls/ScoreDisplaySetup.h"
#include "rvn/dotmatrix/DMInterface.h"
#include "tests/rvn/balls/BallsTestTable.h"
#include "tests/rvn/balls/TextHost.h"

namespace {

using BallsTest::Table;
using BallsTest::TakeLog;
using Log = std::vector<std::string>;

std::string Text(const VXPtr<MsgBase>& message) {
  if (!message) return "<none>";
  std::string s;
  for (std::int32_t i = 0; i < message->Txt.length; ++i) s += static_cast<char>(message->Txt.data[i]);
  return s;
}

// A game with a display interface "dmi", the setups "setup" (the default,
// all five lines) and "other" (score and ball lines only), one ball and a
// hot-seat handler; the setups' signals, the player selection and the
// handler watched.
class ScoreTexts : public ::testing::Test {
 protected:
  // The text host becomes the global interface instance, so the score texts' string lookups go
  // through its table.
  void SetUp() override {
    saved_ = VXInterface::m_Instance;
    VXInterface::m_Instance = &host_;
  }
  // The game is destroyed before the saved instance comes back, so the table is torn down while
  // the text host is still installed.
  void TearDown() override {
    game_.reset();
    VXInterface::m_Instance = saved_;
  }

  // The objects are name and type pairs, and the lines are script assignments run on loading.
  // "other" has no player, speed or best-minute message, so it gives only the points and balls
  // lines. Its setupActivating signal is logged through the recorder "otherActivating", and any
  // extra lines are appended last.
  void Make(RVNMultiplayerMode mode = kMultiplayerSingle, std::vector<std::string> extra = {}) {
    std::vector<std::pair<std::string, std::string>> objects = {
        {"dmi", "DMInterface"},     {"setup", "ScoreDisplaySetup"}, {"other", "ScoreDisplaySetup"},
        {"mPoints", "Message"},     {"mPlayers", "Message"},        {"mBalls", "Message"},
        {"mSpeed", "Message"},      {"mBest", "Message"},           {"b0", "Ball"},
        {"seat", "HotSeatHandler"}, {"otherActivating", "Rec"}};
    std::vector<std::string> lines = {"bm.DMI = dmi",
                                      "bm.DefaultScoreDisplaySetup = setup",
                                      "setup.pointsMsg = mPoints",
                                      "setup.playersMsg = mPlayers",
                                      "setup.ballsLeftMsg = mBalls",
                                      "setup.ScoreSpeedMessage = mSpeed",
                                      "setup.BestOneMinute = mBest",
                                      "other.pointsMsg = mPoints",
                                      "other.ballsLeftMsg = mBalls",
                                      "other.connect(\"setupActivating\", otherActivating, \"v\")"};
    lines.insert(lines.end(), extra.begin(), extra.end());
    // Each Watch adds a recorder for the named signals with their argument types, so their
    // emissions appear in the log that TakeLog returns.
    BallsTest::Watch("setup", {{"setupActivating", "v"}, {"setupActivated", "v"}}, objects, lines);
    BallsTest::Watch("bm", {{"playerSelected", "i"}}, objects, lines);
    BallsTest::Watch("seat", {{"loaded", "v"}}, objects, lines);
    game_ = std::make_unique<Table>(objects, lines, nullptr, BallsTest::Game{}, mode);
    ASSERT_TRUE(game_->Ok()) << game_->error;
    bm = game_->Get<BallManager>("bm");
    dmi = game_->Get<DMInterface>("dmi");
    score = game_->Get<ScoreBoard>("score");
    // One frame runs, then the log is emptied, so each test sees only the signals that follow its
    // own calls.
    game_->Frame();
    TakeLog();
  }
  void Start(std::int64_t players = 1) {
    StockTest::Call(bm, "startGame", players);
    TakeLog();
  }
  // The current ball is lost and the next frame moves on.
  void NextTurn() {
    // The current ball is lost as ball 0, the loss is finished, and the following frame moves the
    // game to the next turn.
    StockTest::Call(bm, "ballout", std::int64_t{0});
    StockTest::Call(bm, "balloutFinished");
    game_->Frame();
  }
  // The keys of the interface's messages, in queue order.
  std::string Queue() const {
    // Only the part after the key's last '.' is kept; a key with no dot gives npos + 1, which is
    // 0, so the whole key is used.
    std::string keys;
    for (const VXPtr<MsgBase>& message : dmi->Messages) {
      const std::string name(message->Key.data, static_cast<std::size_t>(message->Key.length));
      keys += (keys.empty() ? "" : ",") + name.substr(name.rfind('.') + 1);
    }
    return keys;
  }
  void Frame() { game_->Frame(); }

  BallsTest::TextHost host_;
  VXInterface* saved_ = nullptr;
  std::unique_ptr<Table> game_;
  BallManager* bm = nullptr;
  DMInterface* dmi = nullptr;
  ScoreBoard* score = nullptr;
};

TEST_F(ScoreTexts, OnePlayersFirstBallShowsTheBallAndTheScoreFromTheFirstFrameOfPlay) {
  Make();
  // The default setup's lines are queued as points, balls, then players, before any game starts.
  EXPECT_EQ(Queue(), "mPoints,mBalls,mPlayers") << "the default setup is up from the start";
  EXPECT_TRUE(dmi->Run);
  Start();
  EXPECT_EQ(Text(bm->GetPlayersText()), "");
  EXPECT_EQ(Text(bm->GetBallsText()), "BALL 1");
  // The points line stays blank after startGame and reads "0" only after the first frame of play,
  // as the checks below show.
  EXPECT_EQ(Text(bm->GetPointsText()), "") << "blank until play";
  EXPECT_EQ(Text(bm->GetScoreSpeedText()), "<none>") << "no detailed feedback asked";
  EXPECT_EQ(Queue(), "mPoints,mBalls,mPlayers");
  Frame();
  EXPECT_EQ(Text(bm->GetPointsText()), "0");
  score->Score = 1234567;
  Frame();
  EXPECT_EQ(Text(bm->GetPointsText()), "1,234,567") << "every frame, never in millions";
  // With one player, each turn moves the ball counter on (2, then 3) and the player line stays
  // empty.
  for (std::int32_t ball = 2; ball <= 3; ++ball) {
    NextTurn();
    EXPECT_EQ(Text(bm->GetBallsText()), "BALL " + std::to_string(ball));
    EXPECT_EQ(Text(bm->GetPlayersText()), "");
  }
}

// The player and ball lines go through the text host's string table, where keys without an entry
// show as written, hence "pLayer 1". The third case maps both keys to other words.
TEST_F(ScoreTexts, TheLinesFollowThePlayersAndTheirStringTable) {
  struct Case {
    RVNMultiplayerMode mode;
    std::map<std::string, std::string> texts;
    Log players;  // the player line after each turn of the first round
  } cases[] = {
      {kMultiplayerHotseat2, {}, {"pLayer 1", "pLayer 2"}},
      {kMultiplayerHotseat3, {}, {"pLayer 1", "pLayer 2", "pLayer 3"}},
      {kMultiplayerHotseat2, {{"pLayer", "Spieler"}, {"BALL", "Kugel"}}, {"Spieler 1", "Spieler 2"}},
  };
  for (const Case& c : cases) {
    // host_.texts is set again for each case, and Make builds a new game, so no case inherits the
    // previous one's strings or table.
    host_.texts = c.texts;
    Make(c.mode);
    // Spec asks for detailed feedback, but with more than one player no speed or best-minute
    // message is made.
    bm->Spec = true;
    Start();
    EXPECT_EQ(Text(bm->GetScoreSpeedText()), "<none>") << "detailed lines are for one player only";
    EXPECT_EQ(Text(bm->GetBestOneMinuteText()), "<none>");
    const std::string ball = c.texts.count("BALL") != 0 ? c.texts.at("BALL") : "BALL";
    // Each turn of the first round moves to the next player on ball 1; after a full round the
    // first player is back on ball 2.
    for (std::size_t p = 0; p < c.players.size(); ++p) {
      EXPECT_EQ(Text(bm->GetPlayersText()), c.players[p]);
      EXPECT_EQ(Text(bm->GetBallsText()), ball + " 1");
      NextTurn();
    }
    EXPECT_EQ(Text(bm->GetPlayersText()), c.players[0]);
    EXPECT_EQ(Text(bm->GetBallsText()), ball + " 2");
  }
}

TEST_F(ScoreTexts, DetailedFeedbackShowsTheSpeedAndBestMinuteOfAOnePlayerGame) {
  Make();
  bm->Spec = true;
  Start();
  // Detailed feedback puts the best-minute and speed lines in front of the three usual ones.
  EXPECT_EQ(Queue(), "mBest,mSpeed,mPoints,mBalls,mPlayers");
  score->Score = 5000;
  score->BestOneMinute = 4000;
  // 5000 points over about 2 s makes 2500 points per second; the lower bound of 2400 leaves room
  // for time that passes as the frame runs.
  score->Time = bm->GetEngine()->GetGameClock() - 2.0f;
  Frame();
  const std::string speed = Text(bm->GetScoreSpeedText());
  EXPECT_EQ(speed.substr(0, 10), "ScoreSpd: ");
  // The number follows the 10-character prefix "ScoreSpd: ".
  const std::int64_t shown = std::stoll(speed.substr(10));
  EXPECT_GE(shown, 2400);
  EXPECT_LE(shown, 2500) << "points per second, truncated";
  EXPECT_EQ(Text(bm->GetBestOneMinuteText()), "Best1Min: 4000");
  // Switched off: blank at once, written again by the next frame...
  bm->SetDetailedScoreFeedback(false);
  EXPECT_FALSE(bm->Spec);
  EXPECT_EQ(Text(bm->GetScoreSpeedText()), "");
  EXPECT_EQ(Text(bm->GetBestOneMinuteText()), "");
  Frame();
  EXPECT_EQ(Text(bm->GetBestOneMinuteText()), "Best1Min: 4000");
  // ...and gone for good at the next rebuild.
  NextTurn();
  bm->SetupTXT();
  EXPECT_EQ(Text(bm->GetScoreSpeedText()), "<none>");
  EXPECT_EQ(Queue(), "mPoints,mBalls,mPlayers");
  bm->SetDetailedScoreFeedback(true);
  bm->SetupTXT();
  EXPECT_EQ(Queue(), "mBest,mSpeed,mPoints,mBalls,mPlayers");
}

// With one ball the game runs out after the first turn. SetupTXT then blanks the ball line but
// writes the 300 points at once without waiting for a frame, and SelectPlayer still counts the
// ball line on to "BALL 2".
TEST_F(ScoreTexts, AfterTheLastBallARebuildBlanksTheBallLineWhileASelectionCountsOn) {
  Make();
  bm->noBalls = 1;
  Start();
  score->Score = 300;
  NextTurn();
  ASSERT_EQ(bm->BallsLeft, 0);
  bm->SetupTXT();
  EXPECT_EQ(Text(bm->GetBallsText()), "");
  EXPECT_EQ(Text(bm->GetPointsText()), "300") << "a score is shown at once";
  bm->SelectPlayer(0);
  EXPECT_EQ(Text(bm->GetBallsText()), "BALL 2");
}

TEST_F(ScoreTexts, ARebuildClearsTheInterfaceAndTellsTheSetup) {
  Make();
  Start();
  // A second startGame rebuilds the lines, so the default setup's two signals come before the
  // player selection.
  StockTest::Call(bm, "startGame", std::int64_t{1});
  EXPECT_EQ(TakeLog(), (Log{"setupActivating", "setupActivated", "playerSelected 0"}));
  // Another setup: its lines alone, at once.
  StockTest::Call(game_->Get<ScoreDisplaySetup>("other"), "setActive");
  EXPECT_EQ(TakeLog(), (Log{"otherActivating"}));
  EXPECT_EQ(Queue(), "mPoints,mBalls") << "a setup without a player line leaves it out";
  EXPECT_EQ(Text(bm->GetPlayersText()), "<none>");
  Frame();
  // Every reset goes back to the default setup.
  game_->table->Reset();
  EXPECT_EQ(bm->ScoreDisplaySetup, game_->Get<ScoreDisplaySetup>("setup"));
  EXPECT_EQ(Queue(), "mPoints,mBalls,mPlayers");
  // A new display interface set by the script takes the lines over.
  TakeLog();
  // The DMI property's setter is called with the same interface it already holds, and that is
  // still enough to run the setup signals again.
  bm->GetProperty(static_cast<std::uint32_t>(bm->FindProperty(VXStr::Ref("DMI"), false)))
      .setter.Call(bm, &dmi);
  EXPECT_EQ(TakeLog(), (Log{"setupActivating", "setupActivated"}));
}

TEST_F(ScoreTexts, EachHotSeatPlayerKeepsItsSetupAndTheLinesFollowTheRestore) {
  Make(kMultiplayerHotseat2);
  Start();
  // Player 1 switches to the other setup.
  StockTest::Call(game_->Get<ScoreDisplaySetup>("other"), "setActive");
  TakeLog();
  // The turn passes to player 2, whose saved state restores the default setup. The log shows a
  // rebuild, the handler's "loaded", then a second rebuild before playerSelected 1.
  NextTurn();
  // The restore rebuilds, the handler hears of it, then the lines are
  // rebuilt again for the new player.
  EXPECT_EQ(TakeLog(), (Log{"setupActivating", "setupActivated", "loaded", "setupActivating",
                            "setupActivated", "playerSelected 1"}));
  EXPECT_EQ(bm->ScoreDisplaySetup, game_->Get<ScoreDisplaySetup>("setup"));
  EXPECT_EQ(Text(bm->GetPlayersText()), "pLayer 2");
  // Back on player 1, the restore brings back "other", the setup player 1 picked, with only its
  // two lines, while the ball counter moves to 2.
  NextTurn();
  EXPECT_EQ(TakeLog(), (Log{"otherActivating", "loaded", "otherActivating", "playerSelected 0"}));
  EXPECT_EQ(bm->ScoreDisplaySetup, game_->Get<ScoreDisplaySetup>("other"));
  EXPECT_EQ(Queue(), "mPoints,mBalls");
  EXPECT_EQ(Text(bm->GetBallsText()), "BALL 2");
}

}  // namespace
