/*
 * Defines the runtime type descriptors of the application's telemetry events: their properties and
 * parents. It also implements the behaviour those events need beyond plain fields. Higher layers
 * install context through file-scope pointers: an active-table-name function, an active-table
 * function, a profile-settings function and a table-list interface. Each installer swaps the
 * pointer with std::exchange and returns the old one, and every reader treats null as "no data".
 * Table-name events copy a UTF-8 name into a fixed 128-byte buffer at construction, while the name
 * getters read the current name again into a function-local static. The two Sync methods copy
 * profile settings and table-list facts into game-server telemetry states.
 */
#include "telemetry/AppEvents.h"

#include <cstring>
#include <utility>

#include "jy/core/Utf8Util.h"
#include "online/GameServerTime.h"
#include "platformlib/system/System.h"
#include "telemetry/DownloadEvents.h"
#include "telemetry/PushNotificationTelemetry.h"
#include "telemetry/SessionEvents.h"
#include "telemetry/TableGameEvents.h"
#include "telemetry/TelemetryStates.h"

namespace {

// Read twice per table-page event: once by the constructor for the stored UTF-8 copy, and again by
// GetTableName on each call; null yields an empty name in both.
cZaruvidPlayStoreEventsEventBase::ActiveTableNameSource gActiveTableNameSource = nullptr;
// Null makes SyncProfile2MetricStates set only the two push-notification states.
ProfileMetricSource gProfileMetricSource = nullptr;
// Null makes SyncTables2MetricStates write no per-table state and report zero downloaded tables.
cTableMetricSource* gTableMetricSource = nullptr;

}  // namespace

// Descriptors in declaration order; a class names its parent in InitClass,
// which runs once the registry is initialised.
RTI_DEFINE_EVENT_CLASS(cSessionEventsEventBase)
void cSessionEventsEventBase::InitClass(cClassRTIBase* rti, cSessionEventsEventBase*) {
  // Bound straight to the field, which the constructor fills once, so the value never changes
  // after the event is built.
  RTI_ADD_PROPERTY(rti, cSessionEventsEventBase, "TimeStamp", mTimeStamp);
}

RTI_DEFINE_EVENT_CLASS(cSessionBeginEvent)
void cSessionBeginEvent::InitClass(cClassRTIBase* rti, cSessionBeginEvent*) {
  // Naming the parent is what gives the subclasses the "TimeStamp" property listed in their header
  // comments.
  RTI_ADD_PARENT(rti, cSessionEventsEventBase);
  // Bound to getters that query the system on each read, so nothing is stored in the event.
  RTI_ADD_GETTER_PROPERTY(rti, cSessionBeginEvent, "DeviceType", GetDeviceType);
  RTI_ADD_GETTER_PROPERTY(rti, cSessionBeginEvent, "OSVersion", GetOSVersion);
}

RTI_DEFINE_EVENT_CLASS(cSessionEndEvent)
void cSessionEndEvent::InitClass(cClassRTIBase* rti, cSessionEndEvent*) {
  RTI_ADD_PARENT(rti, cSessionEventsEventBase);
}

RTI_DEFINE_EVENT_CLASS(cGameServerConnectEvent)
void cGameServerConnectEvent::InitClass(cClassRTIBase* rti, cGameServerConnectEvent*) {
  RTI_ADD_PARENT(rti, cSessionEventsEventBase);
  // Same property names as the session-begin event, but these getters return the copies the
  // constructor took.
  RTI_ADD_GETTER_PROPERTY(rti, cGameServerConnectEvent, "DeviceType", GetDeviceType);
  RTI_ADD_GETTER_PROPERTY(rti, cGameServerConnectEvent, "OSVersion", GetOSVersion);
}

RTI_DEFINE_EVENT_CLASS(cStartupFinishedEvent)
void cStartupFinishedEvent::InitClass(cClassRTIBase*, cStartupFinishedEvent*) {}

RTI_DEFINE_EVENT_CLASS(cLOMMainMenuRootScreenOpened)
void cLOMMainMenuRootScreenOpened::InitClass(cClassRTIBase*, cLOMMainMenuRootScreenOpened*) {}

RTI_DEFINE_EVENT_CLASS(cLOMMainMenuRootScreenClosed)
void cLOMMainMenuRootScreenClosed::InitClass(cClassRTIBase*, cLOMMainMenuRootScreenClosed*) {}

