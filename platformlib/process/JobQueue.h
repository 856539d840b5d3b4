#pragma once

#include <atomic>
#include <cstdint>

#include "jy/core/String.h"
#include "jy/core/Thread.h"
#include "platformlib/core/PLock.h"
#include "platformlib/core/PPtr.h"
#include "platformlib/core/Queue.h"
#include "platformlib/process/Job.h"

// A named queue of jobs with one worker thread. The worker takes the pending
// jobs one at a time, runs their work and puts them on the finished list; the
// main thread hands finished jobs back (ProcessFinishedJobs), where their
// completion runs. The name is a label: an idle queue may be renamed and
// reused for other work.

namespace PlatformLib {

class JobQueue : public Jy::ThreadObject {
 public:
  using JobList = QueueBase<RCOReference<Job>, PLock>;

  JobQueue();
  // Stops and joins a worker that still runs, then hands back what it left.
  ~JobQueue() override;

  // The thread body: Run().
  void run() override;
  virtual void Initialize() {}
  // Sleeps until a job is pushed or the queue is stopped.
  virtual void Idle();
  virtual void Shutdown() {}
  virtual void Run();
  // Stops accepting, cancels every job and wakes the worker; with join,
  // waits for the worker to end.
  virtual void Stop(bool join);

  // Starts the worker under the name. False when no thread could be started;
  // the queue then accepts nothing.
  bool CreateQueue(const Jy::PureString& name);
  // Queues the job, or cancels and finishes it at once when the queue no
  // longer accepts work.
  void AddJob(Job* job);
  // Hands every finished job back on the calling (main) thread.
  void ProcessFinishedJobs();
  void CancelAllJobs(bool stopWorker);
  // One step of a stop: hands back finished jobs, wakes the worker and
  // counts the time; true while the worker still runs.
  bool CheckStop(double dt);

  // No pending job, no finished job awaiting hand-back, no current job.
  bool IsIdle();
  // A job waits on the queue or runs on its worker.
  bool HasWorkInHand();
  bool IsAccepting() const { return mAccepting.load(std::memory_order_acquire); }
  bool IsWorkerRunning() const { return getThread().isRunning(); }
  const Jy::String& GetQueueName() const { return mQueueName; }
  void Rename(const Jy::PureString& name) { mQueueName = name; }
  std::int32_t GetPendingCount();
  std::int32_t GetFinishedCount();
  // Seconds the current stop has waited for the running job (restarts
  // after every second).
  double GetStopTimer();

 protected:
  // Worker side: the next pending job becomes the current one.
  RCOReference<Job> GetNextPendingJob();
  // Both drop the caller's reference: the worker must hold none once the
  // job is on the finished list, so a job always dies on the main thread.
  void Work(RCOReference<Job>& job);
  void FinishJob(RCOReference<Job>& job);

 private:
  JobList mPending{16};
  JobList mFinished{16};
  PLock mLock;
  PPtr<Job> mCurrentJob;
  std::atomic<bool> mAccepting{false};
  double mStopTimer = 0.0;
  std::atomic<bool> mStop{false};
  Jy::String mQueueName;
  ThreadEvent mWakeUp;
};

}  // namespace PlatformLib
