#include "shell/PlatformHelpers.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platformlib/process/JobManager.h"
#include "platformlib/process/JobQueue.h"
#include "shell/AppLog.h"
#include "tests/platformlib/process/ProcessTestSupport.h"
#include "tests/support/FakePlatformServices.h"
#include "tests/support/LogCapture.h"

namespace {

using AppTest::FakePlatformServices;
using PlatformLib::StoredText;

std::string text(const Jy::PureString& s) { return s.data ? std::string(s.data, s.length) : "<null>"; }

TEST(PlatformHelpers, FoldersAndTextsComeFromTheServices) {
  FakePlatformServices services;
  EXPECT_EQ(text(getDocumentPath()), "/fake/Documents");
  EXPECT_EQ(text(getLibraryPath()), "/fake/Library");
  EXPECT_EQ(text(getLibraryCachesPath()), "/fake/Caches");
  EXPECT_EQ(text(getDeviceType()), "TestPhone1,1");
  EXPECT_EQ(text(getGameVersionCode()), "2.5");
}

TEST(PlatformHelpers, DeviceUidPrefersTheVendorIdentifier) {
  FakePlatformServices services;
  services.vendorAnswer = StoredText::found;
  services.vendor = "11111111-2222-3333-4444-555555555555";
  services.uuids = {"AAAAAAAA-0000-0000-0000-000000000000"};
  EXPECT_EQ(text(getDeviceUID()), services.vendor);
  EXPECT_EQ(services.createdUuids, 0);
}

TEST(PlatformHelpers, WithoutVendorIdentifierOneIsMadeOnceAndKept) {
  FakePlatformServices services;
  services.uuids = {"AAAAAAAA-0000-0000-0000-000000000001", "BBBBBBBB-0000-0000-0000-000000000002"};
  const std::string first = text(getDeviceUID());
  EXPECT_EQ(first, "AAAAAAAA-0000-0000-0000-000000000001");
  EXPECT_EQ(services.settingsStore["test.pinball"], first);
  EXPECT_EQ(text(getDeviceUID()), first);
  EXPECT_EQ(services.createdUuids, 1);
}

TEST(PlatformHelpers, ADamagedIdentifierIsNeverReplaced) {
  FakePlatformServices services;
  services.uuids = {"AAAAAAAA-0000-0000-0000-000000000001"};
  services.vendorAnswer = StoredText::unreadable;
  EXPECT_EQ(text(getDeviceUID()), "");
  services.vendorAnswer = StoredText::absent;
  services.unreadableSettings = {"test.pinball"};
  EXPECT_EQ(text(getDeviceUID()), "");
  EXPECT_EQ(services.createdUuids, 0);
  EXPECT_TRUE(services.settingsStore.empty());
}

TEST(PlatformHelpers, ScreenDiagonalInInches) {
  FakePlatformServices services;
  struct Case {
    PlatformLib::ScreenMetrics screen;
    float inches;
  };
  const Case cases[] = {
      {{320.0f, 568.0f, 2.0f, false}, 4.0f},   // a phone
      {{768.0f, 1024.0f, 2.0f, true}, 9.7f},   // a tablet
      {{320.0f, 480.0f, 1.0f, false}, 3.54f},  // the scale cancels out
  };
  for (const Case& c : cases) {
    services.metrics = c.screen;
    const Jy::String diagonal = GetScreenDiagonalSize();
    ASSERT_TRUE(diagonal.isFloat()) << text(diagonal);
    EXPECT_NEAR(diagonal.asFloat(), c.inches, 0.05f) << text(diagonal);
  }
}

TEST(PlatformHelpers, TotalMemoryIsCountedIn64Bits) {
  FakePlatformServices services;
  services.memory = {std::uint64_t{6} << 30, std::uint64_t{2} << 30};  // 8 GiB: wraps to 0 in 32 bits
  EXPECT_EQ(GetTotalMemory(), 8192u);
  services.memory = {150u << 20, 50u << 20};
  EXPECT_EQ(GetTotalMemory(), 200u);
  services.memoryAnswers = false;
  EXPECT_EQ(GetTotalMemory(), 1u);
}

TEST(PlatformHelpers, LanguageIsTheFirstPreferredOneTheGameSpeaks) {
  FakePlatformServices services;
  struct Case {
    std::vector<std::string> languages;
    std::string code;
  };
  const Case cases[] = {
      {{"de", "en"}, "ger"}, {{"pt", "es"}, "spa"},     {{"pt"}, "eng"},
      {{}, "eng"},           {{"fr_CA"}, "fr"},         {{"it_IT", "de_DE"}, "ita"},
      {{"en_GB"}, "eng"},    {{"e", "EN", "x"}, "eng"},  // too short, upper case: not matched; the default
  };
  for (const Case& c : cases) {
    services.languages = c.languages;
    EXPECT_EQ(std::string(appleLanguage()), c.code);
  }
}

TEST(PlatformHelpers, UrlsAndTheStorePage) {
  FakePlatformServices services;
  EXPECT_TRUE(openURL("https://example.com/x"));
  EXPECT_TRUE(PlayYoutube("https://youtu.be/abc"));
  EXPECT_FALSE(rate());  // no store id
  services.storeId = "123456";
  EXPECT_TRUE(rate());
  const std::vector<std::string> expected = {"https://example.com/x", "https://youtu.be/abc",
                                             "https://apps.apple.com/us/app/apple-store/id123456?mt=8"};
  EXPECT_EQ(services.opened, expected);
  services.openAnswer = false;
  EXPECT_FALSE(openURL("ftp://x"));
}

// A link the platform refuses is logged without its query, which may carry
// a one-time token or the device's identifiers.
TEST(PlatformHelpers, ARefusedLinkIsLoggedWithoutItsQuery) {
  FakePlatformServices services;
  services.openAnswer = false;
  JyTest::LogCapture log(log_app);
  EXPECT_FALSE(openURL("https://example.com/manage?token=SECRET123&IDFV=DEVICE9"));
  EXPECT_FALSE(openURL("https://example.com/page#SECRET456"));
  EXPECT_TRUE(log.Saw("https://example.com/manage"));
  EXPECT_TRUE(log.Saw("https://example.com/page"));
  for (const char* secret : {"SECRET123", "DEVICE9", "SECRET456"}) EXPECT_FALSE(log.Saw(secret)) << secret;
}

// The run's closing lines name the last address asked, kept without its
// query as well, and whether it opened.
TEST(PlatformHelpers, TheLastAddressAskedIsKeptWithoutItsQuery) {
  FakePlatformServices services;
  services.openAnswer = false;
  bool opened = true;
  EXPECT_FALSE(openURL("https://example.com/manage?token=SECRET123"));
  EXPECT_EQ(lastAddressAsked(opened), "https://example.com/manage");
  EXPECT_FALSE(opened);
  services.openAnswer = true;
  EXPECT_TRUE(openURL("https://example.com/page#SECRET456"));
  EXPECT_EQ(lastAddressAsked(opened), "https://example.com/page");
  EXPECT_TRUE(opened);
}

// Links come from outside data (a notification's, the catalogue's): the
// browser gets the whole address, while the warning and the run's closing
// lines name only its scheme, host, port and path, never its user
// information, query or fragment, nor an address they cannot show.
TEST(PlatformHelpers, ALinkIsNamedWithoutItsUserInformationQueryOrFragment) {
  const struct {
    const char* url;
    const char* shown;
  } cases[] = {
      {"https://player:SECRET1@example.com:8443/privacy/manage?token=SECRET2&IDFV=SECRET3#SECRET4",
       "https://example.com:8443/privacy/manage"},
      {"HTTPS://SECRET1@Example.org/a/b.html#SECRET4", "https://Example.org/a/b.html"},
      {"https://example.com?token=SECRET2", "https://example.com/"},
      {"https://SECRET1:SECRET2@exa\x1bmple.com/x", "an address that cannot be shown"},
      {"SECRET1:SECRET2", "an address that cannot be shown"},
  };
  FakePlatformServices services;
  for (const bool answer : {false, true}) {
    services.openAnswer = answer;
    for (const auto& c : cases) {
      SCOPED_TRACE(c.url);
      services.opened.clear();
      JyTest::LogCapture log(log_app);
      EXPECT_EQ(openURL(c.url), answer);
      EXPECT_EQ(services.opened, std::vector<std::string>{c.url});
      bool opened = !answer;
      EXPECT_EQ(lastAddressAsked(opened), c.shown);
      EXPECT_EQ(opened, answer);
      if (answer) {
        EXPECT_TRUE(log.messages.empty());
      } else {
        EXPECT_EQ(log.messages, std::vector<std::string>{std::string("Cannot open ") + c.shown});
      }
    }
  }
}

TEST(PlatformHelpers, BackupExclusionNormalisesThePathAndOnlyLogsAFailure) {
  FakePlatformServices services;
  setSkipBackup("/abs/table.jyp");
  services.backupError = "Operation not supported";
  setSkipBackup("/abs/other.jyp");
  ASSERT_EQ(services.backupExcluded.size(), 2u);
  EXPECT_EQ(services.backupExcluded[0], "/abs/table.jyp");
  EXPECT_EQ(services.backupExcluded[1], "/abs/other.jyp");
}

// Pings go through the job manager; its hand-back runs in the process
// manager's update, which these tests drive on the virtual clock.
class PingTest : public ProcTest::ProcessFixture {
 protected:
  // Waits (bounded) until the worker has put every ping of the queue on its
  // finished list; none of them is handed back before the next update.
  static bool WorkerDone() {
    PlatformLib::JobQueue* queue = PlatformLib::JobManager::Get()->FindQueue(cUrlPing::kQueueName);
    if (queue == nullptr) return false;
    // A safety deadline on the real clock only ends a test that would hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (queue->GetFinishedCount() == 0) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::yield();
    }
    return true;
  }
  FakePlatformServices services;
};

