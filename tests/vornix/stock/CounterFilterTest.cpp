// Counter filters: counting, the six comparisons, limits and state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StockTestSupport.h"
#include "vornix/stock/CounterFilter.h"

using StockTest::Find;
using StockTest::Skeleton;

namespace {

// "count" goes to probe pc, "true" to pt, "false" to pf.
std::string CounterScript(const char* type, const char* slot, const std::vector<std::string>& extra) {
  // The true and false probes listen on the input's own slot type, so the value passed through is
  // logged. The void and bool signals of p drive reset and resetCounter, and q's int drives
  // setLimit.
  std::vector<std::string> lines = {std::string("p.connect(\"") + slot + "\", c, \"input\")",
                                    "c.connect(\"count\", pc, \"int\")",
                                    std::string("c.connect(\"true\", pt, \"") + slot + "\")",
                                    std::string("c.connect(\"false\", pf, \"") + slot + "\")",
                                    "p.connect(\"void\", c, \"reset\")",
                                    "p.connect(\"bool\", c, \"resetCounter\")",
                                    "q.connect(\"int\", c, \"setLimit\")"};
  lines.insert(lines.end(), extra.begin(), extra.end());
  return Skeleton(
      {{"p", "Poke"}, {"q", "Poke"}, {"c", type}, {"pc", "Probe"}, {"pt", "Probe"}, {"pf", "Probe"}}, lines);
}

// The log of inputs 100, 101, ...: "count" first, then exactly one of
// "true" and "false", as the pattern says (T or F per occurrence).
std::vector<std::string> ExpectedLog(const std::string& pattern, std::int32_t firstCount) {
  // For pattern "TF" and firstCount 5 this gives "pc int 5", "pt int 100", "pc int 6", "pf int
  // 101". The count rises by one per occurrence, and the input by one from 100.
  std::vector<std::string> log;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    log.push_back("0.0000 Table.pc int " + std::to_string(firstCount + static_cast<std::int32_t>(i)));
    log.push_back(std::string("0.0000 Table.") + (pattern[i] == 'T' ? "pt" : "pf") + " int " +
                  std::to_string(100 + i));
  }
  return log;
}

void Inputs(ScriptBench& bench, std::size_t count) {
  // Sends 100, 101, ... to match the values ExpectedLog expects on the true and false probes.
  for (std::size_t i = 0; i < count; ++i) ASSERT_TRUE(bench.Poke("p", "int", std::to_string(100 + i)));
}

