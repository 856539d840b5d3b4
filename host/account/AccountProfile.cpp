/*
 * Reads and writes the per-player profile text, and checks its identifiers and numbers.
 * parseAccountProfile takes the text one newline-ended line at a time, splits each line into a
 * keyword and a value with splitWord, and checks each value with the identifier and number checks.
 * Every failure goes through fail, which empties the profile. formatAccountProfile writes the
 * lines back as header, player, achievements, friends, scores, an order the parser accepts.
 * accountProfileFileName turns a player identifier into a file name of hex digits.
 */
#include "host/account/AccountProfile.h"

#include <limits>

namespace Host {

namespace {

// Only ASCII letters, digits, "_", "." and "-" pass; any other byte fails, including space and
// every byte of 0x80 and up.
bool isIdentifierCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
         c == '-';
}

// A whole percent: one to three decimal digits, at most 100.
bool parsePercent(std::string_view text, std::int32_t& out) {
  // The length check comes first, so the digit loop can reach at most 999 and cannot overflow;
  // "007" passes as 7.
  if (text.empty() || text.size() > 3) return false;
  std::int32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value > 100) return false;
  out = value;
  return true;
}

// Splits "word rest" at the first space; false when there is none.
bool splitWord(std::string_view line, std::string_view& word, std::string_view& rest) {
  // Only the first space splits, so the rest may hold more spaces. "score JX 12 3" gives the board
  // "JX" and the value "12 3", which the number check then refuses.
  const std::size_t space = line.find(' ');
  if (space == std::string_view::npos) return false;
  word = line.substr(0, space);
  rest = line.substr(space + 1);
  return true;
}

// Every failure of parseAccountProfile goes through here, so a false result never comes with a
// half-filled profile.
bool fail(std::string& reason, const char* why, AccountProfile& out) {
  reason = why;
  out = AccountProfile();
  return false;
}

}  // namespace

bool isAccountPlayerId(std::string_view text) {
  if (text.empty() || text.size() > kMaxAccountPlayerIdBytes) return false;
  for (char c : text) {
    // Refuses spaces, control characters and DEL. Bytes of 0x80 and up fail too: below ' ' when
    // char is signed, above '~' when it is not.
    if (c <= ' ' || c > '~') return false;
  }
  return true;
}

bool isAccountAchievementId(std::string_view text) {
  if (text.empty() || text.size() > kMaxAccountNameBytes) return false;
  for (char c : text) {
    if (!isIdentifierCharacter(c)) return false;
  }
  return true;
}

bool parseAccountInteger(std::string_view text, std::int64_t& out) {
  bool negative = false;
  if (!text.empty() && text.front() == '-') {
    negative = true;
    text.remove_prefix(1);
  }
  // The 19-digit cap applies after the sign is removed. So "-" alone, an empty text and any 20th
  // digit, even a leading zero, are refused.
  if (text.empty() || text.size() > 19) return false;
  // Gathered as the negative magnitude, which reaches the most negative value.
  std::int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    const std::int64_t digit = c - '0';
    // Refuses the digit when value * 10 - digit would fall below the minimum. The negative
    // dividend divides toward zero, which rounds it up, so this bound is exact.
    if (value < (std::numeric_limits<std::int64_t>::min() + digit) / 10) return false;
    value = value * 10 - digit;
  }
  if (!negative) {
    // The minimum has no positive counterpart. "-9223372036854775808" passes, but
    // "9223372036854775808" gathers to the same value and is refused here.
    if (value == std::numeric_limits<std::int64_t>::min()) return false;
    value = -value;
  }
  out = value;
  return true;
}

