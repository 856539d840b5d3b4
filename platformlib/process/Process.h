#pragma once

#include <cstdint>
#include <type_traits>

#include "jy/containers/DynamicArray.h"
#include "jy/core/String.h"
#include "platformlib/core/PPtr.h"
#include "platformlib/core/ReferenceCountedObject.h"
#include "platformlib/process/Job.h"

// Cooperative processes: tasks that live across frames (a sign-in, a
// download, a server transaction, a message box), each a state machine of ten
// states stepped once per ProcessManager::Update on the main thread. Derived
// classes put their work into the phase hooks, which return true when their
// phase is complete:
//
//   class SignIn : public PlatformLib::Process {
//    public:
//     SignIn() : Process("SignIn", false) {}
//    protected:
//     bool OnStart(double) override { return SendRequest(); }
//     bool OnWork(double) override { return AnswerArrived(); }   // true: stop
//   };
//   PlatformLib::PPtr<SignIn> signIn = new SignIn;
//   signIn->Start();
//
// A process may depend on others (it starts only when they all work and is
// stopped when one stops), own children (they are shut down after it), wait
// for another process or for a job and react to its outcome with a follow-up
// task, sleep, and carry an error code that a waiting process takes over.

namespace PlatformLib {

class Process;
class ProcessManager;

}  // namespace PlatformLib

// A counted reference keeps no pointer into itself: the process lists move
// their entries as bytes instead of re-counting each one.
namespace Jy {
template <>
struct IsRelocatable<PlatformLib::RCOReference<PlatformLib::Process>> : std::true_type {};
}  // namespace Jy

namespace PlatformLib {

enum class eProcessState : std::int32_t {
  None = 0,           // constructed, not yet processed
  StartPending = 1,   // waiting for every dependency to work
  Start = 2,          // OnStart runs until it returns true
  Work = 3,           // OnWork runs until it returns true
  CancelPending = 4,  // cancelling dependents and awaited work
  Cancel = 5,         // OnCancel runs until it returns true
  StopPending = 6,    // stopping dependents and awaited work
  Stop = 7,           // OnStop runs until it returns true
  Finished = 8,       // ended; leaves the manager
  Stopped = 9,        // ended but restartable
};

// What a waiting process does when the awaited process or job ends.
enum class eSubProcessFinishTask : std::int32_t {
  Nothing = 0,
  Work = 1,
  Stop = 2,
  Cancel = 3,
};

// The library's own error codes; any other non-zero code is a derived class's.
enum : std::int32_t {
  ProcessErrorDependencyStopped = -1000,  // a process this one depends on stopped
  ProcessErrorParentStopped = -2000,      // the process waiting for this one was stopped
  ProcessErrorShutdown = -3000,           // asked to start while shutting down
};

const char* GetProcessStateName(eProcessState state);

class Process : public virtual ReferenceCountedObject {
 public:
  using ProcessList = Jy::DynamicArray<RCOReference<Process>>;

  // Registers with the process manager at once when asked to. A process made
  // on another thread is built unregistered and registered afterwards, so the
  // main thread never steps a half-built object.
  Process(const Jy::PureString& name, bool registerNow);
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  // Registration ------------------------------------------------------------

  void Register();
  // Leaves every dependency, dependent, parent and child link (both sides)
  // and the process manager.
  void Unregister();

  // Relations ---------------------------------------------------------------

  // A cycle of dependencies (or of ownership) is a programming error and ends
  // in the fatal stop.
  void DependsOn(Process* other);
  void AddChild(Process* child);
  void RemoveDependency(Process* other);
  void RemoveChild(Process* child);
  void RemoveParent(Process* parent);

  // Control -----------------------------------------------------------------

  // From None, Finished or Stopped: clears the error, registers and goes to
  // StartPending. While this process or the manager shuts down it ends in
  // Finished with ProcessErrorShutdown instead.
  void Start();
  virtual void SetError(std::int32_t code);
  virtual void ClearError();
  // In Start only: go to Work.
  virtual void Work();
  virtual void Stop();
  virtual void DependencyStop();
  virtual void Cancel();
  virtual void Shutdown();
  // Counts the seconds down before any other processing; only in the states
  // StartPending to Stop and not while shutting down.
  void Sleep(double seconds);

  // Waiting -----------------------------------------------------------------

  void WaitForProcess(Process* process, eSubProcessFinishTask onSuccess, eSubProcessFinishTask onError,
                      eSubProcessFinishTask onCancel, eProcessState awaitedState = eProcessState::Finished);
  void WaitForProcessStartup(Process* process, eSubProcessFinishTask onSuccess, eSubProcessFinishTask onError,
                             eSubProcessFinishTask onCancel);
  bool StopProcessAndWait(Process* process);
  bool CancelProcessAndWait(Process* process);
  // Starts the job on its default queue when it has not been started.
  bool WaitForJob(Job* job, eSubProcessFinishTask onSuccess, eSubProcessFinishTask onError,
                  eSubProcessFinishTask onCancel);
  bool CancelJobAndWait(Job* job);
  void CancelWait(bool cancelAwaitedWork);

