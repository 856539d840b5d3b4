/*
 * Tests the application delegate that starts the engine and drives it each frame, over a
 * RecordingPlatform that logs the platform calls and owns the drawing surface. The fixture runs a
 * virtual clock that starts at one second, makes the platform, and launches the delegate through
 * didFinishLaunching; tests then advance the clock and call tick to run frames. TearDown waits for
 * the delegate to settle, then releases the game flow states and, when the surface can be made
 * current, the display graphics. The tests cover launch order, engine start, frame timing and
 * passes, orientation, life-cycle events, music gain, notifications, the start-up steps and the
 * network type.
 */
#include "app/startup/AppDelegate.h"
#include "app/startup/LayerHooks.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "app/startup/EngineStartup.h"
#include "app/startup/HostApp.h"
#include "app/startup/InitAppObject.h"
#include "content/PushNotificationManager.h"
#include "content/UserProfile.h"
#include "gui/ClassRTI.h"
#include "gui/GUI.h"
#include "gui/SQVM.h"
#include "jy/core/EngineClock.h"
#include "menu/GUIStarterObject.h"
#include "menu/GUIUserPrompt.h"
#include "platformlib/core/Event.h"
#include "platformlib/process/Online.h"
#include "platformlib/process/ProcessManager.h"
#include "platformlib/system/System.h"
#include "rvn/RVNInterface.h"
#include "shell/Applet.h"
#include "shell/DisplayManager.h"
#include "shell/GameFlow.h"
#include "shell/StringTable.h"
#include "sound/SfxManager.h"
#include "table/Controller.h"
#include "telemetry/AppEvents.h"
#include "telemetry/MetricSystem.h"
#include "telemetry/TelemetryStates.h"
#include "vornix/VXInterface.h"

namespace {

// A run-time class of the test program, to see what the engine start did to
// the registered classes.
class cStartupProbe {
  RTI_DECLARE_ROOT_CLASS(cStartupProbe)

 public:
  virtual ~cStartupProbe() = default;
  // Exposed as the Level property so a test can see that filling the registry reached this class.
  std::int32_t mLevel = 0;
};

RTI_DEFINE_CLASS(cStartupProbe)
void cStartupProbe::InitClass(cClassRTIBase* rti, cStartupProbe*) {
  RTI_ADD_PROPERTY(rti, cStartupProbe, "Level", mLevel);
}

using AppTest::CountingObject;
using AppTest::RecordingPlatform;
using Strings = std::vector<std::string>;

// Counts the calls of an event without arguments.
struct Counter {
  int count = 0;
  void onEvent() { ++count; }
};

// Writes down the application events of some classes, with the text
// property a test names.
struct EventLog {
  Strings events;
  // Also written here when set, to order events among other calls.
  Strings* alsoTo = nullptr;
  // Writes the event's class name, then a space and the ErrorMessage text when the class has that
  // property, for example "cPushNotificationTokenReceiveFailedEvent no network".
  void onEvent(cObjectPtr handle) {
    std::string line(handle.mClass->GetName().data, handle.mClass->GetName().length);
    if (auto* property = AsRTIValueProperty<Jy::String>(handle.GetProperty("ErrorMessage"))) {
      const Jy::String value = property->GetProperty(handle);
      line += ' ';
      line.append(value.data, static_cast<std::size_t>(value.length));
    }
    events.push_back(line);
    if (alsoTo != nullptr) alsoTo->push_back(line);
  }
  // Each handler is kept by unique_ptr so it keeps its address when the vector grows, and stays
  // subscribed as long as this log.
  void listen(tEventEmitterRTIClass& cls) {
    handlers.push_back(std::make_unique<tEventEmitterRTIClass::HandlerType>(
        cls.mEvent, Jy::Delegate<void(cObjectPtr)>::create<EventLog, &EventLog::onEvent>(*this)));
  }
  std::vector<std::unique_ptr<tEventEmitterRTIClass::HandlerType>> handlers;
};

// Writes notification commands down.
struct CommandLog : cPushCommandReceiver {
  Strings calls;
  void TableReleased(const Jy::String&, std::int32_t, std::int32_t, const Jy::String&,
                     const Jy::String&) override {
    calls.push_back("TableReleased");
  }
  void TexturedInform(const Jy::String&, const Jy::String&, std::int32_t) override {
    calls.push_back("TexturedInform");
  }
  void OpenURL(const Jy::String&, const Jy::String&, const Jy::String&) override {
    calls.push_back("OpenURL");
  }
  void Inform(const Jy::String& id, const Jy::String& a) override {
    // Only Inform records its arguments, as "Inform <id> <text>".
    calls.push_back("Inform " + std::string(id.data, id.length) + " " + std::string(a.data, a.length));
  }
  void MultiTableReleased(const Jy::String&, const Jy::String&, const Jy::String*, std::int32_t) override {
    calls.push_back("MultiTableReleased");
  }
  void ShowBundle(const Jy::String&, const Jy::String&) override { calls.push_back("ShowBundle"); }
  void StartSkillzGame(const Jy::String&) override { calls.push_back("StartSkillzGame"); }
  void SetStartWithNotification(bool start) override { calls.push_back(start ? "start yes" : "start no"); }
};

// The identifier id9 and the text after the semicolon, Hello, are what the launch test expects to
// reach Inform.
sPushPayload informPayload() {
  sPushPayload payload;
  payload.hasAps = true;
  payload.alert = "New!";
  payload.command = "InformCommand;Hello";
  payload.identifier = "id9";
  return payload;
}

class AppDelegateTest : public ::testing::Test {
 protected:
  // The process has been running for a second when it launches.
  Jy::ScopedVirtualClock clock{Jy::BigTime::fromSeconds(1)};

