// The result screen's friends list on the friends leaderboard cache: where
// the player's new score places them among the visible rows, the climb to
// the new place through the count-up, and a board without data.
#include "menu/result/SingleResultLBDesc.h"

#include <gtest/gtest.h>

#include <vector>

#include "content/FriendsLeaderboard.h"
#include "content/UserProfile.h"
#include "menu/result/ResultEventHandler.h"
#include "online/OnlinePlayer.h"
#include "online/ScoreboardCache.h"
#include "tests/menu/result/ResultTestSupport.h"

namespace {

using Holder = FriendsLBInfoHolder;
using PlatformLib::OnlineID;
using PlatformLib::PPtr;

// kMe equals the id 1 that ResultTest::Player reports for the signed-in user, so an entry with kMe
// is the player's own row.
constexpr std::int32_t kBoard = 4242;
constexpr std::int64_t kMe = 1;

// Place changes are driven without any sound.
class SilentEvents : public cResultEventHandler {
 protected:
  void PlaySound(Sfx) override {}
};

class ResultFriends : public ::testing::Test {
 protected:
  // The list gets 8 visible rows without a movie, and the top 2 rows are always kept.
  void SetUp() override {
    previous = cOnlinePlayer::Install(&player);
    userProfile.ResetToDefault();
    holder = Holder::Get();
    rows = Jy::SharedPointer<SingleResultLBDesc>(new SingleResultLBDesc);
    rows->SetVisibleRowsWithoutMovie(8);
    rows->mTopCount = 2;
  }
  void TearDown() override {
    // The friends cache is a shared instance, so it is emptied and unregistered here, and the next
    // test starts without any board.
    holder->Reset();
    holder->Shutdown_AtExit();
    holder->Unregister();
    userProfile.ResetToDefault();
    cOnlinePlayer::Install(previous);
  }

  void Board(std::int32_t board, const std::vector<std::pair<std::int64_t, std::int64_t>>& friends,
             std::int32_t firstRank = 1) {
    ResultTest::FillBoard(board, friends, player, firstRank);
  }
  // Ranks and Ids read the rows in display order.
  std::vector<std::int32_t> Ranks() const {
    std::vector<std::int32_t> out;
    for (std::int32_t i = 0; i < rows->GetCount(); ++i) out.push_back(rows->GetEntry(i).rank);
    return out;
  }
  std::vector<std::int64_t> Ids() const {
    std::vector<std::int64_t> out;
    for (std::int32_t i = 0; i < rows->GetCount(); ++i) out.push_back(rows->GetEntry(i).onlineId.id);
    return out;
  }