bool parseAccountProfile(std::string_view text, AccountProfile& out, std::string& reason) {
  out = AccountProfile();
  reason.clear();
  if (text.size() > kMaxAccountProfileBytes) return fail(reason, "the profile is too large", out);
  bool headerSeen = false;
  bool playerSeen = false;
  std::size_t position = 0;
  while (position < text.size()) {
    const std::size_t end = text.find('\n', position);
    // Catches a final line without its newline. An empty text skips the loop and fails below on
    // the missing header.
    if (end == std::string_view::npos) return fail(reason, "the last line is not ended", out);
    const std::string_view line = text.substr(position, end - position);
    position = end + 1;
    if (!headerSeen) {
      // A header with a trailing "\r" or any other extra text does not match.
      if (line != kAccountProfileHeader) return fail(reason, "the profile header is missing", out);
      headerSeen = true;
      continue;
    }
    std::string_view word;
    std::string_view rest;
    // An empty line, or a keyword with nothing after it, has no space and is refused here.
    if (!splitWord(line, word, rest)) return fail(reason, "a line has no value", out);
    if (word == "player") {
      if (playerSeen) return fail(reason, "the player is named twice", out);
      if (!isAccountPlayerId(rest)) return fail(reason, "the player identifier is malformed", out);
      out.playerId.assign(rest);
      playerSeen = true;
      continue;
    }
    // Every line after the header must come after the player line, whatever its kind.
    if (!playerSeen) return fail(reason, "the player line does not come first", out);
    if (word == "achievement") {
      std::string_view identifier;
      std::string_view percentText;
      if (!splitWord(rest, identifier, percentText))
        return fail(reason, "an achievement has no percent", out);
      if (!isAccountAchievementId(identifier))
        return fail(reason, "an achievement identifier is malformed", out);
      AccountProfileAchievement achievement;
      if (!parsePercent(percentText, achievement.percent)) {
        return fail(reason, "an achievement percent is malformed", out);
      }
      // Repeats are checked before the count, so a repeated entry in a full list is reported as a
      // repeat.
      for (const AccountProfileAchievement& known : out.achievements) {
        if (known.identifier == identifier) return fail(reason, "an achievement is listed twice", out);
      }
      // The count is checked before the push, so a profile holds at most kMaxProfileAchievements
      // entries; the friend and score checks below work the same way.
      if (out.achievements.size() >= kMaxProfileAchievements) {
        return fail(reason, "the profile lists too many achievements", out);
      }
      achievement.identifier.assign(identifier);
      out.achievements.push_back(std::move(achievement));
    } else if (word == "friend") {
      if (!isAccountPlayerId(rest)) return fail(reason, "a friend identifier is malformed", out);
      if (out.friends.size() >= kMaxProfileFriends)
        return fail(reason, "the profile lists too many friends", out);
      out.friends.emplace_back(rest);
    } else if (word == "score") {
      std::string_view category;
      std::string_view valueText;
      if (!splitWord(rest, category, valueText)) return fail(reason, "a score has no value", out);
      if (!isAccountAchievementId(category)) return fail(reason, "a score's board is malformed", out);
      AccountProfileScore score;
      if (!parseAccountInteger(valueText, score.value)) return fail(reason, "a score is malformed", out);
      for (const AccountProfileScore& known : out.scores) {
        if (known.category == category) return fail(reason, "a board is scored twice", out);
      }
      if (out.scores.size() >= kMaxProfileScores)
        return fail(reason, "the profile holds too many scores", out);
      score.category.assign(category);
      out.scores.push_back(std::move(score));
    } else {
      return fail(reason, "a line is of an unknown kind", out);
    }
  }
  if (!headerSeen) return fail(reason, "the profile header is missing", out);
  if (!playerSeen) return fail(reason, "the profile names no player", out);
  return true;
}

// The text parses back to the same profile only when its fields keep the parser's rules for
// identifiers, percents and counts. The player line comes first, as the parser needs.
std::string formatAccountProfile(const AccountProfile& profile) {
  std::string text = kAccountProfileHeader;
  text += '\n';
  text += "player ";
  text += profile.playerId;
  text += '\n';
  for (const AccountProfileAchievement& achievement : profile.achievements) {
    text += "achievement ";
    text += achievement.identifier;
    text += ' ';
    text += std::to_string(achievement.percent);
    text += '\n';
  }
  for (const std::string& friendId : profile.friends) {
    text += "friend ";
    text += friendId;
    text += '\n';
  }
  for (const AccountProfileScore& score : profile.scores) {
    text += "score ";
    text += score.category;
    text += ' ';
    text += std::to_string(score.value);
    text += '\n';
  }
  return text;
}

std::string accountProfileFileName(std::string_view playerId) {
  static const char kDigits[] = "0123456789abcdef";
  std::string name;
  name.reserve(playerId.size() * 2 + 8);
  for (char c : playerId) {
    const auto byte = static_cast<unsigned char>(c);
    // High nibble first: "G:" (bytes 0x47, 0x3A) becomes "473a". The name therefore holds only hex
    // digits and the suffix, never "/" or "..".
    name += kDigits[byte >> 4];
    name += kDigits[byte & 15];
  }
  name += ".profile";
  return name;
}

}  // namespace Host
