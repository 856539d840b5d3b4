// The remote game configuration: the user's cached copy first, then the file
// the server names, fetched when the digest in its name differs from the
// data in hand, checked and cached per user.

#include "online/GameServerConfig.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "online/GameServer.h"
#include "platformlib/io/FileJobs.h"
#include "platformlib/system/System.h"
#include "tests/platformlib/process/ProcessTestSupport.h"
#include "tests/support/RealDeadline.h"
#include "tools/localserver/GameConfigFiles.h"
#include "tools/localserver/HttpServer.h"

namespace {

using PlatformLib::GameServerConfig;
using PlatformLib::PPtr;

// The address the service reads; each test stores it before Start(), and SetUp empties it, so a
// test that never sets it runs with an empty address.
std::string gAddress;
// Installed through SetAddressSource in SetUp, so the service sees whatever gAddress holds at the
// moment it asks, including a change made mid-test.
Jy::String Address() {
  return Jy::String(Jy::PureString(gAddress.data(), static_cast<std::int32_t>(gAddress.size())));
}

// Maps a cache file name to its full path in the system's external cache folder; the save, load,
// existence and removal helpers all go through it, so they agree on one location.
std::string CachePath(const std::string& name) {
  const auto path = PlatformLib::Singleton<PlatformLib::System>::Get()->GetExternalCacheFilePath(
      Jy::PureString(name.data(), static_cast<std::int32_t>(name.size())));
  return std::string(path.data, static_cast<std::size_t>(path.length));
}
Jy::PureString View(const std::string& text) {
  return Jy::PureString(text.data(), static_cast<std::int32_t>(text.size()));
}
std::string Text(const PPtr<PlatformLib::DataBuffer>& data) {
  return data.IsNull() ? std::string("<none>")
                       : std::string(reinterpret_cast<const char*>(data->GetData()),
                                     static_cast<std::size_t>(data->GetLength()));
}
// A cache file as the service writes it (hashed).
void SaveCache(const std::string& name, const std::string& body) {
  // Copied into a buffer and saved with hashed security, as the service saves it, so the service
  // accepts the file as its own cache.
  PPtr<PlatformLib::DataBuffer> data =
      PlatformLib::DataBuffer::Copy(body.data(), static_cast<std::int32_t>(body.size()));
  PlatformLib::SaveFileJob::SaveData(View(CachePath(name)), data.Get(), PlatformLib::eFileSecurityHashed,
                                     nullptr, nullptr);
}
std::string LoadCache(const std::string& name) {
  return Text(PlatformLib::LoadFileJob::LoadData(View(CachePath(name)), PlatformLib::eFileSecurityHashed,
                                                 false, nullptr, nullptr));
}
bool Exists(const std::string& name) {
  // Opened raw with fopen, so this checks only that the file is present, whatever its hashing.
  std::FILE* f = std::fopen(CachePath(name).c_str(), "rb");
  if (f != nullptr) std::fclose(f);
  return f != nullptr;
}
// ASCII-only upper-casing, used to show that digests are compared without regard to case.
std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// Records every ConfigurationEvent in arrival order. The source is stored as an int so the vector
// compares directly with eGSConfigSource values. Each body is copied into a string, so tests can
// compare it after the event has returned.
struct Taken {
  std::vector<std::int32_t> sources;
  std::vector<std::string> bodies;
  void On(PlatformLib::eGSConfigSource source, PlatformLib::ReadBuffer data) {
    sources.push_back(source);
    bodies.emplace_back(reinterpret_cast<const char*>(data.GetData()),
                        static_cast<std::size_t>(data.GetLength()));
  }
};

// Every cache name a test may touch: the two per-user files, user 0's, the last-loaded copy and
// two older names that a download deletes. Removing them before and after each test keeps one
// test's cache from feeding the next.
const char* const kFiles[] = {"GameConfigCache_77.dat",   "GameConfigCache_88.dat", "GameConfigCache_0.dat",
                              "GameConfigCache_Last.dat", "GameConfigCache.dat",    "GameConfigCache.jyp"};

class RemoteConfig : public ProcTest::ProcessFixture {
 protected:
  void SetUp() override {
    ProcessFixture::SetUp();
    if (IsSkipped()) return;
    // Runs before the service exists, so its first load finds only what the test saves afterwards.
    for (const char* name : kFiles) std::remove(CachePath(name).c_str());
    gAddress.clear();
    // The previous source is kept so TearDown can put it back.
    previousSource = GameServerConfig::SetAddressSource(&Address);
    // The game server brings one up; each test starts its own.
    PlatformLib::GameServer::Get()->GetConnection().SetUserID(77);
    Dispose(GameServerConfig::Get());
  }
  void TearDown() override {
    // The handler goes first, so no event can reach `taken` while the service is being disposed.
    handler.reset();
    if (!config.IsNull()) Dispose(config);
    config = nullptr;
    // Restored in the reverse order of SetUp: address source, then user, then the files.
    GameServerConfig::SetAddressSource(previousSource);
    PlatformLib::GameServer::Get()->GetConnection().SetUserID(0);
    for (const char* name : kFiles) std::remove(CachePath(name).c_str());
    ProcessFixture::TearDown();
  }
  static void Dispose(PPtr<GameServerConfig> service) {
    // Shutdown comes before Unregister; Dispose is used on the instance the game server created
    // and on the test's own.
    service->Shutdown_AtExit();
    service->Unregister();
  }
  void Start() {
    // Get() builds a fresh service, because SetUp disposed the previous one. Tests call Start()
    // only after saving caches and setting gAddress, so the first load sees them.
    config = GameServerConfig::Get();
    // The handler subscribes Taken::On to ConfigurationEvent for as long as it lives; TearDown
    // resets it before the service is disposed.
    handler = std::make_unique<
        PlatformLib::EventHandler<void(PlatformLib::eGSConfigSource, PlatformLib::ReadBuffer)>>(
        config->ConfigurationEvent,
        Jy::Delegate<void(PlatformLib::eGSConfigSource, PlatformLib::ReadBuffer)>::create<Taken, &Taken::On>(
            taken));
  }
  // Frames of stepMs each until the condition holds (the server answers on
  // its own threads meanwhile); the clock stands while a download runs, so
  // that virtual time never outruns the reply.
  bool Pump(const std::function<bool()>& condition, std::int64_t stepMs = 10) {
    // A wall-clock deadline, so a condition that never holds fails the assertion instead of
    // hanging the run.
    const JyTest::RealDeadline deadline;
    while (!condition()) {
      if (deadline.passed()) return false;
      // A step of 0 ms still runs a frame but adds no virtual time, so timeouts and retry delays
      // do not expire while the reply is on its way.
      Step(Downloading() ? 0 : stepMs);
      std::this_thread::yield();
    }
    return true;
  }
  bool Downloading() const {
    // True only while the service sits in its download step and waits on the request.
    return !config.IsNull() && config->GetStep() == GameServerConfig::kDownloaded && config->IsWaiting();
  }
  // Frames of virtual time; a download in flight is waited for first.
  void Frames(int n, std::int64_t stepMs = 100) {
    for (int i = 0; i < n; ++i) {
      Pump([&] { return !Downloading(); });
      Step(stepMs);
    }
  }
  // Counts the requests the local HTTP server received, which is the number of fetches the service
  // has made.
  std::size_t Fetches() { return http.Requests().size(); }

