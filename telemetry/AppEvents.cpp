#include "telemetry/AppEvents.h"

#include <cstring>
#include <utility>

#include "online/GameServerTime.h"
#include "platformlib/system/System.h"

namespace {

cZaruvidPlayStoreEventsEventBase::ActiveTableNameSource gActiveTableNameSource = nullptr;

}  // namespace

// Descriptors in declaration order; a class names its parent in InitClass,
// which runs once the registry is initialised.
RTI_DEFINE_EVENT_CLASS(cSessionEventsEventBase)
void cSessionEventsEventBase::InitClass(cClassRTIBase* rti, cSessionEventsEventBase*) {
  RTI_ADD_PROPERTY(rti, cSessionEventsEventBase, "TimeStamp", mTimeStamp);
}

RTI_DEFINE_EVENT_CLASS(cSessionBeginEvent)
void cSessionBeginEvent::InitClass(cClassRTIBase* rti, cSessionBeginEvent*) {
  RTI_ADD_PARENT(rti, cSessionEventsEventBase);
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

RTI_DEFINE_EVENT_CLASS(cFPSStatEvent)
void cFPSStatEvent::InitClass(cClassRTIBase*, cFPSStatEvent*) {}

RTI_DEFINE_EVENT_CLASS(cZaruvidPopupScreenActivatedEvent)
void cZaruvidPopupScreenActivatedEvent::InitClass(cClassRTIBase* rti, cZaruvidPopupScreenActivatedEvent*) {
  RTI_ADD_GETTER_PROPERTY(rti, cZaruvidPopupScreenActivatedEvent, "ScreenName", GetScreenName);
}

void EnsureAppEventClassesLinked() {}

cSessionEventsEventBase::cSessionEventsEventBase()
    : mTimeStamp(PlatformLib::GameServerTime::Get()->GetTimeStamp(true)) {}

const Jy::String& cSessionBeginEvent::GetDeviceType() const {
  return PlatformLib::System::Get()->GetDeviceName();
}

const Jy::String& cSessionBeginEvent::GetOSVersion() const {
  return PlatformLib::System::Get()->GetOSVersion();
}

cZaruvidPlayStoreEventsEventBase::ActiveTableNameSource
cZaruvidPlayStoreEventsEventBase::SetActiveTableNameSource(ActiveTableNameSource source) {
  return std::exchange(gActiveTableNameSource, source);
}

const Jy::Ucs2& cZaruvidPlayStoreEventsEventBase::GetTableName() const {
  // Events are raised and read on the main thread only; one text serves
  // every reader until the next call.
  static Jy::Ucs2 name;
  name = Jy::PureUcs2();
  if (gActiveTableNameSource == nullptr) return name;
  const Jy::String utf8 = gActiveTableNameSource();
  if (utf8.length > 0 && !name.set(utf8.data, utf8.length)) name = Jy::PureUcs2();
  return name;
}

cZaruvidPlayStoreEventsEventBase::cZaruvidPlayStoreEventsEventBase(std::int32_t contextID)
    : mContextID(contextID) {
  if (gActiveTableNameSource == nullptr) return;
  const Jy::String name = gActiveTableNameSource();
  // A name that does not fit is dropped, not cut inside a character.
  if (name.length <= 0 || name.length > kNameCapacity) return;
  std::memcpy(mName, name.data, static_cast<std::size_t>(name.length));
  mNameLength = name.length;
}

cFPSStatEvent::cFPSStatEvent() : mWindow(0.0f), mAverageRate(0.0f), mCounts() {}

cFPSStatEvent::cFPSStatEvent(float window, float averageRate, const std::int64_t (&counts)[kCategoryCount])
    : mWindow(window), mAverageRate(averageRate) {
  for (std::int32_t i = 0; i < kCategoryCount; ++i) mCounts[i] = counts[i];
}

std::int64_t cFPSStatEvent::GetCount(std::int32_t category) const {
  return category >= 0 && category < kCategoryCount ? mCounts[category] : 0;
}

// ---- menu screens and leaving a table game

RTI_DEFINE_EVENT_CLASS(cZaruvidOnEnterScreenEvent)
void cZaruvidOnEnterScreenEvent::InitClass(cClassRTIBase* rti, cZaruvidOnEnterScreenEvent*) {
  RTI_ADD_GETTER_PROPERTY(rti, cZaruvidOnEnterScreenEvent, "ScreenName", GetScreenName);
}

RTI_DEFINE_EVENT_CLASS(cZaruvidStartOPMenuEvent)
void cZaruvidStartOPMenuEvent::InitClass(cClassRTIBase* rti, cZaruvidStartOPMenuEvent*) {
  RTI_ADD_PARENT(rti, cZaruvidPlayStoreEventsEventBase);
}

RTI_DEFINE_EVENT_CLASS(cZaruvidExitSessionEvent)
void cZaruvidExitSessionEvent::InitClass(cClassRTIBase*, cZaruvidExitSessionEvent*) {}
