/*
 * Checks that NameTally counts distinct names, reports whether each note was new, keeps the first
 * name noted rather than the least one, treats the null name as the empty one and counts each name
 * once when several threads note it.
 */
#include "jy/core/NameTally.h"

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Shows null as "<null>" so that it differs from the empty string in failure messages.
std::string text(const Jy::String& s) { return s.isNull() ? "<null>" : std::string(s.data, s.length); }

TEST(NameTally, CountsEachNameOnceAndKeepsTheFirst) {
  Jy::NameTally tally;
  EXPECT_EQ(tally.count(), 0);
  EXPECT_TRUE(tally.first().isNull());
  // Later names that sort before the first do not replace it.
  struct Step {
    const char* name;
    bool isNew;
    int count;
  };
  // "m_key" differs by case and "M_KE" by one letter, so both count as new; only exact repeats
  // return false.
  const Step steps[] = {{"M_KEY", true, 1},  {"A_KEY", true, 2}, {"M_KEY", false, 2}, {"Z_KEY", true, 3},
                        {"A_KEY", false, 3}, {"M_KE", true, 4},  {"m_key", true, 5},  {"Z_KEY", false, 5}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    EXPECT_EQ(tally.note(step.name), step.isNew);
    EXPECT_EQ(tally.count(), step.count);
    EXPECT_EQ(text(tally.first()), "M_KEY");
    EXPECT_TRUE(tally.contains(step.name));
  }
  EXPECT_FALSE(tally.contains("B_KEY"));
  // clear also drops the first name, so the next note sets it afresh.
  tally.clear();
  EXPECT_EQ(tally.count(), 0);
  EXPECT_TRUE(tally.first().isNull());
  EXPECT_FALSE(tally.contains("M_KEY"));
  EXPECT_TRUE(tally.note("Z_KEY"));
  EXPECT_EQ(text(tally.first()), "Z_KEY");
}

TEST(NameTally, TheNullNameCountsAsTheEmptyOne) {
  Jy::NameTally tally;
  EXPECT_TRUE(tally.note(Jy::PureString()));
  EXPECT_FALSE(tally.note(Jy::PureString("", 0)));
  EXPECT_EQ(tally.count(), 1);
  EXPECT_EQ(text(tally.first()), "");
}

TEST(NameTally, ThreadsNotingTheSameNamesCountThemOnce) {
  Jy::NameTally tally;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&tally] {
      // i % 50 gives 50 names, each noted four times per thread and sixteen times in all, yet each
      // must count once.
      for (int i = 0; i < 200; ++i) tally.note(Jy::String().format("KEY_%n", i % 50));
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(tally.count(), 50);
}

}  // namespace
