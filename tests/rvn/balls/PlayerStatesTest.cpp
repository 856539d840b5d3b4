/*
 * Tests the ball manager's per-player stored states in hot-seat games and the block that
 * GetStoredState writes and SetStoredState reads. HotSeat builds a one-ball table with a hot-seat
 * handler and runs one frame. Start begins the game, and NextTurn loses the ball and finishes the
 * ballout so the next frame selects the next player. Block and SetBlock carry the manager's block
 * through a data buffer, and the byte tests rebuild it by hand: a players byte and a player byte,
 * then four entries, each a 64-bit score, a 32-bit length and that many state bytes.
 */
#include "rvn/balls/PlayerStates.h"

#include <cstring>
#include <vector>

#include "rvn/balls/BallManager.h"
#include "rvn/balls/BallManagerInterface.h"
#include "tests/rvn/balls/BallsTestTable.h"

namespace {

using BallsTest::Table;
using BallsTest::TakeLog;
using Log = std::vector<std::string>;
using Bytes = std::vector<std::uint8_t>;

// One ball, the ball manager's player signals and a hot-seat handler
// watched, the table started.
struct HotSeat {
  // Declared before bm and score because they are looked up in t, and members are initialised in
  // declaration order.
  Table t;
  BallManager* bm;
  ScoreBoard* score;