TEST_F(PingTest, APingRunsOnItsQueueAndComesBackOnTheMainThread) {
  Jy::SimpleSyncEvent entered;
  Jy::SimpleSyncEvent release;
  services.pingEntered = &entered;
  services.releasePings = &release;
  PlatformLib::PPtr<cUrlPing> ping = PingURL("http://example.com/count");
  ASSERT_TRUE(ping);
  // The caller got its answer at once; the fake holds the request.
  EXPECT_TRUE(ping->IsStarted());
  EXPECT_FALSE(ping->IsRunInline());
  EXPECT_EQ(ping->GetState(), cUrlPing::Running);
  EXPECT_EQ(text(ping->GetUrl()), "http://example.com/count");
  entered.wait();
  for (int i = 0; i < 3; ++i) Step(5000);  // frames go on while the request waits
  EXPECT_EQ(ping->GetState(), cUrlPing::Running);
  EXPECT_FALSE(ping->IsFinished());
  PlatformLib::JobQueue* queue = PlatformLib::JobManager::Get()->FindQueue("Ping");
  ASSERT_NE(queue, nullptr);
  EXPECT_NE(services.pingThread, std::this_thread::get_id());

  release.signal();
  ASSERT_TRUE(WorkerDone());
  // Answered on the worker, but the outcome waits for the main thread.
  EXPECT_EQ(ping->GetState(), cUrlPing::Running);
  Step();
  EXPECT_TRUE(ping->IsFinished());
  EXPECT_EQ(ping->GetState(), cUrlPing::Answered);
  EXPECT_EQ(services.pings.load(), 1);
}

