/*
 * Runs each process as a state machine: the manager calls ProcessState once per update, and that
 * call keeps taking passes while a pass changes the state. Dependency and parent/child relations
 * are stored on both sides as counted references; DependsOn and AddChild write both sides and then
 * check for a cycle, and Unregister clears both sides. A wait stores the awaited process or job
 * and three follow-up tasks, and ProcessWait runs one of those tasks once the awaited work ends.
 * Stop and Cancel pass the request on through the pending states, which hold until every dependent
 * has ended and nothing is awaited.
 */
#include "platformlib/process/Process.h"

#include "jy/base/Fatal.h"
#include "platformlib/process/ProcessManager.h"

namespace PlatformLib {

namespace {

// Index of the first entry holding the process, or -1.
std::int32_t find(const Process::ProcessList& list, const Process* process) {
  // This is a linear scan by pointer identity. DependsOn and AddChild do not check for an existing
  // entry, so a process can be listed twice, and only the first match is returned.
  for (std::int32_t i = 0; i < list.count; ++i) {
    if (list.items[i].Get() == process) return i;
  }
  return -1;
}

// Removes the first entry holding the process. The reference is released
// after the entry has left the list, so a destructor it sets off sees a
// consistent list.
void removeFirst(Process::ProcessList& list, const Process* process) {
  const std::int32_t index = find(list, process);
  if (index < 0) return;
  RCOReference<Process> keep = list.items[index];
  list.removeAt(index);
}

// These are the only two end states, so a restartable dependent waiting in Stopped counts as
// ended.
bool hasEnded(eProcessState state) {
  return state == eProcessState::Finished || state == eProcessState::Stopped;
}

}  // namespace

// Any value outside the enum, such as an int 10 cast to eProcessState, falls through the switch
// and gives "?".
const char* GetProcessStateName(eProcessState state) {
  switch (state) {
    case eProcessState::None:
      return "None";
    case eProcessState::StartPending:
      return "StartPending";
    case eProcessState::Start:
      return "Start";
    case eProcessState::Work:
      return "Work";
    case eProcessState::CancelPending:
      return "CancelPending";
    case eProcessState::Cancel:
      return "Cancel";
    case eProcessState::StopPending:
      return "StopPending";
    case eProcessState::Stop:
      return "Stop";
    case eProcessState::Finished:
      return "Finished";
    case eProcessState::Stopped:
      return "Stopped";
  }
  return "?";
}

// With registerNow false, the process stays out of the manager until Register or Start is called.
Process::Process(const Jy::PureString& name, bool registerNow) : mName(name) {
  if (registerNow) Register();
}

Process::~Process() = default;

// The default hooks finish their phase at once. A process with no overrides, dependencies,
// dependents or waits goes from None through Start, Work, StopPending and Stop to Finished within
// a single ProcessState call.
bool Process::OnStart(double dt) {
  (void)dt;
  return true;
}

bool Process::OnWork(double dt) {
  (void)dt;
  return true;
}

bool Process::OnCancel(double dt) {
  (void)dt;
  return true;
}

bool Process::OnStop(double dt) {
  (void)dt;
  return true;
}

// Registration ----------------------------------------------------------------

void Process::Register() { gProcessManager.Register(this); }

void Process::Unregister() {
  // Dropping the links may drop the last reference but the manager's; keep
  // this process alive until the end (a process nobody counts yet is not
  // counted here either, so it is not deleted by this).
  PPtr<Process> self(GetReferenceCount() > 0 ? this : nullptr);
  // The lists are taken over first: the other sides are then edited while
  // this process's own lists are already empty.
  ProcessList dependencies;
  ProcessList dependents;
  ProcessList children;
  ProcessList parents;
  dependencies = mDependencies;
  dependents = mDependents;
  children = mChildren;
  parents = mParents;
  mDependencies.removeAll();
  mDependents.removeAll();
  mChildren.removeAll();
  mParents.removeAll();
  for (std::int32_t i = 0; i < dependencies.count; ++i) removeFirst(dependencies.items[i]->mDependents, this);
  for (std::int32_t i = 0; i < dependents.count; ++i) removeFirst(dependents.items[i]->mDependencies, this);
  // The while loop removes every entry for this process from the child's parents on the first
  // visit, so a child copied twice finds nothing left to remove on its second visit.
  for (std::int32_t i = 0; i < children.count; ++i) {
    Process* child = children.items[i].Get();
    while (find(child->mParents, this) >= 0) removeFirst(child->mParents, this);
  }
  for (std::int32_t i = 0; i < parents.count; ++i) {
    Process* parent = parents.items[i].Get();
    while (find(parent->mChildren, this) >= 0) removeFirst(parent->mChildren, this);
  }
  // If this process is the one the manager is stepping, the manager keeps its reference until that
  // step has returned.
  gProcessManager.Unregister(this);
}

// Relations -------------------------------------------------------------------

void Process::DependsOn(Process* other) {
  if (other == nullptr) return;
  // Calling this twice lists other twice on both sides, and a single RemoveDependency then removes
  // only one pair.
  mDependencies.add(RCOReference<Process>(other));
  other->mDependents.add(RCOReference<Process>(this));
  // Both links exist before the check. Example: after A.DependsOn(B), a call to B.DependsOn(A)
  // walks from B to A, whose dependencies hold B, so the call ends in the fatal stop.
  CheckCycle(&Process::mDependencies, "Process::DependsOn: circular dependency");
}

void Process::AddChild(Process* child) {
  if (child == nullptr) return;
  mChildren.add(RCOReference<Process>(child));
  child->mParents.add(RCOReference<Process>(this));
  // This caps the child at the parent's priority, so a parent at 100 lowers a child at 128 to 100.
  // ProcessManager::Shutdown picks the highest priority present, so a child is never ranked ahead
  // of its parent.
  if (child->mShutdownPriority > mShutdownPriority) child->mShutdownPriority = mShutdownPriority;
  CheckCycle(&Process::mChildren, "Process::AddChild: circular ownership");
}

void Process::RemoveDependency(Process* other) {
  if (other == nullptr) return;
  // The first removal may drop the last counted reference to other, and the second removal still
  // reads other's list.
  PPtr<Process> keep(other);
  removeFirst(mDependencies, other);
  removeFirst(other->mDependents, this);
}

void Process::RemoveChild(Process* child) {
  if (child == nullptr) return;
  PPtr<Process> keep(child);
  removeFirst(mChildren, child);
  removeFirst(child->mParents, this);
}

void Process::RemoveParent(Process* parent) {
  if (parent == nullptr) return;
  PPtr<Process> keep(parent);
  removeFirst(mParents, parent);
  removeFirst(parent->mChildren, this);
}

void Process::CheckCycle(ProcessList Process::*list, const char* reason) {
  // Breadth-first over the relation; every process is visited once, so the
  // walk ends even on a cycle that does not pass through this process.
  Jy::DynamicArray<Process*> queue;
  queue.add(this);
  for (std::int32_t head = 0; head < queue.count; ++head) {
    const ProcessList& next = queue.items[head]->*list;
    for (std::int32_t i = 0; i < next.count; ++i) {
      Process* p = next.items[i].Get();
      if (p == this) JY_FATAL(reason);
      bool seen = false;
      // The seen check is a linear scan, so the walk grows quadratically with the number of
      // reachable processes.
      for (std::int32_t j = 0; j < queue.count && !seen; ++j) seen = queue.items[j] == p;
      if (!seen) queue.add(p);
    }
  }
}

// Control ---------------------------------------------------------------------

void Process::SetState(eProcessState state) {
  // Setting the current state again does nothing: mTimeInState is not reset and OnStateChanged is
  // not called.
  if (state == mState) return;
  const eProcessState from = mState;
  mPreviousState = from;
  mState = state;
  mTimeInState = 0.0;
  OnStateChanged(from, state);
}

// The first error wins: after SetError(5), a later ProcessErrorShutdown is dropped.
void Process::SetErrorUnlessSet(std::int32_t code) {
  if (!mHasError) SetError(code);
}

void Process::SetError(std::int32_t code) {
  // A code of 0 means no error, so SetError(0) has the same effect as ClearError.
  mHasError = code != 0;
  mErrorCode = code;
}

void Process::ClearError() {
  mHasError = false;
  mErrorCode = 0;
}

void Process::Start() {
  // The shutdown check comes before the state check, so even a process in Work jumps straight to
  // Finished and skips its OnCancel and OnStop hooks.
  if (mShuttingDown || gProcessManager.IsShuttingDown()) {
    SetErrorUnlessSet(ProcessErrorShutdown);
    SetState(eProcessState::Finished);
    return;
  }
  // Any state that is pending, running or cleaning up ignores the call.
  if (mState != eProcessState::None && mState != eProcessState::Finished && mState != eProcessState::Stopped)
    return;
  ClearError();
  mCanceled = false;
  // Register ignores a process that is already in either of the manager's lists.
  gProcessManager.Register(this);
  SetState(eProcessState::StartPending);
}

void Process::Work() {
  if (mState == eProcessState::Start) SetState(eProcessState::Work);
}

void Process::Stop() {
  // A wait begun inside the process's own Cancel or Stop cleanup is left to finish. Otherwise the
  // awaited process is stopped and gets ProcessErrorParentStopped unless it already has an error.
  if (mWaiting && !mWaitBegunInCleanup) {
    if (!mAwaitedProcess.IsNull() && mAwaitedProcess->mState != eProcessState::Finished) {
      PPtr<Process> awaited = mAwaitedProcess;
      awaited->SetErrorUnlessSet(ProcessErrorParentStopped);
      awaited->Stop();
    }
    if (!mAwaitedJob.IsNull() && !mAwaitedJob->IsFinished()) {
      PPtr<Job> job = mAwaitedJob;
      job->Cancel();
    }
  }
  // Pending, cleanup and end states are left as they are. A process that has never been processed
  // ends at once.
  switch (mState) {
    case eProcessState::StartPending:
    case eProcessState::Start:
    case eProcessState::Work:
      SetState(eProcessState::StopPending);
      break;
    case eProcessState::None:
      SetState(eProcessState::Finished);
      break;
    default:
      break;
  }
}

void Process::DependencyStop() {
  Stop();
  // Stop sets no error on this process, so the dependency error is lost only if an earlier error
  // was already set.
  SetErrorUnlessSet(ProcessErrorDependencyStopped);
  mStoppedByDependency = true;
}

void Process::Cancel() {
  // Clearing the sleep lets the cancel be handled on the very next step.
  mSleepTime = 0.0;
  mCanceled = true;
  if (mWaiting && !mWaitBegunInCleanup) {
    if (!mAwaitedProcess.IsNull() && mAwaitedProcess->mState != eProcessState::Finished) {
      // This process follows its task on cancel once the awaited one ended.
      PPtr<Process> awaited = mAwaitedProcess;
      awaited->Cancel();
      // The state stays unchanged here. Because mCanceled is already set, ProcessWait will choose
      // this process's cancel task from the awaited process's outcome.
      return;
    }
    if (!mAwaitedJob.IsNull() && !mAwaitedJob->IsFinished()) {
      PPtr<Job> job = mAwaitedJob;
      job->Cancel();
    }
  }
  switch (mState) {
    case eProcessState::Start:
    case eProcessState::Work:
      SetState(eProcessState::CancelPending);
      break;
    case eProcessState::None:
      SetState(eProcessState::Finished);
      break;
    case eProcessState::StartPending:
      // Nothing has run since the (re)start; a restartable process (a
      // service) still waits in Stopped for its next start, as any stop or
      // cancel leaves it. Others, and any process in a shutdown, end.
      SetState(GetEndState());
      break;
    default:
      break;
  }
}

// Setting mShuttingDown first makes GetEndState return Finished for the cancel that follows, and
// it blocks Sleep and Start.
void Process::Shutdown() {
  mShuttingDown = true;
  Cancel();
}

void Process::Sleep(double seconds) {
  if (mShuttingDown) return;
  // This test relies on the enum order, StartPending (1) to Stop (7), so a sleep requested in
  // None, Finished or Stopped is ignored.
  if (mState < eProcessState::StartPending || mState > eProcessState::Stop) return;
  mSleepTime = seconds;
}

// Waiting ---------------------------------------------------------------------

void Process::BeginWait(eSubProcessFinishTask onSuccess, eSubProcessFinishTask onError,
                        eSubProcessFinishTask onCancel) {
  mTaskOnSuccess = onSuccess;
  mTaskOnError = onError;
  mTaskOnCancel = onCancel;
  mWaiting = true;
  // A wait begun in Cancel or Stop belongs to the cleanup itself, and later Stop, Cancel or
  // pending-state processing leaves its awaited work alone.
  mWaitBegunInCleanup = mState == eProcessState::Cancel || mState == eProcessState::Stop;
}

void Process::WaitForProcess(Process* process, eSubProcessFinishTask onSuccess, eSubProcessFinishTask onError,
                             eSubProcessFinishTask onCancel, eProcessState awaitedState) {
  if (process == nullptr) return;
  mAwaitedProcess = process;
  mAwaitedState = awaitedState;
  BeginWait(onSuccess, onError, onCancel);
  // Only an unprocessed process is started. One that is already Finished is not started, and
  // ProcessWait then ends the wait on the next step.
  if (process->mState == eProcessState::None) process->Start();
}

void Process::WaitForProcessStartup(Process* process, eSubProcessFinishTask onSuccess,
                                    eSubProcessFinishTask onError, eSubProcessFinishTask onCancel) {
  // The wait ends when the awaited process reaches Work, or Finished if it never gets there.
  WaitForProcess(process, onSuccess, onError, onCancel, eProcessState::Work);
}

bool Process::StopProcessAndWait(Process* process) {
  // A false return means nothing was requested and no wait began.
  if (process == nullptr || process->mState == eProcessState::Finished) return false;
  PPtr<Process> keep(process);
  process->Stop();
  // With every task set to Nothing, the wait only holds this process back until the other one
  // finishes.
  WaitForProcess(process, eSubProcessFinishTask::Nothing, eSubProcessFinishTask::Nothing,
                 eSubProcessFinishTask::Nothing, eProcessState::Finished);
  return true;
}

bool Process::CancelProcessAndWait(Process* process) {
  if (process == nullptr || process->mState == eProcessState::Finished) return false;
  PPtr<Process> keep(process);
  process->Cancel();
  WaitForProcess(process, eSubProcessFinishTask::Nothing, eSubProcessFinishTask::Nothing,
                 eSubProcessFinishTask::Nothing, eProcessState::Finished);
  return true;
}

bool Process::WaitForJob(Job* job, eSubProcessFinishTask onSuccess, eSubProcessFinishTask onError,
                         eSubProcessFinishTask onCancel) {
  if (job == nullptr) return false;
  // Held before the start: an inline job's completion may drop every other
  // reference.
  mAwaitedJob = job;
  if (!job->IsStarted()) job->Start(Jy::PureString());
  BeginWait(onSuccess, onError, onCancel);
  return true;
}

bool Process::CancelJobAndWait(Job* job) {
  if (job == nullptr || job->IsFinished()) return false;
  PPtr<Job> keep(job);
  job->Cancel();
  // Only the cancel task acts: if the job ends canceled, this process cancels too. An error or
  // success outcome leaves it running.
  return WaitForJob(job, eSubProcessFinishTask::Nothing, eSubProcessFinishTask::Nothing,
                    eSubProcessFinishTask::Cancel);
}

// The references are moved into locals first, so any cancel runs with this process's wait fields
// already empty.
void Process::CancelWait(bool cancelAwaitedWork) {
  mWaiting = false;
  PPtr<Process> process = mAwaitedProcess;
  PPtr<Job> job = mAwaitedJob;
  mAwaitedProcess.Set(nullptr);
  mAwaitedJob.Set(nullptr);
  if (cancelAwaitedWork) {
    if (!process.IsNull()) process->Cancel();
    if (!job.IsNull()) job->Cancel();
  }
}

// Processing --------------------------------------------------------------------

bool Process::AllDependenciesWork() const {
  // An empty list gives true, so a process with no dependencies leaves StartPending on its first
  // step.
  for (std::int32_t i = 0; i < mDependencies.count; ++i) {
    if (mDependencies.items[i]->mState != eProcessState::Work) return false;
  }
  return true;
}

// An empty list gives true, so with no dependents the pending states move on as soon as nothing is
// awaited.
bool Process::AllDependentsEnded() const {
  for (std::int32_t i = 0; i < mDependents.count; ++i) {
    if (!hasEnded(mDependents.items[i]->mState)) return false;
  }
  return true;
}

// Shutting down overrides restartability: even a service ends in Finished.
eProcessState Process::GetEndState() const {
  if (mShuttingDown) return eProcessState::Finished;
  return mRestartable ? eProcessState::Stopped : eProcessState::Finished;
}

void Process::RunTask(eSubProcessFinishTask task) {
  switch (task) {
    case eSubProcessFinishTask::Work:
      Work();
      break;
    case eSubProcessFinishTask::Stop:
      Stop();
      break;
    case eSubProcessFinishTask::Cancel:
      Cancel();
      break;
    case eSubProcessFinishTask::Nothing:
      break;
  }
}

void Process::ProcessWait() {
  if (!mAwaitedProcess.IsNull()) {
    const Process& awaited = *mAwaitedProcess;
    // When Work is awaited, reaching Finished first also ends the wait, for example after a failed
    // startup.
    if (awaited.mState != mAwaitedState && awaited.mState != eProcessState::Finished) return;
    // The awaited process's error code is copied here, overwriting any error this process already
    // had.
    if (awaited.mHasError) SetError(awaited.mErrorCode);
    // Cancel takes precedence over error, and error over success.
    const eSubProcessFinishTask task = awaited.mCanceled   ? mTaskOnCancel
                                       : awaited.mHasError ? mTaskOnError
                                                           : mTaskOnSuccess;
    // The wait is closed before the task runs: a Stop or Cancel task must
    // act on this process, not reach back into the work it waited for.
    mAwaitedProcess.Set(nullptr);
    // If a job is also awaited, the wait stays open and the job is checked below in the same call.
    mWaiting = !mAwaitedJob.IsNull();
    RunTask(task);
    if (!mWaiting) return;
  }
  if (!mAwaitedJob.IsNull()) {
    const Job& job = *mAwaitedJob;
    if (!job.IsFinished()) return;
    if (job.HasError()) SetError(job.GetErrorCode());
    const eSubProcessFinishTask task = job.IsCanceled() ? mTaskOnCancel
                                       : job.HasError() ? mTaskOnError
                                                        : mTaskOnSuccess;
    mAwaitedJob.Set(nullptr);
    mWaiting = false;
    RunTask(task);
    return;
  }
  // Reached only when nothing is awaited, so the wait simply ends.
  mWaiting = false;
}

void Process::ProcessCancelPending() {
  // A dependent's Cancel may edit this list: bounds are read afresh.
  for (std::int32_t i = 0; i < mDependents.count; ++i) {
    PPtr<Process> dependent = mDependents.items[i];
    dependent->Cancel();
  }
  if (mWaiting && !mWaitBegunInCleanup) {
    if (!mAwaitedProcess.IsNull() && mAwaitedProcess->mState != eProcessState::Finished) {
      PPtr<Process> awaited = mAwaitedProcess;
      awaited->Cancel();
    }
    if (!mAwaitedJob.IsNull() && !mAwaitedJob->IsFinished()) {
      PPtr<Job> job = mAwaitedJob;
      job->Cancel();
    }
  }
  // The check repeats on each update, for example until a dependent in Work has passed through
  // CancelPending and Cancel to an end state.
  if (AllDependentsEnded() && !mWaiting) {
    SetState(eProcessState::Cancel);
    OnCanceled();
  }
}

void Process::ProcessStopPending() {
  for (std::int32_t i = 0; i < mDependents.count; ++i) {
    PPtr<Process> dependent = mDependents.items[i];
    // Dependents that have never been processed are skipped. Every other dependent, ended ones
    // included, gets DependencyStop.
    if (dependent->mState != eProcessState::None) dependent->DependencyStop();
  }
  if (mWaiting && !mWaitBegunInCleanup) {
    if (!mAwaitedProcess.IsNull() && mAwaitedProcess->mState != eProcessState::Finished) {
      PPtr<Process> awaited = mAwaitedProcess;
      awaited->Stop();
    }
    if (!mAwaitedJob.IsNull() && !mAwaitedJob->IsFinished()) {
      PPtr<Job> job = mAwaitedJob;
      job->Cancel();
    }
  }
  if (AllDependentsEnded() && !mWaiting) {
    SetState(eProcessState::Stop);
    OnStopped();
  }
}

void Process::ProcessState(double dt) {
  // mPendingTime is reset after each pass. Example: with dt 0.016, OnStart gets 0.016, and an
  // OnWork reached in the same call gets 0.
  mTimeInState += dt;
  mPendingTime += dt;
  for (;;) {
    const eProcessState s = mState;
    if (mSleepTime > 0.0) {
      // Example: a 0.5 s sleep with dt 0.2 drops to 0.3, then 0.1, then -0.1 over three steps
      // without processing, and work resumes on the fourth step.
      mSleepTime -= mPendingTime;
    } else if (mWaiting) {
      ProcessWait();
    } else {
      switch (s) {
        case eProcessState::None:
          // This state is reached only by a registered process that was never started. It goes to
          // StartPending without clearing its error.
          if (gProcessManager.IsShuttingDown()) {
            mShuttingDown = true;
            SetErrorUnlessSet(ProcessErrorShutdown);
            SetState(eProcessState::Finished);
          } else {
            SetState(eProcessState::StartPending);
          }
          break;
        case eProcessState::StartPending:
          // The check repeats on each update until every dependency is in Work.
          if (AllDependenciesWork()) SetState(eProcessState::Start);
          break;
        case eProcessState::Start:
          // Only from Start: a hook that stopped or cancelled its process
          // keeps that request.
          if (OnStart(mPendingTime) && mState == eProcessState::Start) SetState(eProcessState::Work);
          break;
        case eProcessState::Work:
          // OnWork returning true is the normal finish, and it leads through the stop path rather
          // than the cancel path.
          if (OnWork(mPendingTime) && mState == eProcessState::Work) SetState(eProcessState::StopPending);
          break;
        case eProcessState::CancelPending:
          ProcessCancelPending();
          break;
        case eProcessState::Cancel:
          if (OnCancel(mPendingTime) && mState == eProcessState::Cancel) SetState(GetEndState());
          break;
        case eProcessState::StopPending:
          ProcessStopPending();
          break;
        case eProcessState::Stop:
          // GetEndState decides between Stopped for a restartable process and Finished for any
          // other or for any shutdown.
          if (OnStop(mPendingTime) && mState == eProcessState::Stop) SetState(GetEndState());
          break;
        case eProcessState::Finished:
          mPendingTime = 0.0;
          OnFinished();
          Unregister();
          // OnFinished may have started the process again; Unregister took
          // it out of the manager, so it goes back in. (The manager holds a
          // reference to the process it is stepping, so this is still alive.)
          if (mState != eProcessState::Finished) gProcessManager.Register(this);
          return;
        case eProcessState::Stopped:
          if (mShuttingDown) {
            // A shutting-down process ends in Finished, even when its
            // dependencies never work again.
            SetErrorUnlessSet(ProcessErrorShutdown);
            SetState(eProcessState::Finished);
            break;
          }
          if (AllDependenciesWork()) {
            Start();
            // The restart goes on in the next update: a process whose phases
            // all complete at once would otherwise cycle here for ever.
            mPendingTime = 0.0;
            return;
          }
          break;
      }
    }
    mPendingTime = 0.0;
    // The loop takes another pass only when a pass changed the state, so a hook that keeps
    // returning false ends the step after one call.
    if (mState == s) return;
  }
}

}  // namespace PlatformLib
