// A table's modes: a hurry-up (a pausable task of priority 10) starts its
// resource owner and a one-second delayer; a multiball (priority 20)
// interrupts it, which pauses the delayer until the multiball ends. The
// delayer's time-up reaches distant parts through a far sender, one of which
// ends the hurry-up. Hits are gathered by a delayed call, one per frame.
// Saved mid-delay and reloaded, the time-up comes at the same clock with the
// same task active.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StockTestSupport.h"
#include "vornix/VXResource.h"
#include "vornix/stock/Delayers.h"
#include "vornix/stock/Tasks.h"

using StockTest::Find;
using StockTest::Skeleton;

namespace {

// The text is built once as a function-local static; each test loads it into its own bench.
const std::string& TableModes() {
  static const std::string text =
      Skeleton({{"hurry", "Poke"},        {"multi", "Poke"},          {"hit", "Poke"},
                {"tm", "TaskManager"},    {"hu", "TaskPausable"},     {"mb", "Task"},
                {"own", "ResourceOwner"}, {"dly", "DelayerVOID"},     {"rs", "ReplicatorVOID"},
                {"rp", "ReplicatorVOID"}, {"rc", "ReplicatorVOID"},   {"rst", "ReplicatorVOID"},
                {"fs", "FarSendVOID"},    {"fr1", "FarReceiverVOID"}, {"fr2", "FarReceiverVOID"},
                {"dc", "DelayedCallINT"}, {"started", "Probe"},       {"paused", "Probe"},
                {"resumed", "Probe"},     {"multiball", "Probe"},     {"lamp", "Probe"},
                {"over", "Probe"},        {"hits", "Probe"}},
               {"hu.TaskManager = tm",
                "hu.priority = 10",
                "mb.TaskManager = tm",
                "mb.priority = 20",
                "dly.Owner = own",
                "dly.timeout = 1",
                "dly.PauseMode = \"Pause\"",
                "fr1.Sender = fs",
                "fr2.Sender = fs",
                "hurry.connect(\"void\", hu, \"Start\")",
                "multi.connect(\"void\", mb, \"Start\")",
                "multi.connect(\"bool\", mb, \"Stop\")",
                "hit.connect(\"int\", dc, \"call\")",
                "hu.connect(\"Started\", rs, \"input\")",
                "rs.connect(\"Signal1\", started, \"void\")",
                "rs.connect(\"Signal2\", own, \"activate\")",
                "rs.connect(\"Signal3\", dly, \"input\")",
                "hu.connect(\"Pause\", rp, \"input\")",
                "rp.connect(\"Signal1\", paused, \"void\")",
                "rp.connect(\"Signal2\", dly, \"pause\")",
                "hu.connect(\"Continue\", rc, \"input\")",
                "rc.connect(\"Signal1\", resumed, \"void\")",
                "rc.connect(\"Signal2\", dly, \"cont\")",
                "mb.connect(\"Started\", multiball, \"void\")",
                "dly.connect(\"output\", fs, \"Send\")",
                "fr1.connect(\"Receive\", lamp, \"void\")",
                "fr2.connect(\"Receive\", hu, \"Stop\")",
                "hu.connect(\"Stopped\", rst, \"input\")",
                "rst.connect(\"Signal1\", over, \"void\")",
                "rst.connect(\"Signal2\", own, \"deactivate\")",
                "dc.connect(\"delayedCall\", hits, \"int\")"});
  return text;
}

constexpr float kDt = 0.25f;

// Frames from..to-1, with the pokes due before each.
void Play(ScriptBench& bench, int from, int to) {
  for (int frame = from; frame < to; ++frame) {
    // Each frame's pokes come before bench.Frame, so they carry the clock at that frame's start.
    if (frame == 0) {
      EXPECT_TRUE(bench.Poke("hurry", "void", ""));
    }
    if (frame == 1) {
      // Two hits in one frame: only the last value, 2, reaches the probe, logged at 0.5000.
      EXPECT_TRUE(bench.Poke("hit", "int", "1"));
      EXPECT_TRUE(bench.Poke("hit", "int", "2"));
    }
    if (frame == 2) {
      EXPECT_TRUE(bench.Poke("multi", "void", ""));
    }
    if (frame == 3) {
      EXPECT_TRUE(bench.Poke("hit", "int", "3"));
    }
    if (frame == 6) {
      // The "bool" poke reaches mb's Stop, which hands the manager back to the hurry-up.
      EXPECT_TRUE(bench.Poke("multi", "bool", "true"));
    }
    bench.Frame(kDt);
  }
}

TEST(TableModesWiring, AHurryUpIsInterruptedPausedAndResumedByPriority) {
  ScriptBench bench{ScriptBench::Options{}};
  ASSERT_TRUE(bench.LoadText(TableModes())) << bench.Error();
  Play(bench, 0, 4);
  // After frame 3 the multiball is active (2) and the hurry-up waits (1). The delayer reads 2
  // while paused, as in the owner-pause test below.
  EXPECT_EQ(Find<StateHolder>(bench, "mb")->GetState(), 2);
  EXPECT_EQ(Find<StateHolder>(bench, "hu")->GetState(), 1);
  EXPECT_EQ(Find<StateHolder>(bench, "dly")->GetState(), 2);
  EXPECT_TRUE(Find<VXResourceOwner>(bench, "own")->IsRunning());
  Play(bench, 4, 12);
  // The hurry-up gets "Pause" and "Continue" rather than "Stopped" and "Started", because it is
  // pausable. Its delayer stops at 0.5000 and runs again from 1.5000, so the time-up comes at
  // 2.2500.
  const std::vector<std::string> expected = {"0.0000 Table.started void", "0.5000 Table.hits int 2",
                                             "0.5000 Table.paused void",  "0.5000 Table.multiball void",
                                             "1.0000 Table.hits int 3",   "1.5000 Table.resumed void",
                                             "2.2500 Table.lamp void",    "2.2500 Table.over void"};
  EXPECT_EQ(bench.Log(), expected);
  // fr2 stopped the hurry-up, which is idle again. Its "Stopped" fan-out deactivated the owner.
  EXPECT_EQ(Find<StateHolder>(bench, "hu")->GetState(), 0);
  EXPECT_FALSE(Find<VXResourceOwner>(bench, "own")->IsActivated());
}

TEST(TableModesWiring, SavedMidDelayTheTimeUpComesAtTheSameClock) {
  // Reference run with no save, against which each split run is compared.
  ScriptBench uninterrupted{ScriptBench::Options{}};
  ASSERT_TRUE(uninterrupted.LoadText(TableModes()));
  Play(uninterrupted, 0, 12);

  // Frame 3 falls inside the multiball (frames 2 to 5); frame 7 falls after mb was stopped at
  // frame 6.
  for (const int saveAt : {3, 7}) {  // paused under the multiball, then running again
    ScriptBench first{ScriptBench::Options{}};
    ASSERT_TRUE(first.LoadText(TableModes()));
    Play(first, 0, saveAt);
    const std::vector<std::uint8_t> state = first.Save();
    // The first bench's log is kept so it can be joined with the second bench's log.
    std::vector<std::string> log = first.Log();
    ScriptBench second{ScriptBench::Options{}};
    ASSERT_TRUE(second.LoadText(TableModes()));
    ASSERT_TRUE(second.Restore(state));
    // Restoring must also bring back the manager's active task: mb before frame 6, hu afterwards.
    EXPECT_EQ(Find<TaskManager>(second, "tm")->active, Find<TaskBase>(second, saveAt < 6 ? "mb" : "hu"))
        << saveAt;
    Play(second, saveAt, 12);
    log.insert(log.end(), second.Log().begin(), second.Log().end());
    EXPECT_EQ(log, uninterrupted.Log()) << saveAt;
  }
}

// The table's other modes pause the hurry-up's owner: the delayer follows it.
TEST(TableModesWiring, TheDelayerFollowsItsOwnersPause) {
  ScriptBench bench{ScriptBench::Options{}};
  ASSERT_TRUE(bench.LoadText(TableModes()));
  Play(bench, 0, 1);
  auto& owner = *Find<VXResourceOwner>(bench, "own");
  // Pausing the owner directly, with no task change, also holds the delayer, which reads 2 just as
  // under the multiball.
  owner.Pause(false);
  for (int frame = 1; frame < 12; ++frame) bench.Frame(kDt);
  EXPECT_EQ(Find<StateHolder>(bench, "dly")->GetState(), 2);
  owner.Continue();
  for (int frame = 12; frame < 20; ++frame) bench.Frame(kDt);
  // The delayer ran for frame 0 only, was held through frame 11 and continued at frame 12. Its
  // time-up therefore moves from 1 s to 4.0000, and the lamp and the end of the hurry-up follow.
  EXPECT_EQ(bench.Log(), (std::vector<std::string>{"0.0000 Table.started void", "4.0000 Table.lamp void",
                                                   "4.0000 Table.over void"}));
}

}  // namespace
