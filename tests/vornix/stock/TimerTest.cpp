/*
 * Exercises the stock Timer and Stopper through a ScriptBench. Each TimerBench loads a skeleton in
 * which timer t's "alarm" signal reaches a probe, so the probe log shows when the alarm fired.
 * Tests move the clock with Frame, which runs a processing pass, or with AdvanceGameClock, which
 * moves the clock without a pass. They pin down when an armed timer fires (the first pass strictly
 * past its alarm time) and how pause, cont, cancel and MulRemainingTime change the time left. They
 * also cover what alarmStatus reports, the order of callbacks, save and restore including hot-seat
 * skipping, and the registered order of ports.
 */
#include "vornix/stock/Timer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StockTestSupport.h"
#include "vornix/VXTargetClass.h"

using StockTest::Find;
using StockTest::Skeleton;

namespace {

// Notified by timers: records the timer's name and whether "alarm" came first.
class AlarmWatcher : public VXTargetClass<AlarmWatcher, VXTarget>, public VXAlarmable {
 public:
  // Static, so it is shared by every watcher and outlives each bench; the test that reads it
  // clears it first.
  static inline std::vector<std::string> sCalls;
  // Points at a bench's probe log only while that bench runs its frame; otherwise null, so Alarmed
  // records 0.
  static inline const std::vector<std::string>* sLog = nullptr;
  // Registers the type under its name and as a VXAlarmable, which is what a timer's Callbacks
  // entry must be for it to be notified.
  static void DescribeType(VXTypeBuilder<AlarmWatcher>& type) {
    type.Name("AlarmWatcher");
    type.InterfaceName("VXAlarmable");
    type.Implements<VXAlarmable>();
  }
  // Its name and how many lines the probe had logged by then.
  void Alarmed(Timer*) override {
    // Records e.g. "Table.w2:1": the full name and the probe log size at the call, which shows
    // whether the alarm line was already logged.
    sCalls.push_back(StockTest::Text(GetName()) + ":" + std::to_string(sLog != nullptr ? sLog->size() : 0));
  }
};
// Defines RegisterWatcher, which TimerBench calls before every load so skeletons can name
// AlarmWatcher objects.
VX_DEFINE_TYPE_REGISTRATION(RegisterWatcher, AlarmWatcher)

struct TimerBench {
  ScriptBench bench{ScriptBench::Options{}};
  // The object named t after loading, used directly to call slots and read fields.
  Timer* timer = nullptr;
  // Objects are t and pr plus any extras. The alarm-to-probe connection always comes first, then
  // the caller's lines. EXPECT_TRUE reports a failed load but still builds the bench.
  explicit TimerBench(const std::vector<std::string>& lines = {},
                      std::vector<std::pair<std::string, std::string>> extra = {}) {
    RegisterWatcher();
    std::vector<std::pair<std::string, std::string>> objects = {{"t", "Timer"}, {"pr", "Probe"}};
    objects.insert(objects.end(), extra.begin(), extra.end());
    std::vector<std::string> all = {"t.connect(\"alarm\", pr, \"void\")"};
    all.insert(all.end(), lines.begin(), lines.end());
    EXPECT_TRUE(bench.LoadText(Skeleton(objects, all)));
    timer = Find<Timer>(bench, "t");
  }
  // Game clock in seconds; Frame(dt) moves it by dt before its pass, as the tests' firing times
  // show.
  float Clock() { return bench.Engine().GetGameClock(); }
  // Frames of dt until the alarm is logged; the clock then, or -1.
  float RunUntilAlarm(float dt, int frames) {
    const std::size_t before = bench.Log().size();
    for (int i = 0; i < frames; ++i) {
      bench.Frame(dt);
      if (bench.Log().size() > before) return Clock();
    }
    return -1.0f;
  }
};

// At clock 10 a delay of 2 puts the alarm at 12. A pass landing exactly on 12 does not fire; the
// next one past it does. Alarmed stays set and processing continues for one more pass, which
// clears both.
TEST(Timer, ADelayFiresInTheFirstPassStrictlyPastTheAlarmTime) {
  TimerBench t;
  t.bench.Frame(10.0f);
  t.timer->OnsetAlarmDelta(2.0f);
  t.bench.Frame(2.0f);  // exactly 12: not yet
  EXPECT_TRUE(t.bench.Log().empty());
  EXPECT_TRUE(t.timer->IsProcessing());
  t.bench.Frame(0.001f);
  ASSERT_EQ(t.bench.Log().size(), 1u);
  EXPECT_TRUE(t.timer->alarmed);
  EXPECT_TRUE(t.timer->IsProcessing());
  t.bench.Frame(0.001f);  // the pass after the alarm stops it
  EXPECT_FALSE(t.timer->alarmed);
  EXPECT_FALSE(t.timer->IsProcessing());
  EXPECT_EQ(t.bench.Log().size(), 1u);
}

TEST(Timer, DelaysAndTheirFiringClock) {
  struct Case {
    float delay;
    float dt;
    float firesAt;
  };
  // Delay 0 becomes 0.00001, so with 0.000001 steps the first pass past it is the 11th, at
  // 0.000011. Delay -5 sets an alarm behind the clock, which fires on the first pass.
  const Case cases[] = {
      {0.0f, 0.000001f, 0.000011f},  // 0 is taken as 0.00001
      {1.0f, 0.25f, 1.25f},
      {-5.0f, 0.25f, 0.25f},  // behind the clock: the next pass
  };
  for (const Case& c : cases) {
    TimerBench t;
    t.timer->OnsetAlarmDelta(c.delay);
    // The 1e-6 tolerance absorbs float error from adding dt repeatedly.
    EXPECT_NEAR(t.RunUntilAlarm(c.dt, 100), c.firesAt, 1e-6f) << c.delay;
  }
}

// Delay 5 at clock 0, then 2 s pass, so pause saves the 3 s left and stops processing. Cont at
// clock 12 puts the alarm at 15, and with 0.5 s frames the first pass strictly past 15 is 15.5.
TEST(Timer, PauseKeepsTheTimeLeftAndContArmsItAgain) {
  TimerBench t;
  t.timer->OnsetAlarmDelta(5.0f);
  t.bench.Frame(2.0f);
  t.timer->Onpause();
  EXPECT_FLOAT_EQ(t.timer->pauseSave, 3.0f);
  EXPECT_FLOAT_EQ(t.timer->Remaining(), 3.0f);
  EXPECT_FALSE(t.timer->IsProcessing());
  t.timer->Onpause();  // paused already: nothing
  EXPECT_FLOAT_EQ(t.timer->pauseSave, 3.0f);
  for (int i = 0; i < 10; ++i) t.bench.Frame(1.0f);
  EXPECT_TRUE(t.bench.Log().empty());
  t.timer->Oncont();  // at 12
  t.timer->Oncont();  // not paused any more: nothing
  EXPECT_NEAR(t.RunUntilAlarm(0.5f, 100), 15.5f, 1e-4f);
}

// The clock jumps to 3 with no pass, so the alarm at 1 is missed. Pause clamps the time left to 0,
// and cont fires on the very next pass, at 3.001.
TEST(Timer, PausePastTheAlarmTimeSavesZeroAndContFiresAtOnce) {
  TimerBench t;
  t.timer->OnsetAlarmDelta(1.0f);
  t.bench.Engine().AdvanceGameClock(3.0f);  // past the alarm, no pass yet
  t.timer->Onpause();
  EXPECT_EQ(t.timer->pauseSave, 0.0f);
  t.timer->Oncont();
  EXPECT_NEAR(t.RunUntilAlarm(0.001f, 10), 3.001f, 1e-4f);
}

// Each of the three status signals goes to a probe slot of a different type, so the type in the
// logged line tells which one fired.
TEST(Timer, AlarmStatusTellsPausedBeforeAndAfter) {
  TimerBench t({"t.connect(\"pausedAlarm\", pr, \"int\")", "t.connect(\"beforeAlarm\", pr, \"bool\")",
                "t.connect(\"afterAlarm\", pr, \"float\")"});
  // What the status reports, by the probe slot it reaches.
  auto status = [&t]() {
    const std::size_t before = t.bench.Log().size();
    t.timer->OnalarmStatus();
    EXPECT_EQ(t.bench.Log().size(), before + 1);  // exactly one signal
    const std::string& line = t.bench.Log().back();
    if (line.find(" int ") != std::string::npos) return std::string("paused");
    if (line.find(" bool ") != std::string::npos) return std::string("before");
    return std::string("after");
  };
  // Recreates the state a freshly created timer has; see AFreshTimerIsPausedWithNothingLeft.
  t.timer->pauseSave = 0.0f;  // as created: paused with nothing left
  EXPECT_EQ(status(), "paused");
  // A cancelled timer reports "after", the same as one that has fired.
  t.timer->Oncancel();
  EXPECT_EQ(status(), "after");
  t.timer->OnsetAlarmDelta(2.0f);
  EXPECT_EQ(status(), "before");
  // The alarm at 2 with the clock at 3 reports "after" even though no pass has fired it.
  t.bench.Engine().AdvanceGameClock(3.0f);  // passed but not fired
  EXPECT_EQ(status(), "after");
  t.timer->OnsetAlarmDelta(2.0f);
  t.timer->Onpause();
  EXPECT_EQ(status(), "paused");
  t.timer->Oncont();
  t.bench.Frame(3.0f);  // fired
  EXPECT_EQ(status(), "after");
}

// Uses a bare engine with no skeleton, so the values seen come from the type's own setup.
TEST(Timer, AFreshTimerIsPausedWithNothingLeft) {
  RegisterBenchTypes();  // before the process's first engine sets the types up
  VXEngine engine(16, 100, 1);
  VXTarget* object = engine.AddObject("Timer", VXStr::Ref("t"), VXStr::Ref("Table.t"), false);
  ASSERT_NE(object, nullptr);
  auto* timer = static_cast<Timer*>(object);
  EXPECT_EQ(timer->pauseSave, 0.0f);  // the provider default overwrites the constructor's -1
  EXPECT_EQ(timer->Remaining(), 0.0f);
  // Timers stay out of the type index.
  VXTarget* found = nullptr;
  // GetNext returning false means the Timer type's iterator yields no object, although a timer was
  // just added.
  EXPECT_FALSE(engine.GetTypeManager().GetIterator(VXStr::Ref("Timer")).GetNext(found));
}

// Each case arms 5 s at clock 0. A running timer with factor 1 gets 10 s, with 0.5 gets 7.5 s, and
// with 0 or -1 stays at 5 s. A paused timer keeps 5 s, and an idle one reports 0.
TEST(Timer, MulRemainingTimeStretchesOnlyARunningTimer) {
  struct Case {
    const char* state;
    float factor;
    float remainingAfter;
  };
  const Case cases[] = {
      {"running", 1.0f, 10.0f}, {"running", 0.5f, 7.5f}, {"running", 0.0f, 5.0f},
      {"running", -1.0f, 5.0f}, {"paused", 1.0f, 5.0f},  {"idle", 1.0f, 0.0f},
  };
  for (const Case& c : cases) {
    TimerBench t;
    t.timer->OnsetAlarmDelta(5.0f);
    const std::string state = c.state;
    if (state == "paused") t.timer->Onpause();
    if (state == "idle") t.timer->Oncancel();
    t.timer->MulRemainingTime(c.factor);
    EXPECT_FLOAT_EQ(t.timer->Remaining(), c.remainingAfter) << c.state << " " << c.factor;
  }
}

// The alarm at 1 with the clock at 5 would give -4; Remaining clamps it to 0.
TEST(Timer, RemainingIsNeverBelowZero) {
  TimerBench t;
  t.timer->OnsetAlarmDelta(1.0f);
  t.bench.Engine().AdvanceGameClock(5.0f);
  EXPECT_EQ(t.timer->Remaining(), 0.0f);
}

// Callbacks lists w2, the probe, an unknown name and w1. Only the two watchers are called, in list
// order, and each sees a log of size 1, meaning the probe's alarm line came first.
TEST(Timer, AlarmComesFirstThenCallbacksInOrderSkippingWhatCannotBeNotified) {
  AlarmWatcher::sCalls.clear();
  TimerBench t({"t.Callbacks = \"{ w2, pr, nosuch, w1 }\""},
               {{"w1", "AlarmWatcher"}, {"w2", "AlarmWatcher"}});
  ASSERT_EQ(t.timer->callbacks.count, 4);  // the probe and the null entry are kept
  t.timer->OnsetAlarmDelta(1.0f);
  // Set only around the frame, so Alarmed never reads the log of a bench that no longer exists.
  AlarmWatcher::sLog = &t.bench.Log();
  t.bench.Frame(2.0f);
  AlarmWatcher::sLog = nullptr;
  // The probe had logged "alarm" before either watcher ran.
  EXPECT_EQ(AlarmWatcher::sCalls, (std::vector<std::string>{"Table.w2:1", "Table.w1:1"}));
}

// With 0.5 s frames, the alarm at 1 fires at 1.5. The hook re-arms it to 2.5, which fires at 3.0.
// Only one re-arm is allowed, so exactly two lines are logged.
TEST(Timer, ReArmingFromTheAlarmKeepsItRunning) {
  TimerBench t;
  int alarms = 0;
  Timer* timer = t.timer;
  // The end-of-frame hook re-arms after the first alarm, as an alarm handler
  // would within the pass.
  t.bench.endOfFrame = [&]() {
    // alarms++ == 0 limits the re-arm to the first alarmed pass.
    if (timer->alarmed && alarms++ == 0) timer->OnsetAlarmDelta(1.0f);
  };
  timer->OnsetAlarmDelta(1.0f);
  for (int i = 0; i < 10; ++i) t.bench.Frame(0.5f);
  ASSERT_EQ(t.bench.Log().size(), 2u);
  // Probe lines begin with the clock printed to four decimals.
  EXPECT_EQ(t.bench.Log()[0].substr(0, 6), "1.5000");
  EXPECT_EQ(t.bench.Log()[1].substr(0, 6), "3.0000");
}

// The skeleton's processEnabled is kept in originalProcessEnabled. The timer fires on the first
// pass, stays quiet on the next two, and fires once more after an engine Reset.
TEST(Timer, ProcessEnabledAtStartIsIdleAfterInitializeAndFiresAfterEachReset) {
  ScriptBench bench{ScriptBench::Options{}};
  ASSERT_TRUE(bench.LoadText(Skeleton({{"t", "Timer"}, {"pr", "Probe"}},
                                      {"t.processEnabled = True", "t.connect(\"alarm\", pr, \"void\")"})));
  auto* timer = Find<Timer>(bench, "t");
  EXPECT_TRUE(timer->originalProcessEnabled);
  // The bench's start ran Reset after Initialize: enabled again.
  bench.Frame(0.1f);
  EXPECT_EQ(bench.Log().size(), 1u);
  bench.Frame(0.1f);
  bench.Frame(0.1f);
  EXPECT_EQ(bench.Log().size(), 1u);
  // Reset enables processing again from originalProcessEnabled, so the next pass logs a second
  // line.
  bench.Engine().Reset();
  bench.Frame(0.1f);
  EXPECT_EQ(bench.Log().size(), 2u);
}

// On a bare engine nothing runs Reset after Initialize. The timer therefore stays idle, while
// originalProcessEnabled keeps the true set before.
TEST(Timer, InitializeLeavesItIdle) {
  RegisterBenchTypes();  // before the process's first engine sets the types up
  VXEngine engine(16, 100, 1);
  auto* timer = static_cast<Timer*>(engine.AddObject("Timer", VXStr::Ref("t"), VXStr::Ref("Table.t"), false));
  timer->processEnabled = true;
  engine.PreInitialize();
  engine.Initialize();
  EXPECT_TRUE(timer->originalProcessEnabled);
  EXPECT_FALSE(timer->processEnabled);
  EXPECT_FALSE(timer->IsProcessing());
}

// Arms 6 s at clock 1 and runs to clock 3, leaving 4 s. The timer is optionally cancelled or
// paused, then saved and restored into a fresh bench whose clock comes back as 3.
TEST(Timer, ReloadedStatesResumeAsSaved) {
  struct Case {
    const char* state;
    float firesAfterLoad;  // -1: never
  };
  // 4 s left at the save: the first pass strictly past them, 0.5 s frames.
  const Case cases[] = {{"running", 4.5f}, {"idle", -1.0f}, {"paused", -1.0f}};
  for (const Case& c : cases) {
    TimerBench t;
    t.bench.Frame(1.0f);
    t.timer->OnsetAlarmDelta(6.0f);
    t.bench.Frame(2.0f);  // 4 s left at clock 3
    const std::string state = c.state;
    if (state == "idle") t.timer->Oncancel();
    if (state == "paused") t.timer->Onpause();
    const std::vector<std::uint8_t> saved = t.bench.Save();
    TimerBench fresh;
    ASSERT_TRUE(fresh.bench.Restore(saved)) << c.state;
    EXPECT_EQ(fresh.Clock(), 3.0f);
    const float firedAt = fresh.RunUntilAlarm(0.5f, 20);
    // Measured from the restored clock of 3. A running timer fires 4.5 s later, on the first 0.5 s
    // pass strictly past 4 s.
    EXPECT_EQ(firedAt < 0.0f ? -1.0f : firedAt - 3.0f, c.firesAfterLoad) << c.state;
    if (state == "paused") {
      // A paused timer keeps its 4 s in pauseSave, and cont turns them back into 4 s remaining.
      EXPECT_FLOAT_EQ(fresh.timer->pauseSave, 4.0f);
      fresh.timer->Oncont();
      EXPECT_FLOAT_EQ(fresh.timer->Remaining(), 4.0f);
    }
  }
}

TEST(Timer, HotseatSavesLeaveOutATimerThatSkipsThem) {
  // Whether the timer's properties reach the state, by flag and skipHotseat.
  struct Case {
    bool hotseat;
    bool skip;
    bool saved;
  };
  // Only a hot-seat save of a timer with skipHotseat leaves out every property; with skipHotseat
  // alone, all properties are saved. The Alarmed line just gives the other skeletons a line too.
  const Case cases[] = {{false, false, true}, {false, true, true}, {true, false, true}, {true, true, false}};
  for (const Case& c : cases) {
    ScriptBench::Options options;
    options.hotseat = c.hotseat;
    ScriptBench bench(options);
    ASSERT_TRUE(
        bench.LoadText(Skeleton({{"t", "Timer"}}, {c.skip ? "t.skipHotseat = True" : "t.Alarmed = False"})));
    auto* timer = Find<Timer>(bench, "t");
    std::int32_t saving = 0;
    // Counts the properties the timer would serialize; the expected count is either all of them or
    // none.
    for (const VXPropertyDesc& property : timer->GetDesc()->properties) {
      if (timer->IsPropertySerializable(property)) ++saving;
    }
    EXPECT_EQ(saving, c.saved ? timer->GetDesc()->properties.count : 0) << c.hotseat << c.skip;
  }
}

// Compares exactly, so adding, renaming or reordering any property, slot or signal fails this
// test.
TEST(Timer, PortsInTheirRegistrationOrder) {
  RegisterBenchTypes();
  const VXTargetDesc* desc = Timer::GetDescStatic();
  std::vector<std::string> properties, slots, signals;
  for (const auto& p : desc->properties) properties.push_back(StockTest::Text(p.name));
  for (const auto& s : desc->slots)
    slots.push_back(StockTest::Text(s.name) + ":" + StockTest::Text(s.valueType));
  for (const auto& s : desc->signals) signals.push_back(StockTest::Text(s.name));
  EXPECT_EQ(properties, (std::vector<std::string>{"originalProcessEnabled", "processEnabled", "Remaining",
                                                  "PauseSave", "Alarmed", "skipHotseat", "Callbacks"}));
  EXPECT_EQ(slots,
            (std::vector<std::string>{"enableProcess:void", "disableProcess:void", "pause:void", "cont:void",
                                      "cancel:void", "alarmStatus:void", "setAlarmDelta:float"}));
  EXPECT_EQ(signals, (std::vector<std::string>{"alarm", "beforeAlarm", "pausedAlarm", "afterAlarm"}));
  EXPECT_EQ(desc->unlisted, 1);
  std::vector<std::int32_t> flags;
  for (const auto& p : desc->properties) flags.push_back(p.flags);
  // processEnabled is the only property whose flags differ from the others.
  EXPECT_EQ(flags, (std::vector<std::int32_t>{3, 2, 3, 3, 3, 3, 3}));
}

// Each case starts the stopper with a frame to startAt, sets paused directly and reads at clock 5.
// Running from 2 gives 3, and a non-zero paused value is reported instead. A start at clock 0
// leaves startTime at 0, which reads as never started and gives 0.
TEST(Stopper, GetTimeReportsPausedRunningOrNothing) {
  struct Case {
    float startAt;  // <0: no start
    float paused;
    float readAt;
    float time;
  };
  const Case cases[] = {
      {-1.0f, 0.0f, 5.0f, 0.0f},  // never started
      {2.0f, 0.0f, 5.0f, 3.0f},   // running
      {2.0f, 1.5f, 5.0f, 1.5f},   // paused wins
      {0.0f, 0.0f, 5.0f, 0.0f},   // started at clock 0 counts as not started
  };
  for (const Case& c : cases) {
    ScriptBench bench{ScriptBench::Options{}};
    ASSERT_TRUE(bench.LoadText(
        Skeleton({{"s", "Stopper"}, {"pr", "Probe"}}, {"s.connect(\"time\", pr, \"float\")"})));
    auto* stopper = Find<Stopper>(bench, "s");
    if (c.startAt >= 0.0f) {
      bench.Frame(c.startAt);
      stopper->Start();
    }
    stopper->paused = c.paused;
    // Moves the clock to exactly 5 with no pass, whatever the start frame left it at.
    bench.Engine().AdvanceGameClock(c.readAt - bench.Engine().GetGameClock());
    stopper->GetTime();
    ASSERT_EQ(bench.Log().size(), 1u);
    char expected[32];
    std::snprintf(expected, sizeof expected, "%.4f", static_cast<double>(c.time));
    // Probe line format: clock, full probe name, slot type, value to four decimals.
    EXPECT_EQ(bench.Log()[0], "5.0000 Table.pr float " + std::string(expected))
        << c.startAt << " " << c.paused;
    // An engine Reset sets both startTime and paused back to 0.
    bench.Engine().Reset();
    EXPECT_EQ(stopper->startTime, 0.0f);
    EXPECT_EQ(stopper->paused, 0.0f);
  }
}

// The first property has firstSaveVersion 44 and the second has 0.
TEST(Stopper, StartTimeIsSavedFromVersion44) {
  RegisterBenchTypes();
  const VXTargetDesc* desc = Stopper::GetDescStatic();
  ASSERT_EQ(desc->properties.count, 2);
  EXPECT_EQ(desc->properties[0].firstSaveVersion, 44u);
  EXPECT_EQ(desc->properties[1].firstSaveVersion, 0u);
}

}  // namespace
