/*
 * Runs jobs on one worker thread and hands them back to the main thread. The worker loop takes
 * each pending job, which becomes the current job, runs its OnRun unless it was canceled, and
 * moves it to the finished list. ProcessFinishedJobs, on the main thread, pops that list and calls
 * Finish there. mLock guards the current job and the stop timer; the pending and finished lists
 * each carry their own lock. Stop clears the accepting flag, cancels everything and wakes the
 * worker; CheckStop is then polled until the thread ends.
 */
#include "platformlib/process/JobQueue.h"

#include "jy/containers/DynamicArray.h"

namespace PlatformLib {

JobQueue::JobQueue() = default;

JobQueue::~JobQueue() {
  if (getThread().running) Stop(true);
  // Jobs the worker finished after the last hand-back still owe their
  // completion to whoever waits for them.
  ProcessFinishedJobs();
}

void JobQueue::run() { Run(); }

void JobQueue::Idle() { mWakeUp.Wait(); }

void JobQueue::Run() {
  Initialize();
  // The stop flag is read only between jobs: a job inside OnRun runs on until it returns, and the
  // Signal from Stop wakes an Idle wait so the flag is read again.
  while (!mStop.load(std::memory_order_acquire)) {
    RCOReference<Job> job = GetNextPendingJob();
    if (!job.IsNull()) {
      Work(job);
    } else {
      Idle();
    }
  }
  Shutdown();
}

bool JobQueue::CreateQueue(const Jy::PureString& name) {
  mQueueName = name;
  mStop.store(false, std::memory_order_release);
  mAccepting.store(true, std::memory_order_release);
  // A nonzero result means no thread exists, so the queue stops accepting and later AddJob calls
  // cancel and finish jobs at once instead of queueing them.
  if (create(name) != 0) {
    mAccepting.store(false, std::memory_order_release);
    return false;
  }
  return true;
}

void JobQueue::AddJob(Job* job) {
  if (job == nullptr) return;
  if (!IsAccepting()) {
    RCOReference<Job> keep(job);
    job->Cancel();
    job->Finish();
    return;
  }
  // The Signal comes after the push, so a worker woken from Idle finds the job on its next pop.
  mPending.Push(RCOReference<Job>(job));
  mWakeUp.Signal();
}

RCOReference<Job> JobQueue::GetNextPendingJob() {
  ScopeLock lock(mLock);
  RCOReference<Job> job;
  if (!mPending.Pop(job)) return RCOReference<Job>();
  mCurrentJob = job;
  return job;
}

void JobQueue::Work(RCOReference<Job>& job) {
  // A job canceled while it was pending is not run, but it still passes through the finished list,
  // where Finish calls OnCanceled.
  if (!job->IsCanceled()) job->OnRun();
  FinishJob(job);
}

void JobQueue::FinishJob(RCOReference<Job>& job) {
  ScopeLock lock(mLock);
  // The hand-back pops under the finished list's lock, so it sees the job
  // only after this thread has let go of it.
  ScopeLock finishedLock(mFinished.GetLock());
  mFinished.Push(job);
  mCurrentJob = nullptr;
  job = nullptr;
}

void JobQueue::ProcessFinishedJobs() {
  RCOReference<Job> job;
  while (mFinished.Pop(job)) {
    job->Finish();
    job = nullptr;
  }
}

void JobQueue::CancelAllJobs(bool stopWorker) {
  // The dropped jobs finish outside the lock: their hooks may start other
  // work.
  Jy::DynamicArray<RCOReference<Job>> dropped;
  {
    ScopeLock lock(mLock);
    if (stopWorker) mStop.store(true, std::memory_order_release);
    // The running job is only flagged; it still reaches the finished list through FinishJob.
    if (!mCurrentJob.IsNull()) mCurrentJob->Cancel();
    RCOReference<Job> job;
    while (mPending.Pop(job)) dropped.add(job);
  }
  for (std::int32_t i = 0; i < dropped.count; ++i) {
    dropped[i]->Cancel();
    dropped[i]->Finish();
  }
}

void JobQueue::Stop(bool join) {
  mAccepting.store(false, std::memory_order_release);
  {
    ScopeLock lock(mLock);
    mStopTimer = 0.0;
  }
  CancelAllJobs(true);
  mWakeUp.Signal();
  if (join) getThread().join();
}

bool JobQueue::CheckStop(double dt) {
  ProcessFinishedJobs();
  mWakeUp.Signal();
  {
    ScopeLock lock(mLock);
    mStopTimer += dt;
    // While a job still runs, the timer restarts after each second: dt 0.6 twice gives 1.2, which
    // is reset to 0.
    if (mStopTimer > 1.0 && !mCurrentJob.IsNull()) mStopTimer = 0.0;
  }
  return IsWorkerRunning();
}

bool JobQueue::IsIdle() {
  ScopeLock lock(mLock);
  ScopeLock pending(mPending.GetLock());
  ScopeLock finished(mFinished.GetLock());
  return mPending.IsEmpty() && mFinished.IsEmpty() && mCurrentJob.IsNull();
}

bool JobQueue::HasWorkInHand() {
  ScopeLock lock(mLock);
  ScopeLock pending(mPending.GetLock());
  return !mPending.IsEmpty() || !mCurrentJob.IsNull();
}

std::int32_t JobQueue::GetPendingCount() {
  ScopeLock lock(mPending.GetLock());
  return mPending.GetCount();
}

std::int32_t JobQueue::GetFinishedCount() {
  ScopeLock lock(mFinished.GetLock());
  return mFinished.GetCount();
}

double JobQueue::GetStopTimer() {
  ScopeLock lock(mLock);
  return mStopTimer;
}

}  // namespace PlatformLib
