/*
 * Tests the text form of an account profile. It starts with the exact header line
 * "PinballAccountProfile 1", then one player line, then achievement, friend and score lines, each
 * ended by "\n". Parsing either fills the whole profile or fails with a reason and leaves every
 * field empty. formatAccountProfile writes text that parses back to the same profile, byte for
 * byte for the score example. accountProfileFileName turns an identifier into hex digits plus
 * ".profile".
 */
#include "host/account/AccountProfile.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Host::AccountProfile;

// The version number is part of the header, so "PinballAccountProfile 2" is refused.
const std::string kHeader = "PinballAccountProfile 1\n";

TEST(AccountProfile, ReadsAWellFormedProfile) {
  // The player line must come before any other line, and other lines may interleave freely. The
  // achievements and friends each keep their own order of appearance.
  const std::string text = kHeader +
                           "player G:1234\n"
                           "achievement JX_ACH_BR_1 100\n"
                           "friend G:77\n"
                           "achievement JX_ACH_BR_2 0\n"
                           "friend G:78\n";
  AccountProfile profile;
  std::string reason;
  ASSERT_TRUE(Host::parseAccountProfile(text, profile, reason)) << reason;
  EXPECT_EQ(profile.playerId, "G:1234");
  ASSERT_EQ(profile.achievements.size(), 2u);
  EXPECT_EQ(profile.achievements[0].identifier, "JX_ACH_BR_1");
  EXPECT_EQ(profile.achievements[0].percent, 100);
  EXPECT_EQ(profile.achievements[1].identifier, "JX_ACH_BR_2");
  EXPECT_EQ(profile.achievements[1].percent, 0);
  EXPECT_EQ(profile.friends, (std::vector<std::string>{"G:77", "G:78"}));

  // Its text form reads back the same.
  AccountProfile again;
  // This is a round trip: the formatted profile must parse again with the same player, friends and
  // achievements.
  ASSERT_TRUE(Host::parseAccountProfile(Host::formatAccountProfile(profile), again, reason)) << reason;
  EXPECT_EQ(again.playerId, profile.playerId);
  EXPECT_EQ(again.friends, profile.friends);
  ASSERT_EQ(again.achievements.size(), 2u);
  EXPECT_EQ(again.achievements[1].identifier, "JX_ACH_BR_2");
}

TEST(AccountProfile, RefusesDamagedFilesWhole) {
  std::string manyAchievements = kHeader + "player P\n";
  // i runs 0 through 512, so 513 achievements are written. LimitsAreInclusive shows that 512 is
  // still accepted.
  for (int i = 0; i <= 512; ++i) manyAchievements += "achievement A" + std::to_string(i) + " 1\n";
  std::string manyFriends = kHeader + "player P\n";
  // This writes 1001 friend lines, one past the count the parser accepts.
  for (int i = 0; i <= 1000; ++i) manyFriends += "friend F" + std::to_string(i) + "\n";
  std::string oversized = kHeader + "player P\n";
  while (oversized.size() <= Host::kMaxAccountProfileBytes) oversized += "friend F\n";

  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"empty", ""},
      {"wrong header", "PinballAccountProfile 2\nplayer P\n"},
      {"header only", kHeader},
      {"unended last line", kHeader + "player P"},
      {"line before player", kHeader + "friend F\nplayer P\n"},
      {"second player", kHeader + "player P\nplayer Q\n"},
      {"player with space", kHeader + "player P Q\n"},
      {"player too long", kHeader + "player " + std::string(101, 'p') + "\n"},
      {"empty player", kHeader + "player \n"},
      {"control character", kHeader + "player P\x01\n"},
      {"unknown kind", kHeader + "player P\ntrophy 12\n"},
      {"score without value", kHeader + "player P\nscore 12\n"},
      {"score not a number", kHeader + "player P\nscore JX_LB_1 12a\n"},
      {"score beyond 64 bits", kHeader + "player P\nscore JX_LB_1 9223372036854775808\n"},
      {"score with plus", kHeader + "player P\nscore JX_LB_1 +5\n"},
      {"lone minus", kHeader + "player P\nscore JX_LB_1 -\n"},
      {"bad board", kHeader + "player P\nscore JX/LB 5\n"},
      {"board scored twice", kHeader + "player P\nscore B 5\nscore B 6\n"},
      {"no value", kHeader + "player P\nfriend\n"},
      {"percent missing", kHeader + "player P\nachievement A\n"},
      {"percent above 100", kHeader + "player P\nachievement A 101\n"},
      {"negative percent", kHeader + "player P\nachievement A -1\n"},
      {"percent with sign", kHeader + "player P\nachievement A +5\n"},
      {"percent too long", kHeader + "player P\nachievement A 0100\n"},
      {"fraction", kHeader + "player P\nachievement A 5.5\n"},
      {"bad achievement id", kHeader + "player P\nachievement A/B 5\n"},
      {"achievement id too long", kHeader + "player P\nachievement " + std::string(129, 'a') + " 5\n"},
      {"repeated achievement", kHeader + "player P\nachievement A 5\nachievement A 6\n"},
      {"carriage return", "PinballAccountProfile 1\r\nplayer P\r\n"},
      {"too many achievements", manyAchievements},
      {"too many friends", manyFriends},
      {"too large", oversized},
  };
  for (const Case& c : cases) {
    AccountProfile profile;
    // The stale player id is seeded so the checks below show that failure resets fields the parser
    // had not yet reached.
    profile.playerId = "stale";
    std::string reason;
    EXPECT_FALSE(Host::parseAccountProfile(c.text, profile, reason)) << c.name;
    EXPECT_FALSE(reason.empty()) << c.name;
    // Nothing half-read is left behind.
    EXPECT_TRUE(profile.playerId.empty()) << c.name;
    EXPECT_TRUE(profile.achievements.empty()) << c.name;
    EXPECT_TRUE(profile.friends.empty()) << c.name;
  }
}

