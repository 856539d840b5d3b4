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

// One score on a leaderboard: whose, on which board (the service's
// leaderboard identifier), the value, the place on the board (1 first) and
// the context number the game attached.
struct AccountScore {
  std::string playerId;
  std::string category;
  std::int64_t value = 0;
  std::int32_t rank = 0;
  std::uint64_t context = 0;
};

// A player the service knows: identifier ("G:" and digits) and alias (UTF-8).
struct AccountPlayer {
  std::string playerId;
  std::string alias;
};

// Whose scores a leaderboard query lists, and from which time.
enum class AccountPlayerScope : std::int32_t { global = 0, friendsOnly = 1 };
enum class AccountTimeScope : std::int32_t { today = 0, week = 1, allTime = 2 };

// A leaderboard query: the board, the scopes, and the places wanted
// (rangeStart 1-based, at most rangeLength of them).
struct AccountLeaderboardQuery {
  AccountPlayerScope playerScope = AccountPlayerScope::global;
  AccountTimeScope timeScope = AccountTimeScope::allTime;
  std::string category;
  std::int32_t rangeStart = 1;
  std::int32_t rangeLength = 10;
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
  // The friends' identifiers, in the service's order.
  using FriendIdsLoaded =
      std::function<void(const std::vector<std::string>& playerIds, const AccountError& error)>;
  using ViewFinished = std::function<void()>;
  // The scores of the range, best first; an empty list when the board has none.
  using ScoresLoaded =
      std::function<void(const std::vector<AccountScore>& scores, const AccountError& error)>;
  // The players the service knows among those asked, in the order asked.
  using PlayersLoaded =
      std::function<void(const std::vector<AccountPlayer>& players, const AccountError& error)>;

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
  // The identifiers of the local player's friends.
  virtual void loadFriendIds(FriendIdsLoaded completion) = 0;
  // Makes an achievement record for the identifier; false when the service
  // refuses the identifier.
  virtual bool createAchievement(const std::string& identifier, AccountAchievement& out) = 0;
  // Reports one achievement, or several at once.
  virtual void reportAchievement(const AccountAchievement& achievement, Completion completion) = 0;
  virtual void reportAchievements(const std::vector<AccountAchievement>& achievements,
                                  Completion completion) = 0;

  // Reports the local player's score (playerId is not read), the older way
  // and the newer way of several at once; both are served alike.
  virtual void reportScore(const AccountScore& score, Completion completion) = 0;
  virtual void reportScores(const std::vector<AccountScore>& scores, Completion completion) = 0;
  // The scores of one board for the query.
  virtual void loadScores(const AccountLeaderboardQuery& query, ScoresLoaded completion) = 0;
  // The players of the identifiers, with their aliases.
  virtual void loadPlayers(const std::vector<std::string>& playerIds, PlayersLoaded completion) = 0;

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
