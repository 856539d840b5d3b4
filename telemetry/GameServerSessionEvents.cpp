#include "telemetry/GameServerSessionEvents.h"

#include "online/GameServerConnection.h"

namespace PlatformLib {

namespace {

class SessionEventHook final : public GameServerTelemetryHook {
 public:
  void OnSigninAttempt(std::int64_t authType, const Jy::PureString& authIDDigest,
                       const Jy::PureString& resultName) override {
    GameServerEvent(GameServerGameServerConnectEvent::GetType())
        .AddInt(authType)
        .AddText(authIDDigest)
        .AddText(resultName)
        .Send();
  }
  void OnErrorReport(const Jy::PureString& operation, const Jy::PureString& errorName,
                     const Jy::PureString& details) override {
    GameServerEvent(GameServerGameServerErrorEvent::GetType())
        .AddText(operation)
        .AddText(errorName)
        .AddText(details)
        .Send();
  }
};

}  // namespace

GameServerEventType& GameServerGameServerConnectEvent::GetType() {
  static GameServerEventType type(1757, "GameServerConnect", "session");
  return type;
}

GameServerEventType& GameServerGameServerErrorEvent::GetType() {
  static GameServerEventType type(1639, "GameServerError", "session");
  return type;
}

void RegisterGameServerSessionEvents() {
  GameServerGameServerErrorEvent::GetType();
  GameServerGameServerConnectEvent::GetType();
  static SessionEventHook hook;
  SetGameServerTelemetryHook(&hook);
}

}  // namespace PlatformLib
