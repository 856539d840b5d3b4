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

// What the profile-changed copy reads of the user's settings. The profile
// and the application delegate live above telemetry: the game installs the
// source that fills this.
struct sProfileMetricSettings {
  // The device token the application delegate stored; empty without one.
  Jy::String deviceToken;
  // The HUD layout code as the layout itself packs it (only its fields).
  std::int64_t hudLayout = 0;
  bool ballTrails = false;
  bool challengeDisplay = false;
  std::int32_t popupScore = 0;
  std::int32_t majorPopupScore = 0;
  float nudgeSensitivity = 0.0f;
  float sfxVolume = 0.0f;
  float physicalSfxVolume = 0.0f;
  float musicVolume = 0.0f;
};
using ProfileMetricSource = void (*)(sProfileMetricSettings& settings);

// What the table-list copy and the start-up pop-up read of one record of the
// table list, which lives above telemetry.
struct sTableMetricFacts {
  bool group = false;
  bool startable = false;
  bool baseTable = false;
  std::int32_t pltid = -1;
};
class cTableMetricSource {
 public:
  virtual ~cTableMetricSource() = default;
  virtual std::int32_t GetTableCount() const = 0;
  // False when the list holds no record at that index.
  virtual bool GetTableFacts(std::int32_t index, sTableMetricFacts& facts) const = 0;
  // False when the list has no record of that context id.
  virtual bool FindPLTIDByContextID(std::int32_t contextID, std::int32_t& pltid) const = 0;

  // The installed list; null until the game installs one. Returns the
  // previous source.
  static cTableMetricSource* Install(cTableMetricSource* source);
  static cTableMetricSource* Get();
};

// The profile was loaded or saved: whoever shows what it holds refreshes.
class cProfileChangedLiteEvent {
  RTI_DECLARE_EVENT_ROOT_CLASS(cProfileChangedLiteEvent)

 public:
  cProfileChangedLiteEvent() = default;
  // Returns the previous source.
  static ProfileMetricSource SetProfileSource(ProfileMetricSource source);
  // Copies the user's settings into their telemetry states; a state reports
  // only a real change, so copying the same settings again sends nothing.
  // Without a source only the two push states are set.
  void SyncProfile2MetricStates();
};

// The table list changed (tables merged, sorted or lost): menus that list
// tables build their lists again.
class cTablesChangedEvent {
  RTI_DECLARE_EVENT_ROOT_CLASS(cTablesChangedEvent)

 public:
  cTablesChangedEvent() = default;
  // Per table of the list (groups aside), whether it is installed, keyed by
  // its PLTID, and the count of installed tables that are not base tables.
  void SyncTables2MetricStates();
};

// An avatar was unlocked. Property "ID". Registered for configurations;
// nothing raises it.
class cAvatarUnlockedEvent {
  RTI_DECLARE_EVENT_ROOT_CLASS(cAvatarUnlockedEvent)

 public:
  explicit cAvatarUnlockedEvent(std::int32_t avatarID = -1) : mAvatarID(avatarID) {}
  std::int32_t GetAvatarID() const { return mAvatarID; }

 private:
  std::int32_t mAvatarID;
};

// The platform's account chooser answered. Registered for configurations;
// nothing raises it.
class cGoogleAccountChooserEvent {
  RTI_DECLARE_EVENT_ROOT_CLASS(cGoogleAccountChooserEvent)

 public:
  cGoogleAccountChooserEvent() = default;
  std::int32_t GetResult() const { return mResult; }
  const Jy::String& GetAccount() const { return mAccount; }
  const Jy::String& GetAccountType() const { return mAccountType; }

 private:
  std::int32_t mResult = 0;
  Jy::String mAccount;
  Jy::String mAccountType;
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

// Menu screens and the dashboard -------------------------------------------

// A menu screen was entered. Property "ScreenName".
class cZaruvidOnEnterScreenEvent {
  RTI_DECLARE_EVENT_ROOT_CLASS(cZaruvidOnEnterScreenEvent)

 public:
  explicit cZaruvidOnEnterScreenEvent(const Jy::PureString& screenName = Jy::PureString())
      : mScreenName(screenName) {}
  const Jy::String& GetScreenName() const { return mScreenName; }