TEST_F(PingTest, AnUnansweredPingAndOneNobodyHolds) {
  services.pingAnswer = false;
  PlatformLib::PPtr<cUrlPing> failing = PingURL("http://example.com/none");
  ASSERT_TRUE(ProcTest::PumpUntil([&] { return failing->IsFinished(); }));
  EXPECT_EQ(failing->GetState(), cUrlPing::NoAnswer);

  // Fire and forget: the job manager keeps the ping until it is handed back.
  Jy::SimpleSyncEvent entered;
  services.pingEntered = &entered;
  PingURL("http://example.com/forgotten");
  entered.wait();
  ASSERT_TRUE(ProcTest::PumpUntil([&] {
    PlatformLib::JobQueue* queue = PlatformLib::JobManager::Get()->FindQueue(cUrlPing::kQueueName);
    return queue != nullptr && queue->IsIdle();
  }));
  EXPECT_EQ(services.pings.load(), 2);
}

TEST_F(PingTest, PingsQueueBehindOneAnotherAndACanceledOneIsNeverSent) {
  Jy::SimpleSyncEvent entered;
  Jy::SimpleSyncEvent release;
  services.pingEntered = &entered;
  services.releasePings = &release;
  PlatformLib::PPtr<cUrlPing> first = PingURL("http://example.com/1");
  entered.wait();
  PlatformLib::PPtr<cUrlPing> second = PingURL("http://example.com/2");
  PlatformLib::PPtr<cUrlPing> third = PingURL("http://example.com/3");
  second->Cancel();
  Step();
  EXPECT_EQ(second->GetState(), cUrlPing::Running);  // still waits behind the first
  EXPECT_EQ(services.pings.load(), 0);

  release.signal();
  entered.wait();  // the third one is sent; the canceled second one was skipped
  release.signal();
  ASSERT_TRUE(ProcTest::PumpUntil([&] { return third->IsFinished(); }));
  EXPECT_EQ(first->GetState(), cUrlPing::Answered);
  EXPECT_EQ(second->GetState(), cUrlPing::NoAnswer);
  EXPECT_TRUE(second->IsCanceled());
  EXPECT_EQ(third->GetState(), cUrlPing::Answered);
  EXPECT_EQ(services.pings.load(), 2);
}

}  // namespace
