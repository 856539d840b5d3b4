#pragma once

#include <cstdint>

#include "platformlib/core/Event.h"
#include "platformlib/core/PLock.h"
#include "platformlib/process/Process.h"

// Steps every registered process once per Update, in registration order, on
// the main thread, then triggers its own event (no arguments). It measures
// its own time step from the platform clock (whole milliseconds), not the
// frame's clamped time. Registration is locked, so a process may be
// registered from any thread; it first runs in the next update.

namespace PlatformLib {

class ProcessManager : public Event<void()> {
 public:
  ProcessManager();
  ~ProcessManager() override;
  ProcessManager(const ProcessManager&) = delete;
  ProcessManager& operator=(const ProcessManager&) = delete;

  // Null and a process already registered are ignored.
  void Register(Process* process);
  // Removes the process from both lists; may destroy it.
  void Unregister(Process* process);

  void Update();
  // Begins (or continues) the ordered shutdown: every pending process and
  // every active process of the highest shutdown priority that has no parent
  // is shut down. Update repeats it until the processes have gone.
  void Shutdown();
  std::uint8_t GetMaxShutdownPriority() const;

  bool IsShuttingDown() const { return mShuttingDown; }
  double GetShutdownTime() const { return mShutdownTime; }
  double GetLastUpdateTime() const { return mLastUpdateTime; }
  // The active list is read and changed on the main thread only.
  std::int32_t GetActiveCount() const { return mActive.count; }
  std::int32_t GetPendingCount();
  Process* GetActive(std::int32_t index) const;
  bool IsActive(const Process* process) const;
  bool IsPending(const Process* process);

 private:
  static std::int32_t IndexOf(const Process::ProcessList& list, const Process* process);

  Process::ProcessList mPending;
  Process::ProcessList mActive;
  PLock mLock;
  std::int32_t mRunIndex = -1;
  // The process whose step runs, and its reference when it left the manager
  // during that step.
  Process* mRunningProcess = nullptr;
  RCOReference<Process> mRunningRelease;
  bool mUpdating = false;
  bool mShuttingDown = false;
  double mShutdownTime = 0.0;
  double mLastUpdateTime = 0.0;
};

// The one process manager.
extern ProcessManager gProcessManager;

}  // namespace PlatformLib
