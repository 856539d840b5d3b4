// Integer and float numbers and their ranged forms: each slot's exact run of
// signals, the engine-version rule of "test", state, reset and hot-seat saves.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "StockTestSupport.h"
#include "vornix/stock/Numbers.h"

using StockTest::Call;
using StockTest::Events;
using StockTest::Find;
using StockTest::SignalProbes;
using StockTest::Skeleton;

namespace {

using Log = std::vector<std::string>;
// The extremes of a 64-bit number. Wrapping past kMax lands on kMin, and the cases below treat
// kMin as the unset marker: a set that starts from it reports no "old".
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

// Builds the (signal, slot) pairs a number of the given type emits, with valueSlot as "int" or
// "float". Names listed in skip are dropped so that a test can wire those signals to other objects
// instead of to probes.
std::vector<std::pair<std::string, std::string>> NumberSignals(const char* type, const char* valueSlot,
                                                               const std::vector<std::string>& skip) {
  std::vector<std::pair<std::string, std::string>> all = {
      {"equals", "void"},     {"notEquals", "void"}, {"setted", valueSlot},      {"old", valueSlot},
      {"changed", valueSlot}, {"number", valueSlot}, {"Number_above_N", "void"}, {"N_above_Number", "void"},
      {"max", valueSlot},     {"min", valueSlot}};
  // The type name decides this, so both IntRangedNumber and FloatRangedNumber get the two bound
  // signals and the plain numbers do not.
  if (std::string(type).find("Ranged") != std::string::npos) {
    all.emplace_back("overflow", "void");
    all.emplace_back("underflow", "void");
  }
  std::vector<std::pair<std::string, std::string>> kept;
  for (const auto& signal : all) {
    bool skipped = false;
    // A linear scan that keeps any match found. The skip lists here hold one name at most.
    for (const std::string& s : skip) skipped = skipped || s == signal.first;
    if (!skipped) kept.push_back(signal);
  }
  return kept;
}

// A number "n" of the type with a probe on each signal but those skipped
// (which the extra lines connect elsewhere), and the given properties.
void LoadNumber(ScriptBench& bench, const char* type, const std::vector<std::string>& properties,
                const std::vector<std::pair<std::string, std::string>>& extraObjects = {},
                const std::vector<std::string>& extraLines = {}, const std::vector<std::string>& skip = {}) {
  // The name alone picks the value slot, so "FloatNumber" and "FloatRangedNumber" connect their
  // value signals to "float" and every other type connects them to "int".
  const bool isFloat = std::string(type).find("Float") != std::string::npos;
  SignalProbes probes("n", NumberSignals(type, isFloat ? "float" : "int", skip));
  // "n" comes first in the object list, then the probe objects, then the caller's extra objects.
  // Only "n" is named by the properties below.
  std::vector<std::pair<std::string, std::string>> objects = {{"n", type}};
  objects.insert(objects.end(), probes.objects.begin(), probes.objects.end());
  objects.insert(objects.end(), extraObjects.begin(), extraObjects.end());
  std::vector<std::string> lines = probes.lines;
  // Each property is prefixed with the object, so "Number = 7" becomes the line "n.Number = 7".
  for (const std::string& p : properties) lines.push_back("n." + p);
  lines.insert(lines.end(), extraLines.begin(), extraLines.end());
  // A fatal assertion inside this void helper returns only from the helper, and the calling test
  // keeps running.
  ASSERT_TRUE(bench.LoadText(Skeleton(objects, lines))) << type;
}

// One table row: the starting Number, the slot to call, the integer passed to it, and the probe
// lines expected in order as "<signal> <slot> <value>".
struct IntCase {
  const char* start;  // "Number" as the skeleton gives it; null: unset
  const char* slot;
  std::int64_t argument;
  Log events;
};

// Worked numbers from the rows: 2^62 times 4 wraps to 0. -(2^63-1) minus 2 wraps to kMax. mod
// follows the divisor's sign (7 mod -5 = -3, -5 mod 3 = 1), while div truncates (-7 div 2 = -3). A
// zero divisor emits nothing. Setting an equal value gives "setted" only. "test" stores nothing
// and reports the larger and the smaller of the pair.
TEST(IntNumber, EachSlotEmitsItsExactRun) {
  const std::string min = std::to_string(kMin);
  const std::string max = std::to_string(kMax);
  const IntCase cases[] = {
      {nullptr, "set", 5, {"setted int 5", "changed int 5"}},
      {"7", "set", 7, {"setted int 7"}},
      {"7", "set", 3, {"old int 7", "setted int 3", "changed int 3"}},
      {max.c_str(), "inc1", 0, {"old int " + max, "setted int " + min, "changed int " + min}},
      {"0", "dec1", 0, {"old int 0", "setted int -1", "changed int -1"}},
      {max.c_str(), "add", 1, {"old int " + max, "setted int " + min, "changed int " + min}},
      {"-9223372036854775807",
       "sub",
       2,
       {"old int -9223372036854775807", "setted int " + max, "changed int " + max}},
      {"4611686018427387904", "mul", 4, {"old int 4611686018427387904", "setted int 0", "changed int 0"}},
      {"7", "mod", -5, {"old int 7", "setted int -3", "changed int -3"}},
      {"-7", "mod", 5, {"old int -7", "setted int 3", "changed int 3"}},
      {"5", "mod", 3, {"old int 5", "setted int 2", "changed int 2"}},
      {"-5", "mod", 3, {"old int -5", "setted int 1", "changed int 1"}},
      {"5", "mod", -3, {"old int 5", "setted int -1", "changed int -1"}},
      {"7", "mod", 0, {}},
      {"-7", "div", 2, {"old int -7", "setted int -3", "changed int -3"}},
      {"7", "div", 0, {}},
      // The quotient that does not fit wraps; its remainder is 0.
      {min.c_str(), "div", -1, {"setted int " + min}},
      {min.c_str(), "mod", -1, {"setted int 0", "changed int 0"}},
      {"3", "pow", 2, {"old int 3", "setted int 9", "changed int 9"}},
      {"2", "pow", -1, {"old int 2", "setted int 0", "changed int 0"}},
      {"0", "pow", -1, {"old int 0", "setted int " + max, "changed int " + max}},
      {"-3", "pow", 41, {"old int -3", "setted int " + min, "changed int " + min}},
      {"3", "pow", 0, {"old int 3", "setted int 1", "changed int 1"}},
      {"5", "test", 3, {"notEquals void", "Number_above_N void", "max int 5", "min int 3"}},
      {"5", "test", 5, {"equals void", "max int 5", "min int 5"}},
      {"5", "test", 9, {"notEquals void", "N_above_Number void", "max int 9", "min int 5"}},
      {"5", "get", 0, {"number int 5"}},
  };
  // Each row gets a fresh bench, so no number or log carries over between rows.
  for (const IntCase& c : cases) {
    ScriptBench bench{ScriptBench::Options{}};
    std::vector<std::string> properties;
    // With a null start no Number line is written and the number stays unset. The first set then
    // gives no "old".
    if (c.start != nullptr) properties.push_back(std::string("Number = ") + c.start);
    LoadNumber(bench, "IntNumber", properties);
    // The call must succeed before its log is compared. The streamed label names the failing row.
    ASSERT_TRUE(Call(Find<VXTarget>(bench, "n"), c.slot, c.argument));
    EXPECT_EQ(Events(bench), c.events) << (c.start ? c.start : "unset") << " " << c.slot << " " << c.argument;
  }
}

// inc1 on kMax wraps to kMin, the marker, so the later set acts like a first set: "setted" and
// "changed" with no "old".
TEST(IntNumber, AfterWrappingToTheMarkerASetReportsNoOld) {
  ScriptBench bench{ScriptBench::Options{}};
  LoadNumber(bench, "IntNumber", {"Number = " + std::to_string(kMax)});
  auto* n = Find<IntNumber>(bench, "n");
  Call(n, "inc1");
  // Clearing the log drops inc1's own three lines, so only the set's lines are compared.
  bench.ClearLog();
  Call(n, "set", std::int64_t{4});
  EXPECT_EQ(Events(bench), (Log{"setted int 4", "changed int 4"}));
}

TEST(IntNumber, SettedAndChangedCarryTheStoredNumberAsItStands) {
  // "old" sets the number to 9 before the outer set reports (the inner set's
  // own "old" sets 9 once more, which gives "setted" only): the outer
  // "setted" and "changed" carry 9, not the 3 it stored.
  ScriptBench bench{ScriptBench::Options{}};
  // "old" is skipped from the probes and wired into c's get instead. c's number goes back into n's
  // set, so each "old" re-enters set with 9.
  LoadNumber(bench, "IntNumber", {"Number = 7"}, {{"c", "ConstINT"}},
             {"c.Const = 9", "n.connect(\"old\", c, \"get\")", "c.connect(\"number\", n, \"set\")"}, {"old"});
  Call(Find<VXTarget>(bench, "n"), "set", std::int64_t{3});
  // The lines arrive innermost first: the innermost set finds 9 already stored (one line), then
  // the inner set reports (two lines), then the outer set (two lines).
  EXPECT_EQ(Events(bench),
            (Log{"setted int 9", "setted int 9", "changed int 9", "setted int 9", "changed int 9"}));
}

// Both rows show the same three lines from the set that re-enters. The rows then differ in what
// "test" compares.
TEST(IntNumber, TestSeesSlotsOnEqualsOnlyBeforeVersion14) {
  // A slot on "equals" sets the number to 9 during "test" 5 on 5.
  struct Case {
    std::int32_t version;
    Log events;
  };
  // At version 13 "test" compares the 9 stored during "equals", so it gives Number_above_N with
  // max 9 and min 5. From version 14 it keeps comparing the 5 it read first. "equals" itself is
  // wired to c, so it has no probe line.
  const Case cases[] = {
      {13, {"old int 5", "setted int 9", "changed int 9", "Number_above_N void", "max int 9", "min int 5"}},
      {14, {"old int 5", "setted int 9", "changed int 9", "max int 5", "min int 5"}},
  };
  for (const Case& c : cases) {
    // The bench is built with AtVersion's options for this engine version, and "test" behaves by
    // that version.
    ScriptBench bench(StockTest::AtVersion(c.version));
    LoadNumber(bench, "IntNumber", {"Number = 5"}, {{"c", "ConstINT"}},
               {"c.Const = 9", "n.connect(\"equals\", c, \"get\")", "c.connect(\"number\", n, \"set\")"},
               {"equals"});
    Call(Find<VXTarget>(bench, "n"), "test", std::int64_t{5});
    EXPECT_EQ(Events(bench), c.events) << c.version;
  }
}

// The float form of IntCase. Values are printed with four decimals.
struct FloatCase {
  const char* start;
  const char* slot;
  float argument;
  Log events;
};

// Float rows: setting NaN over 2.5 counts as a change. mod follows the divisor's sign as it does
// for integers. div and mod by 0 or by -0 emit nothing. "test" against NaN gives notEquals and
// neither "above" signal, and both max and min report the stored 2.5.
TEST(FloatNumber, EachSlotEmitsItsExactRun) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const FloatCase cases[] = {
      {nullptr, "set", 1.5f, {"setted float 1.5000", "changed float 1.5000"}},
      {"1.5", "set", 1.5f, {"setted float 1.5000"}},
      {"2.5", "set", nan, {"old float 2.5000", "setted float nan", "changed float nan"}},
      {"7", "mod", -5.0f, {"old float 7.0000", "setted float -3.0000", "changed float -3.0000"}},
      {"-7", "mod", 5.0f, {"old float -7.0000", "setted float 3.0000", "changed float 3.0000"}},
      {"7", "mod", -0.0f, {}},
      {"7", "div", 0.0f, {}},
      {"7", "div", -0.0f, {}},
      {"7", "div", 2.0f, {"old float 7.0000", "setted float 3.5000", "changed float 3.5000"}},
      {"3", "pow", 2.0f, {"old float 3.0000", "setted float 9.0000", "changed float 9.0000"}},
      {"3", "add", 0.25f, {"old float 3.0000", "setted float 3.2500", "changed float 3.2500"}},
      {"3", "inc1", 0.0f, {"old float 3.0000", "setted float 4.0000", "changed float 4.0000"}},
      {"2.5", "test", nan, {"notEquals void", "max float 2.5000", "min float 2.5000"}},
      {"2.5",
       "test",
       1.0f,
       {"notEquals void", "Number_above_N void", "max float 2.5000", "min float 1.0000"}},
      {"2.5", "test", 2.5f, {"equals void", "max float 2.5000", "min float 2.5000"}},
  };
  for (const FloatCase& c : cases) {
    ScriptBench bench{ScriptBench::Options{}};
    std::vector<std::string> properties;
    if (c.start != nullptr) properties.push_back(std::string("Number = ") + c.start);
    LoadNumber(bench, "FloatNumber", properties);
    ASSERT_TRUE(Call(Find<VXTarget>(bench, "n"), c.slot, c.argument));
    EXPECT_EQ(Events(bench), c.events) << (c.start ? c.start : "unset") << " " << c.slot << " " << c.argument;
  }
}

