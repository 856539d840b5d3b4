#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "jy/core/EngineClock.h"
#include "platformlib/process/JobManager.h"
#include "platformlib/process/Process.h"
#include "platformlib/process/ProcessManager.h"
#include "platformlib/process/Service.h"

namespace ProcTest {

using PlatformLib::eProcessState;
using PlatformLib::eSubProcessFinishTask;
using PlatformLib::gProcessManager;
using PlatformLib::PPtr;
using PlatformLib::Process;

// One shared record of what every test process did, in order: state changes
// as "name:State" and hook calls as "name.Hook".
inline std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

// A process whose hooks are set by the test; each hook is logged and, unless
// replaced, completes at once.
class TestProcess : public Process {
 public:
  explicit TestProcess(std::string name, bool registerNow = false, bool* destroyed = nullptr)
      : Process(Jy::PureString(name.c_str(), static_cast<std::int32_t>(name.size())), registerNow),
        label(std::move(name)),
        destroyedFlag(destroyed) {}
  ~TestProcess() override {
    if (destroyedFlag != nullptr) *destroyedFlag = true;
  }

  std::function<bool(double)> start, work, cancel, stop;
  std::function<void()> finished;
  std::string label;
  bool* destroyedFlag;
  int startCalls = 0, workCalls = 0, cancelCalls = 0, stopCalls = 0;
  int stoppedCalls = 0, canceledCalls = 0, finishedCalls = 0;
  std::vector<double> workSteps;

 protected:
  bool OnStart(double dt) override {
    ++startCalls;
    Log().push_back(label + ".OnStart");
    return start ? start(dt) : true;
  }
  bool OnWork(double dt) override {
    ++workCalls;
    workSteps.push_back(dt);
    Log().push_back(label + ".OnWork");
    return work ? work(dt) : true;
  }
  bool OnCancel(double dt) override {
    ++cancelCalls;
    Log().push_back(label + ".OnCancel");
    return cancel ? cancel(dt) : true;
  }
  bool OnStop(double dt) override {
    ++stopCalls;
    Log().push_back(label + ".OnStop");
    return stop ? stop(dt) : true;
  }
  void OnStopped() override {
    ++stoppedCalls;
    Log().push_back(label + ".OnStopped");
  }
  void OnCanceled() override {
    ++canceledCalls;
    Log().push_back(label + ".OnCanceled");
  }
  void OnFinished() override {
    ++finishedCalls;
    Log().push_back(label + ".OnFinished");
    if (finished) finished();
  }
  void OnStateChanged(eProcessState from, eProcessState to) override {
    (void)from;
    Log().push_back(label + ":" + PlatformLib::GetProcessStateName(to));
  }
};

// A service that logs like TestProcess; its work never completes.
class TestService : public PlatformLib::Service {
 public:
  explicit TestService(const char* name, bool registerNow = true, bool* destroyed = nullptr)
      : Service(name, registerNow), label(name), destroyedFlag(destroyed) {
    ++constructed;
  }
  ~TestService() override {
    if (destroyedFlag != nullptr) *destroyedFlag = true;
  }

  static inline int constructed = 0;
  std::string label;
  bool* destroyedFlag;
  int stopCalls = 0;

 protected:
  bool OnWork(double) override { return false; }
  bool OnStop(double) override {
    ++stopCalls;
    Log().push_back(label + ".OnStop");
    return true;
  }
  void OnStateChanged(eProcessState, eProcessState to) override {
    Log().push_back(label + ":" + PlatformLib::GetProcessStateName(to));
  }
};

// A fresh, virtually clocked process manager for each test. The manager is
// process-wide and cannot leave a shutdown, so tests that come after a
// shutdown in the same program are skipped (CTest runs each test alone).
class ProcessFixture : public testing::Test {
 protected:
  void SetUp() override {
    if (gProcessManager.IsShuttingDown())
      GTEST_SKIP() << "the process manager was shut down by an earlier test";
    // Brings the manager's last update time to this clock's start.
    gProcessManager.Update();
    Log().clear();
    baseActive = gProcessManager.GetActiveCount();
  }
  void TearDown() override {
    // Leftovers of a failed test must not run in the next one; the job
    // manager is a singleton that later tests find again.
    if (gProcessManager.GetPendingCount() > 0) gProcessManager.Update();
    for (std::int32_t i = gProcessManager.GetActiveCount() - 1; i >= 0; --i) {
      Process* p = gProcessManager.GetActive(i);
      if (p != nullptr && dynamic_cast<PlatformLib::JobManager*>(p) == nullptr) p->Unregister();
    }
  }

  // Moves the clock on and runs one update.
  void Step(std::int64_t milliseconds = 250) {
    clock.advanceMilliseconds(milliseconds);
    gProcessManager.Update();
  }

  // The log since the last call.
  std::vector<std::string> Take() {
    std::vector<std::string> out;
    out.swap(Log());
    return out;
  }

  Jy::ScopedVirtualClock clock;
  // Services that earlier tests of the same program left running.
  std::int32_t baseActive = 0;
};

// Runs updates until the condition holds; a safety deadline on the real clock
// only ends a test that would otherwise hang.
inline bool PumpUntil(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    gProcessManager.Update();
    std::this_thread::yield();
  }
  return true;
}

}  // namespace ProcTest
