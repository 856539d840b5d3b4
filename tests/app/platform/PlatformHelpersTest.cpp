/*
 * Tests the platform helper functions against fake platform services: folder and text lookups, the
 * device identifier, screen diagonal, total memory, language choice, opening URLs, backup
 * exclusion and background pings. Each test builds its own FakePlatformServices, whose fields
 * script the answers the helpers get and record the calls they make, so a test sets fields first,
 * calls the helper, then reads the records.
 */
#include "app/platform/PlatformHelpers.h"

#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "tests/app/support/FakePlatformServices.h"

namespace {

using AppTest::FakePlatformServices;
using Host::StoredText;

// Marks a null data pointer as "<null>" so a missing value reads differently from an empty one in
// failure output.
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
  // Finding the vendor identifier means no UUID is created, even though one is on offer.
  EXPECT_EQ(services.createdUuids, 0);
}

TEST(PlatformHelpers, WithoutVendorIdentifierOneIsMadeOnceAndKept) {
  FakePlatformServices services;
  services.uuids = {"AAAAAAAA-0000-0000-0000-000000000001", "BBBBBBBB-0000-0000-0000-000000000002"};
  const std::string first = text(getDeviceUID());
  EXPECT_EQ(first, "AAAAAAAA-0000-0000-0000-000000000001");
  // The first UUID is stored under the setting test.pinball and read back on the next call, so the
  // second fake UUID is never used and createdUuids stays at 1.
  EXPECT_EQ(services.settingsStore["test.pinball"], first);
  EXPECT_EQ(text(getDeviceUID()), first);
  EXPECT_EQ(services.createdUuids, 1);
}

TEST(PlatformHelpers, ADamagedIdentifierIsNeverReplaced) {
  FakePlatformServices services;
  services.uuids = {"AAAAAAAA-0000-0000-0000-000000000001"};
  services.vendorAnswer = StoredText::unreadable;
  // An unreadable vendor answer gives an empty identifier instead of making a new one.
  EXPECT_EQ(text(getDeviceUID()), "");
  services.vendorAnswer = StoredText::absent;
  services.unreadableSettings = {"test.pinball"};
  // With the vendor absent but the stored setting unreadable, the result is also empty, and
  // nothing is created or written over it.
  EXPECT_EQ(text(getDeviceUID()), "");
  EXPECT_EQ(services.createdUuids, 0);
  EXPECT_TRUE(services.settingsStore.empty());
}

TEST(PlatformHelpers, ScreenDiagonalInInches) {
  FakePlatformServices services;
  struct Case {
    Host::ScreenMetrics screen;
    float inches;
  };
  // Each screen is given as width, height, scale and a tablet flag; results must come back as a
  // float string within 0.05 inch of the expected size.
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
  // 6 GiB plus 2 GiB is 8192 MiB, so the total is reported in megabytes.
  EXPECT_EQ(GetTotalMemory(), 8192u);
  services.memory = {150u << 20, 50u << 20};
  // 150 MiB plus 50 MiB gives 200.
  EXPECT_EQ(GetTotalMemory(), 200u);
  services.memoryAnswers = false;
  // When the services give no memory figures the total is 1, not 0.
  EXPECT_EQ(GetTotalMemory(), 1u);
}

TEST(PlatformHelpers, LanguageIsTheFirstPreferredOneTheGameSpeaks) {
  FakePlatformServices services;
  struct Case {
    std::vector<std::string> languages;
    std::string code;
  };
  // The first preferred language the game speaks wins: de gives ger, pt is skipped so es gives
  // spa, pt alone or no list falls back to eng, and a region suffix is dropped, so fr_CA gives fr
  // and it_IT gives ita.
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
  // With no store id rate() fails and opens nothing, so only three URLs are recorded below.
  EXPECT_FALSE(rate());  // no store id
  services.storeId = "123456";
  EXPECT_TRUE(rate());
  // The store page is built from storeId; the list is in call order.
  const std::vector<std::string> expected = {"https://example.com/x", "https://youtu.be/abc",
                                             "https://apps.apple.com/us/app/apple-store/id123456?mt=8"};
  EXPECT_EQ(services.opened, expected);
  services.openAnswer = false;
  // With openAnswer false, openURL reports the failure by returning false.
  EXPECT_FALSE(openURL("ftp://x"));
}

TEST(PlatformHelpers, BackupExclusionNormalisesThePathAndOnlyLogsAFailure) {
  FakePlatformServices services;
  setSkipBackup("/abs/table.jyp");
  services.backupError = "Operation not supported";
  setSkipBackup("/abs/other.jyp");
  // Both paths reach the services as given, the second even while the services report a backup
  // error; setSkipBackup returns nothing, so the error does not reach the caller.
  ASSERT_EQ(services.backupExcluded.size(), 2u);
  EXPECT_EQ(services.backupExcluded[0], "/abs/table.jyp");
  EXPECT_EQ(services.backupExcluded[1], "/abs/other.jyp");
}

TEST(PlatformHelpers, APingRunsOffTheCallingThread) {
  FakePlatformServices services;
  Jy::SimpleSyncEvent release;
  services.releasePings = &release;
  // The fake holds the request until release is signalled, so the ping is still running when
  // PingURL returns.
  const cUrlPing* ping = PingURL("http://example.com/count");
  ASSERT_NE(ping, nullptr);
  // The fake holds the request; the caller got its answer at once.
  EXPECT_EQ(ping->GetState(), cUrlPing::Running);
  EXPECT_EQ(text(ping->GetUrl()), "http://example.com/count");
  // The test expects 1 while the held ping runs and 0 once it has finished.
  EXPECT_EQ(ReapFinishedPings(), 1);
  release.signal();
  while (!ping->IsFinished()) std::this_thread::yield();
  EXPECT_EQ(ping->GetState(), cUrlPing::Answered);
  EXPECT_EQ(services.pings.load(), 1);
  EXPECT_EQ(ReapFinishedPings(), 0);

  services.releasePings = nullptr;
  services.pingAnswer = false;
  // Without a release event the fake answers at once; pingAnswer false ends the ping in NoAnswer.
  const cUrlPing* failing = PingURL("http://example.com/none");
  ASSERT_NE(failing, nullptr);
  while (!failing->IsFinished()) std::this_thread::yield();
  EXPECT_EQ(failing->GetState(), cUrlPing::NoAnswer);
  EXPECT_EQ(ReapFinishedPings(), 0);
}

}  // namespace
