#include "telemetry/PushNotificationTelemetry.h"

RTI_DEFINE_EVENT_CLASS(cPushNotificationReceivedEvent)
void cPushNotificationReceivedEvent::InitClass(cClassRTIBase* rti, cPushNotificationReceivedEvent*) {
  RTI_ADD_GETTER_PROPERTY(rti, cPushNotificationReceivedEvent, "NotificationID", GetNotificationID);
  RTI_ADD_GETTER_PROPERTY(rti, cPushNotificationReceivedEvent, "StartedWithNotification",
                          IsStartedWithNotification);
}

namespace PlatformLib::GameServerTelemetryStates {

namespace {

class cVersionState final : public GameServerState<long long> {
 public:
  cVersionState()
      : GameServerState<long long>("PushNotificationDataVersion", 282, "account",
                                   GameServerStateBase::kNoIndex, 0, 999999, 0) {}
  Jy::String ValueToString() const override { return Text(mCurrent); }
  Jy::String PreviousValueToString() const override { return Text(mPrevious); }
  std::int32_t GetType() const override { return kTypeInt; }

 private:
  static Jy::String Text(long long value) {
    Jy::String text;
    text.format("%n", static_cast<std::int64_t>(value));
    return text;
  }
};

}  // namespace

GameServerState<long long>* StatePushNotificationDataVersion() {
  static cVersionState state;
  return &state;
}

}  // namespace PlatformLib::GameServerTelemetryStates