RTI_DEFINE_EVENT_CLASS(cGameCenterPopUpEvent)
void cGameCenterPopUpEvent::InitClass(cClassRTIBase*, cGameCenterPopUpEvent*) {}

RTI_DEFINE_EVENT_CLASS(cScreenOrientationChangedEvent)
void cScreenOrientationChangedEvent::InitClass(cClassRTIBase* rti, cScreenOrientationChangedEvent*) {
  RTI_ADD_GETTER_PROPERTY(rti, cScreenOrientationChangedEvent, "Orientation", GetOrientation);
}

RTI_DEFINE_EVENT_CLASS(cPushNotificationTokenReceiveFailedEvent)
void cPushNotificationTokenReceiveFailedEvent::InitClass(cClassRTIBase* rti,
                                                         cPushNotificationTokenReceiveFailedEvent*) {
  RTI_ADD_GETTER_PROPERTY(rti, cPushNotificationTokenReceiveFailedEvent, "ErrorMessage", GetErrorMessage);
}

RTI_DEFINE_EVENT_CLASS(cZaruvidPlayStoreEventsEventBase)
void cZaruvidPlayStoreEventsEventBase::InitClass(cClassRTIBase* rti, cZaruvidPlayStoreEventsEventBase*) {
  // Two sources for one table: "TableName" is read live, while "TableNameUTF8" is the copy from
  // construction, so they can differ if the active table changed in between.
  RTI_ADD_GETTER_PROPERTY(rti, cZaruvidPlayStoreEventsEventBase, "TableName", GetTableName);
  RTI_ADD_GETTER_PROPERTY(rti, cZaruvidPlayStoreEventsEventBase, "TableNameUTF8", GetTableNameUTF8);
}

RTI_DEFINE_EVENT_CLASS(cZaruvidWatchTrailerEvent)
void cZaruvidWatchTrailerEvent::InitClass(cClassRTIBase* rti, cZaruvidWatchTrailerEvent*) {
  RTI_ADD_PARENT(rti, cZaruvidPlayStoreEventsEventBase);
}

RTI_DEFINE_EVENT_CLASS(cBannerClickedEvent)
void cBannerClickedEvent::InitClass(cClassRTIBase* rti, cBannerClickedEvent*) {
  RTI_ADD_GETTER_PROPERTY(rti, cBannerClickedEvent, "URL", GetURL);
}

RTI_DEFINE_EVENT_CLASS(cBannerShowedUpEvent)
void cBannerShowedUpEvent::InitClass(cClassRTIBase* rti, cBannerShowedUpEvent*) {
  RTI_ADD_GETTER_PROPERTY(rti, cBannerShowedUpEvent, "BannerID", GetBannerID);
}

RTI_DEFINE_EVENT_CLASS(cProfileChangedLiteEvent)
void cProfileChangedLiteEvent::InitClass(cClassRTIBase*, cProfileChangedLiteEvent*) {}

RTI_DEFINE_EVENT_CLASS(cTablesChangedEvent)
void cTablesChangedEvent::InitClass(cClassRTIBase*, cTablesChangedEvent*) {}

RTI_DEFINE_EVENT_CLASS(cAvatarUnlockedEvent)
void cAvatarUnlockedEvent::InitClass(cClassRTIBase* rti, cAvatarUnlockedEvent*) {
  // The field is read directly; there is no getter for it.
  RTI_ADD_PROPERTY(rti, cAvatarUnlockedEvent, "ID", mAvatarID);
}

RTI_DEFINE_EVENT_CLASS(cGoogleAccountChooserEvent)
void cGoogleAccountChooserEvent::InitClass(cClassRTIBase*, cGoogleAccountChooserEvent*) {}

RTI_DEFINE_EVENT_CLASS(cFPSStatEvent)
void cFPSStatEvent::InitClass(cClassRTIBase*, cFPSStatEvent*) {}

RTI_DEFINE_EVENT_CLASS(cZaruvidPopupScreenActivatedEvent)
void cZaruvidPopupScreenActivatedEvent::InitClass(cClassRTIBase* rti, cZaruvidPopupScreenActivatedEvent*) {
  RTI_ADD_GETTER_PROPERTY(rti, cZaruvidPopupScreenActivatedEvent, "ScreenName", GetScreenName);
}

