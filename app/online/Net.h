#pragma once

#include <cstdint>

#include "jy/core/Delegate.h"
#include "jy/core/String.h"
#include "jy/core/Ucs2.h"
#include "online/GameServerSettings.h"
#include "online/GetAuthInfoProcess.h"
#include "online/LeaderboardProcesses.h"
#include "online/OnlineID.h"
#include "online/OnlinePlayer.h"
#include "online/VELMORGameServer.h"
#include "platformlib/core/Event.h"

// The application's one record of whether there is an internet connection
// and which platform player is signed in. The internet flag follows the
// internet-check process once per frame step; the platform bridge reports
// sign-ins and sign-outs; every change is announced through the events below,
// raised synchronously inside the operation that made it (handlers see the
// new state). One global, `net`, alive for the whole run, installed as the
// lower layers' online player. Main thread only.
class Net : public cOnlinePlayer {
 public:
  enum eUserEvents : std::int32_t {
    UserSignedIn = 1,
    UserSignedOut = 2,
    // A different player from the last one signed in; raised just before 1.
    UserChanged = 3,
  };
  enum eNetEvent : std::int32_t {
    InternetChanged = 1,
  };

  // The credential the game server expects with a platform player's sign-in,
  // unless the settings name another.
  static constexpr const char* kDefaultSignInCredential = PlatformLib::kDefaultSignInCredential;
  // The settings key that may name another credential.
  static constexpr const char* kSignInCredentialSetting = PlatformLib::kSignInCredentialSetting;

  using SignInCallback = Jy::Delegate<void(bool)>;

  // The signed-in platform player, or id -1.
  PlatformLib::OnlineID mCurrentUser;
  // The player seen at the last sign-in, or id -1.
  PlatformLib::OnlineID mLastUser;
  // Screens show "SYS_ONLINE_PARENT" while it is set; nothing sets it here.
  std::uint8_t mOnlineRestricted = 0;
  // The platform's byte beside the restriction flag: the main menu turns
  // the ad display's flag over with it when the menus start. Nothing sets
  // it here.
  std::uint8_t mDisplayByte = 0;

  // OnUserEvent carries a Net::eUserEvents value, OnNetEvent a Net::eNetEvent
  // value, OnUserOnlineNameChanged the new online name.
  // A leaderboard a process loaded: the process, what came with it, the rows.
  PlatformLib::Event<void(PlatformLib::Process*, const sLBDataInfo&, PlatformLib::ScoreboardCache*)>
      OnLeaderboardData;

  Net();
  ~Net() override;
  Net(const Net&) = delete;
  Net& operator=(const Net&) = delete;

  // Back to no internet, no player and no name; reads the sign-in credential
  // from the settings. Called once while the game data loads.
  void Init();
  // Takes over the internet-check process's flag and raises OnNetEvent(1)
  // when it changed. Called in every pass of the frame step.
  void Update();

  // The internet-check process's flag, read now.
  bool IsInternet() const;
  bool IsInternetAvailable() const override { return IsInternet(); }
  // The flag as of the last Update, and a signed-in player.
  bool IsUserOnline() const override {
    return mInternet != 0 && mCurrentUser.id != PlatformLib::OnlineID::kNoPlayer;
  }
  bool IsPlatformSignedIn() const { return mPlatformSignedIn != 0; }
  bool IsOnlineRestricted() const override { return mOnlineRestricted != 0; }

  // Reported by the platform bridge: raises 3 (when the player differs from
  // the last one), then 1. The alias is UTF-8; one holding a character beyond
  // the 16-bit range leaves the previous name.
  void OnUserLoggedIn(const Jy::PureString& playerId, const Jy::PureString& alias);
  // Reported by the platform bridge before every authentication result:
  // no player, raises 2.
  void OnUserLoggedOut(const Jy::PureString& playerId);

  // Stores a copy and raises OnUserOnlineNameChanged with it.
  void SetUserOnlineName(const Jy::PureUcs2& name) override;
  const Jy::Ucs2& GetUserOnlineName() const override { return mUserOnlineName; }

  const PlatformLib::OnlineID& GetCurrentUser() const override { return mCurrentUser; }
  const PlatformLib::OnlineID& GetLastUser() const { return mLastUser; }

  // The credentials of the current player for the game server: the platform
  // player's identifier with the sign-in credential; the invalid record
  // without a player.
  sQRTAuthInfo GetAuthInfo() const override;
  sQRTAuthInfo GetThirdpartyAuthInfo() const { return GetAuthInfo(); }
  // A board of the game server's own names the game-server user; any other
  // board the platform player.
  PlatformLib::OnlineID GetUserOnlineIDForScoreboard(std::int32_t board) const override;

  // The credential sent with the platform player's sign-in. Never logged.
  void SetSignInCredential(const Jy::PureString& credential);
  const Jy::String& GetSignInCredential() const { return mSignInCredential; }

  // With internet: true when a player is online; otherwise starts the wait
  // for the platform sign-in, which reports to the callback, and answers
  // false. Without internet: tells the player ("GO_ONLINE") and answers
  // false; the callback is not called.
  bool ForceThirdpartySignIn(const SignInCallback& callback, bool flag);
  // What a screen that needs the player online asks. Without internet:
  // "GO_ONLINE", false, the callback not called. A platform player online:
  // true. Without one the game server's own account stands for the player:
  // signed in with the terms accepted answers true; otherwise the foreground
  // sign-in starts (the legal terms when they are due, the deletion offer on
  // a refusal, a disabled account led back through the terms), reports to
  // the callback and the answer is false. A second request while one runs
  // starts nothing and is not called back.
  using cOnlinePlayer::ForceSignInIfNeeded;
  bool ForceSignInIfNeeded(const SignInCallback& callback) override;

 private:
  Jy::Ucs2 mUserOnlineName;
  std::uint8_t mInternet = 0;
  std::uint8_t mPlatformSignedIn = 0;
  Jy::String mSignInCredential;
};

extern Net net;
