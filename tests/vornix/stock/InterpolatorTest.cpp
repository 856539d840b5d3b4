// The interpolator: its frames at 60 and 30 frames a second, easing, the
// checks after outside changes, reset and the hot-seat saving rule.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "StockTestSupport.h"
#include "vornix/stock/Interpolator.h"
#include "vornix/stock/SinusBox.h"

using StockTest::Find;
using StockTest::Skeleton;

namespace {

// Pokes drive the slots: float setGoal, int setPosition (as a float from the
// constant box would), void setMaxDeltaPerFrame through a constant.
std::string InterpolatorSkeleton(const std::vector<std::string>& extra) {
  std::vector<std::string> lines = {
      "p.connect(\"float\", i, \"setGoal\")", "i.connect(\"position\", pr, \"float\")",
      "i.connect(\"goalReached\", gr, \"void\")", "i.startingDeltaPerFrame = 0.1"};
  lines.insert(lines.end(), extra.begin(), extra.end());
  return Skeleton({{"p", "Poke"}, {"i", "Interpolator"}, {"pr", "Probe"}, {"gr", "Probe"}}, lines);
}

std::vector<std::string> RunFrames(ScriptBench& bench, int frames, float dt) {
  for (int f = 0; f < frames; ++f) bench.Frame(dt);
  return bench.Log();
}

std::string Line(float clock, const char* probe, const char* slot, const char* value) {
  char text[96];
  std::snprintf(text, sizeof text, "%.4f Table.%s %s%s%s", static_cast<double>(clock), probe, slot,
                *value != '\0' ? " " : "", value);
  return text;
}

TEST(Interpolator, ArrivesAtTheTenthFrameAt60HzAndTheFifthAt30) {
  for (int rate : {60, 30}) {
    const float dt = 1.0f / static_cast<float>(rate);
    ScriptBench bench{ScriptBench::Options{}};
    ASSERT_TRUE(bench.LoadText(InterpolatorSkeleton({})));
    auto* interpolator = Find<Interpolator>(bench, "i");
    ASSERT_TRUE(bench.Poke("p", "float", "1"));
    EXPECT_TRUE(interpolator->IsProcessing());
    const std::vector<std::string> log = RunFrames(bench, 20, dt);
    const int arrival = rate == 60 ? 10 : 5;
    const float step = rate == 60 ? 0.1f : 0.2f;
    std::vector<std::string> expected;
    float clock = 0.0f;
    for (int f = 1; f <= arrival; ++f) {
      clock += dt;
      char value[16];
      std::snprintf(value, sizeof value, "%.4f", static_cast<double>(step * static_cast<float>(f)));
      expected.push_back(Line(clock, "pr", "float", value));
    }
    // The last step lands within the tolerance; arrival snaps to the goal
    // (a second report only when the sum was not exactly 1).
    if (log.size() == expected.size() + 2) expected.push_back(Line(clock, "pr", "float", "1.0000"));
    expected.push_back(Line(clock, "gr", "void", ""));
    EXPECT_EQ(log, expected) << rate;
    EXPECT_EQ(interpolator->position, 1.0f);
    EXPECT_FALSE(interpolator->IsProcessing());
  }
}

TEST(Interpolator, SmoothStopEasesInThenHalvesTheRest) {
  ScriptBench bench{ScriptBench::Options{}};
  ASSERT_TRUE(bench.LoadText(InterpolatorSkeleton({"i.smoothStop = True"})));
  auto* interpolator = Find<Interpolator>(bench, "i");
  interpolator->OnsetGoal(1.0f);
  bench.Frame(1.0f / 60.0f);
  EXPECT_FLOAT_EQ(interpolator->position, 0.1f / 31.0f);
  EXPECT_FLOAT_EQ(interpolator->lastDelta, 0.1f / 31.0f);
  // Run on until the remaining distance is below one step, then each frame
  // halves it.
  int frames = 1;
  while (1.0f - interpolator->position >= 0.1f && frames < 1000) {
    bench.Frame(1.0f / 60.0f);
    ++frames;
  }
  ASSERT_LT(frames, 1000);
  float left = 1.0f - interpolator->position;
  while (interpolator->IsProcessing()) {
    bench.Frame(1.0f / 60.0f);
    const float now = 1.0f - interpolator->position;
    if (interpolator->IsProcessing()) {
      EXPECT_NEAR(now, left * 0.5f, 1e-6f);
    }
    left = now;
  }
  EXPECT_EQ(interpolator->position, 1.0f);
  EXPECT_EQ(interpolator->lastDelta, 0.0f);
  EXPECT_EQ(bench.Log().back(), Line(bench.Engine().GetGameClock(), "gr", "void", ""));
}

TEST(Interpolator, ChecksStartStopOrCompleteOnlyWhereTheyShould) {
  ScriptBench bench{ScriptBench::Options{}};
  ASSERT_TRUE(bench.LoadText(InterpolatorSkeleton({"i.startingPosition = 0.5"})));
  auto* interpolator = Find<Interpolator>(bench, "i");
  // The goal at the position (or within the tolerance) does nothing.
  interpolator->OnsetGoal(0.5f);
  interpolator->OnsetGoal(0.5005f);
  EXPECT_FALSE(interpolator->IsProcessing());
  // Moving the position does not start the motion.
  interpolator->OnsetPosition(3.0f);
  interpolator->OnsetPosition(3.0f);
  EXPECT_FALSE(interpolator->IsProcessing());
  EXPECT_EQ(bench.Log(), std::vector<std::string>{Line(0, "pr", "float", "3.0000")});
  // A new maximum step checks: far from the goal, on; a zero step, off.
  interpolator->OnsetMaxDeltaPerFrame(0.25f);
  EXPECT_TRUE(interpolator->IsProcessing());
  interpolator->OnsetMaxDeltaPerFrame(0.0f);
  EXPECT_FALSE(interpolator->IsProcessing());
  // While on, a check within the tolerance completes the motion.
  interpolator->OnsetMaxDeltaPerFrame(0.25f);
  interpolator->OnsetGoal(3.0005f);
  EXPECT_FALSE(interpolator->IsProcessing());
  EXPECT_EQ(interpolator->position, 3.0005f);
  EXPECT_EQ(bench.Log().back(), Line(0, "gr", "void", ""));
}

TEST(Interpolator, ResetRestartsFromTheStartingValuesAndLeavesProcessing) {
  ScriptBench bench{ScriptBench::Options{}};
  ASSERT_TRUE(bench.LoadText(InterpolatorSkeleton({"i.startingPosition = 2"})));
  auto* interpolator = Find<Interpolator>(bench, "i");
  EXPECT_EQ(interpolator->position, 2.0f);
  EXPECT_EQ(interpolator->goal, 2.0f);
  interpolator->OnsetGoal(5.0f);
  interpolator->OnsetMaxDeltaPerFrame(0.5f);
  bench.Frame(1.0f / 60.0f);
  bench.Engine().Reset();
  EXPECT_EQ(interpolator->position, 2.0f);
  EXPECT_EQ(interpolator->goal, 2.0f);
  EXPECT_EQ(interpolator->delta, 0.1f);
  EXPECT_TRUE(interpolator->IsProcessing());  // on, with nowhere to go
  const std::size_t logged = bench.Log().size();
  bench.Frame(1.0f / 60.0f);
  EXPECT_EQ(bench.Log().size(), logged);
}

// Without a step a goal far away does not switch processing on (it would
// stand still and the next check would switch it off): a state with Delta 0
// loads back as it was saved, however often.
TEST(Interpolator, WithoutAStepAStateLoadsBackUnchanged) {
  for (const char* type : {"Interpolator", "InterpolatorNG"}) {
    ScriptBench::Options options;
    options.engineVersion = 5;  // the second generation checks after loads too
    ScriptBench bench(options);
    ASSERT_TRUE(bench.LoadText(Skeleton({{"i", type}}, {})));
    VXTarget* object = Find<VXTarget>(bench, "i");
    const std::int32_t setGoal = object->FindSlot(VXStr::Ref("setGoal"));
    ASSERT_GE(setGoal, 0);
    const float goal = 0.75f;
    object->GetSlot(static_cast<std::uint32_t>(setGoal)).setter.Call(object, &goal);
    EXPECT_FALSE(object->GetProperty<bool>(VXStr::Ref("processEnabled"))) << type;
    // Switched on from outside, the first load's check switches it off, and
    // from then on every load gives the same state.
    const std::int32_t enable = object->FindSlot(VXStr::Ref("enableProcess"));
    const VXVoid none;
    object->GetSlot(static_cast<std::uint32_t>(enable)).setter.Call(object, &none);
    ASSERT_TRUE(bench.Restore(bench.Save()));
    EXPECT_FALSE(object->GetProperty<bool>(VXStr::Ref("processEnabled"))) << type;
    const std::vector<std::uint8_t> once = bench.Save();
    ASSERT_TRUE(bench.Restore(once));
    EXPECT_EQ(bench.Save(), once) << type;
    ASSERT_TRUE(bench.Restore(once));
    EXPECT_EQ(bench.Save(), once) << type;
  }
}

// In hot-seat save mode only "Goal" is written (with the workaround on),
// nothing with skipHotSeat, everything with the workaround off; after a
// load a goal away from the position starts the motion.
TEST(Interpolator, HotseatStatesAndTheCheckAfterALoad) {
  struct Case {
    bool hotseat;
    const char* setting;
    float positionAfter;
    float goalAfter;
    bool processing;
  };
  const Case cases[] = {
      {true, "i.PositionVsHotseat_SmartWorkaround = True", 0.0f, 4.0f, true},
      {true, "i.skipHotSeat = True", 0.0f, 0.0f, false},
      {true, "i.PositionVsHotseat_SmartWorkaround = False", 1.0f, 4.0f, true},
      {false, "i.skipHotSeat = True", 1.0f, 4.0f, true},
  };
  for (const Case& c : cases) {
    ScriptBench::Options options;
    options.hotseat = c.hotseat;
    ScriptBench first(options);
    ASSERT_TRUE(first.LoadText(InterpolatorSkeleton({c.setting})));
    auto* moving = Find<Interpolator>(first, "i");
    moving->OnsetPosition(1.0f);
    moving->OnsetGoal(4.0f);
    const std::vector<std::uint8_t> state = first.Save();
    ScriptBench second(options);
    ASSERT_TRUE(second.LoadText(InterpolatorSkeleton({c.setting})));
    ASSERT_TRUE(second.Restore(state));
    auto* loaded = Find<Interpolator>(second, "i");
    EXPECT_EQ(loaded->position, c.positionAfter) << c.setting << " " << c.hotseat;
    EXPECT_EQ(loaded->goal, c.goalAfter) << c.setting << " " << c.hotseat;
    EXPECT_EQ(loaded->IsProcessing(), c.processing) << c.setting << " " << c.hotseat;
    second.Frame(1.0f / 60.0f);
    if (c.processing) {
      EXPECT_FLOAT_EQ(loaded->position, c.positionAfter + 0.1f);
    }
  }
}

TEST(SinusBox, ScalesAndShiftsInSinglePrecision) {
  struct Case {
    const char* settings;
    const char* slot;
    float v;
    float expected;
  };
  const Case cases[] = {
      {"", "sin", 0.0f, 0.0f},
      {"", "cos", 0.0f, 1.0f},
      {"", "sin", 1.5707964f, 1.0f},
      {"b.input_scale = 2\nb.input_offset = 0.5\nb.output_scale = 10\nb.output_offset = 3", "sin", 1.0f,
       3.0f + 10.0f * std::sin(2.5f)},
      {"b.output_scale = 0\nb.output_offset = -4", "cos", 123.0f, -4.0f},
  };
  for (const Case& c : cases) {
    ScriptBench bench{ScriptBench::Options{}};
    ASSERT_TRUE(
        bench.LoadText(Skeleton({{"b", "SinusBox"}, {"pr", "Probe"}, {"p", "Poke"}},
                                {"b.connect(\"output\", pr, \"float\")",
                                 std::string("p.connect(\"float\", b, \"") + c.slot + "\")", c.settings})));
    ASSERT_TRUE(bench.Poke("p", "float", std::to_string(c.v)));
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", static_cast<double>(c.expected));
    EXPECT_EQ(bench.Log(), std::vector<std::string>{Line(0, "pr", "float", text)}) << c.settings;
  }
}

}  // namespace
