// A table's lane and award rules wired from stock objects: four lane flags
// rotated by the flippers and completed into a multiplier, a pointer moving
// the lit lane to the next unlit one, awards drawn without repeats, and an
// award choice weighted by a switch's limits; their state through a reload.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "StockTestSupport.h"
#include "jy/core/Random.h"
#include "vornix/stock/Arrays.h"
#include "vornix/stock/BooleanFields.h"
#include "vornix/stock/Numbers.h"
#include "vornix/stock/RandomSwitches.h"

using StockTest::Find;
using StockTest::Skeleton;

namespace {

// Each test loads this script into a fresh bench, so no state carries over between tests. Probes
// log what they receive; the wiring lines connect a source's signal to a target's slot. Inline
// comments inside the string list group the lines by rule.
std::string LaneTable() {
  return Skeleton({{"fl", "Poke"},
                   {"fr", "Poke"},
                   {"roll", "Poke"},
                   {"spin", "Poke"},
                   {"aw", "Poke"},
                   {"pick", "Poke"},
                   {"lanes", "BooleanField4"},
                   {"rep", "ReplicatorVOID"},
                   {"mult", "IntNumber"},
                   {"lit", "IntNumber"},
                   {"sw", "SemiAutomaticCircularSwitchControllOverABooleanField"},
                   {"awards", "CircularRandomSwitchVOID4"},
                   {"odds", "SwitchVOID3"},
                   {"weights", "ArrayFLOAT"},
                   {"loot", "SetupArrayFromSwitchForLooter"},
                   {"choice", "WeightedChoice"},
                   {"recent", "ArrayINT"},
                   {"pm", "Probe"},
                   {"pl", "Probe"},
                   {"pa", "Probe"},
                   {"po", "Probe"}},
                  {
                      // Flippers rotate the lit lanes; a roll-over lights its lane.
                      "fl.connect(\"void\", lanes, \"shiftDown\")",
                      "fr.connect(\"void\", lanes, \"shiftUp\")",
                      "roll.connect(\"int\", lanes, \"setOn\")",
                      "lanes.connect(\"allTurnedOn\", rep, \"input\")",
                      "rep.connect(\"Signal1\", mult, \"inc1\")",
                      "rep.connect(\"Signal2\", lanes, \"setAllOff\")",
                      "mult.Number = 1",
                      "mult.connect(\"changed\", pm, \"int\")",
                      // The spinner moves the lit-lane pointer to the next unlit lane.
                      "sw.filed = lanes",
                      "sw.pointer = lit",
                      "sw.selectableValue = False",
                      "lit.Number = 0",
                      "spin.connect(\"void\", sw, \"setNext\")",
                      "sw.connect(\"pointerValue\", pl, \"int\")",
                      // Awards: each of four once before any again.
                      "awards.minDistance = 1",
                      "aw.connect(\"void\", awards, \"input\")",
                      "awards.connect(\"Signal1\", pa, \"int\")",
                      "awards.connect(\"Signal2\", pa, \"float\")",
                      "awards.connect(\"Signal3\", pa, \"bool\")",
                      "awards.connect(\"Signal4\", pa, \"string\")",
                      // The odds of the mystery award live on a switch's limits.
                      "odds.limit_1 = 1",
                      "odds.limit_2 = 3",
                      "odds.limit_3 = -1",
                      "loot.switch = odds",
                      "loot.array = weights",
                      "loot.autoCopy = False",
                      "pick.connect(\"void\", loot, \"copy\")",
                      "choice.field = weights",
                      "choice.memory = recent",
                      "choice.memoryLength = 1",
                      "pick.connect(\"int\", choice, \"setDifferentRandom\")",
                      "choice.connect(\"option\", po, \"int\")",
                  });
}

// Returns the log entries added after index `seen` and moves `seen` to the log's end, so
// back-to-back calls each see only what the pokes in between fired. Each entry loses its first 13
// characters, "0.0000 Table.": six for the time, one space and six for "Table.". `substr` throws
// if an entry is shorter than that.
std::vector<std::string> Since(ScriptBench& bench, std::size_t& seen) {
  std::vector<std::string> out;
  for (std::size_t i = seen; i < bench.Log().size(); ++i) out.push_back(bench.Log()[i].substr(13));
  seen = bench.Log().size();
  return out;
}

TEST(LaneRulesWiring, LanesRotateCompleteAndTheAwardsComeOnceEach) {
  ScriptBench bench{ScriptBench::Options{}};
  ASSERT_TRUE(bench.LoadText(LaneTable())) << bench.Error();
  BooleanField* lanes = Find<BooleanField>(bench, "lanes");
  std::size_t seen = 0;

  // A roll-over's int is the lane index: lanes 0 and 2 light bits 0 and 2, giving 0b0101.
  bench.Poke("roll", "int", "0");
  bench.Poke("roll", "int", "2");
  bench.Poke("fr", "void", "");  // 0101 -> 1010
  // shiftUp rotates rather than shifts: bit 3 would leave the field, but 0101 keeps both lit lanes
  // after moving up one.
  EXPECT_EQ(lanes->field, 0b1010);
  bench.Poke("fl", "void", "");  // 1010 -> 0101
  bench.Poke("fl", "void", "");  // 0101 -> 1010
  // Two shiftDowns undo one shiftUp and redo it, so the field is back at 0b1010.
  EXPECT_EQ(lanes->field, 0b1010);
  // The pointer at lane 0 (unlit) steps to the next unlit lane, 2, and wraps.
  bench.Poke("spin", "void", "");
  bench.Poke("spin", "void", "");
  // `seen` was still 0, so this also proves that the rolls and flips above logged nothing. Only
  // the pointer probe fired.
  EXPECT_EQ(Since(bench, seen), (std::vector<std::string>{"pl int 2", "pl int 0"}));
  // Rolling the two unlit lanes completes the row: the multiplier goes up
  // and the lanes go dark for the next round.
  bench.Poke("roll", "int", "0");
  // Lane 0 lit gives 0b1011, which is not all four, so the replicator stays silent.
  EXPECT_EQ(Since(bench, seen), std::vector<std::string>{});
  bench.Poke("roll", "int", "2");
  EXPECT_EQ(Since(bench, seen), (std::vector<std::string>{"pm int 2"}));
  EXPECT_EQ(lanes->field, 0);

  std::vector<std::string> awards;
  // Twelve draws are three full rounds of the four awards; each draw must fire exactly one of the
  // four probe types on pa.
  for (std::int32_t i = 0; i < 12; ++i) {
    bench.Poke("aw", "void", "");
    const std::vector<std::string> fired = Since(bench, seen);
    ASSERT_EQ(fired.size(), 1u);
    awards.push_back(fired[0]);
  }
  // Within each group of four consecutive draws every award appears once.
  for (std::size_t cycle = 0; cycle < awards.size(); cycle += 4) {
    EXPECT_EQ(std::set<std::string>(awards.begin() + static_cast<std::ptrdiff_t>(cycle),
                                    awards.begin() + static_cast<std::ptrdiff_t>(cycle + 4))
                  .size(),
              4u);
    if (cycle > 0) {
      // Across a round boundary the first draw differs from the previous one, which is the
      // minDistance = 1 rule.
      EXPECT_NE(awards[cycle], awards[cycle - 1]);
    }
  }
}

TEST(LaneRulesWiring, TheWeightedAwardFollowsTheSwitchOdds) {
  ScriptBench bench{ScriptBench::Options{}};
  ASSERT_TRUE(bench.LoadText(LaneTable())) << bench.Error();
  // Seeding after the load makes the sequence of picks repeatable for this test.
  Jy::goodRandom.setSeed(7);
  // The void poke copies the switch's three limits into `weights`: 1, 3 and -1.
  bench.Poke("pick", "void", "");
  ArrayFLOAT* weights = Find<ArrayFLOAT>(bench, "weights");
  EXPECT_EQ(weights->items[0], 1.0f);
  EXPECT_EQ(weights->items[1], 3.0f);
  EXPECT_EQ(weights->items[2], -1.0f);
  // Starting `seen` at the current log size skips anything the copy produced.
  std::size_t seen = bench.Log().size();
  std::vector<std::string> picks;
  for (std::int32_t i = 0; i < 20; ++i) {
    bench.Poke("pick", "int", "0");
    const std::vector<std::string> fired = Since(bench, seen);
    ASSERT_EQ(fired.size(), 1u);
    picks.push_back(fired[0]);
  }
  // Two eligible awards and a memory of one: they alternate.
  for (std::size_t i = 1; i < picks.size(); ++i) EXPECT_NE(picks[i], picks[i - 1]);
  // Index 2, whose weight is -1, never comes out; indices 0 and 1 do.
  EXPECT_EQ(std::set<std::string>(picks.begin(), picks.end()),
            (std::set<std::string>{"po int 0", "po int 1"}));
}

TEST(LaneRulesWiring, FlagsPoolLastPicksAndMemoryComeBackAfterAReload) {
  ScriptBench bench{ScriptBench::Options{}};
  ASSERT_TRUE(bench.LoadText(LaneTable())) << bench.Error();
  bench.Poke("roll", "int", "1");
  bench.Poke("roll", "int", "3");
  // Two draws out of four leave two awards in the pool and, with minDistance 1, one entry in
  // lastPicks.
  bench.Poke("aw", "void", "");
  bench.Poke("aw", "void", "");
  bench.Poke("pick", "void", "");
  bench.Poke("pick", "int", "0");
  bench.Poke("pick", "int", "0");
  // The state is taken after the copy and two weighted picks, so the choice's memory array holds
  // picks.
  const std::vector<std::uint8_t> state = bench.Save();

  ScriptBench reloaded{ScriptBench::Options{}};
  // The reloaded bench loads the same script, and Restore then replaces its state with the saved
  // bytes.
  ASSERT_TRUE(reloaded.LoadText(LaneTable())) << reloaded.Error();
  ASSERT_TRUE(reloaded.Restore(state));
  EXPECT_EQ(Find<BooleanField>(reloaded, "lanes")->field, 0b1010);
  // `was` comes from the original bench and `is` from the reloaded one, so the pool and last picks
  // are compared field for field.
  const CircularRandomSwitchBase* was = Find<CircularRandomSwitchBase>(bench, "awards");
  const CircularRandomSwitchBase* is = Find<CircularRandomSwitchBase>(reloaded, "awards");
  EXPECT_EQ(is->pool.count, 2);
  EXPECT_TRUE(is->pool == was->pool);
  EXPECT_EQ(is->lastPicks.count, 1);
  EXPECT_TRUE(is->lastPicks == was->lastPicks);
  // Compares the first three entries of the memory array in both benches; the index is streamed on
  // failure.
  for (std::int32_t i = 0; i < 3; ++i)
    EXPECT_EQ(Find<ArrayINT>(reloaded, "recent")->items[i], Find<ArrayINT>(bench, "recent")->items[i]) << i;
  // Requires the restored first entry to differ from INT64_MIN, so the equality above is not met
  // only by both arrays holding that value.
  EXPECT_NE(Find<ArrayINT>(reloaded, "recent")->items[0], INT64_MIN);
}

}  // namespace
