// Routing objects: collector, diverter, cases, state cases, switches, const
// and state diverters, reporters and assert boxes, each driven through its
// slots with its outputs wired to probes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "ObjectRig.h"
#include "StockTestSupport.h"
#include "vornix/stock/Cases.h"
#include "vornix/stock/Reporters.h"
#include "vornix/stock/StockObjects.h"
#include "vornix/stock/Switches.h"

using StockTest::Find;
using StockTest::Skeleton;
using StockTest::Text;

namespace {

// A value source whose state the test sets; the whole number drops the
// fraction.
class RoutingState : public VXTargetClass<RoutingState, StateHolder> {
 public:
  // Rig::State sets this directly. GetState truncates toward zero, so 2.9 reads as 2 and -1.5 as
  // -1, while GetStateF returns it unchanged.
  float state = 0.0f;
  static void DescribeType(VXTypeBuilder<RoutingState>& type) { type.Name("RoutingState"); }
  std::int32_t GetState() override { return static_cast<std::int32_t>(state); }
  float GetStateF() override { return state; }
};
VX_DEFINE_TYPE_REGISTRATION(RegisterRoutingState, RoutingState)

// One object "x" of a type, a value source "h", and a probe per listed
// output, named after it ("Signal3" or "Signal3:void" for the probe's slot,
// "int" by default). Fired() gives "<output> <slot> <value>" per delivery.
class Rig : public StockTest::ObjectRig {
 public:
  Rig(const std::string& type, const std::vector<std::string>& lines, const std::vector<std::string>& outputs,
      ScriptBench::Options options = {})
      : ObjectRig((RegisterRoutingState(), type), {{"h", "RoutingState"}}, lines, outputs, options) {}

