/*
 * Checks services on the shared process manager: a dependency's stop or cancel takes a service
 * through Stopped and back to Work, a cancel runs its stop code, and its lifetime rests on a
 * self-reference that Shutdown_AtExit releases, which is why each fixture test ends with that
 * call. The registry tests run without the fixture and use Marker to record the order of
 * ShutdownAll's calls.
 */
#include "platformlib/process/Service.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platformlib/process/ProcessManager.h"
#include "platformlib/process/Shutdownable.h"
#include "tests/platformlib/process/ProcessTestSupport.h"

namespace {

using namespace ProcTest;
using PlatformLib::Service;
using PlatformLib::Shutdownable;
using PlatformLib::ShutdownHandler;
using Strings = std::vector<std::string>;

using ServiceTest = ProcessFixture;

TEST_F(ServiceTest, ADependencyStopEndsInStoppedAndTheSameServiceWorksAgain) {
  PPtr<TestProcess> dep = new TestProcess("dep", true);
  dep->SetRestartable(true);
  dep->work = [](double) { return false; };
  // Reading the static counter before and after shows the restart reuses this object: exactly one
  // TestService is built.
  const int before = TestService::constructed;
  PPtr<TestService> svc = new TestService("svc");
  svc->DependsOn(dep.Get());
  Step();
  ASSERT_EQ(svc->GetState(), eProcessState::Work);
  Take();

  // The dependency's StopPending reaches the service in the same update, which stops through
  // OnStop and records ProcessErrorDependencyStopped.
  dep->Stop();
  Step();
  EXPECT_EQ(Take(), (Strings{"dep:StopPending", "svc:StopPending", "svc:Stop", "svc.OnStop", "svc:Stopped"}));
  EXPECT_EQ(svc->GetErrorCode(), PlatformLib::ProcessErrorDependencyStopped);
  Step();
  EXPECT_EQ(svc->GetState(), eProcessState::Stopped);
  // dep is restartable and its work never completes, so this step brings it back to Work while the
  // service is only StartPending.
  Step();  // the dependency works again
  ASSERT_EQ(dep->GetState(), eProcessState::Work);
  EXPECT_EQ(svc->GetState(), eProcessState::StartPending);
  Step();
  EXPECT_EQ(svc->GetState(), eProcessState::Work);
  EXPECT_FALSE(svc->HasError());  // a start clears it
  EXPECT_EQ(svc->stopCalls, 1);
  EXPECT_EQ(TestService::constructed, before + 1);
  svc->Shutdown_AtExit();
}

// TestService overrides no cancel hook, and the log shows a cancel runs OnStop, ends in Stopped
// and goes straight on to StartPending, so the next step reaches Work again.
TEST_F(ServiceTest, CancellingAServiceRunsItsStopCode) {
  PPtr<TestService> svc = new TestService("svc");
  Step();
  Take();
  svc->Cancel();
  Step();
  EXPECT_EQ(Take(),
            (Strings{"svc:CancelPending", "svc:Cancel", "svc.OnStop", "svc:Stopped", "svc:StartPending"}));
  EXPECT_EQ(svc->stopCalls, 1);
  Step();
  EXPECT_EQ(svc->GetState(), eProcessState::Work);
  svc->Shutdown_AtExit();
}

// A service whose work is done on its first frame: it stops and restarts.
class OneShotService : public TestService {
 public:
  using TestService::TestService;

 protected:
  // std::exchange returns the old false on the first call, so the first frame reports its work
  // done; every later call returns false and keeps it in Work.
  bool OnWork(double) override { return !std::exchange(worked_, true); }

