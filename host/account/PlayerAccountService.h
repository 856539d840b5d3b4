#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// The player-account service of the device: who the local player is, their
// sign-in, their achievements and friends, and the service's own leaderboard
// view. The game's account bridge (app/online/GameCenter.h) keeps every
// decision; this interface only answers and carries out requests. Completion
// callbacks come on the main thread, either at once or later (the scripted
// service lets a test choose). Main thread only.

namespace Host {

// How a request ended: no error, or an error with the service's description.
struct AccountError {
  bool failed = false;
  std::string description;

  static AccountError none() { return {}; }
  static AccountError withDescription(std::string text) { return {true, std::move(text)}; }
};

// One achievement as the service keeps it.
struct AccountAchievement {
  std::string identifier;
  double percentComplete = 0.0;
};

class PlayerAccountService {
 public:
  // Called once per authentication result with whether the service offers a
  // sign-in view to show, and how it ended.
  using AuthenticationHandler = std::function<void(bool signInViewOffered, const AccountError& error)>;
  using Completion = std::function<void(const AccountError& error)>;
  using AchievementsLoaded =
      std::function<void(const std::vector<AccountAchievement>& achievements, const AccountError& error)>;
  using FriendsLoaded = std::function<void(std::int32_t friendCount, const AccountError& error)>;
  using ViewFinished = std::function<void()>;

  PlayerAccountService() = default;
  virtual ~PlayerAccountService() = default;
  PlayerAccountService(const PlayerAccountService&) = delete;
  PlayerAccountService& operator=(const PlayerAccountService&) = delete;

  // The version of the system the service belongs to (6.0, 10.3, ...); the
  // bridge picks its way of authenticating by it.
  virtual double systemVersion() = 0;

  // The local player, asked now.
  virtual bool isAuthenticated() = 0;
  // The player's identifier text and alias (UTF-8); empty when unknown.
  virtual std::string playerId() = 0;
  virtual std::string alias() = 0;

  // The old way: one authentication, ending in the completion.
  virtual void authenticate(Completion completion) = 0;
  // The newer way: installs the handler the service calls with each
  // authentication result, now and whenever the player's state changes;
  // installing it again replaces the old one and starts a new authentication.
  virtual void setAuthenticationHandler(AuthenticationHandler handler) = 0;
  // Shows the sign-in view the last result offered.
  virtual void presentSignInView() = 0;

  // The achievements the service knows for the local player.
  virtual void loadAchievements(AchievementsLoaded completion) = 0;
  // The number of the local player's friends.
  virtual void loadFriends(FriendsLoaded completion) = 0;
  // Makes an achievement record for the identifier; false when the service
  // refuses the identifier.
  virtual bool createAchievement(const std::string& identifier, AccountAchievement& out) = 0;
  // Reports one achievement, or several at once.
  virtual void reportAchievement(const AccountAchievement& achievement, Completion completion) = 0;
  virtual void reportAchievements(const std::vector<AccountAchievement>& achievements,
                                  Completion completion) = 0;

  // Shows the service's leaderboard view; `finished` is called when the player
  // is done with it. False when the service has no such view to show.
  virtual bool presentLeaderboardView(ViewFinished finished) = 0;
  // Takes the presented view away.
  virtual void dismissPresentedView() = 0;
};

// The installed service; the local one unless another was installed.
PlayerAccountService& playerAccount();
// Installs a service (null reinstalls the local default) and returns the
// previous one. Install on the main thread.
PlayerAccountService* installPlayerAccount(PlayerAccountService* service);

class ScopedPlayerAccount {
 public:
  explicit ScopedPlayerAccount(PlayerAccountService& service) : previous_(installPlayerAccount(&service)) {}
  ~ScopedPlayerAccount() { installPlayerAccount(previous_); }
  ScopedPlayerAccount(const ScopedPlayerAccount&) = delete;
  ScopedPlayerAccount& operator=(const ScopedPlayerAccount&) = delete;

 private:
  PlayerAccountService* previous_;
};

}  // namespace Host
