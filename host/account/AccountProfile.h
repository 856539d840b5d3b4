#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The local player's profile as the desktop keeps it: one small text file
// per player in the data folder, owner-only, replaced atomically. It lists
// the player's achievements with their completion and the player's friends:
//
//   PinballAccountProfile 1
//   player G:1234
//   achievement JX_ACH_BR_1 100
//   friend G:5678
//   score JX_LB_260 125000
//
// A score line keeps the player's best score on one leaderboard.
//
// The file comes from disk, so every line, length and count is checked; a
// file that breaks any rule is damaged as a whole and never half-read.

namespace Host {

struct AccountProfileAchievement {
  std::string identifier;
  // Whole percent, 0 to 100.
  std::int32_t percent = 0;
};

struct AccountProfileScore {
  std::string category;
  std::int64_t value = 0;
};

struct AccountProfile {
  std::string playerId;
  std::vector<AccountProfileAchievement> achievements;
  std::vector<std::string> friends;
  std::vector<AccountProfileScore> scores;
};

inline constexpr const char* kAccountProfileHeader = "PinballAccountProfile 1";
inline constexpr std::size_t kMaxAccountProfileBytes = 65536;
inline constexpr std::size_t kMaxProfileAchievements = 512;
inline constexpr std::size_t kMaxProfileFriends = 1000;
inline constexpr std::size_t kMaxProfileScores = 512;
inline constexpr std::size_t kMaxAccountNameBytes = 128;
// Short enough that the file name made of it fits any file system.
inline constexpr std::size_t kMaxAccountPlayerIdBytes = 100;

// Player identifiers: 1 to 100 printable ASCII characters without spaces.
bool isAccountPlayerId(std::string_view text);
// Achievement and leaderboard identifiers: 1 to 128 letters, digits, "_",
// "." and "-".
bool isAccountAchievementId(std::string_view text);
// A signed 64-bit decimal number: an optional "-" and 1 to 19 digits, in
// range; false for anything else.
bool parseAccountInteger(std::string_view text, std::int64_t& out);

// Reads the text of a profile file; false (with the reason, and `out` left
// empty) when it is damaged: wrong header, unknown or malformed line, a line
// before the player line, a second player line, an identifier outside its
// rules, a percent that is not a whole number from 0 to 100, a repeated
// achievement, too many achievements or friends, a score that is not a
// signed 64-bit decimal number, a board scored twice, too many scores, or
// more text than a profile may have.
bool parseAccountProfile(std::string_view text, AccountProfile& out, std::string& reason);
// The text of a profile; its parse gives the profile back.
std::string formatAccountProfile(const AccountProfile& profile);

// The file name of a player's profile: the identifier's bytes in lower-case
// hexadecimal, then ".profile" (an identifier can never name another folder).
std::string accountProfileFileName(std::string_view playerId);

}  // namespace Host