// Classes of other files that configurations name as well: a table with
// external linkage keeps their descriptors in every program that links this
// file.
extern const cClassRTIBase* const gLinkedEventClasses[];
// Referring to the descriptors from this file's data forces the object files that define them into
// the link.
const cClassRTIBase* const gLinkedEventClasses[] = {&cZaruvidTableDownloadSkippedEvent::s_ClassRTI,
                                                    &cPushNotificationReceivedEvent::s_ClassRTI};

// Calling this pulls in this file, and through the chained call the session events' file as well.
void EnsureAppEventClassesLinked() { EnsureSessionEventClassesLinked(); }

// The time stamp is fixed at construction; the header states it is negative while the server clock
// is unsynchronised.
cSessionEventsEventBase::cSessionEventsEventBase()
    : mTimeStamp(PlatformLib::GameServerTime::Get()->GetTimeStamp(true)) {}

const Jy::String& cSessionBeginEvent::GetDeviceType() const {
  // Queried on every read rather than cached in the event.
  return PlatformLib::System::Get()->GetDeviceName();
}

const Jy::String& cSessionBeginEvent::GetOSVersion() const {
  return PlatformLib::System::Get()->GetOSVersion();
}

cZaruvidPlayStoreEventsEventBase::ActiveTableNameSource
cZaruvidPlayStoreEventsEventBase::SetActiveTableNameSource(ActiveTableNameSource source) {
  // Returning the old pointer lets a caller restore it later.
  return std::exchange(gActiveTableNameSource, source);
}

const Jy::Ucs2& cZaruvidPlayStoreEventsEventBase::GetTableName() const {
  // Events are raised and read on the main thread only; one text serves
  // every reader until the next call.
  static Jy::Ucs2 name;
  // Resetting first means a missing source or a failed conversion returns empty text, never the
  // previous call's name.
  name = Jy::PureUcs2();
  if (gActiveTableNameSource == nullptr) return name;
  const Jy::String utf8 = gActiveTableNameSource();
  // An empty UTF-8 name skips conversion. A failed set() is undone so that no partial text is
  // returned.
  if (utf8.length > 0 && !name.set(utf8.data, utf8.length)) name = Jy::PureUcs2();
  return name;
}

cZaruvidPlayStoreEventsEventBase::cZaruvidPlayStoreEventsEventBase(std::int32_t contextID)
    : mContextID(contextID) {
  // Without a source mNameLength stays 0, so "TableNameUTF8" is empty.
  if (gActiveTableNameSource == nullptr) return;
  const Jy::String name = gActiveTableNameSource();
  // A name that does not fit is dropped, not cut inside a character.
  if (name.length <= 0 || name.length > kNameCapacity) return;
  // The buffer is not terminated: a 128-byte name fills it completely, and readers rely on
  // mNameLength.
  std::memcpy(mName, name.data, static_cast<std::size_t>(name.length));
  mNameLength = name.length;
}

// mCounts() value-initialises all seven counts to zero.
cFPSStatEvent::cFPSStatEvent() : mWindow(0.0f), mAverageRate(0.0f), mCounts() {}

cFPSStatEvent::cFPSStatEvent(float window, float averageRate, const std::int64_t (&counts)[kCategoryCount])
    : mWindow(window), mAverageRate(averageRate) {
  // The reference-to-array parameter guarantees exactly kCategoryCount entries to copy.
  for (std::int32_t i = 0; i < kCategoryCount; ++i) mCounts[i] = counts[i];
}

std::int64_t cFPSStatEvent::GetCount(std::int32_t category) const {
  // Out-of-range categories such as -1 or 7 read as 0 instead of indexing past the array.
  return category >= 0 && category < kCategoryCount ? mCounts[category] : 0;
}

// The profile and table-list copies -------------------------------------------------------

ProfileMetricSource cProfileChangedLiteEvent::SetProfileSource(ProfileMetricSource source) {
  return std::exchange(gProfileMetricSource, source);
}

