// Replicators and the start signal: output order, one copy of the input per
// pass, nested passes, and the game start over every start signal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StockTestSupport.h"
#include "vornix/stock/Replicators.h"

using StockTest::Call;
using StockTest::Events;
using StockTest::Find;
using StockTest::Skeleton;

namespace {

using Log = std::vector<std::string>;

// Sends its text on "fire" and replaces it on "change": a source whose value
// a receiver changes while the replicator is still passing it on.
class TextSource : public VXTargetClass<TextSource, VXTarget> {
 public:
  // The value Fire raises. Change overwrites it, so a receiver can alter it while a replicator is
  // still passing the earlier value on.
  VXUcs2 text;
  // Holds the signal index that the type builder returns. It stays -1 until DescribeType has run,
  // and Fire raises by this number.
  static inline std::int32_t sText = -1;
  static void DescribeType(VXTypeBuilder<TextSource>& type) {
    type.Name("TextSource");
    type.Slot<&TextSource::Fire>("fire");
    type.Slot<&TextSource::Change>("change");
    sText = type.Signal<VXUcs2>("text");
  }
  void Fire() { Raise(sText, text); }
  void Change() { text.Set("changed"); }
};
// Only the test that loads TextSource calls this registration, and it does so before its bench
// loads the skeleton.
VX_DEFINE_TYPE_REGISTRATION(RegisterTextSource, TextSource)

TEST(Replicators, OutputsRunInNumberOrderWhateverTheWiringOrder) {
  ScriptBench bench{ScriptBench::Options{}};
  // The connections are written Signal32, Signal3, Signal1, the reverse of number order, so the
  // expected log can only pass if delivery follows output numbers.
  ASSERT_TRUE(
      bench.LoadText(Skeleton({{"r", "ReplicatorINT"}, {"s1", "Probe"}, {"s3", "Probe"}, {"s32", "Probe"}},
                              {"r.connect(\"Signal32\", s32, \"int\")", "r.connect(\"Signal3\", s3, \"int\")",
                               "r.connect(\"Signal1\", s1, \"int\")"})));
  Call(Find<VXTarget>(bench, "r"), "input", std::int64_t{5});
  EXPECT_EQ(Events(bench), (Log{"s1 int 5", "s3 int 5", "s32 int 5"}));
}

// Output names start at 1 while indexes start at 0, so Signal1 is index 0 and Signal32 is index
// 31. FindSignal returns a negative number for Signal0 and Signal33.
TEST(Replicators, EachTypeHasThirtyTwoOutputsOfItsValueType) {
  struct Case {
    const char* type;
    const char* valueType;
  };
  const Case cases[] = {{"ReplicatorVOID", "void"},
                        {"ReplicatorBOOL", "bool"},
                        {"ReplicatorINT", "Jy::s64"},
                        {"ReplicatorFLOAT", "float"},
                        {"ReplicatorSTRING", "VXUcs2"}};
  for (const Case& c : cases) {
    // Each case builds a fresh bench, so objects of one replicator type never share an engine with
    // the next.
    ScriptBench bench{ScriptBench::Options{}};
    ASSERT_TRUE(bench.LoadText(Skeleton({{"r", c.type}}, {})));
    VXTarget* r = Find<VXTarget>(bench, "r");
    EXPECT_EQ(r->GetSignalCount(), 32) << c.type;
    EXPECT_EQ(r->FindSignal(VXStr::Ref("Signal1")), 0) << c.type;
    EXPECT_EQ(r->FindSignal(VXStr::Ref("Signal32")), 31) << c.type;
    EXPECT_LT(r->FindSignal(VXStr::Ref("Signal0")), 0) << c.type;
    EXPECT_LT(r->FindSignal(VXStr::Ref("Signal33")), 0) << c.type;
    EXPECT_EQ(StockTest::Text(r->GetSignal(31).valueType), c.valueType);
    // A missing slot gives a negative index, so the ASSERT must pass before the unsigned cast
    // below.
    const std::int32_t input = r->FindSlot(VXStr::Ref("input"));
    ASSERT_GE(input, 0);
    EXPECT_EQ(StockTest::Text(r->GetSlot(static_cast<std::uint32_t>(input)).valueType), c.valueType);
  }
}

TEST(Replicators, AStringOutputKeepsTheTextThatArrived) {
  RegisterTextSource();
  ScriptBench bench{ScriptBench::Options{}};
  ASSERT_TRUE(bench.LoadText(
      Skeleton({{"src", "TextSource"}, {"r", "ReplicatorSTRING"}, {"pr", "Probe"}},
               {"src.connect(\"text\", r, \"input\")", "r.connect(\"Signal1\", src, \"change\")",
                "r.connect(\"Signal2\", pr, \"string\")"})));
  auto* source = Find<TextSource>(bench, "src");
  source->text.Set("arrived");
  source->Fire();
  EXPECT_EQ(Events(bench), (Log{"pr string \"arrived\""}));
}

TEST(Replicators, AReceiverFeedingTheReplicatorRunsANestedPassFirst) {
  // Signal1 raises a number from 0 to its Max 1, whose change feeds the
  // replicator again; the nested pass finds the number at Max.
  ScriptBench bench{ScriptBench::Options{}};
  ASSERT_TRUE(bench.LoadText(Skeleton(
      {{"p", "Poke"}, {"r", "ReplicatorINT"}, {"n", "IntRangedNumber"}, {"a", "Probe"}, {"b", "Probe"}},
      {"n.Max = 1", "n.Number = 0", "p.connect(\"int\", r, \"input\")", "r.connect(\"Signal1\", n, \"inc1\")",
       "n.connect(\"changed\", r, \"input\")", "r.connect(\"Signal2\", a, \"int\")",
       "r.connect(\"Signal32\", b, \"int\")"})));
  // Trace: 7 enters and Signal1 raises n from 0 to 1. n's change feeds 1 back into r, and that
  // whole pass logs a and b with 1. The outer pass then resumes and delivers 7. Only one nested
  // pass appears in the log.
  ASSERT_TRUE(bench.Poke("p", "int", "7"));
  EXPECT_EQ(Events(bench), (Log{"a int 1", "b int 1", "a int 7", "b int 7"}));
}

TEST(Replicators, AVoidReplicatorPassesNoValue) {
  ScriptBench bench{ScriptBench::Options{}};
  ASSERT_TRUE(
      bench.LoadText(Skeleton({{"p", "Poke"}, {"r", "ReplicatorVOID"}, {"pr", "Probe"}},
                              {"p.connect(\"void\", r, \"input\")", "r.connect(\"Signal2\", pr, \"void\")",
                               "r.connect(\"Signal5\", pr, \"int\")"})));
  ASSERT_TRUE(bench.Poke("p", "void", ""));
  EXPECT_EQ(Events(bench), (Log{"pr void", "pr int 0"}));
}

TEST(StartSignal, EveryStartSignalFiresInCreationOrderAtEachGameStart) {
  ScriptBench bench{ScriptBench::Options{}};
  // The objects are created z first and a second, while the connection lines name a first. The log
  // order pr, ps therefore follows creation order.
  ASSERT_TRUE(
      bench.LoadText(Skeleton({{"z", "StartSignal"}, {"pr", "Probe"}, {"a", "StartSignal"}, {"ps", "Probe"}},
                              {"a.connect(\"Start\", ps, \"void\")", "z.connect(\"Start\", pr, \"void\")"})));
  EXPECT_TRUE(Events(bench).empty());  // loading and reset do not start a game
  // Each call stands for one game start, and each one fires every start signal once.
  StartSignal::StartAll(bench.Engine());
  StartSignal::StartAll(bench.Engine());
  EXPECT_EQ(Events(bench), (Log{"pr void", "ps void", "pr void", "ps void"}));
}

}  // namespace
