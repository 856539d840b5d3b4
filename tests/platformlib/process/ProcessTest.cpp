/*
 * Checks the process state machine driven by gProcessManager: the states and hooks of each update,
 * the time step, dependencies, parent and child links, waits on other processes, sleep, control
 * calls, and changes to the manager's loop made while it runs. TestProcess logs each state change
 * as "name:State" and each hook call as "name.OnHook". Take returns and clears that log, and Step
 * advances the clock and runs one update. A start, work or stop hook that returns false keeps the
 * process in its state. Wait calls take the success, error and cancel tasks in that order, as the
 * cases below show.
 */
#include "platformlib/process/Process.h"

#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platformlib/process/ProcessManager.h"
#include "tests/platformlib/process/ProcessTestSupport.h"
#include "tests/support/FatalCatcher.h"

namespace {

using namespace ProcTest;
using PlatformLib::ProcessErrorDependencyStopped;
using PlatformLib::ProcessErrorParentStopped;
using Strings = std::vector<std::string>;

// Short names for the finish tasks used as wait arguments.
constexpr eSubProcessFinishTask kNothing = eSubProcessFinishTask::Nothing;
constexpr eSubProcessFinishTask kWork = eSubProcessFinishTask::Work;
constexpr eSubProcessFinishTask kStop = eSubProcessFinishTask::Stop;
constexpr eSubProcessFinishTask kCancel = eSubProcessFinishTask::Cancel;

using ProcessTest = ProcessFixture;

// ---------------------------------------------------------------- one process, update by update

struct SequenceCase {
  const char* name;
  // Runs once, after construction and before the first update.
  std::function<void(TestProcess&)> setUp;
  // Called before update n (0-based); what it logs belongs to that update.
  std::function<void(TestProcess&, int)> beforeUpdate;
  // One expected log per update, and the number of entries sets how many updates the case runs.
  std::vector<Strings> updates;
  // The state expected after the last update.
  eProcessState endState;
};

// All hooks finish at once unless setUp changes them. A case that never ends shows one update of
// its loop, for example the restartable stop that goes from Stopped back to StartPending each
// update.
const SequenceCase kSequences[] = {
    {"hooks that finish at once",
     [](TestProcess&) {},
     [](TestProcess&, int) {},
     {{"p:StartPending", "p:Start", "p.OnStart", "p:Work", "p.OnWork", "p:StopPending", "p:Stop",
       "p.OnStopped", "p.OnStop", "p:Finished", "p.OnFinished"}},
     eProcessState::Finished},
    {"cancel while starting",
     [](TestProcess& p) { p.start = [](double) { return false; }; },
     [](TestProcess& p, int n) {
       // The start hook never completes, so the cancel before the second update finds the process
       // still in Start.
       if (n == 1) p.Cancel();
     },
     {{"p:StartPending", "p:Start", "p.OnStart"},
      {"p:CancelPending", "p:Cancel", "p.OnCanceled", "p.OnCancel", "p:Finished", "p.OnFinished"}},
     eProcessState::Finished},
    {"stop while starting pending on a hook",
     [](TestProcess& p) { p.start = [](double) { return false; }; },
     [](TestProcess& p, int n) {
       if (n == 1) p.Stop();
     },
     {{"p:StartPending", "p:Start", "p.OnStart"},
      {"p:StopPending", "p:Stop", "p.OnStopped", "p.OnStop", "p:Finished", "p.OnFinished"}},
     eProcessState::Finished},
    {"a restartable stop comes back once per update",
     [](TestProcess& p) { p.SetRestartable(true); },
     [](TestProcess&, int) {},
     {{"p:StartPending", "p:Start", "p.OnStart", "p:Work", "p.OnWork", "p:StopPending", "p:Stop",
       "p.OnStopped", "p.OnStop", "p:Stopped", "p:StartPending"},
      {"p:Start", "p.OnStart", "p:Work", "p.OnWork", "p:StopPending", "p:Stop", "p.OnStopped", "p.OnStop",
       "p:Stopped", "p:StartPending"}},
     eProcessState::StartPending},
    {"a stop hook that takes two updates",
     [](TestProcess& p) { p.stop = [&p](double) { return p.stopCalls == 2; }; },
     [](TestProcess&, int) {},
     {{"p:StartPending", "p:Start", "p.OnStart", "p:Work", "p.OnWork", "p:StopPending", "p:Stop",
       "p.OnStopped", "p.OnStop"},
      {"p.OnStop", "p:Finished", "p.OnFinished"}},
     eProcessState::Finished},
    {"a start hook that stops its own process keeps the stop",
     [](TestProcess& p) {
       // The stop called from inside the start hook wins over returning true, so the process never
       // reaches Work.
       p.start = [&p](double) {
         p.Stop();
         return true;
       };
     },
     [](TestProcess&, int) {},
     {{"p:StartPending", "p:Start", "p.OnStart", "p:StopPending", "p:Stop", "p.OnStopped", "p.OnStop",
       "p:Finished", "p.OnFinished"}},
     eProcessState::Finished},
    {"a work hook that cancels its own process keeps the cancel",
     [](TestProcess& p) {
       // The work hook's own cancel takes effect in the same update, ahead of the stop that
       // returning true would begin.
       p.work = [&p](double) {
         p.Cancel();
         return true;
       };
     },
     [](TestProcess&, int) {},
     {{"p:StartPending", "p:Start", "p.OnStart", "p:Work", "p.OnWork", "p:CancelPending", "p:Cancel",
       "p.OnCanceled", "p.OnCancel", "p:Finished", "p.OnFinished"}},
     eProcessState::Finished},
};

// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const SequenceCase& c, std::ostream* out) { *out << c.name; }

class ProcessSequenceTest : public ProcessFixture, public testing::WithParamInterface<SequenceCase> {};

TEST_P(ProcessSequenceTest, StatesOfEachUpdate) {
  const SequenceCase& c = GetParam();
  PPtr<TestProcess> p = new TestProcess("p", true);
  c.setUp(*p);
  for (int n = 0; n < static_cast<int>(c.updates.size()); ++n) {
    // Anything beforeUpdate does is logged before this update's states, so it belongs to update n.
    c.beforeUpdate(*p, n);
    Step();
    EXPECT_EQ(Take(), c.updates[static_cast<std::size_t>(n)]) << c.name << ", update " << n;
  }
  EXPECT_EQ(p->GetState(), c.endState) << c.name;
}

// Turns spaces into underscores because gtest parameter names cannot contain spaces.
INSTANTIATE_TEST_SUITE_P(Sequences, ProcessSequenceTest, testing::ValuesIn(kSequences),
                         [](const testing::TestParamInfo<SequenceCase>& param) {
                           std::string name;
                           for (const char* s = param.param.name; *s != 0; ++s) {
                             name += (*s == ' ') ? '_' : *s;
                           }
                           return name;
                         });

// The constructor with true puts the process in the pending list. The default hooks finish within
// one update, so the process leaves the manager, and with no reference left it is destroyed,
// bringing the count back to baseActive.
TEST_F(ProcessTest, FinishedProcessLeavesTheManagerAndDiesWithItsLastReference) {
  bool destroyed = false;
  auto* p = new TestProcess("p", true, &destroyed);
  EXPECT_TRUE(gProcessManager.IsPending(p));
  Step();
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(gProcessManager.GetActiveCount(), baseActive);
}

// Step(500) is taken by the None state, so OnStart gets 0. Step(250) goes to OnStart, which
// completes on its second call, so the new Work state gets 0. The last Step(250) goes to OnWork,
// giving {0, 0.25} and 0.25 s in the state.
TEST_F(ProcessTest, OnlyTheFirstStateOfAnUpdateGetsItsTimeStep) {
  PPtr<TestProcess> p = new TestProcess("p", true);
  std::vector<double> startSteps;
  p->start = [&](double dt) {
    startSteps.push_back(dt);
    return startSteps.size() == 2;
  };
  p->work = [](double) { return false; };
  Step(500);  // None takes the step; OnStart gets 0
  Step(250);  // OnStart gets the step, OnWork 0
  Step(250);
  EXPECT_EQ(startSteps, (std::vector<double>{0.0, 0.25}));
  EXPECT_EQ(p->workSteps, (std::vector<double>{0.0, 0.25}));
  EXPECT_DOUBLE_EQ(p->GetTimeInState(), 0.25);
}

// Starting from Step(0), the deltas 16777+16000 (under two units of 16777), then a clock that went
// back, then 3*16777 give steps of 1 ms, 0 and 3 ms.
TEST_F(ProcessTest, TimeStepIsWholeMillisecondsAndNeverNegative) {
  PPtr<TestProcess> p = new TestProcess("p", true);
  p->work = [](double) { return false; };
  Step(0);
  // 16777 engine units make the manager's millisecond.
  clock.advance(Jy::BigTime(16777 + 16000));  // not quite 2 ms: 1 ms
  // This is the second workSteps entry. The first came from Step(0).
  gProcessManager.Update();
  clock.setUptime(Jy::BigTime());  // the clock went back
  gProcessManager.Update();
  clock.advance(Jy::BigTime(3 * 16777));
  gProcessManager.Update();
  ASSERT_EQ(p->workSteps.size(), 4u);
  EXPECT_DOUBLE_EQ(p->workSteps[1], 0.001);
  EXPECT_DOUBLE_EQ(p->workSteps[2], 0.0);
  EXPECT_DOUBLE_EQ(p->workSteps[3], 0.003);
}

// ---------------------------------------------------------------- dependencies

TEST_F(ProcessTest, FailingDependencyStopsItsDependent) {
  // A depends on B, so B runs ahead of A in each update.
  PPtr<TestProcess> b = new TestProcess("B", true);
  PPtr<TestProcess> a = new TestProcess("A", true);
  a->DependsOn(b.Get());
  bool fail = false;
  // Once fail is set, B's work hook sets error 42 and completes, which sends B to StopPending.
  b->work = [&](double) {
    if (!fail) return false;
    b->SetError(42);
    return true;
  };
  a->work = [](double) { return false; };

  Step();
  EXPECT_EQ(Take(), (Strings{"B:StartPending", "B:Start", "B.OnStart", "B:Work", "B.OnWork", "A:StartPending",
                             "A:Start", "A.OnStart", "A:Work", "A.OnWork"}));
  fail = true;
  Step();
  // B entering StopPending stops A with ProcessErrorDependencyStopped, and A runs through to
  // Finished in the same update. B's own stop waits for the next update.
  EXPECT_EQ(Take(), (Strings{"B.OnWork", "B:StopPending", "A:StopPending", "A:Stop", "A.OnStopped",
                             "A.OnStop", "A:Finished", "A.OnFinished"}));
  Step();
  EXPECT_EQ(Take(), (Strings{"B:Stop", "B.OnStopped", "B.OnStop", "B:Finished", "B.OnFinished"}));
  // A's code comes from the dependency stop, while B keeps the error it set itself.
  EXPECT_EQ(a->GetErrorCode(), ProcessErrorDependencyStopped);
  EXPECT_TRUE(a->IsStoppedByDependency());
  EXPECT_EQ(b->GetErrorCode(), 42);
  EXPECT_EQ(b->GetDependents().count, 0);
}

// Until dep reaches Work, p stays in StartPending and its start hook is never called.
TEST_F(ProcessTest, DependentWaitsInStartPendingUntilTheDependencyWorks) {
  PPtr<TestProcess> dep = new TestProcess("dep", true);
  PPtr<TestProcess> p = new TestProcess("p", true);
  p->DependsOn(dep.Get());
  bool ready = false;
  dep->start = [&](double) { return ready; };
  dep->work = [](double) { return false; };
  p->work = [](double) { return false; };
  for (int i = 0; i < 5; ++i) Step();
  EXPECT_EQ(p->GetState(), eProcessState::StartPending);
  EXPECT_EQ(p->startCalls, 0);
  ready = true;
  Step();
  EXPECT_EQ(p->GetState(), eProcessState::Work);
}

// The process was never registered, so the dependency stop takes it from None straight to
// Finished. The error it already had is not overwritten.
TEST_F(ProcessTest, ExistingErrorIsKeptByADependencyStop) {
  PPtr<TestProcess> p = new TestProcess("p");
  p->SetError(5);
  p->DependencyStop();
  EXPECT_EQ(p->GetErrorCode(), 5);
  EXPECT_TRUE(p->IsStoppedByDependency());
  EXPECT_EQ(p->GetState(), eProcessState::Finished);  // from None
}

// Each link that would close a cycle ends in the fatal stop. The removals after each one undo any
// link the call may have left, so the later checks start from the chain a, b, c.
TEST_F(ProcessTest, CyclesEndInTheFatalStop) {
  PPtr<TestProcess> a = new TestProcess("a");
  PPtr<TestProcess> b = new TestProcess("b");
  PPtr<TestProcess> c = new TestProcess("c");
  a->DependsOn(b.Get());
  b->DependsOn(c.Get());
  EXPECT_FATAL(c->DependsOn(a.Get()));
  c->RemoveDependency(a.Get());
  EXPECT_FATAL(a->DependsOn(a.Get()));
  a->RemoveDependency(a.Get());

  a->AddChild(b.Get());
  EXPECT_FATAL(b->AddChild(a.Get()));
  b->RemoveChild(a.Get());
  EXPECT_EQ(a->GetParents().count, 0);
  EXPECT_EQ(b->GetChildren().count, 0);

  // A diamond is no cycle.
  PPtr<TestProcess> d = new TestProcess("d");
  // With these links, d reaches c along two paths, through a and through b, and the links are
  // still accepted.
  a->DependsOn(c.Get());
  d->DependsOn(a.Get());
  d->DependsOn(b.Get());
  EXPECT_EQ(d->GetDependencies().count, 2);
  for (TestProcess* p : {a.Get(), b.Get(), c.Get(), d.Get()}) p->Unregister();
}

TEST_F(ProcessTest, RelationsAreKeptOnBothSidesAndUnregisterDropsThemAll) {
  PPtr<TestProcess> p = new TestProcess("p");
  PPtr<TestProcess> dep = new TestProcess("dep");
  PPtr<TestProcess> user = new TestProcess("user");
  PPtr<TestProcess> parent = new TestProcess("parent");
  PPtr<TestProcess> child = new TestProcess("child");
  // Priorities start at 100 for parent, 150 for p and 200 for child. When a child is linked, it
  // takes its parent's lower value, so p and then child both end at 100.
  parent->SetShutdownPriority(100);
  child->SetShutdownPriority(200);
  p->SetShutdownPriority(150);
  p->DependsOn(dep.Get());
  user->DependsOn(p.Get());
  parent->AddChild(p.Get());
  p->AddChild(child.Get());
  // A child never outranks its parent.
  EXPECT_EQ(p->GetShutdownPriority(), 100);
  EXPECT_EQ(child->GetShutdownPriority(), 100);
  EXPECT_EQ(dep->GetDependents().count, 1);
  EXPECT_EQ(user->GetDependencies().count, 1);
  EXPECT_EQ(parent->GetChildren().count, 1);
  EXPECT_EQ(child->GetParents().count, 1);

  // Unregister drops every relation of p and also removes p from the other side of each link.
  p->Unregister();
  EXPECT_EQ(
      p->GetDependencies().count + p->GetDependents().count + p->GetParents().count + p->GetChildren().count,
      0);
  EXPECT_EQ(dep->GetDependents().count, 0);
  EXPECT_EQ(user->GetDependencies().count, 0);
  EXPECT_EQ(parent->GetChildren().count, 0);
  EXPECT_EQ(child->GetParents().count, 0);
}

// ---------------------------------------------------------------- waiting

TEST_F(ProcessTest, CancelWhileWaitingCancelsOnlyTheAwaitedProcessThenRunsTheCancelTask) {
  PPtr<TestProcess> r = new TestProcess("r", true);
  PPtr<TestProcess> w = new TestProcess("w", true);
  r->work = [](double) { return false; };
  w->work = [](double) { return false; };
  Step();
  // The third task, kCancel, is what w runs when r ends cancelled.
  w->WaitForProcess(r.Get(), kNothing, kNothing, kCancel);
  Take();
  // The cancel goes to the awaited process, r, while w stays in Work until r has ended.
  w->Cancel();
  EXPECT_EQ(w->GetState(), eProcessState::Work);
  EXPECT_EQ(r->GetState(), eProcessState::CancelPending);
  Take();
  // r finishes first, then w's cancel task runs in the same update because w comes after r.
  Step();
  EXPECT_EQ(Take(), (Strings{"r:Cancel", "r.OnCanceled", "r.OnCancel", "r:Finished", "r.OnFinished",
                             "w:CancelPending", "w:Cancel", "w.OnCanceled", "w.OnCancel", "w:Finished",
                             "w.OnFinished"}));
}

TEST_F(ProcessTest, AwaitedErrorIsTakenOverAndPicksTheErrorTask) {
  PPtr<TestProcess> e = new TestProcess("e");
  PPtr<TestProcess> w = new TestProcess("w", true);
  w->work = [](double) { return false; };
  // e sets error 9 on its first work call and completes, so e stops with that error.
  e->work = [&](double) {
    e->SetError(9);
    return true;
  };
  Step();
  // WaitForProcess starts e because it is still in None.
  w->WaitForProcess(e.Get(), kWork, kStop, kNothing);  // e is in None: it is started
  EXPECT_EQ(e->GetState(), eProcessState::StartPending);
  Step();
  EXPECT_EQ(e->GetState(), eProcessState::Finished);
  EXPECT_TRUE(w->IsWaiting());  // w ran before e in that update
  // This update is where w sees e's end. It takes over error 9, and the error task kStop takes w
  // to Finished.
  Step();
  EXPECT_EQ(w->GetErrorCode(), 9);
  EXPECT_FALSE(w->IsWaiting());
  EXPECT_EQ(w->GetState(), eProcessState::Finished);
}

TEST_F(ProcessTest, StoppingAWaiterStopsTheAwaitedProcessWithParentStopped) {
  PPtr<TestProcess> r = new TestProcess("r", true);
  PPtr<TestProcess> keeps = new TestProcess("keeps", true);
  PPtr<TestProcess> w = new TestProcess("w", true);
  PPtr<TestProcess> w2 = new TestProcess("w2", true);
  for (TestProcess* p : {r.Get(), keeps.Get(), w.Get(), w2.Get()}) p->work = [](double) { return false; };
  Step();
  w->WaitForProcess(r.Get(), kNothing, kNothing, kNothing);
  // Stopping a waiter stops the awaited process too and gives it ProcessErrorParentStopped as its
  // error.
  w->Stop();
  EXPECT_EQ(r->GetErrorCode(), ProcessErrorParentStopped);
  EXPECT_EQ(r->GetState(), eProcessState::StopPending);
  EXPECT_EQ(w->GetState(), eProcessState::StopPending);

  // An error the awaited process has already is kept.
  keeps->SetError(3);
  // keeps already has error 3, so the stop leaves that error in place.
  w2->WaitForProcess(keeps.Get(), kNothing, kNothing, kNothing);
  w2->Stop();
  EXPECT_EQ(keeps->GetErrorCode(), 3);
  EXPECT_EQ(keeps->GetState(), eProcessState::StopPending);
}

TEST_F(ProcessTest, WaitForStartupEndsWhenTheProcessWorks) {
  PPtr<TestProcess> w = new TestProcess("w", true);
  PPtr<TestProcess> b = new TestProcess("b");
  w->start = [](double) { return false; };
  w->work = [](double) { return false; };
  b->work = [](double) { return false; };
  bool bReady = false;
  b->start = [&](double) { return bReady; };
  Step();
  // Waits only for b to reach Work, not for it to finish. The success task kWork moves w on from
  // Start.
  w->WaitForProcessStartup(b.Get(), kWork, kStop, kStop);
  Step();
  EXPECT_EQ(b->GetState(), eProcessState::Start);
  EXPECT_EQ(w->GetState(), eProcessState::Start);
  // b reaches Work in this update, and w moves one update later.
  bReady = true;
  Step();
  EXPECT_EQ(b->GetState(), eProcessState::Work);
  Step();
  EXPECT_EQ(w->GetState(), eProcessState::Work);  // the success task
  EXPECT_FALSE(w->IsWaiting());
}

TEST_F(ProcessTest, WaitForStartupEndsWhenTheProcessFinishesWithoutWorking) {
  PPtr<TestProcess> w = new TestProcess("w", true);
  PPtr<TestProcess> b = new TestProcess("b");
  w->start = [](double) { return false; };
  // b sets error 7 and stops during its start, so it finishes without ever reaching Work.
  b->start = [&](double) {
    b->SetError(7);
    b->Stop();
    return false;
  };
  Step();
  w->WaitForProcessStartup(b.Get(), kWork, kStop, kNothing);
  Step();
  EXPECT_EQ(b->GetState(), eProcessState::Finished);
  // The startup wait ends with b's error, and the error task kStop stops w.
  Step();
  EXPECT_EQ(w->GetErrorCode(), 7);
  EXPECT_EQ(w->GetState(), eProcessState::Finished);  // the error task stopped it
}

TEST_F(ProcessTest, StopOrCancelTaskActsOnTheWaiterAndLeavesTheStartedProcessWorking) {
  PPtr<TestProcess> b = new TestProcess("b");
  b->work = [](double) { return false; };
  // A Stop or Cancel success task acts on w. b, once started, keeps working with no error.
  for (eSubProcessFinishTask task : {kStop, kCancel}) {
    PPtr<TestProcess> w = new TestProcess("w", true);
    w->start = [](double) { return false; };
    Step();
    w->WaitForProcessStartup(b.Get(), task, kNothing, kNothing);
    Step();
    Step();
    EXPECT_EQ(b->GetState(), eProcessState::Work);
    EXPECT_FALSE(b->HasError());
    EXPECT_EQ(w->GetState(), eProcessState::Finished) << static_cast<int>(task);
  }
}

TEST_F(ProcessTest, StopAndCancelAndWaitRefuseNullAndFinishedProcesses) {
  PPtr<TestProcess> w = new TestProcess("w", true);
  PPtr<TestProcess> done = new TestProcess("done");
  done->Cancel();  // None -> Finished
  // A null process is refused and returns false, and so is one already finished. Neither starts a
  // wait.
  EXPECT_FALSE(w->StopProcessAndWait(nullptr));
  EXPECT_FALSE(w->CancelProcessAndWait(done.Get()));
  EXPECT_FALSE(w->IsWaiting());

  w->work = [](double) { return false; };
  PPtr<TestProcess> r = new TestProcess("r", true);
  r->work = [](double) { return false; };
  Step();
  // r moves to StopPending inside the call, while w waits until the update after r finishes.
  EXPECT_TRUE(w->StopProcessAndWait(r.Get()));
  EXPECT_EQ(r->GetState(), eProcessState::StopPending);
  EXPECT_TRUE(w->IsWaiting());
  Step();
  EXPECT_EQ(r->GetState(), eProcessState::Finished);
  Step();
  EXPECT_FALSE(w->IsWaiting());
  EXPECT_EQ(w->GetState(), eProcessState::Work);  // all three tasks are "nothing"
}

TEST_F(ProcessTest, CancelWaitReleasesAndOptionallyCancelsTheAwaitedProcess) {
  PPtr<TestProcess> w = new TestProcess("w", true);
  PPtr<TestProcess> r = new TestProcess("r", true);
  w->work = [](double) { return false; };
  r->work = [](double) { return false; };
  Step();
  w->WaitForProcess(r.Get(), kStop, kStop, kStop);
  // false only ends the wait: r keeps working and none of w's tasks run.
  w->CancelWait(false);
  EXPECT_FALSE(w->IsWaiting());
  EXPECT_EQ(w->GetAwaitedProcess(), nullptr);
  EXPECT_EQ(r->GetState(), eProcessState::Work);
  w->WaitForProcess(r.Get(), kStop, kStop, kStop);
  // true also cancels r inside the call.
  w->CancelWait(true);
  EXPECT_EQ(r->GetState(), eProcessState::CancelPending);
  // The wait was ended by hand, so w's kStop tasks never run and w stays in Work.
  Step();
  EXPECT_EQ(w->GetState(), eProcessState::Work);
}

TEST_F(ProcessTest, AWaitBegunInCleanupSurvivesALaterStop) {
  PPtr<TestProcess> helper = new TestProcess("helper");
  helper->work = [](double) { return false; };
  PPtr<TestProcess> p = new TestProcess("p", true);
  p->work = [](double) { return false; };
  bool waited = false;
  // The first stop call begins a wait on helper, and stop completes only once that wait has ended.
  // Because helper's work hook never completes, p stays in Stop until helper is stopped.
  p->stop = [&](double) {
    if (!waited) {
      p->WaitForProcess(helper.Get(), kNothing, kNothing, kNothing);
      waited = true;
    }
    return !p->IsWaiting();
  };
  Step();
  p->Stop();
  Step();
  ASSERT_EQ(p->GetState(), eProcessState::Stop);
  ASSERT_TRUE(p->IsWaiting());
  // Stop and Cancel during the cleanup wait do not reach helper: it keeps its state and gets no
  // error.
  p->Stop();
  p->Cancel();
  EXPECT_EQ(helper->GetState(), eProcessState::StartPending);  // untouched
  EXPECT_FALSE(helper->HasError());
  // helper reaches Work in this update and stays there until the explicit stop below.
  Step();
  helper->Stop();
  Step();  // helper ends
  Step();  // p's wait ends
  EXPECT_EQ(p->GetState(), eProcessState::Stop);
  Step();  // OnStop completes
  EXPECT_EQ(p->GetState(), eProcessState::Finished);
}

// ---------------------------------------------------------------- control

TEST_F(ProcessTest, CancelAndStopFromStartPending) {
  // dep is never started, so both dependents stay in StartPending.
  PPtr<TestProcess> dep = new TestProcess("dep");  // never started
  PPtr<TestProcess> c = new TestProcess("c", true);
  PPtr<TestProcess> s = new TestProcess("s", true);
  c->DependsOn(dep.Get());
  s->DependsOn(dep.Get());
  Step();
  ASSERT_EQ(c->GetState(), eProcessState::StartPending);
  Take();
  // A cancel from StartPending goes straight to Finished inside the call without any cancel hooks,
  // and OnFinished follows in the next update. The stop only moves s to StopPending, and its hooks
  // run in the next update.
  c->Cancel();
  s->Stop();
  EXPECT_EQ(Take(), (Strings{"c:Finished", "s:StopPending"}));
  Step();
  EXPECT_EQ(Take(),
            (Strings{"c.OnFinished", "s:Stop", "s.OnStopped", "s.OnStop", "s:Finished", "s.OnFinished"}));
  EXPECT_EQ(c->cancelCalls + c->canceledCalls, 0);
}

TEST_F(ProcessTest, StartOnlyFromTheEndStatesAndAgainAfterFinishing) {
  PPtr<TestProcess> p = new TestProcess("p", true);
  bool finish = false;
  p->work = [&](double) { return finish; };
  Step();
  ASSERT_EQ(p->GetState(), eProcessState::Work);
  // Start does nothing from Work. It acts only from an end state.
  p->Start();
  EXPECT_EQ(p->GetState(), eProcessState::Work);

  // The stop hook sets error 11 and completes, so the process finishes carrying that error.
  p->stop = [&](double) {
    p->SetError(11);
    return true;
  };
  finish = true;
  Step();
  ASSERT_EQ(p->GetState(), eProcessState::Finished);
  EXPECT_FALSE(gProcessManager.IsActive(p.Get()));
  EXPECT_EQ(p->GetErrorCode(), 11);

  p->stop = nullptr;
  // Starting again from Finished clears the error. With stop set back to nullptr, the default
  // hooks finish in one update, making the second OnFinished.
  p->Start();
  EXPECT_FALSE(p->HasError());
  EXPECT_EQ(p->GetState(), eProcessState::StartPending);
  Step();
  EXPECT_EQ(p->GetState(), eProcessState::Finished);
  EXPECT_EQ(p->finishedCalls, 2);
}

TEST_F(ProcessTest, SleepHoldsEveryProcessingIncludingTheWait) {
  PPtr<TestProcess> q = new TestProcess("q");
  q->work = [](double) { return false; };
  PPtr<TestProcess> p = new TestProcess("p", true);
  p->start = [](double) { return false; };
  p->work = [](double) { return false; };
  Step();
  // The sleep also holds the wait. q reaches Work, yet p stays in Start, and p's start hook runs
  // only the once it ran before the sleep.
  p->Sleep(1.0);
  p->WaitForProcessStartup(q.Get(), kWork, kNothing, kNothing);
  // Four steps of 250 ms make exactly 1.0 s, which is not more than the sleep.
  for (int i = 0; i < 4; ++i) {
    Step(250);
    EXPECT_EQ(p->GetState(), eProcessState::Start) << "step " << i;
    EXPECT_TRUE(p->IsWaiting());
  }
  EXPECT_EQ(q->GetState(), eProcessState::Work);
  EXPECT_EQ(p->startCalls, 1);
  // The fifth step brings the total to 1.25 s, which ends the sleep. The wait then sees q working,
  // and the kWork task moves p to Work.
  Step(250);  // more than 1 s in all
  EXPECT_EQ(p->GetState(), eProcessState::Work);
}

TEST_F(ProcessTest, SleepIsRefusedOutsideTheActiveStatesAndCancelWakes) {
  PPtr<TestProcess> p = new TestProcess("p");
  p->Sleep(2.0);
  EXPECT_EQ(p->GetSleepTime(), 0.0);  // None
  p->Start();
  p->Sleep(2.0);
  EXPECT_EQ(p->GetSleepTime(), 2.0);
  // Cancel resets a sleep that is under way to 0.
  p->Cancel();
  EXPECT_EQ(p->GetSleepTime(), 0.0);
}

TEST_F(ProcessTest, StartInOnFinishedRunsTheProcessAgain) {
  PPtr<TestProcess> p = new TestProcess("p", true);
  p->finished = [&] {
    if (p->finishedCalls == 1) p->Start();
  };
  // Start from inside OnFinished keeps the process in the manager in StartPending, so the next
  // update runs it again and it finishes a second time.
  Step();
  EXPECT_EQ(p->GetState(), eProcessState::StartPending);
  EXPECT_TRUE(gProcessManager.IsActive(p.Get()) || gProcessManager.IsPending(p.Get()));
  Step();
  EXPECT_EQ(p->finishedCalls, 2);
  EXPECT_EQ(p->GetState(), eProcessState::Finished);
}

TEST_F(ProcessTest, CancelProcessEmptiesTheReference) {
  PlatformLib::RCOReference<TestProcess> ref = new TestProcess("p", true);
  TestProcess* raw = ref.Get();
  PPtr<TestProcess> keep(raw);
  // Cancels the process to Finished and empties ref. keep holds the only other reference, so raw
  // stays valid for the checks.
  PlatformLib::CancelProcess(ref);
  EXPECT_TRUE(ref.IsNull());
  EXPECT_TRUE(raw->IsCanceled());
  EXPECT_EQ(raw->GetState(), eProcessState::Finished);
  PlatformLib::CancelProcess(ref);  // empty: nothing
}

// ---------------------------------------------------------------- the manager's loop

TEST_F(ProcessTest, UnregisteringDuringTheLoopSkipsNoProcessAndNewOnesWaitAnUpdate) {
  // a is held by no PPtr, so it dies as soon as the loop lets go of it.
  bool aDestroyed = false;
  auto* a = new TestProcess("a", true, &aDestroyed);
  PPtr<TestProcess> b = new TestProcess("b", true);
  PPtr<TestProcess> c = new TestProcess("c", true);
  PPtr<TestProcess> d = new TestProcess("d");
  bool unregister = false;
  a->work = [&](double) {
    if (unregister) a->Unregister();  // the loop holds it until its step ends
    return false;
  };
  b->work = [](double) { return false; };
  d->work = [](double) { return false; };
  // d is registered while the loop is running, so it waits in the pending list until the next
  // update.
  c->work = [&](double) {
    if (unregister && d->GetState() == eProcessState::None) d->Register();
    return false;
  };
  Step();
  Take();
  unregister = true;
  Step();
  EXPECT_TRUE(aDestroyed);
  EXPECT_EQ(Take(), (Strings{"a.OnWork", "b.OnWork", "c.OnWork"}));
  // Only b and c remain active, because a is gone and d is still pending.
  EXPECT_EQ(gProcessManager.GetActiveCount(), baseActive + 2);
  Step();
  EXPECT_EQ(Take(), (Strings{"b.OnWork", "c.OnWork", "d:StartPending", "d:Start", "d.OnStart", "d:Work",
                             "d.OnWork"}));
}

TEST_F(ProcessTest, UnregisteringAnEarlierProcessKeepsTheLoopOnTheNextOne) {
  PPtr<TestProcess> a = new TestProcess("a", true);
  PPtr<TestProcess> b = new TestProcess("b", true);
  PPtr<TestProcess> c = new TestProcess("c", true);
  bool go = false;
  a->work = [](double) { return false; };
  c->work = [](double) { return false; };
  // a sits before b in the loop, so removing it from b's hook must not make the loop skip c.
  b->work = [&](double) {
    if (go) a->Unregister();
    return false;
  };
  Step();
  Take();
  go = true;
  Step();
  EXPECT_EQ(Take(), (Strings{"a.OnWork", "b.OnWork", "c.OnWork"}));
}

TEST_F(ProcessTest, AProcessThatUnregistersItselfAndOthersLivesToTheEndOfItsStep) {
  bool aDestroyed = false;
  bool bDestroyed = false;
  auto* a = new TestProcess("a", true, &aDestroyed);
  auto* b = new TestProcess("b", true, &bDestroyed);
  a->work = [](double) { return false; };
  bool go = false;
  // b is held by no PPtr and unregisters itself, so only the loop's hold keeps it and this hook
  // alive until its step ends.
  b->work = [&, b](double) {
    if (!go) return false;
    b->Unregister();
    a->Unregister();  // the slot before b's: b must still not be released
    b->label += "!";  // b (and this hook) are still alive
    return false;
  };
  Step();
  go = true;
  Step();
  EXPECT_TRUE(aDestroyed);
  EXPECT_TRUE(bDestroyed);
  EXPECT_EQ(gProcessManager.GetActiveCount(), baseActive);
}

TEST_F(ProcessTest, RegisteringTwiceKeepsOneEntry) {
  PPtr<TestProcess> p = new TestProcess("p", true);
  p->Register();
  // Registering nullptr is ignored, and the second Register of p above did not add a second
  // pending entry.
  gProcessManager.Register(nullptr);
  EXPECT_EQ(gProcessManager.GetPendingCount(), 1);
  p->work = [](double) { return false; };
  Step();
  // Registering a process that is already active adds nothing to the pending list.
  p->Register();
  EXPECT_EQ(gProcessManager.GetPendingCount(), 0);
  EXPECT_EQ(gProcessManager.GetActiveCount(), baseActive + 1);
}

TEST_F(ProcessTest, ProcessRegisteredOnAnotherThreadRunsInTheNextUpdate) {
  PPtr<TestProcess> p;
  // This process is not registered by its constructor, so it is registered explicitly on the other
  // thread and left pending. The next update on this thread runs it, and the default hooks take it
  // to Finished.
  std::thread maker([&] {
    p = new TestProcess("t");
    p->Register();
  });
  maker.join();
  EXPECT_TRUE(gProcessManager.IsPending(p.Get()));
  Step();
  EXPECT_EQ(p->GetState(), eProcessState::Finished);
}

struct UpdateCounter {
  int calls = 0;
  void OnUpdate() { ++calls; }
};

TEST_F(ProcessTest, EveryUpdateEndsWithTheManagersEvent) {
  UpdateCounter counter;
  PlatformLib::EventHandler<void()> handler(
      gProcessManager, Jy::Delegate<void()>::create<UpdateCounter, &UpdateCounter::OnUpdate>(counter));
  PPtr<TestProcess> p = new TestProcess("p", true);
  std::vector<int> seen;
  // Records how many manager events had fired before each work call. {0, 1} shows each update's
  // event comes after its processes.
  p->work = [&](double) {
    seen.push_back(counter.calls);
    return false;
  };
  Step();
  EXPECT_EQ(counter.calls, 1);
  Step();
  EXPECT_EQ(counter.calls, 2);
  // Processes run before the event of their update.
  EXPECT_EQ(seen, (std::vector<int>{0, 1}));
}

TEST_F(ProcessTest, UpdateFromInsideAnUpdateIsFatal) {
  // The first Step already reaches Work and calls the work hook. The Update nested inside it ends
  // the program with a message containing "inside an update".
  EXPECT_DEATH(
      {
        auto* p = new TestProcess("p", true);
        p->work = [](double) {
          gProcessManager.Update();
          return false;
        };
        Step();
        Step();
      },
      "inside an update");
}

}  // namespace
