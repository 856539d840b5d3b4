#include "app/startup/AppDelegate.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "app/flow/GameFlow.h"
#include "app/shell/DisplayManager.h"
#include "app/startup/EngineStartup.h"
#include "app/startup/InitAppObject.h"
#include "jy/core/EngineClock.h"
#include "menu/GUIStarterObject.h"
#include "platformlib/core/Event.h"
#include "platformlib/process/ProcessManager.h"
#include "platformlib/system/System.h"

namespace {

using AppTest::CountingObject;
using AppTest::RecordingPlatform;
using Strings = std::vector<std::string>;

// Counts the calls of an event without arguments.
struct Counter {
  int count = 0;
  void onEvent() { ++count; }
};

class AppDelegateTest : public ::testing::Test {
 protected:
  // The process has been running for a second when it launches.
  Jy::ScopedVirtualClock clock{Jy::BigTime::fromSeconds(1)};

  void TearDown() override {
    if (delegate_) {
      EXPECT_TRUE(AppTest::settle(*delegate_));
    }
  }

  RecordingPlatform& makePlatform(int width = 32, int height = 48) {
    platform_ = std::make_unique<RecordingPlatform>(width, height);
    return *platform_;
  }

  AppDelegate& launch(RecordingPlatform& platform) {
    delegate_ = std::make_unique<AppDelegate>(platform);
    delegate_->didFinishLaunching();
    return *delegate_;
  }

  // A test state that is current, after the start-up and the starter.
  CountingObject* switchToCountingObject(AppDelegate& delegate) {
    AppTest::runUntilCurrent<cGUIStarterObject>(delegate);
    EXPECT_TRUE(AppTest::settle(delegate));
    gameFlow.changeTo(new CountingObject());
    return AppTest::runUntilCurrent<CountingObject>(delegate);
  }