  // State -------------------------------------------------------------------

  const Jy::String& GetName() const { return mName; }
  eProcessState GetState() const { return mState; }
  eProcessState GetPreviousState() const { return mPreviousState; }
  bool HasError() const { return mHasError; }
  std::int32_t GetErrorCode() const { return mErrorCode; }
  bool IsCanceled() const { return mCanceled; }
  bool IsWaiting() const { return mWaiting; }
  bool IsRestartable() const { return mRestartable; }
  void SetRestartable(bool restartable) { mRestartable = restartable; }
  bool IsStoppedByDependency() const { return mStoppedByDependency; }
  bool IsShuttingDown() const { return mShuttingDown; }
  std::uint8_t GetShutdownPriority() const { return mShutdownPriority; }
  void SetShutdownPriority(std::uint8_t priority) { mShutdownPriority = priority; }
  // Seconds since the last state change (grows by each processing's step).
  double GetTimeInState() const { return mTimeInState; }
  double GetSleepTime() const { return mSleepTime; }
  Process* GetAwaitedProcess() const { return mAwaitedProcess.Get(); }
  Job* GetAwaitedJob() const { return mAwaitedJob.Get(); }

  const ProcessList& GetDependencies() const { return mDependencies; }
  const ProcessList& GetDependents() const { return mDependents; }
  const ProcessList& GetParents() const { return mParents; }
  const ProcessList& GetChildren() const { return mChildren; }

 protected:
  ~Process() override;

  // Phase hooks: take the time step in seconds, return true when the phase
  // is complete.
  virtual bool OnStart(double dt);
  virtual bool OnWork(double dt);
  virtual bool OnCancel(double dt);
  virtual bool OnStop(double dt);
  // Entering Stop, entering Cancel, and leaving the manager.
  virtual void OnStopped() {}
  virtual void OnCanceled() {}
  virtual void OnFinished() {}
  // Never called by the manager; for owners that draw their processes.
  virtual void OnPreRender() {}
  virtual void OnRender() {}
  virtual void OnPostRender() {}
  // Every change of state (diagnostics).
  virtual void OnStateChanged(eProcessState from, eProcessState to) {
    (void)from;
    (void)to;
  }

 private:
  friend class ProcessManager;

  // One processing: called by the manager once per update.
  void ProcessState(double dt);
  void ProcessWait();
  void ProcessCancelPending();
  void ProcessStopPending();
  void RunTask(eSubProcessFinishTask task);
  void SetState(eProcessState state);
  void SetErrorUnlessSet(std::int32_t code);
  void BeginWait(eSubProcessFinishTask onSuccess, eSubProcessFinishTask onError,
                 eSubProcessFinishTask onCancel);
  eProcessState GetEndState() const;
  bool AllDependenciesWork() const;
  bool AllDependentsEnded() const;
  // Ends in the fatal stop when following `list` from this process comes
  // back to it.
  void CheckCycle(ProcessList Process::*list, const char* reason);

  Jy::String mName;
  ProcessList mDependencies;
  ProcessList mDependents;
  ProcessList mParents;
  ProcessList mChildren;
  PPtr<Process> mAwaitedProcess;
  PPtr<Job> mAwaitedJob;
  bool mRestartable = false;
  bool mStoppedByDependency = false;
  bool mShuttingDown = false;
  std::uint8_t mShutdownPriority = 128;
  eProcessState mPreviousState = eProcessState::None;
  eProcessState mState = eProcessState::None;
  eProcessState mAwaitedState = eProcessState::Finished;
  eSubProcessFinishTask mTaskOnSuccess = eSubProcessFinishTask::Nothing;
  eSubProcessFinishTask mTaskOnError = eSubProcessFinishTask::Nothing;
  eSubProcessFinishTask mTaskOnCancel = eSubProcessFinishTask::Nothing;
  double mTimeInState = 0.0;
  double mPendingTime = 0.0;
  double mSleepTime = 0.0;
  bool mWaiting = false;
  bool mWaitBegunInCleanup = false;
  bool mHasError = false;
  std::int32_t mErrorCode = 0;
  bool mCanceled = false;
};

// Cancel what the reference (a PPtr or an RCOReference) holds, if anything,
// and empty it.
template <class T>
void CancelProcess(PPtr<T>& reference) {
  if (reference.IsNull()) return;
  reference->Cancel();
  reference.Set(nullptr);
}

template <class T>
void CancelJob(PPtr<T>& reference) {
  if (reference.IsNull()) return;
  reference->Cancel();
  reference.Set(nullptr);
}

}  // namespace PlatformLib
