#include "platformlib/process/JobManager.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace PlatformLib {

namespace {
std::atomic<double> gHandBackBound{0.0};
}  // namespace

void JobManager::SetHandBackWithin(double seconds) { gHandBackBound.store(seconds > 0.0 ? seconds : 0.0); }

double JobManager::GetHandBackBound() { return gHandBackBound.load(); }

JobManager::JobManager() : Service("JobManager", true) {}

JobManager::~JobManager() {
  for (std::int32_t i = 0; i < mQueues.count; ++i) delete mQueues.items[i];
  mQueues.removeAll();
  if (sInstance == this) sInstance = nullptr;
}

void JobManager::AddJob(const Jy::PureString& queueName, Job* job) {
  if (job == nullptr) return;
  RCOReference<Job> keep(job);
  if (GetState() >= eProcessState::CancelPending) {
    job->Cancel();
    job->Finish();
    return;
  }
  ScopeLock lock(mLock);
  if (JobQueue* queue = FindQueue(queueName)) {
    queue->AddJob(job);
    return;
  }
  for (std::int32_t i = 0; i < mQueues.count; ++i) {
    JobQueue* queue = mQueues.items[i];
    // A queue that could not start its worker is never handed work.
    if (queue->IsAccepting() && queue->IsIdle()) {
      queue->Rename(queueName);
      queue->AddJob(job);
      return;
    }
  }
  auto* queue = new JobQueue;
  if (!queue->CreateQueue(queueName)) {
    // No worker thread: the job could never run, so it ends now as
    // canceled instead of waiting for ever.
    delete queue;
    job->Cancel();
    job->Finish();
    return;
  }
  queue->AddJob(job);
  mQueues.add(queue);
}

std::int32_t JobManager::GetQueueCount() {
  ScopeLock lock(mLock);
  return mQueues.count;
}

JobQueue* JobManager::FindQueue(const Jy::PureString& name) {
  ScopeLock lock(mLock);
  for (std::int32_t i = 0; i < mQueues.count; ++i) {
    if (mQueues.items[i]->GetQueueName() == name) return mQueues.items[i];
  }
  return nullptr;
}

JobQueue* JobManager::GetQueue(std::int32_t index) {
  ScopeLock lock(mLock);
  if (index < 0 || index >= mQueues.count) return nullptr;
  return mQueues.items[index];
}

bool JobManager::OnStart(double dt) {
  (void)dt;
  // A restarted manager stops its new queues again when it is next stopped.
  mStopStep = 3;
  return true;
}

bool JobManager::OnWork(double dt) {
  (void)dt;
  ScopeLock lock(mLock);
  if (const double bound = GetHandBackBound(); bound > 0.0) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(bound);
    for (std::int32_t i = 0; i < mQueues.count; ++i) {
      while (mQueues.items[i]->HasWorkInHand() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
  }
  // A completion may queue more work and so add a queue: the count is read
  // afresh.
  for (std::int32_t i = 0; i < mQueues.count; ++i) mQueues.items[i]->ProcessFinishedJobs();
  return false;
}

bool JobManager::OnStop(double dt) {
  ScopeLock lock(mLock);
  if (mStopStep == 3) {
    for (std::int32_t i = 0; i < mQueues.count; ++i) mQueues.items[i]->Stop(false);
    mStopStep = 2;
  }
  if (mStopStep == 2) {
    bool running = false;
    for (std::int32_t i = 0; i < mQueues.count; ++i) {
      if (mQueues.items[i]->CheckStop(dt)) running = true;
    }
    if (running) return false;
    mStopStep = 1;
  }
  if (mStopStep == 1) {
    for (std::int32_t i = 0; i < mQueues.count; ++i) {
      // The worker may have finished its last job after the final check.
      mQueues.items[i]->ProcessFinishedJobs();
      delete mQueues.items[i];
    }
    mQueues.removeAll();
    mStopStep = 0;
  }
  return true;
}

}  // namespace PlatformLib
