// Arrays: the pointer, stacks and lists, reads by number, shifts, absent
// items, the item accessors and saved states.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StockHost.h"
#include "StockTestSupport.h"
#include "vornix/stock/Arrays.h"

using StockTest::Find;
using StockTest::Skeleton;
using StockTest::Units;

namespace {

// p: "set" (of the value type), "get" (void), "pop" (bool); q: "idx" (int),
// "shiftUp" (void), "shiftDown" (bool); r: "setPointer" (int), s:
// "deleteItem" (int). Each signal has its own probe: pi "item", pn
// "noItem", po "outOfRange", pu "underflow", pv "overflow", pp "pointer".
std::string ArrayScript(const char* type, const char* slot, const std::vector<std::string>& extra) {
  // p's "set" connection and a's "item" signal both take the slot type, so one script serves
  // ArrayINT, ArrayFLOAT and ArraySTRING alike.
  std::vector<std::string> lines = {std::string("p.connect(\"") + slot + "\", a, \"set\")",
                                    "p.connect(\"void\", a, \"get\")",
                                    "p.connect(\"bool\", a, \"pop\")",
                                    "q.connect(\"int\", a, \"idx\")",
                                    "q.connect(\"void\", a, \"shiftUp\")",
                                    "q.connect(\"bool\", a, \"shiftDown\")",
                                    "r.connect(\"int\", a, \"setPointer\")",
                                    "s.connect(\"int\", a, \"deleteItem\")",
                                    std::string("a.connect(\"item\", pi, \"") + slot + "\")",
                                    "a.connect(\"noItem\", pn, \"void\")",
                                    "a.connect(\"outOfRange\", po, \"void\")",
                                    "a.connect(\"underflow\", pu, \"void\")",
                                    "a.connect(\"overflow\", pv, \"void\")",
                                    "a.connect(\"pointer\", pp, \"int\")"};
  lines.insert(lines.end(), extra.begin(), extra.end());
  return Skeleton({{"p", "Poke"},
                   {"q", "Poke"},
                   {"r", "Poke"},
                   {"s", "Poke"},
                   {"a", type},
                   {"pi", "Probe"},
                   {"pn", "Probe"},
                   {"po", "Probe"},
                   {"pu", "Probe"},
                   {"pv", "Probe"},
                   {"pp", "Probe"}},
                  lines);
}

// One poke: the object that sends, the signal type that picks which of its connections fires (for
// p, "int" is set, "void" is get, "bool" is pop), and the value as text.
struct Step {
  const char* poke;
  const char* signal;
  const char* value;
};

// The log lines without the clock and the "Table." prefix.
std::vector<std::string> Short(const std::vector<std::string>& log) {
  std::vector<std::string> lines;
  // Cuts by the prefix's length alone, so every log line is taken to begin with a clock and
  // "Table." of exactly that length; the cut text itself is not compared.
  for (const std::string& line : log) lines.push_back(line.substr(std::string("0.0000 Table.").size()));
  return lines;
}

// A named case: extra skeleton lines, the pokes in order, and the whole shortened log expected
// after them.
struct ArrayCase {
  const char* name;
  std::vector<std::string> script;
  std::vector<Step> steps;
  std::vector<std::string> log;
};

// The logs show the pointer rules: set writes at the pointer and advances, get reads then
// advances, and pop steps back, reports the pointer, reads the item and leaves it absent (idx 1
// then gives noItem). Each pointer report comes before overflow or underflow. For example,
// setPointer 10 on eight items logs pointer 2 then overflow, as 10 mod 8 is 2, and setPointer -1
// wraps to 7 with underflow.
TEST(Arrays, StacksListsAndThePointer) {
  const ArrayCase cases[] = {
      {"get on an empty array", {}, {{"p", "void", ""}}, {"pn void", "pp int 1"}},
      {"set, set, pop, pop",
       {},
       {{"p", "int", "5"}, {"p", "int", "6"}, {"p", "bool", "1"}, {"q", "int", "1"}, {"p", "bool", "1"}},
       {"pp int 1", "pp int 2", "pp int 1", "pi int 6", "pn void", "pp int 0", "pi int 5"}},
      {"set on the last item wraps",
       {},
       {{"r", "int", "7"}, {"p", "int", "9"}, {"q", "int", "7"}},
       {"pp int 7", "pp int 0", "pv void", "pi int 9"}},
      {"setPointer above the size", {}, {{"r", "int", "10"}}, {"pp int 2", "pv void"}},
      {"setPointer at minus the size", {}, {{"r", "int", "-8"}}, {"pp int 0", "pu void"}},
      // Negative numbers wrap as large ones do.
      {"setPointer at -1", {}, {{"r", "int", "-1"}}, {"pp int 7", "pu void"}},
      {"pop at pointer 0 takes the last item",
       {"a.Item7 = 70"},
       {{"p", "bool", "1"}, {"p", "bool", "1"}},
       {"pp int 7", "pu void", "pi int 70", "pp int 6", "pn void"}},
      {"idx outside, absent and present; the pointer stays",
       {"a.Item2 = 20"},
       {{"q", "int", "8"}, {"q", "int", "-1"}, {"q", "int", "3"}, {"q", "int", "2"}, {"p", "void", ""}},
       {"po void", "po void", "pn void", "pi int 20", "pn void", "pp int 1"}},
      {"deleteItem makes an item absent, outside the items nothing",
       {"a.Item2 = 20", "a.Item3 = 30"},
       {{"s", "int", "2"}, {"s", "int", "-1"}, {"s", "int", "256"}, {"q", "int", "2"}, {"q", "int", "3"}},
       {"pn void", "pi int 30"}},
  };
  // Each case gets a new bench, so pointer and items start from the script alone.
  for (const ArrayCase& c : cases) {
    ScriptBench bench{ScriptBench::Options{}};
    // ArrayINT without a size suffix holds eight items, which the wrap cases rely on.
    ASSERT_TRUE(bench.LoadText(ArrayScript("ArrayINT", "int", c.script))) << c.name;
    for (const Step& step : c.steps) ASSERT_TRUE(bench.Poke(step.poke, step.signal, step.value)) << c.name;
    EXPECT_EQ(Short(bench.Log()), c.log) << c.name;
  }
}

TEST(Arrays, SizesFromTheTypeName) {
  ScriptBench bench{ScriptBench::Options{}};
  ASSERT_TRUE(bench.LoadText(Skeleton(
      {{"a", "ArrayINT"}, {"b", "ArrayINT16"}, {"c", "ArrayFLOAT256"}, {"d", "ArraySTRING64"}}, {})));
  EXPECT_EQ(Find<ArrayBase>(bench, "a")->GetSize(), 8);
  EXPECT_EQ(Find<ArrayBase>(bench, "b")->GetSize(), 16);
  EXPECT_EQ(Find<ArrayBase>(bench, "c")->GetSize(), 256);
  EXPECT_EQ(Find<ArrayBase>(bench, "d")->GetSize(), 64);
  // Above the largest size there is no such type.
  ScriptBench refused{ScriptBench::Options{}};
  // Loading fails as a whole when a type name in the skeleton is not accepted.
  EXPECT_FALSE(refused.LoadText(Skeleton({{"a", "ArrayINT128"}}, {})));
}

TEST(Arrays, ShiftsRotateTheItemsInUseOnly) {
  std::vector<std::string> script;
  // Nine items on an eight-item array: Item8 lies past the size, so its value 9 shows whether a
  // shift reaches beyond the items in use.
  for (int i = 0; i < 9; ++i) script.push_back("a.Item" + std::to_string(i) + " = " + std::to_string(i + 1));
  for (bool up : {true, false}) {
    ScriptBench bench{ScriptBench::Options{}};
    ASSERT_TRUE(bench.LoadText(ArrayScript("ArrayINT", "int", script)));
    // Up moves the last in-use item (8) to the front, and down moves the first (1) to the end;
    // neither fires a signal or moves the pointer.
    ASSERT_TRUE(bench.Poke("q", up ? "void" : "bool", up ? "" : "1"));
    const auto* array = Find<ArrayINT>(bench, "a");
    const std::vector<std::int64_t> expected = up ? std::vector<std::int64_t>{8, 1, 2, 3, 4, 5, 6, 7, 9}
                                                  : std::vector<std::int64_t>{2, 3, 4, 5, 6, 7, 8, 1, 9};
    EXPECT_EQ(std::vector<std::int64_t>(array->items, array->items + 9), expected) << up;
    EXPECT_TRUE(bench.Log().empty());
    EXPECT_EQ(array->pointer, 0);
  }
}

// Each read has its own bound for an absent float: idx treats only -3.4028235e38f as absent; get
// also treats -2e38 as absent but -1.7014117e38 as present; pop treats both of those as absent and
// only -1e38 as present.
TEST(Arrays, FloatAbsentTestsDifferByRead) {
  struct Case {
    float item;
    const char* idx;  // what "idx" 0 fires
    const char* get;  // what "get" at 0 fires
    const char* pop;  // what "pop" back onto 0 fires
  };
  const Case cases[] = {
      {-2e38f, "pi", "pn", "pn"},
      {-1.7014117e38f, "pi", "pi", "pn"},
      {-1e38f, "pi", "pi", "pi"},
      {-3.4028235e38f, "pn", "pn", "pn"},
  };
  for (const Case& c : cases) {
    ScriptBench bench{ScriptBench::Options{}};
    ASSERT_TRUE(bench.LoadText(ArrayScript("ArrayFLOAT", "float", {})));
    Find<ArrayFLOAT>(bench, "a")->items[0] = c.item;
    ASSERT_TRUE(bench.Poke("q", "int", "0"));
    ASSERT_TRUE(bench.Poke("p", "void", ""));
    // get left the pointer at 1, so pop steps back onto item 0 and reads it again.
    ASSERT_TRUE(bench.Poke("p", "bool", "1"));
    const std::vector<std::string> log = Short(bench.Log());
    // Five lines: idx's read, get's read and its pointer 1, then pop's pointer 0 and its read.
    ASSERT_EQ(log.size(), 5u) << c.item;
    EXPECT_EQ(log[0].substr(0, 2), c.idx) << c.item;
    EXPECT_EQ(log[1].substr(0, 2), c.get) << c.item;
    EXPECT_EQ(log[2], "pp int 1") << c.item;
    EXPECT_EQ(log[3], "pp int 0") << c.item;
    EXPECT_EQ(log[4].substr(0, 2), c.pop) << c.item;
  }
}

// Reset brings back only what the script set and empties every other item: item 1 returns to 11
// though the second set overwrote it, and items 0 and 2 return to INT64_MIN, the absent marker.
TEST(Arrays, ResetBringsBackTheScriptedItemsAndPointerZero) {
  ScriptBench bench{ScriptBench::Options{}};
  ASSERT_TRUE(bench.LoadText(ArrayScript("ArrayINT", "int", {"a.Item1 = 11", "a.Pointer = 5"})));
  auto* array = Find<ArrayINT>(bench, "a");
  EXPECT_EQ(array->pointer, 0);  // the script's pointer does not survive initialising
  for (const char* value : {"1", "2", "3"}) ASSERT_TRUE(bench.Poke("p", "int", value));
  ASSERT_TRUE(bench.Poke("s", "int", "200"));
  bench.Engine().Reset();
  EXPECT_EQ(array->pointer, 0);
  EXPECT_EQ(array->items[0], INT64_MIN);
  EXPECT_EQ(array->items[1], 11);
  EXPECT_EQ(array->items[2], INT64_MIN);
}

TEST(Arrays, ALoadedPointerOutsideTheItemsReadsNothingAndWrapsBack) {
  // The values include one past the items, a negative, both int64 limits and 2^32, which would
  // read as 0 if only the low 32 bits counted.
  for (const std::int64_t loaded :
       {std::int64_t{300}, std::int64_t{-5}, INT64_MAX, INT64_MIN, std::int64_t{1} << 32}) {
    ScriptBench bench{ScriptBench::Options{}};
    ASSERT_TRUE(bench.LoadText(ArrayScript("ArrayINT", "int", {"a.Item0 = 1"})));
    auto* array = Find<ArrayINT>(bench, "a");
    array->pointer = loaded;
    ASSERT_TRUE(bench.Poke("p", "void", ""));
    EXPECT_GE(array->pointer, 0) << loaded;
    EXPECT_LT(array->pointer, 8) << loaded;
    // Each of get, set and pop starts from the bad pointer; the bounds are checked after get and
    // after pop.
    array->pointer = loaded;
    ASSERT_TRUE(bench.Poke("p", "int", "4"));
    array->pointer = loaded;
    ASSERT_TRUE(bench.Poke("p", "bool", "1"));
    EXPECT_GE(array->pointer, 0) << loaded;
    EXPECT_LT(array->pointer, 8) << loaded;
  }
}

// Key-to-text tables for the current language and for English, handed to the host so that string
// items are shown through them.
const StockTest::HostTables::Entries kCurrent = {{"AWARD_1", "Freispiel"}, {"AWARD_2", "Jackpot!"}};
const StockTest::HostTables::Entries kEnglish = {{"AWARD_1", "Extra Ball"}, {"AWARD_2", "Jackpot"}};

TEST(Arrays, StringItemsAreShownThroughTheStringTables) {
  StockTest::HostTables host(kCurrent, kEnglish);
  ScriptBench bench{host.Options()};
  ASSERT_TRUE(bench.LoadText(
      ArrayScript("ArraySTRING", "string", {"a.Item0 = 'AWARD_1'", "a.Item1 = 'plain'", "a.Item2 = ''"})));
  // Four gets: a key shown through the current table, a text that is no key shown as it is, an
  // empty text that still counts as an item, and the absent item 3.
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(bench.Poke("p", "void", ""));
  // With the localization flag off the English table is used, so item 0 is now shown as "Extra
  // Ball".
  bench.Engine().SetLocalizationFlag(false);
  ASSERT_TRUE(bench.Poke("q", "int", "0"));
  EXPECT_EQ(Short(bench.Log()),
            (std::vector<std::string>{"pi string \"Freispiel\"", "pp int 1", "pi string \"plain\"",
                                      "pp int 2", "pi string \"\"", "pp int 3", "pn void", "pp int 4",
                                      "pi string \"Extra Ball\""}));
  // The stored item stays the key.
  EXPECT_EQ(Units(Find<ArraySTRING>(bench, "a")->items[0]), u"AWARD_1");
}

TEST(Arrays, AnEmptyStringItemIsPresentUntilASaveDropsIt) {
  const std::string script = ArrayScript("ArraySTRING", "string", {});
  ScriptBench saved{ScriptBench::Options{}};
  ASSERT_TRUE(saved.LoadText(script));
  // An empty string set through the slot is an item: idx 0 fires item, not noItem.
  ASSERT_TRUE(saved.Poke("p", "string", ""));
  ASSERT_TRUE(saved.Poke("q", "int", "0"));
  EXPECT_EQ(Short(saved.Log()), (std::vector<std::string>{"pp int 1", "pi string \"\""}));
  const std::vector<std::uint8_t> state = saved.Save();
  ScriptBench fresh{ScriptBench::Options{}};
  ASSERT_TRUE(fresh.LoadText(script));
  // After Save and Restore into a new bench, item 0 reads as absent, so the saved state keeps no
  // empty texts.
  ASSERT_TRUE(fresh.Restore(state));
  ASSERT_TRUE(fresh.Poke("q", "int", "0"));
  EXPECT_EQ(Short(fresh.Log()), std::vector<std::string>{"pn void"});
}

TEST(Arrays, PointerAndItemsInUseComeBackFromASavedState) {
  const std::string script = ArrayScript("ArrayINT", "int", {});
  ScriptBench saved{ScriptBench::Options{}};
  ASSERT_TRUE(saved.LoadText(script));
  for (const char* value : {"10", "-20", "30"}) ASSERT_TRUE(saved.Poke("p", "int", value));
  Find<ArrayINT>(saved, "a")->items[100] = 5;  // beyond the size: not saved
  const std::vector<std::uint8_t> state = saved.Save();
  ScriptBench fresh{ScriptBench::Options{}};
  ASSERT_TRUE(fresh.LoadText(script));
  ASSERT_TRUE(fresh.Restore(state));
  const auto* array = Find<ArrayINT>(fresh, "a");
  EXPECT_EQ(array->pointer, 3);
  EXPECT_EQ(std::vector<std::int64_t>(array->items, array->items + 4),
            (std::vector<std::int64_t>{10, -20, 30, INT64_MIN}));
  // A fresh load holds the absent marker at item 100, and the restore leaves it there.
  EXPECT_EQ(array->items[100], INT64_MIN);
}

TEST(Arrays, ItemAccessorsConvertBetweenTheTypes) {
  ScriptBench bench{ScriptBench::Options{}};
  ASSERT_TRUE(bench.LoadText(Skeleton({{"i", "ArrayINT"}, {"f", "ArrayFLOAT"}, {"s", "ArraySTRING"}}, {})));
  ArrayBase* ints = Find<ArrayBase>(bench, "i");
  ArrayBase* floats = Find<ArrayBase>(bench, "f");
  ArrayBase* texts = Find<ArrayBase>(bench, "s");

  ints->SetItemAsFloat(0, 2.5f);
  ints->SetItemAsFloat(1, -2.5f);
  ints->SetItemAsFloat(2, 1e30f);
  // Int items take floats by rounding halves upward: 2.5 gives 3 but -2.5 gives -2, as 1.5 gives 2
  // and -1.5 gives -1 below; 1e30 clamps to INT64_MAX.
  EXPECT_EQ(ints->GetItemAsInt(0), 3);
  EXPECT_EQ(ints->GetItemAsInt(1), -2);
  EXPECT_EQ(ints->GetItemAsInt(2), INT64_MAX);
  EXPECT_EQ(ints->GetItemAsInt(3), INT64_MIN);  // absent reads as the marker
  // A hex text is read as a number: "0x10" is stored as 16 and read back as the text "16".
  ints->SetItemAsStr(3, VXUcs2::Ref(reinterpret_cast<const std::uint16_t*>(u"0x10"), 4));
  EXPECT_EQ(Units(ints->GetItemAsStr(3)), u"16");
  ints->SetItemAsStr(3, VXUcs2::Ref(reinterpret_cast<const std::uint16_t*>(u"12ab"), 4));
  EXPECT_EQ(ints->GetItemAsInt(3), 0);  // not a number
  ints->SetItemAsInt(4, -7);
  EXPECT_EQ(ints->GetItemAsFloat(4), -7.0f);

  floats->SetItemAsFloat(0, 1.5f);
  floats->SetItemAsFloat(1, -1.5f);
  EXPECT_EQ(floats->GetItemAsInt(0), 2);
  EXPECT_EQ(floats->GetItemAsInt(1), -1);
  floats->SetItemAsInt(2, 16777217);
  EXPECT_EQ(floats->GetItemAsFloat(2), 16777216.0f);
  // Floats print as text with six decimals.
  EXPECT_EQ(Units(floats->GetItemAsStr(0)), u"1.500000");
  floats->SetItemAsStr(3, VXUcs2::Ref(reinterpret_cast<const std::uint16_t*>(u"2.25"), 4));
  EXPECT_EQ(floats->GetItemAsFloat(3), 2.25f);

  // A string item holds the float as its printed text.
  texts->SetItemAsFloat(0, 1.5f);
  EXPECT_EQ(Units(texts->GetItemAsStr(0)), u"1.500000");
  EXPECT_EQ(texts->GetItemAsFloat(0), 1.5f);
  EXPECT_EQ(texts->GetItemAsInt(0), 0);  // "1.500000" is no integer
  texts->SetItemAsInt(1, -42);
  EXPECT_EQ(texts->GetItemAsInt(1), -42);
  EXPECT_EQ(texts->GetItemAsInt(2), 0);  // absent: the empty text reads as 0

  // Outside the 256 items: reads give the absent marker, writes are dropped.
  for (ArrayBase* array : {ints, floats, texts}) {
    array->SetItemAsInt(256, 1);
    array->SetItemAsFloat(1000, 1.0f);
  }
  EXPECT_EQ(ints->GetItemAsInt(256), INT64_MIN);
  // An index of 0xFFFFFFFF is outside too and reads as -3.4028235e38f, the float array's absent
  // value.
  EXPECT_EQ(floats->GetItemAsFloat(0xFFFFFFFFu), -3.4028235e38f);
  EXPECT_EQ(texts->GetItemAsStr(256).kind, VXUcs2::kEmpty);
}

}  // namespace
