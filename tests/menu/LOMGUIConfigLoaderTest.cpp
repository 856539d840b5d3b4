/*
 * Checks that cLOMGUIConfigLoader caches GUI configs, using an in-memory file system that each
 * test swaps in. One path maps to one shared Jy::Config, read once, and each take is counted until
 * it is given back with ReleaseConfig. CloseCached drops only entries that nobody holds, unless it
 * is forced. Failed loads leave no entry, extra releases are held at zero and logged, and a loader
 * thread and the main thread load, release and close at the same time. Entries are inspected by
 * index through FindCFG, GetUseCount and GetEntryCount.
 */
#include "menu/LOMGUIConfigLoader.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "gui/GUILog.h"
#include "jy/core/Config.h"
#include "jy/io/FileSystem_General.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MemoryFileSystem.h"

namespace {

class LOMGUIConfigLoaderTest : public ::testing::Test {
 protected:
  // Jy::fileSystem is a global, so it is saved before the memory files replace it and is restored
  // in TearDown.
  void SetUp() override {
    saved = Jy::fileSystem;
    Jy::fileSystem = &files;
    files.files["gui_cfg.jyp|a.cfg"] = "A = 1\n";
    files.files["gui_cfg.jyp|b.cfg"] = "B = 2\n";
  }
  void TearDown() override { Jy::fileSystem = saved; }

  // How often the file was opened so far.
  int reads(const std::string& path) const {
    int n = 0;
    // The memory file system logs one entry in asked per open. A count of 1 after two loads
    // therefore means the second load came from the cache.
    for (const std::string& asked : files.asked) n += asked == path ? 1 : 0;
    return n;
  }

