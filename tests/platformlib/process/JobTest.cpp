/*
 * Checks how jobs run, either inline inside Start or on named queue workers, and how they are
 * handed back, cancelled, and dropped when the job manager stops or is bounded in how long it
 * waits. TestJob writes each hook it reaches into a shared log guarded by a mutex, and a Gate can
 * hold it inside OnRun on the worker thread. A typical test starts a job, waits on the gate's
 * entered event so the worker is known to be busy, changes something, then releases the gate and
 * pumps updates with PumpUntil until the job comes back on the test thread. The fixture stops the
 * process-wide manager before each test so queues left by earlier tests are gone, and it releases
 * every gate at teardown.
 */
#include "platformlib/process/Job.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platformlib/core/PLock.h"
#include "platformlib/process/JobManager.h"
#include "platformlib/process/JobQueue.h"
#include "tests/platformlib/process/ProcessTestSupport.h"

namespace {

using namespace ProcTest;
using PlatformLib::Job;
using PlatformLib::JobManager;
using PlatformLib::JobQueue;
using PlatformLib::ThreadEvent;
using Strings = std::vector<std::string>;

// Jobs log from two threads.
std::mutex gJobLogMutex;
// Written by OnRun on a worker thread and by the other hooks on the test thread, so it is only
// touched while gJobLogMutex is held.
Strings gJobLog;

void JobLog(const std::string& line) {
  std::lock_guard<std::mutex> lock(gJobLogMutex);
  gJobLog.push_back(line);
}

// Swapping under the lock returns every line logged since the last call and leaves the log empty.
// SetUp calls it to throw away lines from earlier tests.
Strings TakeJobLog() {
  std::lock_guard<std::mutex> lock(gJobLogMutex);
  Strings out;
  out.swap(gJobLog);
  return out;
}

// Holds a job inside OnRun until the test lets it go.
struct Gate {
  // Signaled from OnRun once the job is on its worker, so the test knows the job is current and
  // the queue is busy.
  ThreadEvent entered;
  // OnRun blocks on this until the test, an onCancel hook or TearDown signals it.
  ThreadEvent release;
};

// The completion delegate is bound to Completed on this same object, so every completion the job
// reports is counted and logged here.
class TestJob : public Job {
 public:
  // inlineRun goes to SetRunInline, and the tests show an inline job running inside Start on the
  // calling thread. A null holdIn lets OnRun return at once.
  TestJob(const char* name, bool inlineRun, Gate* holdIn = nullptr)
      : Job(name, CompletionDelegate::create<TestJob, &TestJob::Completed>(*this)),
        label(name),
        gate(holdIn) {
    SetRunInline(inlineRun);
  }

  std::string label;
  Gate* gate;
  // A nonzero value is passed to SetError only after the gate has been released, so the error is
  // set just as the job ends.
  int errorToSet = 0;
  // Both thread ids stay default until their hook runs, and tests compare them with each other and
  // with the test thread.
  std::thread::id runThread;
  std::thread::id finishThread;
  int runs = 0;
  int completions = 0;
  // Runs inside OnCancel. One test uses it to release the gate so a running job can end once it is
  // cancelled.
  std::function<void()> onCancel;

 protected:
  void OnStart() override { JobLog(label + ".OnStart"); }
  void OnRun() override {
    runThread = std::this_thread::get_id();
    ++runs;
    JobLog(label + ".OnRun");
    if (gate != nullptr) {
      gate->entered.Signal();
      gate->release.Wait();
    }
    if (errorToSet != 0) SetError(errorToSet);
  }
  void OnCancel() override {
    JobLog(label + ".OnCancel");
    if (onCancel) onCancel();
  }
  void OnFinished() override {
    finishThread = std::this_thread::get_id();
    JobLog(label + ".OnFinished");
  }
  void OnCanceled() override {
    finishThread = std::this_thread::get_id();
    JobLog(label + ".OnCanceled");
  }