void cProfileChangedLiteEvent::SyncProfile2MetricStates() {
  using namespace PlatformLib::GameServerTelemetryStates;
  // Defaults stand in when there is no source: the token stays empty.
  sProfileMetricSettings settings;
  if (gProfileMetricSource != nullptr) gProfileMetricSource(settings);
  // The two push states are set whether or not a source exists, and the enabled flag is always set
  // to true.
  StatePushNotificationToken()->Set(settings.deviceToken);
  StatePushNotificationEnabled()->Set(true);
  // The remaining states are written only with a source, so the zero defaults never overwrite real
  // values.
  if (gProfileMetricSource == nullptr) return;
  StateDotMatrixSize()->Set(settings.hudLayout);
  StateBallTrails()->Set(settings.ballTrails);
  StateChallengeDisplay()->Set(settings.challengeDisplay);
  // The telemetry state takes a 64-bit integer, so the 32-bit score is widened.
  StatePopupScore()->Set(static_cast<std::int64_t>(settings.popupScore));
  StateMajorPopupScore()->Set(static_cast<std::int64_t>(settings.majorPopupScore));
  StateNudgeSensitivity()->Set(settings.nudgeSensitivity);
  StateVolume()->Set(settings.sfxVolume);
  StateVolumePhysic()->Set(settings.physicalSfxVolume);
  StateVolumeMusic()->Set(settings.musicVolume);
}

cTableMetricSource* cTableMetricSource::Install(cTableMetricSource* source) {
  return std::exchange(gTableMetricSource, source);
}

// Null until Install is called.
cTableMetricSource* cTableMetricSource::Get() { return gTableMetricSource; }

void cTablesChangedEvent::SyncTables2MetricStates() {
  using namespace PlatformLib::GameServerTelemetryStates;
  std::int64_t downloaded = 0;
  if (gTableMetricSource != nullptr) {
    const std::int32_t count = gTableMetricSource->GetTableCount();
    for (std::int32_t i = 0; i < count; ++i) {
      sTableMetricFacts facts;
      // Unreadable records and group records contribute neither to the count nor to a per-table
      // state.
      if (!gTableMetricSource->GetTableFacts(i, facts) || facts.group) continue;
      // Counting happens before the key check, so a startable non-base table without a PLTID still
      // counts. For example, three startable records, one of them a base table, give 2.
      if (facts.startable && !facts.baseTable) ++downloaded;
      // The mark of a state that stands alone is no table's key.
      if (facts.pltid == PlatformLib::GameServerStateBase::kNoIndex) continue;
      // A table that is not startable gets an explicit false, not a missing entry.
      StateTableDownloaded()->GetState(facts.pltid)->Set(facts.startable);
    }
  }
  // Set even without a table source, in which case it reports 0.
  StatenumOfDownloadedTables()->Set(downloaded);
}

// Menu screens and the dashboard -------------------------------------------

namespace {

// The active-table source of the screen events, separate from the table-page events' name source
// above.
cZaruvidOnEnterScreenWithTableNameEvent::ActiveTableSource gActiveTableSource = nullptr;

}  // namespace

RTI_DEFINE_EVENT_CLASS(cZaruvidOnEnterScreenEvent)
void cZaruvidOnEnterScreenEvent::InitClass(cClassRTIBase* rti, cZaruvidOnEnterScreenEvent*) {
  RTI_ADD_GETTER_PROPERTY(rti, cZaruvidOnEnterScreenEvent, "ScreenName", GetScreenName);
}

RTI_DEFINE_EVENT_CLASS(cZaruvidOnEnterScreenWithTableNameEvent)
void cZaruvidOnEnterScreenWithTableNameEvent::InitClass(cClassRTIBase* rti,
                                                        cZaruvidOnEnterScreenWithTableNameEvent*) {
  RTI_ADD_PARENT(rti, cZaruvidOnEnterScreenEvent);
  // As with the table-page base, "ActiveTableName" is read live and "ActiveTableNameUTF8" is the
  // snapshot from construction.
  RTI_ADD_GETTER_PROPERTY(rti, cZaruvidOnEnterScreenWithTableNameEvent, "ActiveTableName",
                          GetActiveTableName);
  RTI_ADD_GETTER_PROPERTY(rti, cZaruvidOnEnterScreenWithTableNameEvent, "ActiveTableNameUTF8",
                          GetActiveTableNameUTF8);
}