// With count n from 1: "=" is true only at n equal to the limit, and "mod" when n is a multiple of
// the limit's size (-3 acts as 3, and 0 is never true). The other labels compare the limit to the
// count: ">=" is limit >= n, so 3 gives TTT then F. "<" is limit < n, so limit 0 is always true.
// The default is "=" with limit 1.
TEST(CounterFilter, EachExpressionRoutesTheOccurrencesAtLimitsZeroAndThree) {
  struct Case {
    const char* expression;  // null: the default
    const char* limit;       // null: the default 1
    const char* pattern;
  };
  const Case cases[] = {
      {nullptr, nullptr, "TFFFFFF"},
      {"First Occurrence (=)", "3", "FFTFFFF"},
      {"First Occurrence (=)", "0", "FFFFFFF"},
      {"Every Occurrence (mod)", "3", "FFTFFTF"},
      {"Every Occurrence (mod)", "0", "FFFFFFF"},
      {"Every Occurrence (mod)", "-3", "FFTFFTF"},
      {">= Occurrence", "3", "TTTFFFF"},
      {">= Occurrence", "0", "FFFFFFF"},
      {"> Occurrence", "3", "TTFFFFF"},
      {"> Occurrence", "0", "FFFFFFF"},
      {"< Occurrence", "3", "FFFTTTT"},
      {"< Occurrence", "0", "TTTTTTT"},
      {"<= Occurrence", "3", "FFTTTTT"},
      {"<= Occurrence", "0", "TTTTTTT"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> extra;
    if (c.expression != nullptr) extra.push_back(std::string("c.expression = \"") + c.expression + "\"");
    if (c.limit != nullptr) extra.push_back(std::string("c.limit = ") + c.limit);
    ScriptBench bench{ScriptBench::Options{}};
    ASSERT_TRUE(bench.LoadText(CounterScript("CounterFilterINT", "int", extra)));
    Inputs(bench, 7);
    EXPECT_EQ(bench.Log(), ExpectedLog(c.pattern, 1)) << (c.expression != nullptr ? c.expression : "default")
                                                      << " " << (c.limit != nullptr ? c.limit : "1");
  }
}

// An unknown label gives one skeleton issue and the expression INT32_MIN, and every input goes to
// "false". Limit 0 matters here: under "<" or "<=" it would send everything to "true".
TEST(CounterFilter, AnUnknownExpressionSendsEverythingToFalse) {
  ScriptBench bench{ScriptBench::Options{}};
  ASSERT_TRUE(bench.LoadText(
      CounterScript("CounterFilterINT", "int", {"c.expression = \"== Occurrence\"", "c.limit = 0"})));
  EXPECT_EQ(bench.Engine().GetSkeletonIssueCount(), 1);
  auto* counter = Find<CounterFilterBase>(bench, "c");
  EXPECT_EQ(counter->expression, INT32_MIN);
  EXPECT_EQ(counter->GetState(), 0);
  Inputs(bench, 2);
  EXPECT_EQ(bench.Log(), ExpectedLog("FF", 1));
  // A value no label has, as a binary skeleton can give it, does the same.
  counter->expression = 200;
  EXPECT_FALSE(counter->Evaluate());
}

// The state is the expression applied to the current counter and limit, with no count taken.
// Counter 0 with limit 0 under the default "=" gives 1. setLimit -4 or 1 gives 0, and setting
// counter to 1 makes it true again.
TEST(CounterFilter, TheStateFollowsCounterAndLimitWithoutInput) {
  ScriptBench bench{ScriptBench::Options{}};
  ASSERT_TRUE(bench.LoadText(CounterScript("CounterFilterINT", "int", {"c.limit = 0"})));
  auto* counter = Find<CounterFilterBase>(bench, "c");
  EXPECT_EQ(counter->GetState(), 1);
  EXPECT_EQ(counter->GetStateF(), 1.0f);
  ASSERT_TRUE(bench.Poke("q", "int", "-4"));  // "setLimit" changes no count
  EXPECT_EQ(counter->GetState(), 0);
  ASSERT_TRUE(bench.Poke("q", "int", "1"));
  EXPECT_EQ(counter->GetState(), 0);
  counter->counter = 1;
  EXPECT_EQ(counter->GetStateF(), 1.0f);
}

// resetCounter zeroes the count but keeps the limit 5 from setLimit. reset, and also the engine's
// Reset, zero the count and bring back the limit 3 from the script.
TEST(CounterFilter, ResetBringsBackTheLimitOfInitializeAndResetCounterKeepsIt) {
  ScriptBench bench{ScriptBench::Options{}};
  ASSERT_TRUE(bench.LoadText(CounterScript("CounterFilterINT", "int", {"c.limit = 3"})));
  auto* counter = Find<CounterFilterBase>(bench, "c");
  Inputs(bench, 2);
  ASSERT_TRUE(bench.Poke("q", "int", "5"));
  ASSERT_TRUE(bench.Poke("p", "bool", "1"));  // resetCounter
  EXPECT_EQ(counter->counter, 0);
  EXPECT_EQ(counter->limit, 5);
  Inputs(bench, 1);
  ASSERT_TRUE(bench.Poke("p", "void", ""));  // reset
  EXPECT_EQ(counter->counter, 0);
  EXPECT_EQ(counter->limit, 3);
  // The table's reset does the same.
  ASSERT_TRUE(bench.Poke("q", "int", "9"));
  Inputs(bench, 1);
  bench.Engine().Reset();
  EXPECT_EQ(counter->counter, 0);
  EXPECT_EQ(counter->limit, 3);
}

// true and false reach the same probe, so both pokes log even though the default "=" with limit 1
// routes the first to true and the second to false. Each type sends its input unchanged; the UTF-8
// bytes of the string come back as they went in.
TEST(CounterFilter, EachTypePassesItsInputOn) {
  struct Case {
    const char* type;
    const char* slot;
    const char* value;
    const char* passed;
  };
  const Case cases[] = {
      {"CounterFilterVOID", "void", "", "void"},
      {"CounterFilterBOOL", "bool", "1", "bool true"},
      {"CounterFilterINT", "int", "-7", "int -7"},
      {"CounterFilterFLOAT", "float", "2.5", "float 2.5000"},
      {"CounterFilterSTRING", "string", "h\xC3\xA9", "string \"h\xC3\xA9\""},
  };
  for (const Case& c : cases) {
    ScriptBench bench{ScriptBench::Options{}};
    ASSERT_TRUE(bench.LoadText(Skeleton({{"p", "Poke"}, {"c", c.type}, {"pr", "Probe"}},
                                        {std::string("p.connect(\"") + c.slot + "\", c, \"input\")",
                                         std::string("c.connect(\"true\", pr, \"") + c.slot + "\")",
                                         std::string("c.connect(\"false\", pr, \"") + c.slot + "\")"})));
    ASSERT_TRUE(bench.Poke("p", c.slot, c.value));
    ASSERT_TRUE(bench.Poke("p", c.slot, c.value));
    EXPECT_EQ(bench.Log(), std::vector<std::string>(2, std::string("0.0000 Table.pr ") + c.passed)) << c.type;
  }
}

// From INT32_MAX the next occurrence wraps to INT32_MIN. Under "<" with limit 1, 1 < -2147483648
// is false, so the input goes to pf.
TEST(CounterFilter, TheCountWrapsAtItsLargestValue) {
  ScriptBench bench{ScriptBench::Options{}};
  ASSERT_TRUE(bench.LoadText(CounterScript("CounterFilterINT", "int", {"c.expression = \"< Occurrence\""})));
  Find<CounterFilterBase>(bench, "c")->counter = INT32_MAX;
  Inputs(bench, 1);
  EXPECT_EQ(bench.Log(),
            (std::vector<std::string>{"0.0000 Table.pc int -2147483648", "0.0000 Table.pf int 100"}));
}

// After four inputs with limit 5 under "=", the restored counter makes the next input occurrence
// 5, which matches ("T"); occurrence 6 does not.
TEST(CounterFilter, ASavedStateContinuesWithTheNextOccurrence) {
  const std::string script = CounterScript("CounterFilterINT", "int", {"c.limit = 5"});
  ScriptBench saved{ScriptBench::Options{}};
  ASSERT_TRUE(saved.LoadText(script));
  Inputs(saved, 4);
  const std::vector<std::uint8_t> state = saved.Save();
  ScriptBench fresh{ScriptBench::Options{}};
  ASSERT_TRUE(fresh.LoadText(script));
  ASSERT_TRUE(fresh.Restore(state));
  Inputs(fresh, 2);
  EXPECT_EQ(fresh.Log(), ExpectedLog("TF", 5));
}

}  // namespace
