// Delayers on the engine clock: the delay, the three input rules, the four
// pause modes, force and ultraForce, the timeout's reset, the owner's rules
// by engine version, and a save in mid-delay.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "StockTestSupport.h"
#include "vornix/VXResource.h"
#include "vornix/stock/Delayers.h"
#include "vornix/stock/StockObjects.h"

using StockTest::Call;
using StockTest::Find;
using StockTest::Skeleton;

namespace {

using Events = std::vector<std::string>;

// "d" (a DelayerINT unless told) logs "output" on "out" and "remainingTime"
// on "rt"; "o" is a resource owner the delayer may name.
class DelayerTable {
 public:
  // Builds the table at the given engine version (100 unless told). d's output is wired to out and
  // its remaining time to rt, and the caller's lines are appended.
  explicit DelayerTable(const std::vector<std::string>& lines, std::int32_t version = 100,
                        const char* type = "DelayerINT")
      : mBench(StockTest::AtVersion(version)) {
    // Only "DelayerVOID" wires the void output; any other type wires int.
    const bool isVoid = std::string(type) == "DelayerVOID";
    std::vector<std::string> all = {
        std::string("d.connect(\"output\", out, \"") + (isVoid ? "void" : "int") + "\")",
        "d.connect(\"remainingTime\", rt, \"float\")"};
    all.insert(all.end(), lines.begin(), lines.end());
    // EXPECT rather than ASSERT, because a constructor cannot return from the test.
    EXPECT_TRUE(mBench.LoadText(
        Skeleton({{"o", "ResourceOwner"}, {"d", type}, {"out", "Probe"}, {"rt", "Probe"}}, all)));
  }
  // Frames of dt until the clock reaches the time.
  void RunTo(float clock, float dt = 0.25f) {
    while (mBench.Engine().GetGameClock() + dt / 2 < clock) mBench.Frame(dt);
  }
  // Sends value into d's "input" slot and expects the call to succeed.
  void Input(std::int64_t value) { EXPECT_TRUE(Call(&Delayer(), "input", value)); }
  void Do(const char* slot) { EXPECT_TRUE(Call(&Delayer(), slot)); }
  void Do(const char* slot, float value) { EXPECT_TRUE(Call(&Delayer(), slot, value)); }
  // "1.2500 out int 7" without the "Table." of the probe.
  Events Take() {
    Events events;
    for (const std::string& line : mBench.Log()) {
      std::string event = line;
      // Only the first "Table." is removed, six characters, so probe names read as "out" and "rt".
      const std::size_t at = event.find("Table.");
      if (at != std::string::npos) event.erase(at, 6);
      events.push_back(event);
    }
    // Clearing the log after each read lets every Take return only the events since the previous
    // one.
    mBench.ClearLog();
    return events;
  }
  DelayerBase& Delayer() { return *Find<DelayerBase>(mBench, "d"); }
  VXResourceOwner& Owner() { return *Find<VXResourceOwner>(mBench, "o"); }
  ScriptBench& Bench() { return mBench; }

