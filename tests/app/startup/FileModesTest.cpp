// What the program writes under a fresh home (profile, caches, settings,
// logs) is the player's alone: files 0600, folders 0700.
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/startup/ProgramRun.h"

namespace {

namespace fs = std::filesystem;

using FileModes = ProgramRun::Fixture;

TEST_F(FileModes, EverythingAFirstRunWritesInAFreshHomeIsOwnerOnly) {
  ASSERT_EQ(ProgramRun::acceptTerms(dir_), 0);
  // The program's folders under the home's XDG folders (the GL driver
  // keeps its own shader cache beside them, as it sees fit).
  std::vector<std::string> seen;
  for (const char* top : {".local/share/pinball", ".cache/pinball", ".config/pinball", ".local/state/pinball"}) {
    const fs::path root = fs::path(dir_) / top;
    if (!fs::exists(root)) continue;
    std::vector<fs::path> paths{root};
    for (const auto& entry : fs::recursive_directory_iterator(root)) paths.push_back(entry.path());
    for (const fs::path& path : paths) {
      struct stat info {};
      ASSERT_EQ(::lstat(path.c_str(), &info), 0) << path;
      const unsigned mode = info.st_mode & 0777;
      seen.push_back(fs::relative(path, dir_).string());
      if (S_ISDIR(info.st_mode)) {
        EXPECT_EQ(mode, 0700u) << path;
      } else if (S_ISREG(info.st_mode)) {
        EXPECT_EQ(mode, 0600u) << path;
      }
    }
  }
  // The run wrote the player's files at all.
  std::string list;
  for (const std::string& name : seen) list += name + "\n";
  for (const char* name : {"profile.dat", "analytics.log", "GameStateCache.dat", "GameConfigCache_Last.dat"}) {
    EXPECT_NE(list.find(name), std::string::npos) << name << " is not among\n" << list;
  }
}

}  // namespace
