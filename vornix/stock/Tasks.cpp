/*
 * Implements the arbitration between tasks and their manager. A task's Start and Stop slots call
 * the manager's Add and Remove. The manager keeps its queue sorted highest priority first and
 * makes the head active through Schedule, calling each task's Start, Stop or RequestInterrupt,
 * which the task subclasses turn into different signals. These calls and the manager's own signals
 * run script handlers mid-step, so each step re-checks the queue and the active pointer
 * afterwards. The stopping flag makes Add ignore requests while a stop-all sweep runs, and
 * TaskManagerInterface forwards to a chosen manager.
 */
#include "vornix/stock/Tasks.h"

#include "jy/core/Log.h"
#include "vornix/VXEngine.h"
#include "vornix/VXHotseat.h"
#include "vornix/stock/StockSupport.h"

extern Jy::Log vornixLog;

namespace {

// The manager's view of a priority: the low 32 bits, sign-extended.
std::int64_t Low32(std::int64_t value) {
  // Keeps the low 32 bits and sign-extends them: 0x1'0000'0005 gives 5 and 0xFFFF'FFFF gives -1.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

}  // namespace

VXStr PauseModeList::GetLabel(std::uint32_t index) {
  static const char* const kLabels[kCount] = {"Pause", "Cancel", "Force", "Restart"};
  // An index past the last label gives an empty label instead of reading outside the table.
  return VXStr::Ref(index < kCount ? kLabels[index] : "");
}

// --- tasks ---------------------------------------------------------------------------

void TaskBase::DescribeType(VXTypeBuilder<TaskBase>& type) {
  type.Name("TaskBase").BaseType(true);
  // The priority property defaults to kUnset; each signal id below is stored in a static shared by
  // every instance.
  type.Property<&TaskBase::priority>("priority", VX_PROVIDER(VXInt64PVP, kUnset));
  type.Slot<&TaskBase::OnisCanStart>("isCanStart");
  type.Slot<&TaskBase::OnStart>("Start");
  type.Slot<&TaskBase::OnStop>("Stop");
  type.Slot<&TaskBase::OnCancel_IfNotActivated>("Cancel_IfNotActivated");
  type.Slot<&TaskBase::OnchangePriority>("changePriority");
  sCanStart = type.Signal<VXVoid>("can_Start");
  sCannotStart = type.Signal<VXVoid>("cannot_Start");
  sStarted = type.Signal<VXVoid>("Started");
  sPrioritySlotBusy = type.Signal<VXVoid>("prioritySlotBusy");
  sStopped = type.Signal<VXVoid>("Stopped");
}

std::int32_t TaskBase::GetState() {
  TaskManager* manager = GetTM();
  if (manager == nullptr) return 0;
  // Active is checked before the queue because the active task is normally queued too and must
  // report 2, not 1.
  if (manager->active == this) return 2;
  return manager->IndexOf(this) >= 0 ? 1 : 0;
}

void TaskBase::OnStart() {
  if (TaskManager* manager = GetTM()) manager->Add(this);
}

void TaskBase::OnStop() {
  if (TaskManager* manager = GetTM()) manager->Remove(this);
}

void TaskBase::OnisCanStart() {
  // Answers only when there is a manager, and then raises exactly one of the two signals, from
  // CanStart's verdict.
  if (TaskManager* manager = GetTM()) Raise(manager->CanStart(this) ? sCanStart : sCannotStart);
}

void TaskBase::OnCancel_IfNotActivated() {
  TaskManager* manager = GetTM();
  // An active task keeps running; only a waiting one leaves the queue, and Remove then does not
  // call its Stop.
  if (manager != nullptr && manager->active != this) manager->Remove(this);
}

void TaskBase::OnchangePriority(const std::int64_t& value) {
  // The 64-bit value is narrowed to 32 bits, so only its low half reaches ChangePriority.
  if (TaskManager* manager = GetTM()) manager->ChangePriority(this, static_cast<std::int32_t>(value));
}

void Task::DescribeType(VXTypeBuilder<Task>& type) {
  type.Name("Task");
  type.Property<&Task::manager>("TaskManager", VX_PROVIDER(VXObjectPVPTaskManager, nullptr), 0);
}

void TaskPausable::DescribeType(VXTypeBuilder<TaskPausable>& type) {
  type.Name("TaskPausable");
  type.Property<&TaskPausable::paused>("Paused", VX_PROVIDER(VXBoolPVP, false));
  sContinue = type.Signal<VXVoid>("Continue");
  sPause = type.Signal<VXVoid>("Pause");
}

bool TaskPausable::IsPropertySerializable(const VXPropertyDesc& property) {
  return SavedUnlessHotseatSkipped(*this, property, manager != nullptr && manager->skipHotseat);
}

void TaskPausable::OnStart() {
  if (manager == nullptr) return;
  // Clearing paused first makes a fresh start raise Started rather than Continue when the manager
  // activates the task.
  paused = false;
  manager->Add(this);
}

void TaskPausable::OnStop() {
  if (manager == nullptr) return;
  // Setting paused before Remove means that, if this task is active, the Stop that Remove calls
  // raises Stopped instead of Pause.
  paused = true;
  manager->Remove(this);
}

void TaskPausable::Start() {
  // A task paused by an earlier interruption resumes with Continue; otherwise this is its first
  // activation.
  Raise(paused ? sContinue : sStarted);
  paused = false;
}

void TaskPausable::Stop() {
  // Already paused, so this Stop ends the task rather than interrupting it.
  if (paused) {
    Raise(sStopped);
    return;
  }
  // A Stop while running is an interruption from Schedule: the task stays queued and paused until
  // it is the head again.
  Raise(sPause);
  paused = true;
}

void TaskUnInterruptable::DescribeType(VXTypeBuilder<TaskUnInterruptable>& type) {
  type.Name("TaskUnInterruptable");
  sInterruptNeed = type.Signal<VXVoid>("InterruptNeed");
  sInterruptNeedWithPriority = type.Signal<std::int64_t>("InterruptNeed_with_priority");
}

void TaskUnInterruptable::RequestInterrupt(std::int32_t headPriority) {
  // Both signals go out on every request, the second carrying the priority of the waiting queue
  // head.
  Raise(sInterruptNeed);
  Raise(sInterruptNeedWithPriority, static_cast<std::int64_t>(headPriority));
}

// --- the manager ---------------------------------------------------------------------

void TaskManager::DescribeType(VXTypeBuilder<TaskManager>& type) {
  type.Name("TaskManager");
  // Loading the queue goes through SetQueue, so nulls are dropped and active is checked against
  // the new contents.
  type.Property<&TaskManager::queue, &TaskManager::SetQueue>("Queue", VX_PROVIDER(VXTaskArrayPVP, Tasks()),
                                                             3);
  type.Property<&TaskManager::priorities>("Priorities", VX_PROVIDER(VXTaskArrayPVP, Tasks()), 3, 0, 3);
  type.Property<&TaskManager::active>("Active", VX_PROVIDER(VXObjectPVPTaskBase, nullptr), 3);
  type.Property<&TaskManager::skipHotseat>("SkipHotseat", VX_PROVIDER(VXBoolPVP, false));
  type.Slot<&TaskManager::OnstopAll>("stopAll");
  type.Slot<&TaskManager::OnforcedStopAll>("forcedStopAll");
  type.Slot<&TaskManager::OnstopThisPriority>("stopThisPriority");
  sEmpty = type.Signal<VXVoid>("empty");
  sPrioritySlotIsAlreadyUsed = type.Signal<std::int64_t>("prioritySlotIsAlreadyUsed");
}

void TaskManager::SetQueue(const Tasks& tasks) {
  queue = tasks;
  DropBrokenEntries();
}

void TaskManager::DropBrokenEntries() {
  // Nulls go first, then an active task that is no longer queued is cleared, leaving active null
  // or a queue entry.
  RemoveIf(queue, [](const TaskBase* task) { return task == nullptr; });
  if (active != nullptr && IndexOf(active) < 0) active = nullptr;
}

// Sizes the queue for every task of this manager, so queuing never
// allocates during play; the script's own queue is not kept.
void TaskManager::Initialize() {
  stopping = false;
  std::int32_t count = 0;
  // Counts every TaskBase instance the engine knows whose GetTM returns this manager.
  auto tasks = GetEngine()->GetTypeManager().GetIterator(VXStr::Ref("TaskBase"));
  VXTarget* object = nullptr;
  while (tasks.GetNext(object)) {
    if (static_cast<TaskBase*>(object)->GetTM() == this) ++count;
  }
  queue.removeAll();
  queue.reserve(count);
  // The queue was just emptied, so this also clears any active task.
  DropBrokenEntries();
}

bool TaskManager::IsPropertySerializable(const VXPropertyDesc& property) {
  return SavedUnlessHotseatSkipped(*this, property, skipHotseat);
}

bool TaskManager::PostLoad() {
  DropBrokenEntries();
  return false;
}

void TaskManager::Reset() {
  queue.removeAll();
  active = nullptr;
  stopping = false;
}

std::int32_t TaskManager::GetState() {
  return active != nullptr ? static_cast<std::int32_t>(active->priority) : 0;
}

void TaskManager::Dump() {
  for (const TaskBase* task : queue)
    JY_LOG(vornixLog, Jy::logDebug, "%n: %n::%n%n", GetName(), task->GetDesc()->typeName, task->GetName(),
           task == active ? " (active)" : "");
}

std::int32_t TaskManager::IndexOf(const TaskBase* task) const {
  // Linear search by pointer; -1 when the task is not queued.
  for (std::int32_t i = 0; i < queue.count; ++i) {
    if (queue[i] == task) return i;
  }
  return -1;
}

std::int32_t TaskManager::FindPriority(std::int64_t p) const {
  for (std::int32_t i = 0; i < queue.count; ++i) {
    // Compares each stored 64-bit priority with p exactly as given.
    if (queue[i]->priority == p) return i;
  }
  return -1;
}

bool TaskManager::CanStart(TaskBase* task) {
  if (active == nullptr) return true;
  // A candidate must strictly outrank the active task; an equal priority cannot start.
  if (task->priority <= active->priority) return false;
  // Engines before version 5 ask the candidate whether it can stop; later ones ask the active
  // task, so an uninterruptible active task refuses every candidate.
  return GetEngine()->GetEngineVersion() < kFirstOwnCanStopVersion ? task->CanStop() : active->CanStop();
}

void TaskManager::Add(TaskBase* task) {
  // During stopAll or forcedStopAll, restarts attempted by Stop handlers are ignored.
  if (stopping) return;
  if (IndexOf(task) < 0) {
    // The slot key is the low 32 bits of the task's priority.
    const std::int64_t p = Low32(task->priority);
    if (FindPriority(p) >= 0) {
      Raise(sPrioritySlotIsAlreadyUsed, p);
      // The handlers may have freed the slot.
      if (FindPriority(p) >= 0) {
        // The slot is still held, so the task is not queued and hears prioritySlotBusy instead.
        task->Raise(TaskBase::sPrioritySlotBusy);
        return;
      }
    }
    InsertToQueue(task);
  }
  // A task that was already queued also reaches this check; at or below the active priority it
  // just waits, otherwise Schedule may interrupt the active task.
  if (active != nullptr && Low32(task->priority) <= active->priority) {
    Dump();
    return;
  }
  Schedule();
}

void TaskManager::InsertToQueue(TaskBase* task) {
  const std::int64_t p = Low32(task->priority);
  // Skips every entry with a higher priority, so the new task goes in front of equal ones: with
  // [9, 5, 2] and p = 4 it lands at index 2, giving [9, 5, 4, 2].
  std::int32_t at = 0;
  while (at < queue.count && queue[at]->priority > p) ++at;
  queue.addAt(at, task);
}

void TaskManager::Schedule() {
  if (queue.count == 0) return;
  if (active != nullptr) {
    // The head is already running, so nothing changes.
    if (active == queue[0]) return;
    // An uninterruptible active task keeps running and is only asked to finish; the head waits
    // until it leaves.
    if (!active->CanStop()) {
      active->RequestInterrupt(static_cast<std::int32_t>(queue[0]->priority));
      return;
    }
    TaskBase* interrupted = active;
    // Active is cleared before Stop so the task's handlers see it as no longer active; it stays
    // queued and resumes when it is the head again.
    active = nullptr;
    interrupted->Stop();
    // Something called during Stop already made a task active through a nested Schedule, and that
    // choice stands.
    if (active != nullptr) {
      Dump();
      return;
    }
    // The handlers may have emptied the queue.
    if (queue.count == 0) return;
  }
  // The head is re-read here because Stop handlers may have changed it.
  active = queue[0];
  active->Start();
  Dump();
}

void TaskManager::Remove(TaskBase* task) {
  const std::int32_t at = IndexOf(task);
  if (at < 0) return;
  // Captured before removal because it decides both whether Stop is called and whether the next
  // head is scheduled.
  const bool wasActive = task == active;
  Dump();
  queue.removeAt(at);
  // Active is cleared before Stop so the task's handlers already see it as idle.
  if (wasActive) {
    active = nullptr;
    task->Stop();
  }
  // The empty signal is raised before any next head is scheduled.
  if (queue.count == 0) Raise(sEmpty);
  if (wasActive) {
    Schedule();
  } else {
    Dump();
  }
}

void TaskManager::ChangePriority(TaskBase* task, std::int32_t priority) {
  // The priority arrives already narrowed to 32 bits and is widened back.
  const std::int64_t p = priority;
  // With nothing queued there is no slot to contest, so the value is taken at once.
  if (queue.count == 0) {
    task->priority = p;
    return;
  }
  if (FindPriority(p) >= 0) {
    Raise(sPrioritySlotIsAlreadyUsed, p);
    // If the handlers emptied the queue, the new value is taken without a further check.
    if (queue.count == 0) {
      task->priority = p;
      return;
    }
    if (FindPriority(p) >= 0) {
      // The slot is still held: the task keeps its old priority and hears prioritySlotBusy.
      task->Raise(TaskBase::sPrioritySlotBusy);
      return;
    }
  }
  task->priority = p;
  const std::int32_t at = IndexOf(task);
  // A task that is not queued only records the value.
  if (at < 0) return;
  queue.removeAt(at);
  // Re-inserting the task at its new place lets Schedule make it active or let another task
  // overtake it.
  InsertToQueue(task);
  Schedule();
}

void TaskManager::OnstopThisPriority(const std::int64_t& value) {
  Dump();
  // Matched by the low 32 bits; only the first queued task with that priority is removed, and if
  // it was active Remove stops it and schedules the next.
  const std::int32_t at = FindPriority(Low32(value));
  if (at >= 0) Remove(queue[at]);
}

void TaskManager::OnstopAll() {
  stopping = true;
  Dump();
  std::int32_t i = 0;
  // The index advances only past a task that refuses to stop, since after a removal the next task
  // shifts into index i: with [A, U, B] where only U cannot stop, the loop leaves [U].
  while (i < queue.count) {
    TaskBase* task = queue[i];
    if (task->CanStop()) {
      Remove(task);
    } else {
      ++i;
    }
  }
  Dump();
  // The survivors are tasks that cannot stop, and the highest of them is given the head.
  if (queue.count > 0) Schedule();
  stopping = false;
  // Raised here only when nothing survived the sweep.
  if (queue.count == 0) Raise(sEmpty);
}

void TaskManager::OnforcedStopAll() {
  // Unlike stopAll, every task is removed whatever CanStop says.
  stopping = true;
  // Removing the active head schedules the next head, so each following task may be started and
  // then removed in turn.
  Dump();
  while (queue.count > 0) Remove(queue[0]);
  Dump();
  stopping = false;
  if (queue.count == 0) Raise(sEmpty);
}

void TaskManagerInterface::DescribeType(VXTypeBuilder<TaskManagerInterface>& type) {
  type.Name("TaskManagerInterface");
  type.Property<&TaskManagerInterface::manager>("TaskManager", VX_PROVIDER(VXObjectPVPTaskManager, nullptr));
  type.Slot<&TaskManagerInterface::OnstopAll>("stopAll");
  type.Slot<&TaskManagerInterface::OnforcedStopAll>("forcedStopAll");
  type.Slot<&TaskManagerInterface::OngetActivePriority>("getActivePriority");
  sActivePriority = type.Signal<std::int64_t>("activePriority");
  sNoActiveTask = type.Signal<VXVoid>("noActiveTask");
}

void TaskManagerInterface::OngetActivePriority() {
  // Without a manager neither signal is raised.
  if (manager == nullptr) return;
  if (manager->active != nullptr) {
    // Reports the full 64-bit priority, unlike the manager's GetState, which narrows it to 32
    // bits.
    Raise(sActivePriority, manager->active->priority);
  } else {
    Raise(sNoActiveTask);
  }
}
