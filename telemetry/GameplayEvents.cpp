#include "telemetry/GameplayEvents.h"

#include "online/GameServerTime.h"
#include "telemetry/AppTelemetryEventTypes.h"
#include "telemetry/GameServerTelemetry.h"
#include "telemetry/TelemetryHandler.h"

std::int64_t gTimeStampForStartOrRestartGame = 0;

namespace {

cRVNGameplayEvent::GameSource gGameSource = nullptr;

}  // namespace

RTI_DEFINE_EVENT_CLASS(cRVNGameplayEvent)
void cRVNGameplayEvent::InitClass(cClassRTIBase* rti, cRVNGameplayEvent*) {
  RTI_ADD_GETTER_PROPERTY(rti, cRVNGameplayEvent, "EventName", GetEventName);
}

cRVNGameplayEvent::GameSource cRVNGameplayEvent::SetGameSource(GameSource source) {
  const GameSource previous = gGameSource;
  gGameSource = source;
  return previous;
}

cRVNGameplayEvent::cRVNGameplayEvent(const Jy::PureString& eventName, const Jy::PureString* param1,
                                     const Jy::PureString* param2, const Jy::PureString* param3,
                                     const Jy::PureString* param4)
    : mEventName(eventName) {
  const Jy::PureString* params[kMaxParams] = {param1, param2, param3, param4};
  while (mParamCount < kMaxParams && params[mParamCount] != nullptr) {
    mParams[mParamCount] = *params[mParamCount];
    ++mParamCount;
  }
  sGameValues values;
  if (gGameSource != nullptr && gGameSource(values)) mValues = values;
}

cCommonMetricEventListener::~cCommonMetricEventListener() {
  mGameplayHandler.Unregister();
  mBallSearchHandler.Unregister();
}

void cCommonMetricEventListener::PostSerialize() {
  mGameplayHandler.Register(
      cRVNGameplayEvent::s_ClassRTI.mEvent,
      Jy::Delegate<void(cObjectPtr)>::create<cCommonMetricEventListener,
                                             &cCommonMetricEventListener::OnRVNGamePlayEvent>(*this));
  mBallSearchHandler.Register(
      TelemetryHandler::Get()->ballSearch,
      Jy::Delegate<void(const Jy::Vector3_float&)>::create<cCommonMetricEventListener,
                                                           &cCommonMetricEventListener::OnBallSearchEvent>(
          *this));
}

void cCommonMetricEventListener::OnRVNGamePlayEvent(cObjectPtr handle) {
  if (handle.mObject == nullptr) return;
  const auto& event = *static_cast<const cRVNGameplayEvent*>(handle.mObject);
  const PlatformLib::GameServerEventType* type =
      PlatformLib::GameServerTelemetry::GetEventTypeByName(event.GetEventName());
  if (type == nullptr) return;
  const cRVNGameplayEvent::sGameValues& values = event.GetGameValues();
  const std::int64_t playedBalls = values.ballsPlayed;
  PlatformLib::GameServerEvent::ParamArray params;
  params.add(PlatformLib::GSEParam(values.tableID));
  params.add(PlatformLib::GSEParam(gTimeStampForStartOrRestartGame));
  params.add(PlatformLib::GSEParam(values.score));
  params.add(PlatformLib::GSEParam(playedBalls));
  params.add(PlatformLib::GSEParam(values.playSeconds));
  for (std::int32_t i = 0; i < event.GetParamCount(); ++i)
    params.add(PlatformLib::GSEParam(event.GetParam(i)));
  PlatformLib::GameServerEvent(*type, params);
}

void cCommonMetricEventListener::OnBallSearchEvent(const Jy::Vector3_float& position) {
  // The game values as a gameplay event records them.
  const cRVNGameplayEvent moment;
  const cRVNGameplayEvent::sGameValues& values = moment.GetGameValues();
  PlatformLib::GameServerBallSearchEvent::Create(
      values.tableID, PlatformLib::GameServerTime::Get()->GetTimeStamp(true), values.score, position.x,
      position.y, position.z, values.playSeconds);
}
