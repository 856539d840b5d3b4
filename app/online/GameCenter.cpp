/*
 * Bridges the game to the platform's player-account service: authentication, achievement reports
 * and lookups, and the mapping of numeric leaderboard and achievement ids to the service's
 * identifier strings. One function-local state holds whether a player is signed in, the
 * achievements known as unlocked and the last user id. authenticateLocalPlayer authenticates
 * directly below system 6.0 and otherwise installs a handler; either way a success reaches
 * onLoggedIn, which tells the game server and the net layer who plays and reloads achievements and
 * friends when the user changed. A successful achievement report adds to the same list.
 */
#include "app/online/GameCenter.h"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "app/online/AccountLog.h"
#include "app/online/GameCenterCatalogue.h"
#include "app/online/Net.h"
#include "host/account/PlayerAccountService.h"
#include "online/AchievementHandler.h"
#include "online/GameServer.h"
#include "telemetry/AnalyticsEvent.h"

namespace {

// authenticated mirrors the last onLoggedIn check; lastUser is the id with its first two
// characters dropped, compared to detect a change of player.
struct GameCenterState {
  bool authenticated = false;
  // Exists once the first achievements load or successful report came.
  bool hasList = false;
  std::vector<Jy::String> achievements;
  Jy::String lastUser{""};
};

// Built on first call and kept for the whole run.
GameCenterState& state() {
  static GameCenterState instance;
  return instance;
}

Jy::String fromStd(const std::string& text) {
  Jy::String result;
  result.set(text.data(), static_cast<std::int32_t>(text.size()));
  return result;
}

// "<what>: <the service's description>" to the account log.
void logServiceError(const char* what, const Host::AccountError& error) {
  const Jy::PureString description(error.description.data(),
                                   static_cast<std::int32_t>(error.description.size()));
  const Jy::PureString prefix(what);
  JY_LOG(log_account, Jy::logError, "%n%n", prefix, description);
}

bool isListed(const Jy::String& identifier) {
  const std::vector<Jy::String>& list = state().achievements;
  return std::find(list.begin(), list.end(), identifier) != list.end();
}

// Also marks the list as existing, so a report that succeeds before any load lets
// isAchievementUnlocked answer from it.
void addToList(const Jy::String& identifier) {
  GameCenterState& s = state();
  s.hasList = true;
  if (!isListed(identifier)) s.achievements.push_back(identifier);
}

// Tells the game-server connection the platform's player for its telemetry:
// system id 2 the player identifier, 13 the alias.
void tellGameServer(const std::string& playerId, const std::string& alias) {
  PlatformLib::GameServerConnection& connection = PlatformLib::GameServer::Get()->GetConnection();
  connection.SetSysID(2, Jy::PureString(playerId.data(), static_cast<std::int32_t>(playerId.size())));
  connection.SetSysID(13, Jy::PureString(alias.data(), static_cast<std::int32_t>(alias.size())));
}

// Forgets the achievements the game already saw as unlocked.
void resetAchievementHandler() { cZaruvidAchievementHandler::Get()->Reset(); }

void sendAuthenticatedAnalytics(std::int32_t friendCount) {
  AppleAnalyticsEvent event(Jy::PureString("User authenticated in Game Center"));
  event.AddParam(Jy::PureString("Friends number"), friendCount);
  event.Send();
}

// A failed load is logged but still replaces the list with what came back, resets the handler's
// unlocked set and marks the list as present.
void onAchievementsLoaded(const std::vector<Host::AccountAchievement>& loaded,
                          const Host::AccountError& error) {
  if (error.failed) {
    logServiceError("Error in refreshing achievements: ", error);
  }
  GameCenterState& s = state();
  s.achievements.clear();
  s.hasList = true;
  resetAchievementHandler();
  for (const Host::AccountAchievement& achievement : loaded) addToList(fromStd(achievement.identifier));
}

// The analytics go out with the friend count even when the load failed.
void onFriendsLoaded(std::int32_t friendCount, const Host::AccountError& error) {
  (void)error;
  sendAuthenticatedAnalytics(friendCount);
}

// The previous user is logged out of the net layer first; a failed authentication is only logged,
// leaving the state as it was.
void onAuthenticationResult(bool signInViewOffered, const Host::AccountError& error) {
  net.OnUserLoggedOut(state().lastUser);
  if (signInViewOffered) Host::playerAccount().presentSignInView();
  if (!error.failed) {
    GameCenter::onLoggedIn();
  } else {
    logServiceError("Error in authenticating local player: ", error);
  }
}

}  // namespace

// Fixed boards first, then the catalogue's word, then the number itself: a board of 12 outside the
// catalogue gives JX_LB_12, and 260 and -260 give the same name.
Jy::String GameCenter::convertLB(std::int64_t board) {
  switch (board) {
    case 260:
    case -260:
      return "JX_LB_260";
    case 978836:
      return "JX_LB_ProScore";
    case 978876:
      return "JX_LB_TeamScore";
    case -30:
      return "JX_LB_230";
    case -28:
      return "JX_LB_240";
    case -26:
      return "JX_LB_220";
    default:
      break;
  }
  Jy::String result;
  for (const sGameCenterCatalogueTable& table : kGameCenterCatalogue) {
    if (table.board == board) return result.format("JX_LB_%n", Jy::PureString(table.word));
  }
  const long long number = board;
  return result.format("JX_LB_%n", number);
}

