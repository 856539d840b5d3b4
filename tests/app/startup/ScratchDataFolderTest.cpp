/*
 * Tests ScratchDataFolder: make() creates a folder under TMPDIR, with data and caches folders, all
 * owner-only. The folder goes away, with everything in it, when the object's scope ends.
 * TemporaryFolderVariable sets TMPDIR for a scope, so each ScratchDataFolder is made while it is
 * alive.
 */
#include "app/startup/ScratchDataFolder.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/app/startup/ProgramRun.h"

namespace fs = std::filesystem;

namespace {

// TMPDIR for the test's time, then as it was.
class TemporaryFolderVariable {
 public:
  // had_ tells an unset TMPDIR apart from one set to an empty string, so the destructor can unset
  // it again rather than set it to "".
  explicit TemporaryFolderVariable(const std::string& value) {
    if (const char* old = std::getenv("TMPDIR")) {
      old_ = old;
      had_ = true;
    }
    setenv("TMPDIR", value.c_str(), 1);
  }
  ~TemporaryFolderVariable() {
    if (had_)
      setenv("TMPDIR", old_.c_str(), 1);
    else
      unsetenv("TMPDIR");
  }

 private:
  std::string old_;
  bool had_ = false;
};

class ScratchDataFolderTest : public ProgramRun::Fixture {};

TEST_F(ScratchDataFolderTest, IsMadeOwnerOnlyUnderTheTemporaryFolderAndGoesWithEverythingInIt) {
  std::string path;
  {
    // The trailing slash must not reach the path: its parent is still compared with dir_ itself.
    TemporaryFolderVariable tmp(dir_ + "/");
    ScratchDataFolder scratch;
    std::string error;
    ASSERT_TRUE(scratch.make(error)) << error;
    path = scratch.path();
    EXPECT_EQ(fs::path(path).parent_path(), fs::path(dir_));
    for (const std::string& folder : {path, scratch.data(), scratch.caches()}) {
      struct stat status {};
      ASSERT_EQ(stat(folder.c_str(), &status), 0) << folder;
      EXPECT_TRUE(S_ISDIR(status.st_mode)) << folder;
      // Only the permission bits are compared, and 0700 means the owner alone may read, write or
      // enter.
      EXPECT_EQ(status.st_mode & 0777, 0700u) << folder;
    }
    // The folders are filled with a nested file so the check after the scope shows everything
    // inside was removed, not just an empty folder.
    fs::create_directories(scratch.data() + "/Documents");
    std::ofstream(scratch.data() + "/Documents/profile") << "kept until the run ends";
  }
  EXPECT_FALSE(fs::exists(path));
}

TEST_F(ScratchDataFolderTest, ATemporaryFolderThatCannotHoldItSaysWhy) {
  // Relative folders are not taken: /tmp is.
  {
    TemporaryFolderVariable tmp("relative/folder");
    ScratchDataFolder scratch;
    std::string error;
    ASSERT_TRUE(scratch.make(error)) << error;
    EXPECT_EQ(scratch.path().rfind("/tmp/pinball-replay-", 0), 0u) << scratch.path();
  }
  // A TMPDIR that does not exist makes make() fail, naming the attempted path in the error and
  // leaving path() empty.
  TemporaryFolderVariable tmp(dir_ + "/none");
  ScratchDataFolder scratch;
  std::string error;
  EXPECT_FALSE(scratch.make(error));
  EXPECT_NE(error.find("cannot make a fresh data folder for the replay (" + dir_ + "/none/pinball-replay-"),
            std::string::npos)
      << error;
  EXPECT_TRUE(scratch.path().empty());
}

}  // namespace
