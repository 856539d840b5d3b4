#pragma once

#include "jy/core/EngineClock.h"
#include "online/InternetCheckProcess.h"
#include "platformlib/process/ProcessManager.h"

namespace AppOnlineTest {

// Probes that answer at once with the connection the test chooses.
class FixedProbeFactory final : public cInternetProbeFactory {
 public:
  bool reachable = false;

  PlatformLib::PPtr<cInternetProbe> CreateProbe() override {
    return PlatformLib::PPtr<cInternetProbe>(new Probe(reachable));
  }

 private:
  class Probe final : public cInternetProbe {
   public:
    explicit Probe(bool answer) : answer_(answer) {}
    void Begin() override {}
    bool Poll(bool& reachable) override {
      reachable = answer_;
      return true;
    }

   private:
    bool answer_;
  };
};

// Runs the process manager for n frames of 16 ms.
inline void Frames(Jy::ScopedVirtualClock& clock, int n) {
  for (int i = 0; i < n; ++i) {
    clock.advanceMilliseconds(16);
    PlatformLib::gProcessManager.Update();
  }
}

// Drives the game's internet check (cLOMInternetCheckProcess::Get) to the
// chosen answer: the running round is abandoned and a new probe answers.
class InternetSwitch {
 public:
  explicit InternetSwitch(Jy::ScopedVirtualClock& clock) : clock_(clock) {}
  ~InternetSwitch() {
    factory_.reachable = false;
    cLOMInternetCheckProcess::Get()->SetProbeFactory(&factory_);
    Frames(clock_, 3);
    cLOMInternetCheckProcess::Get()->SetProbeFactory(nullptr);
  }
  InternetSwitch(const InternetSwitch&) = delete;
  InternetSwitch& operator=(const InternetSwitch&) = delete;

  void Set(bool reachable) {
    factory_.reachable = reachable;
    cLOMInternetCheckProcess::Get()->SetProbeFactory(&factory_);
    Frames(clock_, 3);
  }

 private:
  Jy::ScopedVirtualClock& clock_;
  FixedProbeFactory factory_;
};

}  // namespace AppOnlineTest