  AppTest::MemoryFileSystem files;
  Jy::FileSystem* saved = nullptr;
  // Members are destroyed in reverse order, so the cache goes before the file system it read from.
  cLOMGUIConfigLoader cache;
};

TEST_F(LOMGUIConfigLoaderTest, OnePathIsOneSharedConfigUntilNobodyHoldsItAndTheCacheCloses) {
  Jy::Config* first = nullptr;
  Jy::Config* second = nullptr;
  // TryLoadConfig returns a status code and writes the config through its reference. With nullptr
  // as the file system, the read goes through Jy::fileSystem, which here is the memory files.
  ASSERT_EQ(cache.TryLoadConfig("gui_cfg.jyp|a.cfg", first, nullptr), cGUIConfigLoader::kLoaded);
  ASSERT_EQ(cache.TryLoadConfig("gui_cfg.jyp|a.cfg", second, nullptr), cGUIConfigLoader::kLoaded);
  EXPECT_EQ(first, second);
  EXPECT_EQ(reads("gui_cfg.jyp|a.cfg"), 1);
  // An entry's index is its place in the cache: a.cfg is the only entry, so it is 0, and it counts
  // both takes.
  ASSERT_EQ(cache.FindCFG("gui_cfg.jyp|a.cfg"), 0);
  EXPECT_EQ(cache.GetUseCount(0), 2);
  EXPECT_EQ(cache.FindCFG("gui_cfg.jyp|b.cfg"), -1);

  // After one release the use count is 1, so the non-forcing close must keep the entry.
  cache.ReleaseConfig(*first);
  cache.CloseCached(false);
  EXPECT_EQ(cache.FindCFG("gui_cfg.jyp|a.cfg"), 0) << "still held once";
  cache.ReleaseConfig(*second);
  EXPECT_EQ(cache.FindCFG("gui_cfg.jyp|a.cfg"), 0) << "released configs stay until the cache closes";
  cache.CloseCached(false);
  EXPECT_EQ(cache.FindCFG("gui_cfg.jyp|a.cfg"), -1);

  // LoadConfig gives the config directly, or null on failure, and counts a take just as
  // TryLoadConfig does.
  Jy::Config* again = cache.LoadConfig("gui_cfg.jyp|a.cfg", nullptr);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(reads("gui_cfg.jyp|a.cfg"), 2) << "read again after it was dropped";
  cache.ReleaseConfig(*again);
}

TEST_F(LOMGUIConfigLoaderTest, TwoFileSystemsShareTheEntryOfOnePath) {
  AppTest::MemoryFileSystem other;  // has no such file at all
  Jy::Config* first = cache.LoadConfig("gui_cfg.jyp|a.cfg", &files);
  // The cache is keyed by path alone. This load finds the existing entry, so the other file
  // system, which lacks the file, is never asked.
  Jy::Config* second = cache.LoadConfig("gui_cfg.jyp|a.cfg", &other);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  EXPECT_TRUE(other.asked.empty());
  // Two takes need two releases before the use count is back at zero.
  cache.ReleaseConfig(*first);
  cache.ReleaseConfig(*second);
}

TEST_F(LOMGUIConfigLoaderTest, FailedLoadsAreNotCached) {
  files.files["gui_cfg.jyp|bad.cfg"] = "A = {\n";
  struct Case {
    const char* path;
    std::int32_t code;
  };
  // A missing file and a parse error give different status codes. In both cases the out pointer
  // stays null, no entry is made, and LoadConfig gives null.
  for (const Case c : {Case{"gui_cfg.jyp|missing.cfg", cGUIConfigLoader::kMissing},
                       Case{"gui_cfg.jyp|bad.cfg", cGUIConfigLoader::kReportedProblems}}) {
    Jy::Config* out = nullptr;
    EXPECT_EQ(cache.TryLoadConfig(c.path, out, nullptr), c.code) << c.path;
    EXPECT_EQ(out, nullptr) << c.path;
    EXPECT_EQ(cache.FindCFG(c.path), -1) << c.path;
    EXPECT_EQ(cache.LoadConfig(c.path, nullptr), nullptr) << c.path;
  }
  // Mended: the next request reads the file again.
  files.files["gui_cfg.jyp|bad.cfg"] = "A = {}\n";
  // The corrected text now parses, which shows that the earlier failure was not remembered.
  Jy::Config* mended = cache.LoadConfig("gui_cfg.jyp|bad.cfg", nullptr);
  ASSERT_NE(mended, nullptr);
  cache.ReleaseConfig(*mended);
}

TEST_F(LOMGUIConfigLoaderTest, AReleaseWithoutATakeIsIgnoredAndLogged) {
  JyTest::LogCapture log(log_gui_config);
  Jy::Config* config = cache.LoadConfig("gui_cfg.jyp|a.cfg", nullptr);
  ASSERT_NE(config, nullptr);
  cache.ReleaseConfig(*config);
  // This second release finds a use count of 0. The count stays at 0 and a log line names the
  // path.
  cache.ReleaseConfig(*config);
  EXPECT_EQ(cache.GetUseCount(0), 0) << "never below zero";
  EXPECT_TRUE(log.Saw("gui_cfg.jyp|a.cfg released more often than it was taken"));
  cache.CloseCached(false);
  EXPECT_EQ(cache.GetEntryCount(), 0) << "so it is dropped like any other";

  // A config the cache never loaded matches no entry, so releasing it changes nothing.
  Jy::Config foreign;
  cache.ReleaseConfig(foreign);  // not the cache's: ignored
  EXPECT_EQ(cache.GetEntryCount(), 0);
}

TEST_F(LOMGUIConfigLoaderTest, ClosingKeepsHeldEntriesInOrderAndClosingAllFreesEverything) {
  files.files["gui_cfg.jyp|c.cfg"] = "C = 3\n";
  Jy::Config* a = cache.LoadConfig("gui_cfg.jyp|a.cfg", nullptr);
  Jy::Config* b = cache.LoadConfig("gui_cfg.jyp|b.cfg", nullptr);
  Jy::Config* c = cache.LoadConfig("gui_cfg.jyp|c.cfg", nullptr);
  ASSERT_TRUE(a != nullptr && b != nullptr && c != nullptr);
  // Only b is now unheld, so the non-forcing close removes b alone. c moves from index 2 to 1
  // while a keeps 0: the survivors keep their order.
  cache.ReleaseConfig(*b);
  cache.CloseCached(false);
  EXPECT_EQ(cache.FindCFG("gui_cfg.jyp|a.cfg"), 0);
  EXPECT_EQ(cache.FindCFG("gui_cfg.jyp|b.cfg"), -1);
  EXPECT_EQ(cache.FindCFG("gui_cfg.jyp|c.cfg"), 1);
  // The forcing close drops a and c even though both are still held.
  cache.CloseCached(true);
  EXPECT_EQ(cache.GetEntryCount(), 0);
}

TEST_F(LOMGUIConfigLoaderTest, TheLoaderThreadAndTheMainThreadUseItTogether) {
  // The loader thread builds menus while the main thread reads and closes.
  const char* const paths[] = {"gui_cfg.jyp|a.cfg", "gui_cfg.jyp|b.cfg"};
  const char* const keys[] = {"A", "B"};
  // Each pass loads one of two paths, checks that its key is present and releases it. On the main
  // thread it also closes unheld entries, so a close can race the other thread's load of the same
  // path.
  auto work = [&](bool closes, int& wrong) {
    for (int i = 0; i < 400; ++i) {
      const int which = i % 2;
      Jy::Config* config = cache.LoadConfig(paths[which], nullptr);
      if (config == nullptr || config->findConfigValue(keys[which]) == nullptr) ++wrong;
      if (config != nullptr) cache.ReleaseConfig(*config);
      if (closes) cache.CloseCached(false);
    }
  };
  int loaderWrong = 0;
  int mainWrong = 0;
  std::thread loader([&] { work(false, loaderWrong); });
  work(true, mainWrong);
  loader.join();
  EXPECT_EQ(loaderWrong, 0);
  EXPECT_EQ(mainWrong, 0);
  // Both threads released every take, so any entry still left must show a use count of 0, and the
  // last close empties the cache.
  for (std::int32_t i = 0; i < cache.GetEntryCount(); ++i) EXPECT_EQ(cache.GetUseCount(i), 0);
  cache.CloseCached(false);
  EXPECT_EQ(cache.GetEntryCount(), 0);
}

}  // namespace
