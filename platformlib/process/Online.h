#pragma once

#include <cstdint>

#include "platformlib/core/Event.h"
#include "platformlib/core/Singleton.h"
#include "platformlib/process/Service.h"

// The device's kind of network connection, polled about once a second while
// the service works, with an event (previous type, new type) whenever it
// changes. The answer comes from the application's network-type source
// (on Linux, Host::NetworkTypeReader); without one installed the device
// counts as offline.

namespace PlatformLib {

enum class NetworkType : std::int32_t {
  NotRead = -1,  // the service has not asked yet
  None = 0,      // no connection
  Wired = 1,
  WiFi = 2,
  Mobile2G = 3,
  Mobile3G = 4,
  Mobile4G = 5,
  MobileUnknown = 255,  // mobile network of unknown generation
};

// Where the current network type is read from (the application delegate's
// role on the phone). Called on the main thread.
class NetworkTypeSource {
 public:
  virtual ~NetworkTypeSource() = default;
  virtual NetworkType GetNetworkType() = 0;
};

class Online : public Service, public Singleton<Online> {
 public:
  using NetworkTypeEventType = Event<void(NetworkType, NetworkType)>;

  Online();
  ~Online() override;

  // Triggered with (previous, new) when a poll reads a different type; the
  // very first read reports NotRead as the previous type.
  NetworkTypeEventType NetworkTypeEvent;

  // The current type; polls first when nothing was read yet.
  NetworkType GetNetworkType();
  // Reads the source, stores the answer, reports a change and restarts the
  // poll interval.
  void UpdateNetworkType();
  double GetSecondsSincePoll() const { return mSecondsSincePoll; }

  // The process-wide source; null (the default) answers None. The source
  // must outlive its installation.
  static void SetNetworkTypeSource(NetworkTypeSource* source);
  static NetworkTypeSource* GetNetworkTypeSource();

 protected:
  bool OnStart(double dt) override;
  bool OnWork(double dt) override;

 private:
  double mSecondsSincePoll = 1.0;
  NetworkType mNetworkType = NetworkType::NotRead;
};

}  // namespace PlatformLib
