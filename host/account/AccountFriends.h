#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/account/AccountProfile.h"

// The local player's friends as the desktop's settings list them, with their
// scores, in the setting "PlayerAccountFriends": friends separated by ";",
// each of fields separated by "|": the identifier, the alias, then any number
// of "<board>=<score>":
//
//   G:5678|Anna|JX_LB_260=7000|JX_LB_ProScore=4;G:9999|Bob|JX_LB_260=8000
//
// The setting is typed by hand, so every field is checked; a setting that
// breaks any rule is refused as a whole.

namespace Host {

struct AccountFriend {
  std::string playerId;
  // UTF-8; may be empty.
  std::string alias;
  std::vector<AccountProfileScore> scores;
};

inline constexpr std::size_t kMaxAccountFriendsBytes = 65536;
inline constexpr std::size_t kMaxAccountFriends = 200;
inline constexpr std::size_t kMaxAccountFriendScores = 64;
inline constexpr std::size_t kMaxAccountAliasBytes = 128;

// False (with the reason, and `out` empty) when the text breaks a rule: too
// long, a friend without alias field, an identifier outside its rules, an
// alias with a control character or too long, a score field without "=", a
// malformed board or score, a board scored twice for one friend, a friend
// listed twice, too many friends or scores. An empty text lists no friends.
bool parseAccountFriends(std::string_view text, std::vector<AccountFriend>& out, std::string& reason);

}  // namespace Host
