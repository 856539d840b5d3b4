// The real program's start-up into the main menu reaches the application's
// side of it: the news page is offered and the ad display's flag is made
// from the profile and the platform's byte. The program runs in a child
// process, this test program started afresh (the engine starts once per
// process), watched after each frame.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/online/Net.h"
#include "app/startup/HostApp.h"
#include "app/views/ViewControllers.h"
#include "host/Options.h"
#include "jy/core/System.h"
#include "menu/GUIMainMenuObject.h"
#include "online/ZaruvidAVCHandler.h"

namespace {

constexpr const char* kFolderVariable = "PINBALL_MAIN_MENU_FOLDER";
// Past the starter's two seconds and the splash: the main menu is up.
constexpr std::uint64_t kFrames = 420;

// The child: runs the program to its main menu with the platform's byte
// set, and writes what it saw there. Never runs on its own.
TEST(MainMenuHooksRunChild, DISABLED_RunsToTheMainMenu) {
  const char* dir = std::getenv(kFolderVariable);
  ASSERT_NE(dir, nullptr);
  std::filesystem::current_path(std::filesystem::path(PINBALL_PROGRAM).parent_path());
  char program[] = "pinball";
  char* argv[] = {program, nullptr};
  Jy::initializeSystem(1, argv);
  net.mDisplayByte = 1;
  Host::Options options;
  options.headless = options.headlessByChoice = options.frameLimitGiven = true;
  options.frames = kFrames;
  options.width = 90;
  options.height = 160;
  bool menuSeen = false, pageSeen = false, flagSeen = false;
  const FrameObserver afterFrame = [&](std::uint64_t) {
    // Set once the main menu's state has post-initialised.
    if (cGUIMainMenuGameFlowObject::Current() == nullptr) return;
    menuSeen = true;
    pageSeen = getPromotionPage() != nullptr;
    flagSeen = gAVCHandler.GetFlag();
  };
  sRunSummary summary;
  std::string error;
  EXPECT_TRUE(runApplication(options, summary, error, afterFrame)) << error;
  Jy::shutdownSystem();
  std::ofstream(std::string(dir) + "/seen.txt") << menuSeen << pageSeen << flagSeen;
}

TEST(MainMenuHooksRun, TheMainMenuOffersTheNewsPageAndMakesTheAdFlagFromThePlatformsByte) {
  std::string pattern = ::testing::TempDir() + "pinball_menu_hooks_XXXXXX";
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::string dir = pattern;
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  std::vector<std::string> arguments = {self, "--gtest_filter=MainMenuHooksRunChild.*",
                                        "--gtest_also_run_disabled_tests"};
  std::vector<std::string> environment = {std::string(kFolderVariable) + "=" + dir, "HOME=" + dir,
                                          "XDG_DATA_HOME=" + dir + "/data", "XDG_CACHE_HOME=" + dir + "/cache",
                                          "XDG_CONFIG_HOME=" + dir + "/config",
                                          "XDG_STATE_HOME=" + dir + "/state"};
  for (const char* name :
       {"MESA_GLES_VERSION_OVERRIDE", "PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    if (const char* value = std::getenv(name)) environment.push_back(std::string(name) + "=" + value);
  }
  std::vector<char*> argv, envp;
  for (std::string& a : arguments) argv.push_back(a.data());
  for (std::string& e : environment) envp.push_back(e.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  std::fflush(nullptr);
  pid_t child = 0;
  ASSERT_EQ(posix_spawn(&child, self.c_str(), nullptr, nullptr, argv.data(), envp.data()), 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::string seen;
  std::ifstream(dir + "/seen.txt") >> seen;
  // The menu was reached, the page offered, and a new player's flag word
  // (bit 0 clear) turned over by the byte.
  EXPECT_EQ(seen, "111");
  std::filesystem::remove_all(dir);
}

}  // namespace
