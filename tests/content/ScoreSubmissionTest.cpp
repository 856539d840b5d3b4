// The queued scores go to the platform's boards and show in the friends'
// lists at once.

#include "content/ScoreSubmission.h"

#include "content/FinishSingleGame.h"
#include "content/TableInfoHolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/FriendsLeaderboard.h"
#include "content/UserProfile.h"
#include "jy/core/EngineClock.h"
#include "platformlib/process/ProcessManager.h"
#include "tests/support/ScriptedPlayerAccount.h"

namespace {

using PlatformLib::PPtr;
using Holder = FriendsLBInfoHolder;

Jy::String identifier(std::int64_t board) {
  Jy::String text;
  const long long number = board;
  return text.format("LB_%n", number);
}

class ScoreSubmission : public ::testing::Test {
 protected:
  void SetUp() override {
    previousHooks = SetPlatformLeaderboardHooks({&identifier, nullptr, nullptr, nullptr});
    account.deliverAtOnce = true;
    userProfile.ResetToDefault();
    Frames(2);
  }
  void TearDown() override {
    userProfile.ResetToDefault();
    PPtr<Holder> holder = Holder::Get();
    holder->Reset();
    holder->Shutdown_AtExit();
    holder->Unregister();
    SetPlatformLeaderboardHooks(previousHooks);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      clock.advanceMilliseconds(16);
      PlatformLib::gProcessManager.Update();
    }
  }
  std::uint32_t Flags(std::int32_t key) const {
    const std::int32_t index = userProfile.FindEntry(key);
    return index < 0 ? 0u : userProfile.entries[index].flags;
  }

  Jy::ScopedVirtualClock clock;
  AppTest::ScriptedPlayerAccount account;
  Host::ScopedPlayerAccount installed{account};
  PlatformLeaderboardHooks previousHooks;
};

TEST_F(ScoreSubmission, PlatformScoresAreReportedSettledAndShownInTheFriendsList) {
  // The friends' list of board 260 is cached (once its holder runs).
  PPtr<Holder::FriendLBNode> node = Holder::Get()->GetLBData(260, -1.0f);
  Frames(2);
  node->mData = new Holder::FriendLBData(260);
  userProfile.AddEntry(260, 5000, nullptr, ScoreListHandler::kNoValue);
  userProfile.AddEntry(978836, 0, nullptr, ScoreListHandler::kNoValue);
  userProfile.AddEntry(-30, 700, nullptr, ScoreListHandler::kNoValue);
  PPtr<cMobileSubmitScoreProcess> submit(new cMobileSubmitScoreProcess);
  Frames(12);
  EXPECT_EQ(submit->GetState(), PlatformLib::eProcessState::Finished);
  ASSERT_EQ(account.scoreReports.size(), 1u) << "no super score of 0 and no game-server board";
  EXPECT_EQ(account.scoreReports[0].scores[0].category, "LB_260");
  EXPECT_EQ(account.scoreReports[0].scores[0].value, 5000);
  EXPECT_EQ(submit->GetSubmitted(), 2) << "the super score of 0 needs no report";
  // The platform's bit is done; the game server's stays for its own process.
  EXPECT_EQ(Flags(260), cMobileSubmitScoreProcess::kServerBit);
  EXPECT_EQ(Flags(978836), cMobileSubmitScoreProcess::kServerBit);
  EXPECT_EQ(Flags(-30), ScoreListHandler::kNewEntryFlags);
  ASSERT_EQ(node->mData->GetLocalIndex(), 0);
  EXPECT_EQ(node->mData->GetEntry(0).score, 5000);
}

TEST_F(ScoreSubmission, AFailedReportKeepsTheEntryQueued) {
  account.reportError = Host::AccountError::withDescription("offline");
  userProfile.AddEntry(260, 5000, nullptr, ScoreListHandler::kNoValue);
  PPtr<cMobileSubmitScoreProcess> submit(new cMobileSubmitScoreProcess);
  Frames(8);
  EXPECT_EQ(submit->GetState(), PlatformLib::eProcessState::Finished);
  EXPECT_EQ(account.scoreReports.size(), 1u);
  EXPECT_EQ(submit->GetSubmitted(), 0);
  EXPECT_EQ(Flags(260), ScoreListHandler::kNewEntryFlags);
}

}  // namespace

namespace {

TEST_F(ScoreSubmission, AFinishedGameQueuesItsScoresAndSendsThem) {
  cTableInfoBase& table = gTableInfoHolder.GetCreateTableInfo(5);
  table.leaderboardIdAllTime = 260;
  userProfile.tablesSection().ResetToDefault();
  userProfile.tableNodeAlt(3)->bestScore = 2000000;
  userProfile.tableNodeAlt(3)->weight = 2;
  struct Case {
    bool counts;
    std::size_t reports;
    std::int64_t best;
  };
  const Case cases[] = {{false, 0, 0}, {true, 2, 1500000}};
  for (const Case& c : cases) {
    account.scoreReports.clear();
    PPtr<cZaruvidFinishSingleGameProcess> finish =
        cZaruvidFinishSingleGameProcess::Create(5, 1500000, ScoreListHandler::kNoValue, c.counts);
    Frames(16);
    EXPECT_EQ(finish->GetState(), PlatformLib::eProcessState::Finished) << c.counts;
    EXPECT_EQ(userProfile.tableNodeAlt(5)->bestScore, c.best) << c.counts;
    ASSERT_EQ(account.scoreReports.size(), c.reports) << c.counts;
    if (c.reports == 0) continue;
    EXPECT_EQ(account.scoreReports[0].scores[0].category, "LB_260");
    EXPECT_EQ(account.scoreReports[1].scores[0].category, "LB_978836");
    EXPECT_EQ(account.scoreReports[1].scores[0].value, 5) << "5,500,000 native";
    EXPECT_EQ(finish->GetScoreCounter().newSuperScoreNative, 5500000);
    EXPECT_EQ(Flags(260), cMobileSubmitScoreProcess::kServerBit);
  }
  gTableInfoHolder.Destroy();
  userProfile.tablesSection().ResetToDefault();
}

}  // namespace
