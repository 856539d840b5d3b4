#include "app/startup/AppDelegate.h"

#include "app/flow/GameFlow.h"
#include "app/platform/AppLog.h"
#include "app/shell/DisplayManager.h"
#include "app/startup/EngineStartup.h"
#include "platformlib/process/Online.h"
#include "platformlib/system/System.h"

AppDelegate::AppDelegate(cAppPlatform& platform) : mPlatform(platform) {}

bool AppDelegate::didFinishLaunching(const sPushPayload* launchNotification) {
  mPlatform.DisableIdleTimer();
  mNetworkType = NetworkTypeNone;
  mHasActiveInternetConnection = false;
  mApplePlatform = !mPlatform.IsTablet();
  // Awaiting the user profile: its screen-orientation setting becomes 0.
  std::int32_t width = 0;
  std::int32_t height = 0;
  updateOrientation(width, height);
  // The host has made the window (or off-screen surface) before launching.
  Jy::initialize(width, height);
  displayManager.setScreenFrameBuffer(mPlatform.GetScreenFrameBuffer());
  mPlatform.StartAnalytics();
  mPlatform.CreateDisplayLink();
  mHasDisplayLink = true;
  // Awaiting the ad provider switchboard: cVelmorAdSystem's Init(window, root view controller).
  mPlatform.RegisterForRemoteNotifications(kRemoteNotificationTypes);
  if (!mPlatform.GetAdvertisingIdentifier(mAdvertisingIdentifier) || mAdvertisingIdentifier.length == 0) {
    mAdvertisingIdentifier = "-1";
  }
  // Awaiting the game-server client: GameServer's connection SetSysID(10, mAdvertisingIdentifier).
  if (launchNotification != nullptr) ProcessPushNotification(launchNotification, true);
  return true;
}

void AppDelegate::applicationWillResignActive() { gameFlow.onPauseRequest(false); }

void AppDelegate::applicationDidEnterBackground() {
  // Awaiting the telemetry events: cSessionEndEvent().Trigger().
  if (mHasDisplayLink) {
    mPlatform.InvalidateDisplayLink();
    mHasDisplayLink = false;
  }
  PlatformLib::System::Get()->OnBackground.Trigger();
}

void AppDelegate::applicationWillEnterForeground() {
  // Awaiting the telemetry events: cSessionBeginEvent().Trigger().
  if (!mHasDisplayLink) {
    mPlatform.CreateDisplayLink();
    mHasDisplayLink = true;
  }
  PlatformLib::System::Get()->OnForeground.Trigger();
}

void AppDelegate::applicationWillTerminate() {
  // Awaiting the telemetry events and the ranking system:
  // cSessionEndEvent().Trigger(); gRankingSystem.Destroy().
}

void AppDelegate::updateOrientation(std::int32_t& width, std::int32_t& height) {
  mOldOrientation = mTmpRot;
  const std::int32_t code = mPlatform.GetInterfaceOrientation();
  if (code >= 0 && code <= 3) mTmpRot = code;
  mPlatform.GetDrawableSize(width, height);
}

void AppDelegate::didRotate() {
  if (!mRotateEnabled) return;
  mOriChanged = false;
}

void AppDelegate::tick() {
  Jy::Display* display = displayManager.mDisplay.get();
  if (!mOriChanged || (display != nullptr && display->sizeChanged)) {
    mOriChanged = true;
    std::int32_t width = 0;
    std::int32_t height = 0;
    updateOrientation(width, height);
    mOrientation = mTmpRot;
    displayManager.onDisplayResized(width, height);
    // A resized off-screen surface may have a new frame buffer.
    displayManager.setScreenFrameBuffer(mPlatform.GetScreenFrameBuffer());
    if (displayManager.mDisplay != nullptr) displayManager.mDisplay->sizeChanged = false;
  }

  if (!mDeltaTime) mDeltaTime.emplace();
  mDeltaTime->min = kMinFrameTime;
  mDeltaTime->max = kMaxFrameTime;
  mLastFrameTime = mDeltaTime->calculate();
  ++mTicks;

  Jy::step(mLastFrameTime);
  // The display manager's graphics context presents through the platform.
  mPlatform.Present();
}

void AppDelegate::didRegisterForRemoteNotifications(const Jy::PureString& tokenDescription) {
  Jy::String token;
  token.set("", 0);
  for (std::int32_t i = 0; i < tokenDescription.length; ++i) {
    if (tokenDescription.data[i] != ' ') token += Jy::PureString(tokenDescription.data + i, 1);
  }
  mDeviceToken.format("%n", token);
  JY_LOG(log_app, Jy::logInfo, "Remote-notification token: %n", mDeviceToken);
  if (mDeviceToken.length == 0) {
    // Awaiting the telemetry events:
    // cPushNotificationTokenReceiveFailedEvent("REGISTER_SUCCESS_BUT_NO_TOKEN").Trigger().
  }
}

void AppDelegate::didFailToRegisterForRemoteNotifications(const Jy::PureString& errorDescription) {
  const Jy::PureString reason =
      errorDescription.length > 0 ? errorDescription : Jy::PureString("NO_ERROR_MESSAGE");
  JY_LOG(log_app, Jy::logWarning, "Remote-notification registration failed: %n", reason);
  // Awaiting the telemetry events: cPushNotificationTokenReceiveFailedEvent(reason).Trigger().
}

void AppDelegate::ProcessPushNotification(const sPushPayload* payload, bool start) {
  mPlatform.SetBadgeNumber(0);
  mPlatform.CancelLocalNotifications();
  if (payload == nullptr || !payload->hasAps) return;
  JY_LOG(log_app, Jy::logInfo, "Notification \"%n\" command \"%n\" id \"%n\"", payload->alert,
         payload->command, payload->identifier);
  sPushCommand command;
  if (!parsePushCommand(*payload, command)) return;
  if (mPushReceiver != nullptr) dispatchPushCommand(command, start, *mPushReceiver);
}

void AppDelegate::SetNetworkType(bool read) {
  mNetworkType = NetworkTypeNone;
  if (!read) return;
  PlatformLib::NetworkTypeSource* source = PlatformLib::Online::GetNetworkTypeSource();
  if (source == nullptr) return;
  switch (source->GetNetworkType()) {
    case PlatformLib::NetworkType::None:
    case PlatformLib::NetworkType::NotRead:
      mNetworkType = NetworkTypeNone;
      break;
    case PlatformLib::NetworkType::Wired:
    case PlatformLib::NetworkType::WiFi:
      mNetworkType = NetworkTypeLocal;
      break;
    default:
      mNetworkType = NetworkTypeWideArea;
      break;
  }
}
