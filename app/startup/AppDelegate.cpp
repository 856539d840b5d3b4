/*
 * Runs the application's launch, life cycle, frames and remote notifications on top of a
 * cAppPlatform. didFinishLaunching brings the engine up at the drawable's size, hooks the internet
 * probe to SetNetworkType, starts the display link and hands the advertising identifier to the
 * game-server connection. Each tick re-reads orientation and size when a rotation or a display
 * resize asks for it, clamps the frame time, steps the engine and presents. Background and
 * foreground pause and resume the display link, guarded by mHasDisplayLink. Notification payloads
 * are parsed into commands and given to mPushReceiver, which starts as a forwarder to the
 * notification manager.
 */
#include "app/startup/AppDelegate.h"

#include "app/ads/AdSystem.h"
#include "app/online/AppleRankingSystemHandler.h"
#include "app/startup/EngineStartup.h"
#include "content/PushNotificationManager.h"
#include "content/UserProfile.h"
#include "jy/input/Orientation.h"
#include "online/GameServer.h"
#include "online/InternetCheckProcess.h"
#include "platformlib/process/Online.h"
#include "platformlib/system/System.h"
#include "shell/AppLog.h"
#include "shell/DisplayManager.h"
#include "shell/GameFlow.h"
#include "shell/PlatformHelpers.h"
#include "telemetry/AppEvents.h"

namespace {

// Each constructor sets this, and only the destructor of the delegate it points to clears it, so
// destroying an older delegate leaves a newer one current.
AppDelegate* gCurrentDelegate = nullptr;

// Hands notification commands to the notification manager.
class JXPushForwarder final : public cPushCommandReceiver {
 public:
  void TableReleased(const Jy::String& id, std::int32_t a, std::int32_t b, const Jy::String& c,
                     const Jy::String& d) override {
    manager().TableReleased(id, a, b, c, d);
  }
  void TexturedInform(const Jy::String& id, const Jy::String& a, std::int32_t b) override {
    manager().TexturedInform(id, a, b);
  }
  void OpenURL(const Jy::String& id, const Jy::String& a, const Jy::String& b) override {
    manager().OpenURL(id, a, b);
  }
  void Inform(const Jy::String& id, const Jy::String& a) override { manager().Inform(id, a); }
  void MultiTableReleased(const Jy::String& id, const Jy::String& a, const Jy::String* extras,
                          std::int32_t extraCount) override {
    // At most kMaxMultiTableExtras extras are copied: with more, the rest are dropped and n equals
    // the limit; with extraCount 0 or less, n is 0.
    Jy::PureString more[sPushCommand::kMaxMultiTableExtras];
    std::int32_t n = 0;
    for (; n < extraCount && n < sPushCommand::kMaxMultiTableExtras; ++n) more[n] = extras[n];
    manager().MultiTableReleased(id, a, more, n);
  }
  void ShowBundle(const Jy::String& id, const Jy::String& a) override { manager().ShowBundle(id, a); }
  void StartSkillzGame(const Jy::String& id) override { manager().StartSkillzGame(id); }
  void SetStartWithNotification(bool start) override { manager().SetStartWithNotification(start); }

 private:
  static cJXPushNotificationManager& manager() { return *cJXPushNotificationManager::Get(); }
};

JXPushForwarder gPushForwarder;

}  // namespace

std::int32_t AppDelegate::GetOrientation() const { return iOSOrientation; }

// didFinishLaunching sets applePlatform to 0 for a tablet and to 1 otherwise.
bool AppDelegate::IsTabletDevice() const { return applePlatform == 0; }

AppDelegate::AppDelegate(cAppPlatform& platform) : mPlatform(platform), mPushReceiver(&gPushForwarder) {
  gCurrentDelegate = this;
}

AppDelegate::~AppDelegate() {
  if (gCurrentDelegate == this) gCurrentDelegate = nullptr;
}

AppDelegate* AppDelegate::GetCurrent() { return gCurrentDelegate; }

bool AppDelegate::didFinishLaunching(const sPushPayload* launchNotification) {
  mPlatform.DisableIdleTimer();
  mNetworkType = NetworkTypeNone;
  mHasActiveInternetConnection = false;
  // Read back by IsTabletDevice, so that call only means anything after launch.
  applePlatform = mPlatform.IsTablet() ? 0 : 1;
  userProfile.setScreenOrientation(0);
  std::int32_t width = 0;
  std::int32_t height = 0;
  // The first call copies mTmpRot's initial 1 into mOldOrientation before reading the surface.
  updateOrientation(width, height);
  // The host has made the window (or off-screen surface) before launching.
  Jy::initialize(width, height);
  mProbeHandler.Register(cLOMInternetCheckProcess::Get()->ProbeCompleted,
                         Jy::Delegate<void(bool)>::create<AppDelegate, &AppDelegate::SetNetworkType>(*this));
  mPlatform.StartAnalytics();
  mPlatform.CreateDisplayLink();
  mHasDisplayLink = true;
  // No native window or view controller to hand over on this platform.
  cVelmorAdSystem::Get()->Init(nullptr, nullptr);
  mPlatform.RegisterForRemoteNotifications(kRemoteNotificationTypes);
  // A failed read and an empty identifier both become "-1", so the game server always receives a
  // non-empty ID.
  if (!mPlatform.GetAdvertisingIdentifier(mAdvertisingIdentifier) || mAdvertisingIdentifier.length == 0) {
    mAdvertisingIdentifier = "-1";
  }
  PlatformLib::GameServer::Get()->GetConnection().SetSysID(10, mAdvertisingIdentifier);
  // The launch notification is handled last, after the connection has its ID, with start set to
  // true.
  if (launchNotification != nullptr) ProcessPushNotification(launchNotification, true);
  return true;
}

