// The texts of a hot-seat race: penalty and goal, the timed goal counting
// down by whole seconds, the score-limit text once time runs out, and no
// text at all without a race.

#include <string>

#include <gtest/gtest.h>

#include "menu/hud/MetaGameInfoLayer.h"
#include "shell/StringTable.h"
#include "table/MetaGame.h"
#include "tests/menu/hud/RaceMetaGame.h"

namespace {

using HudTest::Race;

// Keeps only the low byte of each UCS-2 code unit. Every expected text in these tests is plain
// ASCII, so the narrowed string can be compared with a C literal.
std::string Narrow(const Jy::PureUcs2& text) {
  std::string out;
  for (std::int32_t i = 0; i < text.length; ++i) out += static_cast<char>(text.data[i]);
  return out;
}

// Passes the narrow text as the argument of a lone "%n" placeholder, so the Ucs2 formatter does
// the widening. A "%" inside the text, as in "10%", is an argument and is not read as a format.
Jy::Ucs2 Wide(const char* text) {
  Jy::Ucs2 out;
  out.format(Jy::PureString("%n"), Jy::PureString(text));
  return out;
}

class MetaGameTextsTest : public ::testing::Test {
 protected:
  // Installs a small local table as the global StringTable and keeps the previous one, which
  // TearDown puts back. Without that, the global would point at this fixture's member after the
  // fixture is gone.
  void SetUp() override {
    saved_ = StringTable::sInstance;
    // The templates' "%n" is filled with a looked-up value. Race's penalty 10 yields the
    // MPHOSTLIST_P_10 text, so the penalty reads "Penalty: 10%". A limit of -300 yields "5 min",
    // and a limit of 1000000 yields "1M".
    const char* entries[][2] = {{"INGAME_PENALTY", "Penalty: %n"}, {"INGAME_TIMELIMIT", "Time %n"},
                                {"INGAME_SCORELIMIT", "Goal %n"},  {"MPHOSTLIST_P_10", "10%"},
                                {"MPHOSTLIST_TL_5MIN", "5 min"},   {"MPHOSTLIST_SL_1M", "1M"}};
    for (const auto& entry : entries) table_.addData(Jy::PureString(entry[0]), Wide(entry[1]));
    // The table is sorted once, after every entry is added and before it is made global for
    // lookups.
    table_.sort();
    StringTable::sInstance = &table_;
  }
  void TearDown() override { StringTable::sInstance = saved_; }

  StringTable table_;
  StringTable* saved_ = nullptr;
  Race race_;
  cMetaGameTexts texts_;
};

TEST_F(MetaGameTextsTest, TheFirstTextsNameThePenaltyAndTheKindOfGoal) {
  struct Case {
    std::int64_t limit;
    const char* goal;
  };
  // A negative limit takes the time-limit template. On this first write it has an empty argument,
  // giving "Time ". A positive limit takes the score-limit template filled with the limit's text.
  for (const Case& c : {Case{-300, "Time "}, Case{1000000, "Goal 1M"}}) {
    SCOPED_TRACE(c.limit);
    race_.limit = c.limit;
    // Reset clears the texts, so each case's first Update reports both penalty and goal as newly
    // written.
    texts_.Reset();
    const cMetaGameTexts::sChange change = texts_.Update(&race_);
    EXPECT_TRUE(change.penalty);
    EXPECT_TRUE(change.goal);
    EXPECT_EQ(Narrow(texts_.GetPenalty()), "Penalty: 10%");
    EXPECT_EQ(Narrow(texts_.GetGoal()), c.goal);
  }
}

TEST_F(MetaGameTextsTest, ATimedRaceCountsDownInMinutesAndSecondsRoundedToTheNearestSecond) {
  struct Case {
    float left;
    const char* goal;
  };
  // The first Update writes the initial texts, so the loop below sees only countdown rewrites.
  texts_.Update(&race_);
  // Seconds are rounded to the nearest whole one before splitting into minutes and seconds: 125.4
  // gives 125, which is 02:05, and 59.6 gives 60, which is 01:00. -0.4 still rounds to 0, so it
  // shows 00:00 rather than the time-up text.
  for (const Case& c : {Case{125.4f, "Time 02:05"}, Case{59.6f, "Time 01:00"}, Case{9.0f, "Time 00:09"},
                        Case{600.0f, "Time 10:00"}, Case{0.4f, "Time 00:00"}, Case{-0.4f, "Time 00:00"}}) {
    SCOPED_TRACE(c.left);
    race_.timeLeft = c.left;
    texts_.Update(&race_);
    EXPECT_EQ(Narrow(texts_.GetGoal()), c.goal);
  }
}

TEST_F(MetaGameTextsTest, TheGoalIsRewrittenOnlyWhenTheWholeSecondChanges) {
  texts_.Update(&race_);
  // 125.4 and 125.2 both round to 125, so only the first reports a goal change. 124.4 rounds to
  // 124 and triggers the next rewrite.
  race_.timeLeft = 125.4f;
  EXPECT_TRUE(texts_.Update(&race_).goal);
  race_.timeLeft = 125.2f;
  EXPECT_FALSE(texts_.Update(&race_).goal) << "still 125 s";
  EXPECT_FALSE(texts_.Update(&race_).penalty);
  race_.timeLeft = 124.4f;
  EXPECT_TRUE(texts_.Update(&race_).goal);
  EXPECT_EQ(Narrow(texts_.GetGoal()), "Time 02:04");
  EXPECT_EQ(texts_.GetLastSeconds(), 124);
}

TEST_F(MetaGameTextsTest, OnceTheTimeIsUpTheGoalShowsTheScoreLimitTextOfTheLimit) {
  texts_.Update(&race_);
  // -0.6 rounds to -1, past zero, so the goal switches to the score-limit template filled with the
  // limit's text. With the default limit of -300, that gives "5 min".
  race_.timeLeft = -0.6f;
  EXPECT_TRUE(texts_.Update(&race_).goal);
  EXPECT_EQ(Narrow(texts_.GetGoal()), "Goal 5 min");
}

TEST_F(MetaGameTextsTest, AScoreRaceNeverRewritesItsGoal) {
  race_.limit = 1000000;
  texts_.Update(&race_);
  for (float left : {125.4f, 3.0f, -10.0f}) {
    race_.timeLeft = left;
    const cMetaGameTexts::sChange change = texts_.Update(&race_);
    EXPECT_FALSE(change.goal);
    EXPECT_FALSE(change.penalty);
  }
  EXPECT_EQ(Narrow(texts_.GetGoal()), "Goal 1M");
}

TEST_F(MetaGameTextsTest, WithoutARaceNothingIsWrittenButTheTextsCountAsSet) {
  // With race false, IsMultiplayLike returns false. The loop checks both a null game and such a
  // non-race game.
  race_.race = false;
  for (const cZaruvidMetaGame* game :
       {static_cast<const cZaruvidMetaGame*>(nullptr), static_cast<const cZaruvidMetaGame*>(&race_)}) {
    texts_.Reset();
    const cMetaGameTexts::sChange change = texts_.Update(game);
    EXPECT_FALSE(change.goal);
    EXPECT_FALSE(change.penalty);
    EXPECT_TRUE(texts_.AreTextsSet());
    EXPECT_EQ(texts_.GetGoal().length, 0);
  }
}

}  // namespace
