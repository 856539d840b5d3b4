#pragma once

#include <cstdint>

#include "jy/core/String.h"
#include "telemetry/EventClass.h"

// The application events the shell raises: session begin and end, the
// leaderboard pop-up, a failed push registration, a trailer request and the
// promotion banner. Each is raised by building it and calling Trigger().

// Records of static libraries are linked only when something refers to
// their file: the lookups by name call this so that the application's event
// classes are always registered.
void EnsureAppEventClassesLinked();

// Base of the session events: the game server's time stamp at creation
// (negative while the server clock is not synchronised).
class cSessionEventsEventBase : public cAppEvent {
  JY_EVENT_CLASS(cSessionEventsEventBase)

 public:
  cSessionEventsEventBase();
  std::int64_t GetTimeStamp() const { return mTimeStamp; }

 private:
  std::int64_t mTimeStamp;
};

// Properties "TimeStamp", "DeviceType", "OSVersion".
class cSessionBeginEvent : public cSessionEventsEventBase {
  JY_EVENT_CLASS(cSessionBeginEvent)

 public:
  cSessionBeginEvent() = default;
  // Read from the system when asked, not kept in the event.
  static const Jy::String& GetDeviceType();
  static const Jy::String& GetOSVersion();
};

// Property "TimeStamp".
class cSessionEndEvent : public cSessionEventsEventBase {
  JY_EVENT_CLASS(cSessionEndEvent)

 public:
  cSessionEndEvent() = default;
};

// The leaderboard screen was asked for; whether a platform player was
// signed in.
class cGameCenterPopUpEvent : public cAppEvent {
  JY_EVENT_CLASS(cGameCenterPopUpEvent)

 public:
  explicit cGameCenterPopUpEvent(bool signedIn = false) : mSignedIn(signedIn) {}
  bool IsSignedIn() const { return mSignedIn; }

 private:
  bool mSignedIn;
};

// Registering for remote notifications gave no token. Property
// "ErrorMessage".
class cPushNotificationTokenReceiveFailedEvent : public cAppEvent {
  JY_EVENT_CLASS(cPushNotificationTokenReceiveFailedEvent)

 public:
  explicit cPushNotificationTokenReceiveFailedEvent(const Jy::PureString& message = Jy::PureString())
      : mErrorMessage(message) {}
  const Jy::String& GetErrorMessage() const { return mErrorMessage; }

 private:
  Jy::String mErrorMessage;
};

// Base of the table-page events: the table's context id and the UTF-8 name
// of the table active when the event was built (empty when the name does not
// fit 128 bytes or no table list answers). Property "TableNameUTF8".
class cZaruvidPlayStoreEventsEventBase : public cAppEvent {
  JY_EVENT_CLASS(cZaruvidPlayStoreEventsEventBase)

 public:
  static constexpr std::int32_t kNameCapacity = 128;
  // The active table's name in UTF-8; installed by the table list. Without
  // one the name is empty.
  using ActiveTableNameSource = Jy::String (*)();
  static ActiveTableNameSource SetActiveTableNameSource(ActiveTableNameSource source);

  explicit cZaruvidPlayStoreEventsEventBase(std::int32_t contextID = -1);
  std::int32_t GetContextID() const { return mContextID; }
  Jy::PureString GetTableNameUTF8() const { return Jy::PureString(mName, mNameLength); }

 private:
  std::int32_t mContextID;
  std::int32_t mNameLength = 0;
  char mName[kNameCapacity] = {};
};

// A table's trailer was asked for.
class cZaruvidWatchTrailerEvent : public cZaruvidPlayStoreEventsEventBase {
  JY_EVENT_CLASS(cZaruvidWatchTrailerEvent)

 public:
  explicit cZaruvidWatchTrailerEvent(std::int32_t contextID = -1)
      : cZaruvidPlayStoreEventsEventBase(contextID) {}
};

// A promotion banner was clicked. Property "URL".
class cBannerClickedEvent : public cAppEvent {
  JY_EVENT_CLASS(cBannerClickedEvent)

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
class cBannerShowedUpEvent : public cAppEvent {
  JY_EVENT_CLASS(cBannerShowedUpEvent)

 public:
  explicit cBannerShowedUpEvent(const Jy::PureString& bannerID = Jy::PureString()) : mBannerID(bannerID) {}
  const Jy::String& GetBannerID() const { return mBannerID; }

 private:
  Jy::String mBannerID;
};

// The frame-rate statistics of one report window: its length in seconds,
// the mean of the frames' rates (1/dt) and the frames per rate band (0-9,
// 10-19, ..., 60 and more frames per second).
class cFPSStatEvent : public cAppEvent {
  JY_EVENT_CLASS(cFPSStatEvent)

 public:
  static constexpr std::int32_t kCategoryCount = 7;

  cFPSStatEvent(float window, float averageRate, const std::int64_t (&counts)[kCategoryCount]);
  float GetWindow() const { return mWindow; }
  float GetAverageRate() const { return mAverageRate; }
  std::int64_t GetCount(std::int32_t category) const;

 private:
  float mWindow;
  float mAverageRate;
  std::int64_t mCounts[kCategoryCount];
};
