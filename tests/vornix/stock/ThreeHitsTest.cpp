// A table rule wired from stock objects: three hits give a bonus. A poke is
// a hit; a replicator counts it on a ranged number (Max 3) and then has a
// tester check for 3, whose "equals" adds the bonus to the score through a
// variable interface.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StockTestSupport.h"
#include "vornix/stock/Numbers.h"

using StockTest::Events;
using StockTest::Find;
using StockTest::Skeleton;

namespace {

using Log = std::vector<std::string>;

std::string ThreeHits(bool hitsSkipHotseat) {
  std::vector<std::string> lines = {"hits.Max = 3",
                                    "hits.Number = 0",
                                    "third.Number = hits",
                                    "third.limit = 3",
                                    "bonus.Const = 5000",
                                    "award.Number = score",
                                    "score.Number = 0",
                                    "p.connect(\"void\", hit, \"input\")",
                                    "hit.connect(\"Signal1\", hits, \"inc1\")",
                                    "hit.connect(\"Signal2\", third, \"test\")",
                                    "third.connect(\"equals\", bonus, \"get\")",
                                    "bonus.connect(\"number\", award, \"add\")",
                                    "award.connect(\"changed\", pr, \"int\")"};
  if (hitsSkipHotseat) lines.push_back("hits.skipHotseat = True");
  return Skeleton({{"p", "Poke"},
                   {"hit", "ReplicatorVOID"},
                   {"hits", "IntRangedNumber"},
                   {"third", "VariableTesterINT_VOID"},
                   {"bonus", "ConstINT"},
                   {"award", "VariableInterfaceInt"},
                   {"score", "IntNumber"},
                   {"pr", "Probe"}},
                  lines);
}

void Hit(ScriptBench& bench) { ASSERT_TRUE(bench.Poke("p", "void", "")); }

TEST(ThreeHits, TheThirdHitScoresTheBonus) {
  ScriptBench bench{ScriptBench::Options{}};
  ASSERT_TRUE(bench.LoadText(ThreeHits(false)));
  Hit(bench);
  Hit(bench);
  EXPECT_TRUE(Events(bench).empty());
  Hit(bench);
  EXPECT_EQ(Events(bench), Log{"pr int 5000"});
}

TEST(ThreeHits, SavedAfterTwoHitsAndReloadedTheThirdScores) {
  ScriptBench first{ScriptBench::Options{}};
  ASSERT_TRUE(first.LoadText(ThreeHits(false)));
  Hit(first);
  Hit(first);
  const std::vector<std::uint8_t> state = first.Save();
  ScriptBench second{ScriptBench::Options{}};
  ASSERT_TRUE(second.LoadText(ThreeHits(false)));
  ASSERT_TRUE(second.Restore(state));
  Hit(second);
  EXPECT_EQ(Events(second), Log{"pr int 5000"});
}

TEST(ThreeHits, AHotseatRestoreKeepsTheSkippingCounter) {
  // Saved after two hits; the third scores; the state comes back in the same
  // engine. In hot-seat mode the counter (skipping hot-seat saves) stays at
  // 3 while the score goes back to 0, so the next hit scores again from 0.
  for (bool hotseat : {false, true}) {
    ScriptBench::Options options;
    options.hotseat = hotseat;
    ScriptBench bench(options);
    ASSERT_TRUE(bench.LoadText(ThreeHits(true)));
    Hit(bench);
    Hit(bench);
    const std::vector<std::uint8_t> state = bench.Save();
    Hit(bench);
    ASSERT_TRUE(bench.Restore(state));
    EXPECT_EQ(Find<IntRangedNumber>(bench, "hits")->number, hotseat ? 3 : 2) << hotseat;
    EXPECT_EQ(Find<IntNumber>(bench, "score")->number, 0) << hotseat;
    bench.ClearLog();
    Hit(bench);
    EXPECT_EQ(Events(bench), Log{"pr int 5000"}) << hotseat;
    Hit(bench);  // at Max the counter stays 3: every further hit scores
    EXPECT_EQ(Events(bench), (Log{"pr int 5000", "pr int 10000"})) << hotseat;
  }
}

}  // namespace
