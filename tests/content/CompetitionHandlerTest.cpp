// The friends' competitions of a table: which target is announced, which is
// beaten, the progress counter and the saved beaten target.

#include "content/CompetitionHandler.h"

#include <gtest/gtest.h>

#include "jy/io/InputStream.h"
#include "tests/jy/core/RecordingOutputStream.h"

namespace {

TEST(CompetitionHandler, WithoutABestScoreTheListIsEmpty) {
  CompetitionHandler handler;
  handler.Update(0);
  EXPECT_EQ(handler.List().count, 0);
  handler.FindCompetition(10);
  EXPECT_FALSE(handler.HasCompetition());
}

TEST(CompetitionHandler, TheOwnBestIsAnnouncedOnlyFromNinetyPercentOfIt) {
  struct Case {
    std::int64_t score;
    bool announced;
  };
  const Case cases[] = {{4400000, false}, {4500000, true}, {5000000, false}};
  for (const Case& c : cases) {
    CompetitionHandler handler;
    handler.SetBestTableScore(5000000);
    handler.Update(0);
    handler.FindCompetition(c.score);
    EXPECT_EQ(handler.HasCompetition(), c.announced) << c.score;
  }
}

TEST(CompetitionHandler, ASelectionSurvivesAnUpdateAndALowerBestScoreIsIgnored) {
  CompetitionHandler handler;
  handler.SetBestTableScore(1000);
  handler.SetBestTableScore(500);
  EXPECT_EQ(handler.BestTableScore(), 1000);
  handler.Update(0);
  handler.FindCompetition(950);
  ASSERT_TRUE(handler.HasCompetition());
  handler.Update(960);
  ASSERT_TRUE(handler.HasCompetition());
  EXPECT_EQ(handler.Current().target, 1000);
  handler.SetBestTableScore(2000);
  handler.Update(960);
  EXPECT_FALSE(handler.HasCompetition()) << "the competition it named is gone";
  handler.Reset(false);
  EXPECT_EQ(handler.List().count, 0);
}

TEST(CompetitionHandler, ABeatenTargetIsReportedOnceAndAnEqualScoreDoesNotBeatIt) {
  CompetitionHandler handler;
  handler.SetBestTableScore(300);
  handler.Update(0);
  handler.FindBeatenCompetition(300);
  EXPECT_FALSE(handler.HasCompetition());
  handler.FindBeatenCompetition(301);
  ASSERT_TRUE(handler.HasCompetition());
  EXPECT_EQ(handler.HighestBeatenTarget(), 300);
  handler.FindBeatenCompetition(400);
  EXPECT_FALSE(handler.HasCompetition());
}

TEST(CompetitionHandler, TheBeatenTargetIsSavedBigEndianAndAShortLoadChangesNothing) {
  CompetitionHandler handler;
  handler.SetBestTableScore(0x0102030405);
  handler.Update(0);
  handler.FindBeatenCompetition(0x0102030406);
  JyTest::RecordingOutputStream out;
  handler.Save(out);
  const std::string expected("\x00\x00\x00\x01\x02\x03\x04\x05", 8);
  EXPECT_EQ(out.bytes, expected);

  CompetitionHandler other;
  Jy::MemoryInputStream cut(out.bytes.data(), 7);
  EXPECT_FALSE(other.Load(cut));
  EXPECT_EQ(other.HighestBeatenTarget(), 0);
  Jy::MemoryInputStream in(out.bytes.data(), 8);
  ASSERT_TRUE(other.Load(in));
  EXPECT_EQ(other.HighestBeatenTarget(), 0x0102030405);
}

TEST(CompetitionScoreCounter, ANewTargetStartsOverAndOnlyScoreChangesCount) {
  CompetitionScoreCounter counter;
  CompetitionHandler::Competition first;
  first.target = 100;
  counter.Update(first, 10);
  counter.Update(first, 10);
  counter.Update(first, 20);
  EXPECT_TRUE(counter.active);
  EXPECT_EQ(counter.updates, 2);
  CompetitionHandler::Competition second;
  second.target = 200;
  second.kind = CompetitionHandler::kOpponentAllTime;
  counter.Update(second, 20);
  EXPECT_EQ(counter.target, 200);
  EXPECT_EQ(counter.kind, CompetitionHandler::kOpponentAllTime);
  EXPECT_EQ(counter.updates, 3) << "the same score counts again for a new target";
  counter.Reset();
  EXPECT_FALSE(counter.active);
  EXPECT_EQ(counter.target, -1);
}

}  // namespace
