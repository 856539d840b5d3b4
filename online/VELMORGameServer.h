#pragma once

#include <cstdint>

#include "jy/core/String.h"
#include "online/GameServer.h"

// The credentials a user signs in to the game server with.
struct sQRTAuthInfo {
  // -1 (None): no credentials.
  PlatformLib::eGameServerAuthenticationType mAuthType = PlatformLib::eGameServerAuthenticationType::None;
  // The connection type that goes with the credentials (3: the default).
  std::int32_t mConnectionType = 3;
  Jy::String mAuthID;    // the platform player id, or the device id of a guest
  Jy::String mPassword;  // password or token of the account
  Jy::String mToken;     // carried along; filled by nothing yet

  bool IsValid() const { return mAuthType != PlatformLib::eGameServerAuthenticationType::None; }
};

// The game's view of the game-server client.
class cVELMORGameServer {
 public:
  // Scoreboard ids below -1 belong to the game server (addressed on the wire
  // by their absolute value); -1 is none; 0 and above are platform boards.
  static bool IsManagedScoreboard(std::int32_t boardID) { return boardID < -1; }
  // The game server's number of a managed board (its absolute value), any
  // other id as it is.
  static std::int32_t ConvertScoreboardID(std::int32_t boardID);

  // The signed-in user's game-server id (0 when none).
  std::uint64_t GetUserID() const;
  // Whether the game-server sign-in is complete.
  bool IsSignedIn() const;
  bool IsConnected() const;
};

extern cVELMORGameServer gVELMORGameServer;
