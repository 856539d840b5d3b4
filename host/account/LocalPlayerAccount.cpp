/*
 * Serves the player-account interface from the desktop's settings store and a per-player profile
 * file, and calls every completion before returning. signIn reads the signed-in flag, the
 * identifier and the alias into members that later calls rely on. readProfile and readFriends load
 * the profile file and the friends setting fresh on each request. The report methods read the
 * profile, change it in memory and write it back whole. playerAccount returns the installed
 * service, or else one local instance built on first use.
 */
#include "host/account/LocalPlayerAccount.h"

#include <algorithm>
#include <utility>

#include "host/services/LinuxPlatformServices.h"

namespace Host {

namespace {

// A setting typed into a file by hand often ends in a line break.
std::string withoutLineEnd(std::string text) {
  // Removes at most one "\n" and then one "\r": "1\r\n" becomes "1", but "1\n\n" keeps a "\n" and
  // no longer equals "1".
  if (!text.empty() && text.back() == '\n') text.pop_back();
  if (!text.empty() && text.back() == '\r') text.pop_back();
  return text;
}

bool hasControlCharacter(const std::string& text) {
  for (char c : text) {
    // Catches bytes below 0x20 and DEL only, so UTF-8 bytes of 0x80 and up pass.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
  }
  return false;
}

}  // namespace

LocalPlayerAccount::LocalPlayerAccount() : LocalPlayerAccount(LocalPlayerAccountSettings()) {}

LocalPlayerAccount::LocalPlayerAccount(LocalPlayerAccountSettings settings) : settings_(settings) {}

LocalPlayerAccount::~LocalPlayerAccount() = default;

PlatformLib::PlatformServices& LocalPlayerAccount::services() const {
  // A null services pointer in the settings falls back to the platform's installed services,
  // looked up at each call.
  return settings_.services != nullptr ? *settings_.services : PlatformLib::platformServices();
}

AccountError LocalPlayerAccount::signIn() {
  // The state is cleared first, so any failure below leaves no player signed in.
  authenticated_ = false;
  playerId_.clear();
  alias_.clear();
  std::string flag;
  if (services().readSetting(kSignedInSetting, flag) != PlatformLib::StoredText::found ||
      withoutLineEnd(flag) != "1") {
    return AccountError::withDescription("No local player is signed in");
  }
  std::string id;
  if (services().readSetting(kPlayerIdSetting, id) != PlatformLib::StoredText::found) {
    return AccountError::withDescription("The local player has no identifier");
  }
  id = withoutLineEnd(std::move(id));
  if (!isAccountPlayerId(id))
    return AccountError::withDescription("The local player's identifier is malformed");
  std::string name;
  // When the alias setting is not found, the player signs in with an empty alias.
  if (services().readSetting(kAliasSetting, name) == PlatformLib::StoredText::found) {
    name = withoutLineEnd(std::move(name));
    // An unusable alias is left out rather than refusing the player.
    if (name.size() > kMaxAliasBytes || hasControlCharacter(name)) name.clear();
  }
  authenticated_ = true;
  playerId_ = std::move(id);
  alias_ = std::move(name);
  return AccountError::none();
}

void LocalPlayerAccount::authenticate(Completion completion) {
  // The completion runs at once, inside this call, with the result of reading the settings.
  const AccountError error = signIn();
  if (completion) completion(error);
}

void LocalPlayerAccount::setAuthenticationHandler(AuthenticationHandler handler) {
  const AccountError error = signIn();
  // The handler is called once, at once, and never offered a sign-in view, because the desktop has
  // none.
  if (handler) handler(false, error);
}

std::string LocalPlayerAccount::profilePath() const {
  if (!authenticated_) return std::string();
  const std::string library = services().libraryPath();
  if (library.empty()) return std::string();
  // For example, the player "G:1" under the library "/lib" gives "/lib/Account/473a31.profile".
  return library + "/" + kProfileFolder + "/" + accountProfileFileName(playerId_);
}

AccountError LocalPlayerAccount::readProfile(AccountProfile& out) const {
  out = AccountProfile();
  if (!authenticated_) return AccountError::withDescription("The local player is not authenticated");
  const std::string path = profilePath();
  if (path.empty()) return AccountError::withDescription("There is no folder for the player's profile");
  std::string text;
  // The read is capped at the largest size a profile may have.
  switch (readOwnerFile(path, static_cast<long>(kMaxAccountProfileBytes), text)) {
    case PlatformLib::StoredText::absent:
      // A player with no file yet gets an empty profile carrying their identifier, so the first
      // report writes a fresh file.
      out.playerId = playerId_;
      return AccountError::none();
    case PlatformLib::StoredText::unreadable:
      return AccountError::withDescription("The player's profile cannot be read");
    case PlatformLib::StoredText::found:
      break;
  }
  std::string reason;
  if (!parseAccountProfile(text, out, reason)) {
    return AccountError::withDescription("The player's profile is damaged: " + reason);
  }
  // The file name comes from the identifier, but the file's own player line could still name
  // someone else; such a file is refused rather than mixed in.
  if (out.playerId != playerId_) {
    out = AccountProfile();
    return AccountError::withDescription("The player's profile belongs to another player");
  }
  return AccountError::none();
}

void LocalPlayerAccount::loadAchievements(AchievementsLoaded completion) {
  AccountProfile profile;
  // On error readProfile leaves the profile empty, so the completion then gets an empty list with
  // the error.
  const AccountError error = readProfile(profile);
  std::vector<AccountAchievement> achievements;
  for (const AccountProfileAchievement& entry : profile.achievements) {
    // Stored percents are whole numbers, so reported progress comes back without its fraction.
    achievements.push_back(AccountAchievement{entry.identifier, static_cast<double>(entry.percent)});
  }
  if (completion) completion(achievements, error);
}

AccountError LocalPlayerAccount::friendIds(std::vector<std::string>& out) const {
  out.clear();
  AccountProfile profile;
  AccountError error = readProfile(profile);
  std::vector<AccountFriend> listed;
  // The setting is read only when the profile was read; either failure returns with `out` still
  // empty.
  if (!error.failed) error = readFriends(listed);
  if (error.failed) return error;
  out = profile.friends;
  // The friends whose scores the boards show are friends too, once each.
  for (const AccountFriend& entry : listed) {
    // Example: profile friends [A, B] and setting friends [B, C] give [A, B, C].
    if (std::find(out.begin(), out.end(), entry.playerId) == out.end()) out.push_back(entry.playerId);
  }
  return AccountError::none();
}

void LocalPlayerAccount::loadFriends(FriendsLoaded completion) {
  std::vector<std::string> ids;
  const AccountError error = friendIds(ids);
  if (completion) completion(static_cast<std::int32_t>(ids.size()), error);
}

void LocalPlayerAccount::loadFriendIds(FriendIdsLoaded completion) {
  std::vector<std::string> ids;
  const AccountError error = friendIds(ids);
  if (completion) completion(ids, error);
}

bool LocalPlayerAccount::createAchievement(const std::string& identifier, AccountAchievement& out) {
  // Only checks the identifier; nothing is written until the achievement is reported.
  if (!isAccountAchievementId(identifier)) return false;
  out = AccountAchievement{identifier, 0.0};
  return true;
}

AccountError LocalPlayerAccount::report(const std::vector<AccountAchievement>& achievements) {
  AccountProfile profile;
  // A damaged profile is left for the player to look at, never overwritten.
  const AccountError error = readProfile(profile);
  if (error.failed) return error;
  for (const AccountAchievement& achievement : achievements) {
    if (!isAccountAchievementId(achievement.identifier)) {
      return AccountError::withDescription("An achievement identifier is malformed");
    }
    // NaN fails the comparison and becomes 0. Values above 100 become 100, and the rest truncate,
    // so 99.9 is stored as 99.
    double percent = achievement.percentComplete;
    if (!(percent >= 0.0)) percent = 0.0;
    if (percent > 100.0) percent = 100.0;
    const auto whole = static_cast<std::int32_t>(percent);
    bool known = false;
    // The lookup covers entries added earlier in this same call, so an identifier repeated in one
    // request updates a single entry.
    for (AccountProfileAchievement& entry : profile.achievements) {
      if (entry.identifier == achievement.identifier) {
        // Progress is never taken back.
        if (whole > entry.percent) entry.percent = whole;
        known = true;
      }
    }
    if (!known) {
      // Any failure returns before the write, so none of the batch is saved.
      if (profile.achievements.size() >= kMaxProfileAchievements) {
        return AccountError::withDescription("The player's profile holds no more achievements");
      }
      profile.achievements.push_back(AccountProfileAchievement{achievement.identifier, whole});
    }
  }
  // readProfile has already succeeded, so the player is authenticated and a path could be formed.
  if (!writeOwnerFileAtomically(profilePath(), formatAccountProfile(profile))) {
    return AccountError::withDescription("The player's profile cannot be written");
  }
  return AccountError::none();
}

void LocalPlayerAccount::reportAchievement(const AccountAchievement& achievement, Completion completion) {
  const AccountError error = report({achievement});
  if (completion) completion(error);
}

void LocalPlayerAccount::reportAchievements(const std::vector<AccountAchievement>& achievements,
                                            Completion completion) {
  const AccountError error = report(achievements);
  if (completion) completion(error);
}

AccountError LocalPlayerAccount::reportBest(const std::vector<AccountScore>& scores) {
  AccountProfile profile;
  // A damaged profile is left for the player to look at, never overwritten.
  const AccountError error = readProfile(profile);
  if (error.failed) return error;
  for (const AccountScore& score : scores) {
    // Only the board and the value are read; the score's player, rank and context are not stored.
    if (!isAccountAchievementId(score.category)) {
      return AccountError::withDescription("A leaderboard identifier is malformed");
    }
    auto known =
        std::find_if(profile.scores.begin(), profile.scores.end(),
                     [&](const AccountProfileScore& entry) { return entry.category == score.category; });
    // A board reported twice in one call keeps the higher of the two values.
    if (known != profile.scores.end()) {
      // The board keeps the player's best.
      known->value = std::max(known->value, score.value);
      continue;
    }
    if (profile.scores.size() >= kMaxProfileScores) {
      return AccountError::withDescription("The player's profile holds no more scores");
    }
    profile.scores.push_back(AccountProfileScore{score.category, score.value});
  }
  if (!writeOwnerFileAtomically(profilePath(), formatAccountProfile(profile))) {
    return AccountError::withDescription("The player's profile cannot be written");
  }
  return AccountError::none();
}

void LocalPlayerAccount::reportScore(const AccountScore& score, Completion completion) {
  const AccountError error = reportBest({score});
  if (completion) completion(error);
}

void LocalPlayerAccount::reportScores(const std::vector<AccountScore>& scores, Completion completion) {
  const AccountError error = reportBest(scores);
  if (completion) completion(error);
}

AccountError LocalPlayerAccount::readFriends(std::vector<AccountFriend>& out) const {
  out.clear();
  std::string text;
  switch (services().readSetting(kFriendsSetting, text)) {
    case PlatformLib::StoredText::absent:
      // An absent setting means no friends, not an error.
      return AccountError::none();
    case PlatformLib::StoredText::unreadable:
      return AccountError::withDescription("The friends setting cannot be read");
    case PlatformLib::StoredText::found:
      break;
  }
  std::string reason;
  if (!parseAccountFriends(text, out, reason)) {
    return AccountError::withDescription("The friends setting is malformed: " + reason);
  }
  return AccountError::none();
}

void LocalPlayerAccount::loadScores(const AccountLeaderboardQuery& query, ScoresLoaded completion) {
  std::vector<AccountScore> scores;
  AccountError error;
  AccountProfile profile;
  std::vector<AccountFriend> friends;
  // The checks run in order, and the profile and the setting are read only when the query itself
  // passes. The player and time scopes are never read, so every scope gets the same list.
  if (!isAccountAchievementId(query.category)) {
    error = AccountError::withDescription("A leaderboard identifier is malformed");
  } else if (query.rangeStart < 1 || query.rangeLength < 1) {
    error = AccountError::withDescription("The range of places is empty");
  } else if (error = readProfile(profile); !error.failed) {
    error = readFriends(friends);
  }
  if (error.failed) {
    if (completion) completion(scores, error);
    return;
  }
  for (const AccountProfileScore& entry : profile.scores) {
    if (entry.category == query.category)
      scores.push_back(AccountScore{playerId_, entry.category, entry.value});
  }
  for (const AccountFriend& friendEntry : friends) {
    // The player's own score comes from the profile, so an entry for them in the friends setting
    // is skipped; otherwise they would be listed twice.
    if (friendEntry.playerId == playerId_) continue;
    for (const AccountProfileScore& entry : friendEntry.scores) {
      if (entry.category == query.category) {
        scores.push_back(AccountScore{friendEntry.playerId, entry.category, entry.value});
      }
    }
  }
  // Best first; equal scores in a fixed order.
  std::sort(scores.begin(), scores.end(), [](const AccountScore& a, const AccountScore& b) {
    // Ties go to the lower identifier, so equal scores keep the same order between calls.
    return a.value != b.value ? a.value > b.value : a.playerId < b.playerId;
  });
  // Places are given over the whole list before the range is cut, so they stay board-wide. With
  // rangeStart 3 and rangeLength 2, the entries at indices 2 and 3 come back with ranks 3 and 4.
  for (std::size_t i = 0; i < scores.size(); ++i) scores[i].rank = static_cast<std::int32_t>(i + 1);
  const auto first = static_cast<std::size_t>(query.rangeStart - 1);
  std::vector<AccountScore> range;
  // A rangeStart past the end of the list gives an empty range without an error.
  for (std::size_t i = first; i < scores.size() && i - first < static_cast<std::size_t>(query.rangeLength);
       ++i) {
    range.push_back(scores[i]);
  }
  if (completion) completion(range, error);
}

void LocalPlayerAccount::loadPlayers(const std::vector<std::string>& playerIds, PlayersLoaded completion) {
  std::vector<AccountPlayer> players;
  std::vector<AccountFriend> friends;
  const AccountError error = readFriends(friends);
  // A friends setting that cannot be read leaves the list empty, even of the local player.
  if (!error.failed) {
    for (const std::string& id : playerIds) {
      // Only the signed-in player is answered from the members; any other identifier needs an
      // entry in the friends setting. Unknown identifiers are left out, and a repeated identifier
      // appears once for each time it was asked.
      if (authenticated_ && id == playerId_) {
        players.push_back(AccountPlayer{id, alias_});
        continue;
      }
      for (const AccountFriend& friendEntry : friends) {
        if (friendEntry.playerId == id) {
          players.push_back(AccountPlayer{id, friendEntry.alias});
          break;
        }
      }
    }
  }
  if (completion) completion(players, error);
}

bool LocalPlayerAccount::presentLeaderboardView(ViewFinished finished) {
  (void)finished;
  // There is no leaderboard view on the desktop, so `finished` is never called.
  return false;
}

namespace {
PlayerAccountService* gInstalled = nullptr;
}  // namespace

PlayerAccountService& playerAccount() {
  if (gInstalled != nullptr) return *gInstalled;
  // Built on first use with default settings, so it reads the platform's installed services.
  static LocalPlayerAccount local;
  return local;
}

PlayerAccountService* installPlayerAccount(PlayerAccountService* service) {
  // Returns the previous installation, which ScopedPlayerAccount puts back. A null previous value
  // makes playerAccount fall back to the local instance.
  return std::exchange(gInstalled, service);
}

}  // namespace Host