// GetState narrows an integer to its low 32 bits: 4294967301 is 2^32 + 5, so the state is 5. A
// float is rounded half away from zero: 2.5 gives 3, -2.5 gives -3, 2.4 gives 2. GetStateF is the
// number as a float.
TEST(Numbers, StateIsTheNumberNarrowedOrRounded) {
  struct Case {
    const char* type;
    const char* number;
    std::int32_t state;
    float stateF;
  };
  const Case cases[] = {
      {"IntNumber", "4294967301", 5, 4294967301.0f},  // the low 32 bits
      {"IntNumber", "-1", -1, -1.0f},
      {"FloatNumber", "2.5", 3, 2.5f},  // half away from zero
      {"FloatNumber", "-2.5", -3, -2.5f},
      {"FloatNumber", "2.4", 2, 2.4f},
  };
  for (const Case& c : cases) {
    ScriptBench bench{ScriptBench::Options{}};
    LoadNumber(bench, c.type, {std::string("Number = ") + c.number});
    auto* holder = Find<StateHolder>(bench, "n");
    EXPECT_EQ(holder->GetState(), c.state) << c.type << " " << c.number;
    EXPECT_EQ(holder->GetStateF(), c.stateF) << c.type << " " << c.number;
  }
}

// Worked run: Number 4, three inc1 give 7, then setMinValue 50 and set 70 move the number. Reset
// must bring back 4 without a single probe line.
TEST(Numbers, ResetRestoresTheInitialNumberSilently) {
  for (const char* type : {"IntNumber", "FloatNumber", "IntRangedNumber", "FloatRangedNumber"}) {
    const bool isFloat = std::string(type).find("Float") != std::string::npos;
    const bool isRanged = std::string(type).find("Ranged") != std::string::npos;
    ScriptBench bench{ScriptBench::Options{}};
    LoadNumber(bench, type,
               isRanged ? std::vector<std::string>{"Number = 4", "Max = 100"}
                        : std::vector<std::string>{"Number = 4"});
    VXTarget* n = Find<VXTarget>(bench, "n");
    // The results of these calls are not checked, so the same steps run on all four types,
    // whatever slots each of them has.
    for (int i = 0; i < 3; ++i) Call(n, "inc1");
    if (isFloat) {
      Call(n, "setMinValue", 50.0f);
      Call(n, "set", 70.0f);
    } else {
      Call(n, "setMinValue", std::int64_t{50});
      Call(n, "set", std::int64_t{70});
    }
    bench.ClearLog();
    // Only the engine's Reset is called here. Events is checked right after it to show the reset
    // was silent.
    bench.Engine().Reset();
    EXPECT_TRUE(Events(bench).empty()) << type;
    EXPECT_EQ(static_cast<StateHolder*>(n)->GetState(), 4) << type;
    if (isRanged) {
      Call(n, "setMin");  // the bounds are back at 0 ... 100
      EXPECT_EQ(static_cast<StateHolder*>(n)->GetState(), 0) << type;
    }
  }
}

