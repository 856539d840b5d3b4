#include "AppTestSupport.h"

#include <thread>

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
