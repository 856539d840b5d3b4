#pragma once

#include <cstdint>

#include "platformlib/process/Online.h"

// The network type of this machine, for the online state: an interface that
// is up, running, not the loopback and has an IPv4 or IPv6 address counts as
// a connection; a wireless one (it has a wireless entry in sysfs) is Wi-Fi,
// any other wired. A wired connection wins over a wireless one.

namespace Host {

// One address entry of one interface, stripped of the system's types.
struct InterfaceEntry {
  const char* name = nullptr;  // the interface name; may be null
  std::uint32_t flags = 0;     // IFF_* bits
  int family = 0;              // AF_INET, AF_INET6, or anything else
  bool wireless = false;
};

// The connection kind the entries describe (None when none counts).
PlatformLib::NetworkType classifyInterfaces(const InterfaceEntry* entries, std::int32_t count);

// Whether the named interface is wireless, looked up under sysfsRoot
// (normally "/sys/class/net"). A name that is empty, too long for an
// interface name, "." or "..", or holds a "/" is answered false without
// touching the file system.
bool isWirelessInterface(const char* sysfsRoot, const char* name);

// Reads the interfaces with getifaddrs on every call. The sysfs root text
// must outlive the reader.
class NetworkTypeReader final : public PlatformLib::NetworkTypeSource {
 public:
  explicit NetworkTypeReader(const char* sysfsRoot = "/sys/class/net") : mSysfsRoot(sysfsRoot) {}
  PlatformLib::NetworkType GetNetworkType() override;

 private:
  const char* mSysfsRoot;
};

}  // namespace Host