TEST(Numbers, AHotseatSaveLeavesOutTheNumbersThatSkipIt) {
  // Saved, one more hit each, restored in the same engine: with the hot-seat
  // flag the skipping counter keeps its new value, the other goes back.
  for (bool hotseat : {false, true}) {
    ScriptBench::Options options;
    options.hotseat = hotseat;
    ScriptBench bench(options);
    ASSERT_TRUE(bench.LoadText(Skeleton(
        {{"a", "IntNumber"}, {"b", "IntNumber"}, {"r", "IntRangedNumber"}},
        {"a.Number = 1", "b.Number = 1", "a.skipHotseat = True", "r.Max = 9", "r.skipHotseat = True"})));
    auto* a = Find<IntNumber>(bench, "a");
    auto* b = Find<IntNumber>(bench, "b");
    auto* r = Find<IntRangedNumber>(bench, "r");
    // The state is saved before any change, then each number is changed once and the state is
    // restored in the same engine.
    const std::vector<std::uint8_t> state = bench.Save();
    Call(a, "inc1");
    Call(b, "inc1");
    Call(r, "setMaxValue", std::int64_t{20});
    ASSERT_TRUE(bench.Restore(state));
    // With the hot-seat flag, a keeps its incremented 2 and r keeps its Max of 20. Without the
    // flag, both go back to their saved values like b.
    EXPECT_EQ(a->number, hotseat ? 2 : 1) << hotseat;
    EXPECT_EQ(b->number, 1) << hotseat;
    EXPECT_EQ(r->max, hotseat ? 20 : 9) << hotseat;
    // The skip flag itself reads true after the restore in both passes.
    EXPECT_EQ(a->skipHotseat, true) << hotseat;
  }
}

