// The text constant and the text variable.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StockTestSupport.h"
#include "vornix/stock/StringObject.h"

using StockTest::Find;
using StockTest::Skeleton;

namespace {

// "setted" goes to probe ps, "changed" to pc, everything else to pr.
std::string StringScript(const char* type, const std::vector<std::string>& extra) {
  std::vector<std::string> lines = {
      "p.connect(\"string\", s, \"set\")",       "p.connect(\"void\", s, \"getAllChars\")",
      "p.connect(\"int\", s, \"getChar\")",      "p.connect(\"bool\", s, \"getLength\")",
      "s.connect(\"setted\", ps, \"string\")",   "s.connect(\"changed\", pc, \"string\")",
      "s.connect(\"char\", pr, \"string\")",     "s.connect(\"length\", pr, \"int\")",
      "s.connect(\"outOfRange\", pr, \"void\")", "s.connect(\"String\", pr, \"string\")",
      "q.connect(\"string\", s, \"add\")",       "q.connect(\"void\", s, \"get\")"};
  // For "StringBase" the whole default list is replaced by just the get slot and the "String"
  // output, so no write or character slot is wired on that type.
  if (std::string(type) == "StringBase")
    lines = {"q.connect(\"void\", s, \"get\")", "s.connect(\"String\", pr, \"string\")"};
  // Extra lines go after the connections, so a property line such as "s.Value = 'kept'" comes last
  // in the script.
  lines.insert(lines.end(), extra.begin(), extra.end());
  return Skeleton(
      {{"p", "Poke"}, {"q", "Poke"}, {"s", type}, {"ps", "Probe"}, {"pc", "Probe"}, {"pr", "Probe"}}, lines);
}

// One poke: which poke object fires, the signal type it sends (which picks the slot through the
// wiring above) and the value as text.
struct Step {
  const char* poke;  // "p" or "q"
  const char* signal;
  const char* value;
};
// One scenario, with the log lines expected from its steps alone.
struct StringCase {
  const char* name;
  const char* initial;  // written by "set" before the steps, or null
  std::vector<Step> steps;
  std::vector<std::string> log;
};

// From the cases, "setted" reports every write, even one that stores the same text or adds
// nothing. "changed" reports only a write that leaves a different text.
TEST(VXString, SlotsReportWritesChangesAndCharacters) {
  const StringCase cases[] = {
      {"set the same text", "ab", {{"p", "string", "ab"}}, {"0.0000 Table.ps string \"ab\""}},
      {"set another text",
       "ab",
       {{"p", "string", "xyz"}},
       {"0.0000 Table.ps string \"xyz\"", "0.0000 Table.pc string \"xyz\""}},
      {"add nothing", "a", {{"q", "string", ""}}, {"0.0000 Table.ps string \"a\""}},
      {"add one unit",
       "a",
       {{"q", "string", "b"}, {"q", "void", ""}},
       {"0.0000 Table.ps string \"ab\"", "0.0000 Table.pc string \"ab\"", "0.0000 Table.pr string \"ab\""}},
      {"characters out of range",
       "abc",
       {{"p", "int", "-1"}, {"p", "int", "3"}, {"p", "int", "2"}},
       {"0.0000 Table.pr void", "0.0000 Table.pr void", "0.0000 Table.pr string \"c\""}},
      {"no character of an empty text",
       nullptr,
       {{"p", "int", "0"}, {"p", "void", ""}},
       {"0.0000 Table.pr void"}},
      {"all characters in order",
       "abc",
       {{"p", "void", ""}},
       {"0.0000 Table.pr string \"a\"", "0.0000 Table.pr string \"b\"", "0.0000 Table.pr string \"c\""}},
      // U+1F600 is a surrogate pair: two units.
      {"length in code units", "x\xF0\x9F\x98\x80", {{"p", "bool", "1"}}, {"0.0000 Table.pr int 3"}},
  };
  for (const StringCase& c : cases) {
    // A fresh bench per case, so no text or log carries over between cases.
    ScriptBench bench{ScriptBench::Options{}};
    ASSERT_TRUE(bench.LoadText(StringScript("String", {}))) << c.name;
    if (c.initial != nullptr) {
      ASSERT_TRUE(bench.Poke("p", "string", c.initial));
    }
    // The log size is taken after the initial write, so that write's "setted" and "changed" lines
    // are left out of the comparison.
    const std::size_t before = bench.Log().size();
    for (const Step& step : c.steps) ASSERT_TRUE(bench.Poke(step.poke, step.signal, step.value)) << c.name;
    // The copy starts at the recorded size; the cast is needed because iterator arithmetic takes a
    // signed difference.
    const std::vector<std::string> log(bench.Log().begin() + static_cast<std::ptrdiff_t>(before),
                                       bench.Log().end());
    EXPECT_EQ(log, c.log) << c.name;
  }
}

// The counter sees every "setted" and forwards into "add" only when its limit is reached.
TEST(VXString, ChangedComparesAfterTheWriteReceiversRan) {
  // "setted" feeds the text back into "add": the nested write doubles it, so
  // the outer write sees a change even though it stored the same text.
  ScriptBench bench{ScriptBench::Options{}};
  ASSERT_TRUE(bench.LoadText(
      Skeleton({{"p", "Poke"}, {"s", "String"}, {"c", "CounterFilterSTRING"}, {"pr", "Probe"}},
               {"p.connect(\"string\", s, \"set\")", "s.connect(\"setted\", c, \"input\")", "c.limit = 2",
                "c.connect(\"true\", s, \"add\")", "s.connect(\"changed\", pr, \"string\")"})));
  // First write: empty to "ab" is a change, and the counter has seen one input.
  ASSERT_TRUE(bench.Poke("p", "string", "ab"));
  // Second write of the same "ab": the counter forwards it, and "add" runs inside this write's
  // receivers.
  ASSERT_TRUE(bench.Poke("p", "string", "ab"));
  // The counter passes only its second input (the first write reports its
  // change plainly): the nested "add" writes "abab" and reports the change,
  // then the outer "set" of the unchanged "ab" reports it as well.
  EXPECT_EQ(bench.Log(),
            (std::vector<std::string>{"0.0000 Table.pr string \"ab\"", "0.0000 Table.pr string \"abab\"",
                                      "0.0000 Table.pr string \"abab\""}));
}

// Each "char" from getChar is appended to b. The test checks that b still holds those characters
// after a's text is replaced.
TEST(VXString, ACharacterKeptByAnotherStringOutlivesTheSource) {
  ScriptBench bench{ScriptBench::Options{}};
  ASSERT_TRUE(
      bench.LoadText(Skeleton({{"p", "Poke"}, {"a", "String"}, {"b", "String"}, {"pr", "Probe"}},
                              {"p.connect(\"string\", a, \"set\")", "p.connect(\"int\", a, \"getChar\")",
                               "a.connect(\"char\", b, \"add\")", "p.connect(\"void\", b, \"get\")",
                               "b.connect(\"String\", pr, \"string\")"})));
  ASSERT_TRUE(bench.Poke("p", "string", "hello"));
  // Index 1 of "hello" gives "e" and index 4 gives "o", so b holds "eo".
  ASSERT_TRUE(bench.Poke("p", "int", "1"));
  ASSERT_TRUE(bench.Poke("p", "int", "4"));
  // Only "char" is wired into b, so this new text never reaches b.
  ASSERT_TRUE(bench.Poke("p", "string", "overwritten"));  // frees the first text
  // A "void" poke reaches only b's get here, and get reports b's whole text.
  ASSERT_TRUE(bench.Poke("p", "void", ""));
  EXPECT_EQ(bench.Log(), std::vector<std::string>{"0.0000 Table.pr string \"eo\""});
}

TEST(VXString, AResetEmptiesAStringButNotAStringBase) {
  // The table's start resets too: a "String" starts empty whatever its
  // "Value", and setting "Value" signals nothing.
  for (const char* type : {"String", "StringBase"}) {
    // The same script is loaded for both types; only the expectations differ.
    const bool isBase = std::string(type) == "StringBase";
    ScriptBench bench{ScriptBench::Options{}};
    ASSERT_TRUE(bench.LoadText(StringScript(type, {"s.Value = 'kept'"})));
    // Loading, with its start reset and the "Value" line, must not signal anything.
    EXPECT_TRUE(bench.Log().empty());
    EXPECT_EQ(StockTest::Units(Find<VXStringBase>(bench, "s")->Get()), isBase ? u"kept" : u"") << type;
    if (!isBase) {
      // Only a "String" has a set slot wired, so only it is refilled before the reset.
      ASSERT_TRUE(bench.Poke("p", "string", "kept"));
      EXPECT_EQ(StockTest::Units(Find<VXStringBase>(bench, "s")->Get()), u"kept");
    }
    // Reset after the text was written: "String" empties again and "StringBase" still holds
    // "kept".
    bench.Engine().Reset();
    const std::size_t before = bench.Log().size();
    // The "q" void poke reaches get, which reports the text through "String" to pr.
    ASSERT_TRUE(bench.Poke("q", "void", ""));
    const std::vector<std::string> log(bench.Log().begin() + static_cast<std::ptrdiff_t>(before),
                                       bench.Log().end());
    EXPECT_EQ(log, std::vector<std::string>{isBase ? "0.0000 Table.pr string \"kept\""
                                                   : "0.0000 Table.pr string \"\""})
        << type;
  }
}

TEST(VXString, TheTextComesBackFromASavedStateWithoutSignals) {
  const std::string script = StringScript("String", {});
  ScriptBench saved{ScriptBench::Options{}};
  ASSERT_TRUE(saved.LoadText(script));
  // The text has a multi-byte UTF-8 character, so the saved text must keep more than plain ASCII.
  ASSERT_TRUE(saved.Poke("p", "string", "h\xC3\xA9"));
  const std::vector<std::uint8_t> state = saved.Save();
  ScriptBench fresh{ScriptBench::Options{}};
  ASSERT_TRUE(fresh.LoadText(script));
  // Restore is applied to a freshly loaded bench with the same script, so the objects match the
  // saved state.
  ASSERT_TRUE(fresh.Restore(state));
  // Restoring puts the text back without a "setted" or "changed" report.
  EXPECT_TRUE(fresh.Log().empty());
  // Only the get slot shows that the text came back.
  ASSERT_TRUE(fresh.Poke("q", "void", ""));
  EXPECT_EQ(fresh.Log(), std::vector<std::string>{"0.0000 Table.pr string \"h\xC3\xA9\""});
}

}  // namespace