RTI_DEFINE_EVENT_CLASS(cZaruvidOnEnterScreenWithParamEvent)
void cZaruvidOnEnterScreenWithParamEvent::InitClass(cClassRTIBase* rti,
                                                    cZaruvidOnEnterScreenWithParamEvent*) {
  RTI_ADD_PARENT(rti, cZaruvidOnEnterScreenEvent);
  RTI_ADD_GETTER_PROPERTY(rti, cZaruvidOnEnterScreenWithParamEvent, "Param", GetParam);
}

RTI_DEFINE_EVENT_CLASS(cZaruvidPopupScreenActivatedWithParamsEvent)
void cZaruvidPopupScreenActivatedWithParamsEvent::InitClass(cClassRTIBase* rti,
                                                            cZaruvidPopupScreenActivatedWithParamsEvent*) {
  // Only the screen name is registered; the params string has no property.
  RTI_ADD_GETTER_PROPERTY(rti, cZaruvidPopupScreenActivatedWithParamsEvent, "ScreenName", GetScreenName);
}

RTI_DEFINE_EVENT_CLASS(cOpenDashboardMenuEvent)
void cOpenDashboardMenuEvent::InitClass(cClassRTIBase*, cOpenDashboardMenuEvent*) {}

cZaruvidOnEnterScreenWithTableNameEvent::ActiveTableSource
cZaruvidOnEnterScreenWithTableNameEvent::SetActiveTableSource(ActiveTableSource source) {
  // Returns the previous source so a caller can reinstall it.
  return std::exchange(gActiveTableSource, source);
}

cZaruvidOnEnterScreenWithTableNameEvent::cZaruvidOnEnterScreenWithTableNameEvent(
    const Jy::PureString& screenName)
    : cZaruvidOnEnterScreenEvent(screenName) {
  Jy::Ucs2 name;
  std::int32_t uid = -1;
  // The UID is required by the source's signature but not kept here. With no source or no active
  // table the name stays empty.
  if (gActiveTableSource == nullptr || !gActiveTableSource(name, uid)) return;
  // Character by character, so a name too long is cut after the last whole
  // character that fits and never inside one.
  auto* out = reinterpret_cast<std::uint8_t*>(mName);
  // Iterates over UCS-2 units one at a time, encoding each into the buffer at the current length.
  for (std::int32_t i = 0; i < name.length; ++i) {
    const std::int32_t size = Jy::Utf8Util::encodedSize(name.data + i, 1);
    // For example, with 127 bytes written and a unit needing 2, 129 exceeds 128, so the loop stops
    // at 127. Unlike the table-page base, a long name is cut rather than dropped.
    if (mNameLength + size > kNameCapacity) break;
    Jy::Utf8Util::encode(name.data + i, 1, out + mNameLength, size);
    mNameLength += size;
  }
}

const Jy::Ucs2& cZaruvidOnEnterScreenWithTableNameEvent::GetActiveTableName() const {
  // Main thread only; one text serves every reader until the next call.
  static Jy::Ucs2 name;
  std::int32_t uid = -1;
  name = Jy::PureUcs2();
  // The reset is repeated after a false answer because the source may have written into name
  // before failing.
  if (gActiveTableSource == nullptr || !gActiveTableSource(name, uid)) name = Jy::PureUcs2();
  return name;
}

std::int32_t cZaruvidOnEnterScreenWithTableNameEvent::GetActiveTableUID() const {
  Jy::Ucs2 name;
  std::int32_t uid = -1;
  // -1 both without a source and without an active table record.
  if (gActiveTableSource == nullptr || !gActiveTableSource(name, uid)) return -1;
  return uid;
}

// ---- advertising, promotion, table-page and on-demand resource events

#define PINBALL_PLAIN_EVENT_CLASS(T) \
  RTI_DEFINE_EVENT_CLASS(T)          \
  void T::InitClass(cClassRTIBase*, T*) {}
