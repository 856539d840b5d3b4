// The end-of-game score counter: the new best, the super scores and the
// combined score with friends.

#include "content/ScoreCounter.h"

#include <gtest/gtest.h>

#include <limits>

#include "content/FriendsLeaderboard.h"
#include "content/UserProfile.h"
#include "jy/core/EngineClock.h"
#include "platformlib/process/ProcessManager.h"

namespace {

using PlatformLib::OnlineID;
using PlatformLib::PPtr;
using Holder = FriendsLBInfoHolder;

class ScoreCounter : public ::testing::Test {
 protected:
  // Each test starts and ends with default table nodes; TearDown also resets and unregisters the
  // friends' holder so a list built by one test is gone for the next.
  void SetUp() override { userProfile.tablesSection().ResetToDefault(); }
  void TearDown() override {
    userProfile.tablesSection().ResetToDefault();
    PPtr<Holder> holder = Holder::Get();
    holder->Reset();
    holder->Shutdown_AtExit();
    holder->Unregister();
  }
  // Sets the best score and weight of table id's node in the global profile.
  static void Table(std::int32_t id, std::int64_t best, std::uint8_t weight) {
    userProfile.tableNodeAlt(id)->bestScore = best;
    userProfile.tableNodeAlt(id)->weight = weight;
  }
  // The friends' super-score list: the player's row and the friends' rows.
  PPtr<Holder::FriendLBNode> SuperScoreList(std::int64_t mine, std::initializer_list<std::int64_t> friends) {
    // The list has 1 + friends rows: the player as id 1 and rank 1 holding mine, then each friend
    // with id 100 + i and rank i + 1; the node's data is replaced with one built from that cache.
    PPtr<Holder::FriendLBNode> node = Holder::Get()->GetLBData(cZaruvidScoreCounter::kSuperScoreBoard, -1.0f);
    const OnlineID me(std::int64_t{1});
    PPtr<PlatformLib::ScoreboardCache> cache(
        new PlatformLib::ScoreboardCache(1 + static_cast<std::int32_t>(friends.size()), 0));
    cache->Create(cache->GetTotal(), cache->GetTotal());
    cache->SetEntry(0, me, 1, Jy::PureString("Me"), mine);
    std::int32_t i = 1;
    for (std::int64_t score : friends)
      cache->SetEntry(i, OnlineID(std::int64_t{100 + i}), i + 1, Jy::PureString("F"), score), ++i;
    node->mData = new Holder::FriendLBData(cZaruvidScoreCounter::kSuperScoreBoard);
    node->mData->Update(*cache, me, true);
    return node;
  }
};

TEST_F(ScoreCounter, OnlyABetterGameOfModeZeroBecomesTheBest) {
  struct Case {
    std::int64_t best;
    std::int64_t game;
    std::int32_t mode;
    std::int64_t after;
    bool newBest;
  };
  // Only mode 0 with a strictly higher game raises the best; a negative mode such as -3 counts
  // like mode 0, while modes 1 and 2 keep the old best even against 9000.
  const Case cases[] = {{5000, 4000, 0, 5000, false}, {5000, 5000, 0, 5000, false},
                        {5000, 6000, 0, 6000, true},  {5000, 6000, 1, 5000, false},
                        {5000, 6000, -3, 6000, true}, {5000, 9000, 2, 5000, false}};
  for (const Case& c : cases) {
    Table(7, c.best, 1);
    cZaruvidScoreCounter counter;
    counter.Init(7, c.game, c.mode);
    EXPECT_EQ(userProfile.tableNodeAlt(7)->bestScore, c.after) << c.game << " mode " << c.mode;
    EXPECT_EQ(counter.newBest, c.newBest) << c.game << " mode " << c.mode;
    EXPECT_EQ(counter.previousBest, c.best);
    EXPECT_GE(counter.mode, 0);
    EXPECT_TRUE(counter.computed);
  }
}

TEST_F(ScoreCounter, TheSuperScoreWeighsEveryTablesBest) {
  Table(3, 2000000, 2);
  Table(5, 1000000, 1);
  cZaruvidScoreCounter counter;
  counter.Init(5, 1500000, 0);
  // Worked: weightedSum holds the other table, 2,000,000 x 2 = 4,000,000; the played table's new
  // best adds 1,500,000 x 1 for 5,500,000; the public score drops the remainder below a million,
  // so 5,500,000 and 5,000,000 both give 5.
  EXPECT_EQ(counter.newSuperScoreNative, 5500000);
  EXPECT_EQ(counter.newSuperScorePublic, 5);
  EXPECT_EQ(counter.oldSuperScorePublic, 5);  // 4,000,000 + 1,000,000
  EXPECT_EQ(counter.totalWeight, 3);
  EXPECT_EQ(counter.weightedSum, 4000000);
  EXPECT_FALSE(counter.combinedValid) << "no friends' list yet";
}

TEST_F(ScoreCounter, TheCombinedScoreAddsTheFriendsSuperScores) {
  Table(3, 2000000, 2);
  Table(5, 1000000, 1);
  PPtr<Holder::FriendLBNode> list = SuperScoreList(4, {3, 9});
  cZaruvidScoreCounter counter;
  counter.Init(5, 1500000, 0);
  EXPECT_EQ(counter.ownSuperScoreOnBoard, 4);
  ASSERT_TRUE(counter.combinedValid);
  EXPECT_EQ(counter.friendsSuperScores, 12);
  // Friends 3 + 9 = 12 plus the player's new public 5, times 3, gives 51; the player's own row, 4,
  // is read separately and not added.
  EXPECT_EQ(counter.combinedFriendsScore, (12 + 5) * 3);
  counter.ValidateWizardScore();
  EXPECT_EQ(counter.combinedFriendsScore, (12 + 5) * 3) << "asking again counts the friends once";
}

TEST_F(ScoreCounter, HugeScoresSaturateInsteadOfOverflowing) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  Table(3, kMax / 2, 200);
  Table(4, kMax / 3, 100);
  Table(5, 0, 255);
  cZaruvidScoreCounter counter;
  counter.Init(5, kMax, 0);
  // kMax / 2 x 200 alone overflows, so the sum clamps at kMax, as does the combined score with two
  // kMax friends.
  EXPECT_EQ(counter.weightedSum, kMax);
  EXPECT_EQ(counter.newSuperScoreNative, kMax);
  EXPECT_EQ(counter.totalWeight, 555) << "the weights add up beyond 8 bits";
  PPtr<Holder::FriendLBNode> list = SuperScoreList(1, {kMax, kMax});
  counter.ValidateWizardScore();
  EXPECT_EQ(counter.combinedFriendsScore, kMax);
}

}  // namespace