 private:
  Jy::String mScreenName;
};

// A screen about the active table was entered: with the table's name in
// UTF-8 as it was when the event was made (at most 128 bytes, cut after the
// last whole character that fits). Properties "ScreenName",
// "ActiveTableName" (read when asked) and "ActiveTableNameUTF8".
class cZaruvidOnEnterScreenWithTableNameEvent : public cZaruvidOnEnterScreenEvent {
  RTI_DECLARE_EVENT_CLASS(cZaruvidOnEnterScreenWithTableNameEvent)

 public:
  static constexpr std::int32_t kNameCapacity = 128;
  // The active table's record: its display name and UID. False when there
  // is no active table record. Installed by the table list; without one
  // there is never an active table.
  using ActiveTableSource = bool (*)(Jy::Ucs2& name, std::int32_t& uid);
  static ActiveTableSource SetActiveTableSource(ActiveTableSource source);

  explicit cZaruvidOnEnterScreenWithTableNameEvent(const Jy::PureString& screenName = Jy::PureString());
  // The active table's name now, or the empty text. Valid until the next
  // call.
  const Jy::Ucs2& GetActiveTableName() const;
  Jy::PureString GetActiveTableNameUTF8() const { return Jy::PureString(mName, mNameLength); }
  // The active table's UID now, or -1.
  std::int32_t GetActiveTableUID() const;

 private:
  std::int32_t mNameLength = 0;
  char mName[kNameCapacity] = {};
};

// A screen was entered with a parameter of its own. Properties
// "ScreenName" and "Param".
class cZaruvidOnEnterScreenWithParamEvent : public cZaruvidOnEnterScreenEvent {
  RTI_DECLARE_EVENT_CLASS(cZaruvidOnEnterScreenWithParamEvent)

 public:
  explicit cZaruvidOnEnterScreenWithParamEvent(const Jy::PureString& screenName = Jy::PureString(),
                                               const Jy::PureString& param = Jy::PureString())
      : cZaruvidOnEnterScreenEvent(screenName), mParam(param) {}
  const Jy::String& GetParam() const { return mParam; }

 private:
  Jy::String mParam;
};

// A popup screen was activated with parameters; made by class name only.
// Property "ScreenName".
class cZaruvidPopupScreenActivatedWithParamsEvent {
  RTI_DECLARE_EVENT_ROOT_CLASS(cZaruvidPopupScreenActivatedWithParamsEvent)

 public:
  explicit cZaruvidPopupScreenActivatedWithParamsEvent(const Jy::PureString& screenName = Jy::PureString(),
                                                       const Jy::PureString& params = Jy::PureString())
      : mScreenName(screenName), mParams(params) {}
  const Jy::String& GetScreenName() const { return mScreenName; }
  const Jy::String& GetParams() const { return mParams; }

 private:
  Jy::String mScreenName;
  Jy::String mParams;
};

// The player opened the platform's leaderboard dashboard.
class cOpenDashboardMenuEvent {
  RTI_DECLARE_EVENT_ROOT_CLASS(cOpenDashboardMenuEvent)

 public:
  cOpenDashboardMenuEvent() = default;
};

// ---- advertising, promotion, table-page and on-demand resource events
// The advertising and reward events are registered for configured listeners;
// nothing in this game raises them.

class cVideoAdFinishedEvent {
  RTI_DECLARE_EVENT_ROOT_CLASS(cVideoAdFinishedEvent)

 public:
  Jy::String mProvider;
  std::int32_t mReward = 0;
  std::int32_t mDuration = 0;
};

class cOfferDisplayedEvent {
  RTI_DECLARE_EVENT_ROOT_CLASS(cOfferDisplayedEvent)

 public:
  std::int64_t mOffer = -1;
  bool mAccepted = false;
};

class cAdSkippedEvent {
  RTI_DECLARE_EVENT_ROOT_CLASS(cAdSkippedEvent)

 public:
  std::int32_t mPlacement = 0;
};

// Property "Providers".
class cAdAvailabilityEvent {
  RTI_DECLARE_EVENT_ROOT_CLASS(cAdAvailabilityEvent)

 public:
  const Jy::String& GetProviders() const { return mProviders; }
  Jy::String mProviders;
  Jy::String mTexts[4];
};

class cAdStartedEvent {
  RTI_DECLARE_EVENT_ROOT_CLASS(cAdStartedEvent)

 public:
  Jy::String mProvider;
};

class cAdFinishedEvent {
  RTI_DECLARE_EVENT_ROOT_CLASS(cAdFinishedEvent)

