// Priority tasks under a task manager: interruption by priority, the three
// task kinds, priority slots, the stop slots, re-prioritising, the engine
// version rule of "isCanStart" and the repairs of a broken queue.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "StockTestSupport.h"
#include "vornix/stock/StockObjects.h"
#include "vornix/stock/Tasks.h"

using StockTest::Find;
using StockTest::Skeleton;

namespace {

// One task object to create: name, type, and its priority as script text.
struct TaskSpec {
  std::string name;
  std::string type;      // "Task", "TaskPausable" or "TaskUnInterruptable"
  const char* priority;  // null: never set
};

// All three task kinds share five signals. A pausable task adds "Continue" and "Pause", and an
// uninterruptable one adds its two interrupt requests.
std::vector<const char*> SignalsOf(const std::string& type) {
  std::vector<const char*> signals = {"can_Start", "cannot_Start", "Started", "prioritySlotBusy", "Stopped"};
  if (type == "TaskPausable") signals.insert(signals.end(), {"Continue", "Pause"});
  if (type == "TaskUnInterruptable")
    signals.insert(signals.end(), {"InterruptNeed", "InterruptNeed_with_priority"});
  return signals;
}

// A manager "m" with an interface "mi" and the tasks; every signal not
// wired otherwise goes to a probe named <object>_<signal>.
class TaskTable {
 public:
  // The version defaults to 100 and is set before the script loads, since isCanStart depends on
  // it.
  TaskTable(const std::vector<TaskSpec>& tasks, const std::vector<std::string>& wiring = {},
            std::int32_t version = 100)
      : mBench(StockTest::AtVersion(version)) {
    std::vector<std::pair<std::string, std::string>> objects = {{"m", "TaskManager"},
                                                                {"mi", "TaskManagerInterface"}};
    std::vector<std::string> lines = {"mi.TaskManager = m"};
    // Adds a probe for a signal unless a test line already connects it. The prefix ends in the
    // closing quote, so a signal only matches its own full name.
    const auto probe = [&](const std::string& object, const std::string& signal, const char* slot) {
      const std::string wired = object + ".connect(\"" + signal + "\"";
      for (const std::string& line : wiring) {
        // rfind with position 0 is a starts-with test.
        if (line.rfind(wired, 0) == 0) return;
      }
      objects.emplace_back(object + "_" + signal, "Probe");
      lines.push_back(wired + ", " + object + "_" + signal + ", \"" + slot + "\")");
    };
    for (const TaskSpec& task : tasks) {
      objects.emplace_back(task.name, task.type);
      lines.push_back(task.name + ".TaskManager = m");
      if (task.priority != nullptr) lines.push_back(task.name + ".priority = " + task.priority);
      for (const char* signal : SignalsOf(task.type))
        probe(task.name, signal, std::string(signal) == "InterruptNeed_with_priority" ? "int" : "void");
    }
    probe("m", "empty", "void");
    probe("m", "prioritySlotIsAlreadyUsed", "int");
    probe("mi", "activePriority", "int");
    probe("mi", "noActiveTask", "void");
    // Test wiring goes after the probes and priorities, so a line may also set a manager property.
    lines.insert(lines.end(), wiring.begin(), wiring.end());
    EXPECT_TRUE(mBench.LoadText(Skeleton(objects, lines)));
    // The table's start resets every task to the low half of its priority,
    // so an unset one would read 0: put the marker back, as a task reads it
    // until the first reset.
    for (const TaskSpec& task : tasks) {
      // The marker is written straight into the object after loading, so no slot or signal is
      // involved.
      if (task.priority == nullptr) Find<TaskBase>(mBench, task.name.c_str())->priority = TaskBase::kUnset;
    }
  }

