#pragma once

#include <atomic>
#include <cstdint>

#include "jy/core/Delegate.h"
#include "jy/core/String.h"
#include "platformlib/core/ReferenceCountedObject.h"

// One piece of blocking work (a file save or load, a host-name lookup) that a
// process starts and waits for. By default a job runs at once on the thread
// that starts it, inside Start. A class that clears the run-inline flag runs
// on a named queue of the job manager instead: OnRun on the queue's worker
// thread, then OnFinished / OnCanceled and the completion delegate on the main
// thread when the job manager hands it back. Queued jobs are started on the
// main thread (the job manager is made by the first one).
//
//   class Lookup : public PlatformLib::Job {
//    public:
//     Lookup() : Job("Lookup", "DNS", {}) { SetRunInline(false); }
//    protected:
//     void OnRun() override { if (!Resolve()) SetError(5); }
//   };

namespace PlatformLib {

class Job : public ReferenceCountedObject {
 public:
  using CompletionDelegate = Jy::Delegate<void(Job*)>;

  explicit Job(const Jy::PureString& name, const CompletionDelegate& onCompleted = CompletionDelegate());
  Job(const Jy::PureString& name, const Jy::PureString& defaultQueueName,
      const CompletionDelegate& onCompleted);
  Job(const Job&) = delete;
  Job& operator=(const Job&) = delete;

  // Runs the job inline or hands it to the job manager's queue of that name
  // (an empty name means GetDefaultQueueName()). A canceled job, and a job
  // that was started before, is left alone: one job never runs twice.
  virtual void Start(const Jy::PureString& queueName = Jy::PureString());
  // Asks the job to end. A job never started finishes (as canceled) at once;
  // a started one is finished by whoever holds it: its queue or the manager.
  virtual void Cancel();
  virtual Jy::PureString GetDefaultQueueName() const { return mDefaultQueueName; }

  // Ends the job once: OnCanceled for a canceled job, else OnFinished and the
  // completion delegate. Later calls do nothing.
  void Finish();

  const Jy::String& GetName() const { return mName; }
  bool HasError() const { return mHasError; }
  std::int32_t GetErrorCode() const { return mErrorCode; }
  bool IsStarted() const { return mStarted; }
  bool IsRunInline() const { return mRunInline; }
  // Safe to read on the worker thread: OnRun may poll it to end early.
  bool IsCanceled() const { return mCanceled.load(std::memory_order_acquire); }
  bool IsFinished() const { return mFinished.load(std::memory_order_acquire); }

  void SetCompletionDelegate(const CompletionDelegate& onCompleted) { mOnCompleted = onCompleted; }

 protected:
  ~Job() override;

  // The work itself: on the starting thread, or on a queue's worker thread.
  virtual void OnRun() = 0;

  virtual void OnStart() {}
  virtual void OnCancel() {}
  virtual void OnFinished() {}
  virtual void OnCanceled() {}

  // Set before Start: a job that does not run inline goes to a queue.
  void SetRunInline(bool runInline) { mRunInline = runInline; }
  // Reported by OnRun; a waiting process takes the code over.
  void SetError(std::int32_t code) {
    mHasError = code != 0;
    mErrorCode = code;
  }

 private:
  friend class JobQueue;

  Jy::String mName;
  Jy::String mDefaultQueueName;
  bool mHasError = false;
  std::int32_t mErrorCode = 0;
  bool mStarted = false;
  bool mRunInline = true;
  std::atomic<bool> mCanceled{false};
  std::atomic<bool> mFinished{false};
  CompletionDelegate mOnCompleted;
};

}  // namespace PlatformLib
