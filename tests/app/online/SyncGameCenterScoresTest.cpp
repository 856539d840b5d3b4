/*
 * Tests the process that copies the player's leaderboard scores to the game server, driven frame
 * by frame on a virtual clock against a scripted, signed-in player account. TearDown forgets the
 * process and pumps the process manager, because Get() hands back one process per run and would
 * otherwise carry into the next test. The tests pin the extra bytes sent with the last board,
 * check that a zero score sends nothing and the process finishes once per run, and check that a
 * failed lookup is retried on the same board after a thirty-second pause.
 */
#include "app/online/SyncGameCenterScores.h"

#include <gtest/gtest.h>

#include <vector>

#include "jy/core/EngineClock.h"
#include "platformlib/process/ProcessManager.h"
#include "tests/app/online/InternetSupport.h"
#include "tests/support/FakePlatformServices.h"
#include "tests/support/ScriptedPlayerAccount.h"

namespace {

class SyncScoresTest : public ::testing::Test {
 protected:
  void SetUp() override {
    account.deliverAtOnce = true;
    account.authenticated = true;
    account.id = "G:7";
  }
  void TearDown() override {
    // Get() returns the same process for the whole run, so it is forgotten here and the manager
    // updated several times so each test starts without it.
    cJXSyncGameCenterToGameServerProcess::Forget();
    for (int i = 0; i < 5; ++i) PlatformLib::gProcessManager.Update();
  }
  void frames(int n) { AppOnlineTest::Frames(clock, n); }

  AppTest::FakePlatformServices services;
  AppTest::ScriptedPlayerAccount account;
  Host::ScopedPlayerAccount installed{account};
  Jy::ScopedVirtualClock clock;
};

TEST(SyncScores, TheExtraBytesOfTheLastBoard) {
  const PlatformLib::PPtr<PlatformLib::DataBuffer> data =
      cJXSyncGameCenterToGameServerProcess::MakeExtraData();
  ASSERT_EQ(data->GetLength(), 12);
  const std::vector<std::uint8_t> bytes(data->GetData(), data->GetData() + 12);
  EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0x01, 0, 0x01, 0, 0x06, 0, 0x32, 0, 0, 0, 0, 0}));
}

TEST_F(SyncScoresTest, AScoreOfZeroIsSkippedOnEveryBoardAndTheSyncEndsOnce) {
  // The local player G:7 scores 0 while the friend G:9 scores 800; the test expects no score
  // transaction at all.
  account.boardScores = {{"G:9", "JX_LB_260", 800, 1, 0}, {"G:7", "JX_LB_260", 0, 2, 0}};
  PlatformLib::PPtr<cJXSyncGameCenterToGameServerProcess> sync(cJXSyncGameCenterToGameServerProcess::Get());
  const std::vector<std::int32_t> boards(sync->GetBoards().items,
                                         sync->GetBoards().items + sync->GetBoards().count);
  // Boards are visited in this order, so the fourth query, for -260, is the one checked against
  // the category JX_LB_260 below.
  EXPECT_EQ(boards, (std::vector<std::int32_t>{-26, -28, -30, -260}));
  frames(12);
  EXPECT_EQ(sync->GetState(), PlatformLib::eProcessState::Finished);
  EXPECT_EQ(sync->GetScoreTransaction(), nullptr) << "nothing sent";
  // One query per board, four in all; the first is checked for friends only, all time and a range
  // of 100 entries.
  ASSERT_EQ(account.scoreQueries.size(), 4u);
  EXPECT_EQ(account.scoreQueries[0].playerScope, Host::AccountPlayerScope::friendsOnly);
  EXPECT_EQ(account.scoreQueries[0].timeScope, Host::AccountTimeScope::allTime);
  EXPECT_EQ(account.scoreQueries[0].rangeLength, 100);
  EXPECT_EQ(account.scoreQueries[3].category, "JX_LB_260");
  // A second Get() after the finish returns the same object instead of starting another sync.
  EXPECT_EQ(cJXSyncGameCenterToGameServerProcess::Get(), sync.Get()) << "once per run";
}

TEST_F(SyncScoresTest, AFailedLookupIsTriedAgainForTheSameBoardAfterThirtySeconds) {
  account.scoresError = Host::AccountError::withDescription("offline");
  PlatformLib::PPtr<cJXSyncGameCenterToGameServerProcess> sync(cJXSyncGameCenterToGameServerProcess::Get());
  // After three frames the failed lookup has put the process in Wait with exactly one query made.
  frames(3);
  EXPECT_EQ(sync->GetStep(), cJXSyncGameCenterToGameServerProcess::Wait);
  EXPECT_EQ(account.scoreQueries.size(), 1u);
  frames(1000);  // 16 s
  EXPECT_EQ(account.scoreQueries.size(), 1u);
  // About 32 s after the failure the second query is made, and the board index is still 0, so the
  // failed board is retried rather than skipped.
  frames(1000);  // past 30 s
  EXPECT_EQ(account.scoreQueries.size(), 2u);
  EXPECT_EQ(sync->GetBoardIndex(), 0);
  // The score arrives, but without a sign-in the server takes nothing: the
  // same board again after the pause.
  account.scoresError = Host::AccountError::none();
  account.boardScores = {{"G:7", "JX_LB_226", 4200, 1, 0}};
  // At about 16 ms a frame, 1900 frames is a little over 30 s, enough for one more pause to pass
  // and the same board to be queried again.
  frames(1900);
  EXPECT_GE(account.scoreQueries.size(), 3u);
  EXPECT_EQ(sync->GetBoardIndex(), 0);
}

}  // namespace
