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

// What the facade needs of the player's profile, which sits above this
// library and installs itself here.
class cGameServerProfileHook {
 public:
  virtual ~cGameServerProfileHook() = default;
  // Keeps the game-server login in the profile and asks for a save.
  virtual void StoreLogin(std::uint64_t userID, const Jy::PureString& userKey) = 0;
};
void SetGameServerProfileHook(cGameServerProfileHook* hook);
cGameServerProfileHook* GetGameServerProfileHook();

// The game's view of the game-server client: the last public connection
// state, the restricted-user flag of the account steps, the login kept in
// the profile on every sign-in, and a reconnect when the application comes
// back to the foreground.
class cVELMORGameServer {
 public:
  // Raised with the new connection state after every change.
  PlatformLib::Event<void(int)> StateEvent;

  // Follows the connection and the application's return to the foreground;
  // once the connection has been started.
  void Init();
  void Destroy();

  PlatformLib::eGameServerConnectionState GetState() const { return mState; }
  PlatformLib::PPtr<PlatformLib::GameServerTransactionManager> GetTransactionManager() const;
  bool IsRestrictedUser() const { return mRestrictedUser; }
  void SetRestrictedUser(bool restricted) { mRestrictedUser = restricted; }
  // A fresh transaction key from the platform's default generator.
  std::uint64_t GetNextTransactionToken();

  void OnConnectionStateChanged(PlatformLib::eGameServerConnectionState state);
  void OnAppResumed();

  // Scoreboard ids below -1 belong to the game server (addressed on the wire
  // by their absolute value); -1 is none; 0 and above are platform boards.
  static bool IsManagedScoreboard(std::int32_t boardID) { return boardID < -1; }
  // The game server's number of a managed board (its absolute value), any
  // other id as it is.
  static std::int32_t ConvertScoreboardID(std::int32_t boardID);

  // The signed-in user's game-server id (0 when none).
  std::uint64_t GetUserID() const;
  // Whether the game-server sign-in is complete, as the last state change
  // told.
  bool IsSignedIn() const;
  // Connected, signing in or signed in.
  bool IsConnected() const;

 private:
  PlatformLib::eGameServerConnectionState mState = PlatformLib::eGameServerConnectionState::Disconnected;
  bool mRestrictedUser = false;
  PlatformLib::EventHandler<void(PlatformLib::eGameServerConnectionState)> mStateHandler;
  PlatformLib::EventHandler<void()> mResumeHandler;
};

extern cVELMORGameServer gVELMORGameServer;
