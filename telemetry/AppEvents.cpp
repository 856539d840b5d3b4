#include "telemetry/AppEvents.h"

#include <cstring>

#include "online/GameServerTime.h"
#include "platformlib/system/System.h"

namespace {

cEventValue ReadTimeStamp(const cAppEvent& object) {
  return cEventValue::FromInt64(static_cast<const cSessionEventsEventBase&>(object).GetTimeStamp());
}

cEventValue ReadDeviceType(const cAppEvent&) {
  return cEventValue::FromText(cSessionBeginEvent::GetDeviceType());
}
cEventValue ReadOSVersion(const cAppEvent&) {
  return cEventValue::FromText(cSessionBeginEvent::GetOSVersion());
}

cEventValue ReadErrorMessage(const cAppEvent& object) {
  return cEventValue::FromText(
      static_cast<const cPushNotificationTokenReceiveFailedEvent&>(object).GetErrorMessage());
}

cEventValue ReadTableNameUTF8(const cAppEvent& object) {
  return cEventValue::FromText(
      static_cast<const cZaruvidPlayStoreEventsEventBase&>(object).GetTableNameUTF8());
}

cEventValue ReadURL(const cAppEvent& object) {
  return cEventValue::FromText(static_cast<const cBannerClickedEvent&>(object).GetURL());
}

cEventValue ReadBannerID(const cAppEvent& object) {
  return cEventValue::FromText(static_cast<const cBannerShowedUpEvent&>(object).GetBannerID());
}

constexpr cEventClass::sProperty kSessionProperties[] = {{"TimeStamp", &ReadTimeStamp}};
constexpr cEventClass::sProperty kSessionBeginProperties[] = {{"DeviceType", &ReadDeviceType},
                                                              {"OSVersion", &ReadOSVersion}};
constexpr cEventClass::sProperty kPushFailedProperties[] = {{"ErrorMessage", &ReadErrorMessage}};
constexpr cEventClass::sProperty kPlayStoreProperties[] = {{"TableNameUTF8", &ReadTableNameUTF8}};
constexpr cEventClass::sProperty kBannerClickedProperties[] = {{"URL", &ReadURL}};
constexpr cEventClass::sProperty kBannerShowedUpProperties[] = {{"BannerID", &ReadBannerID}};

template <std::size_t N>
constexpr std::int32_t countOf(const cEventClass::sProperty (&)[N]) {
  return static_cast<std::int32_t>(N);
}

cZaruvidPlayStoreEventsEventBase::ActiveTableNameSource gActiveTableNameSource = nullptr;

}  // namespace

// Parents are declared before their children: a record needs its parent's.
cEventClass cSessionEventsEventBase::s_ClassRTI("cSessionEventsEventBase", nullptr, kSessionProperties,
                                                countOf(kSessionProperties));
cEventClass cSessionBeginEvent::s_ClassRTI("cSessionBeginEvent", &cSessionEventsEventBase::s_ClassRTI,
                                           kSessionBeginProperties, countOf(kSessionBeginProperties));
cEventClass cSessionEndEvent::s_ClassRTI("cSessionEndEvent", &cSessionEventsEventBase::s_ClassRTI, nullptr,
                                         0);
cEventClass cGameCenterPopUpEvent::s_ClassRTI("cGameCenterPopUpEvent", nullptr, nullptr, 0);
cEventClass cPushNotificationTokenReceiveFailedEvent::s_ClassRTI("cPushNotificationTokenReceiveFailedEvent",
                                                                 nullptr, kPushFailedProperties,
                                                                 countOf(kPushFailedProperties));
cEventClass cZaruvidPlayStoreEventsEventBase::s_ClassRTI("cZaruvidPlayStoreEventsEventBase", nullptr,
                                                         kPlayStoreProperties, countOf(kPlayStoreProperties));
cEventClass cZaruvidWatchTrailerEvent::s_ClassRTI("cZaruvidWatchTrailerEvent",
                                                  &cZaruvidPlayStoreEventsEventBase::s_ClassRTI, nullptr, 0);
cEventClass cBannerClickedEvent::s_ClassRTI("cBannerClickedEvent", nullptr, kBannerClickedProperties,
                                            countOf(kBannerClickedProperties));
cEventClass cBannerShowedUpEvent::s_ClassRTI("cBannerShowedUpEvent", nullptr, kBannerShowedUpProperties,
                                             countOf(kBannerShowedUpProperties));

void EnsureAppEventClassesLinked() {}

cSessionEventsEventBase::cSessionEventsEventBase()
    : mTimeStamp(PlatformLib::GameServerTime::Get()->GetTimeStamp(true)) {}

const Jy::String& cSessionBeginEvent::GetDeviceType() { return PlatformLib::System::Get()->GetDeviceName(); }

const Jy::String& cSessionBeginEvent::GetOSVersion() { return PlatformLib::System::Get()->GetOSVersion(); }

cZaruvidPlayStoreEventsEventBase::ActiveTableNameSource
cZaruvidPlayStoreEventsEventBase::SetActiveTableNameSource(ActiveTableNameSource source) {
  ActiveTableNameSource previous = gActiveTableNameSource;
  gActiveTableNameSource = source;
  return previous;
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

cEventClass cFPSStatEvent::s_ClassRTI("cFPSStatEvent", nullptr, nullptr, 0);

cFPSStatEvent::cFPSStatEvent(float window, float averageRate, const std::int64_t (&counts)[kCategoryCount])
    : mWindow(window), mAverageRate(averageRate) {
  for (std::int32_t i = 0; i < kCategoryCount; ++i) mCounts[i] = counts[i];
}

std::int64_t cFPSStatEvent::GetCount(std::int32_t category) const {
  return category >= 0 && category < kCategoryCount ? mCounts[category] : 0;
}
