#include "AppTestSupport.h"

#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "shell/Applet.h"

namespace {

// The engine starts with platform services whose folders lie in a
// temporary folder of the test program, so nothing it saves reaches the
// user's own. At the end the applet's interned device identifier goes
// before the engine's string table does at exit.
class AppEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "pinball_app_XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    for (const char* sub : {"/Documents", "/Library", "/Caches"})
      ASSERT_EQ(mkdir((root_ + sub).c_str(), 0700), 0);
    services.documents = root_ + "/Documents";
    services.library = root_ + "/Library";
    services.caches = root_ + "/Caches";
    previous_ = PlatformLib::installPlatformServices(&services);
  }
  void TearDown() override {
    gApplet.mDeviceIdentifier = Jy::IString();
    PlatformLib::installPlatformServices(previous_);
    const std::string command = "rm -rf '" + root_ + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
  }

  AppTest::FakePlatformServices services;

 private:
  std::string root_;
  PlatformLib::PlatformServices* previous_ = nullptr;
};

AppEnvironment* const appEnvironment =
    static_cast<AppEnvironment*>(::testing::AddGlobalTestEnvironment(new AppEnvironment));

}  // namespace

namespace AppTest {

FakePlatformServices& services() { return appEnvironment->services; }

bool settle(AppDelegate& delegate, int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    if (!gameFlow.isChanging()) return true;
    delegate.tick();
    // Let the loader thread run; no time passes on the engine clock.
    std::this_thread::yield();
  }
  return !gameFlow.isChanging();
}

}  // namespace AppTest