  // Calls the slot on the object directly, without a poke, so the log holds only the signals it
  // causes.
  void Do(const char* object, const char* slot) {
    EXPECT_TRUE(StockTest::Call(Object(object), slot)) << slot;
  }
  void Do(const char* object, const char* slot, std::int64_t value) {
    EXPECT_TRUE(StockTest::Call(Object(object), slot, value)) << slot;
  }
  // The signals since the last call: "A_Started", "m_prioritySlotIsAlreadyUsed 10".
  std::vector<std::string> Take() {
    std::vector<std::string> events;
    for (std::string event : StockTest::Events(mBench)) {
      for (const char* type : {" void", " int"}) {
        const std::size_t at = event.find(type);
        if (at != std::string::npos) event.erase(at, std::string(type).size());
      }
      events.push_back(event);
    }
    // Clearing the log makes each Take report only the signals caused since the previous one.
    mBench.ClearLog();
    return events;
  }
  // From the tests: a task reads 0 when idle, 1 when queued and waiting, and 2 when active. The
  // manager reads the active priority, or 0 with no task.
  std::int32_t State(const char* object) { return static_cast<StateHolder*>(Object(object))->GetState(); }
  VXTarget* Object(const char* name) { return Find<VXTarget>(mBench, name); }
  TaskManager& Manager() { return *Find<TaskManager>(mBench, "m"); }
  ScriptBench& Bench() { return mBench; }

