#pragma once

#include <cstdint>

#include "jy/core/String.h"
#include "telemetry/EventEmitterRTIClass.h"
#include "telemetry/TelemetryStates.h"

// What the notification manager reports: each notification it shows, and the
// version of the notification package it applied last.

// A notification is about to be shown. Properties "NotificationID" and
// "StartedWithNotification" (the notification launched the application).
class cPushNotificationReceivedEvent {
  RTI_DECLARE_EVENT_ROOT_CLASS(cPushNotificationReceivedEvent)

 public:
  explicit cPushNotificationReceivedEvent(const Jy::PureString& notificationId = Jy::PureString(),
                                          bool startedWithNotification = false)
      : mNotificationId(notificationId), mStartedWithNotification(startedWithNotification) {}
  const Jy::String& GetNotificationID() const { return mNotificationId; }
  bool IsStartedWithNotification() const { return mStartedWithNotification; }

 private:
  Jy::String mNotificationId;
  bool mStartedWithNotification;
};

namespace PlatformLib::GameServerTelemetryStates {
// "PushNotificationDataVersion" (282): the notification package version
// applied last; 0 until one is.
GameServerIntState* StatePushNotificationDataVersion();
}  // namespace PlatformLib::GameServerTelemetryStates