// --- ranged numbers ------------------------------------------------------------------

struct RangedCase {
  // The Min, Max and Number texts written into the table. A null leaves that property unset.
  const char* min;
  const char* max;
  const char* start;  // null: unset
  const char* slot;
  std::int64_t argument;
  // The probe lines expected in order, and after them the bounds and number the object must hold.
  Log events;
  std::int64_t min2, max2, number;  // afterwards
};

// Worked rows: set 12 in 0…10 clamps to 10 and fires overflow. At 10 already, only overflow fires.
// setMinValue 20 drags Max up to 20, and setMaxValue -4 drags Min down to -4. A one-value range
// makes setDifferentRandom emit nothing. With nothing set, the bounds are 0…0 and inc1 ends at 0
// with underflow.
TEST(IntRangedNumber, TheClampAndTheBoundsAsTheSlotsMoveThem) {
  const RangedCase cases[] = {
      {"0",
       "10",
       "5",
       "set",
       12,
       {"old int 5", "setted int 10", "changed int 10", "overflow void"},
       0,
       10,
       10},
      {"0", "10", "10", "set", 12, {"overflow void"}, 0, 10, 10},
      {"0", "10", "0", "dec1", 0, {"underflow void"}, 0, 10, 0},
      {"0", "10", "4", "sub", 9, {"old int 4", "setted int 0", "changed int 0", "underflow void"}, 0, 10, 0},
      {"0", "10", "4", "set", 10, {"old int 4", "setted int 10", "changed int 10"}, 0, 10, 10},
      {"0",
       "10",
       "8",
       "setMaxValue",
       5,
       {"old int 8", "setted int 5", "changed int 5", "overflow void"},
       0,
       5,
       5},
      {"0",
       "10",
       "3",
       "setMinValue",
       20,
       {"old int 3", "setted int 20", "changed int 20", "underflow void"},
       20,
       20,
       20},
      {"0",
       "10",
       "3",
       "setMaxValue",
       -4,
       {"old int 3", "setted int -4", "changed int -4", "overflow void"},
       -4,
       -4,
       -4},
      {"0", "10", "3", "setMinValue", 2, {}, 2, 10, 3},
      {"0", "10", "3", "setMax", 0, {"old int 3", "setted int 10", "changed int 10"}, 0, 10, 10},
      {"2", "10", "3", "setMin", 0, {"old int 3", "setted int 2", "changed int 2"}, 2, 10, 2},
      {"3", "3", "3", "setDifferentRandom", 0, {}, 3, 3, 3},
      {"3", "3", "0", "setRandom", 0, {"old int 0", "setted int 3", "changed int 3"}, 3, 3, 3},
      {"0", "1", "0", "setDifferentRandom", 0, {"old int 0", "setted int 1", "changed int 1"}, 0, 1, 1},
      {nullptr, nullptr, nullptr, "inc1", 0, {"setted int 0", "changed int 0", "underflow void"}, 0, 0, 0},
      // Crossed bounds from table data: Max is raised to Min at the start.
      {"6", "2", "4", "set", 5, {"old int 4", "setted int 6", "changed int 6", "underflow void"}, 6, 6, 6},
  };
  for (const RangedCase& c : cases) {
    ScriptBench bench{ScriptBench::Options{}};
    std::vector<std::string> properties;
    // Only the properties a row names are written. Otherwise the type's defaults apply.
    if (c.min != nullptr) properties.push_back(std::string("Min = ") + c.min);
    if (c.max != nullptr) properties.push_back(std::string("Max = ") + c.max);
    if (c.start != nullptr) properties.push_back(std::string("Number = ") + c.start);
    LoadNumber(bench, "IntRangedNumber", properties);
    auto* n = Find<IntRangedNumber>(bench, "n");
    ASSERT_TRUE(Call(n, c.slot, c.argument));
    const std::string label =
        std::string(c.slot) + " " + std::to_string(c.argument) + " on " + (c.start ? c.start : "unset");
    EXPECT_EQ(Events(bench), c.events) << label;
    EXPECT_EQ(n->min, c.min2) << label;
    EXPECT_EQ(n->max, c.max2) << label;
    EXPECT_EQ(n->number, c.number) << label;
  }
}