  ResultTest::Player player;
  cOnlinePlayer* previous = nullptr;
  Holder* holder = nullptr;
  Jy::SharedPointer<SingleResultLBDesc> rows;
};

// Old score 0 means no earlier entry. 500 is below 700, so the player is appended at rank 4 on row
// 3. Four rows fit within eight, so no divider is needed.
TEST_F(ResultFriends, APlayerNotOnTheBoardComesAfterTheFriendsWithTheNextRankAndNoClimb) {
  Board(kBoard, {{10, 900}, {11, 800}, {12, 700}});
  ASSERT_TRUE(rows->CheckLB(kBoard, 0, 500));
  EXPECT_FALSE(rows->IsPlaceChangePending());
  EXPECT_FALSE(rows->IsDividerShown());
  EXPECT_EQ(Ids(), (std::vector<std::int64_t>{10, 11, 12, kMe}));
  EXPECT_EQ(Ranks(), (std::vector<std::int32_t>{1, 2, 3, 4}));
  EXPECT_EQ(rows->GetEntry(3).score, 500);
  EXPECT_EQ(rows->GetHighlightedRow(), 3);
  EXPECT_EQ(rows->GetScoreboard(), kBoard);
}

TEST_F(ResultFriends, FifthToSecondShowsTheNewRanksAtOnceAndSlidesThePlayerUpThreeRows) {
  Board(kBoard, {{10, 1000}, {11, 900}, {12, 800}, {13, 700}, {kMe, 600}});
  // Moving from 600 to 950 passes 900, 800 and 700, giving place 2. Until the change is committed,
  // the rows keep their old order with ranks already updated: the three friends passed move down
  // to 3, 4 and 5.
  ASSERT_TRUE(rows->CheckLB(kBoard, 600, 950));
  ASSERT_TRUE(rows->IsPlaceChangePending());
  EXPECT_EQ(Ids(), (std::vector<std::int64_t>{10, 11, 12, 13, kMe})) << "the old order";
  EXPECT_EQ(Ranks(), (std::vector<std::int32_t>{1, 3, 4, 5, 2}));
  EXPECT_EQ(rows->GetEntry(4).score, 950);
  EXPECT_EQ(rows->GetPlayerRow(), 4);
  EXPECT_EQ(rows->GetTargetRow(), 1);

  SilentEvents events;
  ASSERT_TRUE(events.AddPlaceChangeEvent(rows, nullptr));
  events.StartProcessing();
  // Frames 1 to kPlaceChangeFrames - 1 leave the change pending. The next frame commits it and
  // bumps dataVersion so the shown rows are rebuilt.
  for (int frame = 1; frame < cResultEventHandler::kPlaceChangeFrames; ++frame) {
    events.ProcessEvents();
    ASSERT_TRUE(rows->IsPlaceChangePending()) << "frame " << frame;
  }
  const std::int32_t version = rows->dataVersion;
  events.ProcessEvents();
  EXPECT_FALSE(rows->IsPlaceChangePending()) << "committed on the sixtieth frame";
  EXPECT_GT(rows->dataVersion, version);
  EXPECT_EQ(Ids(), (std::vector<std::int64_t>{10, kMe, 11, 12, 13}));
  EXPECT_EQ(Ranks(), (std::vector<std::int32_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(rows->GetHighlightedRow(), 1);
  EXPECT_EQ(events.GetIndex(), 1);
}

TEST_F(ResultFriends, ANewPlaceBeyondTheRowsShowsTheTopTheDividerAndAWindowAroundThePlayer) {
  std::vector<std::pair<std::int64_t, std::int64_t>> friends;
  // The friends score 2000 down to 600 in steps of 100, at ranks 1 to 15, and the player is at 16
  // with 300.
  for (std::int64_t i = 0; i < 15; ++i) friends.emplace_back(100 + i, 2000 - 100 * i);
  friends.emplace_back(kMe, 300);
  Board(kBoard, friends);
  // Ten friends score above 1050 (2000 down to 1100), so the new place is 11. The player's row
  // stays last, row 7, until it slides to row 4.
  ASSERT_TRUE(rows->CheckLB(kBoard, 300, 1050));
  EXPECT_TRUE(rows->IsPlaceChangePending());
  EXPECT_TRUE(rows->IsDividerShown());
  // Top two, the two before the new place, the three after it, the player.
  EXPECT_EQ(Ranks(), (std::vector<std::int32_t>{1, 2, 9, 10, 12, 13, 14, 11}));
  EXPECT_EQ(rows->GetPlayerRow(), 7);
  EXPECT_EQ(rows->GetTargetRow(), 4);
  rows->FinishPlaceChange();
  EXPECT_EQ(Ranks(), (std::vector<std::int32_t>{1, 2, 9, 10, 11, 12, 13, 14}));
  EXPECT_EQ(rows->GetEntry(4).onlineId.id, kMe);
}

TEST_F(ResultFriends, ALowPlayerWithoutAClimbKeepsTheTopAndAWindowFromTheOldPlace) {
  std::vector<std::pair<std::int64_t, std::int64_t>> friends;
  for (std::int64_t i = 0; i < 15; ++i) friends.emplace_back(100 + i, 2000 - 100 * i);
  friends.emplace_back(kMe, 300);
  Board(kBoard, friends);
  // 250 is below the kept best of 300, so the rank stays 16. The window starts at rank 14, and the
  // player's row is the third in it.
  ASSERT_TRUE(rows->CheckLB(kBoard, 300, 250));
  EXPECT_FALSE(rows->IsPlaceChangePending());
  EXPECT_TRUE(rows->IsDividerShown());
  ASSERT_GE(rows->GetCount(), 5);
  EXPECT_EQ(rows->GetEntry(0).rank, 1);
  EXPECT_EQ(rows->GetEntry(2).rank, 14) << "from two before the player";
  EXPECT_EQ(rows->GetEntry(4).onlineId.id, kMe);
  EXPECT_EQ(rows->GetEntry(4).score, 300) << "a lower game keeps the best";
}

// The list tells where the player stands among friends: a server board
// with fifty players above the friends sends them ranked from 51, and they
// show from 1, as the board as it stands and after a game alike.
TEST_F(ResultFriends, FriendsShowTheirPlaceAmongFriendsWhateverRanksTheServerSent) {
  struct Case {
    const char* name;
    std::int64_t oldScore, newScore;  // -1: the board as it stands
    std::vector<std::int64_t> ids;
    std::vector<std::int32_t> ranks;
  };
  // Friend 10 is above the player and friend 11 below. Beating 900 puts the player first, but
  // until the commit the rows keep the old order and only the ranks change.
  const Case cases[] = {
      {"as it stands", -1, -1, {10, kMe, 11}, {1, 2, 3}},
      {"a game that climbs nothing", 750, 500, {10, kMe, 11}, {1, 2, 3}},
      {"a game that climbs to the top", 750, 950, {10, kMe, 11}, {2, 1, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board(kBoard, {{10, 900}, {kMe, 750}, {11, 700}}, 51);
    // The same list object serves every case, so it is cleared and the board is refilled each
    // time.
    rows->Clear();
    if (c.oldScore < 0)
      rows->SetScoreboard(kBoard);
    else
      ASSERT_TRUE(rows->CheckLB(kBoard, c.oldScore, c.newScore));
    EXPECT_EQ(Ids(), c.ids);
    EXPECT_EQ(Ranks(), c.ranks);
  }
}

TEST_F(ResultFriends, ABoardWithoutCachedDataLeavesTheListEmpty) {
  // No board was filled, so both calls leave the list empty and keep the board as -1.
  EXPECT_FALSE(rows->CheckLB(kBoard, 100, 200));
  EXPECT_EQ(rows->GetCount(), 0);
  EXPECT_EQ(rows->GetScoreboard(), -1);
  rows->SetScoreboard(kBoard);
  EXPECT_EQ(rows->GetCount(), 0);
  EXPECT_EQ(rows->GetScoreboard(), -1);
}

TEST_F(ResultFriends, TheBoardAsItStandsKeepsTheTopAndTheWindowAroundAPlayerBelowTheRows) {
  std::vector<std::pair<std::int64_t, std::int64_t>> friends;
  // Twelve friends hold ranks 1 to 12. The player is at index 12 with 500, and friend 200 follows
  // with 0.
  for (std::int64_t i = 0; i < 12; ++i) friends.emplace_back(100 + i, 2000 - 100 * i);
  friends.emplace_back(kMe, 500);
  friends.emplace_back(200, 0);
  Board(kBoard, friends);
  rows->SetScoreboard(kBoard);
  // Top two, then from the player's index (12) less (8 - 2 - 1) / 2 on,
  // stopping at the score of 0.
  EXPECT_EQ(Ranks(), (std::vector<std::int32_t>{1, 2, 11, 12, 13}));
  EXPECT_EQ(rows->GetHighlightedRow(), 4);
  EXPECT_FALSE(rows->IsPlaceChangePending());
}

TEST_F(ResultFriends, AFullListTakesNoMoreEntries) {
  FriendsLBInfoHolder::sFriendLBEntry entry;
  for (std::int32_t i = 0; i < SingleResultLBDesc::kMaxEntries; ++i)
    ASSERT_TRUE(rows->AddEntry(entry, i + 1));
  EXPECT_FALSE(rows->AddEntry(entry, 99));
  EXPECT_EQ(rows->GetCount(), SingleResultLBDesc::kMaxEntries);
}

}  // namespace
