// Circular random switches, the weighted choice and the looter array: the
// random ones on fixed seeds, their outputs wired to probes.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ObjectRig.h"
#include "jy/core/Random.h"
#include "vornix/stock/Arrays.h"
#include "vornix/stock/RandomSwitches.h"
#include "vornix/stock/StockObjects.h"
#include "vornix/stock/WeightedChoice.h"

using StockTest::Fires;
using StockTest::Lines;
using StockTest::ObjectRig;

namespace {

// --- circular random switches ------------------------------------------------------

// A random switch of `type` with the listed outputs ("Signal3") on probes.
class SwitchRig : public ObjectRig {
 public:
  // Probes go on the listed output numbers only, and the seed goes in through the bench options.
  SwitchRig(const std::string& type, const std::vector<std::int32_t>& outputs, const Lines& lines = {},
            std::int32_t seed = 1)
      : ObjectRig(type, {}, lines, Probes(type, outputs), Seeded(seed)) {}

  // The outputs (numbered from 1) the next n inputs choose.
  std::vector<std::int32_t> Inputs(std::int32_t n, std::int64_t value = 0) {
    // Each input may fire at most one output. A line such as "Signal3 void" loses its first six
    // characters, and stoi reads the 3 that follows.
    std::vector<std::int32_t> chosen;
    for (std::int32_t i = 0; i < n; ++i) {
      Call("input", value);
      for (const std::string& fired : Fired()) chosen.push_back(std::stoi(fired.substr(6)));
    }
    return chosen;
  }
  CircularRandomSwitchBase* Switch() { return Get<CircularRandomSwitchBase>(); }

