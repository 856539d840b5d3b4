#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "jy/core/EngineClock.h"
#include "platformlib/process/ProcessManager.h"
#include "tools/localserver/HttpServer.h"

namespace HttpTest {

using LoopbackServer = LocalServer::HttpServer;
using Route = LocalServer::HttpRoute;
using Request = LocalServer::HttpRequest;

// Steps the process manager on a virtual engine clock. The transfers still
// need real time for the loopback traffic, so each round also yields the
// thread briefly; time-outs, measured on the engine clock, move only when a
// test advances it.
class HttpFixture : public testing::Test {
 protected:
  void SetUp() override {
    if (PlatformLib::gProcessManager.IsShuttingDown()) GTEST_SKIP() << "the process manager was shut down";
    PlatformLib::gProcessManager.Update();
  }
  void TearDown() override {
    if (PlatformLib::gProcessManager.GetPendingCount() > 0) PlatformLib::gProcessManager.Update();
    for (std::int32_t i = PlatformLib::gProcessManager.GetActiveCount() - 1; i >= 0; --i) {
      PlatformLib::Process* p = PlatformLib::gProcessManager.GetActive(i);
      if (p != nullptr) p->Unregister();
    }
  }

  void Step(std::int64_t milliseconds = 1) {
    clock.advanceMilliseconds(milliseconds);
    PlatformLib::gProcessManager.Update();
  }

  // Steps until the condition holds; false after about ten seconds of real time.
  bool RunUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 10000; ++i) {
      Step();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }

  Jy::ScopedVirtualClock clock;
  LoopbackServer server;
};

}  // namespace HttpTest