  using ObjectRig::Call;
  // Void slots are called by name alone. The using declaration keeps the base's typed Call
  // overloads visible beside this one.
  void Call(const char* slot) { ObjectRig::Call(slot, VXVoid{}); }
  // Through the property's setter, as table data or a script would.
  template <class T>
  void Set(const char* property, const T& value) {
    const std::int32_t i = object->FindProperty(VXStr::Ref(property));
    // ASSERT inside a void member returns early when the property is missing, before the unsigned
    // cast.
    ASSERT_GE(i, 0) << property;
    object->GetProperty(static_cast<std::uint32_t>(i)).setter.Call(object, &value);
  }
  // The holder is only read when an input arrives, so this takes effect at the next Call of
  // "input".
  void State(float state) { Get<RoutingState>("h")->state = state; }
};

using Lines = std::vector<std::string>;

VXUcs2 Ucs2(const char* text) {
  VXUcs2 out;
  out.Set(text);
  return out;
}

// --- types and sizes ----------------------------------------------------------------

TEST(RoutingTypes, SizesComeFromTheNameAndAreClampedToThePorts) {
  struct Case {
    const char* full;  // as a skeleton names the type
    const char* type;
    std::int32_t size;  // -1: no such type
    std::uint8_t baseMark;
  };
  // Cases without a suffix give each type's own default size: 2 for Collector, DiverterX and
  // CaseINT, and 0 for most others. A suffix above a type's port count is clamped, so CaseVOID20
  // gives 16, StateCaseINT300 gives 256 and ConstSwitchINT33 gives 32. DiverterX300 and
  // CaseFLOAT40 name no type at all.
  const Case cases[] = {
      {"Collector", "Collector", 2, 0},
      {"Collector128", "Collector", 128, 0},
      {"DiverterX", "DiverterX", 2, 0},
      {"DiverterX10", "DiverterX", 10, 0},
      {"DiverterX300", nullptr, -1, 0},  // beyond its largest variant
      {"Case", "Case", 0, 1},
      {"CaseX8", "Case", 8, 1},
      {"CaseVOID", "CaseVOID", 0, 0},
      {"CaseVOID12", "CaseVOID", 12, 0},
      {"CaseVOID20", "CaseVOID", 16, 0},
      {"CaseINT", "CaseINT", 2, 0},
      {"CaseSTRING24", "CaseSTRING", 24, 0},
      {"CaseFLOAT40", nullptr, -1, 0},
      {"StateCaseBase", "StateCaseBase", 0, 0},
      {"StateCaseINT8", "StateCaseINT", 8, 0},
      {"StateCaseINT300", "StateCaseINT", 256, 0},
      {"ConstSwitchINT33", "ConstSwitchINT", 32, 0},
      {"ConstDiverterVOID4", "ConstDiverterVOID", 4, 0},
      {"StateDiverterBase", "StateDiverterBase", 0, 1},
      {"StateDiverterINT40", "StateDiverterINT", 32, 0},
      {"StateSwitchBase", "StateSwitchBase", 0, 1},
      {"StateSwitchInt20", "StateSwitchInt", 16, 0},
      {"SwitchBase", "SwitchBase", 0, 0},
      {"SwitchINT40", "SwitchINT", 32, 0},
      {"SwitchFloat3", "SwitchFloat", 3, 1},
      {"SwitchString", "SwitchString", 0, 1},
      {"AssertBoxBase", "AssertBoxBase", 0, 1},
      {"AssertBoxSTRING", "AssertBoxSTRING", 0, 0},
      {"ReportBoxBOOL", "ReportBoxBOOL", 0, 0},
      {"ReporterFLOAT", "ReporterFLOAT", 0, 0},
  };
  RegisterStockTypes();
  VXEngine engine(64, 100, 1);
  std::int32_t n = 0;
  for (const Case& c : cases) {
    // The names o0, o1 and so on keep every object unique within the one engine.
    const std::string name = "o" + std::to_string(n++);
    VXTarget* object = engine.AddObject(c.full, VXStr::Ref(name.c_str()), VXStr::Ref(name.c_str()), false);
    // AddObject gives null for a name that resolves to no type, and those cases stop here.
    if (c.size < 0) {
      EXPECT_EQ(object, nullptr) << c.full;
      continue;
    }
    ASSERT_NE(object, nullptr) << c.full;
    // typeName drops the size suffix, so "CaseX8" reports "Case" and "SwitchFloat3" reports
    // "SwitchFloat".
    EXPECT_EQ(Text(object->GetDesc()->typeName), c.type) << c.full;
    EXPECT_EQ(object->GetSize(), c.size) << c.full;
    EXPECT_EQ(object->GetDesc()->baseType, c.baseMark) << c.full;
  }
}

TEST(RoutingTypes, TheSecondNamesAndTypedMembersTestAsTheirBases) {
  struct Case {
    const char* type;
    std::vector<const char*> is;
  };
  const Case cases[] = {
      {"CaseSTRING", {"Case"}},
      {"StateCaseVOID", {"StateCaseBase"}},
      {"StateDiverterInt", {"StateDiverterINT", "StateDiverterBase"}},
      {"StateSwitchInt", {"StateSwitchINT", "StateSwitchBase"}},
      {"SwitchInt", {"SwitchINT", "SwitchBase"}},
      {"SwitchFloat", {"SwitchFLOAT", "SwitchBase"}},
      {"SwitchString", {"SwitchSTRING", "SwitchBase"}},
      {"AssertBoxVOID", {"AssertBoxBase"}},
  };
  RegisterStockTypes();
  VXEngine engine(16, 100, 1);  // sets the types up
  for (const Case& c : cases) {
    VXTargetDesc* desc = nullptr;
    std::int32_t size = 0;
    // FindType fills desc and size through out parameters. The size is not checked here.
    ASSERT_TRUE(VXTarget::FindType(Jy::PureString(c.type), desc, size)) << c.type;
    // Each listed name must pass IsInstanceOf. The lists cover the upper-case parent of a second
    // name and the shared base.
    for (const char* base : c.is) EXPECT_TRUE(VXTarget::IsInstanceOf(desc, VXStr::Ref(base))) << c.type;
  }
  // A second name has exactly its parent's vocabulary.
  VXTargetDesc* parent = nullptr;
  VXTargetDesc* alias = nullptr;
  std::int32_t size = 0;
  ASSERT_TRUE(VXTarget::FindType(Jy::PureString("StateSwitchINT"), parent, size));
  ASSERT_TRUE(VXTarget::FindType(Jy::PureString("StateSwitchInt"), alias, size));
  // Equal counts of properties, slots and signals confirm that the second name adds and drops
  // nothing.
  EXPECT_EQ(alias->properties.count, parent->properties.count);
  EXPECT_EQ(alias->slots.count, parent->slots.count);
  EXPECT_EQ(alias->signals.count, parent->signals.count);
}

TEST(RoutingTypes, NumberedPortsAreNamedAndNumberedByTheirFamilies) {
  RegisterStockTypes();
  struct Case {
    const char* type;
    char kind;  // 's' slot, 'o' signal, 'p' property
    const char* name;
    std::int32_t index;  // -1: absent
  };
  // Collector slot numbers below 100 are padded to two digits, so "Select_5" is absent. DiverterX
  // puts Else at 256, after its 256 values. StateCaseINT puts outOfRange first, so SignalN sits at
  // N+1. ConstSwitchINT puts Else at 0, so SignalN sits at N. Property limit_N sits at N, and
  // StateSwitchFLOAT stops at limit_16.
  const Case cases[] = {
      {"Collector", 's', "Select_00", 0},
      {"Collector", 's', "Select_05", 5},
      {"Collector", 's', "Select_127", 127},
      {"Collector", 's', "Select_5", -1},
      {"DiverterX", 'o', "Value_0", 0},
      {"DiverterX", 'o', "Value_255", 255},
      {"DiverterX", 'o', "Else", 256},
      {"CaseVOID", 'o', "Signal16", 15},
      {"CaseVOID", 'o', "Signal17", -1},
      {"CaseINT", 'o', "Signal32", 31},
      {"CaseINT", 's', "case32", 33},
      {"StateCaseINT", 'o', "outOfRange", 0},
      {"StateCaseINT", 'o', "Signal0", 1},
      {"StateCaseINT", 'o', "Signal255", 256},
      {"ConstSwitchINT", 'o', "Else", 0},
      {"ConstSwitchINT", 'o', "Signal32", 32},
      {"StateSwitchFLOAT", 'p', "limit_16", 16},
      {"StateSwitchFLOAT", 'p', "limit_17", -1},
      {"StateDiverterFLOAT", 'p', "limit_32", 32},
      {"SwitchSTRING", 'o', "Signal1", 0},
  };
  VXEngine engine(64, 100, 1);
  std::int32_t n = 0;
  for (const Case& c : cases) {
    const std::string name = "o" + std::to_string(n++);
    VXTarget* object = engine.AddObject(c.type, VXStr::Ref(name.c_str()), VXStr::Ref(name.c_str()), false);
    ASSERT_NE(object, nullptr) << c.type;
    const VXStr port = VXStr::Ref(c.name);
    // Lookup is chosen by kind: 's' checks slots, 'o' checks signals, and any other kind checks
    // properties.
    const std::int32_t found = c.kind == 's'   ? object->FindSlot(port)
                               : c.kind == 'o' ? object->FindSignal(port)
                                               : object->FindProperty(port);
    EXPECT_EQ(found, c.index) << c.type << " " << c.name;
  }
}

// --- collector and diverter ---------------------------------------------------------

TEST(Collector, EverySlotEmitsItsNumberWhateverTheSize) {
  // Collector8 still answers Select_127, so its select slots do not shrink with the size. Each
  // slot emits its own number on Output.
  for (const char* type : {"Collector", "Collector8"}) {
    Rig rig(type, {}, {"Output"});
    ASSERT_TRUE(rig.loaded);
    rig.Call("Select_05");
    rig.Call("Select_127");
    rig.Call("Select_00");
    EXPECT_EQ(rig.Fired(), (Lines{"Output int 5", "Output int 127", "Output int 0"})) << type;
  }
}

TEST(DiverterX, SelectFiresTheNumberedOutputWithinTheSizeElseElse) {
  struct Case {
    const char* type;
    std::int64_t select;
    const char* fired;
  };
  // The default DiverterX has size 2, so select 2 goes to Else, and any negative select goes to
  // Else as well. DiverterX10 and DiverterX256 are bounded at 10 and 256.
  const Case cases[] = {
      {"DiverterX", 0, "Value_0"},   {"DiverterX", 1, "Value_1"},        {"DiverterX", 2, "Else"},
      {"DiverterX", -1, "Else"},     {"DiverterX10", 9, "Value_9"},      {"DiverterX10", 10, "Else"},
      {"DiverterX10", 2, "Value_2"}, {"DiverterX256", 255, "Value_255"}, {"DiverterX256", 256, "Else"},
  };
  for (const Case& c : cases) {
    Rig rig(c.type, {},
            {"Value_0:void", "Value_1:void", "Value_2:void", "Value_9:void", "Value_255:void", "Else:void"});
    ASSERT_TRUE(rig.loaded);
    rig.Call("select", c.select);
    EXPECT_EQ(rig.Fired(), Lines{std::string(c.fired) + " void"}) << c.type << " " << c.select;
  }
}

// --- cases ----------------------------------------------------------------------------

TEST(Case, CaseTakesValuesWithinTheSizeNumberedSlotsAnyCase) {
  // CaseINT has size 2 by default, so the "case" slot accepts 0 and 1 only.
  Rig rig("CaseINT", {}, {"Signal1", "Signal2", "Signal5"});
  ASSERT_TRUE(rig.loaded);
  rig.Call("input", std::int64_t{4});  // current case 0 at the start
  rig.Call("case", std::int64_t{1});
  rig.Call("input", std::int64_t{7});
  rig.Call("case", std::int64_t{2});  // the size is 2: ignored
  rig.Call("case", std::int64_t{-1});
  rig.Call("input", std::int64_t{8});
  rig.Call("case5");  // numbered slots ignore the size
  rig.Call("input", std::int64_t{3});
  rig.object->Reset();
  rig.Call("input", std::int64_t{9});
  // Trace: input 4 at case 0 reaches Signal1, and case 1 sends 7 to Signal2. Cases 2 and -1 are
  // dropped, so 8 still goes to Signal2. case5 routes 3 to Signal5. Reset returns the object to
  // case 0, so 9 reaches Signal1.
  EXPECT_EQ(rig.Fired(),
            (Lines{"Signal1 int 4", "Signal2 int 7", "Signal2 int 8", "Signal5 int 3", "Signal1 int 9"}));
}

TEST(Case, ACurrentCaseWithoutAnOutputEmitsNothing) {
  struct Case {
    const char* type;
    std::int32_t current;  // through the "Case" property, unchecked
    const char* slot;
  };
  // CaseFLOAT's last output is Signal32, at case 31, so cases 32 and 40 lie beyond it. CaseVOID's
  // last output is Signal16, so cases 16 and -7 reach nothing.
  const Case cases[] = {
      {"CaseFLOAT", 40, "float"}, {"CaseFLOAT", 32, "float"}, {"CaseFLOAT", -1, "float"},
      {"CaseVOID", 16, "void"},   {"CaseVOID", -7, "void"},
  };
  for (const Case& c : cases) {
    const std::string slot = c.slot;
    // Probes on the first, sixteenth and 32nd outputs sit on both sides of each out-of-range case,
    // so a stray delivery would show up.
    Rig rig(c.type, {}, {"Signal1:" + slot, "Signal16:" + slot, "Signal32:" + slot});
    ASSERT_TRUE(rig.loaded);
    rig.Set("Case", c.current);
    if (slot == "float") {
      rig.Call("input", 1.5f);
    } else {
      rig.Call("input");
    }
    EXPECT_TRUE(rig.Fired().empty()) << c.type << " " << c.current;
  }
  // "case" 0 then restores routing.
  Rig rig("CaseFLOAT", {}, {"Signal1:float"});
  rig.Set("Case", std::int32_t{40});
  // The checked "case" slot overwrites the unchecked 40 with 0. After that, 2.5 reaches Signal1,
  // and the probe logs floats with four decimals.
  rig.Call("case", std::int64_t{0});
  rig.Call("input", 2.5f);
  EXPECT_EQ(rig.Fired(), Lines{"Signal1 float 2.5000"});
}

TEST(Case, EachMemberPassesItsValueTypeUnchanged) {
  {
    Rig rig("CaseVOID", {}, {"Signal1:void", "Signal16:void"});
    // CaseVOID's default size is 0, so the "case" slot accepts nothing. The numbered case16 and
    // case1 slots still select their outputs.
    rig.Call("case", std::int64_t{0});  // size 0: ignored
    rig.Call("case16");
    rig.Call("input");
    rig.Call("case1");
    rig.Call("input");
    EXPECT_EQ(rig.Fired(), (Lines{"Signal16 void", "Signal1 void"}));
  }
  {
    Rig rig("CaseSTRING8", {}, {"Signal8:string"});
    // The current case counts from 0, so case 7 selects Signal8.
    rig.Set("Case", std::int32_t{7});
    rig.Call("input", Ucs2("h\xC3\xA9llo"));
    EXPECT_EQ(rig.Fired(), Lines{"Signal8 string \"h\xC3\xA9llo\""});
  }
  {
    Rig rig("CaseINT32", {}, {"Signal32"});
    rig.Call("case", std::int64_t{31});
    // A value outside the 32-bit range arrives intact at Signal32.
    rig.Call("input", std::int64_t{-9000000000});
    EXPECT_EQ(rig.Fired(), Lines{"Signal32 int -9000000000"});
  }
}

// Player 1 sets both cases to 3 and is saved; player 2's state (saved from
// a case of 1) comes back at the change of player: the case that skips the
// hot seat keeps player 1's choice.
TEST(Case, TheHotseatKeepsOneChoiceForAllPlayersOnlyWhenSkipped) {
  const std::string skeleton = Skeleton({{"a", "CaseX8"}, {"b", "CaseX8"}}, {"a.SkipHotseat = True"});
  ScriptBench::Options options;
  options.hotseat = true;
  ScriptBench bench(options);
  ASSERT_TRUE(bench.LoadText(skeleton));
  auto* skipping = Find<CaseBase>(bench, "a");
  auto* plain = Find<CaseBase>(bench, "b");
  skipping->Oncase(1);
  plain->Oncase(1);
  // This state is saved with both objects at case 1, and it stands for player 2.
  const std::vector<std::uint8_t> player2 = bench.Save();
  skipping->Oncase(3);
  plain->Oncase(3);
  const std::vector<std::uint8_t> player1 = bench.Save();
  ASSERT_TRUE(bench.Restore(player2));
  EXPECT_EQ(skipping->currentCase, 3);
  EXPECT_EQ(plain->currentCase, 1);
  // Restoring player 1's state brings the plain object back to 3.
  ASSERT_TRUE(bench.Restore(player1));
  EXPECT_EQ(plain->currentCase, 3);
  // Suspending the table keeps both.
  bench.SetHotseat(false);
  skipping->Oncase(5);
  const std::vector<std::uint8_t> suspended = bench.Save();
  skipping->Oncase(0);
  ASSERT_TRUE(bench.Restore(suspended));
  EXPECT_EQ(skipping->currentCase, 5);
  // The SkipHotseat flag itself also survives the restore.
  EXPECT_TRUE(skipping->skipHotseat);
}

// --- state cases ----------------------------------------------------------------------

TEST(StateCase, TheStateSelectsTheOutputHeldToTheSizeOrRefused) {
  struct Case {
    const char* type;
    float state;
    bool rangeCheck;
    const char* fired;
  };
  // StateCaseINT8 without a range check clamps: state 10 goes to Signal7, the last of 8, and -5
  // goes to Signal0. With RangeCheck, 10, -5 and 8 (just past Signal7) all go to outOfRange
  // instead. The size-0 StateCaseINT sends state 2 to Signal0 unless RangeCheck refuses it.
  // StateCaseINT300 is clamped to 256 outputs, so 300 lands on Signal255.
  const Case cases[] = {
      {"StateCaseINT8", 3, false, "Signal3 int 42"},  {"StateCaseINT8", 3, true, "Signal3 int 42"},
      {"StateCaseINT8", 10, false, "Signal7 int 42"}, {"StateCaseINT8", 10, true, "outOfRange void"},
      {"StateCaseINT8", -5, false, "Signal0 int 42"}, {"StateCaseINT8", -5, true, "outOfRange void"},
      {"StateCaseINT8", 7, true, "Signal7 int 42"},   {"StateCaseINT8", 8, true, "outOfRange void"},
      {"StateCaseINT", 2, false, "Signal0 int 42"},   {"StateCaseINT", 2, true, "outOfRange void"},
      {"StateCaseINT", 0, true, "Signal0 int 42"},    {"StateCaseINT300", 300, false, "Signal255 int 42"},
  };
  for (const Case& c : cases) {
    // onlyWarningInRangeCheck is tried both ways against the same expected output, so it changes
    // no routing.
    for (bool onlyWarning : {false, true}) {
      Lines lines = {"x.StateHolder = h"};
      if (c.rangeCheck) lines.push_back("x.RangeCheck = True");
      if (onlyWarning) lines.push_back("x.onlyWarningInRangeCheck = True");
      Rig rig(c.type, lines, {"Signal0", "Signal3", "Signal7", "Signal255", "outOfRange:void"});
      ASSERT_TRUE(rig.loaded);
      // The state is set after loading and is read when the input arrives.
      rig.State(c.state);
      rig.Call("input", std::int64_t{42});
      EXPECT_EQ(rig.Fired(), Lines{c.fired}) << c.type << " " << c.state << " " << c.rangeCheck;
    }
  }
}

TEST(StateCase, EachMemberPassesItsValueAndReadsTheStateAtEachInput) {
  {
    Rig rig("StateCaseFLOAT4", {"x.StateHolder = h"}, {"Signal1:float", "Signal2:float"});
    rig.State(1);
    rig.Call("input", 0.25f);
    rig.State(2);
    rig.Call("input", 0.25f);
    // Moving the state from 1 to 2 between two inputs moves the output, so the holder is read at
    // every input.
    EXPECT_EQ(rig.Fired(), (Lines{"Signal1 float 0.2500", "Signal2 float 0.2500"}));
  }
  {
    Rig rig("StateCaseSTRING4", {"x.StateHolder = h"}, {"Signal3:string"});
    rig.State(3);
    rig.Call("input", Ucs2("abc"));
    EXPECT_EQ(rig.Fired(), Lines{"Signal3 string \"abc\""});
  }
  {
    Rig rig("StateCaseVOID4", {"x.StateHolder = h"}, {"Signal3:void"});
    rig.State(3);
    rig.Call("input");
    EXPECT_EQ(rig.Fired(), Lines{"Signal3 void"});
  }
  {
    // With no StateHolder the input is dropped entirely, and outOfRange stays quiet as well.
    Rig rig("StateCaseINT4", {}, {"Signal0", "outOfRange:void"});  // no state holder: dropped
    rig.Call("input", std::int64_t{1});
    EXPECT_TRUE(rig.Fired().empty());
  }
}

// --- switches -------------------------------------------------------------------------

TEST(Switch, TheInputLeavesOnTheFirstReachedThresholdFromTheTop) {
  struct Case {
    const char* type;
    Lines limits;
    float position;
    const char* fired;  // null: nothing
  };
  // The switch fires the highest-numbered set output whose limit the position reaches. Position 15
  // reaches limit 10 but not 20, so Signal2 fires, and 20 equals limit 20, so Signal3 fires. An
  // unset limit_3 is skipped, so 7 reaches limit_2 at 5. With limits 5 and 1, position 6 picks
  // Signal2 because that output is checked first. A limit beyond the size is ignored, and size 0
  // fires nothing.
  const Case cases[] = {
      {"SwitchINT3", {"x.limit_1 = 0", "x.limit_2 = 10", "x.limit_3 = 20"}, 15, "Signal2"},
      {"SwitchINT3", {"x.limit_1 = 0", "x.limit_2 = 10", "x.limit_3 = 20"}, 20, "Signal3"},
      {"SwitchINT3", {"x.limit_1 = 0", "x.limit_2 = 10", "x.limit_3 = 20"}, -1, nullptr},
      {"SwitchINT3", {"x.limit_1 = 0", "x.limit_2 = 5"}, 7, "Signal2"},
      {"SwitchINT2", {"x.limit_1 = 5", "x.limit_2 = 1"}, 6, "Signal2"},
      {"SwitchINT2", {"x.limit_1 = 0", "x.limit_3 = 0"}, 1, "Signal1"},  // port 3 is beyond the size
      {"SwitchINT", {"x.limit_1 = 0"}, 1, nullptr},                      // size 0
      {"SwitchInt3", {"x.limit_1 = 0", "x.limit_2 = 10", "x.limit_3 = 20"}, 15, "Signal2"},
  };
  for (const Case& c : cases) {
    Rig rig(c.type, c.limits, {"Signal1", "Signal2", "Signal3"});
    ASSERT_TRUE(rig.loaded) << c.type;
    // setValue only stores the position. Input 5 then leaves on whichever output that position
    // selects.
    rig.Call("setValue", c.position);
    rig.Call("input", std::int64_t{5});
    // A null entry in fired means no delivery at all is expected.
    const Lines expected = c.fired != nullptr ? Lines{std::string(c.fired) + " int 5"} : Lines{};
    EXPECT_EQ(rig.Fired(), expected) << c.type << " " << c.position;
  }
}

TEST(Switch, ThresholdsBelowHalfTheLowestFloatAreUnset) {
  struct Case {
    float limit;
    float position;
    bool fires;
  };
  // Half of the lowest float is about -1.7e38. A limit of -2e38 is below that, counts as unset and
  // never fires, even at -3e38. A limit of -1.5e38 is a real threshold: -1e38 reaches it and
  // -1.6e38 does not. A NaN limit or a NaN position never fires.
  const Case cases[] = {
      {-2e38f, -3e38f, false},     {-2e38f, 0.0f, false}, {-1.5e38f, -1e38f, true},
      {-1.5e38f, -1.6e38f, false}, {NAN, 1.0f, false},    {0.0f, NAN, false},
  };
  for (const Case& c : cases) {
    Rig rig("SwitchINT1", {}, {"Signal1"});
    // A float set through the property setter carries values such as NaN and -2e38 exactly, which
    // table text might not.
    rig.Set("limit_1", c.limit);
    rig.Call("setValue", c.position);
    rig.Call("input", std::int64_t{5});
    EXPECT_EQ(rig.Fired().size(), c.fires ? 1u : 0u) << c.limit << " " << c.position;
  }
}

TEST(Switch, EachMemberPassesItsValueTypeUnchanged) {
  const Lines limits = {"x.limit_1 = 0"};
  {
    Rig rig("SwitchVOID1", limits, {"Signal1:void"});
    rig.Call("input");
    // SwitchFloat and SwitchString are second names. The start position reaches limit 0, so each
    // input leaves on Signal1 with its type unchanged.
    Rig alias("SwitchFloat1", limits, {"Signal1:float"});
    alias.Call("input", -0.5f);
    Rig text("SwitchString1", limits, {"Signal1:string"});
    text.Call("input", Ucs2("t\xC3\xA9xt"));
    EXPECT_EQ(rig.Fired(), Lines{"Signal1 void"});
    EXPECT_EQ(alias.Fired(), Lines{"Signal1 float -0.5000"});
    EXPECT_EQ(text.Fired(), Lines{"Signal1 string \"t\xC3\xA9xt\""});
  }
}

TEST(Switch, PositionSlotsSetWithoutEmittingAndResetReturnsToTheStart) {
  // x.Value is the start position, which reset returns to.
  Rig rig("SwitchINT1", {"x.Value = 4", "x.limit_1 = 0"}, {"Signal1"});
  auto* sw = static_cast<SwitchBase*>(rig.object);
  // intSetValue takes an integer and stores it as the float position.
  rig.Call("intSetValue", std::int64_t{3});
  EXPECT_EQ(sw->position, 3.0f);
  rig.Call("setValue", 9.0f);
  EXPECT_EQ(sw->position, 9.0f);
  EXPECT_TRUE(rig.Fired().empty());
  // An engine reset drops the 9 set by setValue and returns to Value 4.
  rig.Bench().Engine().Reset();
  EXPECT_EQ(sw->position, 4.0f);
  // The position comes back from a state; a reset still returns to the start.
  rig.Call("setValue", 7.0f);
  const std::vector<std::uint8_t> state = rig.Bench().Save();
  rig.Call("setValue", 1.0f);
  ASSERT_TRUE(rig.Bench().Restore(state));
  // Position 7 comes back from the saved state and replaces the 1 set after the save.
  EXPECT_EQ(sw->position, 7.0f);
  rig.Bench().Engine().Reset();
  EXPECT_EQ(sw->position, 4.0f);
  // The thresholds are table data, not state.
  EXPECT_EQ(static_cast<SwitchINT*>(sw)->GetLimit(0), 0.0f);
  EXPECT_EQ(sw->GetLimit(1), kUnsetThreshold);
}

// --- const switches and diverters -----------------------------------------------------

TEST(ConstSwitch, ClassifiesTheInputAgainstItsThresholds) {
  struct Case {
    const char* type;
    Lines limits;
    const char* slot;  // of the input and "Else"
    const char* input;
    const char* fired;
  };
  // The switches compare the input itself with their thresholds. Numbered outputs carry void,
  // while Else carries the input unchanged. 25 reaches Signal2, 30 equals limit 30 and fires
  // Signal3, and 9 is below every limit and goes to Else. The diverters match by equality: 2
  // equals both limit_2 and limit_3, and Signal3 fires, so the higher number wins. A limit equal
  // to the lowest 64-bit integer matches nothing, so an input of that value still goes to Else.
  const Case cases[] = {
      {"ConstSwitchINT3",
       {"x.limit_1 = 10", "x.limit_2 = 20", "x.limit_3 = 30"},
       "int",
       "25",
       "Signal2 void"},
      {"ConstSwitchINT3",
       {"x.limit_1 = 10", "x.limit_2 = 20", "x.limit_3 = 30"},
       "int",
       "30",
       "Signal3 void"},
      {"ConstSwitchINT3", {"x.limit_1 = 10", "x.limit_2 = 20", "x.limit_3 = 30"}, "int", "9", "Else int 9"},
      {"ConstSwitchINT2", {"x.limit_1 = 5", "x.limit_2 = 1"}, "int", "7", "Signal2 void"},
      {"ConstSwitchINT2", {"x.limit_1 = 5", "x.limit_3 = 1"}, "int", "2", "Else int 2"},
      {"ConstSwitchINT", {"x.limit_1 = 0"}, "int", "2", "Else int 2"},
      {"ConstSwitchFLOAT2", {"x.limit_1 = 0.5"}, "float", "100", "Signal1 void"},
      {"ConstSwitchFLOAT2", {"x.limit_1 = 0.5"}, "float", "0.25", "Else float 0.2500"},
      {"ConstDiverterINT4",
       {"x.limit_1 = 1", "x.limit_2 = 2", "x.limit_3 = 2", "x.limit_4 = 4"},
       "int",
       "2",
       "Signal3 void"},
      {"ConstDiverterINT4",
       {"x.limit_1 = 1", "x.limit_2 = 2", "x.limit_3 = 2", "x.limit_4 = 4"},
       "int",
       "3",
       "Else int 3"},
      {"ConstDiverterVOID4", {"x.limit_1 = 1"}, "void", "3", "Else void"},
      {"ConstDiverterVOID4", {"x.limit_1 = 1"}, "void", "1", "Signal1 void"},
      {"ConstDiverterINT4",
       {"x.limit_1 = -9223372036854775808"},
       "int",
       "-9223372036854775808",
       "Else int -9223372036854775808"},
  };
  for (const Case& c : cases) {
    const std::string slot = c.slot;
    Rig rig(c.type, c.limits, {"Signal1:void", "Signal2:void", "Signal3:void", "Else:" + slot});
    ASSERT_TRUE(rig.loaded) << c.type;
    // Only types whose name contains FLOAT get a parsed float. Every other case, the void
    // diverters included, is called with the parsed 64-bit integer.
    if (std::string(c.type).find("FLOAT") != std::string::npos) {
      rig.Call("input", std::strtof(c.input, nullptr));
    } else {
      rig.Call("input", static_cast<std::int64_t>(std::strtoll(c.input, nullptr, 10)));
    }
    EXPECT_EQ(rig.Fired(), Lines{c.fired}) << c.type << " " << c.input;
  }
}

TEST(ConstSwitch, ThresholdsAreSavedOnlyInTheirVersions) {
  // ConstSwitchINT up to 8, ConstSwitchFLOAT at 8 only, the diverters always.
  struct Case {
    const char* type;
    std::uint32_t version;
    bool saved;
  };
  const Case cases[] = {
      {"ConstSwitchINT2", 0, true},    {"ConstSwitchINT2", 8, true},    {"ConstSwitchINT2", 9, false},
      {"ConstSwitchFLOAT2", 7, false}, {"ConstSwitchFLOAT2", 8, true},  {"ConstSwitchFLOAT2", 9, false},
      {"ConstDiverterINT2", 44, true}, {"ConstDiverterVOID2", 3, true},
  };
  RegisterStockTypes();
  VXEngine engine(16, 100, 1);
  std::int32_t n = 0;
  for (const Case& c : cases) {
    const std::string name = "o" + std::to_string(n++);
    VXTarget* object = engine.AddObject(c.type, VXStr::Ref(name.c_str()), VXStr::Ref(name.c_str()), false);
    ASSERT_NE(object, nullptr);
    const std::int32_t first = object->FindProperty(VXStr::Ref("limit_1"));
    const std::int32_t third = object->FindProperty(VXStr::Ref("limit_3"));
    EXPECT_EQ(object->IsPropertySaved(object->GetProperty(static_cast<std::uint32_t>(first)), c.version),
              c.saved)
        << c.type << " " << c.version;
    // limit_3 lies beyond the size of 2 of every type here, and it is never saved at any version.
    EXPECT_FALSE(object->IsPropertySaved(object->GetProperty(static_cast<std::uint32_t>(third)), c.version));
  }
}

// --- state diverters and switches -----------------------------------------------------

TEST(StateDiverter, TheStateEqualToAThresholdSelectsItsOutputElseElse) {
  struct Case {
    const char* type;
    Lines limits;
    float state;
    std::int32_t engineVersion;
    const char* fired;
  };
  const Lines four = {"x.limit_1 = 1", "x.limit_2 = 2", "x.limit_3 = 3", "x.limit_4 = 4"};
  // Equality picks the output, and with duplicates the higher number wins: state 2 matches limits
  // 1 and 3, and Signal3 fires. At engine version 7 a negative threshold never matches, so -1 and
  // -0.000001 go to Else while 0 still matches. At version 8, -1 matches. A limit beyond the size,
  // size 0 and a NaN state all fall to Else.
  const Case cases[] = {
      {"StateDiverterINT4", four, 3, 100, "Signal3 int 77"},
      {"StateDiverterINT4", four, 5, 100, "Else int 77"},
      {"StateDiverterInt4", four, 3, 100, "Signal3 int 77"},
      {"StateDiverterINT4", {"x.limit_1 = 2", "x.limit_3 = 2"}, 2, 100, "Signal3 int 77"},
      {"StateDiverterINT4", {"x.limit_1 = 0"}, 0, 7, "Signal1 int 77"},
      {"StateDiverterINT4", {"x.limit_1 = -1"}, -1, 7, "Else int 77"},
      {"StateDiverterINT4", {"x.limit_1 = -1"}, -1, 8, "Signal1 int 77"},
      {"StateDiverterINT4", {"x.limit_1 = -0.000001"}, -0.000001f, 7, "Else int 77"},
      {"StateDiverterINT2", {"x.limit_3 = 3"}, 3, 100, "Else int 77"},  // beyond the size
      {"StateDiverterINT", {"x.limit_1 = 3"}, 3, 100, "Else int 77"},   // size 0
      {"StateDiverterINT4", {"x.limit_1 = 1"}, NAN, 100, "Else int 77"},
  };
  for (const Case& c : cases) {
    ScriptBench::Options options;
    options.engineVersion = c.engineVersion;
    Lines lines = c.limits;
    lines.push_back("x.StateHolder = h");
    // The probes cover Signal1, Signal3 and Else, which include every output the cases expect.
    Rig rig(c.type, lines, {"Signal1", "Signal3", "Else"}, options);
    ASSERT_TRUE(rig.loaded) << c.type;
    rig.State(c.state);
    rig.Call("input", std::int64_t{77});
    EXPECT_EQ(rig.Fired(), Lines{c.fired}) << c.type << " " << c.state << " v" << c.engineVersion;
  }
}

TEST(StateSwitch, TheStateReachingAThresholdFromTheTopSelectsItsOutputElseElse) {
  struct Case {
    const char* type;
    Lines limits;
    float state;
    const char* fired;
  };
  const Lines tens = {"x.limit_1 = 10", "x.limit_2 = 20", "x.limit_3 = 30"};
  // Position 25 reaches limit 20, and 30 equals its limit, so Signal2 and Signal3 fire. 9.5 is
  // below 10 and goes to Else. Unordered limits behave as they do in Switch. At version 7 a -1
  // limit still fires Signal1, unlike the state diverter. With no limits set, or with size 0,
  // every state goes to Else.
  const Case cases[] = {
      {"StateSwitchFLOAT3", tens, 25, "Signal2 float 1.2500"},
      {"StateSwitchFLOAT3", tens, 30, "Signal3 float 1.2500"},
      {"StateSwitchFLOAT3", tens, 9.5f, "Else float 1.2500"},
      {"StateSwitchFLOAT2", {"x.limit_1 = 5", "x.limit_2 = 1"}, 6, "Signal2 float 1.2500"},
      {"StateSwitchFLOAT2", {"x.limit_1 = 5", "x.limit_3 = 1"}, 2, "Else float 1.2500"},
      {"StateSwitchFLOAT2", {"x.limit_1 = -1"}, -1, "Signal1 float 1.2500"},  // no version rule
      {"StateSwitchFLOAT2", {}, -3e38f, "Else float 1.2500"},
      {"StateSwitchFLOAT", {"x.limit_1 = 0"}, 5, "Else float 1.2500"},
  };
  for (const Case& c : cases) {
    ScriptBench::Options options;
    // Version 7 is the one at which the state diverter refuses negative thresholds.
    options.engineVersion = 7;
    Lines lines = c.limits;
    lines.push_back("x.StateHolder = h");
    Rig rig(c.type, lines, {"Signal1:float", "Signal2:float", "Signal3:float", "Else:float"}, options);
    ASSERT_TRUE(rig.loaded) << c.type;
    rig.State(c.state);
    rig.Call("input", 1.25f);
    EXPECT_EQ(rig.Fired(), Lines{c.fired}) << c.type << " " << c.state;
  }
}

TEST(StateRouters, EachMemberPassesItsValueTypeAndNoHolderDropsTheInput) {
  const Lines lines = {"x.limit_1 = 2", "x.StateHolder = h"};
  Rig voids("StateSwitchVOID1", lines, {"Signal1:void", "Else:void"});
  voids.State(2);
  voids.Call("input");
  Rig text("StateDiverterSTRING1", lines, {"Signal1:string", "Else:string"});
  text.State(2);
  text.Call("input", Ucs2("\xE2\x82\xAC 5"));
  // State 1 does not equal limit 2, so the text leaves on Else unchanged.
  text.State(1);
  text.Call("input", Ucs2("x"));
  Rig alias("StateSwitchInt1", lines, {"Signal1", "Else"});
  alias.State(1);
  // State 1 is below limit 2, so the second name sends -4 to Else.
  alias.Call("input", std::int64_t{-4});
  EXPECT_EQ(voids.Fired(), Lines{"Signal1 void"});
  EXPECT_EQ(text.Fired(), (Lines{"Signal1 string \"\xE2\x82\xAC 5\"", "Else string \"x\""}));
  EXPECT_EQ(alias.Fired(), Lines{"Else int -4"});
  for (const char* type : {"StateSwitchINT1", "StateDiverterINT1"}) {
    // Without a holder neither router emits, not even on Else.
    Rig none(type, {"x.limit_1 = 0"}, {"Signal1", "Else"});
    none.Call("input", std::int64_t{1});
    EXPECT_TRUE(none.Fired().empty()) << type;
  }
}

// --- reporters and assert boxes -------------------------------------------------------

TEST(Reporter, EveryReportLeavesThroughItsBoxInOrder) {
  const std::string skeleton =
      Skeleton({{"a", "ReporterINT"},
                {"b", "ReporterINT"},
                {"c", "ReporterINT"},
                {"box", "ReportBoxINT"},
                {"lone", "ReportBoxINT"},
                {"pr", "Probe"},
                {"other", "Probe"},
                {"nobox", "ReporterINT"}},
               {"a.ReportBox = box", "b.ReportBox = box", "c.ReportBox = box",
                "box.connect(\"Report\", pr, \"int\")", "lone.connect(\"Report\", other, \"int\")"});
  ScriptBench bench{ScriptBench::Options{}};
  ASSERT_TRUE(bench.LoadText(skeleton));
  // The reports arrive in the order b, a, c, and the box emits them in that same order, each as it
  // arrives.
  Find<ReporterINT>(bench, "b")->Onreport(1);
  Find<ReporterINT>(bench, "a")->Onreport(2);
  Find<ReporterINT>(bench, "c")->Onreport(3);
  // nobox has no ReportBox, so its report goes nowhere.
  Find<ReporterINT>(bench, "nobox")->Onreport(4);  // dropped
  EXPECT_EQ(bench.Log(), (Lines{"0.0000 Table.pr int 1", "0.0000 Table.pr int 2", "0.0000 Table.pr int 3"}));
  // The reference is table data: a loaded state leaves it.
  const std::vector<std::uint8_t> state = bench.Save();
  // The reference is changed after the save, so the restore can show whether the state carries it.
  Find<ReporterINT>(bench, "a")->reportBox = Find<ReportBoxINT>(bench, "lone");
  ASSERT_TRUE(bench.Restore(state));
  EXPECT_EQ(Find<ReporterINT>(bench, "a")->reportBox, Find<ReportBoxINT>(bench, "lone"));
}

TEST(Reporter, EachValueTypeArrivesUnchanged) {
  struct Case {
    const char* reporter;
    const char* box;
    const char* slot;
    const char* value;
    const char* logged;
  };
  const Case cases[] = {
      {"ReporterVOID", "ReportBoxVOID", "void", "", "void"},
      {"ReporterBOOL", "ReportBoxBOOL", "bool", "true", "bool true"},
      {"ReporterINT", "ReportBoxINT", "int", "-9000000000", "int -9000000000"},
      {"ReporterFLOAT", "ReportBoxFLOAT", "float", "2.5", "float 2.5000"},
      {"ReporterSTRING", "ReportBoxSTRING", "string", "h\xC3\xA9llo", "string \"h\xC3\xA9llo\""},
  };
  for (const Case& c : cases) {
    const std::string slot = c.slot;
    ScriptBench bench{ScriptBench::Options{}};
    ASSERT_TRUE(bench.LoadText(Skeleton({{"p", "Poke"}, {"r", c.reporter}, {"box", c.box}, {"pr", "Probe"}},
                                        {"r.ReportBox = box", "p.connect(\"" + slot + "\", r, \"report\")",
                                         "box.connect(\"Report\", pr, \"" + slot + "\")"})));
    // Poke parses the text for the named signal. The void case passes an empty string.
    ASSERT_TRUE(bench.Poke("p", c.slot, c.value));
    EXPECT_EQ(bench.Log(), Lines{std::string("0.0000 Table.pr ") + c.logged}) << c.reporter;
  }
}

TEST(Reporter, ABoxOfAnotherTypeIsRefused) {
  ScriptBench bench{ScriptBench::Options{}};
  ASSERT_TRUE(
      bench.LoadText(Skeleton({{"r", "ReporterINT"}, {"box", "ReportBoxFLOAT"}}, {"r.ReportBox = box"})));
  // A float box given to an int reporter leaves the reference null and records one skeleton issue.
  EXPECT_EQ(Find<ReporterINT>(bench, "r")->reportBox, nullptr);
  EXPECT_EQ(bench.Engine().GetSkeletonIssueCount(), 1);
}

TEST(AssertBox, InputsChangeNothingAndTheTextIsKept) {
  const std::string skeleton =
      Skeleton({{"p", "Poke"},
                {"av", "AssertBoxVOID"},
                {"ai", "AssertBoxINT"},
                {"af", "AssertBoxFLOAT"},
                {"as", "AssertBoxSTRING"},
                {"pr", "Probe"}},
               {"p.connect(\"void\", av, \"input\")", "p.connect(\"int\", ai, \"input\")",
                "p.connect(\"float\", af, \"input\")", "p.connect(\"string\", as, \"input\")",
                "as.haFalse_akkor_megall = 'a \xC3\xA9s b'"});
  ScriptBench bench{ScriptBench::Options{}};
  ASSERT_TRUE(bench.LoadText(skeleton));
  // Each input type receives a poke of "1". None of them logs anything, and no skeleton issue is
  // added.
  for (const char* signal : {"void", "int", "float", "string"}) ASSERT_TRUE(bench.Poke("p", signal, "1"));
  EXPECT_TRUE(bench.Log().empty());
  EXPECT_EQ(bench.Engine().GetSkeletonIssueCount(), 0);
  const std::vector<std::uint8_t> state = bench.Save();
  ScriptBench fresh{ScriptBench::Options{}};
  // The fresh skeleton leaves out the text line, so the text can only come from the saved state.
  ASSERT_TRUE(fresh.LoadText(Skeleton({{"p", "Poke"},
                                       {"av", "AssertBoxVOID"},
                                       {"ai", "AssertBoxINT"},
                                       {"af", "AssertBoxFLOAT"},
                                       {"as", "AssertBoxSTRING"},
                                       {"pr", "Probe"}},
                                      {})));
  ASSERT_TRUE(fresh.Restore(state));
  const VXUcs2& text = Find<AssertBoxSTRING>(fresh, "as")->text;
  VXUcs2 expected = Ucs2("a \xC3\xA9s b");
  ASSERT_EQ(text.length, expected.length);
  // The text is compared unit by unit through length and data.
  for (std::int32_t i = 0; i < text.length; ++i) EXPECT_EQ(text.data[i], expected.data[i]);
}

// --- saved state ---------------------------------------------------------------------

TEST(RoutingSaves, SavedPropertiesComeBackAndTableDataStays) {
  RegisterRoutingState();
  struct Case {
    const char* type;
    const char* property;
    const char* value;  // as text
    bool saved;
  };
  // These cases are saved: the case, the hotseat flag, the switch Value, and the StateCase holder
  // and flags. These are not: switch and StateDiverter limits, the StateDiverter and StateSwitch
  // holders, and the reporter box. ConstDiverterINT4 saves limit_2 and limit_4, both within its
  // size of 4.
  const Case cases[] = {
      {"CaseX8", "Case", "5", true},
      {"CaseINT", "SkipHotseat", "True", true},
      {"SwitchFLOAT3", "Value", "2.5", true},
      {"SwitchFLOAT3", "limit_1", "1", false},
      {"StateCaseINT8", "StateHolder", "h", true},
      {"StateCaseINT8", "RangeCheck", "True", true},
      {"StateCaseVOID", "onlyWarningInRangeCheck", "True", true},
      {"StateDiverterINT4", "StateHolder", "h", false},
      {"StateDiverterINT4", "limit_2", "3", false},
      {"StateSwitchINT4", "StateHolder", "h", false},
      {"ConstDiverterINT4", "limit_2", "7", true},
      {"ConstDiverterINT4", "limit_4", "7", true},
      {"ConstSwitchINT4", "limit_1", "7", false},  // saved up to version 8 only
      {"ReporterINT", "ReportBox", "box", false},
      {"AssertBoxINT", "haFalse_akkor_megall", "text", true},
  };
  for (const Case& c : cases) {
    const std::string skeleton =
        Skeleton({{"x", c.type}, {"h", "RoutingState"}, {"box", "ReportBoxINT"}}, {});
    ScriptBench saved{ScriptBench::Options{}};
    ASSERT_TRUE(saved.LoadText(skeleton));
    VXTarget* object = Find<VXTarget>(saved, "x");
    const std::int32_t i = object->FindProperty(VXStr::Ref(c.property));
    ASSERT_GE(i, 0) << c.type << " " << c.property;
    const VXPropertyDesc& property = object->GetProperty(static_cast<std::uint32_t>(i));
    const std::string text = c.value;
    // Parse turns the text into a value. Names such as "h" and "box" resolve against the saved
    // bench's engine, and then the setter applies the value.
    const void* value = property.provider->Parse(
        &saved.Engine(), Jy::PureString(text.data(), static_cast<std::int32_t>(text.size())));
    property.setter.Call(object, value);
    const std::string set = Text(property.provider->ToString(
        &saved.Engine(), object->GetPropertyPointer(static_cast<std::uint32_t>(i))));
    const std::string fallback =
        Text(property.provider->ToString(&saved.Engine(), property.provider->GetDefaultValue()));
    // The set value must differ from the default, or a restore to the default could not be told
    // apart from one that kept the value.
    ASSERT_NE(set, fallback) << c.type << " " << c.property;

    ScriptBench fresh{ScriptBench::Options{}};
    ASSERT_TRUE(fresh.LoadText(skeleton));
    // The fresh bench loads the same skeleton without the set. A saved property returns with the
    // set value, and an unsaved one keeps its default.
    ASSERT_TRUE(fresh.Restore(saved.Save()));
    VXTarget* loaded = Find<VXTarget>(fresh, "x");
    const std::string back = Text(property.provider->ToString(
        &fresh.Engine(), loaded->GetPropertyPointer(static_cast<std::uint32_t>(i))));
    EXPECT_EQ(back, c.saved ? set : fallback) << c.type << " " << c.property;
  }
}

// --- the bases serve other subsystems ---------------------------------------------------

// A payload of another subsystem, carried by reference through each base.
struct Payload {
  std::int32_t id = 0;
};
std::vector<std::string>& Received() {
  // A function-local static gives every override one shared log. Tests clear it before recording.
  static std::vector<std::string> log;
  return log;
}
void Note(const char* port, std::int32_t index, const void* value) {
  // Each entry reads "<port><index> <id>", for example "div1 7" for index 1 and id 7.
  Received().push_back(std::string(port) + std::to_string(index) + " " +
                       std::to_string(static_cast<const Payload*>(value)->id));
}

// Three outputs, then a signal of its own that the current case must not reach.
class PayloadCase : public VXTargetClass<PayloadCase, CaseBase> {
 public:
  static void DescribeType(VXTypeBuilder<PayloadCase>& type) {
    // The family of three signals plus "extra" gives four signals, with "extra" at index 3, just
    // past the three that case numbers 0 to 2 select.
    type.Name("PayloadCase").SizeLimit(3);
    type.Slot<&PayloadCase::Input>("input", "Payload");
    type.SlotFamily<&PayloadCase::Select>("case", 3, 1);
    type.SignalFamily<VXVoid>("Signal", 3, 1, "Payload");
    type.Signal<VXVoid>("extra", "Payload");
  }
  void Input(const VXVoid& value) {
    Received().push_back("input");
    EmitCase(&value, 3);
  }
  // The numbered slot stores its port directly. Oncase goes through the base and refuses numbers
  // at or past the size.
  void Select(std::int32_t port, const VXVoid&) { currentCase = port; }
};
class PayloadStateCase : public VXTargetClass<PayloadStateCase, StateCaseBase> {
 public:
  static void DescribeType(VXTypeBuilder<PayloadStateCase>& type) { type.Name("PayloadStateCase"); }
  // The override receives the index and a pointer to the value instead of raising signals, so the
  // payload reaches Note.
  void CallSignalSignals(std::int32_t index, const void* value) override { Note("case", index, value); }
};
class PayloadDiverter : public VXTargetClass<PayloadDiverter, StateDiverterBase> {
 public:
  static void DescribeType(VXTypeBuilder<PayloadDiverter>& type) { type.Name("PayloadDiverter"); }
  void CallSignalSignals(std::int32_t index, const void* value) override { Note("div", index, value); }
  void CallElseSignal(const void* value) override { Note("divElse", 0, value); }
};
class PayloadSwitch : public VXTargetClass<PayloadSwitch, StateSwitchBase> {
 public:
  static void DescribeType(VXTypeBuilder<PayloadSwitch>& type) { type.Name("PayloadSwitch"); }
  void CallSignal(std::int32_t index, const void* value) override { Note("sw", index, value); }
  void CallElse(const void* value) override { Note("swElse", 0, value); }
};
VX_DEFINE_TYPE_REGISTRATION(RegisterPayloadTypes, PayloadCase, PayloadStateCase, PayloadDiverter,
                            PayloadSwitch)

TEST(RoutingBases, AnotherSubsystemsClassesRouteTheirOwnPayload) {
  RegisterPayloadTypes();
  RegisterRoutingState();
  ScriptBench bench{ScriptBench::Options{}};
  ASSERT_TRUE(bench.LoadText(
      Skeleton({{"c", "PayloadCase3"},
                {"sc", "PayloadStateCase4"},
                {"d", "PayloadDiverter4"},
                {"s", "PayloadSwitch20"},
                {"h", "RoutingState"}},
               {"c.Case = 3", "sc.StateHolder = h", "sc.RangeCheck = True", "d.StateHolder = h",
                "d.limit_2 = 2", "s.StateHolder = h", "s.limit_16 = 2", "s.limit_1 = 0"})));
  Received().clear();
  const Payload payload{7};
  auto* holder = Find<RoutingState>(bench, "h");
  holder->state = 2;
  auto* stateCase = Find<PayloadStateCase>(bench, "sc");
  // The state case takes the payload by reference, and the others take a pointer.
  stateCase->HandleInput(payload);
  Find<PayloadDiverter>(bench, "d")->HandleInput(&payload);
  auto* sw = Find<PayloadSwitch>(bench, "s");
  EXPECT_EQ(sw->GetSize(), 16);  // clamped to its thresholds
  sw->HandleInput(&payload);
  holder->state = 1;
  Find<PayloadDiverter>(bench, "d")->HandleInput(&payload);
  holder->state = -1;
  sw->HandleInput(&payload);
  // Trace with state 2: the state case reaches index 2. The diverter matches limit_2, which is
  // index 1. The switch reaches limit_16 = 2 at index 15. With state 1 the diverter matches
  // nothing and goes to Else. With state -1 the switch is below limit_1 = 0 and goes to Else.
  EXPECT_EQ(Received(), (Lines{"case2 7", "div1 7", "sw15 7", "divElse0 7", "swElse0 7"}));

  // The case of 3 is past the three outputs: its own fourth signal stays quiet.
  auto* routed = Find<PayloadCase>(bench, "c");
  ASSERT_EQ(routed->GetSignalCount(), 4);
  // The base's "case" slot comes before the family that the subclass declares.
  ASSERT_EQ(routed->FindSlot(VXStr::Ref("case")), 0);  // the base's slot comes first
  Received().clear();
  // Input records "input" and then routes at case 3, which reaches no output.
  routed->Input(VXVoid{});
  routed->Oncase(2);
  EXPECT_EQ(routed->currentCase, 2);
  routed->Oncase(3);  // beyond the size of 3
  EXPECT_EQ(routed->currentCase, 2);
  EXPECT_EQ(Received(), Lines{"input"});
}

}  // namespace