 public:
  std::int32_t mResult = -1;
};

class cKiipStartEvent {
  RTI_DECLARE_EVENT_ROOT_CLASS(cKiipStartEvent)

 public:
  Jy::String mMoment;
  std::int32_t mValue = 0;
};

class cKiipRewardEvent {
  RTI_DECLARE_EVENT_ROOT_CLASS(cKiipRewardEvent)

 public:
  Jy::String mReward;
  std::int32_t mQuantity = 0;
  std::int32_t mKind = 0;
};

class cDeepLinkRewardEvent {
  RTI_DECLARE_EVENT_ROOT_CLASS(cDeepLinkRewardEvent)

 public:
  Jy::String mLink;
  std::int32_t mValue = 0;
};

class cEggProgressEvent {
  RTI_DECLARE_EVENT_ROOT_CLASS(cEggProgressEvent)

 public:
  std::int32_t mProgress = 0;
};

// The active table's feature list was asked for.
class cZaruvidViewTableFeaturesEvent : public cZaruvidPlayStoreEventsEventBase {
  RTI_DECLARE_EVENT_CLASS(cZaruvidViewTableFeaturesEvent)

 public:
  explicit cZaruvidViewTableFeaturesEvent(std::int32_t contextID = -1)
      : cZaruvidPlayStoreEventsEventBase(contextID) {}
};

// On-demand resource downloads (registered; nothing in this game raises
// them): the resource's name, and for a failure the error.
class cOnDemandResourceDownloadStartEvent {
  RTI_DECLARE_EVENT_ROOT_CLASS(cOnDemandResourceDownloadStartEvent)

 public:
  explicit cOnDemandResourceDownloadStartEvent(const Jy::PureString& resource = Jy::PureString())
      : mResource(resource) {}
  const Jy::String& GetResource() const { return mResource; }

 private:
  Jy::String mResource;
};

class cOnDemandResourceDownloadCancelEvent {
  RTI_DECLARE_EVENT_ROOT_CLASS(cOnDemandResourceDownloadCancelEvent)

 public:
  explicit cOnDemandResourceDownloadCancelEvent(const Jy::PureString& resource = Jy::PureString())
      : mResource(resource) {}
  const Jy::String& GetResource() const { return mResource; }

 private:
  Jy::String mResource;
};

class cOnDemandResourceDownloadSuccessEvent {
  RTI_DECLARE_EVENT_ROOT_CLASS(cOnDemandResourceDownloadSuccessEvent)

 public:
  explicit cOnDemandResourceDownloadSuccessEvent(const Jy::PureString& resource = Jy::PureString())
      : mResource(resource) {}
  const Jy::String& GetResource() const { return mResource; }

 private:
  Jy::String mResource;
};

class cOnDemandResourceDownloadFailedEvent {
  RTI_DECLARE_EVENT_ROOT_CLASS(cOnDemandResourceDownloadFailedEvent)

 public:
  explicit cOnDemandResourceDownloadFailedEvent(const Jy::PureString& resource = Jy::PureString(),
                                                const Jy::PureString& error = Jy::PureString())
      : mResource(resource), mError(error) {}
  const Jy::String& GetResource() const { return mResource; }
  const Jy::String& GetError() const { return mError; }

 private:
  Jy::String mResource;
  Jy::String mError;
};

// The operator menu was opened from the pause menu. The running table's
// name is taken when the event is built; "ActiveTableName" reads it again.
class cZaruvidStartOPMenuEvent {
  RTI_DECLARE_EVENT_ROOT_CLASS(cZaruvidStartOPMenuEvent)

 public:
  static constexpr std::int32_t kNameCapacity = 128;

  // Takes the running table's name, its context id and the id the running
  // table keeps beside it (nothing without a running table).
  cZaruvidStartOPMenuEvent();
  // The running table's name now; empty when no table runs or for a name
  // that is not valid UTF-8. Valid until the next call.
  const Jy::Ucs2& GetActiveTableName() const;
  // The name taken at construction: the whole characters that fit 128 bytes.
  Jy::PureString GetActiveTableNameUTF8() const { return Jy::PureString(mName, mNameLength); }
  // The PLTID of the table list's record for the running table; without a
  // record, the running table's own id.
  std::int32_t GetTableUID() const;
  std::int32_t GetContextID() const { return mContextID; }

 private:
  std::int32_t mContextID = -1;
  std::int32_t mRunningUID = -1;
  std::int32_t mNameLength = 0;
  char mName[kNameCapacity] = {};
};
