#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/account/PlayerAccountService.h"

namespace AppTest {

using Host::AccountAchievement;
using Host::AccountError;
using Host::AccountLeaderboardQuery;
using Host::AccountPlayer;
using Host::AccountScore;
using Host::PlayerAccountService;

// A player account whose every answer a test sets. Requests are recorded;
// their completions wait in one queue until the test delivers them (or run
// at once when `deliverAtOnce` is set), so a test can order them as the
// service might. Authentication results are handed in by the test.
class ScriptedPlayerAccount final : public PlayerAccountService {
 public:
  double version = 10.0;
  bool authenticated = false;
  std::string id;
  std::string name;
  bool deliverAtOnce = false;

  // What loads answer.
  std::vector<AccountAchievement> achievements;
  AccountError achievementsError;
  std::int32_t friendCount = 0;
  std::vector<std::string> friendIds;
  AccountError friendsError;
  // What reports answer.
  AccountError reportError;
  // Identifiers createAchievement refuses.
  std::vector<std::string> refusedIdentifiers;
  bool leaderboardViewAvailable = true;
  // What score and player loads answer, as they are (the test plays the
  // service: order, range and missing players are its choice).
  std::vector<AccountScore> boardScores;
  AccountError scoresError;
  std::vector<AccountPlayer> players;
  AccountError playersError;

  // What was asked.
  std::int32_t authenticateCalls = 0;
  std::int32_t handlerInstalls = 0;
  std::int32_t signInViewsPresented = 0;
  std::int32_t achievementLoads = 0;
  std::int32_t friendLoads = 0;
  // Each report as sent: one entry per call, `single` for reportAchievement.
  struct Report {
    bool single = false;
    std::vector<AccountAchievement> achievements;
  };
  std::vector<Report> reports;
  // Each score report as sent: `single` for reportScore.
  struct ScoreReport {
    bool single = false;
    std::vector<AccountScore> scores;
  };
  std::vector<ScoreReport> scoreReports;
  std::vector<AccountLeaderboardQuery> scoreQueries;
  std::vector<std::vector<std::string>> playerQueries;
  std::int32_t leaderboardViewsPresented = 0;
  std::int32_t dismissals = 0;

  ScriptedPlayerAccount() = default;
  ~ScriptedPlayerAccount() override = default;

  double systemVersion() override { return version; }
  bool isAuthenticated() override { return authenticated; }
  std::string playerId() override { return id; }
  std::string alias() override { return name; }
  void authenticate(Completion completion) override;
  void setAuthenticationHandler(AuthenticationHandler handler) override;
  void presentSignInView() override { ++signInViewsPresented; }
  void loadAchievements(AchievementsLoaded completion) override;
  void loadFriends(FriendsLoaded completion) override;
  void loadFriendIds(FriendIdsLoaded completion) override;
  bool createAchievement(const std::string& identifier, AccountAchievement& out) override;
  void reportAchievement(const AccountAchievement& achievement, Completion completion) override;
  void reportAchievements(const std::vector<AccountAchievement>& list, Completion completion) override;
  void reportScore(const AccountScore& score, Completion completion) override;
  void reportScores(const std::vector<AccountScore>& scores, Completion completion) override;
  void loadScores(const AccountLeaderboardQuery& query, ScoresLoaded completion) override;
  void loadPlayers(const std::vector<std::string>& playerIds, PlayersLoaded completion) override;
  bool presentLeaderboardView(ViewFinished finished) override;
  void dismissPresentedView() override { ++dismissals; }

  // Hands an authentication result to the installed handler (the newer way)
  // or to the waiting completions of authenticate (the old way, each once).
  // False when there was nobody to tell.
  bool deliverAuthentication(bool signInViewOffered, const AccountError& error);
  bool hasAuthenticationHandler() const { return static_cast<bool>(handler_); }

  // Runs the waiting completions in the order they were queued (also those
  // queued while running); the number run.
  std::int32_t deliverPending();
  std::size_t pendingCount() const { return pending_.size(); }
  // The player leaves the leaderboard view; false when none is shown.
  bool finishLeaderboardView();

 private:
  void queue(std::function<void()> work);

  AuthenticationHandler handler_;
  std::vector<Completion> authenticationWaiters_;
  std::vector<std::function<void()>> pending_;
  ViewFinished leaderboardFinished_;
};

}  // namespace AppTest
