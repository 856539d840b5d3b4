#pragma once

#include <cstdint>
#include <memory>

#include "jy/core/String.h"
#include "platformlib/core/Event.h"
#include "platformlib/core/PPtr.h"
#include "platformlib/core/ReferenceCountedObject.h"
#include "platformlib/core/Singleton.h"
#include "platformlib/process/Process.h"

// One connectivity probe: started, then polled once a frame until it has an
// answer. A probe never blocks the caller; one that needs to wait does so on
// a worker thread or in the system.
class cInternetProbe : public PlatformLib::ReferenceCountedObject {
 public:
  virtual void Begin() = 0;
  // True once the answer is in; reachable then holds it.
  virtual bool Poll(bool& reachable) = 0;
  // Gives up; Poll is not called afterwards.
  virtual void Abort() {}
};

// Makes the probe of each round.
class cInternetProbeFactory {
 public:
  virtual ~cInternetProbeFactory() = default;
  virtual PlatformLib::PPtr<cInternetProbe> CreateProbe() = 0;
};

// Whether the device can reach the internet, decided by a probe every few
// seconds: step 0 starts a probe, step 1 waits for its answer and stores it,
// step 2 pauses 5 s. The flag only changes once a probe completed, and is
// false until the first one has. The default probe opens a plain TCP
// connection to the "host:port" of the setting "InternetCheckAddress"; while
// that is empty (its default) it asks the platform's network-type source
// (PlatformLib::Online) instead: any connection counts.
class cLOMInternetCheckProcess : public PlatformLib::Process,
                                 public PlatformLib::Singleton<cLOMInternetCheckProcess> {
 public:
  static constexpr const char* kProcessName = "cLOMInternetCheckProcess";
  static constexpr float kPauseSeconds = 5.0f;
  // The settings key of the probed "host:port"; empty: the network type.
  static constexpr const char* kAddressSetting = "InternetCheckAddress";
  static constexpr std::int32_t kMaxAddressLength = 255;

  // Raised with the answer of every completed probe.
  PlatformLib::Event<void(bool)> ProbeCompleted;

  // Registers with the process manager and keeps itself alive until it is
  // cancelled or shut down.
  cLOMInternetCheckProcess();

  bool IsInternetAvailable() const { return mInternetAvailable; }
  std::int32_t GetStep() const { return mStep; }
  // Completed probes so far.
  std::int32_t GetProbeCount() const { return mProbeCount; }

  // The probed address the settings named at construction (empty: none).
  const Jy::String& GetAddress() const { return mAddress; }

  // Replaces the probe maker (null: the default one); a running probe is
  // abandoned and the next round starts at once. The factory must outlive
  // its installation.
  void SetProbeFactory(cInternetProbeFactory* factory);

 protected:
  ~cLOMInternetCheckProcess() override;
  bool OnWork(double dt) override;
  // Ended by a cancel or a shutdown: lets go of itself, and the next Get
  // makes a new check.
  void OnFinished() override;

 private:
  PlatformLib::PPtr<cLOMInternetCheckProcess> mSelf;
  cInternetProbeFactory* mFactory = nullptr;
  Jy::String mAddress;
  std::unique_ptr<cInternetProbeFactory> mAddressFactory;
  PlatformLib::PPtr<cInternetProbe> mProbe;
  bool mInternetAvailable = false;
  std::int32_t mStep = 0;
  float mPauseTimer = 0.0f;
  std::int32_t mProbeCount = 0;
};

namespace PlatformLib {
class DefaultTCPChannel;
}

// Probes by opening a plain TCP connection to "host:port" (a web host on
// port 80): reachable when the connection is made, not when it fails or
// runs out of time. Name lookup and connecting run inside the channel
// process, so nothing blocks the main thread.
class cTCPInternetProbe final : public cInternetProbe {
 public:
  explicit cTCPInternetProbe(const Jy::PureString& address);
  ~cTCPInternetProbe() override;
  void Begin() override;
  bool Poll(bool& reachable) override;
  void Abort() override;

 private:
  void Close();

  Jy::String mAddress;
  PlatformLib::PPtr<PlatformLib::DefaultTCPChannel> mChannel;
};

class cTCPInternetProbeFactory final : public cInternetProbeFactory {
 public:
  explicit cTCPInternetProbeFactory(const Jy::PureString& address) : mAddress(address) {}
  PlatformLib::PPtr<cInternetProbe> CreateProbe() override;

 private:
  Jy::String mAddress;
};
