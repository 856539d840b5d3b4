// The second-generation interpolator: motion through each metric, rounded
// steps, counting, manual control, the range slots and its signals.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "StockTestSupport.h"
#include "vornix/stock/InterpolatorNG.h"

using StockTest::Find;
using StockTest::Skeleton;

namespace {

// One frame at 60 frames a second.
constexpr float kDt = 1.0f / 60.0f;

// Wires position, goalReached, goalAlreadySetted and goalAlreadyReached to the probes pr, gr, gs
// and ga, then appends the caller's lines, so settings apply after the wiring.
std::string NGSkeleton(const std::vector<std::string>& extra) {
  std::vector<std::string> lines = {
      "n.connect(\"position\", pr, \"float\")", "n.connect(\"goalReached\", gr, \"void\")",
      "n.connect(\"goalAlreadySetted\", gs, \"void\")", "n.connect(\"goalAlreadyReached\", ga, \"void\")"};
  lines.insert(lines.end(), extra.begin(), extra.end());
  return Skeleton(
      {{"n", "InterpolatorNG"}, {"pr", "Probe"}, {"gr", "Probe"}, {"gs", "Probe"}, {"ga", "Probe"}}, lines);
}

// What the probes logged, without the clock.
std::vector<std::string> Events(const ScriptBench& bench) {
  std::vector<std::string> events;
  // Drops everything up to the first space, turning "0.0167 Table.pr float 1.0000" into "Table.pr
  // float 1.0000"; a line without a space stays whole, since npos plus one is 0.
  for (const std::string& line : bench.Log()) events.push_back(line.substr(line.find(' ') + 1));
  return events;
}

// Owns a bench with one NG interpolator; a failed load is recorded as a test failure.
struct Dial {
  ScriptBench bench{ScriptBench::Options{}};
  InterpolatorNG* n = nullptr;
  explicit Dial(const std::vector<std::string>& settings) {
    EXPECT_TRUE(bench.LoadText(NGSkeleton(settings)));
    n = Find<InterpolatorNG>(bench, "n");
  }
  // Frames until arrival (or the limit); answers how many ran.
  int RunToArrival(int limit) {
    int frames = 0;
    // Returns the limit itself when the interpolator is still processing after that many frames.
    while (n->IsProcessing() && frames < limit) {
      bench.Frame(kDt);
      ++frames;
    }
    return frames;
  }
};

// Range 0 to 360, start 350, step 5, goal 10. Circular and CircularCW go 355, 0, 5, 10 across the
// wrap in 4 frames; CircularCCW goes down the long way, 340 degrees at 5 a frame, so 68 frames.
TEST(InterpolatorNG, CircularMetricsTakeTheirWayRound) {
  struct Case {
    const char* metric;
    int frames;
    std::vector<std::string> firstPositions;
  };
  const Case cases[] = {
      {"Circular", 4, {"Table.pr float 355.0000", "Table.pr float 0.0000", "Table.pr float 5.0000"}},
      {"CircularCW", 4, {"Table.pr float 355.0000", "Table.pr float 0.0000", "Table.pr float 5.0000"}},
      {"CircularCCW", 68, {"Table.pr float 345.0000", "Table.pr float 340.0000", "Table.pr float 335.0000"}},
  };
  for (const Case& c : cases) {
    Dial dial({std::string("n.Metric = \"") + c.metric + "\"", "n.range_max = 360",
               "n.startingPosition = 350", "n.startingDeltaPerFrame = 5"});
    dial.n->OnsetGoal(10.0f);
    EXPECT_EQ(dial.RunToArrival(1000), c.frames) << c.metric;
    const std::vector<std::string> events = Events(dial.bench);
    ASSERT_GE(events.size(), 4u) << c.metric;
    EXPECT_EQ(std::vector<std::string>(events.begin(), events.begin() + 3), c.firstPositions) << c.metric;
    EXPECT_EQ(events[events.size() - 2], "Table.pr float 10.0000") << c.metric;
    EXPECT_EQ(events.back(), "Table.gr void") << c.metric;
    // One position entry per frame plus goalReached, so the arrival frame reports its position
    // only once.
    EXPECT_EQ(events.size(), static_cast<std::size_t>(c.frames) + 1) << c.metric;
  }
}

// At five places a step of 0.000003 rounds to 0, so 50 frames move nothing and it never arrives;
// 0.0000123 rounds to 0.00001.
TEST(InterpolatorNG, StepsAreRoundedToTheFifthPlace) {
  Dial dial({"n.startingDeltaPerFrame = 0.000003"});
  dial.n->OnsetGoal(1.0f);
  EXPECT_EQ(dial.RunToArrival(50), 50);  // still processing
  EXPECT_EQ(dial.n->position, 0.0f);
  EXPECT_TRUE(Events(dial.bench).empty());
  dial.n->OnsetMaxDeltaPerFrame(0.0000123f);
  dial.bench.Frame(kDt);
  EXPECT_FLOAT_EQ(dial.n->position, 0.00001f);
}

TEST(InterpolatorNG, SetGoalReportsAGoalAlreadySetOrReachedFirst) {
  Dial dial({"n.startingPosition = 0.5", "n.startingDeltaPerFrame = 0.1"});
  dial.n->OnsetGoal(0.5f);  // the goal in force and the position
  dial.n->OnsetGoal(2.0f);  // normalised to 1
  dial.n->OnsetGoal(1.0f);  // the same again
  EXPECT_EQ(Events(dial.bench),
            (std::vector<std::string>{"Table.gs void", "Table.ga void", "Table.gs void"}));
  // With no range set, 2 is clamped to 1, so the goal ends at 1.
  EXPECT_EQ(dial.n->goal, 1.0f);
  EXPECT_TRUE(dial.n->IsProcessing());
  // A position within the tolerance of the goal is completed even while
  // processing is off.
  dial.n->OnmanualControll();
  dial.n->OnsetPosition(0.9995f);
  dial.n->mode = InterpolatorNG::kModeGoal;
  dial.n->Check();
  EXPECT_EQ(dial.n->position, 1.0f);
  EXPECT_EQ(Events(dial.bench).back(), "Table.gr void");
}

// From 0 with step 0.1, one frame reaches 0.1; after the step becomes 0.2, goal 0.5 is reached
// through 0.3 and 0.5 in 2 frames.
TEST(InterpolatorNG, ManualControlStopsAndSetGoalResumes) {
  Dial dial({"n.startingDeltaPerFrame = 0.1"});
  dial.n->OnsetGoal(1.0f);
  dial.bench.Frame(kDt);
  dial.n->OnmanualControll();
  EXPECT_FALSE(dial.n->IsProcessing());
  EXPECT_EQ(dial.n->mode, InterpolatorNG::kModeManual);
  dial.n->OnsetMaxDeltaPerFrame(0.2f);  // no check under manual control
  EXPECT_FALSE(dial.n->IsProcessing());
  dial.n->OnsetGoal(0.5f);
  EXPECT_TRUE(dial.n->IsProcessing());
  EXPECT_EQ(dial.RunToArrival(100), 2);
  EXPECT_EQ(dial.n->position, 0.5f);
}

// From 0.5 with step 0.25: 0.75, then 1.0, then three frames at the upper bound log nothing yet
// processing stays on; one frame of countDown gives 0.75.
TEST(InterpolatorNG, CountingMovesWithoutAGoalAndStopsChangingAtABound) {
  Dial dial({"n.startingDeltaPerFrame = 0.25", "n.startingPosition = 0.5"});
  dial.n->OncountUp();
  for (int i = 0; i < 5; ++i) dial.bench.Frame(kDt);
  EXPECT_TRUE(dial.n->IsProcessing());
  EXPECT_EQ(dial.n->position, 1.0f);
  EXPECT_EQ(Events(dial.bench), (std::vector<std::string>{"Table.pr float 0.7500", "Table.pr float 1.0000"}));
  dial.n->OncountDown();
  dial.bench.Frame(kDt);
  EXPECT_EQ(dial.n->position, 0.75f);
  // Counting ignores the goal and never arrives.
  dial.n->OnsetGoal(0.75f);  // back to goal-seeking, already there
  EXPECT_EQ(dial.n->mode, InterpolatorNG::kModeGoal);
}

// A minimum of 0.5 above the position 0.2 pulls both position and goal up to it and reports the
// position once; with max 0.75, setPosition clamps -5 to 0.5 and 9 to 0.75.
TEST(InterpolatorNG, RangeSlotsRenormaliseAndLastDeltaTakesTheDirection) {
  Dial dial({"n.startingPosition = 0.2"});
  dial.n->OnsetMin(0.5f);
  EXPECT_EQ(dial.n->position, 0.5f);
  EXPECT_EQ(dial.n->goal, 0.5f);
  EXPECT_EQ(Events(dial.bench), std::vector<std::string>{"Table.pr float 0.5000"});
  dial.n->OnsetMax(0.75f);
  dial.n->OnsetPosition(-5.0f);
  EXPECT_EQ(dial.n->position, 0.5f);
  dial.n->OnsetPosition(9.0f);
  EXPECT_EQ(dial.n->position, 0.75f);

  // The sign of lastDelta follows the direction to the goal: goal above the position keeps +0.2,
  // goal below turns it into -0.2.
  Dial linear({});
  linear.n->goal = 1.0f;
  linear.n->OnsetLastDelta(0.2f);
  EXPECT_EQ(linear.n->lastDelta, 0.2f);
  linear.n->position = 1.0f;
  linear.n->goal = 0.0f;
  linear.n->OnsetLastDelta(0.2f);
  EXPECT_EQ(linear.n->lastDelta, -0.2f);
}

// Reset puts the maximum back to the table's 2 and the mode to idle while processing stays on;
// idle frames then log nothing, and 1.5 is accepted again.
TEST(InterpolatorNG, ResetRestoresTheRangeAndIdles) {
  Dial dial({"n.startingDeltaPerFrame = 0.1", "n.range_max = 2"});
  dial.n->OnsetMax(1.0f);
  dial.n->OnsetGoal(1.0f);
  dial.bench.Frame(kDt);
  dial.bench.Engine().Reset();
  EXPECT_EQ(dial.n->rangeMax, 2.0f);
  EXPECT_EQ(dial.n->mode, InterpolatorNG::kModeIdle);
  EXPECT_TRUE(dial.n->IsProcessing());  // left as it was
  const std::size_t logged = dial.bench.Log().size();
  for (int i = 0; i < 5; ++i) dial.bench.Frame(kDt);
  EXPECT_EQ(dial.bench.Log().size(), logged);
  dial.n->OnsetPosition(1.5f);  // still works, in the restored range
  EXPECT_EQ(dial.n->position, 1.5f);
}

// An unknown metric name leaves metric null and counts one skeleton issue; motion is then linear,
// so goal 3 clamped to 1 with step 0.5 arrives in 2 frames.
TEST(InterpolatorNG, AnUnknownMetricMovesOnTheLine) {
  Dial dial({"n.Metric = \"Spiral\"", "n.startingDeltaPerFrame = 0.5"});
  EXPECT_EQ(dial.n->metric, nullptr);
  EXPECT_EQ(dial.bench.Engine().GetSkeletonIssueCount(), 1);
  dial.n->OnsetGoal(3.0f);
  EXPECT_EQ(dial.n->goal, 1.0f);
  EXPECT_EQ(dial.RunToArrival(10), 2);
}

// The load check: in hot-seat mode with the workaround only Goal and Mode
// travel and the motion restarts from the unchanged position; tables older
// than version 6 check after every load, newer ones only in hot-seat mode.
TEST(InterpolatorNG, TheCheckAfterALoad) {
  struct Case {
    bool hotseat;
    std::int32_t version;
    bool processing;
  };
  // Hot-seat at version 100 and no hot-seat at version 5 both check after the load and start
  // moving toward goal 1; no hot-seat at version 100 keeps processing off as saved.
  const Case cases[] = {{true, 100, true}, {false, 100, false}, {false, 5, true}};
  for (const Case& c : cases) {
    ScriptBench::Options options;
    options.hotseat = c.hotseat;
    options.engineVersion = c.version;
    ScriptBench first(options);
    ASSERT_TRUE(first.LoadText(NGSkeleton({"n.startingDeltaPerFrame = 0.1"})));
    auto* moving = Find<InterpolatorNG>(first, "n");
    moving->OnsetGoal(1.0f);
    // Cleared straight on the field, so only the load check can switch processing back on.
    moving->processEnabled = false;  // as if saved while stopped
    const std::vector<std::uint8_t> state = first.Save();
    ScriptBench second(options);
    ASSERT_TRUE(second.LoadText(NGSkeleton({"n.startingDeltaPerFrame = 0.1"})));
    ASSERT_TRUE(second.Restore(state));
    auto* loaded = Find<InterpolatorNG>(second, "n");
    EXPECT_EQ(loaded->goal, 1.0f) << c.hotseat << " " << c.version;
    EXPECT_EQ(loaded->mode, InterpolatorNG::kModeGoal) << c.hotseat << " " << c.version;
    EXPECT_EQ(loaded->IsProcessing(), c.processing) << c.hotseat << " " << c.version;
  }
}

}  // namespace
