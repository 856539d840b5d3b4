#pragma once

#include <cstdint>

#include "jy/core/String.h"
#include "jy/core/Ucs2.h"
#include "telemetry/EventEmitterRTIClass.h"

// The application events the shell raises: session begin and end, the
// leaderboard pop-up, a failed push registration, a trailer request, the
// promotion banner and a change of the profile. Each is raised by building it and calling Trigger().

// Descriptors of a static library are linked only when something refers to
// their object file: the lookups by name call this so that the application's
// event classes are always registered.
void EnsureAppEventClassesLinked();

// Base of the session events: the game server's time stamp at creation
// (negative while the server clock is not synchronised). Property
// "TimeStamp".
class cSessionEventsEventBase {
  RTI_DECLARE_EVENT_ROOT_CLASS(cSessionEventsEventBase)

 public:
  cSessionEventsEventBase();
  std::int64_t GetTimeStamp() const { return mTimeStamp; }

 private:
  long long mTimeStamp;  // the width the 64-bit property kind reads
};

// Properties "TimeStamp", "DeviceType", "OSVersion".
class cSessionBeginEvent : public cSessionEventsEventBase {
  RTI_DECLARE_EVENT_CLASS(cSessionBeginEvent)

 public:
  cSessionBeginEvent() = default;
  // Read from the system when asked, not kept in the event.
  const Jy::String& GetDeviceType() const;
  const Jy::String& GetOSVersion() const;
};

// Property "TimeStamp".
class cSessionEndEvent : public cSessionEventsEventBase {
  RTI_DECLARE_EVENT_CLASS(cSessionEndEvent)

 public:
  cSessionEndEvent() = default;
};

// The game server connection began signing in: the device's model name and
// operating-system version, copied when the event is made. Properties
// "TimeStamp", "DeviceType", "OSVersion".
class cGameServerConnectEvent : public cSessionEventsEventBase {
  RTI_DECLARE_EVENT_CLASS(cGameServerConnectEvent)

 public:
  cGameServerConnectEvent() = default;
  cGameServerConnectEvent(const Jy::String& deviceType, const Jy::String& osVersion)
      : mDeviceType(deviceType), mOSVersion(osVersion) {}
  const Jy::String& GetDeviceType() const { return mDeviceType; }
  const Jy::String& GetOSVersion() const { return mOSVersion; }

 private:
  Jy::String mDeviceType;
  Jy::String mOSVersion;
};

// The first menu after start-up is on screen.
class cStartupFinishedEvent {
  RTI_DECLARE_EVENT_ROOT_CLASS(cStartupFinishedEvent)

 public:
  cStartupFinishedEvent() = default;
};

// The main menu's root screen opened or closed, with the root screen's
// transition parameter.
class cLOMMainMenuRootScreenOpened {
  RTI_DECLARE_EVENT_ROOT_CLASS(cLOMMainMenuRootScreenOpened)

 public:
  explicit cLOMMainMenuRootScreenOpened(std::int32_t param = 0) : mParam(param) {}
  std::int32_t GetParam() const { return mParam; }

 private:
  std::int32_t mParam;
};

class cLOMMainMenuRootScreenClosed {
  RTI_DECLARE_EVENT_ROOT_CLASS(cLOMMainMenuRootScreenClosed)

 public:
  explicit cLOMMainMenuRootScreenClosed(std::int32_t param = 0) : mParam(param) {}
  std::int32_t GetParam() const { return mParam; }

 private:
  std::int32_t mParam;
};

// The leaderboard screen was asked for; whether a platform player was
// signed in.
class cGameCenterPopUpEvent {
  RTI_DECLARE_EVENT_ROOT_CLASS(cGameCenterPopUpEvent)

 public:
  explicit cGameCenterPopUpEvent(bool signedIn = false) : mSignedIn(signedIn) {}
  bool IsSignedIn() const { return mSignedIn; }

 private:
  bool mSignedIn;
};

// Registering for remote notifications gave no token. Property
// "ErrorMessage".
class cPushNotificationTokenReceiveFailedEvent {
  RTI_DECLARE_EVENT_ROOT_CLASS(cPushNotificationTokenReceiveFailedEvent)

 public:
  explicit cPushNotificationTokenReceiveFailedEvent(const Jy::PureString& message = Jy::PureString())
      : mErrorMessage(message) {}
  const Jy::String& GetErrorMessage() const { return mErrorMessage; }

 private:
  Jy::String mErrorMessage;
};

// Base of the table-page events: the table's context id and the UTF-8 name
// of the table active when the event was built (empty when the name does not
// fit 128 bytes or no table list answers). Properties "TableName" and
// "TableNameUTF8".
class cZaruvidPlayStoreEventsEventBase {
  RTI_DECLARE_EVENT_ROOT_CLASS(cZaruvidPlayStoreEventsEventBase)

 public:
  static constexpr std::int32_t kNameCapacity = 128;
  // The active table's name in UTF-8; installed by the table list. Without
  // one the name is empty.
  using ActiveTableNameSource = Jy::String (*)();
  static ActiveTableNameSource SetActiveTableNameSource(ActiveTableNameSource source);

  explicit cZaruvidPlayStoreEventsEventBase(std::int32_t contextID = -1);
  std::int32_t GetContextID() const { return mContextID; }
  // The name of the table active now (not when the event was built), whole;
  // empty without a name source or for a name that is not valid UTF-8. Valid
  // until the next call.
  const Jy::Ucs2& GetTableName() const;
  Jy::PureString GetTableNameUTF8() const { return Jy::PureString(mName, mNameLength); }

