#pragma once

#include <cstdint>

#include "jy/core/Delegate.h"
#include "jy/core/Ucs2.h"
#include "online/OnlineID.h"
#include "online/VELMORGameServer.h"
#include "platformlib/core/Event.h"

// What the game's lower layers may know of the signed-in platform player:
// whether they are online, whom, under which name, and the events that tell
// of changes. The application's record of the player (Net) installs itself
// as the one instance; without it nobody is online. Main thread only.
class cOnlinePlayer {
 public:
  // Event kinds, as the application raises them.
  enum : std::int32_t { kUserSignedIn = 1, kUserSignedOut = 2, kUserChanged = 3 };
  enum : std::int32_t { kInternetChanged = 1 };

  cOnlinePlayer() = default;
  virtual ~cOnlinePlayer() = default;
  cOnlinePlayer(const cOnlinePlayer&) = delete;
  cOnlinePlayer& operator=(const cOnlinePlayer&) = delete;

  // The installed instance, or null.
  static cOnlinePlayer* Get();
  // Installs one (null: none) and returns the previous one.
  static cOnlinePlayer* Install(cOnlinePlayer* player);

  virtual bool IsUserOnline() const = 0;
  // Whether the device has an internet connection now.
  virtual bool IsInternetAvailable() const { return false; }
  // Parental control keeps the player's friends from being shown.
  virtual bool IsOnlineRestricted() const = 0;
  virtual const PlatformLib::OnlineID& GetCurrentUser() const = 0;
  // The player's id on a board (the game server's boards know another id).
  virtual PlatformLib::OnlineID GetUserOnlineIDForScoreboard(std::int32_t board) const = 0;
  virtual const Jy::Ucs2& GetUserOnlineName() const = 0;
  // The name the player goes by online now; the player record announces it.
  virtual void SetUserOnlineName(const Jy::PureUcs2& name) = 0;
  // The player's credentials for the game server; none unless the player
  // record has them.
  virtual sQRTAuthInfo GetAuthInfo() const { return sQRTAuthInfo(); }
  // True when the player is online; otherwise the player record may start a
  // sign-in that reports to the callback, and the answer is false.
  virtual bool ForceSignInIfNeeded(const Jy::Delegate<void(bool)>& callback) {
    (void)callback;
    return IsUserOnline();
  }
  // The same, with nobody told of the sign-in's end.
  bool ForceSignInIfNeeded() { return ForceSignInIfNeeded(Jy::Delegate<void(bool)>()); }

  // A user-event kind; a network-event kind; the new online name.
  PlatformLib::Event<void(int)> OnUserEvent;
  PlatformLib::Event<void(int)> OnNetEvent;
  PlatformLib::Event<void(const Jy::PureUcs2&)> OnUserOnlineNameChanged;
};
