// Stock objects wired into a small table script and run on the bench: the
// log of an uninterrupted run against runs saved and reloaded halfway.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StockTestSupport.h"
#include "tools/bvx/BvxWriter.h"
#include "vornix/stock/Timer.h"

using StockTest::Skeleton;

namespace {

// A poke arms the timer, whose alarm makes the constant speak; a second poke
// reads a number base through a state getter, and a stopper reports.
const std::string& TableScript() {
  static const std::string text =
      Skeleton({{"p", "Poke"},
                {"t", "Timer"},
                {"c", "ConstINT"},
                {"pr", "Probe"},
                {"g", "StateGetter"},
                {"n", "NumberBaseINT"},
                {"s", "Stopper"},
                {"t2", "Timer"},
                {"f", "ConstFLOAT"}},
               {"c.Const = 42", "g.stateHolder = n", "f.Const = 0.5", "t2.skipHotseat = True",
                "p.connect(\"float\", t, \"setAlarmDelta\")", "t.connect(\"alarm\", c, \"get\")",
                "c.connect(\"number\", pr, \"int\")", "p.connect(\"void\", g, \"getState\")",
                "g.connect(\"state\", pr, \"int\")", "p.connect(\"bool\", s, \"start\")",
                "p.connect(\"int\", s, \"getTime\")", "s.connect(\"time\", pr, \"float\")",
                "t2.connect(\"alarm\", f, \"get\")", "f.connect(\"number\", pr, \"float\")"});
  return text;
}

using StockTest::PokeAt;
const std::vector<PokeAt> kPokes = {
    {2, "float", "1.5"}, {3, "bool", ""},    {5, "void", ""},
    {30, "int", ""},     {31, "float", "0"}, {40, "int", ""},
};
constexpr float kDt = 0.1f;
constexpr int kFrames = 60;

void RunFrames(ScriptBench& bench, int from, int to) {
  StockTest::RunPokedFrames(bench, kPokes, from, to, kDt);
}

std::vector<std::string> Uninterrupted(const ScriptBench::Options& options) {
  ScriptBench bench(options);
  EXPECT_TRUE(bench.LoadText(TableScript()));
  RunFrames(bench, 0, kFrames);
  return bench.Log();
}

TEST(Wiring, TheTimerFiresTheConstantIntoTheLogAtItsClock) {
  const std::vector<std::string> log = Uninterrupted(ScriptBench::Options{});
  // Armed at 0.2 for 1.5 s: the first pass past 1.7 (the clock sums 0.1 s
  // steps, a little above 1.7 by then).
  ASSERT_GE(log.size(), 4u);
  EXPECT_EQ(log[0].substr(7), "Table.pr int 0");         // the getter, before frame 5
  EXPECT_EQ(log[1], "1.7000 Table.pr int 42");           // the alarm
  EXPECT_EQ(log[2].substr(7), "Table.pr float 2.7000");  // stopper started at 0.4, read before frame 30
  EXPECT_EQ(log[3].substr(0, 6), "3.2000");              // armed with 0 before frame 31 (clock 3.1)
}

TEST(Wiring, TheBinarySkeletonGivesTheSameLog) {
  std::vector<std::uint8_t> binary;
  std::string error;
  RegisterBenchTypes();
  ASSERT_TRUE(BvxTool::WriteBvx(TableScript(), binary, error)) << error;
  ScriptBench bench{ScriptBench::Options{}};
  ASSERT_TRUE(bench.LoadBinary(binary));
  RunFrames(bench, 0, kFrames);
  EXPECT_EQ(bench.Log(), Uninterrupted(ScriptBench::Options{}));
}

// Saved at a frame and continued from the state: in the same engine (as the
// per-player saves do) or in a fresh one from the same skeleton, with the
// hot-seat flag on or off; the log is that of the uninterrupted run.
TEST(Wiring, ARunSavedAndReloadedHalfwayLogsAsAnUninterruptedOne) {
  struct Case {
    int saveAt;
    bool freshEngine;
    bool hotseat;
  };
  const Case cases[] = {
      {10, true, false}, {10, false, false}, {16, true, false}, {35, true, false},
      {10, true, true},  {16, false, true},  {0, true, false},  {59, false, false},
  };
  for (const Case& c : cases) {
    ScriptBench::Options options;
    options.hotseat = c.hotseat;
    const std::vector<std::string> expected = Uninterrupted(options);
    ScriptBench first(options);
    ASSERT_TRUE(first.LoadText(TableScript()));
    RunFrames(first, 0, c.saveAt);
    const std::vector<std::uint8_t> state = first.Save();
    std::vector<std::string> log = first.Log();
    if (c.freshEngine) {
      ScriptBench second(options);
      ASSERT_TRUE(second.LoadText(TableScript()));
      ASSERT_TRUE(second.Restore(state));
      RunFrames(second, c.saveAt, kFrames);
      log.insert(log.end(), second.Log().begin(), second.Log().end());
    } else {
      // Frames run on past the save before the state comes back.
      const std::size_t kept = first.Log().size();
      RunFrames(first, c.saveAt, c.saveAt + 7);
      ASSERT_TRUE(first.Restore(state));
      const std::size_t extra = first.Log().size() - kept;
      RunFrames(first, c.saveAt, kFrames);
      log.assign(first.Log().begin(), first.Log().begin() + static_cast<std::ptrdiff_t>(kept));
      log.insert(log.end(), first.Log().begin() + static_cast<std::ptrdiff_t>(kept + extra),
                 first.Log().end());
    }
    EXPECT_EQ(log, expected) << c.saveAt << " fresh " << c.freshEngine << " hotseat " << c.hotseat;
  }
}

TEST(Wiring, AHotseatStateLeavesOutTheTimerThatSkipsIt) {
  // t2 (skipHotseat) is armed before the save; a hot-seat state does not
  // carry it, so in a fresh engine it stays idle.
  for (bool hotseat : {false, true}) {
    ScriptBench::Options options;
    options.hotseat = hotseat;
    ScriptBench first(options);
    ASSERT_TRUE(first.LoadText(TableScript()));
    StockTest::Find<Timer>(first, "t2")->OnsetAlarmDelta(2.0f);
    first.Frame(kDt);
    const std::vector<std::uint8_t> state = first.Save();
    ScriptBench second(options);
    ASSERT_TRUE(second.LoadText(TableScript()));
    ASSERT_TRUE(second.Restore(state));
    for (int i = 0; i < 40; ++i) second.Frame(kDt);
    EXPECT_EQ(second.Log().size(), hotseat ? 0u : 1u) << hotseat;
  }
}

}  // namespace
