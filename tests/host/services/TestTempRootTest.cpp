// The temporary root every test program runs in: what the program's tests
// write, the player's folders of the platform services included, stays in
// a root of its own that goes when the program ends.

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platformlib/system/PlatformServices.h"
#include "tests/support/ChildEnvironment.h"
#include "tests/support/TempRoot.h"

namespace {

bool inside(const std::string& path, const std::string& root) { return path.rfind(root + "/", 0) == 0; }

TEST(TestTempRoot, EveryFolderTheProgramUsesLiesInItsOwnRoot) {
  const std::string& root = TestSupport::tempRoot();
  ASSERT_FALSE(root.empty());
  EXPECT_NE(root.find("pinball-test-"), std::string::npos) << root;
  for (const char* name : {"TMPDIR", "TEST_TMPDIR", "HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                           "XDG_CONFIG_HOME", "XDG_STATE_HOME"}) {
    const char* value = std::getenv(name);
    ASSERT_NE(value, nullptr) << name;
    EXPECT_TRUE(inside(value, root)) << name << " = " << value;
  }
  EXPECT_TRUE(inside(::testing::TempDir(), root)) << ::testing::TempDir();
  EXPECT_TRUE(inside(std::filesystem::temp_directory_path().string(), root));
  // The services every test program starts with keep the player's files there.
  PlatformLib::PlatformServices& services = PlatformLib::platformServices();
  EXPECT_TRUE(inside(services.documentsPath(), root)) << services.documentsPath();
  EXPECT_TRUE(inside(services.libraryPath(), root)) << services.libraryPath();
  EXPECT_TRUE(inside(services.cachesPath(), root)) << services.cachesPath();
  const std::string folder = TestSupport::makeTempFolder("made_");
  EXPECT_TRUE(inside(folder, root)) << folder;
  EXPECT_TRUE(std::filesystem::is_directory(folder));
}

// Run by the next test in a program of its own: notes its root and leaves a
// file in each folder of the player's.
TEST(TestTempRoot, ChildNotesItsRoot) {
  const char* report = std::getenv("PINBALL_TEST_ROOT_REPORT");
  if (report == nullptr) GTEST_SKIP() << "run by TwoProgramsRunInTwoRootsEachGoneAtItsEnd";
  PlatformLib::PlatformServices& services = PlatformLib::platformServices();
  for (const std::string& folder : {services.documentsPath(), services.cachesPath(), ::testing::TempDir()})
    std::ofstream(folder + "/left_behind") << "x";
  std::ofstream(report) << TestSupport::tempRoot();
}

std::string runChild(const std::string& report) {
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  TestSupport::ChildEnvironment envp({"PINBALL_TEST_ROOT_REPORT=" + report});
  std::string filter = "--gtest_filter=TestTempRoot.ChildNotesItsRoot";
  std::string program = self;
  char* argv[] = {program.data(), filter.data(), nullptr};
  pid_t child = 0;
  if (posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, envp.get()) != 0) return "<no child>";
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return "<child failed>";
  std::ifstream in(report);
  std::string root;
  std::getline(in, root);
  return root;
}

TEST(TestTempRoot, TwoProgramsRunInTwoRootsEachGoneAtItsEnd) {
  const std::string first = runChild(::testing::TempDir() + "first");
  const std::string second = runChild(::testing::TempDir() + "second");
  ASSERT_EQ(first.rfind('/', 0), 0u) << first;
  ASSERT_EQ(second.rfind('/', 0), 0u) << second;
  EXPECT_NE(first, second);
  EXPECT_NE(first, TestSupport::tempRoot()) << "a root of its own, not the parent's";
  EXPECT_FALSE(std::filesystem::exists(first)) << first;
  EXPECT_FALSE(std::filesystem::exists(second)) << second;
  EXPECT_TRUE(std::filesystem::is_directory(TestSupport::tempRoot()));
}

}  // namespace
