/*
 * Tests VODHandler against an in-memory file system and a virtual clock. The areas covered are
 * loading a shipped package and then a newer cached one at Init, hourly update checks built
 * through a swappable factory, the size cap on version text, and parsing of the policy version and
 * start tip. The fixture swaps the global file system for a MemoryFileSystem and resets the global
 * game config, and TearDown restores both. FakeUpdate keeps its outcome in static fields, so a
 * test can steer a check that the handler itself created. ChangeCounter tallies the handler's
 * `changed` announcements.
 */
#include "content/VODHandler.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "content/Downloaders.h"
#include "content/GameConfig.h"
#include "jy/core/EngineClock.h"
#include "jy/io/FileSystem_General.h"
#include "platformlib/process/ProcessManager.h"
#include "tests/content/ContentTestSupport.h"
#include "tests/support/MemoryFileSystem.h"
#include "tools/jyp/JypWriter.h"

namespace {

using ContentTest::str;

// A check whose outcome the test sets; counts how many were made.
struct FakeUpdate final : cVODUpdate {
  // The handler creates its checks through `make`, so the test can only reach their outcome and
  // counts through these statics.
  static inline int made = 0;
  static inline bool finished = false;
  static inline bool failed = false;
  static inline std::int32_t found = -1;
  // Starts at -2, which differs from the -1 that `found` starts at, so a value the handler really
  // passed can be told from an untouched one.
  static inline std::int32_t askedWith = -2;
  static inline int destroyed = 0;

  ~FakeUpdate() override { ++destroyed; }
  bool IsFinished() const override { return finished; }
  bool HasFailed() const override { return failed; }
  std::int32_t GetFoundVersion() const override { return found; }
  // Reports the byte count through `length` and returns null when no bytes are set, so a check
  // without data hands the handler no package in memory.
  const std::uint8_t* GetData(std::int32_t& length) const override {
    length = static_cast<std::int32_t>(data.size());
    return data.empty() ? nullptr : data.data();
  }
  static inline std::vector<std::uint8_t> data;

  // Used as the factory given to SetUpdateFactory. It records the version the handler passes as
  // its current one. The handler deletes what it gets back, which `destroyed` counts.
  static cVODUpdate* make(std::int32_t current) {
    ++made;
    askedWith = current;
    return new FakeUpdate;
  }
  // Called from SetUp so that static outcomes from one test never leak into the next.
  static void reset() {
    made = 0;
    finished = false;
    failed = false;
    found = -1;
    askedWith = -2;
    destroyed = 0;
    data.clear();
  }
};

// Counts the announcements of a handler's `changed`.
struct ChangeCounter {
  // The delegate binds to this object, so the count grows only while this counter exists at this
  // address.
  explicit ChangeCounter(VODHandler& handler)
      : listener(handler.changed,
                 Jy::Delegate<void()>::create<ChangeCounter, &ChangeCounter::onChanged>(*this)) {}
  void onChanged() { ++count; }
  int count = 0;
  PlatformLib::EventHandler<void()> listener;
};

class VODHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The old global is kept so TearDown can put it back; the handler reads every file through
    // Jy::fileSystem.
    previous_ = Jy::fileSystem;
    Jy::fileSystem = &files_;
    gGameConfig.ResetToDefault();
    // A known address from the config, which the case with no package at all expects to survive
    // Init.
    gGameConfig.regServerIP = "config-server:7000";
    FakeUpdate::reset();
    handler_.SetCachedPackagePath("cache/VODData.jyp");
  }
  void TearDown() override {
    Jy::fileSystem = previous_;
    gGameConfig.ResetToDefault();
  }

  // Moved in whole: gcc 12 warns wrongly about assigning short literals. An
  // entry "x.jyp|name" makes the package "x.jyp" a file as well.
  void put(const std::string& name, std::string content) {
    files_.files[name] = std::move(content);
    const std::size_t bar = name.find('|');
    // emplace leaves an existing entry alone, so later puts into the same package keep the first
    // placeholder file.
    if (bar != std::string::npos) files_.files.emplace(name.substr(0, bar), "package");
  }

  // Members are destroyed in reverse order, so handler_ goes before files_ and clock_.
  Jy::ScopedVirtualClock clock_;
  AppTest::MemoryFileSystem files_;
  Jy::FileSystem* previous_ = nullptr;
  VODHandler handler_;
};