  void TearDown() override {
    if (delegate_) {
      // settle must succeed, so no started work is left to run after the test.
      EXPECT_TRUE(AppTest::settle(*delegate_));
    }
    // The states and the graphics objects go while what they use is there,
    // not at exit.
    gameFlow.release();
    if (platform_ && platform_->surface && platform_->surface->makeCurrent()) releaseDisplayGraphics();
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
    // The counting state records simulation passes, renders, prerenders and pauses for the later
    // checks.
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
  // The analytics call comes after orientation and size are read and before the link;
  // engineUpAtAnalytics shows the engine was already started by then.
  EXPECT_EQ(platform.calls, (Strings{"idle off", "idiom", "orientation", "size", "analytics", "link",
                                     "register 7", "advertising"}));
  EXPECT_TRUE(platform.engineUpAtAnalytics);
  EXPECT_TRUE(platform.linkAlive);
  EXPECT_EQ(displayManager.mWidth, 32);
  EXPECT_EQ(displayManager.mHeight, 48);
  // The surface is the view of the engine's display.
  EXPECT_EQ(platform.surface->display(), displayManager.mDisplay.get());
  EXPECT_EQ(std::string(delegate.GetAdvertisingIdentifier().data, delegate.GetAdvertisingIdentifier().length),
            platform.advertisingIdentifier);
  EXPECT_FALSE(delegate.IsTabletDevice());
  // No network type has been read yet, so the delegate reports none and no connection.
  EXPECT_EQ(delegate.GetNetworkType(), NetworkTypeNone);
  EXPECT_FALSE(delegate.HasActiveInternetConnection());
  // The start-up object is the change under way; nothing is current yet.
  EXPECT_TRUE(gameFlow.isChanging());
}

TEST_F(AppDelegateTest, TheEngineStartMakesTheScriptingHostAndFillsTheRunTimeClassesAfterOpeningTheVM) {
  RecordingPlatform& platform = makePlatform();
  launch(platform);
  EXPECT_TRUE(gSQVM.IsOpen());
  EXPECT_TRUE(cClassRTIRegistry::GetInstance()->IsInitialized());
  const cClassRTIBase& probe = cStartupProbe::s_ClassRTI;
  EXPECT_TRUE(probe.IsInitialized());
  EXPECT_NE(probe.GetProperty("Level"), nullptr);
  // A script class exists only when the VM was open before the registry
  // filled its classes.
  EXPECT_FALSE(probe.GetScriptClass().IsNull());
  EXPECT_TRUE(sfxManager.isInitialized());
  // The table-scripting framework's host is the game's.
  EXPECT_NE(dynamic_cast<RVNInterface*>(VXInterface::m_Instance), nullptr);
}

TEST_F(AppDelegateTest, WithoutAdvertisingTrackingTheIdentifierIsMinusOne) {
  RecordingPlatform& platform = makePlatform();
  platform.tracking = false;
  platform.tablet = true;
  AppDelegate& delegate = launch(platform);
  // With tracking off the identifier is the text -1.
  EXPECT_TRUE(delegate.GetAdvertisingIdentifier() == "-1");
  EXPECT_TRUE(delegate.IsTabletDevice());
}

TEST_F(AppDelegateTest, FrameTimeIsClampedBetweenTenAndFiftyMilliseconds) {
  RecordingPlatform& platform = makePlatform();
  AppDelegate& delegate = launch(platform);
  // The first tick measures from the engine's start, a second ago.
  delegate.tick();
  // The one second since the engine start is clamped to 0.05 s.
  EXPECT_FLOAT_EQ(delegate.GetLastFrameTime(), 0.05f);
  struct Step {
    std::int64_t advanceMicroseconds;
    float expected;
  };
  // Each step adds its time and ticks: 5 ms rises to 0.01, 16.667 ms passes unchanged, 50.001 ms
  // and 2 s fall to 0.05, and no time at all gives 0.01.
  const Step steps[] = {
      {5000, 0.01f},  {10000, 0.01f}, {16667, 0.016667f}, {30000, 0.03f},
      {50000, 0.05f}, {50001, 0.05f}, {2000000, 0.05f},   {0, 0.01f},
  };
  for (const Step& s : steps) {
    clock.advanceMicroseconds(s.advanceMicroseconds);
    delegate.tick();
    EXPECT_NEAR(delegate.GetLastFrameTime(), s.expected, 1e-5f) << s.advanceMicroseconds;
  }
  // One launch tick plus eight steps makes nine ticks.
  EXPECT_EQ(delegate.GetTickCount(), 1u + std::size(steps));
  // Every frame ends in one present, through the graphics context's view.
  EXPECT_EQ(platform.surface->presentCount(), delegate.GetTickCount());
}

TEST_F(AppDelegateTest, TheFirstTickAndEveryRotationReReadOrientationAndSize) {
  RecordingPlatform& platform = makePlatform(32, 48);
  AppDelegate& delegate = launch(platform);
  platform.calls.clear();
  delegate.tick();
  // Whatever the orientation, the first tick reads it and resizes the display.
  EXPECT_EQ(platform.calls, (Strings{"orientation", "size"}));
  // A 32 by 48 surface is taller than wide, orientation 1.
  EXPECT_EQ(delegate.GetOrientation(), 1);
  EXPECT_FALSE(displayManager.mDisplay->resized);

  platform.calls.clear();
  clock.advanceMilliseconds(16);
  delegate.tick();
  // Without a rotation or resize the tick reads neither orientation nor size.
  EXPECT_EQ(platform.calls, Strings{});

  // The window becomes wider than high: landscape from the next tick on.
  ASSERT_TRUE(platform.resize(80, 40));
  delegate.didRotate();
  // didRotate only marks the change; the orientation is read at the next tick.
  EXPECT_EQ(delegate.GetOrientation(), 1);
  clock.advanceMilliseconds(16);
  delegate.tick();
  EXPECT_EQ(platform.calls, (Strings{"orientation", "size"}));
  EXPECT_EQ(delegate.GetOrientation(), 0);
  EXPECT_EQ(delegate.GetOldOrientation(), 1);
  EXPECT_EQ(displayManager.mWidth, 80);
  EXPECT_EQ(displayManager.mHeight, 40);
  EXPECT_EQ(displayManager.mDisplay->width(), 80);
  EXPECT_FALSE(displayManager.mDisplay->resized);

  // With rotation switched off, a rotation is not acted upon.
  delegate.setRotate(false);
  EXPECT_FALSE(delegate.shouldAutorotate());
  delegate.didRotate();
  platform.calls.clear();
  delegate.tick();
  EXPECT_EQ(platform.calls, Strings{});
  EXPECT_EQ(delegate.GetOrientation(), 0);

  // A surface rebuilt at another size marks the display resized, and that
  // is re-read whatever the rotation setting.
  ASSERT_TRUE(platform.resize(40, 80));
  EXPECT_TRUE(displayManager.mDisplay->resized);
  delegate.tick();
  EXPECT_EQ(platform.calls, (Strings{"orientation", "size"}));
  EXPECT_EQ(delegate.GetOrientation(), 1);
  EXPECT_EQ(displayManager.mDisplay->height(), 80);
  EXPECT_FALSE(displayManager.mDisplay->resized);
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
  // The clamped frame time decides the passes: up to 25 ms runs one pass, more is split into two
  // equal halves, so 25.1 ms gives two passes of 12.55 ms and 400 ms, clamped to 50 ms, gives two
  // of 25 ms.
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
    // The process manager updates once per simulation pass, while render and prerender run once
    // per tick.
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
  EventLog sessions;
  sessions.listen(cSessionBeginEvent::s_ClassRTI);
  sessions.listen(cSessionEndEvent::s_ClassRTI);
  PlatformLib::System& system = *PlatformLib::System::Get();
  PlatformLib::EventHandler<void()> onBackground(
      system.OnBackground, Jy::Delegate<void()>::create<Counter, &Counter::onEvent>(background));
  PlatformLib::EventHandler<void()> onForeground(
      system.OnForeground, Jy::Delegate<void()>::create<Counter, &Counter::onEvent>(foreground));
  platform.calls.clear();
  sessions.alsoTo = &platform.calls;

  delegate.applicationWillResignActive();
  // Resigning active pauses the state once; none of the later events pauses it again.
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
  // Each session event comes before the display link is touched.
  EXPECT_EQ(platform.calls, (Strings{"cSessionEndEvent", "unlink", "cSessionEndEvent", "cSessionBeginEvent",
                                     "link", "cSessionBeginEvent", "cSessionEndEvent"}));
  EXPECT_EQ(object->pauses, 1);
  // Resigning active is no end of a play period; background and
  // termination are.
  EXPECT_EQ(sessions.events, (Strings{"cSessionEndEvent", "cSessionEndEvent", "cSessionBeginEvent",
                                      "cSessionBeginEvent", "cSessionEndEvent"}));
}

TEST_F(AppDelegateTest, TheFrameSetsTheMusicGainTarget) {
  RecordingPlatform& platform = makePlatform();
  AppDelegate& delegate = launch(platform);
  delegate.tick();
  AppTest::services().otherAudio = true;
  clock.advanceMilliseconds(40);
  delegate.tick();
  // While other audio plays the music fades towards 0 at speed 0.5; once it stops the target is
  // back to 1.
  EXPECT_FLOAT_EQ(sfxManager.musicFadeTarget, 0.0f);
  EXPECT_FLOAT_EQ(sfxManager.musicFadeSpeed, 0.5f);
  AppTest::services().otherAudio = false;
  clock.advanceMilliseconds(20);
  delegate.tick();
  EXPECT_FLOAT_EQ(sfxManager.musicFadeTarget, 1.0f);
  EXPECT_FALSE(displayManager.mGlowEnabled);
  EXPECT_FALSE(displayManager.mHalfSizeEnabled);
}

TEST_F(AppDelegateTest, RemoteNotificationTokensAndFailuresAreReported) {
  RecordingPlatform& platform = makePlatform();
  AppDelegate& delegate = launch(platform);
  EventLog failures;
  failures.listen(cPushNotificationTokenReceiveFailedEvent::s_ClassRTI);
  // Spaces inside the token are removed and the angle brackets kept.
  delegate.didRegisterForRemoteNotifications("<1a2b 3c4d 5e6f>");
  EXPECT_TRUE(delegate.getDeviceToken() == "<1a2b3c4d5e6f>");
  EXPECT_EQ(failures.events, Strings{});
  // The profile's telemetry copy asks the current delegate for the token.
  EXPECT_EQ(AppDelegate::GetCurrent(), &delegate);
  sProfileMetricSettings settings;
  readProfileMetricSettings(settings);
  EXPECT_TRUE(settings.deviceToken == "<1a2b3c4d5e6f>");
  // A token of spaces only leaves the stored token empty and is reported as a failure with
  // REGISTER_SUCCESS_BUT_NO_TOKEN.
  delegate.didRegisterForRemoteNotifications("   ");
  EXPECT_EQ(delegate.getDeviceToken().length, 0);
  delegate.didFailToRegisterForRemoteNotifications("no network");
  // An empty error text is reported as NO_ERROR_MESSAGE.
  delegate.didFailToRegisterForRemoteNotifications(Jy::PureString());
  EXPECT_EQ(failures.events,
            (Strings{"cPushNotificationTokenReceiveFailedEvent REGISTER_SUCCESS_BUT_NO_TOKEN",
                     "cPushNotificationTokenReceiveFailedEvent no network",
                     "cPushNotificationTokenReceiveFailedEvent NO_ERROR_MESSAGE"}));
}

TEST_F(AppDelegateTest, ALaunchByNotificationHandsItsCommandOverAsAStart) {
  RecordingPlatform& platform = makePlatform();
  CommandLog commands;
  // The receiver is set before launching so the launch payload reaches it.
  delegate_ = std::make_unique<AppDelegate>(platform);
  delegate_->SetPushReceiver(&commands);
  const sPushPayload payload = informPayload();
  delegate_->didFinishLaunching(&payload);
  EXPECT_EQ(commands.calls, (Strings{"Inform id9 Hello", "start yes"}));
  // Handling the launch notification ends the launch calls by setting the badge to 0 and
  // cancelling local notifications.
  const Strings tail(platform.calls.end() - 2, platform.calls.end());
  EXPECT_EQ(tail, (Strings{"badge 0", "cancel local"}));

  // While running: not a start; a payload without "aps" only clears the badge.
  commands.calls.clear();
  platform.calls.clear();
  delegate_->didReceiveRemoteNotification(payload);
  sPushPayload noAps = payload;
  noAps.hasAps = false;
  delegate_->didReceiveRemoteNotification(noAps);
  // A null payload still gives a badge and cancel pair, the third in the list below.
  delegate_->ProcessPushNotification(nullptr, true);
  EXPECT_EQ(commands.calls, (Strings{"Inform id9 Hello", "start no"}));
  EXPECT_EQ(platform.calls,
            (Strings{"badge 0", "cancel local", "badge 0", "cancel local", "badge 0", "cancel local"}));
  // A local notification ends with the badge set to 0.
  delegate_->didReceiveLocalNotification();
  EXPECT_EQ(platform.calls.back(), "badge 0");
}

TEST_F(AppDelegateTest, NotificationCommandsReachTheNotificationManagerByDefault) {
  RecordingPlatform& platform = makePlatform();
  AppDelegate& delegate = launch(platform);
  // With no receiver set, the flag passed to ProcessPushNotification reaches the notification
  // manager's start-with-notification setting.
  cJXPushNotificationManager::Get()->SetStartWithNotification(false);
  const sPushPayload payload = informPayload();
  delegate.ProcessPushNotification(&payload, true);
  EXPECT_TRUE(cJXPushNotificationManager::Get()->IsStartWithNotification());
  delegate.ProcessPushNotification(&payload, false);
  EXPECT_FALSE(cJXPushNotificationManager::Get()->IsStartWithNotification());
}

TEST_F(AppDelegateTest, StartUpRunsOneStepPerFrameThenChangesToTheStarter) {
  RecordingPlatform& platform = makePlatform();
  AppDelegate& delegate = launch(platform);
  InitAppObject* init = AppTest::runUntilCurrent<InitAppObject>(delegate);
  ASSERT_NE(init, nullptr);
  // The frames that made it current ran its first steps already.
  const std::int32_t first = init->GetStep();
  ASSERT_GE(first, 1);
  ASSERT_LE(first, 2);
  std::vector<std::int32_t> steps{first};
  // Each tick must run exactly one start-up step, with the start-up object still current, until
  // StepChangeGameFlow; more than 20 steps fails the test.
  while (steps.back() != InitAppObject::StepChangeGameFlow) {
    const std::int32_t ran = InitAppObject::StepsRunInProcess();
    clock.advanceMicroseconds(16667);
    delegate.tick();
    ASSERT_EQ(InitAppObject::StepsRunInProcess() - ran, 1);
    ASSERT_EQ(gameFlow.current(), init);
    steps.push_back(init->GetStep());
    ASSERT_LT(steps.size(), 20u);
  }
  std::vector<std::int32_t> expected;
  for (std::int32_t step = first; step <= InitAppObject::StepChangeGameFlow; ++step) expected.push_back(step);
  EXPECT_EQ(steps, expected);
  EXPECT_FALSE(gameFlow.isChanging());
  // The ninth step asks for the starter.
  delegate.tick();
  EXPECT_TRUE(gameFlow.isChanging() || dynamic_cast<cGUIStarterObject*>(gameFlow.current()) != nullptr);
  cGUIStarterObject* starter = AppTest::runUntilCurrent<cGUIStarterObject>(delegate);
  ASSERT_NE(starter, nullptr);
  EXPECT_TRUE(starter->IsPostInitialized());
  EXPECT_EQ(cGUIStarterObject::Current(), starter);
  // What the steps set up on the way.
  EXPECT_TRUE(GUI::gGUI.IsInitialized());
  EXPECT_TRUE(userProfile.IsInitialised());
  EXPECT_EQ(controller.gamepadIndex, 0);
  bool soundPath = false;
  for (std::int32_t i = 0; i < sfxManager.searchPaths().count; ++i) {
    soundPath = soundPath || sfxManager.searchPaths().items[i] == "sfx.jyp|";
  }
  EXPECT_TRUE(soundPath);
  EXPECT_TRUE(PlatformLib::GameServerTelemetryStates::StateLanguage()->Get() == gApplet.GetLanguage());
  EXPECT_EQ(gApplet.mGameDataPath.length, 0);
  EXPECT_EQ(GetUserPromptPresenter(), &gGUIUserPromptPresenter);
  // SetTextLookup returns the previous lookup, so it is read by setting null and put back at once.
  const cMetricEventListener::TextLookup lookup = cMetricEventListener::SetTextLookup(nullptr);
  cMetricEventListener::SetTextLookup(lookup);
  EXPECT_EQ(lookup, &localisedUtf8);
  const std::uint64_t frames = starter->GetFrameCount();
  clock.advanceMilliseconds(50);
  delegate.tick();
  // A 50 ms frame is two passes of 25 ms, so the starter counts two frames.
  EXPECT_EQ(starter->GetFrameCount(), frames + 2);
  // The starter runs the GUI root in both passes: movies advance by the
  // whole frame's time.
  EXPECT_NEAR(GUI::gGUI.GetFrameTime(), 0.05f, 1e-5f);
}

}  // namespace

namespace {

// A network type source whose answer the test sets.
struct FixedNetworkType : PlatformLib::NetworkTypeSource {
  PlatformLib::NetworkType type = PlatformLib::NetworkType::None;
  PlatformLib::NetworkType GetNetworkType() override { return type; }
};

TEST(AppDelegateNetwork, TheNetworkTypeIsReadAsNoneLocalOrWideArea) {
  AppTest::RecordingPlatform platform(8, 8);
  AppDelegate delegate(platform);
  FixedNetworkType source;
  PlatformLib::NetworkTypeSource* previous = PlatformLib::Online::GetNetworkTypeSource();
  PlatformLib::Online::SetNetworkTypeSource(&source);
  using PlatformLib::NetworkType;
  struct Case {
    NetworkType type;
    std::int32_t expected;
  };
  const Case cases[] = {
      {NetworkType::None, NetworkTypeNone},         {NetworkType::NotRead, NetworkTypeNone},
      {NetworkType::Wired, NetworkTypeLocal},       {NetworkType::WiFi, NetworkTypeLocal},
      {NetworkType::Mobile2G, NetworkTypeWideArea}, {NetworkType::Mobile3G, NetworkTypeWideArea},
      {NetworkType::Mobile4G, NetworkTypeWideArea}, {NetworkType::MobileUnknown, NetworkTypeWideArea},
  };
  for (const Case& c : cases) {
    source.type = c.type;
    delegate.SetNetworkType(true);
    EXPECT_EQ(delegate.GetNetworkType(), c.expected) << static_cast<int>(c.type);
    // Not reading clears it.
    delegate.SetNetworkType(false);
    EXPECT_EQ(delegate.GetNetworkType(), NetworkTypeNone);
  }
  // Without a source the device counts as offline.
  PlatformLib::Online::SetNetworkTypeSource(nullptr);
  source.type = NetworkType::WiFi;
  delegate.SetNetworkType(true);
  EXPECT_EQ(delegate.GetNetworkType(), NetworkTypeNone);
  // The earlier process-wide source is put back for other tests.
  PlatformLib::Online::SetNetworkTypeSource(previous);
}

}  // namespace