  LocalServer::HttpServer http;
  Taken taken;
  PPtr<GameServerConfig> config;
  std::unique_ptr<PlatformLib::EventHandler<void(PlatformLib::eGSConfigSource, PlatformLib::ReadBuffer)>>
      handler;
  GameServerConfig::AddressSource previousSource = nullptr;
};

TEST(RemoteConfigAddress, TheDigestSitsBetweenTheLastUnderscoreAndTheLastDot) {
  using D = GameServerConfig::eAddressDigest;
  const std::string hash = "0123456789abcdef0123456789abcdef";
  const struct {
    std::string address;
    D expected;
  } cases[] = {
      {"http://h/gameconfig_" + hash + ".jyp", D::Matches},
      {"http://h/game_config_" + Upper(hash) + ".jyp", D::Matches},
      {"http://h/gameconfig_" + hash.substr(1) + ".jyp", D::Differs},
      {"http://h/gameconfig_" + hash + "0.jyp", D::Differs},
      {"http://h/a.b/config_x", D::Differs},  // the underscore after the last dot
      {"http://h/config.jyp", D::None},
      {"http://h/config_file", D::None},
      {"", D::None},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GameServerConfig::CompareAddressDigest(View(c.address), View(hash)), c.expected) << c.address;
  // With data that is empty, even an address whose digest is empty gives Differs, not Matches.
  EXPECT_EQ(GameServerConfig::CompareAddressDigest(View("http://h/a_.jyp"), Jy::PureString("")), D::Differs)
      << "no data never matches";
}

TEST_F(RemoteConfig, ADownloadIsTakenCachedForTheUserAndOldCachesGo) {
  // Caches under the two older names, which a successful download must delete.
  SaveCache("GameConfigCache.dat", "old");
  SaveCache("GameConfigCache.jyp", "old");
  const std::string body = "Version = 2\n";
  gAddress = http.Url(LocalServer::ServeGameConfig(http, body));
  Start();
  ASSERT_TRUE(Pump([&] { return config->GetSource() == PlatformLib::eGSConfigSourceDownload; })) << Fetches();
  // Once a download has been taken, the service goes back to watching the address and stops
  // waiting.
  ASSERT_TRUE(Pump([&] { return config->GetStep() == GameServerConfig::kWatch && !config->IsWaiting(); }));
  EXPECT_EQ(taken.sources, std::vector<std::int32_t>{PlatformLib::eGSConfigSourceDownload});
  EXPECT_EQ(taken.bodies, std::vector<std::string>{body});
  EXPECT_EQ(Upper(std::string(config->GetHash().data, static_cast<std::size_t>(config->GetHash().length))),
            Upper(LocalServer::Md5Hex(body)));
  EXPECT_FALSE(Exists("GameConfigCache.dat"));
  EXPECT_FALSE(Exists("GameConfigCache.jyp"));
  EXPECT_EQ(LoadCache("GameConfigCache_77.dat"), body);
  EXPECT_EQ(LoadCache("GameConfigCache_Last.dat"), body);
  // The data match the address from now on: nothing more is fetched.
  Frames(50);
  EXPECT_EQ(Fetches(), 1u);
  EXPECT_EQ(config->GetSleepTime(), 0.0) << "matching data repeat the check on every frame";
}

TEST_F(RemoteConfig, AnUpperCaseDigestOfTheCachedDataFetchesNothingAndAnotherUserLoadsAgain) {
  SaveCache("GameConfigCache_77.dat", "mine");
  SaveCache("GameConfigCache_88.dat", "theirs");
  // The digest is the upper-case MD5 of the cached "mine", so the cached copy matches the address
  // and no fetch is made.
  gAddress = http.Url("/gameconfig_" + Upper(LocalServer::Md5Hex("mine")) + ".jyp");
  Start();
  Frames(20);
  EXPECT_EQ(config->GetSource(), PlatformLib::eGSConfigSourceCache);
  EXPECT_EQ(Text(config->GetData()), "mine");
  EXPECT_EQ(Fetches(), 0u);
  EXPECT_EQ(LoadCache("GameConfigCache_Last.dat"), "mine") << "the loaded copy is kept as the last";

  // Switching the user makes the service load again from the new user's file, here _88.
  PlatformLib::GameServer::Get()->GetConnection().SetUserID(88);
  Step(10);
  EXPECT_EQ(config->GetStep(), GameServerConfig::kLoad) << "back to the load";
  Frames(3);
  EXPECT_EQ(config->GetUserID(), 88u);
  EXPECT_EQ(Text(config->GetData()), "theirs");
  // Two events in all: the first user's cached data, then the second user's.
  EXPECT_EQ(taken.bodies, (std::vector<std::string>{"mine", "theirs"}));
}

TEST_F(RemoteConfig, AnEmptyAddressSleepsASecondAtATime) {
  Start();
  // Three frames of 10 ms: too short for the one-second sleep to run out, so the sleep time stays
  // near one second.
  Frames(3, 10);
  EXPECT_EQ(config->GetStep(), GameServerConfig::kWatch);
  EXPECT_EQ(config->GetSource(), PlatformLib::eGSConfigSourceNone);
  EXPECT_GT(config->GetSleepTime(), 0.9);
  EXPECT_TRUE(taken.sources.empty()) << "nothing to take";
}

TEST_F(RemoteConfig, ABodyThatIsNotTheNamedFileIsKeptOutAndFetchedAgainAfterTenSeconds) {
  LocalServer::HttpRoute route;
  route.body = "not the file";
  // The file name carries the MD5 of "the file", but the server serves "not the file", so the
  // digest of the body differs.
  const std::string path = "/gameconfig_" + LocalServer::Md5Hex("the file") + ".jyp";
  http.SetRoute(path, route);
  gAddress = http.Url(path);
  Start();
  ASSERT_TRUE(Pump([&] { return Fetches() == 1 && config->GetStep() == GameServerConfig::kWatch; }));
  // One more frame before checking that the rejected body did not become the configuration.
  Step(10);
  EXPECT_EQ(config->GetSource(), PlatformLib::eGSConfigSourceNone);
  EXPECT_FALSE(Exists("GameConfigCache_77.dat"));
  EXPECT_TRUE(taken.sources.empty());
  // After 9 of the 10 seconds, still only the first fetch; the second must come within the
  // following frames of 100 ms.
  Frames(90);  // 9 s
  EXPECT_EQ(Fetches(), 1u);
  ASSERT_TRUE(Pump([&] { return Fetches() == 2; }, 100));
}

TEST_F(RemoteConfig, AnAddressWithoutADigestIsFetchedOnceOverTheShippedOrNoData) {
  LocalServer::HttpRoute route;
  route.body = "plain";
  http.SetRoute("/config", route);
  // An address without underscore and dot has no digest, so the download is taken as it is and
  // never fetched again.
  gAddress = http.Url("/config");
  Start();
  ASSERT_TRUE(Pump([&] { return config->GetSource() == PlatformLib::eGSConfigSourceDownload; }));
  Frames(30);
  EXPECT_EQ(Fetches(), 1u) << "a downloaded copy is not fetched again";
  EXPECT_EQ(LoadCache("GameConfigCache_77.dat"), "plain");
}

TEST_F(RemoteConfig, FailedAnswersAreRetriedAfterTenSeconds) {
  // The service is started once; the second status only changes the address, so its first fetch
  // also waits for the retry of the earlier failure.
  for (const int status : {404, 500}) {
    SCOPED_TRACE(status);
    LocalServer::HttpRoute route;
    route.status = status;
    route.body = "x";
    // The body's MD5 is in the name, so only the error status makes the answer fail.
    const std::string path = "/s" + std::to_string(status) + "_" + LocalServer::Md5Hex("x") + ".jyp";
    http.SetRoute(path, route);
    gAddress = http.Url(path);
    if (config.IsNull()) Start();
    const std::size_t before = Fetches();
    // The second address is fetched when the first one's retry is due.
    ASSERT_TRUE(Pump(
        [&] { return Fetches() == before + 1 && config->GetStep() == GameServerConfig::kWatch; }, 100));
    EXPECT_EQ(config->GetSource(), PlatformLib::eGSConfigSourceNone);
    ASSERT_TRUE(Pump([&] { return Fetches() == before + 2; }, 100));
  }
}

}  // namespace
