/*
 * Tests how the network type is found. classifyInterfaces reduces a list of interface entries
 * (name, flags, address family, wireless mark) to None, Wired or WiFi. isWirelessInterface decides
 * the wireless mark from folders under a sysfs-style root, which the FakeSysfs fixture builds in a
 * temporary folder. NetworkTypeReader puts both together on the real machine.
 */
#include "host/NetworkType.h"
#include "tests/support/TempRoot.h"

#include <net/if.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Host::InterfaceEntry;
using PlatformLib::NetworkType;

// Both flags must be set: the cases below count an interface with only one of them as no network.
constexpr std::uint32_t kUpRunning = IFF_UP | IFF_RUNNING;

struct ClassifyCase {
  const char* what;
  std::vector<InterfaceEntry> entries;
  NetworkType expected;
};

TEST(NetworkTypeTest, ClassifiesTheInterfaceList) {
  // In these cases an entry counts only when it is up, running, not loopback and has an IPv4 or
  // IPv6 address; an AF_PACKET link entry alone does not count. If both a wired and a wireless
  // interface count, Wired is the answer.
  const ClassifyCase cases[] = {
      {"nothing", {}, NetworkType::None},
      {"loopback only", {{"lo", kUpRunning | IFF_LOOPBACK, AF_INET, false}}, NetworkType::None},
      {"wired with IPv4",
       {{"lo", kUpRunning | IFF_LOOPBACK, AF_INET, false}, {"eth0", kUpRunning, AF_INET, false}},
       NetworkType::Wired},
      {"wired with only IPv6", {{"eth0", kUpRunning, AF_INET6, false}}, NetworkType::Wired},
      {"up but not running (no carrier)", {{"eth0", IFF_UP, AF_INET, false}}, NetworkType::None},
      {"running but down", {{"eth0", IFF_RUNNING, AF_INET, false}}, NetworkType::None},
      {"no address, only the link entry", {{"eth0", kUpRunning, AF_PACKET, false}}, NetworkType::None},
      {"wireless", {{"wlan0", kUpRunning, AF_INET, true}}, NetworkType::WiFi},
      {"wired wins over wireless",
       {{"wlan0", kUpRunning, AF_INET, true}, {"eth0", kUpRunning, AF_INET, false}},
       NetworkType::Wired},
      {"wireless without carrier", {{"wlan0", IFF_UP, AF_INET, true}}, NetworkType::None},
  };
  for (const ClassifyCase& c : cases) {
    EXPECT_EQ(Host::classifyInterfaces(c.entries.data(), static_cast<std::int32_t>(c.entries.size())),
              c.expected)
        << c.what;
  }
  // A null list with a nonzero count gives None instead of being read.
  EXPECT_EQ(Host::classifyInterfaces(nullptr, 3), NetworkType::None);
}

class FakeSysfs : public testing::Test {
 protected:
  void SetUp() override {
    root = TestSupport::makeTempFolder("netsysfs");
    ASSERT_FALSE(root.empty());
  }
  void TearDown() override {
    // Deepest first.
    for (auto it = made.rbegin(); it != made.rend(); ++it) ::rmdir(it->c_str());
    ::rmdir(root.c_str());
  }
  void MakeDir(const std::string& relative) {
    std::string path = root;
    path += '/';
    path += relative;
    ASSERT_EQ(::mkdir(path.c_str(), 0700), 0) << path;
    // Each folder is recorded only after mkdir succeeds, so TearDown never tries to remove a
    // folder that was never made.
    made.push_back(path);
  }
  std::string root;
  std::vector<std::string> made;
};

TEST_F(FakeSysfs, WirelessIsFoundByItsSysfsEntries) {
  MakeDir("wlan0");
  MakeDir("wlan0/wireless");
  MakeDir("wlp2s0");
  MakeDir("wlp2s0/phy80211");
  MakeDir("eth0");
  // A wireless interface is recognised by either a "wireless" or a "phy80211" folder inside its
  // entry. eth0 has neither, and "missing" has no entry at all.
  EXPECT_TRUE(Host::isWirelessInterface(root.c_str(), "wlan0"));
  EXPECT_TRUE(Host::isWirelessInterface(root.c_str(), "wlp2s0"));
  EXPECT_FALSE(Host::isWirelessInterface(root.c_str(), "eth0"));
  EXPECT_FALSE(Host::isWirelessInterface(root.c_str(), "missing"));
}

TEST_F(FakeSysfs, NamesThatAreNoPlainInterfaceNameAreRefused) {
  MakeDir("wireless");  // root/../<dir>/wireless would be found through ".."
  MakeDir("x");
  MakeDir("x/wireless");
  // base is the root's last path component, so "../" + base leads back to the root itself. That
  // name, like ".", and "x/.." also, would reach the root's own "wireless" folder if it were
  // joined as a path.
  const std::string base = root.substr(root.rfind('/') + 1);
  // A name of IFNAMSIZ characters is one too many for an interface name once its terminating zero
  // is counted.
  for (const std::string& name : {std::string(""), std::string("."), std::string(".."), std::string("x/.."),
                                  std::string("../") + base, std::string(IFNAMSIZ, 'a')}) {
    EXPECT_FALSE(Host::isWirelessInterface(root.c_str(), name.c_str())) << name;
  }
  EXPECT_FALSE(Host::isWirelessInterface(nullptr, "x"));
  EXPECT_FALSE(Host::isWirelessInterface(root.c_str(), nullptr));
  // The plain name "x" is still found under the same root, so each refusal above is about the name
  // and not about the folders.
  EXPECT_TRUE(Host::isWirelessInterface(root.c_str(), "x"));
  // A root too long for the path buffer is refused, not cut.
  const std::string longRoot(600, 'r');
  EXPECT_FALSE(Host::isWirelessInterface(longRoot.c_str(), "x"));
}

TEST(NetworkTypeTest, ThisMachineGivesOneOfTheKnownAnswers) {
  Host::NetworkTypeReader reader;
  const NetworkType type = reader.GetNetworkType();
  // The real machine's answer cannot be predicted, so only membership in the three known values is
  // checked.
  EXPECT_TRUE(type == NetworkType::None || type == NetworkType::Wired || type == NetworkType::WiFi);
}

}  // namespace
