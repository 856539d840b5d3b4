#pragma once

#include <cstdint>
#include <optional>

#include "app/startup/PushNotification.h"
#include "jy/core/String.h"
#include "jy/core/Time.h"
#include "platformlib/core/Event.h"

// What the application delegate needs of the platform it runs on: the
// drawing surface's size and shape, the frame driver, and the few device
// services of the launch. The Linux host implements it for a window and for
// an off-screen surface; tests implement it to watch the delegate.
class cAppPlatform {
 public:
  virtual ~cAppPlatform() = default;

  // The drawable's size in pixels and its orientation code (0 landscape,
  // 1 portrait, 2 landscape the other way, 3 portrait upside down).
  virtual void GetDrawableSize(std::int32_t& width, std::int32_t& height) = 0;
  virtual std::int32_t GetInterfaceOrientation() = 0;

  // The frame driver: a link that ticks the delegate once per display
  // refresh while it exists.
  virtual void CreateDisplayLink() = 0;
  virtual void InvalidateDisplayLink() = 0;
  // Shows the frame drawn since the last present.
  virtual void Present() = 0;

  virtual bool IsTablet() { return false; }
  virtual void DisableIdleTimer() {}
  virtual void SetBadgeNumber(std::int32_t number) { (void)number; }
  virtual void CancelLocalNotifications() {}
  // Bit mask: 1 badge, 2 sound, 4 alert.
  virtual void RegisterForRemoteNotifications(std::uint32_t types) { (void)types; }
  // The advertising identifier; false when advertising tracking is off or
  // the device has none.
  virtual bool GetAdvertisingIdentifier(Jy::String& out) {
    (void)out;
    return false;
  }
  virtual void StartAnalytics() {}
};

// Network types the online layer reads from the delegate.
enum eDelegateNetworkType : std::int32_t {
  NetworkTypeNone = 0,
  NetworkTypeLocal = 2,
  NetworkTypeWideArea = 255,
};

// The application delegate: launches the engine, drives every frame from
// the platform's display link, follows the surface's orientation and size,
// turns the application's life cycle into game-flow pauses and the platform
// library's background and foreground events, and reads remote
// notifications. Main thread only; one per run.
class AppDelegate {
 public:
  // Registered remote-notification types: badge, sound and alert.
  static constexpr std::uint32_t kRemoteNotificationTypes = 7;
  static constexpr float kMinFrameTime = 0.01f;
  static constexpr float kMaxFrameTime = 0.05f;

  explicit AppDelegate(cAppPlatform& platform);
  ~AppDelegate();
  AppDelegate(const AppDelegate&) = delete;
  AppDelegate& operator=(const AppDelegate&) = delete;

  // The launch sequence; `launchNotification` is the remote notification the
  // application was started by, if any. Returns true.
  bool didFinishLaunching(const sPushPayload* launchNotification = nullptr);

  // Life cycle, in the platform's order.
  void applicationWillResignActive();
  void applicationDidBecomeActive() {}
  void applicationDidEnterBackground();
  void applicationWillEnterForeground();
  void applicationWillTerminate();

  // One display refresh: orientation, clamped frame time, engine step, present.
  void tick();
  // The surface was rotated or resized: the next tick re-reads it.
  void didRotate();

  // Remote notifications.
  void didRegisterForRemoteNotifications(const Jy::PureString& tokenDescription);
  void didFailToRegisterForRemoteNotifications(const Jy::PureString& errorDescription);
  void didReceiveRemoteNotification(const sPushPayload& payload) { ProcessPushNotification(&payload, false); }
  void didReceiveLocalNotification() { mPlatform.SetBadgeNumber(0); }
  // Clears the badge, then reads the payload's command and hands it to the
  // receiver; `start` tells whether the notification started the game.
  void ProcessPushNotification(const sPushPayload* payload, bool start);
  // Where notification commands go: the notification manager unless a
  // receiver is set; null drops them.
  void SetPushReceiver(cPushCommandReceiver* receiver) { mPushReceiver = receiver; }
  const Jy::String& getDeviceToken() const { return mDeviceToken; }
  // The application's delegate while one exists (the newest), else null.
  static AppDelegate* GetCurrent();

  // Network state for the online layer.
  bool HasActiveInternetConnection() const { return mHasActiveInternetConnection; }
  std::int32_t GetNetworkType() const { return mNetworkType; }
  // With true, reads the installed network-type source: 255 for a mobile
  // connection, 2 for any other, 0 for none; with false the type is 0.
  void SetNetworkType(bool read);

  // Rotation policy (the root view controller's).
  void setRotate(bool enabled) { mRotate = enabled; }
  bool shouldAutorotate() const { return mRotate; }

  // What the run has seen, for its summary and for tests.
  bool IsTabletDevice() const;
  bool HasDisplayLink() const { return mHasDisplayLink; }
  // The orientation code the frame has taken into account (iOSOrientation).
  std::int32_t GetOrientation() const;
  std::int32_t GetOldOrientation() const { return mOldOrientation; }
  const Jy::String& GetAdvertisingIdentifier() const { return mAdvertisingIdentifier; }
  std::uint64_t GetTickCount() const { return mTicks; }
  float GetLastFrameTime() const { return mLastFrameTime; }

 private:
  // Reads the orientation and the drawable size.
  void updateOrientation(std::int32_t& width, std::int32_t& height);

  cAppPlatform& mPlatform;
  cPushCommandReceiver* mPushReceiver = nullptr;
  Jy::String mDeviceToken;
  Jy::String mAdvertisingIdentifier;
  bool mHasActiveInternetConnection = false;
  std::int32_t mNetworkType = NetworkTypeNone;
  // Every completed internet probe reports here.
  PlatformLib::EventHandler<void(bool)> mProbeHandler;
  bool mHasDisplayLink = false;

  // Orientation codes (the current one is the global iOSOrientation): the
  // one last read from the surface and the one before it; whether the tick
  // has taken the current one into account; whether the interface may
  // rotate and rotations are acted upon.
  std::int32_t mTmpRot = 1;
  std::int32_t mOldOrientation = -1;
  bool mOriChanged = false;
  bool mRotate = true;

  // Made on the first tick.
  std::optional<Jy::DeltaTimeCalculator> mDeltaTime;
  std::uint64_t mTicks = 0;
  float mLastFrameTime = 0.0f;
};
