#pragma once

#include <string>

#include "host/account/AccountFriends.h"
#include "host/account/AccountProfile.h"
#include "host/account/PlayerAccountService.h"
#include "platformlib/system/PlatformServices.h"

namespace Host {

struct LocalPlayerAccountSettings {
  // The services whose settings and folders it uses; the installed ones when null.
  PlatformLib::PlatformServices* services = nullptr;
  // The system version the bridge sees: the newest way of authenticating.
  double systemVersion = 10.0;
};

// The desktop's player account: whether a local player is signed in, and as
// whom, is read from the settings store at each authentication
// ("PlayerAccountSignedIn" = "1", "PlayerAccountId", "PlayerAccountAlias");
// the player's achievements, friends and best scores live in their profile
// file under <library>/Account (AccountProfile.h); the friends whose scores
// the leaderboards show, with those scores, are read from the setting
// "PlayerAccountFriends" (AccountFriends.h). The desktop knows no other
// players, so a global board lists the player and those friends, and it keeps
// best scores only, so every time scope answers them. Every answer comes at
// once. There is no sign-in view and no leaderboard view on the desktop.
class LocalPlayerAccount final : public PlayerAccountService {
 public:
  static constexpr const char* kSignedInSetting = "PlayerAccountSignedIn";
  static constexpr const char* kPlayerIdSetting = "PlayerAccountId";
  static constexpr const char* kAliasSetting = "PlayerAccountAlias";
  static constexpr const char* kFriendsSetting = "PlayerAccountFriends";
  static constexpr const char* kProfileFolder = "Account";
  static constexpr std::size_t kMaxAliasBytes = 256;

  LocalPlayerAccount();
  explicit LocalPlayerAccount(LocalPlayerAccountSettings settings);
  ~LocalPlayerAccount() override;

  double systemVersion() override { return settings_.systemVersion; }
  bool isAuthenticated() override { return authenticated_; }
  std::string playerId() override { return authenticated_ ? playerId_ : std::string(); }
  std::string alias() override { return authenticated_ ? alias_ : std::string(); }
  void authenticate(Completion completion) override;
  void setAuthenticationHandler(AuthenticationHandler handler) override;
  void presentSignInView() override {}
  void loadAchievements(AchievementsLoaded completion) override;
  void loadFriends(FriendsLoaded completion) override;
  void loadFriendIds(FriendIdsLoaded completion) override;
  bool createAchievement(const std::string& identifier, AccountAchievement& out) override;
  void reportAchievement(const AccountAchievement& achievement, Completion completion) override;
  void reportAchievements(const std::vector<AccountAchievement>& achievements,
                          Completion completion) override;
  void reportScore(const AccountScore& score, Completion completion) override;
  void reportScores(const std::vector<AccountScore>& scores, Completion completion) override;
  void loadScores(const AccountLeaderboardQuery& query, ScoresLoaded completion) override;
  void loadPlayers(const std::vector<std::string>& playerIds, PlayersLoaded completion) override;
  bool presentLeaderboardView(ViewFinished finished) override;
  void dismissPresentedView() override {}

  // The signed-in player's profile file; empty when there is none to name.
  std::string profilePath() const;

 private:
  PlatformLib::PlatformServices& services() const;
  // Reads the settings; the error tells why no player is signed in.
  AccountError signIn();
  // absent gives an empty profile of the player; a damaged file is an error.
  AccountError readProfile(AccountProfile& out) const;
  AccountError report(const std::vector<AccountAchievement>& achievements);
  AccountError reportBest(const std::vector<AccountScore>& scores);
  // The friends of the setting; none when it is absent, an error when it is
  // malformed.
  AccountError readFriends(std::vector<AccountFriend>& out) const;
  // The profile's friends, then those of the setting not among them; an
  // error (and none) when either cannot be read.
  AccountError friendIds(std::vector<std::string>& out) const;

  LocalPlayerAccountSettings settings_;
  bool authenticated_ = false;
  std::string playerId_;
  std::string alias_;
};

}  // namespace Host