 private:
  std::int32_t mContextID;
  std::int32_t mNameLength = 0;
  char mName[kNameCapacity] = {};
};

// A table's trailer was asked for.
class cZaruvidWatchTrailerEvent : public cZaruvidPlayStoreEventsEventBase {
  RTI_DECLARE_EVENT_CLASS(cZaruvidWatchTrailerEvent)

 public:
  explicit cZaruvidWatchTrailerEvent(std::int32_t contextID = -1)
      : cZaruvidPlayStoreEventsEventBase(contextID) {}
};

// A promotion banner was clicked. Property "URL".
class cBannerClickedEvent {
  RTI_DECLARE_EVENT_ROOT_CLASS(cBannerClickedEvent)

 public:
  cBannerClickedEvent(const Jy::PureString& bannerID = Jy::PureString(),
                      const Jy::PureString& url = Jy::PureString())
      : mBannerID(bannerID), mURL(url) {}
  const Jy::String& GetBannerID() const { return mBannerID; }
  const Jy::String& GetURL() const { return mURL; }

 private:
  Jy::String mBannerID;
  Jy::String mURL;
};

// A promotion banner was shown. Property "BannerID".
class cBannerShowedUpEvent {
  RTI_DECLARE_EVENT_ROOT_CLASS(cBannerShowedUpEvent)

 public:
  explicit cBannerShowedUpEvent(const Jy::PureString& bannerID = Jy::PureString()) : mBannerID(bannerID) {}
  const Jy::String& GetBannerID() const { return mBannerID; }

 private:
  Jy::String mBannerID;
};

// The GUI finished turning to another interface orientation (0 to 3; 0 and
// 2 share one layout, 1 and 3 the other). Property "Orientation".
class cScreenOrientationChangedEvent {
  RTI_DECLARE_EVENT_ROOT_CLASS(cScreenOrientationChangedEvent)

 public:
  explicit cScreenOrientationChangedEvent(std::int32_t orientation = 0) : mOrientation(orientation) {}
  std::int32_t GetOrientation() const { return mOrientation; }

 private:
  std::int32_t mOrientation;
};

// The profile was loaded or saved: whoever shows what it holds refreshes.
class cProfileChangedLiteEvent {
  RTI_DECLARE_EVENT_ROOT_CLASS(cProfileChangedLiteEvent)

 public:
  cProfileChangedLiteEvent() = default;
};

// The table list changed (tables merged, sorted or lost): menus that list
// tables build their lists again.
class cTablesChangedEvent {
  RTI_DECLARE_EVENT_ROOT_CLASS(cTablesChangedEvent)

 public:
  cTablesChangedEvent() = default;
};

// The frame-rate statistics of one report window: its length in seconds,
// the mean of the frames' rates (1/dt) and the frames per rate band (0-9,
// 10-19, ..., 60 and more frames per second).
class cFPSStatEvent {
  RTI_DECLARE_EVENT_ROOT_CLASS(cFPSStatEvent)

 public:
  static constexpr std::int32_t kCategoryCount = 7;

  // Nothing raises a report made by name; its values are zero.
  cFPSStatEvent();
  cFPSStatEvent(float window, float averageRate, const std::int64_t (&counts)[kCategoryCount]);
  float GetWindow() const { return mWindow; }
  float GetAverageRate() const { return mAverageRate; }
  std::int64_t GetCount(std::int32_t category) const;

 private:
  float mWindow;
  float mAverageRate;
  std::int64_t mCounts[kCategoryCount];
};

// A popup screen began to open (once per opening). Property "ScreenName".
class cZaruvidPopupScreenActivatedEvent {
  RTI_DECLARE_EVENT_ROOT_CLASS(cZaruvidPopupScreenActivatedEvent)

 public:
  explicit cZaruvidPopupScreenActivatedEvent(const Jy::PureString& screenName = Jy::PureString())
      : mScreenName(screenName) {}
  const Jy::String& GetScreenName() const { return mScreenName; }

 private:
  Jy::String mScreenName;
};

// ---- menu screens and leaving a table game

// A menu screen's activation came due (once per real activation). Property
// "ScreenName".
class cZaruvidOnEnterScreenEvent {
  RTI_DECLARE_EVENT_ROOT_CLASS(cZaruvidOnEnterScreenEvent)

 public:
  explicit cZaruvidOnEnterScreenEvent(const Jy::PureString& screenName = Jy::PureString())
      : mScreenName(screenName) {}
  const Jy::String& GetScreenName() const { return mScreenName; }

 private:
  Jy::String mScreenName;
};

// The operator menu was opened from the pause menu: the running table's
// context id and the active table's name.
class cZaruvidStartOPMenuEvent : public cZaruvidPlayStoreEventsEventBase {
  RTI_DECLARE_EVENT_CLASS(cZaruvidStartOPMenuEvent)

 public:
  explicit cZaruvidStartOPMenuEvent(std::int32_t contextID = -1)
      : cZaruvidPlayStoreEventsEventBase(contextID) {}
};

// The player left a table game for the main menu.
class cZaruvidExitSessionEvent {
  RTI_DECLARE_EVENT_ROOT_CLASS(cZaruvidExitSessionEvent)

 public:
  cZaruvidExitSessionEvent() = default;
};