 private:
  // Checks that the delegate is handed this same job. The tests show it is never reached for a job
  // that ends cancelled.
  void Completed(Job* job) {
    EXPECT_EQ(job, this);
    ++completions;
    JobLog(label + ".completed");
  }
};

class JobTest : public ProcessFixture {
 protected:
  void SetUp() override {
    ProcessFixture::SetUp();
    if (IsSkipped()) return;
    // Throws away log lines left by earlier tests before this test logs anything.
    TakeJobLog();
    // The job manager is one for the program: queues earlier tests left idle
    // would take this test's names. A stop drops them, and the manager
    // restarts in place.
    if (JobManager* manager = JobManager::Find(); manager != nullptr && manager->GetQueueCount() > 0) {
      // Stopping drops every queue, and the pump waits until the count is zero and the manager is
      // back in Work, so each test starts from an empty, working manager.
      manager->Stop();
      ASSERT_TRUE(PumpUntil([&] {
        return manager->GetQueueCount() == 0 && manager->GetState() == PlatformLib::eProcessState::Work;
      }));
    }
  }
  void TearDown() override {
    // No worker may still hold a gate of this test.
    for (Gate* gate : gates) gate->release.Signal();
    ProcessFixture::TearDown();
  }
  // Each Gate is owned by ownedGates, so its address stays fixed for the whole test. The raw
  // pointer in gates is what TearDown signals.
  Gate* NewGate() {
    ownedGates.emplace_back(std::make_unique<Gate>());
    gates.push_back(ownedGates.back().get());
    return gates.back();
  }
  std::vector<Gate*> gates;
  std::vector<std::unique_ptr<Gate>> ownedGates;
};

// ---------------------------------------------------------------- inline jobs

TEST_F(JobTest, AnInlineJobRunsAndCompletesInsideStart) {
  PPtr<TestJob> job = new TestJob("j", true);
  job->Start();
  EXPECT_EQ(TakeJobLog(), (Strings{"j.OnStart", "j.OnRun", "j.OnFinished", "j.completed"}));
  EXPECT_TRUE(job->IsFinished());
  EXPECT_EQ(job->runThread, std::this_thread::get_id());
  job->Start();  // a second start is ignored
  EXPECT_EQ(job->runs, 1);
  EXPECT_EQ(job->completions, 1);
}

TEST_F(JobTest, AnInlineJobNobodyHoldsLivesUntilItsCompletionRan) {
  // No reference is held while Start runs, so Start must keep the job alive itself. The PPtr at
  // the end then takes the only reference and frees the job when the scope ends.
  auto* job = new TestJob("j", true);
  job->Start();  // nothing counts it: it must not die inside
  EXPECT_EQ(job->completions, 1);
  PPtr<TestJob> release(job);
}

TEST_F(JobTest, CancellingAJobNeverStartedFinishesItAtOnce) {
  PPtr<TestJob> job = new TestJob("j", true);
  // Cancelling a job that was never started runs OnCancel and then OnCanceled inside the call.
  // There is no completion, and later Start or Cancel calls do nothing.
  job->Cancel();
  EXPECT_EQ(TakeJobLog(), (Strings{"j.OnCancel", "j.OnCanceled"}));
  EXPECT_TRUE(job->IsFinished());
  EXPECT_TRUE(job->IsCanceled());
  job->Start();
  EXPECT_EQ(job->runs, 0);
  EXPECT_EQ(job->completions, 0);
  job->Cancel();  // finished: nothing more happens
  EXPECT_TRUE(TakeJobLog().empty());
}

TEST_F(JobTest, AProcessTakesOverAJobsErrorAndPicksItsTask) {
  // Each case gives the error the job sets, whether the job is cancelled instead of awaited, and
  // the process state and error code expected one update later.
  struct Case {
    int error;
    bool cancel;
    eProcessState end;
    std::int32_t code;
  };
  // With tasks (Nothing, Stop, Cancel): error 0 means the success task does nothing, so the
  // process stays in Work with code 0. Error 6 takes the Stop task, so it ends Finished with code
  // 6. A cancel ends it Finished with code 0.
  for (const Case& c : {Case{0, false, eProcessState::Work, 0}, Case{6, false, eProcessState::Finished, 6},
                        Case{0, true, eProcessState::Finished, 0}}) {
    // The work hook never completes, so only the task picked by the job can move the process out
    // of Work.
    PPtr<TestProcess> p = new TestProcess("p", true);
    p->work = [](double) { return false; };
    Step();
    PPtr<TestJob> job = new TestJob("j", true);
    job->errorToSet = c.error;
    if (c.cancel) {
      EXPECT_TRUE(p->CancelJobAndWait(job.Get()));  // never started: finished at once
    } else {
      EXPECT_TRUE(p->WaitForJob(job.Get(), eSubProcessFinishTask::Nothing, eSubProcessFinishTask::Stop,
                                eSubProcessFinishTask::Cancel));
    }
    EXPECT_TRUE(job->IsFinished());
    // The process reacts to the job's end in the update after the wait began.
    Step();
    EXPECT_EQ(p->GetState(), c.end) << c.error << c.cancel;
    EXPECT_EQ(p->GetErrorCode(), c.code);
    EXPECT_FALSE(p->IsWaiting());
    // Takes this case's process out of the manager before the next case builds a new one.
    p->Unregister();
  }
  PPtr<TestProcess> p = new TestProcess("p");
  // A null job is refused: the call returns false and no wait begins.
  EXPECT_FALSE(p->WaitForJob(nullptr, eSubProcessFinishTask::Nothing, eSubProcessFinishTask::Nothing,
                             eSubProcessFinishTask::Nothing));
  PPtr<TestJob> done = new TestJob("done", true);
  done->Start();
  // A job that has already finished cannot be waited on, so the call returns false.
  EXPECT_FALSE(p->CancelJobAndWait(done.Get()));
}

// ---------------------------------------------------------------- queued jobs

TEST_F(JobTest, JobsOfOneQueueRunInStartOrderOnOneWorker) {
  // The gate keeps first inside OnRun, so second and third are still pending when the count is
  // read. That makes the count of 2 fixed.
  Gate* gate = NewGate();
  PPtr<TestJob> first = new TestJob("first", false, gate);
  PPtr<TestJob> second = new TestJob("second", false);
  PPtr<TestJob> third = new TestJob("third", false);
  first->Start("Q");
  gate->entered.Wait();
  second->Start("Q");
  third->Start("Q");
  JobQueue* queue = JobManager::Get()->FindQueue("Q");
  ASSERT_NE(queue, nullptr);
  EXPECT_EQ(queue->GetPendingCount(), 2);
  EXPECT_EQ(second->runs, 0);
  gate->release.Signal();
  // third is last in the queue, so once it has finished, all three have finished.
  ASSERT_TRUE(PumpUntil([&] { return third->IsFinished(); }));

  Strings runs;
  for (const std::string& line : TakeJobLog()) {
    // OnFinished and completion lines come from the test thread and may interleave with worker
    // lines, so only the OnRun order is compared.
    if (line.find(".OnRun") != std::string::npos) runs.push_back(line);
  }
  EXPECT_EQ(runs, (Strings{"first.OnRun", "second.OnRun", "third.OnRun"}));
  EXPECT_EQ(first->runThread, second->runThread);
  EXPECT_EQ(second->runThread, third->runThread);
  EXPECT_NE(first->runThread, std::this_thread::get_id());
  for (TestJob* job : {first.Get(), second.Get(), third.Get()}) {
    // Running happens on the worker, but the finish hooks and the completion run on the test
    // thread during the pumped updates.
    EXPECT_EQ(job->finishThread, std::this_thread::get_id()) << job->label;
    EXPECT_EQ(job->completions, 1) << job->label;
  }
  // SetUp left no queues, so exactly one queue was made for Q.
  EXPECT_EQ(JobManager::Get()->GetQueueCount(), 1);
}

TEST_F(JobTest, AnIdleQueueTakesOverANewName) {
  // Once a is handed back, queue A is idle. Starting B reuses that queue and worker under the new
  // name, so A can no longer be found.
  PPtr<TestJob> a = new TestJob("a", false);
  a->Start("A");
  ASSERT_TRUE(PumpUntil([&] { return a->IsFinished(); }));
  ASSERT_EQ(JobManager::Get()->GetQueueCount(), 1);

  PPtr<TestJob> b = new TestJob("b", false);
  b->Start("B");
  ASSERT_TRUE(PumpUntil([&] { return b->IsFinished(); }));
  EXPECT_EQ(a->runThread, b->runThread);
  EXPECT_EQ(JobManager::Get()->GetQueueCount(), 1);
  EXPECT_EQ(JobManager::Get()->FindQueue("A"), nullptr);
  ASSERT_NE(JobManager::Get()->FindQueue("B"), nullptr);
}

TEST_F(JobTest, ABusyQueueMakesANewWorkerForANewName) {
  // A is held busy by the gate, so B gets a second queue with its own thread, and B finishes while
  // A is still running.
  Gate* gate = NewGate();
  PPtr<TestJob> slow = new TestJob("slow", false, gate);
  slow->Start("A");
  gate->entered.Wait();
  PPtr<TestJob> quick = new TestJob("quick", false);
  quick->Start("B");
  ASSERT_TRUE(PumpUntil([&] { return quick->IsFinished(); }));
  EXPECT_FALSE(slow->IsFinished());
  EXPECT_NE(slow->runThread, quick->runThread);
  EXPECT_EQ(JobManager::Get()->GetQueueCount(), 2);
  gate->release.Signal();
  ASSERT_TRUE(PumpUntil([&] { return slow->IsFinished(); }));
}

TEST_F(JobTest, ADefaultQueueNameServesAStartWithoutOne) {
  // A Start with no queue name uses the queue named Default.
  PPtr<TestJob> job = new TestJob("j", false);
  job->Start();
  ASSERT_TRUE(PumpUntil([&] { return job->IsFinished(); }));
  EXPECT_NE(JobManager::Get()->FindQueue("Default"), nullptr);
}

TEST_F(JobTest, APendingJobCancelledIsNotRunAndFinishesAsCanceled) {
  Gate* gate = NewGate();
  PPtr<TestJob> first = new TestJob("first", false, gate);
  PPtr<TestJob> second = new TestJob("second", false);
  first->Start("Q");
  gate->entered.Wait();
  second->Start("Q");
  // Start has already run OnStart. The pending job is marked cancelled here but finished later by
  // its queue, without OnRun and without a completion.
  second->Cancel();
  EXPECT_FALSE(second->IsFinished());  // its queue finishes it
  gate->release.Signal();
  ASSERT_TRUE(PumpUntil([&] { return second->IsFinished(); }));
  EXPECT_EQ(second->runs, 0);
  EXPECT_EQ(second->completions, 0);
  // OnCanceled comes through the hand-back on the test thread, not from the worker.
  EXPECT_EQ(second->finishThread, std::this_thread::get_id());
  Strings secondLog;
  for (const std::string& line : TakeJobLog()) {
    if (line.rfind("second.", 0) == 0) secondLog.push_back(line);
  }
  EXPECT_EQ(secondLog, (Strings{"second.OnStart", "second.OnCancel", "second.OnCanceled"}));
}

TEST_F(JobTest, AProcessWaitsForAQueuedJobUntilItIsHandedBack) {
  // The process stays in Work while the queued job is held. When the job ends with error 8, the
  // error task Stop moves the process to Finished with code 8.
  Gate* gate = NewGate();
  PPtr<TestProcess> p = new TestProcess("p", true);
  p->work = [](double) { return false; };
  Step();
  PPtr<TestJob> job = new TestJob("j", false, gate);
  job->errorToSet = 8;
  // WaitForJob starts a job that has not been started yet, which is why IsStarted is true right
  // after.
  ASSERT_TRUE(p->WaitForJob(job.Get(), eSubProcessFinishTask::Nothing, eSubProcessFinishTask::Stop,
                            eSubProcessFinishTask::Cancel));
  EXPECT_TRUE(job->IsStarted());
  gate->entered.Wait();
  // While the job holds the worker, the updates leave the process waiting in Work.
  for (int i = 0; i < 3; ++i) Step();
  EXPECT_TRUE(p->IsWaiting());
  EXPECT_EQ(p->GetState(), eProcessState::Work);
  gate->release.Signal();
  ASSERT_TRUE(PumpUntil([&] { return p->GetState() == eProcessState::Finished; }));
  EXPECT_EQ(p->GetErrorCode(), 8);
}

TEST_F(JobTest, StoppingTheManagerWaitsForTheRunningJobThenDropsItsQueues) {
  Gate* gate = NewGate();
  // The stop marks the running job as cancelled at once, but the manager stays in Stop until the
  // gate lets the job's OnRun end. After that the queues are dropped and the manager goes back to
  // work.
  PPtr<TestJob> running = new TestJob("running", false, gate);
  running->Start("Q");
  gate->entered.Wait();
  JobManager* manager = JobManager::Get();
  // The stop is issued from the Work state.
  ASSERT_TRUE(PumpUntil([&] { return manager->GetState() == eProcessState::Work; }));

  manager->Stop();
  // Five updates are not enough to finish the stop while the gate still holds the worker.
  for (int i = 0; i < 5; ++i) Step();
  EXPECT_EQ(manager->GetState(), eProcessState::Stop);
  EXPECT_GE(manager->GetQueueCount(), 1);  // idle queues of earlier tests wait too
  EXPECT_TRUE(running->IsCanceled());

  // Work handed to a stopping manager ends at once.
  PPtr<TestJob> late = new TestJob("late", false);
  // The manager is stopping, so this job is cancelled inside Start and never runs.
  late->Start("Other");
  EXPECT_TRUE(late->IsFinished());
  EXPECT_TRUE(late->IsCanceled());
  EXPECT_EQ(late->runs, 0);

  gate->release.Signal();
  // Leaving Stop is the sign that the worker has let go and the queues are gone.
  ASSERT_TRUE(PumpUntil([&] { return manager->GetState() != eProcessState::Stop; }));
  EXPECT_EQ(manager->GetQueueCount(), 0);
  // The canceled job ran to its end and came back as canceled.
  EXPECT_TRUE(running->IsFinished());
  EXPECT_EQ(running->runs, 1);
  // A job that ends cancelled gets no completion even though its OnRun ran once.
  EXPECT_EQ(running->completions, 0);
  EXPECT_EQ(JobManager::Get(), manager);  // the service restarts in place

  // Restarted, it takes work again, and a second stop ends the new worker too.
  ASSERT_TRUE(PumpUntil([&] { return manager->GetState() == eProcessState::Work; }));
  Gate* second = NewGate();
  PPtr<TestJob> again = new TestJob("again", false, second);
  again->Start("Q");
  second->entered.Wait();
  JobQueue* queue = manager->FindQueue("Q");
  ASSERT_NE(queue, nullptr);
  manager->Stop();
  Step();
  EXPECT_EQ(manager->GetState(), eProcessState::Stop);
  second->release.Signal();
  ASSERT_TRUE(PumpUntil([&] { return manager->GetState() != eProcessState::Stop; }));
  EXPECT_EQ(manager->GetQueueCount(), 0);
  EXPECT_TRUE(again->IsFinished());
}

TEST_F(JobTest, AQueueThatNoLongerAcceptsCancelsNewJobsAtOnce) {
  // A queue made directly, outside the manager, is owned by the test and deleted by it.
  auto* queue = new JobQueue;
  ASSERT_TRUE(queue->CreateQueue("solo"));
  EXPECT_TRUE(queue->IsIdle());
  // After Stop(true) no worker is running, and AddJob then cancels the job inside the call.
  queue->Stop(true);
  EXPECT_FALSE(queue->IsWorkerRunning());
  PPtr<TestJob> job = new TestJob("j", false);
  queue->AddJob(job.Get());
  EXPECT_TRUE(job->IsFinished());
  EXPECT_TRUE(job->IsCanceled());
  EXPECT_EQ(job->runs, 0);
  delete queue;
}

TEST_F(JobTest, AStopCheckCountsTheTimeAJobHoldsTheWorker) {
  Gate* gate = NewGate();
  auto* queue = new JobQueue;
  ASSERT_TRUE(queue->CreateQueue("solo"));
  PPtr<TestJob> held = new TestJob("held", false, gate);
  queue->AddJob(held.Get());
  gate->entered.Wait();
  queue->Stop(false);
  // CheckStop adds its step to the stop timer and returns true while the stop is still under way.
  EXPECT_TRUE(queue->CheckStop(0.6));
  EXPECT_DOUBLE_EQ(queue->GetStopTimer(), 0.6);
  // With a job still current, 0.6 plus 0.6 gives 1.2 seconds, which is past one second, so the
  // timer goes back to 0.0.
  EXPECT_TRUE(queue->CheckStop(0.6));  // past a second with a job current: restarts
  EXPECT_DOUBLE_EQ(queue->GetStopTimer(), 0.0);
  gate->release.Signal();
  while (queue->CheckStop(0.0)) std::this_thread::yield();
  // Once the worker has let go, this hands the held job back on the test thread as cancelled.
  queue->ProcessFinishedJobs();
  EXPECT_TRUE(held->IsFinished());
  EXPECT_TRUE(held->IsCanceled());
  EXPECT_EQ(held->runs, 1);
  delete queue;
}

TEST_F(JobTest, DestroyingAQueueWithAWorkerStopsItAndHandsBackItsJobs) {
  auto* queue = new JobQueue;
  ASSERT_TRUE(queue->CreateQueue("solo"));
  Gate* gate = NewGate();
  PPtr<TestJob> held = new TestJob("held", false, gate);
  PPtr<TestJob> waiting = new TestJob("waiting", false);
  // The stop cancels the running job, which lets it go on.
  held->onCancel = [gate] { gate->release.Signal(); };
  // held is made current first, and only then is waiting queued behind it, so the delete finds one
  // running job and one pending job.
  queue->AddJob(held.Get());
  gate->entered.Wait();
  queue->AddJob(waiting.Get());
  // After the join, both jobs are already finished as cancelled, and only held has run.
  delete queue;  // stops and joins the worker
  EXPECT_TRUE(held->IsFinished());
  EXPECT_TRUE(held->IsCanceled());
  EXPECT_EQ(held->runs, 1);
  EXPECT_TRUE(waiting->IsFinished());
  EXPECT_TRUE(waiting->IsCanceled());
  EXPECT_EQ(waiting->runs, 0);
}

}  // namespace

