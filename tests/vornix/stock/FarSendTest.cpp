// Far senders and receivers: enrolment in the engine's order, one copy of
// the value for every receiver, links that later writes do not change, and
// which link is saved.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StockTestSupport.h"
#include "vornix/stock/FarSend.h"
#include "vornix/stock/StockObjects.h"

using StockTest::Find;
using StockTest::Skeleton;

namespace {

// Three receivers name s as their sender and are served in declaration order: out, then out2, then
// out3. Each one gets the poked value in its family's probe format.
TEST(FarSend, EveryFamilyReachesItsReceiversInEnrolmentOrder) {
  const struct {
    const char* family;
    const char* value;  // poked and probed under this value type
    const char* poked;
    const char* received;
  } cases[] = {
      {"VOID", "void", "", ""},
      {"BOOL", "bool", "true", " true"},
      {"INT", "int", "42", " 42"},
      {"FLOAT", "float", "2.5", " 2.5000"},
      {"STRING", "string", "hi", " \"hi\""},
  };
  for (const auto& c : cases) {
    const std::string sender = std::string("FarSend") + c.family;
    const std::string receiver = std::string("FarReceiver") + c.family;
    const std::string v = c.value;
    ScriptBench bench{ScriptBench::Options{}};
    ASSERT_TRUE(bench.LoadText(
        Skeleton({{"p", "Poke"},
                  {"s", sender},
                  {"a", receiver},
                  {"b", receiver},
                  {"c", receiver},
                  {"out", "Probe"},
                  {"out2", "Probe"},
                  {"out3", "Probe"}},
                 {"p.connect(\"" + v + "\", s, \"Send\")", "a.Sender = s", "b.Sender = s", "c.Sender = s",
                  "a.connect(\"Receive\", out, \"" + v + "\")", "b.connect(\"Receive\", out2, \"" + v + "\")",
                  "c.connect(\"Receive\", out3, \"" + v + "\")"})))
        << c.family;
    ASSERT_TRUE(bench.Poke("p", c.value, c.poked));
    // For VOID the received text is empty, so each line reads just "out void".
    const std::string tail = v + c.received;
    EXPECT_EQ(StockTest::Events(bench),
              (std::vector<std::string>{"out " + tail, "out2 " + tail, "out3 " + tail}))
        << c.family;
  }
}

// a's handler writes a new text into the source while b and c wait: they
// still get the text as it was sent. Each receiver's handlers run before the
// next receiver is served.
TEST(FarSend, AHandlerChangingTheSourceDoesNotChangeWhatTheOthersReceive) {
  // text is set to "go" and then read, and its String signal sends through s. a's handler logs
  // through ra and then appends to text. b and c are served afterwards, yet both still receive
  // "go".
  ScriptBench bench{ScriptBench::Options{}};
  ASSERT_TRUE(bench.LoadText(
      Skeleton({{"p", "Poke"},
                {"text", "String"},
                {"s", "FarSendSTRING"},
                {"a", "FarReceiverSTRING"},
                {"b", "FarReceiverSTRING"},
                {"c", "FarReceiverSTRING"},
                {"ra", "ReplicatorSTRING"},
                {"out", "Probe"},
                {"out2", "Probe"},
                {"out3", "Probe"}},
               {"p.connect(\"string\", text, \"set\")", "p.connect(\"void\", text, \"get\")",
                "text.connect(\"String\", s, \"Send\")", "a.Sender = s", "b.Sender = s", "c.Sender = s",
                "a.connect(\"Receive\", ra, \"input\")", "ra.connect(\"Signal1\", out, \"string\")",
                "ra.connect(\"Signal2\", text, \"add\")", "b.connect(\"Receive\", out2, \"string\")",
                "c.connect(\"Receive\", out3, \"string\")"})));
  ASSERT_TRUE(bench.Poke("p", "string", "go"));
  ASSERT_TRUE(bench.Poke("p", "void", ""));
  EXPECT_EQ(StockTest::Events(bench),
            (std::vector<std::string>{"out string \"go\"", "out2 string \"go\"", "out3 string \"go\""}));
}

TEST(FarSend, TheLinkIsMadeOnceAtInitialisation) {
  ScriptBench bench{ScriptBench::Options{}};
  ASSERT_TRUE(bench.LoadText(
      Skeleton({{"p", "Poke"},
                {"p2", "Poke"},
                {"p3", "Poke"},
                {"s1", "FarSendINT"},
                {"s2", "FarSendINT"},
                {"lonely", "FarSendINT"},
                {"a", "FarReceiverINT"},
                {"none", "FarReceiverINT"},
                {"out", "Probe"},
                {"out2", "Probe"}},
               {"p.connect(\"int\", s1, \"Send\")", "p2.connect(\"int\", s2, \"Send\")",
                "p3.connect(\"int\", lonely, \"Send\")", "a.Sender = s1",
                "a.connect(\"Receive\", out, \"int\")", "none.connect(\"Receive\", out2, \"int\")"})));
  // Repointing a's Sender after loading has no effect on enrolment. a stays with s1, s2 gains no
  // receivers, and the poke on s2 reaches nobody.
  auto* a = Find<FarReceiverINT>(bench, "a");
  a->sender = Find<FarSendINT>(bench, "s2");
  ASSERT_TRUE(bench.Poke("p", "int", "7"));
  ASSERT_TRUE(bench.Poke("p2", "int", "8"));
  ASSERT_TRUE(bench.Poke("p3", "int", "9"));
  // Only a's probe logs. lonely has no receiver, and "none" names no sender, so it gets nothing.
  EXPECT_EQ(StockTest::Events(bench), std::vector<std::string>{"out int 7"});
  EXPECT_EQ(Find<FarSendINT>(bench, "s2")->receivers.count, 0);
  EXPECT_EQ(Find<FarSendINT>(bench, "lonely")->receivers.count, 0);
}

TEST(FarSend, OnlyTheFloatReceiversLinkIsSaved) {
  // For each family a linked pair is saved, then restored into a fresh pair that has no link.
  const struct {
    const char* family;
    bool saved;
  } cases[] = {{"VOID", false}, {"BOOL", false}, {"INT", false}, {"FLOAT", true}, {"STRING", false}};
  for (const auto& c : cases) {
    const std::string sender = std::string("FarSend") + c.family;
    const std::string receiver = std::string("FarReceiver") + c.family;
    ScriptBench saved{ScriptBench::Options{}};
    ASSERT_TRUE(saved.LoadText(Skeleton({{"s", sender}, {"r", receiver}}, {"r.Sender = s"})));
    const std::vector<std::uint8_t> state = saved.Save();
    ScriptBench fresh{ScriptBench::Options{}};
    ASSERT_TRUE(fresh.LoadText(Skeleton({{"s", sender}, {"r", receiver}}, {})));
    ASSERT_TRUE(fresh.Restore(state));
    VXTarget* r = Find<VXTarget>(fresh, "r");
    // Reads the receiver's "Sender" property to see whether the restore brought back the link.
    const bool linked = r->GetProperty<VXTarget*>(VXStr::Ref("Sender")) != nullptr;
    // Only the FLOAT receiver's Sender comes back from the saved state.
    EXPECT_EQ(linked, c.saved) << c.family;
    // A loaded link does not enrol.
    EXPECT_EQ(Find<FarSendBase>(fresh, "s")->receivers.count, 0) << c.family;
  }
}

}  // namespace
