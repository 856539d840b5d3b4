/*
 * Checks the Online service, which reads the network type from a source that can be swapped in,
 * polls it once more than a second of updates has passed, and raises NetworkTypeEvent only when
 * the type changes. FakeSource returns a type the test can set and counts each read. Listener
 * records every change as a pair of ints so lists of changes can be compared. The fixture puts in
 * the fake source before each test. At teardown it shuts down and unregisters the instance, then
 * removes the source.
 */
#include "platformlib/process/Online.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/platformlib/process/ProcessTestSupport.h"

namespace {

using namespace ProcTest;
using PlatformLib::NetworkType;
using PlatformLib::Online;

// reads lets tests count exactly when the service asked the source, for example a single read for
// repeated questions.
class FakeSource : public PlatformLib::NetworkTypeSource {
 public:
  NetworkType GetNetworkType() override {
    ++reads;
    return type;
  }
  // Until a test changes it, every read returns WiFi.
  NetworkType type = NetworkType::WiFi;
  int reads = 0;
};

struct Listener {
  // Stores each change as (from, to) cast to int. The first report's from value is -1.
  std::vector<std::pair<int, int>> changes;
  void OnChange(NetworkType from, NetworkType to) {
    changes.emplace_back(static_cast<int>(from), static_cast<int>(to));
  }
};

class OnlineTest : public ProcessFixture {
 protected:
  void SetUp() override {
    ProcessFixture::SetUp();
    // Set before any test code calls Online::Get, so the first read already uses the fake source.
    Online::SetNetworkTypeSource(&source);
  }
  void TearDown() override {
    // The next test gets a new instance.
    PPtr<Online> online = Online::Get();
    online->Shutdown_AtExit();
    online->Unregister();
    online = nullptr;
    Online::SetNetworkTypeSource(nullptr);
    ProcessFixture::TearDown();
  }
  // Keeps the subscription in handler, replacing any earlier one, so the listener hears events
  // until the fixture is torn down.
  PlatformLib::EventHandler<void(NetworkType, NetworkType)>* Listen(Listener& listener) {
    handler = std::make_unique<PlatformLib::EventHandler<void(NetworkType, NetworkType)>>(
        Online::Get()->NetworkTypeEvent,
        Jy::Delegate<void(NetworkType, NetworkType)>::create<Listener, &Listener::OnChange>(listener));
    return handler.get();
  }

  FakeSource source;
  std::unique_ptr<PlatformLib::EventHandler<void(NetworkType, NetworkType)>> handler;
};

// The first question reads the source once and reports the first change. Asking again answers from
// the stored value without reading.
TEST_F(OnlineTest, AskingBeforeAnyPollReadsTheSourceAndReportsTheFirstType) {
  Listener listener;
  Listen(listener);
  source.type = NetworkType::MobileUnknown;
  EXPECT_EQ(Online::Get()->GetNetworkType(), NetworkType::MobileUnknown);
  EXPECT_EQ(source.reads, 1);
  EXPECT_EQ(listener.changes, (std::vector<std::pair<int, int>>{{-1, 255}}));
  EXPECT_EQ(Online::Get()->GetNetworkType(), NetworkType::MobileUnknown);
  EXPECT_EQ(source.reads, 1);  // read once only
}

TEST_F(OnlineTest, PollsWhenMoreThanASecondHasPassed) {
  Online* online = Online::Get();
  Step(16);  // registered, started, working; the start restarts the count
  ASSERT_EQ(online->GetState(), eProcessState::Work);
  ASSERT_EQ(source.reads, 0);
  // 62 steps of 16 ms make 0.992 s, 63 make 1.008 s: the sum must exceed 1 s.
  for (int round = 0; round < 2; ++round) {
    // Counts the 16 ms steps until the next read, with a cap of 100 steps so a missing poll cannot
    // loop forever.
    int steps = 0;
    const int before = source.reads;
    while (source.reads == before && steps < 100) {
      Step(16);
      ++steps;
    }
    // The first Step(16) restarted the count, so the poll comes on the 63rd step, the first one
    // whose total of 1.008 s is over 1 s.
    EXPECT_EQ(steps, 63) << "round " << round;
    EXPECT_EQ(online->GetSecondsSincePoll(), 0.0);
  }
}

TEST_F(OnlineTest, OnlyAChangedTypeIsReported) {
  Listener listener;
  Listen(listener);
  Online* online = Online::Get();
  // Each call reads the source. The type stays the same after the first call, so only one change
  // is reported.
  online->UpdateNetworkType();
  online->UpdateNetworkType();
  online->UpdateNetworkType();
  EXPECT_EQ(source.reads, 3);
  EXPECT_EQ(listener.changes, (std::vector<std::pair<int, int>>{{-1, 2}}));
  source.type = NetworkType::None;
  online->UpdateNetworkType();
  source.type = NetworkType::Wired;
  online->UpdateNetworkType();
  EXPECT_EQ(listener.changes, (std::vector<std::pair<int, int>>{{-1, 2}, {2, 0}, {0, 1}}));
  EXPECT_EQ(online->GetNetworkType(), NetworkType::Wired);
}

TEST_F(OnlineTest, ChangesSeenByThePollReachTheListeners) {
  Listener listener;
  Listen(listener);
  Step(16);
  // Together with the starting step, 1100 ms is over a second, so this update polls and reports
  // the first type.
  Step(1100);
  EXPECT_EQ(listener.changes, (std::vector<std::pair<int, int>>{{-1, 2}}));
  source.type = NetworkType::None;
  // 500 ms since the last poll is not more than a second, so the change to None is not seen yet.
  Step(500);
  EXPECT_EQ(listener.changes.size(), 1u);
  // 500 plus 501 makes 1001 ms, which is past the second, so the poll sees None and reports the
  // change.
  Step(501);
  EXPECT_EQ(listener.changes, (std::vector<std::pair<int, int>>{{-1, 2}, {2, 0}}));
}

// With no source the type is None, and the fake source is never read.
TEST_F(OnlineTest, WithoutASourceTheDeviceIsOffline) {
  Online::SetNetworkTypeSource(nullptr);
  EXPECT_EQ(Online::Get()->GetNetworkType(), NetworkType::None);
  EXPECT_EQ(source.reads, 0);
}

TEST_F(OnlineTest, TheServiceKeepsWorkingAndIsOneInstance) {
  Online* online = Online::Get();
  for (int i = 0; i < 10; ++i) Step(400);
  EXPECT_EQ(online->GetState(), eProcessState::Work);
  EXPECT_EQ(Online::Get(), online);
  EXPECT_TRUE(online->GetName() == "Online");
}

}  // namespace
