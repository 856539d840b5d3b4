/*
 * Parses the friends setting into AccountFriend entries. Entries are separated by ';' and each is
 * "id|alias" followed by optional "|board=value" score fields. Any malformed or over-limit part
 * clears `out` and returns false with one reason, so callers get either the whole list or nothing.
 * Empty entries are skipped, and both players and boards within one friend must be unique.
 */
#include "host/account/AccountFriends.h"

namespace Host {

namespace {

// Clearing `out` here keeps a partly parsed list from reaching the caller.
bool fail(std::string& reason, const char* why, std::vector<AccountFriend>& out) {
  reason = why;
  out.clear();
  return false;
}

// The next field up to the separator (or the end); the rest follows it.
std::string_view take(std::string_view& text, char separator) {
  // For example, "a|b" with '|' returns "a" and leaves "b"; with no separator the whole text is
  // returned and the rest becomes empty.
  const std::size_t at = text.find(separator);
  const std::string_view field = text.substr(0, at);
  text = at == std::string_view::npos ? std::string_view() : text.substr(at + 1);
  return field;
}

bool isAlias(std::string_view text) {
  if (text.size() > kMaxAccountAliasBytes) return false;
  for (char c : text) {
    // Control bytes and DEL are refused, but bytes of 0x80 and above pass, so UTF-8 aliases are
    // accepted.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  }
  return true;
}

}  // namespace

bool parseAccountFriends(std::string_view text, std::vector<AccountFriend>& out, std::string& reason) {
  out.clear();
  reason.clear();
  if (text.size() > kMaxAccountFriendsBytes) return fail(reason, "the friends setting is too long", out);
  // A setting typed into a file often ends in a line break.
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  while (!text.empty()) {
    std::string_view entry = take(text, ';');
    // Empty entries, as in "x;;y" or after a final ';', are skipped without an error.
    if (entry.empty()) continue;
    AccountFriend friendEntry;
    // The '|' must be present, but the alias after it may be empty, since isAlias accepts empty
    // text.
    if (entry.find('|') == std::string_view::npos) return fail(reason, "a friend has no alias field", out);
    const std::string_view id = take(entry, '|');
    if (!isAccountPlayerId(id)) return fail(reason, "a friend identifier is malformed", out);
    const std::string_view alias = take(entry, '|');
    if (!isAlias(alias)) return fail(reason, "a friend's alias is malformed", out);
    friendEntry.playerId.assign(id);
    friendEntry.alias.assign(alias);
    while (!entry.empty()) {
      std::string_view field = take(entry, '|');
      const std::size_t equals = field.find('=');
      // Each remaining field must look like "board=value", for example "hi=120".
      if (equals == std::string_view::npos) return fail(reason, "a friend's score has no board", out);
      const std::string_view board = field.substr(0, equals);
      if (!isAccountAchievementId(board)) return fail(reason, "a friend's board is malformed", out);
      AccountProfileScore score;
      if (!parseAccountInteger(field.substr(equals + 1), score.value))
        return fail(reason, "a friend's score is malformed", out);
      // The duplicate check comes before the count limit, so a repeated board reports duplication
      // even at the limit.
      for (const AccountProfileScore& known : friendEntry.scores) {
        if (known.category == board) return fail(reason, "a friend's board is scored twice", out);
      }
      if (friendEntry.scores.size() >= kMaxAccountFriendScores)
        return fail(reason, "a friend has too many scores", out);
      score.category.assign(board);
      friendEntry.scores.push_back(std::move(score));
    }
    // Player IDs must be unique across the whole setting; the check is a linear scan of the
    // entries kept so far.
    for (const AccountFriend& known : out) {
      if (known.playerId == friendEntry.playerId) return fail(reason, "a friend is listed twice", out);
    }
    if (out.size() >= kMaxAccountFriends) return fail(reason, "the setting lists too many friends", out);
    out.push_back(std::move(friendEntry));
  }
  return true;
}

}  // namespace Host
