#pragma once

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "vornix/VXArrayPVP.h"
#include "vornix/VXEnumPVP.h"
#include "vornix/stock/StateHolder.h"

// How a delayer follows its owner's pause: keep the remainder, drop the
// output, send it at once, or start the full delay again on continue.
enum PauseMode : std::int32_t {
  kPauseModePause = 0,
  kPauseModeCancel = 1,
  kPauseModeForce = 2,
  kPauseModeRestart = 3
};
struct PauseModeList : VXIndexList {
  static constexpr std::uint32_t kCount = 4;
  static VXStr GetLabel(std::uint32_t index);
};
using VXPauseModePVP = VXEnumPVP<PauseModeList, std::int32_t>;

class TaskManager;

// A table mode that runs under a task manager: at most one task of a manager
// is active, the highest queued one, unless the active one may not be
// interrupted. Each priority is a slot that one queued task may hold.
//
// Priorities are 64-bit properties, but the manager matches and orders them
// as signed 32-bit values (the low half, sign-extended); the unset default
// thus queues as 0.
class TaskBase : public VXTargetClass<TaskBase, StateHolder> {
 public:
  static constexpr std::int64_t kUnset = INT64_MIN;
  static inline std::int32_t sCanStart = -1;
  static inline std::int32_t sCannotStart = -1;
  static inline std::int32_t sStarted = -1;
  static inline std::int32_t sPrioritySlotBusy = -1;
  static inline std::int32_t sStopped = -1;

  std::int64_t priority = kUnset;
  std::int32_t initialPriority = 0;

  static void DescribeType(VXTypeBuilder<TaskBase>& type);

  void Initialize() override { initialPriority = static_cast<std::int32_t>(priority); }
  void Reset() override { priority = initialPriority; }
  // 2 active, 1 waiting in the queue, 0 idle (and without a manager).
  std::int32_t GetState() override;
  float GetStateF() override { return static_cast<float>(GetState()); }

  // Without a manager every slot does nothing.
  virtual void OnStart();
  virtual void OnStop();
  virtual TaskManager* GetTM() const { return nullptr; }
  virtual bool CanStop() { return true; }
  // The manager makes the task active, ends its activity, or wants its slot
  // for a task of priority p.
  virtual void Start() { Raise(sStarted); }
  virtual void Stop() { Raise(sStopped); }
  virtual void RequestInterrupt(std::int32_t) {}

  void OnisCanStart();
  void OnCancel_IfNotActivated();
  void OnchangePriority(const std::int64_t& value);
};

class VXObjectPVPTaskBase : public VXObjectPVP<TaskBase> {
 public:
  VXStr GetSignature() override { return VXStr::Ref("TaskBase"); }
  VXStr GetDefinition(std::int32_t) override { return VXStr::Ref("ObjectSelector(TaskBase,True)"); }
};
class VXObjectPVPTaskManager : public VXObjectPVP<TaskManager> {
 public:
  VXStr GetSignature() override { return VXStr::Ref("TaskManager"); }
  VXStr GetDefinition(std::int32_t) override { return VXStr::Ref("ObjectSelector(TaskManager,True)"); }
};
using VXTaskArrayPVP = VXArrayPVP<TaskBase*, VXObjectPVPTaskBase>;

// Interrupted, it is told "Stopped" and, when its turn comes back, "Started"
// again.
class Task : public VXTargetClass<Task, TaskBase> {
 public:
  TaskManager* manager = nullptr;

  static void DescribeType(VXTypeBuilder<Task>& type);
  TaskManager* GetTM() const override { return manager; }
};

// Interrupted, it is told "Pause" and later "Continue"; its own "Stop" (or
// a removal while paused) gives "Stopped".
class TaskPausable : public VXTargetClass<TaskPausable, Task> {
 public:
  static inline std::int32_t sContinue = -1;
  static inline std::int32_t sPause = -1;
  bool paused = false;

  static void DescribeType(VXTypeBuilder<TaskPausable>& type);
  bool IsPropertySerializable(const VXPropertyDesc& property) override;
  // The priority stays as the script left it.
  void Reset() override { paused = false; }
  void OnStart() override;
  void OnStop() override;
  void Start() override;
  void Stop() override;
};

// Never interrupted: a higher task waits, and this one is asked through
// "InterruptNeed" to finish.
class TaskUnInterruptable : public VXTargetClass<TaskUnInterruptable, Task> {
 public:
  static inline std::int32_t sInterruptNeed = -1;
  static inline std::int32_t sInterruptNeedWithPriority = -1;

  static void DescribeType(VXTypeBuilder<TaskUnInterruptable>& type);
  bool CanStop() override { return false; }
  void RequestInterrupt(std::int32_t headPriority) override;
};

// The arbiter: the queue holds the tasks that want to run, highest priority
// first; the active task is normally its head. Signals are delivered while
// it works, so every step re-reads the queue after a task's handlers ran.
class TaskManager : public VXTargetClass<TaskManager, StateHolder> {
 public:
  using Tasks = Jy::DynamicArray<TaskBase*>;
  static constexpr std::int32_t kFirstOwnCanStopVersion = 5;
  static inline std::int32_t sEmpty = -1;
  static inline std::int32_t sPrioritySlotIsAlreadyUsed = -1;

  Tasks queue;
  Tasks priorities;  // kept and saved for old states, never read
  TaskBase* active = nullptr;
  bool skipHotseat = false;
  bool stopping = false;

  static void DescribeType(VXTypeBuilder<TaskManager>& type);
  void Initialize() override;
  bool IsPropertySerializable(const VXPropertyDesc& property) override;
  bool PostLoad() override;
  void Reset() override;
  // The active task's priority, 0 with none.
  std::int32_t GetState() override;
  float GetStateF() override { return static_cast<float>(GetState()); }
  // Logs the queue at debug level.
  virtual void Dump();

  bool CanStart(TaskBase* task);
  void Add(TaskBase* task);
  void Remove(TaskBase* task);
  void ChangePriority(TaskBase* task, std::int32_t priority);
  void InsertToQueue(TaskBase* task);
  void Schedule();
  std::int32_t IndexOf(const TaskBase* task) const;

  void OnstopAll();
  void OnforcedStopAll();
  void OnstopThisPriority(const std::int64_t& value);

 private:
  void SetQueue(const Tasks& tasks);
  // Keeps the queue free of nulls (unresolved references) and the active
  // task one of its entries.
  void DropBrokenEntries();
  // Index of the first queued task whose priority equals p, or -1.
  std::int32_t FindPriority(std::int64_t p) const;
};

// Reaches a manager's stop slots and its active priority from elsewhere.
class TaskManagerInterface : public VXTargetClass<TaskManagerInterface, VXTarget> {
 public:
  static inline std::int32_t sActivePriority = -1;
  static inline std::int32_t sNoActiveTask = -1;
  TaskManager* manager = nullptr;

  static void DescribeType(VXTypeBuilder<TaskManagerInterface>& type);
  void Initialize() override {}
  void OnstopAll() {
    if (manager != nullptr) manager->OnstopAll();
  }
  void OnforcedStopAll() {
    if (manager != nullptr) manager->OnforcedStopAll();
  }
  void OngetActivePriority();
};