// The int32 minimum has no positive counterpart and is returned unchanged.
std::int32_t GameCenter::convertLBForOwnServer(std::int32_t board) {
  if (board == std::numeric_limits<std::int32_t>::min()) return board;
  return -board;
}

// Each catalogue table owns the achievements just above its board, up to
// kGameCenterAchievementsPerTable of them: with a table at board 100, achievement 103 gives place
// 3.
Jy::String GameCenter::convertACH(std::int64_t achievement) {
  Jy::String result;
  for (const sGameCenterCatalogueTable& table : kGameCenterCatalogue) {
    // Compared before subtracting: any 64-bit number may come in.
    if (achievement > table.board && achievement <= table.board + kGameCenterAchievementsPerTable) {
      const int place = static_cast<int>(achievement - table.board);
      return result.format("JX_ACH_%n_%n", Jy::PureString(table.code), place);
    }
  }
  const long long number = achievement;
  return result.format("JX_ACH_%n", number);
}

// If the record cannot be created nothing is reported. On success the identifier joins the known
// list, so a lookup sees it without a reload; systems below 7.0 use the single-report call.
void GameCenter::unlockAchievement(std::int64_t achievement) {
  Host::PlayerAccountService& account = Host::playerAccount();
  const Jy::String identifier = convertACH(achievement);
  Host::AccountAchievement record;
  if (!account.createAchievement(std::string(identifier.data, static_cast<std::size_t>(identifier.length)),
                                 record)) {
    return;
  }
  record.percentComplete = 100.0;
  auto completion = [identifier](const Host::AccountError& error) {
    if (error.failed) {
      logServiceError("Error in reporting achievements: ", error);
      return;
    }
    addToList(identifier);
  };
  if (account.systemVersion() < 7.0) {
    account.reportAchievement(record, completion);
  } else {
    account.reportAchievements({record}, completion);
  }
}

// May start authentication when the service has a player this state has not recorded; no list, or
// an empty one, answers false.
bool GameCenter::isAchievementUnlocked(std::int64_t achievement) {
  GameCenterState& s = state();
  if (Host::playerAccount().isAuthenticated() && !s.authenticated) authenticateLocalPlayer();
  if (!s.hasList || s.achievements.empty()) return false;
  return isListed(convertACH(achievement));
}

// Drops the first two characters of the service's id; without a player, or with an id of two
// characters or fewer, the result is empty.
Jy::String GameCenter::GetUserIDFromLocalUser() {
  Host::PlayerAccountService& account = Host::playerAccount();
  if (!account.isAuthenticated()) return "";
  const std::string id = account.playerId();
  if (id.size() <= 2) return "";
  return fromStd(id.substr(2));
}

Jy::String GameCenter::GetUserName() {
  Host::PlayerAccountService& account = Host::playerAccount();
  if (!account.isAuthenticated()) return "";
  return fromStd(account.alias());
}

// Lists reload only when the id differs from lastUser, so repeated results for the same player do
// not reload them.
void GameCenter::onLoggedIn() {
  Host::PlayerAccountService& account = Host::playerAccount();
  GameCenterState& s = state();
  cZaruvidAchievementHandler::Get()->SetPlayerOnline(account.isAuthenticated());
  if (!account.isAuthenticated()) {
    s.authenticated = false;
    return;
  }
  s.authenticated = true;
  const std::string alias = account.alias();
  tellGameServer(account.playerId(), alias);
  const Jy::String userId = GetUserIDFromLocalUser();
  const bool changed = userId != s.lastUser;
  s.lastUser = userId;
  net.OnUserLoggedIn(userId, Jy::PureString(alias.data(), static_cast<std::int32_t>(alias.size())));
  if (changed) {
    account.loadAchievements(&onAchievementsLoaded);
    account.loadFriends(&onFriendsLoaded);
  }
}

// From 6.0 a handler receives the results; below 10.0 it is not installed while a player is
// already authenticated.
void GameCenter::authenticateLocalPlayer() {
  Host::PlayerAccountService& account = Host::playerAccount();
  const double version = account.systemVersion();
  if (version < 6.0) {
    account.authenticate([](const Host::AccountError& error) {
      if (error.failed) {
        logServiceError("Error in authenticating local player: ", error);
      }
      net.OnUserLoggedOut(state().lastUser);
      onLoggedIn();
    });
    return;
  }
  if (version < 10.0 && account.isAuthenticated()) return;
  account.setAuthenticationHandler(&onAuthenticationResult);
}

bool GameCenter::IsAuthenticated() { return state().authenticated; }

bool GameCenter::HasAchievementList() { return state().hasList; }

std::int32_t GameCenter::GetAchievementCount() {
  return static_cast<std::int32_t>(state().achievements.size());
}

const Jy::String& GameCenter::GetLastUserID() { return state().lastUser; }

// After this a login with a non-empty id counts as a change of user and reloads the lists.
void GameCenter::Reset() {
  GameCenterState& s = state();
  s.authenticated = false;
  s.hasList = false;
  s.achievements.clear();
  s.lastUser = "";
}
