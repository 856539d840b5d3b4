#pragma once

#include <cstdint>

#include "jy/core/String.h"
#include "platformlib/core/Event.h"
#include "platformlib/core/Singleton.h"

// The game-server client as far as the shell and the telemetry need it today:
// the one connection with its public state and signed-in user, and the
// platform system ids it reports with the telemetry.

namespace PlatformLib {

// The kind of account a user signs in with (a byte on the wire).
enum class eGameServerAuthenticationType : std::int32_t {
  None = -1,
  Google = 0,
  GameCenter = 1,
  Facebook = 2,
  Xbox = 3,
  Steam = 4,
  Swarm = 5,
  Debug = 6,
  Velmor = 7,
  Amazon = 8,
  DeviceID = 9,
  GooglePlayGames = 10,
  FacebookPerPlatf = 11,
  Free = 12,
  PS4 = 13,
  Oculus = 14,
  Arcade = 15,
  Random = 16,
};

// The name of an account type; empty text for a value without one.
Jy::PureString GetAuthTypeName(eGameServerAuthenticationType type);

enum class eGameServerConnectionState : std::int32_t {
  Disconnected = 0,
  Connecting = 1,
  Connected = 2,
  SigningIn = 3,
  SignedIn = 4,
};

// "Disconnected" ... "SignedIn"; empty text for any other value.
Jy::PureString GetConnectionStateName(eGameServerConnectionState state);

class GameServerConnection {
 public:
  // Platform system ids the connection reports: the slots of the telemetry's
  // system-id collection.
  static constexpr std::int32_t kSysIDCount = 19;
  static constexpr std::int32_t kSysIDGameCenterPlayer = 2;
  static constexpr std::int32_t kSysIDAdvertising = 10;
  static constexpr std::int32_t kSysIDPlayerAlias = 13;

  GameServerConnection() = default;
  GameServerConnection(const GameServerConnection&) = delete;
  GameServerConnection& operator=(const GameServerConnection&) = delete;

  // Raised with the new state, once per change, after it was stored.
  Event<void(eGameServerConnectionState)> StateChanged;

  eGameServerConnectionState GetState() const { return mState; }
  // Stores the state and raises StateChanged when it differs.
  void SetState(eGameServerConnectionState state);

  // The signed-in user's game-server id; 0 when none.
  std::uint64_t GetUserID() const { return mUserID; }
  void SetUserID(std::uint64_t id) { mUserID = id; }

  // Keeps a platform system id for telemetry. Ids identify the player, so
  // only their MD5 digest (32 upper-case hex digits) is kept; the empty text
  // clears the slot. An index outside 0..kSysIDCount-1 is refused (false).
  bool SetSysID(std::int32_t index, const Jy::PureString& id);
  // The kept digest of a slot; empty when unset or out of range.
  Jy::PureString GetSysID(std::int32_t index) const;
  // Bumped on every change of a slot, so telemetry can tell when to resend.
  std::int32_t GetSysIDVersion() const { return mSysIDVersion; }

 private:
  eGameServerConnectionState mState = eGameServerConnectionState::Disconnected;
  std::uint64_t mUserID = 0;
  Jy::String mSysIDs[kSysIDCount];
  std::int32_t mSysIDVersion = 0;
};

// The owner of the connection.
class GameServer : public Singleton<GameServer> {
 public:
  GameServer() = default;
  GameServerConnection& GetConnection() { return mConnection; }

 private:
  GameServerConnection mConnection;
};

}  // namespace PlatformLib