void AppDelegate::applicationWillResignActive() { gameFlow.onPauseRequest(false); }

void AppDelegate::applicationDidEnterBackground() {
  cSessionEndEvent().Trigger();
  // The flag keeps repeated background or foreground calls from pausing or resuming the link
  // twice.
  if (mHasDisplayLink) {
    mPlatform.InvalidateDisplayLink();
    mHasDisplayLink = false;
  }
  PlatformLib::System::Get()->OnBackground.Trigger();
}

void AppDelegate::applicationWillEnterForeground() {
  cSessionBeginEvent().Trigger();
  if (!mHasDisplayLink) {
    mPlatform.CreateDisplayLink();
    mHasDisplayLink = true;
  }
  PlatformLib::System::Get()->OnForeground.Trigger();
}

void AppDelegate::applicationWillTerminate() {
  cSessionEndEvent().Trigger();
  gRankingSystem.Destroy();
}

void AppDelegate::updateOrientation(std::int32_t& width, std::int32_t& height) {
  mOldOrientation = mTmpRot;
  const std::int32_t code = mPlatform.GetInterfaceOrientation();
  // An orientation code outside 0-3 keeps the previous one, and mOldOrientation then equals
  // mTmpRot.
  if (code >= 0 && code <= 3) mTmpRot = code;
  mPlatform.GetDrawableSize(width, height);
}

void AppDelegate::didRotate() {
  // With rotation off, rotations are ignored, but a display's resized flag still makes tick
  // re-read the surface.
  if (!mRotate) return;
  mOriChanged = false;
}

void AppDelegate::tick() {
  Jy::Display* display = displayManager.mDisplay.get();
  // mOriChanged starts false, so the first tick always reads the orientation and size.
  if (!mOriChanged || (display != nullptr && display->resized)) {
    mOriChanged = true;
    std::int32_t width = 0;
    std::int32_t height = 0;
    updateOrientation(width, height);
    iOSOrientation = mTmpRot;
    displayManager.onDisplayResized(width, height);
    // Lowering the flag here keeps one resize from being handled again on every later tick.
    if (displayManager.mDisplay != nullptr) displayManager.mDisplay->resized = false;
  }

  if (!mDeltaTime) mDeltaTime.emplace();
  // The bounds are set on every tick before calculate(). For example, a one-second stall gives
  // 0.05 s, and step then runs two passes of 0.025 s.
  mDeltaTime->min = kMinFrameTime;
  mDeltaTime->max = kMaxFrameTime;
  mLastFrameTime = mDeltaTime->calculate();
  ++mTicks;

  Jy::step(mLastFrameTime);
  // The graphics context presents through its view; without one the
  // platform shows what there is.
  if (Jy::GraphicsContext* context = displayManager.mGraphicsContext.get()) {
    context->swap();
  } else {
    mPlatform.Present();
  }
}

void AppDelegate::didRegisterForRemoteNotifications(const Jy::PureString& tokenDescription) {
  // Spaces are stripped from the token's description, so "ab cd" is stored as "abcd". An empty
  // result raises the failure event even though registration succeeded.
  mDeviceToken.set("", 0);
  for (std::int32_t i = 0; i < tokenDescription.length; ++i) {
    if (tokenDescription.data[i] != ' ') mDeviceToken += Jy::PureString(tokenDescription.data + i, 1);
  }
  JY_LOG(log_app, Jy::logInfo, "Remote-notification token: %n", mDeviceToken);
  if (mDeviceToken.length == 0)
    cPushNotificationTokenReceiveFailedEvent("REGISTER_SUCCESS_BUT_NO_TOKEN").Trigger();
}

void AppDelegate::didFailToRegisterForRemoteNotifications(const Jy::PureString& errorDescription) {
  // An empty description is replaced so that the failure event always carries a reason.
  const Jy::PureString reason =
      errorDescription.length > 0 ? errorDescription : Jy::PureString("NO_ERROR_MESSAGE");
  JY_LOG(log_app, Jy::logWarning, "Remote-notification registration failed: %n", reason);
  cPushNotificationTokenReceiveFailedEvent(reason).Trigger();
}

void AppDelegate::ProcessPushNotification(const sPushPayload* payload, bool start) {
  // The badge and local notifications are cleared before any check, even for a null payload or one
  // without aps.
  mPlatform.SetBadgeNumber(0);
  mPlatform.CancelLocalNotifications();
  if (payload == nullptr || !payload->hasAps) return;
  JY_LOG(log_app, Jy::logInfo, "Notification \"%n\" command \"%n\" id \"%n\"", payload->alert,
         payload->command, payload->identifier);
  sPushCommand command;
  // A command that does not parse is dropped, and so is every command while the receiver is null.
  if (!parsePushCommand(*payload, command)) return;
  if (mPushReceiver != nullptr) dispatchPushCommand(command, start, *mPushReceiver);
}

void AppDelegate::SetNetworkType(bool read) {
  // The type is reset first, so false, a missing source or an unread type all leave 0. Wired and
  // WiFi give 2, and any other type gives 255.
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
