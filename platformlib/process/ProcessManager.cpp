#include "platformlib/process/ProcessManager.h"

#include "jy/base/Fatal.h"
#include "platformlib/core/Time.h"

namespace PlatformLib {

ProcessManager gProcessManager;

ProcessManager::ProcessManager() = default;

ProcessManager::~ProcessManager() {
  // The lists are emptied before they are destroyed: a process destroyed
  // here may still look at the manager.
  Process::ProcessList pending;
  Process::ProcessList active;
  {
    ScopeLock lock(mLock);
    pending = mPending;
    active = mActive;
    mPending.removeAll();
    mActive.removeAll();
  }
}

std::int32_t ProcessManager::IndexOf(const Process::ProcessList& list, const Process* process) {
  for (std::int32_t i = 0; i < list.count; ++i) {
    if (list.items[i].Get() == process) return i;
  }
  return -1;
}

void ProcessManager::Register(Process* process) {
  if (process == nullptr) return;
  // The active list is checked under the lock too: registration may come
  // from another thread while the main thread appends to it.
  ScopeLock lock(mLock);
  if (IndexOf(mActive, process) >= 0) return;
  if (IndexOf(mPending, process) >= 0) return;
  mPending.add(RCOReference<Process>(process));
}

void ProcessManager::Unregister(Process* process) {
  if (process == nullptr) return;
  // Released after the lock, when both lists are consistent again.
  RCOReference<Process> fromActive;
  RCOReference<Process> fromPending;
  {
    ScopeLock lock(mLock);
    const std::int32_t index = IndexOf(mActive, process);
    if (index >= 0) {
      fromActive = mActive.items[index];
      mActive.removeAt(index);
      if (process == mRunningProcess) {
        // The process that is running unregistered itself (or was
        // unregistered by something it called): it must outlive its step,
        // so the manager lets go of it only when the step has ended.
        mRunningRelease = static_cast<RCOReference<Process>&&>(fromActive);
      }
      // The run loop goes on with the process that moved into this slot.
      if (mUpdating && index <= mRunIndex) --mRunIndex;
    }
    const std::int32_t pendingIndex = IndexOf(mPending, process);
    if (pendingIndex >= 0) {
      fromPending = mPending.items[pendingIndex];
      mPending.removeAt(pendingIndex);
    }
  }
}

void ProcessManager::Update() {
  // A hook that updated the manager again would step processes twice and
  // lose the loop's place.
  if (mUpdating) JY_FATAL("ProcessManager::Update called from inside an update");
  mUpdating = true;

  const double now = Time::GetSeconds();
  double dt = now - mLastUpdateTime;
  if (dt < 0.0) dt = 0.0;
  if (mShuttingDown) {
    Shutdown();
    mShutdownTime += dt;
  }
  mLastUpdateTime = now;

  {
    ScopeLock lock(mLock);
    for (std::int32_t i = 0; i < mPending.count; ++i) mActive.add(mPending.items[i]);
    mPending.removeAll();
  }

  for (mRunIndex = 0; mRunIndex < mActive.count; ++mRunIndex) {
    mRunningProcess = mActive.items[mRunIndex].Get();
    mRunningProcess->ProcessState(dt);
    mRunningProcess = nullptr;
    // A process that left the manager during its own step dies here, if the
    // manager held its last reference.
    if (!mRunningRelease.IsNull()) mRunningRelease.Set(nullptr);
  }
  mRunIndex = -1;
  mUpdating = false;

  Trigger();
}

void ProcessManager::Shutdown() {
  if (!mShuttingDown) mShutdownTime = 0.0;
  mShuttingDown = true;
  {
    ScopeLock lock(mLock);
    // A shut-down process that never ran ends here; taken off the list first
    // so its Shutdown cannot disturb the walk.
    Process::ProcessList pending;
    pending = mPending;
    mPending.removeAll();
    for (std::int32_t i = 0; i < pending.count; ++i) pending.items[i]->Shutdown();
  }
  const std::uint8_t priority = GetMaxShutdownPriority();
  for (std::int32_t i = 0; i < mActive.count; ++i) {
    RCOReference<Process> process = mActive.items[i];
    if (process->GetShutdownPriority() == priority && process->GetParents().count == 0) process->Shutdown();
  }
}

std::uint8_t ProcessManager::GetMaxShutdownPriority() const {
  std::uint8_t priority = 0;
  for (std::int32_t i = 0; i < mActive.count; ++i) {
    const std::uint8_t p = mActive.items[i]->GetShutdownPriority();
    if (p > priority) priority = p;
  }
  return priority;
}

std::int32_t ProcessManager::GetPendingCount() {
  ScopeLock lock(mLock);
  return mPending.count;
}

Process* ProcessManager::GetActive(std::int32_t index) const {
  if (index < 0 || index >= mActive.count) return nullptr;
  return mActive.items[index].Get();
}

bool ProcessManager::IsActive(const Process* process) const { return IndexOf(mActive, process) >= 0; }

bool ProcessManager::IsPending(const Process* process) {
  ScopeLock lock(mLock);
  return IndexOf(mPending, process) >= 0;
}

}  // namespace PlatformLib