// The seed reaches the bench through its options. 200 draws over -1…1 must hit all three values,
// seed 7 must repeat its sequence, and seed 8 must differ.
TEST(IntRangedNumber, RandomDrawsCoverTheRangeAndRepeatWithTheSeed) {
  auto draws = [](std::int32_t seed) {
    ScriptBench::Options options;
    options.seed = seed;
    ScriptBench bench(options);
    LoadNumber(bench, "IntRangedNumber", {"Min = -1", "Max = 1"});
    auto* n = Find<IntRangedNumber>(bench, "n");
    std::vector<std::int64_t> values;
    for (int i = 0; i < 200; ++i) {
      Call(n, "setRandom");
      values.push_back(n->number);
    }
    return values;
  };
  const std::vector<std::int64_t> first = draws(7);
  EXPECT_EQ(std::set<std::int64_t>(first.begin(), first.end()), (std::set<std::int64_t>{-1, 0, 1}));
  EXPECT_EQ(draws(7), first);
  EXPECT_NE(draws(8), first);
}

// The span kMax - kMin does not fit in a signed 64-bit number. The test asks only that 64 draws
// over the whole range land on both sides of zero.
TEST(IntRangedNumber, TheWholeRangeDrawsWithoutOverflow) {
  ScriptBench bench{ScriptBench::Options{}};
  LoadNumber(bench, "IntRangedNumber", {"Min = " + std::to_string(kMin), "Max = " + std::to_string(kMax)});
  auto* n = Find<IntRangedNumber>(bench, "n");
  std::set<bool> signs;
  for (int i = 0; i < 64; ++i) {
    Call(n, "setDifferentRandom");
    signs.insert(n->number < 0);
  }
  EXPECT_EQ(signs.size(), 2u);
}

