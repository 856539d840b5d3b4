// State arrays: items read by a state holder's state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StockHost.h"
#include "StockTestSupport.h"
#include "vornix/stock/Arrays.h"

using StockTest::Find;
using StockTest::Skeleton;

namespace {

// A value source reporting what the test sets.
class TestState : public VXTargetClass<TestState, StateHolder> {
 public:
  // The state the array reads; each test sets it directly on the holder before poking "get", so no
  // connection drives it.
  std::int32_t state = 0;
  static void DescribeType(VXTypeBuilder<TestState>& type) { type.Name("TestState"); }
  // Overrides the holder's state so the array sees exactly the number the test stored.
  std::int32_t GetState() override { return state; }
};
// Each test calls RegisterTestState before loading a script that names the TestState type.
VX_DEFINE_TYPE_REGISTRATION(RegisterTestState, TestState)

std::string StateArrayScript(const char* type, const char* slot, const std::vector<std::string>& items) {
  // Wires the array to holder h, poke p to its "get", and each of its three outputs to its own
  // probe, so the probe that fires shows which outcome one "get" produced.
  std::vector<std::string> lines = {"a.StateHolder = h", "p.connect(\"void\", a, \"get\")",
                                    std::string("a.connect(\"item\", pr, \"") + slot + "\")",
                                    "a.connect(\"noItem\", pn, \"void\")",
                                    "a.connect(\"outOfRange\", po, \"void\")"};
  // Item assignments follow the wiring as plain property lines of the script.
  lines.insert(lines.end(), items.begin(), items.end());
  return Skeleton(
      {{"p", "Poke"}, {"a", type}, {"h", "TestState"}, {"pr", "Probe"}, {"pn", "Probe"}, {"po", "Probe"}},
      lines);
}

// What one "get" fires at a state, without the clock and "Table.".
std::string GetAt(ScriptBench& bench, std::int32_t state) {
  // The state is written on the object itself, so setting it adds nothing to the log.
  Find<TestState>(bench, "h")->state = state;
  const std::size_t before = bench.Log().size();
  EXPECT_TRUE(bench.Poke("p", "void", ""));
  // Any count other than one new line returns a message that fails the comparison instead of a log
  // line.
  if (bench.Log().size() != before + 1) return "not exactly one signal";
  // No frame runs, so every line starts with "0.0000 Table."; for example "0.0000 Table.pr int 30"
  // becomes "pr int 30".
  return bench.Log().back().substr(std::string("0.0000 Table.").size());
}

TEST(StateArrays, OneSignalPerGetByState) {
  RegisterTestState();
  struct Case {
    const char* type;
    const char* slot;
    std::int32_t state;
    const char* fired;
  };
  // Each row runs on its own fresh bench: array type, receiving slot, state, and the single firing
  // expected.
  const Case cases[] = {
      {"StateArrayINT4", "int", 2, "pr int 30"},
      {"StateArrayINT4", "int", 3, "pn void"},  // never set
      {"StateArrayINT4", "int", 4, "po void"},  // the size bounds the integers
      {"StateArrayINT4", "int", 5, "po void"},
      {"StateArrayINT4", "int", 32, "po void"},
      {"StateArrayINT4", "int", -1, "po void"},
      {"StateArrayINT", "int", 0, "po void"},  // no size, nothing readable
      {"StateArrayINT40", "int", 31, "pn void"},
      {"StateArrayINT40", "int", 32, "po void"},  // clamped to the 32 items
      {"StateArrayFLOAT4", "float", 2, "pr float 30.0000"},
      {"StateArrayFLOAT4", "float", 5, "pn void"},  // readable though above the size
      {"StateArrayFLOAT4", "float", 31, "pn void"},
      {"StateArrayFLOAT4", "float", 32, "po void"},
      {"StateArrayFLOAT4", "float", -1, "po void"},
      {"StateArrayFLOAT", "float", 0, "pr float 10.0000"},
      {"StateArraySTRING4", "string", 1, "pr string \"b\""},
      {"StateArraySTRING4", "string", 3, "pn void"},  // an empty text is absent
      {"StateArraySTRING4", "string", 4, "pn void"},
      {"StateArraySTRING4", "string", 32, "po void"},
  };
  for (const Case& c : cases) {
    const bool text = std::string(c.slot) == "string";
    // Text cases set Item3 to an empty text, which counts as absent; numeric cases leave Item3
    // unset, so state 3 fires noItem.
    const std::vector<std::string> items =
        text ? std::vector<std::string>{"a.Item0 = 'a'", "a.Item1 = 'b'", "a.Item2 = 'c'", "a.Item3 = ''"}
             : std::vector<std::string>{"a.Item0 = 10", "a.Item1 = 20", "a.Item2 = 30"};
    // A new bench per case keeps one case's items and state out of the next.
    ScriptBench bench{ScriptBench::Options{}};
    ASSERT_TRUE(bench.LoadText(StateArrayScript(c.type, c.slot, items))) << c.type;
    EXPECT_EQ(GetAt(bench, c.state), c.fired) << c.type << " at " << c.state;
  }
}

TEST(StateArrays, FloatItemsAtHalfTheLowestFloatAreAbsent) {
  RegisterTestState();
  ScriptBench bench{ScriptBench::Options{}};
  ASSERT_TRUE(bench.LoadText(StateArrayScript("StateArrayFLOAT", "float", {})));
  auto* array = Find<StateArrayFLOAT>(bench, "a");
  // Items are written directly after loading; the first value reads as absent (noItem) while the
  // slightly different second one is delivered as a float.
  array->items[0] = -1.7014117e38f;
  array->items[1] = -1.7014116e38f;
  EXPECT_EQ(GetAt(bench, 0), "pn void");
  // Only the prefix is compared, not the printed digits of such a large float.
  EXPECT_EQ(GetAt(bench, 1).substr(0, 9), "pr float ");
}

TEST(StateArrays, WithoutAStateHolderNothingFires) {
  RegisterTestState();
  ScriptBench bench{ScriptBench::Options{}};
  // With the holder cleared, "get" fires none of the three outputs, not even outOfRange.
  ASSERT_TRUE(bench.LoadText(StateArrayScript("StateArrayINT4", "int", {"a.StateHolder = None"})));
  ASSERT_TRUE(bench.Poke("p", "void", ""));
  EXPECT_TRUE(bench.Log().empty());
}

TEST(StateArrays, StringItemsAreShownThroughTheStringTables) {
  RegisterTestState();
  // The current table and the English table map AWARD_1 to different texts, so the output shows
  // which one was used.
  StockTest::HostTables host({{"AWARD_1", "Freispiel"}}, {{"AWARD_1", "Extra Ball"}});
  ScriptBench bench{host.Options()};
  ASSERT_TRUE(bench.LoadText(StateArrayScript("StateArraySTRING", "string", {"a.Item0 = 'AWARD_1'"})));
  EXPECT_EQ(GetAt(bench, 0), "pr string \"Freispiel\"");
  // Turning the localization flag off makes the same item resolve through the English table.
  bench.Engine().SetLocalizationFlag(false);
  EXPECT_EQ(GetAt(bench, 0), "pr string \"Extra Ball\"");
}

TEST(StateArrays, ItemsInUseAndTheHolderComeBackFromASavedState) {
  RegisterTestState();
  // Size 2 puts items 0 and 1 in use; item 2 lies beyond it.
  const std::string script = StateArrayScript("StateArrayINT2", "int", {});
  ScriptBench saved{ScriptBench::Options{}};
  ASSERT_TRUE(saved.LoadText(script));
  auto* array = Find<StateArrayINT>(saved, "a");
  array->items[1] = 7;
  array->items[2] = 9;  // beyond the size: not saved
  // Saving one bench and restoring into a freshly loaded one tests the state round trip rather
  // than the script.
  const std::vector<std::uint8_t> state = saved.Save();
  ScriptBench fresh{ScriptBench::Options{}};
  ASSERT_TRUE(fresh.LoadText(script));
  ASSERT_TRUE(fresh.Restore(state));
  const auto* loaded = Find<StateArrayINT>(fresh, "a");
  EXPECT_EQ(loaded->items[1], 7);
  // The unsaved item keeps INT64_MIN, the value it holds in the fresh bench.
  EXPECT_EQ(loaded->items[2], INT64_MIN);
  // The holder link comes back pointing at the fresh bench's own h object.
  EXPECT_EQ(loaded->stateHolder, Find<StateHolder>(fresh, "h"));
  // A reset leaves the items alone.
  fresh.Engine().Reset();
  // loaded still points at the same object after Reset, so this reads the live item.
  EXPECT_EQ(loaded->items[1], 7);
}

}  // namespace