 private:
  bool worked_ = false;
};

TEST_F(ServiceTest, ACancelWhileARestartIsPendingWaitsInStoppedAndStartsAgain) {
  PPtr<OneShotService> svc = new OneShotService("svc");
  Step();  // works once, stops, and its restart is pending
  ASSERT_EQ(svc->GetState(), eProcessState::StartPending);
  Take();
  // Cancel takes effect without an update: from StartPending the service drops to Stopped at once,
  // and the two steps that follow walk it through StartPending and Start to Work.
  svc->Cancel();
  EXPECT_EQ(svc->GetState(), eProcessState::Stopped);
  Step();
  Step();
  EXPECT_EQ(svc->GetState(), eProcessState::Work);
  EXPECT_EQ(Take(), (Strings{"svc:Stopped", "svc:StartPending", "svc:Start", "svc:Work"}));
  svc->Shutdown_AtExit();
}

TEST_F(ServiceTest, ADependentWhoseRestartIsPendingSurvivesItsDependencysCancel) {
  PPtr<TestProcess> dep = new TestProcess("dep", true);
  dep->SetRestartable(true);
  dep->work = [](double) { return false; };
  PPtr<OneShotService> svc = new OneShotService("svc");
  svc->DependsOn(dep.Get());
  Step();
  ASSERT_EQ(dep->GetState(), eProcessState::Work);
  ASSERT_EQ(svc->GetState(), eProcessState::StartPending);
  // The dependent is StartPending after its one-shot frame when its dependency is cancelled.
  dep->Cancel();
  Step();  // the dependency's cancel reaches the dependent first
  EXPECT_NE(svc->GetState(), eProcessState::Finished);
  for (int i = 0; i < 4 && svc->GetState() != eProcessState::Work; ++i) Step();
  EXPECT_EQ(dep->GetState(), eProcessState::Work);
  EXPECT_EQ(svc->GetState(), eProcessState::Work);
  svc->Shutdown_AtExit();
}

TEST_F(ServiceTest, TheSelfReferenceKeepsAServiceAliveUntilShutdownAtExit) {
  bool destroyed = false;
  // registerNow is false, so the one reference counted right after new is the service's own.
  auto* svc = new TestService("svc", false, &destroyed);
  EXPECT_EQ(svc->GetReferenceCount(), 1);
  ShutdownHandler* registry = ShutdownHandler::Get();
  ASSERT_NE(registry, nullptr);
  EXPECT_TRUE(registry->Contains(svc));
  { PPtr<TestService> outside(svc); }
  EXPECT_FALSE(destroyed);

  PPtr<TestService> outside(svc);
  svc->Shutdown_AtExit();
  EXPECT_FALSE(destroyed);
  outside = nullptr;
  EXPECT_TRUE(destroyed);
  EXPECT_FALSE(registry->Contains(svc));  // compares the address only
}

TEST_F(ServiceTest, ARegisteredServiceOutlivesItsCreatorAndLeavesWithTheManagersReference) {
  bool destroyed = false;
  TestService* svc = new TestService("svc", true, &destroyed);
  Step();
  EXPECT_EQ(svc->GetState(), eProcessState::Work);
  // Only the self-reference goes here; Unregister then drops the manager's, the last one.
  svc->Shutdown_AtExit();
  EXPECT_FALSE(destroyed);  // the manager still counts it
  svc->Unregister();
  EXPECT_TRUE(destroyed);
}

struct Marker : Shutdownable {
  explicit Marker(std::vector<int>* log, int number) : calls(log), id(number) {}
  void Shutdown_AtExit() override { calls->push_back(id); }
  std::vector<int>* calls;
  int id;
};

TEST(ShutdownRegistryTest, DestroyingAnObjectRemovesOnlyItsOwnEntries) {
  ShutdownHandler* registry = ShutdownHandler::Get();
  const std::int32_t base = registry->GetCount();
  std::vector<int> calls;
  Marker b(&calls, 2);
  Marker c(&calls, 3);
  {
    Marker a(&calls, 1);
    registry->Register(&a);  // listed twice
    // Each Marker is listed on construction, so three markers plus the second entry for a make
    // four.
    ASSERT_EQ(registry->GetCount(), base + 4);
  }
  // a's destructor removed both of its entries and left b and c in their places.
  ASSERT_EQ(registry->GetCount(), base + 2);
  EXPECT_EQ(registry->GetObject(base), &b);
  EXPECT_EQ(registry->GetObject(base + 1), &c);

  registry->ShutdownAll();
  // Newest first; other objects of the program may be listed below ours.
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[0], 3);
  EXPECT_EQ(calls[1], 2);
}

TEST(ShutdownRegistryTest, ShutdownAllSurvivesObjectsThatDestroyThemselves) {
  bool destroyed = false;
  new TestService("svc", false, &destroyed);
  std::vector<int> calls;
  Marker after(&calls, 1);
  // The service's release deletes it, and its entry leaves the list under
  // the walk.
  ShutdownHandler::Get()->ShutdownAll();
  // The release inside ShutdownAll deleted the service, and the marker was still called exactly
  // once.
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(calls, (std::vector<int>{1}));
}

}  // namespace