// Shipped version 4 loads first, then the cached version 6 is newer and loads too, giving a load
// count of 2. Only the first line of "4\r\nignored\n" counts.
TEST_F(VODHandlerTest, InitLoadsTheShippedThenANewerCachedPackage) {
  put("VODData.jyp|version.txt", "4\r\nignored\n");
  put("VODData.jyp|Config.cfg", "RegServerIP = \"shipped-server:7000\"\nServerPort = 77\n");
  put("cache/VODData.jyp|version.txt", "6");
  // In the cached package Config2.cfg wins over Config.cfg. ServerPort 77 comes from the shipped
  // config and stays, because the cached one does not set it.
  put("cache/VODData.jyp|Config2.cfg", "RegServerIP = \"cached-server:7000\"\n");
  put("cache/VODData.jyp|Config.cfg", "RegServerIP = \"not-read-Config2-wins:7000\"\n");
  handler_.Init();
  EXPECT_EQ(handler_.GetState(), VODHandler::eState::Idle);
  EXPECT_EQ(handler_.GetVersion(), 6);
  EXPECT_EQ(handler_.GetLoadCount(), 2);
  EXPECT_EQ(str(handler_.GetRegServerIP()), "cached-server:7000");
  EXPECT_EQ(handler_.GetServerPort(), 77);
}

TEST_F(VODHandlerTest, AnOlderCachedPackageOrNoneKeepsWhatLoaded) {
  struct Case {
    const char* shipped;
    const char* cached;
    std::int32_t version;
    const char* server;
  };
  // An older cached package (3 under 5) is ignored. With no package at all the version is -1 and
  // the config address stays. A version text that is no number gives -1, yet the shipped config
  // still applies.
  const Case cases[] = {
      {"5", "3", 5, "shipped:7000"},
      {"5", nullptr, 5, "shipped:7000"},
      {nullptr, nullptr, -1, "config-server:7000"},
      {"not a number", nullptr, -1, "shipped:7000"},
  };
  // Each case gets a fresh handler and an emptied file set, so no earlier load carries over.
  for (const Case& c : cases) {
    files_.files.clear();
    if (c.shipped != nullptr) {
      put("VODData.jyp|version.txt", c.shipped);
      put("VODData.jyp|Config.cfg", "RegServerIP = \"shipped:7000\"\n");
    }
    if (c.cached != nullptr) {
      put("cache/VODData.jyp|version.txt", c.cached);
      put("cache/VODData.jyp|Config.cfg", "RegServerIP = \"cached:7000\"\n");
    }
    VODHandler handler;
    handler.SetCachedPackagePath("cache/VODData.jyp");
    handler.Init();
    EXPECT_EQ(handler.GetVersion(), c.version) << (c.shipped ? c.shipped : "-");
    EXPECT_EQ(str(handler.GetRegServerIP()), c.server) << (c.shipped ? c.shipped : "-");
  }
}

