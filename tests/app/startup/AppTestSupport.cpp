#include "AppTestSupport.h"

#include <thread>

#include "app/shell/Applet.h"

namespace AppTest {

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

namespace {

// The applet keeps an interned device identifier once the engine started;
// interned texts must go before the engine's string table does at exit.
class ReleaseInternedTexts : public ::testing::Environment {
 public:
  void TearDown() override { gApplet.mDeviceIdentifier = Jy::IString(); }
};

const ::testing::Environment* const releaseInternedTexts =
    ::testing::AddGlobalTestEnvironment(new ReleaseInternedTexts);

}  // namespace