 private:
  // Integer switches pass values, so their probes keep the default "int" slot. Other switches get
  // ":void", as in "Signal3:void".
  static std::vector<std::string> Probes(const std::string& type, const std::vector<std::int32_t>& outputs) {
    const bool valued = type.find("INT") != std::string::npos;
    std::vector<std::string> probes;
    for (const std::int32_t k : outputs)
      probes.push_back("Signal" + std::to_string(k) + (valued ? "" : ":void"));
    return probes;
  }
  static ScriptBench::Options Seeded(std::int32_t seed) {
    ScriptBench::Options options;
    options.seed = seed;
    return options;
  }
};

// Takes its argument by value and returns it sorted, so a cycle's picks can be compared as a set
// of outputs.
std::vector<std::int32_t> Sorted(std::vector<std::int32_t> values) {
  std::sort(values.begin(), values.end());
  return values;
}

// The 20 picks are checked as five cycles of four, and each cycle must hold outputs 1 to 4 once. A
// rig on the same seed repeats the picks, and seed 77 gives another order.
TEST(CircularRandomSwitch, EveryConnectedOutputOncePerCycleTheSameOnEveryRun) {
  SwitchRig rig("CircularRandomSwitchVOID4", {1, 2, 3, 4});
  ASSERT_TRUE(rig.loaded) << rig.Bench().Error();
  const std::vector<std::int32_t> chosen = rig.Inputs(20);
  ASSERT_EQ(chosen.size(), 20u);
  for (std::size_t cycle = 0; cycle < 20; cycle += 4) {
    EXPECT_EQ(Sorted({chosen.begin() + static_cast<std::ptrdiff_t>(cycle),
                      chosen.begin() + static_cast<std::ptrdiff_t>(cycle + 4)}),
              (std::vector<std::int32_t>{1, 2, 3, 4}))
        << "cycle from input " << cycle;
  }
  SwitchRig again("CircularRandomSwitchVOID4", {1, 2, 3, 4});
  EXPECT_EQ(again.Inputs(20), chosen);
  // The order is drawn: another seed gives another sequence.
  SwitchRig other("CircularRandomSwitchVOID4", {1, 2, 3, 4}, {}, 77);
  EXPECT_NE(other.Inputs(20), chosen);
}

// Signal10 lies past the switch's eight outputs, and outputs 2, 4, 5, 7 and 8 have no probe. Only
// 1, 3 and 6 may appear.
TEST(CircularRandomSwitch, OnlyConnectedOutputsBelowTheSizeTakePart) {
  SwitchRig rig("CircularRandomSwitchVOID8", {1, 3, 6, 10});
  ASSERT_TRUE(rig.loaded) << rig.Bench().Error();
  const std::vector<std::int32_t> chosen = rig.Inputs(30);
  ASSERT_EQ(chosen.size(), 30u);
  EXPECT_EQ(std::set<std::int32_t>(chosen.begin(), chosen.end()), (std::set<std::int32_t>{1, 3, 6}));
}

// With no output connected, no input fires anything, and the pool and the last picks stay empty.
TEST(CircularRandomSwitch, NothingConnectedEmitsNothing) {
  SwitchRig rig("CircularRandomSwitchVOID4", {});
  ASSERT_TRUE(rig.loaded) << rig.Bench().Error();
  EXPECT_TRUE(rig.Inputs(3).empty());
  EXPECT_EQ(rig.Switch()->pool.count, 0);
  EXPECT_EQ(rig.Switch()->lastPicks.count, 0);
}

TEST(CircularRandomSwitch, TheMinimumDistanceKeepsRecentPicksAway) {
  struct Case {
    std::int32_t outputs;
    std::int32_t distance;
  };
  // Pick i must differ from each of the distance picks before it. For the first inputs, back stops
  // at i. After 60 inputs, lastPicks holds exactly distance entries.
  for (const Case c : {Case{3, 1}, Case{5, 2}, Case{8, 5}}) {
    SCOPED_TRACE("distance " + std::to_string(c.distance) + " over " + std::to_string(c.outputs));
    std::vector<std::int32_t> outputs;
    for (std::int32_t k = 1; k <= c.outputs; ++k) outputs.push_back(k);
    SwitchRig rig("CircularRandomSwitchVOID8", outputs, {"x.minDistance = " + std::to_string(c.distance)});
    ASSERT_TRUE(rig.loaded) << rig.Bench().Error();
    const std::vector<std::int32_t> chosen = rig.Inputs(60);
    ASSERT_EQ(chosen.size(), 60u);
    for (std::size_t i = 0; i < chosen.size(); ++i) {
      for (std::size_t back = 1; back <= static_cast<std::size_t>(c.distance) && back <= i; ++back) {
        EXPECT_NE(chosen[i], chosen[i - back]) << "input " << i;
      }
    }
    EXPECT_EQ(rig.Switch()->lastPicks.count, c.distance);
  }
}

// A distance the outputs cannot keep, or last picks covering the pool, may
// not stall the input: every cycle still brings each output once.
TEST(CircularRandomSwitch, LastPicksCoveringThePoolStillDraw) {
  // A distance of 6 exceeds the four outputs, and LastCases names every output, since entries
  // count from 0 (pool entry 2 fires Signal3 below). Each cycle must still bring all four outputs.
  SwitchRig rig("CircularRandomSwitchVOID4", {1, 2, 3, 4},
                {"x.minDistance = 6", "x.LastCases = {0, 1, 2, 3}"});
  ASSERT_TRUE(rig.loaded) << rig.Bench().Error();
  const std::vector<std::int32_t> chosen = rig.Inputs(12);
  ASSERT_EQ(chosen.size(), 12u);
  for (std::size_t cycle = 0; cycle < 12; cycle += 4) {
    EXPECT_EQ(Sorted({chosen.begin() + static_cast<std::ptrdiff_t>(cycle),
                      chosen.begin() + static_cast<std::ptrdiff_t>(cycle + 4)}),
              (std::vector<std::int32_t>{1, 2, 3, 4}));
  }
}

TEST(CircularRandomSwitch, PoolEntriesNamingNoOutputEmitNothing) {
  SwitchRig rig("CircularRandomSwitchVOID4", {1, 2, 3, 4});
  ASSERT_TRUE(rig.loaded) << rig.Bench().Error();
  // The pool is replaced directly. Of the entries -1, 40, 2 and 1<<40, only 2 fires an output
  // (Signal3). The four inputs use up all four entries.
  Jy::DynamicArray<std::int64_t>& pool = rig.Switch()->pool;
  pool.removeAll();
  for (const std::int64_t entry :
       {std::int64_t{-1}, std::int64_t{40}, std::int64_t{2}, std::int64_t{1} << 40})
    pool.add(entry);
  EXPECT_EQ(rig.Inputs(4), (std::vector<std::int32_t>{3}));
  EXPECT_EQ(pool.count, 0);
}

// After two picks, half the pool is left. reset refills it to four while the last pick stays
// remembered, so the next pick differs from first[1] and the next four picks make a full cycle.
TEST(CircularRandomSwitch, ResetRefillsThePoolMidCycle) {
  SwitchRig rig("CircularRandomSwitchVOID4", {1, 2, 3, 4}, {"x.minDistance = 1"});
  ASSERT_TRUE(rig.loaded) << rig.Bench().Error();
  const std::vector<std::int32_t> first = rig.Inputs(2);
  EXPECT_EQ(rig.Switch()->pool.count, 2);
  rig.Call("reset");
  EXPECT_EQ(rig.Switch()->pool.count, 4);
  const std::vector<std::int32_t> next = rig.Inputs(4);
  EXPECT_NE(next[0], first[1]);  // the last pick still kept away
  EXPECT_EQ(Sorted(next), (std::vector<std::int32_t>{1, 2, 3, 4}));
}

// Whichever output is drawn, it carries the input value 42.
TEST(CircularRandomSwitch, TheIntegerSwitchPassesItsInput) {
  SwitchRig rig("CircularRandomSwitchINT", {1, 2});
  ASSERT_TRUE(rig.loaded) << rig.Bench().Error();
  rig.Call("input", std::int64_t{42});
  const Fires fired = rig.Fired();
  ASSERT_EQ(fired.size(), 1u);
  EXPECT_TRUE(fired[0] == "Signal1 int 42" || fired[0] == "Signal2 int 42") << fired[0];
}

// Saved after two picks, run five more, then restored: the restored lastPicks hold the one pick
// that minDistance keeps. Two more picks complete the first cycle with the two picks made before
// the save.
TEST(CircularRandomSwitch, AReloadedStateContinuesTheCycle) {
  SwitchRig rig("CircularRandomSwitchVOID4", {1, 2, 3, 4}, {"x.minDistance = 1"});
  ASSERT_TRUE(rig.loaded) << rig.Bench().Error();
  const std::vector<std::int32_t> first = rig.Inputs(2);
  const std::vector<std::uint8_t> state = rig.Bench().Save();
  rig.Inputs(5);
  ASSERT_TRUE(rig.Bench().Restore(state));
  EXPECT_EQ(rig.Switch()->lastPicks.count, 1);
  const std::vector<std::int32_t> rest = rig.Inputs(2);
  std::vector<std::int32_t> cycle = first;
  cycle.insert(cycle.end(), rest.begin(), rest.end());
  EXPECT_EQ(Sorted(cycle), (std::vector<std::int32_t>{1, 2, 3, 4}));
}

// --- weighted choice ------------------------------------------------------------------

// A weighted choice over the float weights w (8 items; unset items are
// never picked) with an integer memory m of 8 items when asked.
class ChoiceRig : public ObjectRig {
 public:
  // After load, the given weights are written into w's first items. Items past the list stay
  // unset. The engine version reaches the bench through AtVersion's options.
  ChoiceRig(const std::vector<float>& weights, std::int64_t memoryLength, bool withMemory = true,
            std::int32_t engineVersion = 100)
      : ObjectRig("WeightedChoice", {{"w", "ArrayFLOAT"}, {"m", "ArrayINT"}},
                  {"x.field = w", "x.memoryLength = " + std::to_string(memoryLength),
                   withMemory ? "x.memory = m" : "x.memory = None"},
                  {"option", "noOtherOption:void"}, StockTest::AtVersion(engineVersion)) {
    // The seed of Jy::goodRandom is fixed once the bench is built, so each rig starts that
    // generator from the same point.
    Jy::goodRandom.setSeed(2024);
    if (!loaded) return;
    for (std::size_t i = 0; i < weights.size(); ++i) Get<ArrayFLOAT>("w")->items[i] = weights[i];
  }
  // The next n picks (-1 for "noOtherOption").
  std::vector<std::int32_t> Picks(std::int32_t n) {
    std::vector<std::int32_t> picks;
    for (std::int32_t i = 0; i < n; ++i) {
      Call("setDifferentRandom");
      for (const std::string& fired : Fired())
        picks.push_back(fired.rfind("option int ", 0) == 0 ? std::stoi(fired.substr(11)) : -1);
    }
    return picks;
  }
  ArrayINT* Memory() { return Get<ArrayINT>("m"); }
};

// Weights 1, 3 and -1: over 10000 picks only indices 0 and 1 appear, and index 1 comes about three
// times as often, within 0.25.
TEST(WeightedChoice, PicksInProportionToTheWeights) {
  ChoiceRig rig({1.0f, 3.0f, -1.0f}, 0, false);
  ASSERT_TRUE(rig.loaded) << rig.Bench().Error();
  std::map<std::int32_t, std::int32_t> counts;
  for (const std::int32_t pick : rig.Picks(10000)) ++counts[pick];
  EXPECT_EQ(counts.size(), 2u);  // neither the negative weight nor an unset item
  EXPECT_NEAR(static_cast<double>(counts[1]) / counts[0], 3.0, 0.25);
}

TEST(WeightedChoice, ANegativeWeightIsNeverPicked) {
  ChoiceRig rig({2.0f, -1.0f, 2.0f}, 0, false);
  ASSERT_TRUE(rig.loaded) << rig.Bench().Error();
  const std::vector<std::int32_t> picks = rig.Picks(500);
  EXPECT_EQ(std::set<std::int32_t>(picks.begin(), picks.end()), (std::set<std::int32_t>{0, 2}));
}

// With a memory length of 2, no pick repeats either of the two before it. Item 0 holds the newest
// pick, item 1 the pick before it, and item 2 stays INT64_MIN.
TEST(WeightedChoice, TheMemoryKeepsTheLastPicksAway) {
  ChoiceRig rig({1.0f, 1.0f, 1.0f}, 2);
  ASSERT_TRUE(rig.loaded) << rig.Bench().Error();
  const std::vector<std::int32_t> picks = rig.Picks(30);
  ASSERT_EQ(picks.size(), 30u);
  for (std::size_t i = 2; i < picks.size(); ++i) {
    EXPECT_NE(picks[i], picks[i - 1]);
    EXPECT_NE(picks[i], picks[i - 2]);
  }
  ArrayINT* memory = rig.Memory();
  EXPECT_EQ(memory->items[0], picks[29]);
  EXPECT_EQ(memory->items[1], picks[28]);
  EXPECT_EQ(memory->items[2], INT64_MIN);
}

// Two items with one remembered leave a single choice, so the picks alternate 0, 1, 0, ….
TEST(WeightedChoice, AMemoryOfOneAlternates) {
  ChoiceRig rig({1.0f, 1.0f}, 1);
  ASSERT_TRUE(rig.loaded) << rig.Bench().Error();
  const std::vector<std::int32_t> picks = rig.Picks(10);
  for (std::size_t i = 1; i < picks.size(); ++i) EXPECT_EQ(picks[i], 1 - picks[i - 1]);
}

// Entries at items 3 and 6 lie past the length of 2, yet they still block both indices. Both picks
// find nothing, and the memory is left as it was.
TEST(WeightedChoice, NothingLeftToPickLeavesTheMemory) {
  ChoiceRig rig({1.0f, 1.0f}, 2);
  ASSERT_TRUE(rig.loaded) << rig.Bench().Error();
  rig.Memory()->items[3] = 0;
  rig.Memory()->items[6] = 1;
  EXPECT_EQ(rig.Picks(2), (std::vector<std::int32_t>{-1, -1}));
  EXPECT_EQ(rig.Memory()->items[3], 0);
  EXPECT_EQ(rig.Memory()->items[6], 1);
}

// Outside the memory's items the length forgets nothing: the memory then
// holds as many picks as it has items.
TEST(WeightedChoice, AMemoryLengthPastTheItemsForgetsNothing) {
  // Lengths 8, 100 and -3 all act as the whole eight-item memory. Three picks use up indices 0 to
  // 2, and the fourth finds nothing.
  for (const std::int64_t length : {std::int64_t{8}, std::int64_t{100}, std::int64_t{-3}}) {
    ChoiceRig rig({1.0f, 1.0f, 1.0f}, length);
    ASSERT_TRUE(rig.loaded) << rig.Bench().Error();
    const std::vector<std::int32_t> picks = rig.Picks(4);
    EXPECT_EQ(std::set<std::int32_t>(picks.begin(), picks.begin() + 3), (std::set<std::int32_t>{0, 1, 2}));
    EXPECT_EQ(picks[3], -1) << length;
  }
}

TEST(WeightedChoice, OldTablesWeighARememberedIndexWithTheOneBefore) {
  // Weights 4, 1 with index 1 remembered: totals 4, 8 up to version 19,
  // so index 1 still comes about half the time; 4, 4 from version 20.
  for (const std::int32_t version : {19, 20}) {
    ChoiceRig rig({4.0f, 1.0f}, 7, true, version);
    ASSERT_TRUE(rig.loaded) << rig.Bench().Error();
    std::int32_t ones = 0;
    for (std::int32_t i = 0; i < 400; ++i) {
      // Before every pick, the memory is reset to hold only index 1, so each of the 400 picks sees
      // the same memory. Version 19 should give about 200 ones, within 50. Version 20 gives none.
      rig.Memory()->items[0] = 1;
      for (std::int32_t j = 1; j < 8; ++j) rig.Memory()->items[j] = INT64_MIN;
      const std::vector<std::int32_t> picks = rig.Picks(1);
      ASSERT_EQ(picks.size(), 1u);
      ones += picks[0] == 1 ? 1 : 0;
    }
    if (version == 19) {
      EXPECT_NEAR(ones, 200, 50);
    } else {
      EXPECT_EQ(ones, 0);
    }
  }
}

TEST(WeightedChoice, WithoutWeightsOrMemory) {
  // Without a field, setDifferentRandom fires neither signal, and the memory's first item stays
  // INT64_MIN.
  ObjectRig none("WeightedChoice", {{"m", "ArrayINT"}}, {"x.memory = m", "x.memoryLength = 1"},
                 {"option", "noOtherOption:void"});
  ASSERT_TRUE(none.loaded) << none.Bench().Error();
  none.Call("setDifferentRandom");
  EXPECT_EQ(none.Fired(), Fires{});
  EXPECT_EQ(none.Get<ArrayINT>("m")->items[0], INT64_MIN);
  // A missing memory remembers nothing: the same index can come twice.
  ChoiceRig forgetful({1.0f, 1.0f}, 1, false);
  ASSERT_TRUE(forgetful.loaded) << forgetful.Bench().Error();
  const std::vector<std::int32_t> picks = forgetful.Picks(40);
  bool repeated = false;
  // With no memory, 40 picks over two indices must repeat at least once somewhere.
  for (std::size_t i = 1; i < picks.size(); ++i) repeated = repeated || picks[i] == picks[i - 1];
  EXPECT_TRUE(repeated);
}

// --- looter array ---------------------------------------------------------------------

TEST(LooterArray, CopiesTheSwitchLimitsAtResetAndOnRequest) {
  // SwitchVOID3 has three limits. They are copied into items 0 to 2, and item 3 keeps the 1.0
  // written before each copy.
  ObjectRig rig("SetupArrayFromSwitchForLooter", {{"a", "ArrayFLOAT"}, {"s", "SwitchVOID3"}},
                {"x.switch = s", "x.array = a", "s.limit_1 = 10", "s.limit_2 = 20", "s.limit_3 = 30"}, {});
  ASSERT_TRUE(rig.loaded) << rig.Bench().Error();
  ArrayFLOAT* array = rig.Get<ArrayFLOAT>("a");
  const auto expectLimits = [&] {
    EXPECT_EQ(array->items[0], 10.0f);
    EXPECT_EQ(array->items[1], 20.0f);
    EXPECT_EQ(array->items[2], 30.0f);
    EXPECT_EQ(array->items[3], 1.0f);  // past the switch's limits
  };
  // The table's start copied too, but the array's own reset, later in the
  // object order, went back to its table items.
  EXPECT_EQ(array->items[0], ArrayItemsFLOAT::Marker());
  // Filling every item with 1.0 makes each copy visible against it.
  for (float& item : array->items) item = 1.0f;
  rig.Call("copy");
  expectLimits();
  for (float& item : array->items) item = 1.0f;
  // A direct Reset of the copier copies the limits again, just as "copy" did.
  rig.Get<SetupArrayFromSwitchForLooter>()->Reset();
  expectLimits();
}

TEST(LooterArray, AnIntegerArrayRoundsAndExtraLimitsAreLeftOut) {
  // With autoCopy off, nothing is copied at the start. For the integer array, limit 2.5 rounds to
  // 3. limit_9 falls past the array's eight items, and item 8 keeps INT64_MIN.
  ObjectRig rig("SetupArrayFromSwitchForLooter", {{"a", "ArrayINT"}, {"s", "SwitchVOID32"}},
                {"x.switch = s", "x.array = a", "x.autoCopy = False", "s.limit_1 = 2.5", "s.limit_9 = 7.25"},
                {});
  ASSERT_TRUE(rig.loaded) << rig.Bench().Error();
  ArrayINT* array = rig.Get<ArrayINT>("a");
  EXPECT_EQ(array->items[0], INT64_MIN);  // no copy without autoCopy
  rig.Call("copy");
  EXPECT_EQ(array->items[0], 3);
  // Limits past the array's 8 items are not written into its spare room.
  EXPECT_EQ(array->items[8], INT64_MIN);
}

TEST(LooterArray, WithoutASwitchOrArrayNothingIsCopied) {
  // The copier has an array but no switch, so "copy" leaves the array's first item at the marker.
  ObjectRig rig("SetupArrayFromSwitchForLooter", {{"a", "ArrayFLOAT"}}, {"x.array = a"}, {});
  ASSERT_TRUE(rig.loaded) << rig.Bench().Error();
  rig.Call("copy");
  EXPECT_EQ(rig.Get<ArrayFLOAT>("a")->items[0], ArrayItemsFLOAT::Marker());
}

}  // namespace
