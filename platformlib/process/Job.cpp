#include "platformlib/process/Job.h"

#include "platformlib/core/PPtr.h"
#include "platformlib/process/JobManager.h"

namespace PlatformLib {

Job::Job(const Jy::PureString& name, const CompletionDelegate& onCompleted)
    : mName(name), mDefaultQueueName("Default"), mOnCompleted(onCompleted) {}

Job::Job(const Jy::PureString& name, const Jy::PureString& defaultQueueName,
         const CompletionDelegate& onCompleted)
    : mName(name), mDefaultQueueName(defaultQueueName), mOnCompleted(onCompleted) {}

Job::~Job() = default;

void Job::Start(const Jy::PureString& queueName) {
  // A second start would put the job on a queue twice, where two workers
  // could run it at the same time.
  if (IsCanceled() || mStarted) return;
  Jy::PureString name = queueName;
  if (name.data == nullptr || name.length <= 0) name = GetDefaultQueueName();
  mStarted = true;
  OnStart();
  if (mRunInline) {
    // The caller may hold no reference of its own: keep the job alive until
    // its completion has run.
    PPtr<Job> self(GetReferenceCount() > 0 ? this : nullptr);
    OnRun();
    Finish();
    return;
  }
  JobManager::Get()->AddJob(name, this);
}

void Job::Finish() {
  if (IsFinished()) return;
  if (IsCanceled()) {
    OnCanceled();
    mFinished.store(true, std::memory_order_release);
    return;
  }
  OnFinished();
  mFinished.store(true, std::memory_order_release);
  if (mOnCompleted.object != nullptr) mOnCompleted(this);
}

void Job::Cancel() {
  // A finished job's outcome is settled; a late cancel must not turn a
  // success into a cancellation for whoever reads it afterwards.
  if (IsFinished()) return;
  OnCancel();
  mCanceled.store(true, std::memory_order_release);
  if (!mStarted) Finish();
}

}  // namespace PlatformLib