 private:
  ScriptBench mBench;
};

using Events = std::vector<std::string>;

TEST(TaskManager, AHigherTaskInterruptsAndTheLowerOneStartsAgain) {
  TaskTable t({{"A", "Task", "10"}, {"B", "Task", "20"}});
  t.Do("A", "Start");
  EXPECT_EQ(t.Take(), Events{"A_Started"});
  // The manager's state is the active task's priority: 10 here.
  EXPECT_EQ(t.State("A"), 2);
  EXPECT_EQ(t.State("m"), 10);
  t.Do("B", "Start");
  // A plain task is interrupted with "Stopped" but stays queued (state 1), so it is started again
  // later.
  EXPECT_EQ(t.Take(), (Events{"A_Stopped", "B_Started"}));
  EXPECT_EQ(t.State("A"), 1);
  EXPECT_EQ(t.State("B"), 2);
  t.Do("B", "Stop");
  // When B leaves, A is active once more and receives a second "Started".
  EXPECT_EQ(t.Take(), (Events{"B_Stopped", "A_Started"}));
  EXPECT_EQ(t.State("B"), 0);
  EXPECT_EQ(t.State("m"), 10);
  // Not higher than the active task: it waits without a signal.
  t.Do("B", "changePriority", 5);
  t.Do("B", "Start");
  t.Do("A", "Start");
  EXPECT_EQ(t.Take(), Events{});
  EXPECT_EQ(t.State("B"), 1);
  t.Do("A", "Stop");
  EXPECT_EQ(t.Take(), (Events{"A_Stopped", "B_Started"}));
  t.Do("B", "Stop");
  // The manager reports "empty" once its queue has no task left.
  EXPECT_EQ(t.Take(), (Events{"B_Stopped", "m_empty"}));
}

TEST(TaskManager, APrioritySlotHoldsOneTaskUnlessItsHolderIsStopped) {
  TaskTable t({{"A", "Task", "10"}, {"B", "Task", "20"}, {"C", "Task", "10"}});
  t.Do("B", "Start");
  t.Do("A", "Start");
  t.Take();
  t.Do("C", "Start");
  // C asks for 10, which the queued A already holds. The manager reports the value, C hears
  // "prioritySlotBusy" and stays idle.
  EXPECT_EQ(t.Take(), (Events{"m_prioritySlotIsAlreadyUsed 10", "C_prioritySlotBusy"}));
  EXPECT_EQ(t.State("C"), 0);

  // Wired to "stopThisPriority", the holder is removed and C takes the slot.
  TaskTable w({{"A", "Task", "10"}, {"C", "Task", "10"}},
              {"m.connect(\"prioritySlotIsAlreadyUsed\", m, \"stopThisPriority\")"});
  w.Do("A", "Start");
  w.Do("C", "Start");
  // The active A is stopped and removed; the queue is empty for a moment, so "m_empty" comes
  // before C starts.
  EXPECT_EQ(w.Take(), (Events{"A_Started", "A_Stopped", "m_empty", "C_Started"}));
  EXPECT_EQ(w.State("A"), 0);
  EXPECT_EQ(w.State("C"), 2);
}

TEST(TaskManager, AnUninterruptableTaskIsAskedToFinish) {
  TaskTable t({{"U", "TaskUnInterruptable", "10"}, {"B", "Task", "20"}});
  t.Do("U", "Start");
  t.Do("B", "Start");
  // The uninterruptable task keeps running. It is asked to finish, with the waiting task's
  // priority 20 in the second signal.
  EXPECT_EQ(t.Take(), (Events{"U_Started", "U_InterruptNeed", "U_InterruptNeed_with_priority 20"}));
  EXPECT_EQ(t.State("B"), 1);
  EXPECT_EQ(t.State("U"), 2);
  t.Do("U", "Stop");
  EXPECT_EQ(t.Take(), (Events{"U_Stopped", "B_Started"}));
}

TEST(TaskManager, IsCanStartByEngineVersion) {
  const struct {
    const char* activeType;
    const char* activePriority;
    const char* candidateType;
    const char* candidatePriority;
    std::int32_t version;
    const char* answer;
  } cases[] = {
      {"TaskUnInterruptable", "10", "Task", "20", 5, "B_cannot_Start"},
      {"TaskUnInterruptable", "10", "Task", "20", 4, "B_can_Start"},
      {"Task", "10", "TaskUnInterruptable", "20", 4, "B_cannot_Start"},
      {"Task", "10", "TaskUnInterruptable", "20", 5, "B_can_Start"},
      {"Task", "10", "Task", "10", 5, "B_cannot_Start"},
      {"Task", "10", "Task", "5", 4, "B_cannot_Start"},
      {"Task", "-5", "Task", nullptr, 5, "B_cannot_Start"},  // the unset marker is below all
  };
  for (const auto& c : cases) {
    TaskTable t({{"A", c.activeType, c.activePriority}, {"B", c.candidateType, c.candidatePriority}}, {},
                c.version);
    t.Do("B", "isCanStart");
    // With no active task every candidate may start, whatever its kind or priority.
    EXPECT_EQ(t.Take(), Events{"B_can_Start"}) << "no active task";
    t.Do("A", "Start");
    t.Take();
    t.Do("B", "isCanStart");
    EXPECT_EQ(t.Take(), Events{c.answer}) << c.activeType << " " << c.candidateType << " " << c.version;
    // isCanStart only answers; it never queues the task.
    EXPECT_EQ(t.State("B"), 0);
  }
}

TEST(TaskManager, APausableTaskPausesContinuesAndStops) {
  TaskTable t({{"P", "TaskPausable", "10"}, {"B", "Task", "20"}});
  t.Do("P", "Start");
  t.Do("B", "Start");
  // Under a higher task the pausable one hears "Pause" instead of "Stopped"; after it, "Continue"
  // instead of "Started".
  EXPECT_EQ(t.Take(), (Events{"P_Started", "P_Pause", "B_Started"}));
  t.Do("B", "Stop");
  EXPECT_EQ(t.Take(), (Events{"B_Stopped", "P_Continue"}));
  t.Do("P", "Stop");
  EXPECT_EQ(t.Take(), (Events{"P_Stopped", "m_empty"}));
  t.Do("P", "Start");
  t.Do("m", "stopAll");
  // stopAll reports the running pausable task with "Pause", not "Stopped", and "m_empty" comes
  // twice.
  EXPECT_EQ(t.Take(), (Events{"P_Started", "P_Pause", "m_empty", "m_empty"}));
  // A reset clears the paused flag and keeps the priority.
  t.Do("P", "changePriority", 30);
  t.Bench().Engine().Reset();
  t.Do("P", "Start");
  // After the reset a plain "Started" comes, so the task is not treated as paused.
  EXPECT_EQ(t.Take(), Events{"P_Started"});
  // The manager reads 30, so changePriority survived the reset.
  EXPECT_EQ(t.State("m"), 30);
}

TEST(TaskManager, TheStopSlotsEmptyTheQueueInOrder) {
  {
    TaskTable t({{"A", "Task", "30"}, {"B", "Task", "20"}, {"C", "Task", "10"}});
    t.Do("A", "Start");
    t.Do("B", "Start");
    t.Do("C", "Start");
    t.Take();
    t.Do("m", "stopAll");
    // stopAll works down the queue: each stop hands the slot to the next task, which is started
    // and then stopped, from 30 to 20 to 10.
    EXPECT_EQ(t.Take(), (Events{"A_Stopped", "B_Started", "B_Stopped", "C_Started", "C_Stopped", "m_empty",
                                "m_empty"}));
    for (const char* task : {"A", "B", "C", "m"}) EXPECT_EQ(t.State(task), 0) << task;
  }
  {
    TaskTable t({{"U", "TaskUnInterruptable", "30"}, {"B", "Task", "20"}});
    t.Do("U", "Start");
    t.Do("B", "Start");
    t.Take();
    // With an uninterruptable task active, stopAll leaves it running and silently drops the
    // waiting B.
    t.Do("m", "stopAll");
    EXPECT_EQ(t.Take(), Events{});
    EXPECT_EQ(t.State("U"), 2);
    EXPECT_EQ(t.State("B"), 0);
    t.Do("B", "Start");
    // forcedStopAll through the interface also stops the uninterruptable task.
    t.Do("mi", "forcedStopAll");
    EXPECT_EQ(t.Take(), (Events{"U_Stopped", "B_Started", "B_Stopped", "m_empty", "m_empty"}));
    t.Do("m", "forcedStopAll");
    // On an empty queue, forcedStopAll still reports "empty" once.
    EXPECT_EQ(t.Take(), Events{"m_empty"});
  }
  {
    // An uninterruptable task of lower priority than the remaining ones is
    // left waiting and then made active.
    TaskTable t({{"A", "Task", "30"}, {"U", "TaskUnInterruptable", "10"}});
    t.Do("A", "Start");
    t.Do("U", "Start");
    t.Take();
    t.Do("mi", "stopAll");
    // The lower uninterruptable task is not stopped; once A is gone it becomes active.
    EXPECT_EQ(t.Take(), (Events{"A_Stopped", "U_Started"}));
    EXPECT_EQ(t.State("U"), 2);
  }
}

TEST(TaskManager, StartsFromHandlersAreIgnoredWhileStopping) {
  // A's own "Stopped" goes to D's Start, so no probe sees "A_Stopped".
  TaskTable t({{"A", "Task", "20"}, {"B", "Task", "10"}, {"D", "Task", "30"}},
              {"A.connect(\"Stopped\", D, \"Start\")"});
  t.Do("A", "Start");
  t.Do("B", "Start");
  t.Take();
  t.Do("m", "stopAll");
  // D's start request arrives during the stopping and is dropped: D stays idle.
  EXPECT_EQ(t.Take(), (Events{"B_Started", "B_Stopped", "m_empty", "m_empty"}));
  EXPECT_EQ(t.State("D"), 0);
}

TEST(TaskManager, ChangingPriorities) {
  {
    // A waiting task raised above the active one interrupts it.
    TaskTable t({{"A", "Task", "20"}, {"B", "Task", "10"}, {"U", "TaskUnInterruptable", "15"}});
    t.Do("A", "Start");
    t.Do("B", "Start");
    t.Take();
    t.Do("B", "changePriority", 25);
    // Raising the waiting B to 25 puts it above A's 20, and A is interrupted.
    EXPECT_EQ(t.Take(), (Events{"A_Stopped", "B_Started"}));
    // Lowering the active task below a waiting one hands the slot over.
    t.Do("B", "changePriority", 5);
    EXPECT_EQ(t.Take(), (Events{"B_Stopped", "A_Started"}));
    // Its own slot while queued, or a taken one: refused, priority kept.
    t.Do("B", "changePriority", 5);
    // B is queued under A at 5. Asking again for 5, its own value, is refused like the 20 held by
    // A.
    EXPECT_EQ(t.Take(), (Events{"m_prioritySlotIsAlreadyUsed 5", "B_prioritySlotBusy"}));
    t.Do("B", "changePriority", 20);
    EXPECT_EQ(t.Take(), (Events{"m_prioritySlotIsAlreadyUsed 20", "B_prioritySlotBusy"}));
    EXPECT_EQ(Find<TaskBase>(t.Bench(), "B")->priority, 5);
    // An idle task takes a free value without being scheduled.
    t.Do("U", "changePriority", 99);
    EXPECT_EQ(t.Take(), Events{});
    EXPECT_EQ(Find<TaskBase>(t.Bench(), "U")->priority, 99);
    EXPECT_EQ(t.State("U"), 0);
    // Raised above an uninterruptable active task, it waits and asks.
    t.Do("A", "Stop");
    // After A stops, B at 5 is active. U at 15 outranks it and takes over.
    t.Do("U", "changePriority", 15);
    t.Do("U", "Start");
    t.Take();
    t.Do("B", "changePriority", 40);
    // B, now waiting, is raised above the active uninterruptable U, so U is asked to finish with
    // 40.
    EXPECT_EQ(t.Take(), (Events{"U_InterruptNeed", "U_InterruptNeed_with_priority 40"}));
    // The value is taken as 32 bits.
    t.Do("A", "changePriority", (std::int64_t{1} << 32) + 7);
    EXPECT_EQ(Find<TaskBase>(t.Bench(), "A")->priority, 7);
  }
}

TEST(TaskManager, CancelIfNotActivatedOnlyTakesAWaitingTask) {
  TaskTable t({{"A", "Task", "20"}, {"B", "Task", "10"}});
  t.Do("A", "Start");
  t.Do("B", "Start");
  t.Take();
  // Cancelling the active task does nothing; cancelling the waiting B removes it without any
  // signal.
  t.Do("A", "Cancel_IfNotActivated");
  t.Do("B", "Cancel_IfNotActivated");
  EXPECT_EQ(t.Take(), Events{});
  EXPECT_EQ(t.State("A"), 2);
  EXPECT_EQ(t.State("B"), 0);
}

TEST(TaskManager, AnUnsetPriorityQueuesAsZero) {
  TaskTable t({{"N", "Task", nullptr}, {"N2", "Task", nullptr}, {"Z", "Task", "0"}, {"A", "Task", "5"}});
  t.Do("Z", "Start");
  t.Do("N", "Start");
  // An unset task joins the queue as 0, so it collides with Z, which holds 0.
  EXPECT_EQ(t.Take(), (Events{"Z_Started", "m_prioritySlotIsAlreadyUsed 0", "N_prioritySlotBusy"}));
  t.Do("Z", "Stop");
  t.Do("N", "Start");
  t.Take();
  // A queued marker is not 0: no collision, and 0 outranks it.
  t.Do("N2", "Start");
  EXPECT_EQ(t.Take(), (Events{"N_Stopped", "N2_Started"}));
  EXPECT_EQ(t.State("N"), 1);
  t.Do("A", "Start");
  t.Take();
  t.Do("Z", "isCanStart");
  t.Do("N", "isCanStart");
  // With A active at 5, both 0 and the unset marker are at or below it and are refused.
  EXPECT_EQ(t.Take(), (Events{"Z_cannot_Start", "N_cannot_Start"}));
  // The manager's reset is silent; the tasks read idle and the priority 0.
  t.Bench().Engine().Reset();
  EXPECT_EQ(t.Take(), Events{});
  for (const char* task : {"N", "N2", "A", "m"}) EXPECT_EQ(t.State(task), 0) << task;
  // The unset marker does not survive the reset: N now reads 0.
  EXPECT_EQ(Find<TaskBase>(t.Bench(), "N")->priority, 0);
}

TEST(TaskManager, TheInterfaceReportsTheActivePriority) {
  TaskTable t({{"A", "Task", "5"}});
  t.Do("mi", "getActivePriority");
  t.Do("A", "Start");
  t.Do("mi", "getActivePriority");
  // With no task the interface answers "noActiveTask"; with A active it reports A's priority.
  EXPECT_EQ(t.Take(), (Events{"mi_noActiveTask", "A_Started", "mi_activePriority 5"}));
}

TEST(TaskManager, WithoutAManagerTheSlotsDoNothing) {
  ScriptBench bench{ScriptBench::Options{}};
  ASSERT_TRUE(bench.LoadText(
      Skeleton({{"a", "Task"}, {"b", "TaskBase"}, {"i", "TaskManagerInterface"}, {"pr", "Probe"}},
               {"a.priority = 3", "a.connect(\"Started\", pr, \"void\")",
                "b.connect(\"can_Start\", pr, \"void\")", "i.connect(\"noActiveTask\", pr, \"void\")"})));
  // Neither "a" nor the bare "b" has a manager, so none of their slots signals or changes state.
  for (const char* name : {"a", "b"}) {
    VXTarget* task = Find<VXTarget>(bench, name);
    for (const char* slot : {"isCanStart", "Start", "Stop", "Cancel_IfNotActivated"})
      EXPECT_TRUE(StockTest::Call(task, slot));
    EXPECT_TRUE(StockTest::Call(task, "changePriority", std::int64_t{9}));
    EXPECT_EQ(static_cast<StateHolder*>(task)->GetState(), 0);
  }
  for (const char* slot : {"stopAll", "forcedStopAll", "getActivePriority"})
    EXPECT_TRUE(StockTest::Call(Find<VXTarget>(bench, "i"), slot));
  EXPECT_TRUE(bench.Log().empty());
  // changePriority(9) had no effect without a manager: "a" keeps 3.
  EXPECT_EQ(Find<TaskBase>(bench, "a")->priority, 3);
}

// A queue from table data or a load may hold unresolved (null) references
// and name an active task it does not hold: both are dropped.
TEST(TaskManager, ABrokenQueueIsRepaired) {
  TaskTable t({{"A", "Task", "20"}, {"B", "Task", "10"}});
  TaskManager& m = t.Manager();
  auto* a = Find<TaskBase>(t.Bench(), "A");
  auto* b = Find<TaskBase>(t.Bench(), "B");
  // The queue is built directly to look like loaded data: two null entries, and an active task
  // that is not in the queue.
  m.queue.removeAll();
  m.queue.add(nullptr);
  m.queue.add(b);
  m.queue.add(nullptr);
  m.active = a;
  // PostLoad keeps only the non-null entry B and clears an active pointer that the queue does not
  // hold.
  m.PostLoad();
  ASSERT_EQ(m.queue.count, 1);
  EXPECT_EQ(m.queue[0], b);
  EXPECT_EQ(m.active, nullptr);
  t.Do("A", "Start");
  EXPECT_EQ(t.Take(), Events{"A_Started"});
  // A then starts above B, which stays queued (state 1).
  EXPECT_EQ(t.State("B"), 1);

  // A script's queue and active task are not kept by the initialisation.
  TaskTable s({{"A", "Task", "20"}, {"B", "Task", "10"}}, {"m.Queue = \"{ B, None, A }\"", "m.Active = A"});
  EXPECT_EQ(s.Manager().queue.count, 0);
  EXPECT_EQ(s.Manager().active, nullptr);
  // Both the queue and the active task set by the script are cleared, while the queue keeps room
  // for at least two entries.
  EXPECT_GE(s.Manager().queue.capacity, 2);
}

TEST(TaskManager, TheQueueAndActiveTaskComeBackFromASavedState) {
  TaskTable saved({{"A", "TaskPausable", "20"}, {"B", "Task", "10"}});
  saved.Do("B", "Start");
  saved.Do("A", "Start");
  // A is raised while active, so the manager's saved priority is 25 rather than 20.
  saved.Do("A", "changePriority", 25);
  const std::vector<std::uint8_t> state = saved.Bench().Save();
  TaskTable fresh({{"A", "TaskPausable", "20"}, {"B", "Task", "10"}});
  ASSERT_TRUE(fresh.Bench().Restore(state));
  // Restoring brings back the states and the active priority without sending any signal.
  EXPECT_EQ(fresh.Take(), Events{});
  EXPECT_EQ(fresh.State("A"), 2);
  EXPECT_EQ(fresh.State("B"), 1);
  EXPECT_EQ(fresh.State("m"), 25);
  fresh.Do("A", "Stop");
  // The restored queue behaves like a live one: stopping A restarts B.
  EXPECT_EQ(fresh.Take(), (Events{"A_Stopped", "B_Started"}));
}

TEST(TaskManager, SkipHotseatKeepsTheManagerAndItsPausableTasksOutOfPlayerSaves) {
  for (const bool skip : {false, true}) {
    TaskTable saved({{"P", "TaskPausable", "20"}},
                    {std::string("m.SkipHotseat = ") + (skip ? "True" : "False")});
    saved.Do("P", "Start");
    saved.Bench().SetHotseat(true);
    const std::vector<std::uint8_t> state = saved.Bench().Save();
    TaskTable fresh({{"P", "TaskPausable", "20"}},
                    {std::string("m.SkipHotseat = ") + (skip ? "True" : "False")});
    fresh.Bench().SetHotseat(true);
    // This priority is set before the restore so the test can see whether the restore replaced the
    // task's state.
    fresh.Do("P", "changePriority", 7);
    ASSERT_TRUE(fresh.Bench().Restore(state));
    // With SkipHotseat, a hotseat save leaves P as it was in the fresh bench: idle, at 7. Without
    // it, P comes back active at 20.
    EXPECT_EQ(fresh.State("P"), skip ? 0 : 2) << skip;
    EXPECT_EQ(Find<TaskBase>(fresh.Bench(), "P")->priority, skip ? 7 : 20) << skip;
  }
}

}  // namespace
