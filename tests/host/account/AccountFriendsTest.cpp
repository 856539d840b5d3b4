/*
 * Tests the parser for the friends setting, whose entries are separated by ";" and each hold
 * "id|alias" followed by any number of "board=value" scores. A good setting yields one
 * AccountFriend per non-empty entry, in order. Any malformed part makes the whole call fail, set a
 * reason and leave the output list empty.
 */
#include "host/account/AccountFriends.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Host::AccountFriend;

TEST(AccountFriends, ReadsFriendsWithTheirScores) {
  std::vector<AccountFriend> friends;
  std::string reason;
  // The ";;" leaves an empty entry between the two friends, and the string ends in "\n". Neither
  // adds a friend or causes an error, so exactly two friends come back.
  ASSERT_TRUE(Host::parseAccountFriends("G:5678|Anna Maria|JX_LB_260=7000|JX_LB_ProScore=4;;G:9|Bob\n",
                                        friends, reason))
      << reason;
  ASSERT_EQ(friends.size(), 2u);
  EXPECT_EQ(friends[0].playerId, "G:5678");
  EXPECT_EQ(friends[0].alias, "Anna Maria");
  ASSERT_EQ(friends[0].scores.size(), 2u);
  EXPECT_EQ(friends[0].scores[1].category, "JX_LB_ProScore");
  EXPECT_EQ(friends[0].scores[1].value, 4);
  EXPECT_EQ(friends[1].alias, "Bob");
  EXPECT_TRUE(friends[1].scores.empty());
  // An empty setting is valid and clears the list, so it means no friends rather than an error.
  EXPECT_TRUE(Host::parseAccountFriends("", friends, reason));
  EXPECT_TRUE(friends.empty());
}

TEST(AccountFriends, RefusesAMalformedSettingWhole) {
  std::string manyFriends;
  // The loop runs i from 0 through 200 inclusive, which builds 201 entries; this count is one of
  // the refused cases.
  for (int i = 0; i <= 200; ++i) manyFriends += "F" + std::to_string(i) + "|x;";
  std::string manyScores = "F|x";
  // This adds 65 boards (B0 to B64) to a single friend; the case expects that many scores to be
  // refused.
  for (int i = 0; i <= 64; ++i) manyScores += "|B" + std::to_string(i) + "=1";
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"no alias field", "G:1"},
      {"bad id", "G 1|A"},
      {"empty id", "|A"},
      {"alias with control character", "G:1|A\tB"},
      {"alias too long", "G:1|" + std::string(129, 'a')},
      {"score without board", "G:1|A|7000"},
      {"bad board", "G:1|A|JX/LB=7"},
      {"score not a number", "G:1|A|B=7x"},
      {"score too large", "G:1|A|B=99999999999999999999"},
      {"board twice", "G:1|A|B=1|B=2"},
      {"friend twice", "G:1|A;G:1|B"},
      {"too many friends", manyFriends},
      {"too many scores", manyScores},
      {"too long", std::string(Host::kMaxAccountFriendsBytes + 1, ';')},
  };
  for (const auto& c : cases) {
    // Each case starts with a stale friend in the list, so the check below shows that a failed
    // parse clears its output instead of leaving old entries behind.
    std::vector<AccountFriend> friends{AccountFriend{"stale", "", {}}};
    std::string reason;
    EXPECT_FALSE(Host::parseAccountFriends(c.text, friends, reason)) << c.name;
    EXPECT_FALSE(reason.empty()) << c.name;
    EXPECT_TRUE(friends.empty()) << c.name;
  }
}

}  // namespace
