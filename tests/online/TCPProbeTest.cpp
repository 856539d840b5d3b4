#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <thread>

#include "online/GameServerSettings.h"
#include "online/InternetCheckProcess.h"
#include "shell/AppLog.h"
#include "shell/DataWarnings.h"
#include "tests/platformlib/process/ProcessTestSupport.h"
#include "tests/support/FakePlatformServices.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RealDeadline.h"

namespace {

// A listening socket on the loopback interface: the kernel completes the
// connection from its backlog without an accept.
class Listener {
 public:
  // Without listening the port stays taken but refuses connections, so no
  // other program can pick it up during the test.
  explicit Listener(bool listening = true) {
    mFd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (mFd < 0 || ::bind(mFd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        (listening && ::listen(mFd, 4) != 0))
      return;
    socklen_t length = sizeof(address);
    ::getsockname(mFd, reinterpret_cast<sockaddr*>(&address), &length);
    mPort = ntohs(address.sin_port);
  }
  ~Listener() { Close(); }
  void Close() {
    if (mFd >= 0) ::close(mFd);
    mFd = -1;
  }
  std::string Address() const { return "127.0.0.1:" + std::to_string(mPort); }
  bool IsOpen() const { return mPort != 0; }

 private:
  int mFd = -1;
  int mPort = 0;
};

class TCPProbeTest : public ProcTest::ProcessFixture {
 protected:
  // Polls the probe, stepping the processes (the channel and the job hand-
  // back); the real-clock limit only ends a test that would hang. A test
  // expecting a connection keeps the virtual clock still: the resolver runs
  // on a thread in real time, and on a loaded machine thousands of virtual
  // steps could pass the connect limit before it is scheduled.
  bool Answer(cInternetProbe& probe, bool& reachable, std::int64_t stepMilliseconds) {
    const JyTest::RealDeadline limit;
    while (!probe.Poll(reachable)) {
      if (limit.passed()) return false;
      Step(stepMilliseconds);
      std::this_thread::yield();
    }
    return true;
  }
};

TEST_F(TCPProbeTest, AListeningHostIsReachable) {
  Listener listener;
  ASSERT_TRUE(listener.IsOpen());
  cTCPInternetProbeFactory factory(listener.Address().c_str());
  PlatformLib::PPtr<cInternetProbe> probe = factory.CreateProbe();
  probe->Begin();
  bool reachable = false;
  ASSERT_TRUE(Answer(*probe, reachable, 0));
  EXPECT_TRUE(reachable);
}

TEST_F(TCPProbeTest, ARefusedOrUnresolvableHostIsNot) {
  Listener closed(false);
  ASSERT_TRUE(closed.IsOpen());
  const std::string refused = closed.Address();
  for (const std::string& address : {refused, std::string("host.invalid:80"), std::string("no port")}) {
    SCOPED_TRACE(address);
    cTCPInternetProbe probe(address.c_str());
    probe.Begin();
    bool reachable = true;
    ASSERT_TRUE(Answer(probe, reachable, 2));
    EXPECT_FALSE(reachable);
  }
}

// A port beyond 16 bits is never looked up: the resolver would keep its low
// bits and reach the listener on them.
TEST_F(TCPProbeTest, APortThatWouldWrapOntoAListenerIsNotReached) {
  Listener listener;
  ASSERT_TRUE(listener.IsOpen());
  const std::string address = listener.Address();
  const std::string port = address.substr(address.rfind(':') + 1);
  const std::string wrapped = "127.0.0.1:" + std::to_string(std::stoul(port) + 65536);
  cTCPInternetProbeFactory factory(wrapped.c_str());
  PlatformLib::PPtr<cInternetProbe> probe = factory.CreateProbe();
  probe->Begin();
  bool reachable = true;
  ASSERT_TRUE(Answer(*probe, reachable, 2));
  EXPECT_FALSE(reachable);
}

// An address setting whose port is outside 1..65535 is ignored with one
// warning naming the setting and the port (never the address), and its
// default serves.
TEST_F(TCPProbeTest, AnAddressSettingWithAPortOutsideItsRangeIsIgnoredWithOneWarning) {
  AppTest::FakePlatformServices services;
  struct Case {
    const char* setting;
    const char* warning;
  };
  const Case cases[] = {
      {"127.0.0.1:65627", "port 65627 is outside 1..65535"},
      {"127.0.0.1:4294967387", "port 4294967387 is outside 1..65535"},
      {"player:secret@localhost:0", "port 0 is outside 1..65535"},
      {"player:secret@localhost", "its port is not a number from 1 to 65535"},
      {"[::1]", "it names no port"},
      {"localhost:99999999999999999999999999999", "its port of 29 digits is outside 1..65535"},
  };
  for (const char* key :
       {cLOMInternetCheckProcess::kAddressSetting, PlatformLib::kGameServerAddressSetting}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(key) + "=" + c.setting);
      forgetDataWarnings();
      JyTest::LogCapture data(log_data);
      services.settingsStore[key] = c.setting;
      EXPECT_EQ(PlatformLib::ReadAddressSetting(key, 255).length, 0);
      // Read again (each connection reads it): said once.
      EXPECT_EQ(PlatformLib::ReadAddressSetting(key, 255).length, 0);
      ASSERT_EQ(data.messages.size(), 1u);
      EXPECT_EQ(data.messages[0], std::string("setting ") + key + " ignored: " + c.warning);
    }
    services.settingsStore[key] = "localhost:65535";
    const Jy::String kept = PlatformLib::ReadAddressSetting(key, 255);
    EXPECT_EQ(std::string(kept.data, static_cast<std::size_t>(kept.length)), "localhost:65535");
    services.settingsStore.erase(key);
  }
  // The check probes nothing of a refused setting: the network type serves.
  forgetDataWarnings();
  JyTest::LogCapture data(log_data);
  services.settingsStore[cLOMInternetCheckProcess::kAddressSetting] = "127.0.0.1:65627";
  PlatformLib::PPtr<cLOMInternetCheckProcess> check(new cLOMInternetCheckProcess);
  EXPECT_EQ(check->GetAddress().length, 0);
  EXPECT_EQ(data.messages.size(), 1u);
  check->Cancel();
  Step(2);
  Step(2);
}

TEST_F(TCPProbeTest, TheCheckTakesItsFlagFromTheConnection) {
  Listener listener;
  ASSERT_TRUE(listener.IsOpen());
  cTCPInternetProbeFactory factory(listener.Address().c_str());
  PlatformLib::PPtr<cLOMInternetCheckProcess> check(new cLOMInternetCheckProcess);
  check->SetProbeFactory(&factory);
  for (const JyTest::RealDeadline limit; check->GetProbeCount() == 0 && !limit.passed();) {
    Step(0);
    std::this_thread::yield();
  }
  EXPECT_TRUE(check->IsInternetAvailable());
  check->Cancel();
  Step(2);
  Step(2);
}

}  // namespace
