// The ordered shutdown of the process manager. Each test shuts the one
// manager down, so each runs in a program of its own.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platformlib/process/ProcessManager.h"
#include "tests/platformlib/process/ProcessTestSupport.h"
#include "tests/support/FreshProgram.h"

namespace {

using namespace ProcTest;
using Strings = std::vector<std::string>;

using ShutdownTest = ProcessFixture;

// Shutdown takes priorities from the top: hi at 200 goes to CancelPending at once while mid stays
// in Work; child, set to 150, is lowered by AddChild and ends after its parent mid, and lo at 10
// ends last.
TEST_F(ShutdownTest, HighestPriorityFirstAndChildrenAfterTheirParents) {
  TestSupport::InFreshProgram([&] {
    PPtr<TestProcess> hi = new TestProcess("hi", true);
    PPtr<TestProcess> mid = new TestProcess("mid", true);
    PPtr<TestProcess> child = new TestProcess("child", true);
    PPtr<TestProcess> lo = new TestProcess("lo", true);
    hi->SetShutdownPriority(200);
    child->SetShutdownPriority(150);
    mid->AddChild(child.Get());  // lowered to 128
    lo->SetShutdownPriority(10);
    for (TestProcess* p : {hi.Get(), mid.Get(), child.Get(), lo.Get()})
      p->work = [](double) { return false; };
    Step();
    EXPECT_EQ(gProcessManager.GetMaxShutdownPriority(), 200);

    gProcessManager.Shutdown();
    EXPECT_EQ(hi->GetState(), eProcessState::CancelPending);
    EXPECT_EQ(mid->GetState(), eProcessState::Work);
    Take();

    Strings ended;
    // Six steps of 250 ms let all four finish; the shutdown time of 1.5 equals those six steps of
    // virtual time.
    for (int i = 0; i < 6; ++i) {
      Step();
      for (const std::string& line : Take()) {
        if (line.find(":Finished") != std::string::npos) ended.push_back(line);
      }
    }
    EXPECT_EQ(ended, (Strings{"hi:Finished", "mid:Finished", "child:Finished", "lo:Finished"}));
    EXPECT_EQ(gProcessManager.GetActiveCount(), 0);
    EXPECT_EQ(gProcessManager.GetMaxShutdownPriority(), 0);
    EXPECT_DOUBLE_EQ(gProcessManager.GetShutdownTime(), 1.5);
    for (TestProcess* p : {hi.Get(), mid.Get(), child.Get(), lo.Get()}) {
      EXPECT_TRUE(p->IsShuttingDown()) << p->label;
      EXPECT_EQ(p->finishedCalls, 1) << p->label;
    }
  });
}

// p is never registered, and pending is registered but has had no update yet, so it is still on
// the pending list.
TEST_F(ShutdownTest, NothingStartsWhileShuttingDown) {
  TestSupport::InFreshProgram([&] {
    PPtr<TestProcess> p = new TestProcess("p");
    PPtr<TestProcess> pending = new TestProcess("pending", true);
    gProcessManager.Shutdown();
    EXPECT_EQ(pending->GetState(), eProcessState::Finished);  // shut down from the pending list
    EXPECT_EQ(gProcessManager.GetPendingCount(), 0);
    // A start during shutdown ends the process in Finished and sets ProcessErrorShutdown only when
    // no error is set yet.
    p->Start();
    EXPECT_EQ(p->GetState(), eProcessState::Finished);
    EXPECT_EQ(p->GetErrorCode(), PlatformLib::ProcessErrorShutdown);
    p->SetError(4);
    p->Start();
    EXPECT_EQ(p->GetErrorCode(), 4);  // an existing error is kept
  });
}

TEST_F(ShutdownTest, AStoppedProcessEndsEvenWhenItsDependencyNeverWorksAgain) {
  TestSupport::InFreshProgram([&] {
    PPtr<TestProcess> dep = new TestProcess("dep", true);
    PPtr<TestProcess> r = new TestProcess("r", true);
    dep->SetRestartable(true);
    dep->SetShutdownPriority(100);
    r->SetRestartable(true);
    r->SetShutdownPriority(200);
    r->DependsOn(dep.Get());
    bool depStarts = true;
    dep->start = [&](double) { return depStarts; };
    dep->work = [](double) { return false; };
    r->work = [](double) { return false; };
    Step();
    // dep's start now fails, so after the stop dep stays in Start and never works again, leaving
    // its restartable dependent r in Stopped.
    depStarts = false;
    dep->Stop();
    for (int i = 0; i < 3; ++i) Step();
    ASSERT_EQ(r->GetState(), eProcessState::Stopped);
    ASSERT_EQ(dep->GetState(), eProcessState::Start);

    gProcessManager.Shutdown();
    // r, at priority 200, finishes on the first step even though its dependency never returned to
    // Work; dep, at 100, finishes one step later.
    Step();
    EXPECT_EQ(r->GetState(), eProcessState::Finished);
    EXPECT_EQ(r->finishedCalls, 1);
    Step();
    EXPECT_EQ(dep->GetState(), eProcessState::Finished);
    EXPECT_EQ(gProcessManager.GetActiveCount(), 0);
  });
}

TEST_F(ShutdownTest, AServiceEndsInFinishedAndStaysAlive) {
  TestSupport::InFreshProgram([&] {
    bool destroyed = false;
    TestService* svc = new TestService("svc", true, &destroyed);
    Step();
    Take();
    gProcessManager.Shutdown();
    // Unlike a plain cancel, which goes on to StartPending, a shutdown ends the service in
    // Finished after its OnStop.
    Step();
    EXPECT_EQ(Take(), (Strings{"svc:CancelPending", "svc:Cancel", "svc.OnStop", "svc:Finished"}));
    EXPECT_EQ(gProcessManager.GetActiveCount(), 0);
    // The manager has let it go, but the service's self-reference keeps it alive until
    // Shutdown_AtExit.
    EXPECT_FALSE(destroyed);
    svc->Shutdown_AtExit();
    EXPECT_TRUE(destroyed);
  });
}

}  // namespace
