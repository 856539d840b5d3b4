#pragma once

#include "telemetry/GameServerTelemetry.h"

// The telemetry events of the game-server connection ("session"): every
// sign-in attempt ("GameServerConnect": account type, the MD5 digest of the
// auth id, the result's name) and every error report ("GameServerError":
// operation, error name, details). The connection sits below this library
// and reaches them through the hook InitTelemetry installs.

namespace PlatformLib {

class GameServerGameServerConnectEvent {
 public:
  static GameServerEventType& GetType();
};

class GameServerGameServerErrorEvent {
 public:
  static GameServerEventType& GetType();
};

// Registers both types and installs the connection's hook.
void RegisterGameServerSessionEvents();

}  // namespace PlatformLib
