/*
 * Defines the two session event types and a hook object that turns the connection's sign-in, error
 * and time-sync callbacks into telemetry events. RegisterGameServerSessionEvents builds both types
 * up front and then installs the hook.
 */
#include "telemetry/GameServerSessionEvents.h"

#include "online/GameServerConnection.h"
#include "telemetry/GameServerTelemetryService.h"

namespace PlatformLib {

namespace {

class SessionEventHook final : public GameServerTelemetryHook {
 public:
  void OnSigninAttempt(std::int64_t authType, const Jy::PureString& authIDDigest,
                       const Jy::PureString& resultName) override {
    // Each callback writes one event of its type, with the callback's arguments as the event's
    // parameters in the order given.
    GameServerEvent(GameServerGameServerConnectEvent::GetType(), GSEParam(authType), GSEParam(authIDDigest),
                    GSEParam(resultName));
  }
  void OnErrorReport(const Jy::PureString& operation, const Jy::PureString& errorName,
                     const Jy::PureString& details) override {
    GameServerEvent(GameServerGameServerErrorEvent::GetType(), GSEParam(operation), GSEParam(errorName),
                    GSEParam(details));
  }
  void OnTimeSync(float offsetSeconds, float roundTripSeconds) override {
    GameServerEvent(GameServerTimeSyncEvent::GetType(), GSEParam(offsetSeconds), GSEParam(roundTripSeconds));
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
  // Static, so the address handed to SetGameServerTelemetryHook stays valid after this function
  // returns.
  static SessionEventHook hook;
  SetGameServerTelemetryHook(&hook);
}

}  // namespace PlatformLib
