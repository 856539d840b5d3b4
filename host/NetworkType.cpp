/*
 * Works out whether this machine is online through a wired or a wireless interface. GetNetworkType
 * walks the getifaddrs list into plain InterfaceEntry records and checks sysfs for a wireless
 * entry only on interfaces that could carry a connection; classifyInterfaces then picks the
 * result. The entry names point into the system's list, so that list is freed only after
 * classification.
 */
#include "host/NetworkType.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstring>

#include "jy/containers/DynamicArray.h"

namespace Host {

using PlatformLib::NetworkType;

namespace {

// All of IFF_UP and IFF_RUNNING must be set; the loopback and entries with no IP address family
// are skipped.
bool isConnected(const InterfaceEntry& entry) {
  const std::uint32_t required = IFF_UP | IFF_RUNNING;
  if ((entry.flags & required) != required) return false;
  if ((entry.flags & IFF_LOOPBACK) != 0) return false;
  return entry.family == AF_INET || entry.family == AF_INET6;
}

bool exists(const char* path) {
  struct stat info {};
  return ::stat(path, &info) == 0;
}

}  // namespace

// The first connected wired entry decides at once; a connected wireless entry only marks Wi-Fi and
// the scan goes on.
NetworkType classifyInterfaces(const InterfaceEntry* entries, std::int32_t count) {
  if (entries == nullptr || count <= 0) return NetworkType::None;
  bool wifi = false;
  for (std::int32_t i = 0; i < count; ++i) {
    if (!isConnected(entries[i])) continue;
    if (!entries[i].wireless) return NetworkType::Wired;
    wifi = true;
  }
  return wifi ? NetworkType::WiFi : NetworkType::None;
}

// Builds root + "/" + name + suffix in a 512-byte buffer, tries "/wireless" and then "/phy80211",
// and answers true if either exists. The length check uses sizeof, which counts the terminating
// zero, and both suffixes are the same length. Example: "/sys/class/net" (14) + 1 + "wlan0" (5) +
// 10 = 30 bytes.
bool isWirelessInterface(const char* sysfsRoot, const char* name) {
  if (sysfsRoot == nullptr || name == nullptr) return false;
  // The name comes from the system, but it becomes part of a path: only a
  // plain interface name may.
  const std::size_t length = ::strnlen(name, IFNAMSIZ);
  if (length == 0 || length >= IFNAMSIZ) return false;
  if (std::strchr(name, '/') != nullptr) return false;
  if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
  const std::size_t rootLength = std::strlen(sysfsRoot);
  constexpr std::size_t kRoom = 512;
  static const char kWireless[] = "/wireless";
  static const char kPhy[] = "/phy80211";
  if (rootLength + 1 + length + sizeof(kPhy) > kRoom) return false;
  char path[kRoom];
  std::memcpy(path, sysfsRoot, rootLength);
  path[rootLength] = '/';
  std::memcpy(path + rootLength + 1, name, length);
  char* const tail = path + rootLength + 1 + length;
  std::memcpy(tail, kWireless, sizeof(kWireless));
  if (exists(path)) return true;
  std::memcpy(tail, kPhy, sizeof(kPhy));
  return exists(path);
}

// A failed getifaddrs counts as no connection.
NetworkType NetworkTypeReader::GetNetworkType() {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return NetworkType::None;
  Jy::DynamicArray<InterfaceEntry> entries;
  for (const ifaddrs* a = list; a != nullptr; a = a->ifa_next) {
    InterfaceEntry entry;
    entry.name = a->ifa_name;
    entry.flags = a->ifa_flags;
    entry.family = a->ifa_addr != nullptr ? a->ifa_addr->sa_family : AF_UNSPEC;
    // Only a candidate connection is worth a look in sysfs.
    if (isConnected(entry)) entry.wireless = isWirelessInterface(mSysfsRoot, entry.name);
    entries.add(entry);
  }
  // freeifaddrs must come after this, because the entries' names point into the list.
  const NetworkType type = classifyInterfaces(entries.items, entries.count);
  ::freeifaddrs(list);
  return type;
}

}  // namespace Host