  // The object list is taken by value so the fixed ball and handler can be appended to any extra
  // objects a test passes.
  static Table Make(RVNMultiplayerMode mode, std::vector<std::pair<std::string, std::string>> objects) {
    objects.emplace_back("b0", "Ball");
    objects.emplace_back("seat", "HotSeatHandler");
    std::vector<std::string> lines;
    BallsTest::Watch("bm", {{"playerSelected", "i"}, {"prepareGameOver", "v"}}, objects, lines);
    BallsTest::Watch("seat", {{"loaded", "v"}}, objects, lines);
    return Table(objects, lines, nullptr, {}, mode);
  }
  explicit HotSeat(RVNMultiplayerMode mode = kMultiplayerSingle,
                   std::vector<std::pair<std::string, std::string>> objects = {})
      : t(Make(mode, std::move(objects))), bm(t.Get<BallManager>("bm")), score(t.Get<ScoreBoard>("score")) {
    EXPECT_TRUE(t.Ok()) << t.error;
    t.Frame();
  }
  void Start() {
    StockTest::Call(bm, "startGame", std::int64_t{1});
    TakeLog();
  }
  // The current ball is lost and the next Process moves on.
  void NextTurn() {
    // Losing ball 0 and finishing its ballout only queue the change; the frame after them is where
    // the manager moves to the next player.
    StockTest::Call(bm, "ballout", std::int64_t{0});
    StockTest::Call(bm, "balloutFinished");
    t.Frame();
  }
  Bytes Block() {
    // A 1 MiB buffer; only the out.GetPosition() bytes actually written are copied out, so the
    // result is exactly the block.
    PlatformLib::PPtr<PlatformLib::DataBuffer> buffer(new PlatformLib::DataBuffer(1 << 20));
    DataBufferIOHandler out(buffer);
    bm->GetStoredState(out);
    return Bytes(buffer->GetData(), buffer->GetData() + out.GetPosition());
  }
  // The version picks which older layout of the block is read.
  bool SetBlock(const Bytes& bytes, std::uint32_t version) {
    DataBufferIOHandler in =
        DataBufferIOHandler::ForReading(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    return bm->SetStoredState(in, version);
  }
};

// Little-endian, lowest byte first: 777 gives 9, 3 and then six zeros.
void Put64(Bytes& b, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void Put32(Bytes& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

TEST(PlayerStates, EachHotSeatPlayerFindsTheTableAsTheyLeftIt) {
  for (const RVNMultiplayerMode mode : {kMultiplayerHotseat2, kMultiplayerHotseat3}) {
    HotSeat g(mode);
    g.bm->noBalls = 2;
    g.Start();
    const std::int32_t players = g.bm->Players;
    // The mode's value is its player count, 2 or 3 here.
    ASSERT_EQ(players, static_cast<std::int32_t>(mode));
    // First round: each player scores and sets its own counters.
    for (std::int32_t p = 0; p < players; ++p) {
      ASSERT_EQ(g.bm->Player, p);
      // Each player's first turn starts from the table as it was at game start, not from the
      // previous player's score.
      EXPECT_EQ(g.score->Score, 0) << "every player begins from the game start's table";
      EXPECT_EQ(g.bm->BalloutAt, 0);
      g.score->Score = 100 * (p + 1);
      g.bm->Limit = 10 + p;
      g.NextTurn();
      if (p + 1 < players) {
        EXPECT_EQ(TakeLog(), (Log{"loaded", "playerSelected " + std::to_string(p + 1)}));
        EXPECT_TRUE(g.t.table->CheckUserFlag(VXStr::Ref("HotseatSaveMode"))) << "kept until the next store";
      }
    }
    // Shared by all players: the game's counters move on, untouched by the
    // restore.
    EXPECT_EQ(g.bm->BallsLeft, 1);
    EXPECT_EQ(g.bm->Players, players);
    EXPECT_TRUE(g.bm->Run);
    for (std::int32_t p = 0; p < players; ++p) {
      ASSERT_EQ(g.bm->Player, p);
      EXPECT_EQ(g.score->Score, 100 * (p + 1)) << players << " players, player " << p;
      EXPECT_EQ(g.bm->Limit, 10 + p);
      // GetPlayerScore holds every player's score even while another player's state is loaded.
      for (std::int32_t q = 0; q < players; ++q)
        EXPECT_EQ(g.bm->GetPlayerScore(q), static_cast<std::uint64_t>(100 * (q + 1)));
      if (p + 1 < players) g.NextTurn();
    }
    // The last player's second ball ends the game, and Player stays on that player.
    g.NextTurn();
    EXPECT_EQ(TakeLog().back(), "prepareGameOver");
    EXPECT_EQ(g.bm->Player, players - 1);
  }
}

TEST(PlayerStates, APlayersStateKeepsOnlyItsOwnCountersOfTheBallManager) {
  HotSeat g(kMultiplayerHotseat2);
  g.Start();
  g.bm->BalloutAt = 2;
  g.bm->Reached = 1;
  g.bm->Spec = true;
  g.bm->replayValue = 77;
  // Storing with the flag set keeps only the per-player counters, so the restore below brings back
  // BalloutAt and Reached but leaves Spec and replayValue at their current values.
  g.bm->StoreState(1, true);
  g.bm->BalloutAt = 0;
  g.bm->Reached = 0;
  g.bm->Spec = false;
  g.bm->replayValue = 5;
  g.bm->RestoreState(1, true);
  EXPECT_EQ(g.bm->BalloutAt, 2);
  EXPECT_EQ(g.bm->Reached, 1);
  EXPECT_FALSE(g.bm->Spec) << "shared";
  EXPECT_EQ(g.bm->replayValue, 5) << "shared";
  // A whole save (flag clear) takes every property.
  g.bm->StoreState(1, false);
  // A whole store clears the HotseatSaveMode flag that a turn change sets.
  EXPECT_FALSE(g.t.table->CheckUserFlag(VXStr::Ref("HotseatSaveMode")));
  g.bm->replayValue = 9;
  g.bm->RestoreState(1, false);
  EXPECT_EQ(g.bm->replayValue, 5);
}

TEST(PlayerStates, TheMirrorsCarryTheTablesLegalStateAndNudgeLimit) {
  HotSeat g;
  g.Start();
  g.t.table->SetLegalState(kLegalSlowMotion);
  g.t.table->SetBallCollisionNudgeLimit(2.5f);
  const Bytes block = g.Block();
  // Writing the block first copies the table's legal state and nudge limit into the manager's
  // mirror fields.
  EXPECT_EQ(g.bm->LegalState, kLegalSlowMotion);
  EXPECT_EQ(g.bm->BallCollisionNudgeLimit, 2.5f);
  g.t.table->SetLegalState(kLegalValid);
  g.t.table->SetBallCollisionNudgeLimit(1.0f);
  ASSERT_TRUE(g.SetBlock(block, VXTable::kDataVersion));
  EXPECT_EQ(g.t.table->GetLegalState(), kLegalSlowMotion);
  EXPECT_EQ(g.t.table->GetBallCollisionNudgeLimit(), 2.5f);
  // A legal state that is none counts as changed settings.
  g.bm->LegalState = 9;
  // PostLoad maps the unknown value 9 to kLegalSettings.
  g.bm->PostLoad();
  EXPECT_EQ(g.t.table->GetLegalState(), kLegalSettings);
}

TEST(PlayerStates, OnePlayersBlockHoldsItsStateThenThreeEmptyEntries) {
  HotSeat g;
  g.Start();
  g.score->Score = 777;
  const Bytes block = g.Block();
  const std::uint32_t length = g.bm->GetPlayerStates().GetLength(0);
  // Above 36 because the checks below read the state's first 36 bytes.
  ASSERT_GT(length, 36u);
  // Two header bytes, one 12-byte entry header with the state, and three empty 12-byte entries.
  ASSERT_EQ(block.size(), 2 + 12 + length + 3 * 12);
  Bytes expected = {1, 0};
  Put64(expected, 777);
  Put32(expected, length);
  const std::uint8_t* state = g.bm->GetPlayerStates().GetState(0);
  expected.insert(expected.end(), state, state + length);
  expected.resize(expected.size() + 3 * 12, 0);
  EXPECT_EQ(block, expected);
  // Offset 14 is 2 header bytes plus the 8-byte score and 4-byte length, where player 0's state
  // begins.
  EXPECT_EQ(Bytes(block.begin() + 14, block.begin() + 14 + 32), Bytes(32, 0)) << "the digest block";
  float clock = 0.0f;
  // memcpy reads the float whatever the alignment of offset 46.
  std::memcpy(&clock, block.data() + 14 + 32, 4);
  EXPECT_EQ(clock, g.t.table->GetGameClock());
}

TEST(PlayerStates, ABlockRoundTripsByteForByte) {
  HotSeat g(kMultiplayerHotseat3);
  g.Start();
  g.score->Score = 300;
  // The turn change stores 300 as player 0's score, and player 1 then scores 450.
  g.NextTurn();
  g.score->Score = 450;
  const Bytes first = g.Block();
  g.score->Score = 1;
  g.bm->Player = 0;
  ASSERT_TRUE(g.SetBlock(first, VXTable::kDataVersion));
  EXPECT_EQ(g.bm->Player, 1);
  EXPECT_EQ(g.bm->Players, 3);
  EXPECT_EQ(g.score->Score, 450);
  EXPECT_EQ(g.bm->GetPlayerScore(0), 300u);
  EXPECT_EQ(g.Block(), first);
}

TEST(PlayerStates, OlderBlocksAreReadByTheirVersion) {
  HotSeat source(kMultiplayerHotseat2);
  source.Start();
  source.score->Score = 640;
  source.bm->Player = 1;  // a whole state holds its current player
  // The whole state is stored as player 1's; its length and bytes become player 1's entry in each
  // hand-made block.
  source.bm->StoreState(1, false);
  const std::uint32_t length = source.bm->GetPlayerStates().GetLength(1);
  const std::uint8_t* state = source.bm->GetPlayerStates().GetState(1);
  struct Case {
    std::uint32_t version;
    bool playersByte;
    bool extraByte;
    bool scores;
  };
  for (const Case c : {Case{1, false, true, false}, Case{14, true, true, true}, Case{15, true, false, true},
                       Case{44, true, false, true}}) {
    Bytes block;
    // In these cases only version 1 lacks the players byte, only versions 1 and 14 carry an extra
    // byte after the player byte, and scores appear from version 14.
    if (c.playersByte) block.push_back(2);
    block.push_back(1);
    if (c.extraByte) block.push_back(0xEE);
    for (std::uint32_t p = 0; p < 4; ++p) {
      if (c.scores) Put64(block, p == 0 ? 55 : 0);
      const std::uint32_t n = p == 1 ? length : 0;
      Put32(block, n);
      block.insert(block.end(), state, state + n);
    }
    HotSeat g(kMultiplayerHotseat2);
    g.Start();
    g.score->Score = 321;
    // With no scores in a version-1 block, player 0's 321 must survive the read, while newer
    // blocks replace it with 55.
    g.bm->StoreState(0, false);  // player 0's score is now 321
    g.bm->Players = 2;
    ASSERT_TRUE(g.SetBlock(block, c.version)) << c.version;
    // The player byte 1 selects player 1, whose entry alone holds a state, and its restored score
    // is the source's 640.
    EXPECT_EQ(g.bm->Player, 1) << c.version;
    EXPECT_EQ(g.score->Score, 640) << c.version;
    EXPECT_EQ(g.bm->GetPlayerScore(0), c.scores ? 55u : 321u) << "version 1 keeps the scores";
  }
}

TEST(PlayerStates, ABlockTheGameCannotHoldIsRefusedWhole) {
  HotSeat source;
  source.Start();
  const Bytes good = source.Block();
  struct Case {
    const char* what;
    std::uint8_t players;
    std::uint8_t player;
    std::uint32_t cut;  // bytes taken off the end
  };
  const Case cases[] = {{"five players", 5, 0, 0},
                        {"a player past four", 4, 4, 0},
                        {"a negative player", 0, 0xFF, 0},
                        {"a player past the players", 2, 2, 0},
                        {"a length past the bytes", 1, 0, 37}};
  for (const Case& c : cases) {
    HotSeat g(kMultiplayerHotseat2);
    g.Start();
    g.score->Score = 42;
    // Only the two header bytes are replaced; the rest is the good block's entries, less the cut.
    Bytes block = {c.players, c.player};
    block.insert(block.end(), good.begin() + 2, good.end() - static_cast<std::ptrdiff_t>(c.cut));
    // Taken before the read so the block afterwards can show that a refused read changed nothing.
    const Bytes before = g.Block();
    EXPECT_FALSE(g.SetBlock(block, VXTable::kDataVersion)) << c.what;
    EXPECT_EQ(g.bm->Players, 2) << c.what;
    EXPECT_EQ(g.bm->Player, 0) << c.what;
    EXPECT_EQ(g.Block(), before) << c.what << ": nothing was taken";
  }
}

TEST(PlayerStates, AStateLargerThanTheFirstBufferIsStoredWhole) {
  HotSeat g(kMultiplayerSingle, {{"big", "Ranking"}, {"big2", "Ranking"}});
  g.Start();
  // Two arrays of the longest length a state holds: more than 512 KB.
  auto* big = g.t.Get<Ranking>("big");
  auto* big2 = g.t.Get<Ranking>("big2");
  // 32767 signed 64-bit entries per array come to more than 2 × 262144 bytes for the two arrays.
  for (std::int64_t i = 0; i < 32767; ++i) {
    big->Scores.add(i + 1);
    big2->Scores.add(-i);
  }
  g.bm->StoreState(0, false);
  EXPECT_GT(g.bm->GetPlayerStates().GetLength(0), 2u * 262144u);
  big->Scores.removeAll();
  big2->Scores.removeAll();
  // Emptying both arrays first shows the values come back from the stored state, down to the last
  // entries 32767 and -32766.
  ASSERT_TRUE(g.bm->RestoreState(0, false));
  ASSERT_EQ(big->Scores.count, 32767);
  ASSERT_EQ(big2->Scores.count, 32767);
  EXPECT_EQ(big->Scores[32766], 32767);
  EXPECT_EQ(big2->Scores[32766], -32766);
  // The block carries it too, and reads back into the same bytes.
  const Bytes block = g.Block();
  // Reading the block back and writing it again must give identical bytes, large state included.
  ASSERT_TRUE(g.SetBlock(block, VXTable::kDataVersion));
  EXPECT_EQ(g.Block(), block);
}

}  // namespace