  std::unique_ptr<RecordingPlatform> platform_;
  std::unique_ptr<AppDelegate> delegate_;
};

TEST_F(AppDelegateTest, LaunchStartsTheEngineBeforeTheAnalyticsTheLinkAndTheRegistrations) {
  RecordingPlatform& platform = makePlatform(32, 48);
  ASSERT_TRUE(platform.surface);
  AppDelegate& delegate = launch(platform);
  EXPECT_EQ(platform.calls, (Strings{"idle off", "idiom", "orientation", "size", "analytics", "link",
                                     "register 7", "advertising"}));
  EXPECT_TRUE(platform.engineUpAtAnalytics);
  EXPECT_TRUE(platform.linkAlive);
  EXPECT_EQ(displayManager.mWidth, 32);
  EXPECT_EQ(displayManager.mHeight, 48);
  EXPECT_EQ(displayManager.mDisplay->screenFrameBuffer, platform.surface->framebuffer());
  EXPECT_EQ(std::string(delegate.GetAdvertisingIdentifier().data, delegate.GetAdvertisingIdentifier().length),
            platform.advertisingIdentifier);
  EXPECT_FALSE(delegate.IsTabletDevice());
  EXPECT_EQ(delegate.GetNetworkType(), NetworkTypeNone);
  EXPECT_FALSE(delegate.HasActiveInternetConnection());
  // The start-up object is the change under way; nothing is current yet.
  EXPECT_TRUE(gameFlow.isChanging());
}

TEST_F(AppDelegateTest, WithoutAdvertisingTrackingTheIdentifierIsMinusOne) {
  RecordingPlatform& platform = makePlatform();
  platform.tracking = false;
  platform.tablet = true;
  AppDelegate& delegate = launch(platform);
  EXPECT_TRUE(delegate.GetAdvertisingIdentifier() == "-1");
  EXPECT_TRUE(delegate.IsTabletDevice());
}

TEST_F(AppDelegateTest, FrameTimeIsClampedBetweenTenAndFiftyMilliseconds) {
  RecordingPlatform& platform = makePlatform();
  AppDelegate& delegate = launch(platform);
  // The first tick measures from the engine's start, a second ago.
  delegate.tick();
  EXPECT_FLOAT_EQ(delegate.GetLastFrameTime(), 0.05f);
  struct Step {
    std::int64_t advanceMicroseconds;
    float expected;
  };
  const Step steps[] = {
      {5000, 0.01f},  {10000, 0.01f}, {16667, 0.016667f}, {30000, 0.03f},
      {50000, 0.05f}, {50001, 0.05f}, {2000000, 0.05f},   {0, 0.01f},
  };
  for (const Step& s : steps) {
    clock.advanceMicroseconds(s.advanceMicroseconds);
    delegate.tick();
    EXPECT_NEAR(delegate.GetLastFrameTime(), s.expected, 1e-5f) << s.advanceMicroseconds;
  }
  EXPECT_EQ(delegate.GetTickCount(), 1u + std::size(steps));
}

TEST_F(AppDelegateTest, TheFirstTickAndEveryRotationReReadOrientationAndSize) {
  RecordingPlatform& platform = makePlatform(32, 48);
  AppDelegate& delegate = launch(platform);
  platform.calls.clear();
  delegate.tick();
  // Whatever the orientation, the first tick reads it and resizes the display.
  EXPECT_EQ(platform.calls, (Strings{"orientation", "size"}));
  EXPECT_EQ(delegate.GetOrientation(), 1);
  EXPECT_FALSE(displayManager.mDisplay->sizeChanged);

  platform.calls.clear();
  clock.advanceMilliseconds(16);
  delegate.tick();
  EXPECT_EQ(platform.calls, Strings{});

  // The window becomes wider than high: landscape from the next tick on.
  ASSERT_TRUE(platform.resize(80, 40));
  delegate.didRotate();
  EXPECT_EQ(delegate.GetOrientation(), 1);
  clock.advanceMilliseconds(16);
  delegate.tick();
  EXPECT_EQ(platform.calls, (Strings{"orientation", "size"}));
  EXPECT_EQ(delegate.GetOrientation(), 0);
  EXPECT_EQ(delegate.GetOldOrientation(), 1);
  EXPECT_EQ(displayManager.mWidth, 80);
  EXPECT_EQ(displayManager.mHeight, 40);
  EXPECT_EQ(displayManager.mDisplay->width(), 80);
  EXPECT_EQ(displayManager.mDisplay->screenFrameBuffer, platform.surface->framebuffer());

  // With rotation switched off, a rotation is not acted upon.
  delegate.setRotate(false);
  EXPECT_FALSE(delegate.shouldAutorotate());
  ASSERT_TRUE(platform.resize(40, 80));
  delegate.didRotate();
  platform.calls.clear();
  delegate.tick();
  EXPECT_EQ(platform.calls, Strings{});
  EXPECT_EQ(delegate.GetOrientation(), 0);

  // A display whose size changed by itself is re-read as well.
  displayManager.mDisplay->sizeChanged = true;
  delegate.tick();
  EXPECT_EQ(platform.calls, (Strings{"orientation", "size"}));
  EXPECT_EQ(delegate.GetOrientation(), 1);
  EXPECT_FALSE(displayManager.mDisplay->sizeChanged);
}

TEST_F(AppDelegateTest, ALongFrameRunsTheSimulationTwiceAndTheRenderingOnce) {
  RecordingPlatform& platform = makePlatform();
  AppDelegate& delegate = launch(platform);
  CountingObject* object = switchToCountingObject(delegate);
  ASSERT_NE(object, nullptr);
  Counter updates;
  PlatformLib::EventHandler<void()> onUpdate(
      PlatformLib::gProcessManager, Jy::Delegate<void()>::create<Counter, &Counter::onEvent>(updates));

  struct Frame {
    std::int64_t microseconds;
    std::vector<float> passes;
  };
  const Frame frames[] = {
      {16667, {0.016667f}},      {25000, {0.025f}},          {25100, {0.01255f, 0.01255f}},
      {50000, {0.025f, 0.025f}}, {400000, {0.025f, 0.025f}},  // clamped to 0.05 first
      {2000, {0.01f}},                                        // raised to 0.01
  };
  for (const Frame& f : frames) {
    object->processTimes.clear();
    const int rendersBefore = object->renders, prerendersBefore = object->prerenders;
    const int updatesBefore = updates.count;
    clock.advanceMicroseconds(f.microseconds);
    delegate.tick();
    ASSERT_EQ(object->processTimes.size(), f.passes.size()) << f.microseconds;
    for (std::size_t i = 0; i < f.passes.size(); ++i) {
      EXPECT_NEAR(object->processTimes[i], f.passes[i], 1e-5f) << f.microseconds;
    }
    EXPECT_EQ(updates.count - updatesBefore, static_cast<int>(f.passes.size())) << f.microseconds;
    EXPECT_EQ(object->renders - rendersBefore, 1) << f.microseconds;
    EXPECT_EQ(object->prerenders - prerendersBefore, 1) << f.microseconds;
  }
}

TEST_F(AppDelegateTest, LifeCycleEventsPauseTheGameAndStopAndRestartTheLink) {
  RecordingPlatform& platform = makePlatform();
  AppDelegate& delegate = launch(platform);
  CountingObject* object = switchToCountingObject(delegate);
  ASSERT_NE(object, nullptr);
  Counter background, foreground;
  PlatformLib::System& system = *PlatformLib::System::Get();
  PlatformLib::EventHandler<void()> onBackground(
      system.OnBackground, Jy::Delegate<void()>::create<Counter, &Counter::onEvent>(background));
  PlatformLib::EventHandler<void()> onForeground(
      system.OnForeground, Jy::Delegate<void()>::create<Counter, &Counter::onEvent>(foreground));
  platform.calls.clear();

  delegate.applicationWillResignActive();
  EXPECT_EQ(object->pauses, 1);
  delegate.applicationDidEnterBackground();
  EXPECT_FALSE(delegate.HasDisplayLink());
  EXPECT_EQ(background.count, 1);
  // A second background has no link left to stop.
  delegate.applicationDidEnterBackground();
  EXPECT_EQ(background.count, 2);
  delegate.applicationWillEnterForeground();
  EXPECT_TRUE(delegate.HasDisplayLink());
  EXPECT_EQ(foreground.count, 1);
  delegate.applicationWillEnterForeground();
  EXPECT_EQ(foreground.count, 2);
  delegate.applicationDidBecomeActive();
  delegate.applicationWillTerminate();
  EXPECT_EQ(platform.calls, (Strings{"unlink", "link"}));
  EXPECT_EQ(object->pauses, 1);
}

TEST_F(AppDelegateTest, StartUpRunsOneStepPerFrameThenChangesToTheStarter) {
  RecordingPlatform& platform = makePlatform();
  AppDelegate& delegate = launch(platform);
  InitAppObject* init = AppTest::runUntilCurrent<InitAppObject>(delegate);
  ASSERT_NE(init, nullptr);
  // The frame that made it current ran its first step already.
  std::vector<std::int32_t> steps{init->GetStep()};
  while (steps.back() != InitAppObject::StepChangeGameFlow) {
    const std::int32_t ran = InitAppObject::StepsRunInProcess();
    clock.advanceMicroseconds(16667);
    delegate.tick();
    ASSERT_EQ(InitAppObject::StepsRunInProcess() - ran, 1);
    ASSERT_EQ(gameFlow.current(), init);
    steps.push_back(init->GetStep());
    ASSERT_LT(steps.size(), 20u);
  }
  EXPECT_EQ(steps, (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_FALSE(gameFlow.isChanging());
  // The ninth step asks for the starter.
  delegate.tick();
  EXPECT_TRUE(gameFlow.isChanging() || dynamic_cast<cGUIStarterObject*>(gameFlow.current()) != nullptr);
  cGUIStarterObject* starter = AppTest::runUntilCurrent<cGUIStarterObject>(delegate);
  ASSERT_NE(starter, nullptr);
  EXPECT_TRUE(starter->IsPostInitialized());
  EXPECT_EQ(cGUIStarterObject::Current(), starter);
  const std::uint64_t frames = starter->GetFrameCount();
  clock.advanceMilliseconds(50);
  delegate.tick();
  EXPECT_EQ(starter->GetFrameCount(), frames + 2);
}

}  // namespace