 private:
  ScriptBench mBench;
};

// Frames are 0.25 long. The input at 10.0 with a timeout of 2 ends at 12.0, and the output is
// stamped 12.25. Asking at 11.5 gives 12.0 - 11.5 = 0.5 remaining. Once idle, the remaining time
// reads 0.
TEST(Delayer, TheOutputComesInTheFirstFrameAfterTheDelay) {
  DelayerTable t({"d.timeout = 2"});
  // The delayer has a child Timer, named under d.
  ASSERT_NE(Find<Timer>(t.Bench(), "Table.d._Timer"), nullptr);
  t.RunTo(10.0f);
  t.Input(5);
  EXPECT_EQ(t.Delayer().GetState(), 1);
  t.RunTo(11.5f);
  t.Do("getRemainingTime");
  EXPECT_EQ(t.Take(), Events{"11.5000 rt float 0.5000"});
  t.RunTo(14.0f);
  EXPECT_EQ(t.Take(), Events{"12.2500 out int 5"});
  EXPECT_EQ(t.Delayer().GetState(), 0);
  t.Do("getRemainingTime");
  EXPECT_EQ(t.Take(), Events{"14.0000 rt float 0.0000"});
}

// The first input is 5 at 0.0 and the second is 7 at 0.5, with a timeout of 1. When new inputs are
// ignored, 5 comes out at 1.25 whatever sendOut says. Otherwise 7 restarts the delay and comes out
// at 1.75 (0.5 + 1, plus one frame). With sendOut, 5 is sent at once at 0.5.
TEST(Delayer, ASecondInputIsReplacedSentFirstOrIgnored) {
  const struct {
    const char* sendOut;
    const char* ignored;
    Events events;
  } cases[] = {
      {"False", "False", {"1.7500 out int 7"}},
      {"True", "False", {"0.5000 out int 5", "1.7500 out int 7"}},
      {"False", "True", {"1.2500 out int 5"}},
      {"True", "True", {"1.2500 out int 5"}},
  };
  for (const auto& c : cases) {
    DelayerTable t({"d.timeout = 1", std::string("d.send_out_if_a_new_input_comming = ") + c.sendOut,
                    std::string("d.new_input_ignored = ") + c.ignored});
    t.Input(5);
    t.RunTo(0.5f);
    t.Input(7);
    t.RunTo(3.0f);
    EXPECT_EQ(t.Take(), c.events) << c.sendOut << " " << c.ignored;
  }
}

// A pause at 0.5 leaves 1.5 of the 2 seconds. The delayer resumes at 10. Pause keeps the rest: 10
// + 1.5, output stamped 11.75. Restart begins again: 10 + 2, stamped 12.25. Cancel drops the
// output. Force sends it at the pause.
TEST(Delayer, ThePauseModes) {
  const struct {
    const char* mode;
    Events events;
    std::int32_t pausedState;
  } cases[] = {
      {"Pause", {"11.7500 out int 5"}, 2},
      {"Restart", {"12.2500 out int 5"}, 2},
      {"Cancel", {}, 0},
      {"Force", {"0.5000 out int 5"}, 0},
  };
  for (const auto& c : cases) {
    DelayerTable t({"d.timeout = 2", std::string("d.PauseMode = \"") + c.mode + "\""});
    t.Input(5);
    t.RunTo(0.5f);
    t.Do("pause");
    t.Do("pause");  // already paused: nothing
    t.RunTo(5.0f);
    // State 2 is paused and 0 is idle. Cancel and Force leave the delayer idle as soon as it is
    // paused.
    EXPECT_EQ(t.Delayer().GetState(), c.pausedState) << c.mode;
    t.RunTo(10.0f);
    t.Do("cont");
    t.RunTo(15.0f);
    EXPECT_EQ(t.Take(), c.events) << c.mode;
    EXPECT_EQ(t.Delayer().GetState(), 0) << c.mode;
  }
}

// force and ultraForce on an idle delayer emit nothing.
TEST(Delayer, ForceAndUltraForce) {
  DelayerTable t({"d.timeout = 2", "d.PauseMode = \"Pause\""});
  t.Do("force");
  t.Do("ultraForce");
  EXPECT_EQ(t.Take(), Events{}) << "idle";
  t.Input(5);
  t.RunTo(0.5f);
  // force on a running delayer sends its value at once, at 0.5.
  t.Do("force");
  EXPECT_EQ(t.Take(), Events{"0.5000 out int 5"});
  t.Input(6);
  t.Do("pause");
  t.Do("force");
  EXPECT_EQ(t.Take(), Events{}) << "force leaves a paused delayer";
  // ultraForce sends even while paused, and leaves the delayer idle, so no output follows later.
  t.Do("ultraForce");
  EXPECT_EQ(t.Take(), Events{"0.5000 out int 6"});
  EXPECT_EQ(t.Delayer().GetState(), 0);
  t.RunTo(5.0f);
  EXPECT_EQ(t.Take(), Events{});
}

// setTimeout during a pending delay keeps that delay: 1 comes out at 1.25. The next input, made at
// 2.0, uses 5 and comes out at 7.25.
TEST(Delayer, SetTimeoutAppliesToTheNextInputAndAResetUndoesIt) {
  DelayerTable t({"d.timeout = 1"});
  t.Input(1);
  t.Do("setTimeout", 5.0f);
  t.RunTo(2.0f);
  EXPECT_EQ(t.Take(), Events{"1.2500 out int 1"});
  t.Input(2);
  t.RunTo(8.0f);
  EXPECT_EQ(t.Take(), Events{"7.2500 out int 2"});
  t.Input(3);
  // Reset restores the loaded timeout of 1 and drops the pending input 3. Output for 4 is stamped
  // 1.25 after RunTo(2.0), so the reset also took the clock back toward zero.
  t.Bench().Engine().Reset();
  EXPECT_EQ(t.Delayer().timeout, 1.0f);
  EXPECT_EQ(t.Delayer().GetState(), 0);
  t.Input(4);
  t.RunTo(2.0f);
  EXPECT_EQ(t.Take(), Events{"1.2500 out int 4"});
}

// With a negative timeout the input is refused and the delayer stays idle.
TEST(Delayer, ANegativeTimeoutIgnoresEveryInput) {
  DelayerTable t({"d.timeout = -1"});
  t.Input(1);
  EXPECT_EQ(t.Delayer().GetState(), 0);
  t.RunTo(5.0f);
  EXPECT_EQ(t.Take(), Events{});
}

TEST(Delayer, TheOwnerMustRunAndItsReleaseDependsOnTheVersion) {
  {
    // With a named owner that was never activated, the input is refused. The owner holds one
    // resource entry, and its resource is null.
    DelayerTable t({"d.Owner = o"});
    t.Input(1);
    EXPECT_EQ(t.Delayer().GetState(), 0) << "owner not activated";
    ASSERT_EQ(t.Owner().resources.count, 1);
    EXPECT_EQ(t.Owner().resources[0].resource, nullptr);
  }
  // Deactivating the owner in mid-delay at 0.5 behaves differently by version. From 19 up, the
  // delayer is cleared at once: state 0 and data 0. At 18 it keeps state 1 and data 9. No output
  // comes in either case.
  for (const std::int32_t version : {18, 19}) {
    DelayerTable t({"d.Owner = o", "d.timeout = 1"}, version);
    EXPECT_TRUE(Call(&t.Owner(), "activate"));
    t.Input(9);
    t.RunTo(0.5f);
    EXPECT_TRUE(Call(&t.Owner(), "deactivate"));
    if (version >= 19) {
      EXPECT_EQ(t.Delayer().GetState(), 0);
      EXPECT_EQ(static_cast<DelayerINT&>(t.Delayer()).data, 0);
    } else {
      EXPECT_EQ(t.Delayer().GetState(), 1);
      EXPECT_EQ(static_cast<DelayerINT&>(t.Delayer()).data, 9);
    }
    t.RunTo(3.0f);
    EXPECT_EQ(t.Take(), Events{}) << version;
    EXPECT_EQ(t.Delayer().GetState(), 0);
  }
}

TEST(Delayer, PausedAndContinuedWithItsOwner) {
  DelayerTable t({"d.Owner = o", "d.timeout = 2", "d.PauseMode = \"Pause\""});
  EXPECT_TRUE(Call(&t.Owner(), "activate"));
  t.Input(3);
  t.RunTo(0.5f);
  // A pause of the owner pauses the delayer with 1.5 left. Input 4 is refused while the owner does
  // not run.
  t.Owner().Pause(false);
  t.Input(4);  // the owner does not run
  EXPECT_EQ(t.Delayer().GetState(), 2);
  t.RunTo(5.0f);
  // Continuing at 5.0 adds the remaining 1.5, and the output is stamped 6.75.
  t.Owner().Continue();
  t.RunTo(8.0f);
  EXPECT_EQ(t.Take(), Events{"6.7500 out int 3"});
  // Paused by a release while the owner stays activated: the delayer keeps
  // its output.
  t.Input(5);
  // The input at 8.0 is paused and continued at once, so the full 2 seconds run: 8 + 2, output
  // stamped 10.25.
  t.Owner().Pause(true);
  EXPECT_EQ(t.Delayer().GetState(), 2);
  t.Owner().Continue();
  t.RunTo(11.0f);
  EXPECT_EQ(t.Take(), Events{"10.2500 out int 5"});
}

TEST(Delayer, SavedMidDelayTheOutputComesAtTheSameClock) {
  const std::vector<std::string> lines = {"d.timeout = 2", "d.PauseMode = \"Pause\""};
  DelayerTable run(lines);
  run.Input(7);
  run.RunTo(1.0f);
  // Saved at 1.0 with 1 second left, so the uninterrupted run emits at 2.25.
  const std::vector<std::uint8_t> state = run.Bench().Save();
  run.RunTo(4.0f);
  const Events expected = run.Take();
  ASSERT_EQ(expected, Events{"2.2500 out int 7"});

  DelayerTable loaded(lines);
  ASSERT_TRUE(loaded.Bench().Restore(state));
  // The restore brings back the running state and the clock, so the loaded run emits at the same
  // stamp.
  EXPECT_EQ(loaded.Delayer().GetState(), 1);
  loaded.RunTo(4.0f);
  EXPECT_EQ(loaded.Take(), expected);
}

TEST(Delayer, TheVoidDelayerAndTheTypeDescription) {
  // A timeout of 0 emits in the first frame, stamped 0.25.
  DelayerTable t({"d.timeout = 0"}, 100, "DelayerVOID");
  EXPECT_TRUE(Call(&t.Delayer(), "input"));
  t.RunTo(0.25f);
  EXPECT_EQ(t.Take(), Events{"0.2500 out void"});
  const VXTargetDesc* desc = t.Delayer().GetDesc();
  EXPECT_EQ(t.Delayer().GetInterface<VXAlarmable>(), static_cast<VXAlarmable*>(&t.Delayer()));
  EXPECT_EQ(t.Delayer().GetInterface<VXResource>(), static_cast<VXResource*>(&t.Delayer()));
  std::vector<std::string> names;
  for (const VXStr& name : desc->interfaceNames) names.push_back(StockTest::Text(name));
  // The description lists VXResource before VXAlarmable, and both interfaces resolve to the
  // delayer itself.
  EXPECT_EQ(names, (std::vector<std::string>{"VXResource", "VXAlarmable"}));
  EXPECT_TRUE(VXTarget::IsInstanceOf(desc, VXStr::Ref("DelayerBase")));
  EXPECT_TRUE(VXTarget::IsInstanceOf(desc, VXStr::Ref("StateHolder")));
}

}  // namespace