// Draws stay in the half-open range [1, 2). After 500 draws each end must have been reached within
// 0.05.
TEST(FloatRangedNumber, DrawsLieInMinToBelowMax) {
  ScriptBench bench{ScriptBench::Options{}};
  LoadNumber(bench, "FloatRangedNumber", {"Min = 1", "Max = 2"});
  auto* n = Find<FloatRangedNumber>(bench, "n");
  // low and high start at the opposite ends, so the first draw moves both of them.
  float low = 2.0f;
  float high = 1.0f;
  for (int i = 0; i < 500; ++i) {
    Call(n, "setDifferentRandom");
    ASSERT_GE(n->number, 1.0f);
    ASSERT_LT(n->number, 2.0f);
    low = std::min(low, n->number);
    high = std::max(high, n->number);
  }
  EXPECT_LT(low, 1.05f);
  EXPECT_GT(high, 1.95f);
}

TEST(FloatRangedNumber, ClampsAndLetsNaNThrough) {
  ScriptBench bench{ScriptBench::Options{}};
  LoadNumber(bench, "FloatRangedNumber", {"Min = -1", "Max = 1", "Number = 0.5"});
  VXTarget* n = Find<VXTarget>(bench, "n");
  // 0.5 + 1 clamps to Max 1 and fires overflow. NaN then passes the clamp with neither overflow
  // nor underflow.
  Call(n, "add", 1.0f);
  Call(n, "set", std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(Events(bench),
            (Log{"old float 0.5000", "setted float 1.0000", "changed float 1.0000", "overflow void",
                 "old float 1.0000", "setted float nan", "changed float nan"}));
}

}  // namespace
