#pragma once

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/startup/AppDelegate.h"
#include "host/HeadlessSurface.h"
#include "host/Lifecycle.h"
#include "shell/GameFlow.h"
#include "tests/support/FakePlatformServices.h"
#include "tests/support/GlTestSupport.h"

namespace AppTest {

// A platform over an off-screen surface that writes down what the delegate
// asks of it. The surface's size (and so its orientation) can be changed as
// a window's would.
class RecordingPlatform : public cAppPlatform {
 public:
  std::vector<std::string> calls;
  std::unique_ptr<Host::HeadlessSurface> surface;
  bool tablet = false;
  bool tracking = true;
  std::string advertisingIdentifier = "6D92078A-8246-4BA4-AE5B-76104861E7DC";
  bool linkAlive = false;
  // Filled when the analytics start: what the engine start-up had done by then.
  bool engineUpAtAnalytics = false;

  // The surface is the engine's window while the platform lives.
  HostTest::InstalledWindow window{nullptr};

  explicit RecordingPlatform(int width = 32, int height = 48)
      : surface(HostTest::makeCurrentHeadless(width, height)) {
    Jy::gWindow = surface.get();
  }

  bool resize(int width, int height) { return surface && surface->resize(width, height); }

  void GetDrawableSize(std::int32_t& width, std::int32_t& height) override {
    calls.push_back("size");
    width = surface ? surface->drawableWidth() : 0;
    height = surface ? surface->drawableHeight() : 0;
  }
  std::int32_t GetInterfaceOrientation() override {
    calls.push_back("orientation");
    return surface ? Host::orientationForSize(surface->drawableWidth(), surface->drawableHeight()) : 1;
  }
  void CreateDisplayLink() override {
    calls.push_back("link");
    linkAlive = true;
  }
  void InvalidateDisplayLink() override {
    calls.push_back("unlink");
    linkAlive = false;
  }
  void Present() override {
    if (surface) surface->present();
  }
  bool IsTablet() override {
    calls.push_back("idiom");
    return tablet;
  }
  void DisableIdleTimer() override { calls.push_back("idle off"); }
  void SetBadgeNumber(std::int32_t number) override { calls.push_back("badge " + std::to_string(number)); }
  void CancelLocalNotifications() override { calls.push_back("cancel local"); }
  void RegisterForRemoteNotifications(std::uint32_t types) override {
    calls.push_back("register " + std::to_string(types));
  }
  bool GetAdvertisingIdentifier(Jy::String& out) override {
    calls.push_back("advertising");
    if (!tracking) return false;
    out = advertisingIdentifier.c_str();
    return true;
  }
  void StartAnalytics() override {
    calls.push_back("analytics");
    engineUpAtAnalytics = gameFlow.isChanging() && displayManager.mDisplay != nullptr;
  }
};

// A game state that counts what the frame asks of it.
struct CountingObject : GameFlowObject {
  std::vector<float> processTimes;
  int renders = 0;
  int prerenders = 0;
  int pauses = 0;
  int resolutionChanges = 0;
  std::int32_t addTo(Jy::LoadRepository&) override { return 0; }
  void initialize(Jy::UploadRepository&) override {}
  void postInitialize() override {}
  void destroy() override {}
  void process(float dt) override { processTimes.push_back(dt); }
  void prerender() override { ++prerenders; }
  void render() override { ++renders; }
  void onPauseRequest() override { ++pauses; }
  void onResolutionChanged() override { ++resolutionChanges; }
};

// The platform services the test program runs with (folders in a
// temporary folder; other audio and the rest as the test sets them).
FakePlatformServices& services();

// Runs frames until the game flow has no change under way (bounded: the
// loader thread works in real time, the frames cost little).
bool settle(AppDelegate& delegate, int maxFrames = 200000);

// Runs frames until the current game-flow object is of type T and no other
// change is under way (a state left by an earlier test may still be
// current while the new one loads), or fails.
template <class T>
T* runUntilCurrent(AppDelegate& delegate, int maxFrames = 200000) {
  for (int i = 0; i < maxFrames; ++i) {
    if (T* object = dynamic_cast<T*>(gameFlow.current()); object != nullptr && !gameFlow.isChanging()) {
      return object;
    }
    delegate.tick();
    std::this_thread::yield();
  }
  ADD_FAILURE() << "the expected game state never became current";
  return nullptr;
}

}  // namespace AppTest