TEST_F(VODHandlerTest, ChecksRunHourlyAndANewerPackageIsLoaded) {
  put("VODData.jyp|version.txt", "4");
  handler_.SetUpdateFactory(&FakeUpdate::make);
  // Update before Init starts no check.
  handler_.Update(0.016f);  // before Init nothing runs
  EXPECT_EQ(FakeUpdate::made, 0);
  handler_.Init();
  ChangeCounter counter(handler_);
  const int& changes = counter.count;

  // After Init the first check starts on the next Update once time has moved, and it is given the
  // loaded version 4.
  clock_.advanceMilliseconds(16);
  handler_.Update(0.016f);
  EXPECT_EQ(FakeUpdate::made, 1);
  EXPECT_EQ(FakeUpdate::askedWith, 4);
  EXPECT_EQ(handler_.GetState(), VODHandler::eState::Updating);
  // While the fake is unfinished the handler stays Updating.
  handler_.Update(0.016f);
  EXPECT_EQ(handler_.GetState(), VODHandler::eState::Updating);

  // The check found version 9 and stored it as the cached copy: the load
  // and the end of the check both announce it.
  put("cache/VODData.jyp|version.txt", "9");
  FakeUpdate::found = 9;
  FakeUpdate::finished = true;
  handler_.Update(0.016f);
  EXPECT_EQ(handler_.GetState(), VODHandler::eState::Idle);
  EXPECT_EQ(handler_.GetVersion(), 9);
  EXPECT_EQ(changes, 2);

  // The next check waits an hour from the start of the previous one.
  clock_.advanceSeconds(VODHandler::kCheckIntervalSeconds - 1.0);
  handler_.Update(0.016f);
  EXPECT_EQ(FakeUpdate::made, 1);
  // The extra 2 seconds carry the clock past the hour, measured from the first check's start.
  clock_.advanceSeconds(2.0);
  handler_.Update(0.016f);
  EXPECT_EQ(FakeUpdate::made, 2);
  EXPECT_EQ(FakeUpdate::askedWith, 9);

  // A failed check, or one that found nothing newer, loads nothing.
  const std::pair<bool, std::int32_t> outcomes[] = {{true, 12}, {false, 9}};
  for (const auto& [failed, found] : outcomes) {
    FakeUpdate::failed = failed;
    FakeUpdate::found = found;
    handler_.Update(0.016f);
    EXPECT_EQ(handler_.GetState(), VODHandler::eState::Idle);
    EXPECT_EQ(handler_.GetVersion(), 9);
    EXPECT_EQ(changes, 2);
    clock_.advanceSeconds(VODHandler::kCheckIntervalSeconds + 1.0);
    handler_.Update(0.016f);
  }
}

TEST_F(VODHandlerTest, ASecondInitDropsTheCheckStillRunning) {
  put("VODData.jyp|version.txt", "4");
  handler_.SetUpdateFactory(&FakeUpdate::make);
  handler_.Init();
  clock_.advanceMilliseconds(16);
  handler_.Update(0.016f);
  ASSERT_EQ(handler_.GetState(), VODHandler::eState::Updating);
  // Init during a check deletes that check and returns to Idle.
  handler_.Init();
  EXPECT_EQ(handler_.GetState(), VODHandler::eState::Idle);
  EXPECT_EQ(FakeUpdate::destroyed, 1);
  // The next check starts afresh.
  handler_.Update(0.016f);
  EXPECT_EQ(FakeUpdate::made, 2);
  EXPECT_EQ(handler_.GetState(), VODHandler::eState::Updating);
}

TEST_F(VODHandlerTest, WithoutADownloadAddressTheCheckFailsAndTheHourStillCounts) {
  // The default check asks the web server; with no address set it makes no
  // request and fails, and the loaded package stays.
  gDownloadSettings.catalogueUrl = Jy::String();
  handler_.Init();
  const std::int32_t version = handler_.GetVersion();
  clock_.advanceMilliseconds(10);
  handler_.Update(0.01f);
  EXPECT_EQ(handler_.GetState(), VODHandler::eState::Updating);
  // Pumps the process manager between handler updates, since the default check proceeds through
  // it. The bound of 8 keeps a stuck check from hanging the test.
  for (int i = 0; i < 8 && handler_.GetState() == VODHandler::eState::Updating; ++i) {
    PlatformLib::gProcessManager.Update();
    handler_.Update(0.01f);
  }
  EXPECT_EQ(handler_.GetState(), VODHandler::eState::Idle);
  EXPECT_EQ(handler_.GetVersion(), version);
  // The failed check started at 0.01 s, so the next one is due at 0.01 + kCheckIntervalSeconds:
  // the hour counts from the start even after a failure.
  EXPECT_NEAR(handler_.GetNextCheckTime(), 0.01 + VODHandler::kCheckIntervalSeconds, 1e-3);
}

TEST_F(VODHandlerTest, AHugeVersionFileIsNotRead) {
  std::string huge = "7\n";
  // "7\n" plus kMaxTextBytes spaces exceeds the cap by two bytes. Nothing loads and the file is
  // never opened, so the size is checked before any read.
  huge.append(static_cast<std::size_t>(VODHandler::kMaxTextBytes), ' ');
  put("VODData.jyp|version.txt", huge);
  handler_.Init();
  EXPECT_EQ(handler_.GetVersion(), -1);
  EXPECT_EQ(handler_.GetLoadCount(), 0);
  EXPECT_EQ(files_.opened, 0);
}

