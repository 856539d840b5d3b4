#pragma once

// A test's own folder of server state folders, in memory where the machine
// has it: the store tests open hundreds of databases, and a disk's syncs at
// each close would cost seconds.

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace LocalServerTest {

class StateFolders : public ::testing::Test {
 public:
  // A state folder of its own, empty.
  std::string FreshState() {
    const std::string state = mFolder + "/state" + std::to_string(++mStates);
    std::filesystem::create_directories(state);
    return state;
  }

 protected:
  void SetUp() override {
    struct stat info {};
    std::string folder = ::stat("/dev/shm", &info) == 0 && S_ISDIR(info.st_mode) ? "/dev/shm" : "/tmp";
    folder += "/pinball-store-XXXXXX";
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    mFolder = folder;
  }
  void TearDown() override { std::filesystem::remove_all(mFolder); }

  std::string mFolder;
  int mStates = 0;
};

}  // namespace LocalServerTest
