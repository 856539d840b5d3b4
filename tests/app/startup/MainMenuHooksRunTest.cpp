// The real program's start-up into the main menu reaches the application's
// side of it: the news page is offered and the ad display's flag is made
// from the profile and the platform's byte. The program runs in a child
// process, this test program started afresh (the engine starts once per
// process), watched after each frame.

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
#include "tests/app/startup/SelfChild.h"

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
  EXPECT_TRUE(ProgramRun::runSelfChild("MainMenuHooksRunChild.*", dir, {std::string(kFolderVariable) + "=" + dir}));
  std::string seen;
  std::ifstream(dir + "/seen.txt") >> seen;
  // The menu was reached, the page offered, and a new player's flag word
  // (bit 0 clear) turned over by the byte.
  EXPECT_EQ(seen, "111");
  std::filesystem::remove_all(dir);
}

}  // namespace