// Score values use the full signed 64-bit range. "9223372036854775808" (INT64_MAX + 1) and a
// leading "+" are refused among the damaged cases.
TEST(AccountProfile, BestScoresReadBackToTheLimitsOfSixtyFourBits) {
  const std::string text = kHeader +
                           "player G:1\n"
                           "score JX_LB_260 125000\n"
                           "score JX_LB_1 9223372036854775807\n"
                           "score JX_LB_2 -9223372036854775808\n"
                           "score JX_LB_3 0\n";
  AccountProfile profile;
  std::string reason;
  ASSERT_TRUE(Host::parseAccountProfile(text, profile, reason)) << reason;
  ASSERT_EQ(profile.scores.size(), 4u);
  EXPECT_EQ(profile.scores[0].category, "JX_LB_260");
  EXPECT_EQ(profile.scores[0].value, 125000);
  EXPECT_EQ(profile.scores[1].value, INT64_MAX);
  EXPECT_EQ(profile.scores[2].value, INT64_MIN);
  // Formatting reproduces the input exactly, so scores keep their order and are written in plain
  // decimal, including INT64_MIN.
  EXPECT_EQ(Host::formatAccountProfile(profile), text);
}

TEST(AccountProfile, LimitsAreInclusive) {
  // A 100-byte player id with 512 achievements is accepted, while 101 bytes and 513 achievements
  // are refused above. Both limits therefore include their bound.
  std::string text = kHeader + "player " + std::string(100, 'p') + "\n";
  for (int i = 0; i < 512; ++i) text += "achievement A" + std::to_string(i) + " 100\n";
  AccountProfile profile;
  std::string reason;
  EXPECT_TRUE(Host::parseAccountProfile(text, profile, reason)) << reason;
  EXPECT_EQ(profile.achievements.size(), 512u);
}

TEST(AccountProfile, FileNamesAreHexOfTheIdentifier) {
  // Each byte of the identifier becomes two lowercase hex digits: 'G' is 47, ':' is 3a and '1' is
  // 31. The name therefore holds no '/' or '.' from the identifier, as "../x" shows.
  EXPECT_EQ(Host::accountProfileFileName("G:1"), "473a31.profile");
  EXPECT_EQ(Host::accountProfileFileName("../x"), "2e2e2f78.profile");
  // The longest identifier still gives a name every file system takes.
  EXPECT_LE(Host::accountProfileFileName(std::string(Host::kMaxAccountPlayerIdBytes, '~')).size(), 255u);
}

}  // namespace
