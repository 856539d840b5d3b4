// A table's moving parts on the bench: a timer's alarm sets an
// interpolator's goal, whose position swings a lamp level through a sinus
// box, while a dial counts round clockwise. Saved mid-motion and reloaded,
// the rest of the trace is that of the uninterrupted run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StockTestSupport.h"
#include "tools/bvx/BvxWriter.h"

using StockTest::Skeleton;

namespace {

const std::string& MovingParts() {
  static const std::string text =
      Skeleton({{"p", "Poke"},
                {"t", "Timer"},
                {"c", "ConstFLOAT"},
                {"i", "Interpolator"},
                {"s", "SinusBox"},
                {"lamp", "Probe"},
                {"arrived", "Probe"},
                {"d", "InterpolatorNG"},
                {"dial", "Probe"}},
               {"c.Const = 1.5", "i.startingDeltaPerFrame = 0.05", "i.smoothStop = True", "s.input_scale = 2",
                "s.output_scale = 0.5", "s.output_offset = 0.5", "d.Metric = \"CircularCW\"",
                "d.range_max = 360", "d.startingPosition = 350", "d.startingDeltaPerFrame = 2",
                "p.connect(\"float\", t, \"setAlarmDelta\")", "t.connect(\"alarm\", c, \"get\")",
                "c.connect(\"number\", i, \"setGoal\")", "i.connect(\"position\", s, \"sin\")",
                "s.connect(\"output\", lamp, \"float\")", "i.connect(\"goalReached\", arrived, \"void\")",
                "p.connect(\"void\", d, \"countUp\")", "d.connect(\"position\", dial, \"float\")"});
  return text;
}

constexpr float kDt = 1.0f / 60.0f;
constexpr int kFrames = 150;
// The dial starts after the alarm: a loaded state queues the two in the
// table's order, so the trace matches when they started in that order.
constexpr int kDialStart = 20;

void RunFrames(ScriptBench& bench, int from, int to) {
  for (int frame = from; frame < to; ++frame) {
    if (frame == 1) {
      ASSERT_TRUE(bench.Poke("Table.p", "float", "0.2"));
    }
    if (frame == kDialStart) {
      ASSERT_TRUE(bench.Poke("Table.p", "void", ""));
    }
    bench.Frame(kDt);
  }
}

std::vector<std::string> Uninterrupted() {
  ScriptBench bench{ScriptBench::Options{}};
  EXPECT_TRUE(bench.LoadText(MovingParts()));
  RunFrames(bench, 0, kFrames);
  return bench.Log();
}

std::vector<std::string> Of(const std::vector<std::string>& log, const std::string& probe) {
  std::vector<std::string> lines;
  for (const std::string& line : log) {
    if (line.find(" Table." + probe + " ") != std::string::npos)
      lines.push_back(line.substr(line.rfind(' ') + 1));
  }
  return lines;
}

TEST(MovingParts, TheLampSwingsToItsLevelAndTheDialWraps) {
  const std::vector<std::string> log = Uninterrupted();
  const std::vector<std::string> lamp = Of(log, "lamp");
  ASSERT_GT(lamp.size(), 20u);
  // 0.5 + 0.5 sin(2 × 1.5) at arrival; eased, so the first steps are small.
  EXPECT_EQ(lamp.back(), "0.5706");
  EXPECT_EQ(lamp.front(), "0.5016");  // 0.5 + 0.5 sin(2 × 0.05 / 31)
  EXPECT_EQ(Of(log, "arrived").size(), 1u);
  const std::vector<std::string> dial = Of(log, "dial");
  ASSERT_EQ(dial.size(), static_cast<std::size_t>(kFrames - kDialStart));
  EXPECT_EQ(dial[0], "352.0000");
  EXPECT_EQ(dial[4], "0.0000");  // 360 wraps to the start
  EXPECT_EQ(dial[5], "2.0000");
}

TEST(MovingParts, TheBinarySkeletonGivesTheSameTrace) {
  std::vector<std::uint8_t> binary;
  std::string error;
  RegisterBenchTypes();
  ASSERT_TRUE(BvxTool::WriteBvx(MovingParts(), binary, error)) << error;
  ScriptBench bench{ScriptBench::Options{}};
  ASSERT_TRUE(bench.LoadBinary(binary));
  RunFrames(bench, 0, kFrames);
  EXPECT_EQ(bench.Log(), Uninterrupted());
}

TEST(MovingParts, SavedMidMotionAndReloadedTheTraceGoesOn) {
  const std::vector<std::string> expected = Uninterrupted();
  for (int saveAt : {2, 10, 17, 25, 40, 120}) {
    for (bool freshEngine : {true, false}) {
      ScriptBench first{ScriptBench::Options{}};
      ASSERT_TRUE(first.LoadText(MovingParts()));
      RunFrames(first, 0, saveAt);
      const std::vector<std::uint8_t> state = first.Save();
      std::vector<std::string> log = first.Log();
      if (freshEngine) {
        ScriptBench second{ScriptBench::Options{}};
        ASSERT_TRUE(second.LoadText(MovingParts()));
        ASSERT_TRUE(second.Restore(state));
        RunFrames(second, saveAt, kFrames);
        log.insert(log.end(), second.Log().begin(), second.Log().end());
      } else {
        const std::size_t kept = log.size();
        RunFrames(first, saveAt, saveAt + 9);
        ASSERT_TRUE(first.Restore(state));
        const std::size_t extra = first.Log().size() - kept;
        RunFrames(first, saveAt, kFrames);
        log.insert(log.end(), first.Log().begin() + static_cast<std::ptrdiff_t>(kept + extra),
                   first.Log().end());
      }
      EXPECT_EQ(log, expected) << saveAt << " fresh " << freshEngine;
    }
  }
}

}  // namespace
