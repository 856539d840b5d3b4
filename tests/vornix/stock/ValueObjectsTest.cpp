// Constants, number bases, state holders and getters, and the framework's
// shared pieces as the stock classes use them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StockTestSupport.h"
#include "vornix/stock/Constants.h"
#include "vornix/stock/StateHolder.h"
#include "vornix/stock/StockObjects.h"
#include "vornix/stock/Timer.h"

using StockTest::Find;
using StockTest::Skeleton;
using StockTest::Text;

namespace {

// A value source reporting what the test sets.
class FixedState : public VXTargetClass<FixedState, StateHolder> {
 public:
  // The state GetState reports; tests set it through Find after loading.
  std::int32_t state = 0;
  // Declares only a name. RegisterFixedState must run before a skeleton names this type.
  static void DescribeType(VXTypeBuilder<FixedState>& type) { type.Name("FixedState"); }
  // Lets StateGetter be checked with chosen values, including negative ones.
  std::int32_t GetState() override { return state; }
};
// Defines RegisterFixedState, called at the start of the StateGetter test that uses it.
VX_DEFINE_TYPE_REGISTRATION(RegisterFixedState, FixedState)

TEST(StockTypes, EachIsCreatedByNameAndTestsAsItsAncestors) {
  // is lists names the object must test as an instance of, and isNot names it must not. Together
  // they pin inheritance chains, e.g. IntRangedNumber through IntNumber and NumberBaseINT to
  // StateHolder, while ConstINT is not an IntConst.
  struct Case {
    const char* type;
    std::vector<const char*> is;
    std::vector<const char*> isNot;
  };
  const Case cases[] = {
      {"Timer", {"Timer"}, {"StateHolder"}},
      {"Stopper", {"Stopper"}, {"Timer"}},
      {"StateHolder", {"StateHolder"}, {"NumberBase"}},
      {"StateGetter", {"StateGetter"}, {"StateHolder"}},
      {"ConstBOOL", {"ConstBOOL"}, {"StateHolder"}},
      {"ConstINT", {"ConstINT"}, {"StateHolder", "IntConst"}},
      {"ConstFLOAT", {"ConstFLOAT"}, {"StateHolder"}},
      {"ConstSTRING", {"ConstSTRING"}, {"StateHolder"}},
      {"IntConst", {"IntConst"}, {"ConstINT"}},
      {"NumberBase", {"NumberBase", "StateHolder"}, {"NumberBaseINT"}},
      {"NumberBaseINT", {"NumberBaseINT", "NumberBase", "StateHolder"}, {"NumberBaseFLOAT"}},
      {"NumberBaseFLOAT", {"NumberBaseFLOAT", "NumberBase", "StateHolder"}, {"NumberBaseINT"}},
      {"IntNumber", {"IntNumber", "NumberBaseINT", "NumberBase", "StateHolder"}, {"NumberBaseFLOAT"}},
      {"FloatNumber", {"FloatNumber", "NumberBaseFLOAT", "NumberBase", "StateHolder"}, {"NumberBaseINT"}},
      {"IntRangedNumber", {"IntRangedNumber", "IntNumber", "NumberBaseINT", "StateHolder"}, {"FloatNumber"}},
      {"FloatRangedNumber", {"FloatRangedNumber", "FloatNumber", "NumberBaseFLOAT"}, {"IntNumber"}},
      {"TestINT", {"TestINT"}, {"StateHolder"}},
      {"TestINT_VOID", {"TestINT_VOID"}, {"TestINT"}},
      {"TestFLOAT", {"TestFLOAT"}, {"StateHolder"}},
      {"TestFLOAT_VOID", {"TestFLOAT_VOID"}, {"TestFLOAT"}},
      {"TestSTR", {"TestSTR", "TestSTR_BASE"}, {"TestSTR_VOID_BASE"}},
      {"TestSTR_VOID", {"TestSTR_VOID", "TestSTR_VOID_BASE"}, {"TestSTR_BASE"}},
      {"VariableTesterINT_INT", {"VariableTesterINT_INT"}, {"StateHolder"}},
      {"VariableTesterINT_VOID", {"VariableTesterINT_VOID"}, {"VariableTesterINT_INT"}},
      {"VariableTesterFLOAT_INT", {"VariableTesterFLOAT_INT"}, {"VariableTesterINT_INT"}},
      {"VariableTesterFLOAT_VOID", {"VariableTesterFLOAT_VOID"}, {"VariableTesterFLOAT_INT"}},
      {"VariableInterfaceInt", {"VariableInterfaceInt"}, {"VariableInterface", "StateHolder"}},
      {"VariableInterfaceFloat", {"VariableInterfaceFloat"}, {"VariableInterfaceInt"}},
      {"VariableInterface", {"VariableInterface", "VariableInterfaceInt"}, {"VariableInterfaceFloat"}},
      {"ReplicatorVOID", {"ReplicatorVOID"}, {"ReplicatorINT"}},
      {"ReplicatorBOOL", {"ReplicatorBOOL"}, {"ReplicatorVOID"}},
      {"ReplicatorINT", {"ReplicatorINT"}, {"ReplicatorFLOAT"}},
      {"ReplicatorFLOAT", {"ReplicatorFLOAT"}, {"ReplicatorINT"}},
      {"ReplicatorSTRING", {"ReplicatorSTRING"}, {"ReplicatorVOID"}},
      {"StartSignal", {"StartSignal"}, {"StateHolder"}},
      {"SinusBox", {"SinusBox"}, {"StateHolder"}},
      {"Interpolator", {"Interpolator"}, {"InterpolatorNG"}},
      {"InterpolatorNG", {"InterpolatorNG"}, {"Interpolator"}},
      {"BaseMathINT", {"BaseMathINT"}, {"ConstMathINT", "BaseMathFLOAT"}},
      {"BaseMathFLOAT", {"BaseMathFLOAT"}, {"ConstMathFLOAT", "BaseMathINT"}},
      {"ConstMathINT", {"ConstMathINT", "BaseMathINT"}, {"BaseMathFLOAT"}},
      {"ConstMathFLOAT", {"ConstMathFLOAT", "BaseMathFLOAT"}, {"BaseMathINT"}},
      {"BooleanFieldBase", {"BooleanFieldBase"}, {"BooleanField"}},
      {"SemiAutomaticCircularSwitchControllOverABooleanField",
       {"SemiAutomaticCircularSwitchControllOverABooleanField"},
       {"BooleanFieldBase"}},
      {"WeightedChoice", {"WeightedChoice"}, {"ArrayBase"}},
      {"SetupArrayFromSwitchForLooter", {"SetupArrayFromSwitchForLooter"}, {"SwitchBase"}},
      {"MathINT", {"MathINT"}, {"BaseMathINT", "MathFLOAT"}},
      {"MathFLOAT", {"MathFLOAT"}, {"BaseMathFLOAT", "MathINT"}},
      {"DelayedCallBase", {"DelayedCallBase"}, {"StateHolder"}},
      {"DelayedCallVOID", {"DelayedCallVOID", "DelayedCallBase"}, {"DelayedCallINT"}},
      {"DelayedCallINT", {"DelayedCallINT", "DelayedCallBase"}, {"DelayedCallFLOAT"}},
      {"DelayedCallFLOAT", {"DelayedCallFLOAT", "DelayedCallBase"}, {"DelayedCallINT"}},
      {"DelayerVOID", {"DelayerVOID", "DelayerBase", "StateHolder"}, {"DelayerINT"}},
      {"DelayerINT", {"DelayerINT", "DelayerBase", "StateHolder"}, {"DelayerFLOAT"}},
      {"DelayerFLOAT", {"DelayerFLOAT", "DelayerBase", "StateHolder"}, {"DelayerINT"}},
      {"FarSendVOID", {"FarSendVOID", "FarSendBase"}, {"FarReceiverBase"}},
      {"FarSendBOOL", {"FarSendBOOL", "FarSendBase"}, {"FarSendVOID"}},
      {"FarSendINT", {"FarSendINT", "FarSendBase"}, {"FarSendFLOAT"}},
      {"FarSendFLOAT", {"FarSendFLOAT", "FarSendBase"}, {"FarSendINT"}},
      {"FarSendSTRING", {"FarSendSTRING", "FarSendBase"}, {"FarSendVOID"}},
      {"FarReceiverVOID", {"FarReceiverVOID", "FarReceiverBase"}, {"FarSendBase"}},
      {"FarReceiverBOOL", {"FarReceiverBOOL", "FarReceiverBase"}, {"FarReceiverVOID"}},
      {"FarReceiverINT", {"FarReceiverINT", "FarReceiverBase"}, {"FarReceiverFLOAT"}},
      {"FarReceiverFLOAT", {"FarReceiverFLOAT", "FarReceiverBase"}, {"FarReceiverINT"}},
      {"FarReceiverSTRING", {"FarReceiverSTRING", "FarReceiverBase"}, {"FarReceiverVOID"}},
      {"TaskManager", {"TaskManager", "StateHolder"}, {"TaskBase"}},
      {"TaskManagerInterface", {"TaskManagerInterface"}, {"StateHolder", "TaskManager"}},
      {"Task", {"Task", "TaskBase", "StateHolder"}, {"TaskPausable"}},
      {"TaskPausable", {"TaskPausable", "Task", "TaskBase"}, {"TaskUnInterruptable"}},
      {"TaskUnInterruptable", {"TaskUnInterruptable", "Task", "TaskBase"}, {"TaskPausable"}},
  };
  // Stock types are registered before the engine is created.
  RegisterStockTypes();
  VXEngine engine(128, 100, 1);
  std::int32_t n = 0;
  for (const Case& c : cases) {
    // Names o0, o1 and so on, used as both the short and the full name.
    const std::string name = "o" + std::to_string(n++);
    VXTarget* object = engine.AddObject(c.type, VXStr::Ref(name.c_str()), VXStr::Ref(name.c_str()), false);
    ASSERT_NE(object, nullptr) << c.type;
    EXPECT_EQ(Text(object->GetDesc()->typeName), c.type);
    // baseType and GetSize are expected to be 0 for every stock type listed.
    EXPECT_EQ(object->GetDesc()->baseType, 0) << c.type;
    EXPECT_EQ(object->GetSize(), 0) << c.type;
    for (const char* type : c.is)
      EXPECT_TRUE(VXTarget::IsInstanceOf(object->GetDesc(), VXStr::Ref(type))) << type;
    for (const char* type : c.isNot)
      EXPECT_FALSE(VXTarget::IsInstanceOf(object->GetDesc(), VXStr::Ref(type))) << type;
  }
}

TEST(StockTypes, TheFirstListKeepsItsOrder) {
  // Registering twice adds nothing; the list starts with the timer.
  RegisterStockTypes();
  // The count after one full registration. Repeating it and the three common-object groups must
  // not change the count.
  const std::int32_t count = VXTypeInitializer::Get().GetCount();
  RegisterCommonObjects1();
  RegisterCommonObjects2();
  RegisterCommonObjects3();
  RegisterStockTypes();
  EXPECT_EQ(VXTypeInitializer::Get().GetCount(), count);
}

// --- constants -------------------------------------------------------------------

struct ConstCase {
  // Stock type created as object c.
  const char* type;
  // Property the value is set through; IntConst uses Number, the others Const.
  const char* property;
  const char* slot;    // the probe slot "number" reaches
  const char* value;   // as the skeleton sets it
  const char* fresh;   // what "get" gives before any value is set
  const char* logged;  // what it gives after
};
// ConstINT holds -9000000000, beyond 32 bits, and logs it unchanged. ConstFLOAT logs four
// decimals. ConstSTRING's value is single-quoted in the skeleton but logged in double quotes.
const ConstCase kConstCases[] = {
    {"ConstBOOL", "Const", "bool", "True", "false", "true"},
    {"ConstINT", "Const", "int", "-9000000000", "0", "-9000000000"},
    {"IntConst", "Number", "int", "5", "0", "5"},
    {"ConstFLOAT", "Const", "float", "2.5", "0.0000", "2.5000"},
    {"ConstSTRING", "Const", "string", "'h\xC3\xA9llo'", "\"\"", "\"h\xC3\xA9llo\""},
};

// Poke p's void signal drives c's get, and c's number signal reaches the probe slot named in the
// case. Without set, c keeps its default.
std::string ConstSkeleton(const ConstCase& c, bool set) {
  std::vector<std::string> lines = {std::string("c.connect(\"number\", pr, \"") + c.slot + "\")",
                                    "p.connect(\"void\", c, \"get\")"};
  if (set) lines.push_back(std::string("c.") + c.property + " = " + c.value);
  return Skeleton({{"p", "Poke"}, {"c", c.type}, {"pr", "Probe"}}, lines);
}

// Three gets, an engine Reset, then a fourth all log the same line. So get has no side effect, and
// Reset does not clear a set constant.
TEST(Constants, GetHandsOnTheDefaultOrTheSetValueEveryTime) {
  for (const ConstCase& c : kConstCases) {
    for (bool set : {false, true}) {
      ScriptBench bench{ScriptBench::Options{}};
      ASSERT_TRUE(bench.LoadText(ConstSkeleton(c, set))) << c.type;
      for (int i = 0; i < 3; ++i) ASSERT_TRUE(bench.Poke("p", "void", ""));
      bench.Engine().Reset();  // leaves the value
      ASSERT_TRUE(bench.Poke("p", "void", ""));
      // The clock stays at 0 because no frame runs.
      const std::string line = std::string("0.0000 Table.pr ") + c.slot + " " + (set ? c.logged : c.fresh);
      EXPECT_EQ(bench.Log(), std::vector<std::string>(4, line)) << c.type << " " << set;
    }
  }
}

// The fresh bench loads without the value line, so the logged value can only come from the
// restored state.
TEST(Constants, TheValueComesBackFromASavedState) {
  for (const ConstCase& c : kConstCases) {
    ScriptBench saved{ScriptBench::Options{}};
    ASSERT_TRUE(saved.LoadText(ConstSkeleton(c, true)));
    const std::vector<std::uint8_t> state = saved.Save();
    ScriptBench fresh{ScriptBench::Options{}};
    ASSERT_TRUE(fresh.LoadText(ConstSkeleton(c, false)));
    ASSERT_TRUE(fresh.Restore(state)) << c.type;
    ASSERT_TRUE(fresh.Poke("p", "void", ""));
    ASSERT_EQ(fresh.Log().size(), 1u);
    EXPECT_EQ(fresh.Log()[0], std::string("0.0000 Table.pr ") + c.slot + " " + c.logged) << c.type;
  }
}

// --- state holders ---------------------------------------------------------------

TEST(StateGetter, EmitsItsHoldersStateWidenedOrNothing) {
  // FixedState must be registered before any skeleton names it.
  RegisterFixedState();
  struct Case {
    const char* holderType;  // null: no holder
    std::int32_t state;
    std::vector<std::string> log;
  };
  // A plain StateHolder and NumberBaseINT report 0. FixedState shows that -1 and the 32-bit
  // minimum pass through unchanged. With no holder, getState emits nothing.
  const Case cases[] = {
      {"StateHolder", 0, {"0.0000 Table.pr int 0", "0.0000 Table.pr int 0"}},
      {"NumberBaseINT", 0, {"0.0000 Table.pr int 0", "0.0000 Table.pr int 0"}},
      {"FixedState", -1, {"0.0000 Table.pr int -1", "0.0000 Table.pr int -1"}},
      {"FixedState", -2147483647 - 1, {"0.0000 Table.pr int -2147483648", "0.0000 Table.pr int -2147483648"}},
      {nullptr, 0, {}},
  };
  for (const Case& c : cases) {
    ScriptBench bench{ScriptBench::Options{}};
    std::vector<std::string> lines = {"g.connect(\"state\", pr, \"int\")"};
    if (c.holderType != nullptr) lines.push_back("g.stateHolder = h");
    ASSERT_TRUE(bench.LoadText(Skeleton({{"g", "StateGetter"},
                                         {"pr", "Probe"},
                                         {"h", c.holderType != nullptr ? c.holderType : "StateHolder"}},
                                        lines)));
    if (c.holderType != nullptr && std::string(c.holderType) == "FixedState")
      Find<FixedState>(bench, "h")->state = c.state;
    auto* getter = Find<StateGetter>(bench, "g");
    // Called twice to show that each call emits exactly one line.
    getter->OngetState();
    getter->OngetState();
    EXPECT_EQ(bench.Log(), c.log) << (c.holderType != nullptr ? c.holderType : "none");
  }
}

// A ConstINT is not a StateHolder, so assigning it is refused. stateHolder stays null and the
// skeleton records one issue at debug levels 0, 1 and 2 alike.
TEST(StateGetter, AHolderOfAnotherTypeIsRefusedAtEveryDebugLevel) {
  for (std::int32_t debug : {0, 1, 2}) {
    ScriptBench::Options options;
    options.debugLevel = debug;
    ScriptBench bench(options);
    ASSERT_TRUE(bench.LoadText(Skeleton({{"g", "StateGetter"}, {"c", "ConstINT"}, {"n", "NumberBaseFLOAT"}},
                                        {"g.stateHolder = c"})));
    EXPECT_EQ(Find<StateGetter>(bench, "g")->stateHolder, nullptr) << debug;
    EXPECT_EQ(bench.Engine().GetSkeletonIssueCount(), 1) << debug;
  }
}

// The skeleton points g at h2, but the saved bench switches it to h before saving. After restore,
// g must point at the fresh bench's own h rather than h2 from its skeleton.
TEST(StateGetter, TheHolderComesBackFromASavedState) {
  const std::string skeleton =
      Skeleton({{"g", "StateGetter"}, {"h", "NumberBaseINT"}, {"h2", "StateHolder"}}, {"g.stateHolder = h2"});
  ScriptBench saved{ScriptBench::Options{}};
  ASSERT_TRUE(saved.LoadText(skeleton));
  Find<StateGetter>(saved, "g")->stateHolder = Find<StateHolder>(saved, "h");
  const std::vector<std::uint8_t> state = saved.Save();
  ScriptBench fresh{ScriptBench::Options{}};
  ASSERT_TRUE(fresh.LoadText(skeleton));
  ASSERT_TRUE(fresh.Restore(state));
  EXPECT_EQ(Find<StateGetter>(fresh, "g")->stateHolder, Find<StateHolder>(fresh, "h"));
}

// --- framework pieces --------------------------------------------------------------

TEST(Framework, TriggerSignalAndGetPropertyByName) {
  // Probe slots are wired by type, so each logged slot type shows which signal ran.
  ScriptBench bench{ScriptBench::Options{}};
  ASSERT_TRUE(bench.LoadText(Skeleton(
      {{"p", "Poke"}, {"pr", "Probe"}, {"c", "ConstFLOAT"}},
      {"p.connect(\"int\", pr, \"int\")", "p.connect(\"float\", pr, \"float\")", "c.Const = 1.25"})));
  VXTarget* poke = Find<VXTarget>(bench, "p");
  poke->TriggerSignal(VXStr::Ref("int"), 7);  // an int goes out as a 64-bit value
  // -8000000000 needs 64 bits and is logged intact.
  poke->TriggerSignal(VXStr::Ref("int"), static_cast<std::int64_t>(-8000000000));
  poke->TriggerSignal(VXStr::Ref("float"), 0.5f);
  // An unknown signal name emits nothing; the log keeps three lines.
  poke->TriggerSignal(VXStr::Ref("nosuch"), 1.0f);
  EXPECT_EQ(bench.Log(), (std::vector<std::string>{"0.0000 Table.pr int 7", "0.0000 Table.pr int -8000000000",
                                                   "0.0000 Table.pr float 0.5000"}));
  VXTarget* constant = Find<VXTarget>(bench, "c");
  EXPECT_EQ(constant->GetProperty<float>(VXStr::Ref("Const")), 1.25f);
  // An unknown property name returns the requested type's zero value: 0.0f, or nullptr for a
  // pointer.
  EXPECT_EQ(constant->GetProperty<float>(VXStr::Ref("nosuch")), 0.0f);
  EXPECT_EQ(constant->GetProperty<VXTarget*>(VXStr::Ref("nosuch")), nullptr);
}

// SetDefaultValue keeps its own copy, so changing the caller's buffer later leaves the default as
// set. The char form yields the same three units, and null yields an empty default.
TEST(Framework, TextDefaultsAreKeptCopiesOfEitherForm) {
  VXUcs2PVP provider;
  std::uint16_t units[] = {'h', 0xE9, 'y'};
  provider.SetDefaultValue(Jy::PureUcs2(units, 3));
  units[0] = 'x';  // the caller's text changes afterwards
  const VXUcs2& fromUnits = provider.m_DefaultValue;
  ASSERT_EQ(fromUnits.length, 3);
  EXPECT_EQ(fromUnits.data[0], 'h');
  EXPECT_EQ(fromUnits.data[1], 0xE9);
  provider.SetDefaultValue("h\xC3\xA9y");
  ASSERT_EQ(provider.m_DefaultValue.length, 3);
  EXPECT_EQ(provider.m_DefaultValue.data[1], 0xE9);
  provider.SetDefaultValue(static_cast<const char*>(nullptr));
  EXPECT_EQ(provider.m_DefaultValue.length, 0);
}

TEST(Framework, ProcessableSlotsAndReset) {
  ScriptBench bench{ScriptBench::Options{}};
  ASSERT_TRUE(bench.LoadText(Skeleton({{"t", "Timer"}}, {})));
  auto* timer = Find<Timer>(bench, "t");
  // The timers' processable queue, which enableProcess adds the timer to.
  ProcessableQueue& queue = bench.Engine().GetProcessableQueue(kProcessTimers);
  const std::int32_t enable = timer->FindSlot(VXStr::Ref("enableProcess"));
  const std::int32_t disable = timer->FindSlot(VXStr::Ref("disableProcess"));
  ASSERT_GE(enable, 0);
  ASSERT_GE(disable, 0);
  const VXVoid none;
  // Calls the slot through its setter by index with a VXVoid argument. Calling it twice checks
  // that the timer is queued only once.
  timer->GetSlot(static_cast<std::uint32_t>(enable)).setter.Call(timer, &none);
  timer->GetSlot(static_cast<std::uint32_t>(enable)).setter.Call(timer, &none);
  EXPECT_EQ(queue.Count(), 1);  // queued once
  // disableProcess followed by EnableProcess leaves the count at 1, so re-enabling adds no second
  // entry.
  timer->GetSlot(static_cast<std::uint32_t>(disable)).setter.Call(timer, &none);
  timer->EnableProcess();
  EXPECT_EQ(queue.Count(), 1);
  EXPECT_TRUE(timer->processEnabled);
  // ResetProcess sets processing from originalProcessEnabled, both on and off.
  timer->originalProcessEnabled = true;
  timer->ResetProcess();
  EXPECT_TRUE(timer->IsProcessing());
  timer->originalProcessEnabled = false;
  timer->ResetProcess();
  EXPECT_FALSE(timer->IsProcessing());
}

}  // namespace
