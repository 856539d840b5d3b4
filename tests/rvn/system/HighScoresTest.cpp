/*
 * Tests HighScoreInterface's script calls over the table's local high-score list, and
 * DefaultHighScoreTable's descriptor. The fixture connects the interface's int outputs, its void
 * "notHighScore" and its ucs2 "initial" to the recorder. Each answer then appears in Recorder::log
 * as "name=value " with strings in quotes. List fills the table with evenly spaced scores.
 * Evaluate sets player 0's score and returns what evaluateHighScore recorded.
 */
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "RecordsRig.h"
#include "rvn/system/HighScores.h"

namespace {

using namespace systemtest;
using StockTest::Call;

class HighScoreInterfaceTest : public RecordsTest {
 protected:
  void SetUp() override {
    RecordsTest::SetUp();
    // 'i', 'v' and 'u' pick the recorder handler for int, void and UCS-2 outputs.
    std::string body = Recorder::Connect("hs", 'i', {"numOfHighScores", "score", "inputInitial"});
    body += Recorder::Connect("hs", 'v', {"notHighScore"});
    body += Recorder::Connect("hs", 'u', {"initial"});
    ASSERT_TRUE(BuildWith("hs", "HighScoreInterface", body));
    hs_ = Get<HighScoreInterface>("hs");
  }
  // n entries, the lowest `lowest`, each higher one a million more.
  void List(std::int32_t n, std::int64_t lowest) {
    table().GetHighScores();  // empty: the table has no catalogue record
    // Adds from the highest down. For n=3 and lowest 100 that is 2000100, 1000100, then 100.
    for (std::int32_t i = n - 1; i >= 0; --i)
      table().AddLocalHighScore(StockTest::Ucs2("ABC").view(), lowest + 1000000 * i, false);
  }
  // Clears the log first, so only this evaluation's answer is returned.
  std::string Evaluate(std::uint64_t score) {
    game_.scores[0] = score;
    Recorder::log.clear();
    Call(hs_, "evaluateHighScore", std::int64_t{0});
    return Recorder::log;
  }

  HighScoreInterface* hs_ = nullptr;
};

// A full list of ten with lowest 1000000 rejects an equal score and takes 1000001.
TEST_F(HighScoreInterfaceTest, AFullListTakesOnlyAScoreAboveItsLowest) {
  List(10, 1000000);
  EXPECT_EQ(Evaluate(1000000), "notHighScore ");
  EXPECT_EQ(Evaluate(1000001), "inputInitial=0 ");
  // Unsigned: a huge score enters even where a signed compare would not.
  EXPECT_EQ(Evaluate(0x8000000000000000ull), "inputInitial=0 ");
  // The list is rebuilt with nine entries, so it is not full and even a score of 0 enters.
  List(9, 1000000);
  EXPECT_EQ(Evaluate(0), "inputInitial=0 ");
}

// Index 0 is the top, 500 + 9*1000000 = 9000500, and index 9 is 500. Indices 10 and -1 record
// nothing for either getter.
TEST_F(HighScoreInterfaceTest, EntriesAnswerInsideTheListAndStaySilentOutside) {
  List(10, 500);
  Call(hs_, "getNumOfHighScores");
  Call(hs_, "getScore", std::int64_t{0});
  Call(hs_, "getScore", std::int64_t{9});
  Call(hs_, "getInitial", std::int64_t{9});
  Call(hs_, "getScore", std::int64_t{10});
  Call(hs_, "getScore", std::int64_t{-1});
  Call(hs_, "getInitial", std::int64_t{10});
  Call(hs_, "getInitial", std::int64_t{-1});
  EXPECT_EQ(Recorder::log, "numOfHighScores=10 score=9000500 score=500 initial=\"ABC\" ");
}

// The count includes an entry added after List, giving 3 + 1 = 4.
TEST_F(HighScoreInterfaceTest, TheCountFollowsTheListAsLastRead) {
  List(3, 100);
  table().AddLocalHighScore(StockTest::Ucs2("NEW").view(), 50, false);
  Call(hs_, "getNumOfHighScores");
  EXPECT_EQ(Recorder::log, "numOfHighScores=4 ");
}

// Player 1's 5000000000 enters a full list whose lowest is 1000.
TEST_F(HighScoreInterfaceTest, AHotSeatPlayersColourShowsBeforeTheInitials) {
  List(10, 1000);
  StartHotseat(0);
  game_.players = 2;
  game_.scores[1] = 5000000000;
  table().GetDotMatrix()->SetDMDPalette(0);
  // The colour is read when the signal arrives.
  Recorder::log.clear();
  Call(hs_, "evaluateHighScore", std::int64_t{1});
  EXPECT_EQ(Recorder::log, "inputInitial=1 ");
  EXPECT_EQ(Palette(), 6);  // colour 1
  // A score that does not enter leaves the colour alone.
  table().GetDotMatrix()->SetDMDPalette(3);
  game_.scores[0] = 1;
  Recorder::log.clear();
  Call(hs_, "evaluateHighScore", std::int64_t{0});
  EXPECT_EQ(Recorder::log, "notHighScore ");
  EXPECT_EQ(Palette(), 3);
}

// With high scores not allowed, 999999999 does not enter and the count reads 0. getScore(0) still
// answers 2000100, the top of the three entries.
TEST_F(HighScoreInterfaceTest, WithHighScoresNotAllowedNothingEntersAndTheCountIsZero) {
  List(3, 100);
  table().GetTweaks().highScoresAllowed = false;
  EXPECT_EQ(Evaluate(999999999), "notHighScore ");
  Recorder::log.clear();
  Call(hs_, "getNumOfHighScores");
  Call(hs_, "getScore", std::int64_t{0});
  EXPECT_EQ(Recorder::log, "numOfHighScores=0 score=2000100 ");
}

// Player 3's score is taken as 0, which enters a nine-entry list but not a full one whose lowest
// is 100.
TEST_F(HighScoreInterfaceTest, APlayerWithoutAPlayerCountsAsZero) {
  List(9, 100);
  Recorder::log.clear();
  Call(hs_, "evaluateHighScore", std::int64_t{3});
  EXPECT_EQ(Recorder::log, "inputInitial=3 ");
  List(10, 100);
  Recorder::log.clear();
  Call(hs_, "evaluateHighScore", std::int64_t{3});
  EXPECT_EQ(Recorder::log, "notHighScore ");
}

// The descriptor has a single size of 10 and ten properties "Entry_0" to "Entry_9", each flagged
// kSaved and nothing else.
TEST(DefaultHighScoreTable, TenNumberedSavedTextsOfOneSize) {
  const VXTargetDesc* desc = DefaultHighScoreTable::GetDescStatic();
  ASSERT_EQ(desc->sizes.count, 1);
  EXPECT_EQ(desc->sizes[0], 10);
  ASSERT_EQ(desc->properties.count, 10);
  for (std::int32_t i = 0; i < 10; ++i) {
    EXPECT_EQ(StockTest::Text(desc->properties[i].name), "Entry_" + std::to_string(i));
    EXPECT_EQ(desc->properties[i].flags, VXPropertyDesc::kSaved);
  }
}

}  // namespace
