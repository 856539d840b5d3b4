#pragma once

#include <string>
#include <vector>

#include "host/Lifecycle.h"

namespace HostTest {

// Writes every life-cycle call down as a word, so a test compares the whole
// sequence at once.
struct LifecycleRecorder : Host::LifecycleListener {
  std::vector<std::string> calls;
  void willResignActive() override { calls.push_back("resign"); }
  void didEnterBackground() override { calls.push_back("background"); }
  void willEnterForeground() override { calls.push_back("foreground"); }
  void didBecomeActive() override { calls.push_back("active"); }
  void willTerminate() override { calls.push_back("terminate"); }
  void displayResized(int width, int height, int orientation) override {
    calls.push_back("resize " + std::to_string(width) + "x" + std::to_string(height) + " o" +
                    std::to_string(orientation));
  }
};

}  // namespace HostTest