TEST_F(VODHandlerTest, ThePolicyVersionAndTheStartTipAreTakenWhenWhole) {
  // Before any package the policy version is 1 and the tip key is empty.
  EXPECT_EQ(handler_.GetPPVersion(), 1) << "before any package";
  EXPECT_EQ(handler_.GetStartTip().key.length, 0);
  struct Case {
    const char* config;
    std::int32_t ppVersion;
    const char* key;
    std::int32_t tableId;
    std::int32_t showToNewUsers;
    const char* id;
  };
  // The first case takes defaults for the missing tip fields: table -1, ShowToNewUsers 1, ID
  // "NONE". The second sets every field but no policy version, so 1 stays. The third lacks Quanty,
  // so the tip is dropped whole and the empty tip has table -1, ShowToNewUsers 0 and an empty ID.
  const Case cases[] = {
      {"PPVersion = 3\nStartTip = { Stamp = 5 Quanty = 2 Key = \"TIP\" }\n", 3, "TIP", -1, 1, "NONE"},
      {"StartTip = { Stamp = 6 Quanty = 1 Key = \"T2\" TableID = 12 ShowToNewUsers = 0 ID = \"X\" }\n", 1,
       "T2", 12, 0, "X"},
      // Without one of the three a tip is no tip; a policy version that is no
      // number is not taken.
      {"PPVersion = \"new\"\nStartTip = { Stamp = 6 Key = \"T3\" }\n", 1, "", -1, 0, ""},
  };
  for (const Case& c : cases) {
    VODHandler handler;
    put("p.jyp|version.txt", "1");
    put("p.jyp|Config.cfg", c.config);
    // The "p.jyp|" prefix makes the handler read entries of that package.
    ASSERT_TRUE(handler.CreateFromFS("p.jyp|", false)) << c.config;
    EXPECT_EQ(handler.GetPPVersion(), c.ppVersion) << c.config;
    EXPECT_EQ(str(handler.GetStartTip().key), c.key) << c.config;
    EXPECT_EQ(handler.GetStartTip().tableId, c.tableId) << c.config;
    EXPECT_EQ(handler.GetStartTip().showToNewUsers, c.showToNewUsers) << c.config;
    EXPECT_EQ(str(handler.GetStartTip().id), c.id) << c.config;
  }
}

TEST_F(VODHandlerTest, APackageTheCheckHoldsInMemoryLoadsAndAnOlderOneIsStillAnnounced) {
  put("VODData.jyp|version.txt", "4");
  handler_.SetUpdateFactory(&FakeUpdate::make);
  handler_.Init();
  ChangeCounter counter(handler_);
  const int& changes = counter.count;
  // Builds a real package image with a single version.txt, so the handler loads it from the
  // check's memory rather than from the file system.
  const auto package = [](const char* version) {
    std::vector<JypTool::Entry> entries(1);
    entries[0].name = "version.txt";
    entries[0].data.assign(version, version + std::char_traits<char>::length(version));
    std::vector<std::uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(JypTool::writeJyp(entries, JypTool::Options(), bytes, error)) << error;
    return bytes;
  };
  FakeUpdate::data = package("7");
  FakeUpdate::found = 7;
  FakeUpdate::finished = true;
  clock_.advanceMilliseconds(16);
  // The first Update starts the check and the second sees it finished; loading version 7 and
  // ending the check make two announcements.
  handler_.Update(0.016f);  // starts
  handler_.Update(0.016f);  // finishes
  EXPECT_EQ(handler_.GetVersion(), 7);
  EXPECT_EQ(changes, 2);
  // The server said 9 but the package holds 5: refused, still announced once.
  FakeUpdate::data = package("5");
  FakeUpdate::found = 9;
  // Carries the clock past the hour so a second check can start.
  clock_.advanceSeconds(VODHandler::kCheckIntervalSeconds + 1.0);
  handler_.Update(0.016f);
  handler_.Update(0.016f);
  EXPECT_EQ(handler_.GetVersion(), 7);
  EXPECT_EQ(changes, 3);
}

}  // namespace
