// Variable interfaces driving numbers, and variable testers reading value
// sources: exact signal runs, the engine-version repair of the limit, reset.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "StockTestSupport.h"
#include "vornix/stock/Numbers.h"
#include "vornix/stock/VariableInterfaces.h"
#include "vornix/stock/VariableTesters.h"

using StockTest::Call;
using StockTest::Events;
using StockTest::Find;
using StockTest::SignalProbes;
using StockTest::Skeleton;

namespace {

using Log = std::vector<std::string>;

// One row of the interface table: the interface and number types to build, property lines applied
// to the number in order, the slot called on the interface, and the whole probe log expected after
// that single call.
struct InterfaceCase {
  const char* interfaceType;
  const char* numberType;
  std::vector<std::string> numberProperties;
  const char* slot;
  // Held as double so int and float rows share one table; the loop casts it to float when the
  // number type name contains "Float" and to int64 otherwise, so 0.5 reaches a float slot intact
  // and -2 reaches an int slot as -2.
  double argument;  // sent as the slot's type
  // In firing order: the number's probes log without a prefix and the interface's with "i_", and
  // every row expects the number's signals before the interface's reports.
  Log events;
};

// A fresh bench per row isolates the logs. Traced rows: 4 add 3 logs old 4, setted 7, changed 7
// and then the interface's i_setted and i_changed; set 7 on 7 logs only the two setted entries
// because nothing changed; -7 div 2 ends at -3, truncating toward zero; div 0 logs nothing at all.
TEST(VariableInterfaces, ForwardThroughTheNumbersSetAndReportAfterIt) {
  // The smallest int64 feeds the min div -1 row, whose expected log is only setted with the same
  // value and no old or changed, so the number stays where it was.
  const std::string min = std::to_string(std::numeric_limits<std::int64_t>::min());
  // Ranged rows clamp and fire overflow after the change signals: 8 add 5 with Max 10 ends at 10.
  // At 10 already, inc1 logs overflow but no old, setted or changed from the number, yet the
  // interface still reports i_setted 10. The test rows compare the number with the argument: 5
  // against 5 gives i_equals, 7 gives i_Number_above_N, 3 gives i_N_above_Number, and a NaN
  // argument against 1 still gives i_equals.
  const InterfaceCase cases[] = {
      {"VariableInterfaceInt",
       "IntNumber",
       {"Number = 4"},
       "add",
       3,
       {"old int 4", "setted int 7", "changed int 7", "i_setted int 7", "i_changed int 7"}},
      {"VariableInterface",
       "IntNumber",
       {"Number = 4"},
       "add",
       3,
       {"old int 4", "setted int 7", "changed int 7", "i_setted int 7", "i_changed int 7"}},
      {"VariableInterfaceInt", "IntNumber", {"Number = 7"}, "set", 7, {"setted int 7", "i_setted int 7"}},
      {"VariableInterfaceInt",
       "IntNumber",
       {"Number = 7"},
       "sub",
       2,
       {"old int 7", "setted int 5", "changed int 5", "i_setted int 5", "i_changed int 5"}},
      {"VariableInterfaceInt",
       "IntNumber",
       {"Number = 7"},
       "mul",
       -2,
       {"old int 7", "setted int -14", "changed int -14", "i_setted int -14", "i_changed int -14"}},
      {"VariableInterfaceInt",
       "IntNumber",
       {"Number = -7"},
       "div",
       2,
       {"old int -7", "setted int -3", "changed int -3", "i_setted int -3", "i_changed int -3"}},
      {"VariableInterfaceInt", "IntNumber", {"Number = 7"}, "div", 0, {}},
      {"VariableInterfaceInt",
       "IntNumber",
       {"Number = " + min},
       "div",
       -1,
       {"setted int " + min, "i_setted int " + min}},
      {"VariableInterfaceInt",
       "IntNumber",
       {"Number = 7"},
       "dec1",
       0,
       {"old int 7", "setted int 6", "changed int 6", "i_setted int 6", "i_changed int 6"}},
      {"VariableInterfaceInt",
       "IntRangedNumber",
       {"Max = 10", "Number = 10"},
       "inc1",
       0,
       {"overflow void", "i_setted int 10"}},
      {"VariableInterfaceInt",
       "IntRangedNumber",
       {"Max = 10", "Number = 8"},
       "add",
       5,
       {"old int 8", "setted int 10", "changed int 10", "overflow void", "i_setted int 10",
        "i_changed int 10"}},
      {"VariableInterfaceInt", "IntNumber", {"Number = 5"}, "test", 5, {"i_equals void"}},
      {"VariableInterfaceInt", "IntNumber", {"Number = 7"}, "test", 5, {"i_Number_above_N void"}},
      {"VariableInterfaceInt", "IntNumber", {"Number = 3"}, "test", 5, {"i_N_above_Number void"}},
      {"VariableInterfaceInt", "IntNumber", {"Number = 3"}, "get", 0, {"i_number int 3"}},
      {"VariableInterfaceFloat",
       "FloatNumber",
       {"Number = 1"},
       "add",
       0.5,
       {"old float 1.0000", "setted float 1.5000", "changed float 1.5000", "i_setted float 1.5000",
        "i_changed float 1.5000"}},
      {"VariableInterfaceFloat",
       "FloatRangedNumber",
       {"Max = 2", "Number = 1"},
       "mul",
       4,
       {"old float 1.0000", "setted float 2.0000", "changed float 2.0000", "overflow void",
        "i_setted float 2.0000", "i_changed float 2.0000"}},
      {"VariableInterfaceFloat", "FloatNumber", {"Number = 1"}, "div", -0.0, {}},
      {"VariableInterfaceFloat",
       "FloatNumber",
       {"Number = 1"},
       "test",
       std::numeric_limits<double>::quiet_NaN(),
       {"i_equals void"}},
  };
  for (const InterfaceCase& c : cases) {
    // The kind is taken from the number type's name, so every float number type used here must
    // contain "Float"; it picks both the probe slot type and the argument cast.
    const bool isFloat = std::string(c.numberType).find("Float") != std::string::npos;
    const char* valueSlot = isFloat ? "float" : "int";
    std::vector<std::pair<std::string, std::string>> numberSignals = {
        {"old", valueSlot}, {"setted", valueSlot}, {"changed", valueSlot}};
    // Ranged number types also get overflow and underflow probes, so a clamp shows up in the log
    // as a void entry.
    if (std::string(c.numberType).find("Ranged") != std::string::npos) {
      numberSignals.emplace_back("overflow", "void");
      numberSignals.emplace_back("underflow", "void");
    }
    // The interface's probes are built with the "i_" prefix passed as the last argument, which is
    // how the expected rows tell the interface's reports from the number's.
    SignalProbes numberProbes("n", numberSignals);
    SignalProbes interfaceProbes("i",
                                 {{"changed", valueSlot},
                                  {"setted", valueSlot},
                                  {"equals", "void"},
                                  {"Number_above_N", "void"},
                                  {"N_above_Number", "void"},
                                  {"number", valueSlot}},
                                 "i_");
    std::vector<std::pair<std::string, std::string>> objects = {{"i", c.interfaceType}, {"n", c.numberType}};
    objects.insert(objects.end(), numberProbes.objects.begin(), numberProbes.objects.end());
    objects.insert(objects.end(), interfaceProbes.objects.begin(), interfaceProbes.objects.end());
    // The reference line comes first, then the row's property lines in table order, so the ranged
    // rows list Max ahead of Number.
    std::vector<std::string> lines = {"i.Number = n"};
    for (const std::string& p : c.numberProperties) lines.push_back("n." + p);
    lines.insert(lines.end(), numberProbes.lines.begin(), numberProbes.lines.end());
    lines.insert(lines.end(), interfaceProbes.lines.begin(), interfaceProbes.lines.end());
    ScriptBench bench{ScriptBench::Options{}};
    ASSERT_TRUE(bench.LoadText(Skeleton(objects, lines)));
    // Found as a plain VXTarget because the slot is reached by name through Call.
    VXTarget* i = Find<VXTarget>(bench, "i");
    if (isFloat) {
      ASSERT_TRUE(Call(i, c.slot, static_cast<float>(c.argument)));
    } else {
      ASSERT_TRUE(Call(i, c.slot, static_cast<std::int64_t>(c.argument)));
    }
    // The message names the row, since all rows share one test and a failure would otherwise not
    // say which one.
    EXPECT_EQ(Events(bench), c.events)
        << c.interfaceType << " on " << c.numberType << " " << c.slot << " " << c.argument;
  }
}

// With no number assigned, every slot, test and get included, must still be callable and none may
// fire a signal.
TEST(VariableInterfaces, WithoutANumberTheSlotsDoNothing) {
  ScriptBench bench{ScriptBench::Options{}};
  SignalProbes probes("i", {{"changed", "int"}, {"setted", "int"}, {"equals", "void"}, {"number", "int"}});
  std::vector<std::pair<std::string, std::string>> objects = {{"i", "VariableInterfaceInt"}};
  objects.insert(objects.end(), probes.objects.begin(), probes.objects.end());
  ASSERT_TRUE(bench.LoadText(Skeleton(objects, probes.lines)));
  VXTarget* i = Find<VXTarget>(bench, "i");
  for (const char* slot : {"set", "test", "add", "sub", "mul", "div", "inc1", "dec1", "get"})
    ASSERT_TRUE(Call(i, slot, std::int64_t{1})) << slot;
  EXPECT_TRUE(Events(bench).empty());
}

// The int interface refuses the FloatNumber and keeps null, while the float interface takes it.
TEST(VariableInterfaces, TheReferenceTakesOnlyNumbersOfItsKindAndIsNotSaved) {
  ScriptBench bench{ScriptBench::Options{}};
  ASSERT_TRUE(bench.LoadText(Skeleton({{"i", "VariableInterfaceInt"},
                                       {"f", "VariableInterfaceFloat"},
                                       {"n", "FloatNumber"},
                                       {"r", "IntRangedNumber"}},
                                      {"i.Number = n", "f.Number = n"})));
  EXPECT_EQ(Find<VariableInterfaceInt>(bench, "i")->number, nullptr);
  EXPECT_EQ(Find<VariableInterfaceFloat>(bench, "f")->number, Find<FloatNumber>(bench, "n"));
  const std::vector<std::uint8_t> state = bench.Save();
  // Set straight on the field, not by a script line, so the Restore below can show it leaves the
  // pointer alone: the reference is not part of the saved state.
  Find<VariableInterfaceInt>(bench, "i")->number = Find<IntRangedNumber>(bench, "r");
  ASSERT_TRUE(bench.Restore(state));
  EXPECT_EQ(Find<VariableInterfaceInt>(bench, "i")->number, Find<IntRangedNumber>(bench, "r"));
}

// --- testers ---------------------------------------------------------------------------

struct TesterCase {
  const char* testerType;
  const char* numberType;
  const char* number;  // the source's "Number"
  const char* limit;   // null: not in the table data
  // Passed to the bench as engineVersion; the rows with a null limit depend on it.
  std::int32_t version;
  Log events;
};

// Each row sets the source and maybe the limit, calls test without an argument and compares the
// log. FLOAT_INT compares the float and reports it truncated toward zero: 2.7 against 2.5 is over
// and reports 2, -2.7 against 0 is under and reports -2, and 1e30 reports the int64 maximum. With
// no limit in the table, version 9 gives over for both 0 and -1, so the marker compares below
// both.
TEST(VariableTesters, CompareTheSourcesStateWithTheLimit) {
  const TesterCase cases[] = {
      {"VariableTesterINT_INT", "IntNumber", "3", "5", 100, {"under int 3", "notEquals int 3"}},
      {"VariableTesterINT_INT", "IntNumber", "5", "5", 100, {"equals int 5"}},
      {"VariableTesterINT_INT", "IntNumber", "7", "5", 100, {"over int 7", "notEquals int 7"}},
      // The state is the low 32 bits.
      {"VariableTesterINT_INT", "IntNumber", "4294967298", "2", 100, {"equals int 2"}},
      {"VariableTesterFLOAT_INT", "FloatNumber", "2.7", "2.5", 100, {"over int 2", "notEquals int 2"}},
      {"VariableTesterFLOAT_INT", "FloatNumber", "-2.7", "0", 100, {"under int -2", "notEquals int -2"}},
      {"VariableTesterFLOAT_INT",
       "FloatNumber",
       "1e30",
       "0",
       100,
       {"over int 9223372036854775807", "notEquals int 9223372036854775807"}},
      {"VariableTesterINT_VOID", "FloatNumber", "2.5", "3", 100, {"equals void"}},
      {"VariableTesterFLOAT_VOID", "FloatNumber", "2.5", "3", 100, {"under void", "notEquals void"}},
      // A limit the table never sets is 0 up to version 8, else the marker.
      {"VariableTesterINT_VOID", "IntNumber", "0", nullptr, 8, {"equals void"}},
      {"VariableTesterINT_VOID", "IntNumber", "0", nullptr, 9, {"over void", "notEquals void"}},
      {"VariableTesterFLOAT_VOID", "FloatNumber", "-1", nullptr, 8, {"under void", "notEquals void"}},
      {"VariableTesterFLOAT_VOID", "FloatNumber", "-1", nullptr, 9, {"over void", "notEquals void"}},
  };
  for (const TesterCase& c : cases) {
    // Types whose names contain "VOID" signal without a value and get void probes; the others get
    // int probes.
    const char* slot = std::string(c.testerType).find("VOID") != std::string::npos ? "void" : "int";
    SignalProbes probes("t", {{"under", slot}, {"over", slot}, {"equals", slot}, {"notEquals", slot}});
    std::vector<std::pair<std::string, std::string>> objects = {{"t", c.testerType}, {"n", c.numberType}};
    objects.insert(objects.end(), probes.objects.begin(), probes.objects.end());
    std::vector<std::string> lines = probes.lines;
    lines.push_back("t.Number = n");
    // The number's text goes into the script as it stands, so "1e30" and "4294967298" are parsed
    // by the script loader.
    lines.push_back(std::string("n.Number = ") + c.number);
    // A null limit leaves the property out of the script entirely, which is the case the version
    // rows test.
    if (c.limit != nullptr) lines.push_back(std::string("t.limit = ") + c.limit);
    ScriptBench::Options options;
    // The version is set before the bench is built because the options are taken at construction.
    options.engineVersion = c.version;
    ScriptBench bench(options);
    ASSERT_TRUE(bench.LoadText(Skeleton(objects, lines)));
    ASSERT_TRUE(Call(Find<VXTarget>(bench, "t"), "test"));
    EXPECT_EQ(Events(bench), c.events)
        << c.testerType << " " << c.number << " " << (c.limit ? c.limit : "-") << " v" << c.version;
  }
}

TEST(VariableTesters, ASlotOnUnderMovingTheLimitDecidesEquals) {
  // "under" 3 goes through a replicator to the probe and back to "setLimit".
  ScriptBench bench{ScriptBench::Options{}};
  ASSERT_TRUE(bench.LoadText(
      Skeleton({{"t", "VariableTesterINT_INT"}, {"n", "IntNumber"}, {"r", "ReplicatorINT"}, {"pr", "Probe"}},
               {"t.Number = n", "n.Number = 3", "t.limit = 5", "t.connect(\"under\", r, \"input\")",
                "r.connect(\"Signal1\", pr, \"int\")", "r.connect(\"Signal2\", t, \"setLimit\")",
                "t.connect(\"equals\", pr, \"int\")", "t.connect(\"notEquals\", pr, \"void\")"})));
  Call(Find<VXTarget>(bench, "t"), "test");
  // The first entry is the replicator's copy of under; the second is equals, because setLimit
  // already moved the limit to 3 during the same test, and no void entry shows notEquals was not
  // fired.
  EXPECT_EQ(Events(bench), (Log{"pr int 3", "pr int 3"}));
}

// In both versions Reset brings a limit changed by setLimit back to the table's 4.
TEST(VariableTesters, ResetAndLoadPutTheLimitBack) {
  for (std::int32_t version : {8, 9}) {
    ScriptBench::Options options;
    options.engineVersion = version;
    ScriptBench bench(options);
    ASSERT_TRUE(bench.LoadText(
        Skeleton({{"t", "VariableTesterINT_INT"}, {"u", "VariableTesterFLOAT_INT"}}, {"t.limit = 4"})));
    auto* t = Find<VariableTesterINT_INT>(bench, "t");
    auto* u = Find<VariableTesterFLOAT_INT>(bench, "u");
    Call(t, "setLimit", std::int64_t{10});
    bench.Engine().Reset();
    EXPECT_EQ(t->limit, 4) << version;
    // A state whose limit is the marker (not written) loads back as the
    // marker, which the old engines read as 0.
    u->limit = VariableTesterFLOAT_INT::kUnset;
    const std::vector<std::uint8_t> state = bench.Save();
    // Overwritten after Save so that only Restore can bring the marker back.
    u->limit = 5.0f;
    ASSERT_TRUE(bench.Restore(state));
    // Version 8 reads the stored marker as 0; version 9 keeps the marker.
    EXPECT_EQ(u->limit, version == 8 ? 0.0f : VariableTesterFLOAT_INT::kUnset) << version;
  }
}

// With no Number source, test fires none of the four signals.
TEST(VariableTesters, WithoutASourceTestDoesNothing) {
  ScriptBench bench{ScriptBench::Options{}};
  SignalProbes probes("t", {{"under", "int"}, {"over", "int"}, {"equals", "int"}, {"notEquals", "int"}});
  std::vector<std::pair<std::string, std::string>> objects = {{"t", "VariableTesterINT_INT"}};
  objects.insert(objects.end(), probes.objects.begin(), probes.objects.end());
  ASSERT_TRUE(bench.LoadText(Skeleton(objects, probes.lines)));
  Call(Find<VXTarget>(bench, "t"), "test");
  EXPECT_TRUE(Events(bench).empty());
}

}  // namespace