// ---------------------------------------------------------------- hand-back bound

namespace {
// Sets the job manager's hand-back bound for a scope.
struct HandBackBound {
  // The destructor puts the bound back to 0.0, so later tests run without a bound.
  explicit HandBackBound(double seconds) { JobManager::SetHandBackWithin(seconds); }
  ~HandBackBound() { JobManager::SetHandBackWithin(0.0); }
};
}  // namespace

// However late the worker gets to it, a job started before an update is
// handed back by that update.
TEST_F(JobTest, WithABoundTheUpdateAfterAStartHandsTheJobBack) {
  const HandBackBound bound(30.0);
  // Three rounds give the releaser thread different timings against the start of the update.
  for (int round = 0; round < 3; ++round) {
    Gate* gate = NewGate();
    PPtr<TestJob> job = new TestJob("held", false, gate);
    job->Start("Bound");
    // The worker is let go only once the update has begun to wait.
    std::thread releaser([gate] {
      gate->entered.Wait();
      gate->release.Signal();
    });
    // This single update waits for the held job within the 30 second bound. The releaser lets the
    // job go while the update is waiting, so the job is finished and completed on the test thread
    // when Step returns.
    Step();
    releaser.join();
    EXPECT_TRUE(job->IsFinished()) << round;
    EXPECT_EQ(job->completions, 1) << round;
    EXPECT_EQ(job->finishThread, std::this_thread::get_id()) << round;
  }
}

// A job that outlasts the bound does not hold the update longer: it is
// handed back by a later one, as without a bound.
TEST_F(JobTest, AJobOutlastingTheBoundIsHandedBackLater) {
  // The bound is 0.02 seconds while the gate stays shut, so the update gives up waiting and
  // returns with the job unfinished.
  const HandBackBound bound(0.02);
  Gate* gate = NewGate();
  PPtr<TestJob> job = new TestJob("slow", false, gate);
  job->Start("Bound");
  gate->entered.Wait();
  Step();
  EXPECT_FALSE(job->IsFinished());
  gate->release.Signal();
  ASSERT_TRUE(PumpUntil([&] { return job->IsFinished(); }));
  EXPECT_EQ(job->completions, 1);
}
