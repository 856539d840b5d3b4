#pragma once

#include <string>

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
// the player's achievements and friends live in their profile file under
// <library>/Account (AccountProfile.h). Every answer comes at once. There is
// no sign-in view and no leaderboard view on the desktop.
class LocalPlayerAccount final : public PlayerAccountService {
 public:
  static constexpr const char* kSignedInSetting = "PlayerAccountSignedIn";
  static constexpr const char* kPlayerIdSetting = "PlayerAccountId";
  static constexpr const char* kAliasSetting = "PlayerAccountAlias";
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
  bool createAchievement(const std::string& identifier, AccountAchievement& out) override;
  void reportAchievement(const AccountAchievement& achievement, Completion completion) override;
  void reportAchievements(const std::vector<AccountAchievement>& achievements,
                          Completion completion) override;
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

  LocalPlayerAccountSettings settings_;
  bool authenticated_ = false;
  std::string playerId_;
  std::string alias_;
};

}  // namespace Host