// Registers a descriptor with no properties; these classes' public fields are not exposed through
// it.
PINBALL_PLAIN_EVENT_CLASS(cVideoAdFinishedEvent)
PINBALL_PLAIN_EVENT_CLASS(cOfferDisplayedEvent)
PINBALL_PLAIN_EVENT_CLASS(cAdSkippedEvent)
RTI_DEFINE_EVENT_CLASS(cAdAvailabilityEvent)
void cAdAvailabilityEvent::InitClass(cClassRTIBase* rti, cAdAvailabilityEvent*) {
  RTI_ADD_GETTER_PROPERTY(rti, cAdAvailabilityEvent, "Providers", GetProviders);
}
PINBALL_PLAIN_EVENT_CLASS(cAdStartedEvent)
PINBALL_PLAIN_EVENT_CLASS(cAdFinishedEvent)
PINBALL_PLAIN_EVENT_CLASS(cKiipStartEvent)
PINBALL_PLAIN_EVENT_CLASS(cKiipRewardEvent)
PINBALL_PLAIN_EVENT_CLASS(cDeepLinkRewardEvent)
PINBALL_PLAIN_EVENT_CLASS(cEggProgressEvent)
RTI_DEFINE_EVENT_CLASS(cZaruvidViewTableFeaturesEvent)
void cZaruvidViewTableFeaturesEvent::InitClass(cClassRTIBase* rti, cZaruvidViewTableFeaturesEvent*) {
  // Inherits the table-page base's properties and its name snapshot.
  RTI_ADD_PARENT(rti, cZaruvidPlayStoreEventsEventBase);
}
PINBALL_PLAIN_EVENT_CLASS(cOnDemandResourceDownloadStartEvent)
PINBALL_PLAIN_EVENT_CLASS(cOnDemandResourceDownloadCancelEvent)
PINBALL_PLAIN_EVENT_CLASS(cOnDemandResourceDownloadSuccessEvent)
PINBALL_PLAIN_EVENT_CLASS(cOnDemandResourceDownloadFailedEvent)
#undef PINBALL_PLAIN_EVENT_CLASS

RTI_DEFINE_EVENT_CLASS(cZaruvidStartOPMenuEvent)
void cZaruvidStartOPMenuEvent::InitClass(cClassRTIBase* rti, cZaruvidStartOPMenuEvent*) {
  RTI_ADD_GETTER_PROPERTY(rti, cZaruvidStartOPMenuEvent, "ActiveTableName", GetActiveTableName);
  RTI_ADD_GETTER_PROPERTY(rti, cZaruvidStartOPMenuEvent, "ActiveTableNameUTF8", GetActiveTableNameUTF8);
}

cZaruvidStartOPMenuEvent::cZaruvidStartOPMenuEvent() {
  TableEventSource::sRunning running;
  // With no running table the context id and UID stay -1 and the name stays empty.
  if (!TableEventSource::Running(running)) return;
  mContextID = running.contextID;
  mRunningUID = running.pltID;
  // Whole characters only: a long name is cut before the character that
  // would not fit, and the length is what was written.
  const char* const begin = running.name.data;
  // A negative length is treated as an empty name.
  const char* const end = begin + (running.name.length > 0 ? running.name.length : 0);
  const char* p = begin;
  while (p < end) {
    const char* next = p;
    // getAndAdvance decodes one character and moves next past it. An invalid sequence stops the
    // scan, keeping the valid prefix.
    if (Jy::Utf8Util::getAndAdvance(next, end) == Jy::Utf8Util::kInvalid) break;
    // Compares where this character would end. For example, a 2-byte character starting at byte
    // 127 ends at 129, which exceeds 128, so p stays at 127.
    if (next - begin > kNameCapacity) break;
    p = next;
  }
  mNameLength = static_cast<std::int32_t>(p - begin);
  // Copies only the accepted bytes; the rest of the buffer stays zero.
  if (mNameLength > 0) std::memcpy(mName, begin, static_cast<std::size_t>(mNameLength));
}

const Jy::Ucs2& cZaruvidStartOPMenuEvent::GetActiveTableName() const {
  // Main thread only; one text serves every reader until the next call.
  static Jy::Ucs2 name;
  name = Jy::PureUcs2();
  TableEventSource::sRunning running;
  // Read again on each call, so the result reflects the table running now, not at construction.
  if (!TableEventSource::Running(running) || running.name.length <= 0) return name;
  if (!name.set(running.name.data, running.name.length)) name = Jy::PureUcs2();
  return name;
}

std::int32_t cZaruvidStartOPMenuEvent::GetTableUID() const {
  // A -1 from the lookup falls back to the running table's own id taken at construction.
  const std::int32_t listed = TableUIDOf(mContextID);
  return listed != -1 ? listed : mRunningUID;
}
