#include "tests/support/ScriptedPlayerAccount.h"

#include <algorithm>
#include <utility>

namespace AppTest {

void ScriptedPlayerAccount::queue(std::function<void()> work) {
  if (deliverAtOnce) {
    work();
  } else {
    pending_.push_back(std::move(work));
  }
}

void ScriptedPlayerAccount::authenticate(Completion completion) {
  ++authenticateCalls;
  authenticationWaiters_.push_back(std::move(completion));
}

void ScriptedPlayerAccount::setAuthenticationHandler(AuthenticationHandler handler) {
  ++handlerInstalls;
  handler_ = std::move(handler);
}

bool ScriptedPlayerAccount::deliverAuthentication(bool signInViewOffered, const AccountError& error) {
  bool told = false;
  std::vector<Completion> waiters;
  waiters.swap(authenticationWaiters_);
  for (Completion& waiter : waiters) {
    if (waiter) waiter(error);
    told = true;
  }
  if (handler_) {
    // A copy: the handler may install another one while it runs.
    AuthenticationHandler handler = handler_;
    handler(signInViewOffered, error);
    told = true;
  }
  return told;
}

void ScriptedPlayerAccount::loadAchievements(AchievementsLoaded completion) {
  ++achievementLoads;
  queue([this, completion = std::move(completion)] {
    if (completion) completion(achievements, achievementsError);
  });
}

void ScriptedPlayerAccount::loadFriends(FriendsLoaded completion) {
  ++friendLoads;
  queue([this, completion = std::move(completion)] {
    if (completion) completion(friendCount, friendsError);
  });
}

void ScriptedPlayerAccount::loadFriendIds(FriendIdsLoaded completion) {
  ++friendLoads;
  queue([this, completion = std::move(completion)] {
    if (completion) completion(friendIds, friendsError);
  });
}

bool ScriptedPlayerAccount::createAchievement(const std::string& identifier, AccountAchievement& out) {
  if (std::find(refusedIdentifiers.begin(), refusedIdentifiers.end(), identifier) !=
      refusedIdentifiers.end()) {
    return false;
  }
  out = AccountAchievement{identifier, 0.0};
  return true;
}

void ScriptedPlayerAccount::reportAchievement(const AccountAchievement& achievement, Completion completion) {
  reports.push_back(Report{true, {achievement}});
  queue([this, completion = std::move(completion)] {
    if (completion) completion(reportError);
  });
}

void ScriptedPlayerAccount::reportAchievements(const std::vector<AccountAchievement>& list,
                                               Completion completion) {
  reports.push_back(Report{false, list});
  queue([this, completion = std::move(completion)] {
    if (completion) completion(reportError);
  });
}

void ScriptedPlayerAccount::reportScore(const AccountScore& score, Completion completion) {
  scoreReports.push_back(ScoreReport{true, {score}});
  queue([this, completion = std::move(completion)] {
    if (completion) completion(reportError);
  });
}

void ScriptedPlayerAccount::reportScores(const std::vector<AccountScore>& list, Completion completion) {
  scoreReports.push_back(ScoreReport{false, list});
  queue([this, completion = std::move(completion)] {
    if (completion) completion(reportError);
  });
}

void ScriptedPlayerAccount::loadScores(const AccountLeaderboardQuery& query, ScoresLoaded completion) {
  scoreQueries.push_back(query);
  queue([this, completion = std::move(completion)] {
    if (completion) completion(boardScores, scoresError);
  });
}

void ScriptedPlayerAccount::loadPlayers(const std::vector<std::string>& playerIds, PlayersLoaded completion) {
  playerQueries.push_back(playerIds);
  queue([this, completion = std::move(completion)] {
    if (completion) completion(players, playersError);
  });
}

bool ScriptedPlayerAccount::presentLeaderboardView(ViewFinished finished) {
  if (!leaderboardViewAvailable) return false;
  ++leaderboardViewsPresented;
  leaderboardFinished_ = std::move(finished);
  return true;
}

bool ScriptedPlayerAccount::finishLeaderboardView() {
  if (!leaderboardFinished_) return false;
  ViewFinished finished = std::move(leaderboardFinished_);
  leaderboardFinished_ = nullptr;
  finished();
  return true;
}

std::int32_t ScriptedPlayerAccount::deliverPending() {
  std::int32_t run = 0;
  while (!pending_.empty()) {
    std::function<void()> work = std::move(pending_.front());
    pending_.erase(pending_.begin());
    work();
    ++run;
  }
  return run;
}

}  // namespace AppTest
