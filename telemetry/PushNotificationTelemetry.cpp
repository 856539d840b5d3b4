/*
 * Registers the notification-received event's two getters as named properties, and builds on first
 * use the integer state that holds the notification package version applied last.
 */
#include "telemetry/PushNotificationTelemetry.h"

RTI_DEFINE_EVENT_CLASS(cPushNotificationReceivedEvent)
void cPushNotificationReceivedEvent::InitClass(cClassRTIBase* rti, cPushNotificationReceivedEvent*) {
  RTI_ADD_GETTER_PROPERTY(rti, cPushNotificationReceivedEvent, "NotificationID", GetNotificationID);
  RTI_ADD_GETTER_PROPERTY(rti, cPushNotificationReceivedEvent, "StartedWithNotification",
                          IsStartedWithNotification);
}

namespace PlatformLib::GameServerTelemetryStates {

GameServerIntState* StatePushNotificationDataVersion() {
  // A function-local static is constructed once, on the first call, so every caller gets the same
  // object.
  static GameServerIntState state("PushNotificationDataVersion", 282, "account",
                                  GameServerStateBase::kNoIndex, 0, 999999, 0);
  return &state;
}

}  // namespace PlatformLib::GameServerTelemetryStates
