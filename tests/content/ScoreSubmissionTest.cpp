// The road of a score: the end of a game queues it in the profile, the
// submission sends the queue to the game server's boards (the local server)
// and the platform's (the scripted player account), and clears what went
// through.

#include "content/ScoreSubmission.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/FinishSingleGame.h"
#include "content/FriendsLeaderboard.h"
#include "content/GameConfig.h"
#include "content/TableInfoHolder.h"
#include "content/UserProfile.h"
#include "content/UserProfileHandler.h"
#include "online/FootballMetaGameProcesses.h"
#include "online/InternetCheckProcess.h"
#include "online/ScoreboardTransactions.h"
#include "online/VELMORGameServer.h"
#include "platformlib/process/ProcessManager.h"
#include "tests/online/GameServerTestSupport.h"
#include "tests/online/ScoreboardTestSupport.h"
#include "tests/support/ScriptedPlayerAccount.h"

namespace {

using namespace GameServerTest;
using PlatformLib::eProcessState;
using PlatformLib::OnlineID;
using Holder = FriendsLBInfoHolder;
using State = PlatformLib::eGameServerConnectionState;

// The platform board-name hook: the board number formatted after LB_.
Jy::String identifier(std::int64_t board) {
  Jy::String text;
  const long long number = board;
  return text.format("LB_%n", number);
}

class ScoreRoad : public ConnectionFixture {
 protected:
  void SetUp() override {
    ConnectionFixture::SetUp();
    // Installs the board-name hook for these tests; the previous hooks are put back last in
    // TearDown.
    previousHooks = SetPlatformLeaderboardHooks({&identifier, nullptr, nullptr, nullptr});
    // The scripted account answers each score report at once unless a test turns this off to hold
    // reports.
    account.deliverAtOnce = true;
    userProfile.ResetToDefault();
    userProfile.tablesSection().ResetToDefault();
    std::string error;
    // The scoreboard server's time comes from serverNow.
    GameServerTest::ScoreboardLoopback started =
        StartScoreboardServer([this] { return serverNow.load(); }, error);
    ASSERT_NE(started.server, nullptr) << error;
    server = std::move(started.server);
    users = started.users;
    boards = started.boards;
    gVELMORGameServer.Init();
  }
  void TearDown() override {
    // The internet check lives for the program once made (a football game
    // asks it, and so may an earlier test): the fixture's teardown takes it
    // out of the manager, and later tests must find it running again.
    cLOMInternetCheckProcess* check = cLOMInternetCheckProcess::Find();
    // Whether the internet check is running must be read before the fixture's teardown takes it
    // out of the manager.
    const bool checkRuns = check != nullptr && (PlatformLib::gProcessManager.IsActive(check) ||
                                                PlatformLib::gProcessManager.IsPending(check));
    gVELMORGameServer.Destroy();
    // The connection is disconnected and brought to idle before it is cancelled and pumped until
    // Finished.
    Game().Disconnect(false);
    PumpGame([&] { return Game().GetInternalState() == eInternalConnectionState::Idle; });
    Game().Cancel();
    EXPECT_TRUE(PumpUntil([&] { return Game().Process::GetState() == eProcessState::Finished; }));
    cZaruvidSocketServer::Get()->Reset();
    userProfile.ResetToDefault();
    userProfile.tablesSection().ResetToDefault();
    gTableInfoHolder.Destroy();
    gGameConfig.footballMetaGame.teams.resize(0);
    PPtr<Holder> holder = Holder::Get();
    holder->Reset();
    holder->Shutdown_AtExit();
    holder->Unregister();
    ConnectionFixture::TearDown();
    // Last: the fixture's teardown runs the processes still pending once,
    // and a submission among them asks the boards' identifiers.
    SetPlatformLeaderboardHooks(previousHooks);
    // The profile's save service (the end of a game asks it to write) lives
    // for the program: the fixture took it out of the manager, later tests
    // find it again.
    PlatformLib::Singleton<cUserProfileHandler>::Get()->Register();
    if (checkRuns) check->Register();
  }
  static PlatformLib::GameServerConnection& Game() { return PlatformLib::GameServer::Get()->GetConnection(); }
  // Pumps the connection and its transaction manager until condition holds, moving time 10 ms per
  // step by default.
  bool PumpGame(const std::function<bool()>& condition, std::int64_t stepMs = 10) {
    return PumpWithTime(Game(), PlatformLib::GameServer::Get()->GetTransactionManager().Get(), condition,
                        stepMs);
  }
  void SignIn() {
    Game().Connect(GuestParams());
    ASSERT_TRUE(PumpGame([&] { return Game().GetState() == State::SignedIn; })) << Dump();
  }
  bool Ended(const PlatformLib::Process& process) {
    return PumpGame([&] { return process.GetState() == eProcessState::Finished; });
  }
  std::uint32_t Flags(std::int32_t key) const {
    // A key with no entry reads as no flags.
    const std::int32_t index = userProfile.FindEntry(key);
    return index < 0 ? 0u : userProfile.entries[index].flags;
  }
  void Queue(std::int32_t board, std::int64_t score) {
    // Queues score under board with no extra data for every score group.
    userProfile.AddEntry(board, score, nullptr, PlatformLib::kAllScoreGroups);
  }
  void FailServerScores() {
    LocalServer::Scenario scenario;
    // The server answers transactions of service 'S' with result 6, which the submission meets as
    // a failed server side.
    scenario.transactions.services['S'].result = 6;
    server->SetScenario(scenario);
  }

  AppTest::ScriptedPlayerAccount account;
  Host::ScopedPlayerAccount installed{account};
  PlatformLeaderboardHooks previousHooks;
  LocalServer::ScoreboardService* boards = nullptr;
};

TEST_F(ScoreRoad, EachEntryGoesWhereItsBitsAndBoardSay) {
  struct Case {
    const char* what;
    std::int32_t board;
    bool failServer;
    std::size_t platformReports;
    std::size_t serverRows;
    std::uint32_t bitsLeft;
  };
  // A negative board is a server board numbered by its absolute value and is also reported to the
  // platform; a positive one goes to the platform only. When the server fails, 0x01 is what
  // remains on the entry.
  const Case cases[] = {
      {"a server board: both submissions", -30, false, 1, 1, 0},
      {"a server board whose server side fails", -31, true, 1, 0, 0x01},
      {"a platform board: only the platform", 260, false, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SignIn();
    account.scoreReports.clear();
    if (c.failServer) FailServerScores();
    Queue(c.board, 5000);
    PPtr<cSubmitScoreProcess> submit = cSubmitScoreProcess::Create();
    ASSERT_TRUE(Ended(*submit)) << c.what << Dump();
    EXPECT_EQ(account.scoreReports.size(), c.platformReports) << c.what;
    const auto rows = boards->GetBoard(static_cast<std::uint32_t>(c.board < 0 ? -c.board : c.board));
    EXPECT_EQ(rows.size(), c.serverRows) << c.what;
    if (!rows.empty()) {
      EXPECT_EQ(rows[0].score, 5000u) << c.what;
    }
    EXPECT_EQ(Flags(c.board), c.bitsLeft) << c.what;
    // The next case starts from nothing.
    server->SetScenario(LocalServer::Scenario());
    userProfile.ResetToDefault();
    Game().Disconnect(false);
    PumpGame([&] { return Game().GetInternalState() == eInternalConnectionState::Idle; });
  }
}

// The first report is held; 9000 queued for the same board while it is in flight must survive the
// delivery of the 5000 report.
TEST_F(ScoreRoad, AScoreRaisedWhileItWasSentStaysPending) {
  SignIn();
  account.deliverAtOnce = false;
  Queue(-30, 5000);
  PPtr<cSubmitScoreProcess> submit = cSubmitScoreProcess::Create();
  ASSERT_TRUE(PumpGame([&] { return account.scoreReports.size() == 1; })) << Dump();
  Queue(-30, 9000);
  account.deliverPending();
  ASSERT_TRUE(Ended(*submit)) << Dump();
  // The board keeps one entry, now holding 9000 with all its new-entry flags.
  ASSERT_EQ(userProfile.FindEntry(-30), 0);
  EXPECT_EQ(userProfile.entries[0].score, 9000);
  EXPECT_EQ(Flags(-30), ScoreListHandler::kNewEntryFlags);
}

TEST_F(ScoreRoad, NotSignedInTheServerBitStays) {
  // Without sign-in the submission still finishes; for the super-score key 978836 a score of 0
  // removes the entry instead of reporting it.
  Queue(-30, 5000);
  Queue(978836, 0);
  PPtr<cSubmitScoreProcess> submit = cSubmitScoreProcess::Create();
  ASSERT_TRUE(PumpUntil([&] { return submit->GetState() == eProcessState::Finished; }));
  EXPECT_EQ(Flags(-30), 0x01u);
  EXPECT_EQ(userProfile.FindEntry(978836), -1) << "a super score of 0 needs no report";
}

// ----------------------------------------------------------------------- the end of a game

class GameEnd : public ScoreRoad {
 protected:
  void SetUp() override {
    ScoreRoad::SetUp();
    // Table 5 has board -260 and weight 1; table 3 adds 2,000,000 at weight 2 to every super
    // score.
    cTableInfoBase& table = gTableInfoHolder.GetCreateTableInfo(5);
    table.leaderboardIdAllTime = -260;
    userProfile.tableNodeAlt(3)->bestScore = 2000000;
    userProfile.tableNodeAlt(3)->weight = 2;
    userProfile.tableNodeAlt(5)->weight = 1;
  }
  // The friends' pro-score list, which the team score needs.
  void ProScoreFriends() {
    // Two rows: the player with score 1 and one friend with 40.
    PPtr<Holder::FriendLBNode> node = Holder::Get()->GetLBData(cZaruvidScoreCounter::kSuperScoreBoard, -1.0f);
    const OnlineID me(std::int64_t{1});
    PPtr<PlatformLib::ScoreboardCache> cache(new PlatformLib::ScoreboardCache(2, 2));
    cache->SetEntry(0, me, 1, Jy::PureString("Me"), 1);
    cache->SetEntry(1, OnlineID(std::int64_t{2}), 2, Jy::PureString("F"), 40);
    node->mData = new Holder::FriendLBData(cZaruvidScoreCounter::kSuperScoreBoard);
    node->mData->Update(*cache, me, true);
  }
};

TEST_F(GameEnd, ANewBestQueuesTheTableTheProAndTheTeamScoreAndStartsTheSubmission) {
  ProScoreFriends();
  // Reports are held so the submission the game end starts is still running when the test checks
  // it; it is cancelled at the end.
  account.deliverAtOnce = false;
  PPtr<cZaruvidFinishSingleGameProcess> finish =
      cZaruvidFinishSingleGameProcess::Create(5, 1500000, 0, false);
  ASSERT_TRUE(PumpUntil([&] { return finish->GetState() == eProcessState::Finished; }));
  // Three entries in order: the table's board -260 with the game score, the super-score key 978836
  // with 5, and 978876 with the friend's 40 plus the new 5, times 3, which is 135.
  ASSERT_EQ(userProfile.entries.count, 3);
  EXPECT_EQ(userProfile.entries[0].key, -260);
  EXPECT_EQ(userProfile.entries[0].score, 1500000);
  EXPECT_EQ(userProfile.entries[1].key, 978836);
  EXPECT_EQ(userProfile.entries[1].score, 5) << "(2,000,000 x 2 + 1,500,000) / 1,000,000";
  EXPECT_EQ(userProfile.entries[2].key, 978876);
  EXPECT_EQ(userProfile.entries[2].score, (40 + 5) * 3);
  for (std::int32_t i = 0; i < 3; ++i) {
    // Every queued entry gets flags 0x11 and all score groups.
    EXPECT_EQ(userProfile.entries[i].flags, 0x11u);
    EXPECT_EQ(userProfile.entries[i].value, PlatformLib::kAllScoreGroups);
  }
  ASSERT_FALSE(finish->GetSubmitScoreProcess().IsNull());
  EXPECT_NE(finish->GetSubmitScoreProcess()->GetState(), eProcessState::Finished) << "still sending";
  finish->GetSubmitScoreProcess()->Cancel();
}

TEST_F(GameEnd, ALowerScoreAddsNothingForTheTablesBoard) {
  // The queued 2,000,000 for the table's board is higher than the game's 1,500,000, so the entry
  // keeps it.
  Queue(-260, 2000000);
  PPtr<cZaruvidFinishSingleGameProcess> finish =
      cZaruvidFinishSingleGameProcess::Create(5, 1500000, 0, false);
  ASSERT_TRUE(PumpUntil([&] { return finish->GetState() == eProcessState::Finished; }));
  ASSERT_EQ(userProfile.FindEntry(-260), 0);
  EXPECT_EQ(userProfile.entries[0].score, 2000000);
}

TEST_F(GameEnd, OtherGameTypesAndUnknownTablesQueueNothingForTheirBoard) {
  struct Case {
    std::int32_t context;
    std::int32_t type;
  };
  // Table 5 with game type 1 knows its board -260 but queues nothing and starts no submission; for
  // unknown table 77 with board -1 only the absence of a -260 entry is checked, so any submission
  // it starts is cancelled.
  for (const Case c : {Case{5, 1}, Case{77, 0}}) {
    PPtr<cZaruvidFinishSingleGameProcess> finish =
        cZaruvidFinishSingleGameProcess::Create(c.context, 900, c.type, true);
    ASSERT_TRUE(PumpUntil([&] { return finish->GetState() == eProcessState::Finished; }));
    EXPECT_EQ(userProfile.FindEntry(-260), -1) << c.context;
    EXPECT_EQ(finish->GetScoreboardId(), c.context == 5 ? -260 : -1);
    if (c.type != 0) {
      EXPECT_EQ(userProfile.entries.count, 0);
      EXPECT_TRUE(finish->GetSubmitScoreProcess().IsNull()) << "nothing pending";
    }
    if (!finish->GetSubmitScoreProcess().IsNull()) finish->GetSubmitScoreProcess()->Cancel();
    // The profile is reset so the next case starts with no entries.
    userProfile.ResetToDefault();
  }
}

TEST_F(GameEnd, ACancelAfterTheStartKeepsOnlyTheTablesEntry) {
  ProScoreFriends();
  PPtr<cZaruvidFinishSingleGameProcess> finish =
      cZaruvidFinishSingleGameProcess::Create(5, 1500000, 0, false);
  // The first frame adds the table's entry; the states step from the next.
  ASSERT_TRUE(PumpUntil([&] { return userProfile.entries.count > 0; }));
  // Cancelled while still working after the table's entry was added, the process finishes without
  // the super or team score and without a submission.
  ASSERT_EQ(finish->GetState(), eProcessState::Work);
  finish->Cancel();
  ASSERT_TRUE(PumpUntil([&] { return finish->GetState() == eProcessState::Finished; }));
  ASSERT_EQ(userProfile.entries.count, 1);
  EXPECT_EQ(userProfile.entries[0].key, -260);
  EXPECT_TRUE(finish->GetSubmitScoreProcess().IsNull());
}

TEST_F(GameEnd, AFootballSkinCarriesItsTeamInTheExtraData) {
  cTableInfoBase& base = gTableInfoHolder.GetCreateTableInfo(49);
  cTableInfoBase& skin = gTableInfoHolder.GetCreateTableInfo(50);
  // Table 50 is a skin of 49 with its own board -490; the football config maps table 50 to team 3
  // in country 1.
  skin.parent = &base;
  skin.leaderboardIdAllTime = -490;
  cFootballMetaGame::sTeam team;
  team.contextId = 50;
  team.teamId = 3;
  team.countryId = 1;
  gGameConfig.footballMetaGame.teams.add(team);
  PPtr<cZaruvidFinishSingleGameProcess> finish = cZaruvidFinishSingleGameProcess::Create(50, 700, 0, false);
  ASSERT_TRUE(PumpUntil([&] { return finish->GetState() == eProcessState::Finished; }));
  EXPECT_EQ(finish->GetTeam(), 3);
  EXPECT_EQ(finish->GetCountry(), 1);
  ASSERT_FALSE(finish->GetExtraData().IsNull());
  const std::vector<std::uint8_t> expected = {1, 0, 1, 0, 6, 0, 0x31, 0, 3, 0, 0, 0};
  const std::uint8_t* bytes = finish->GetExtraData()->GetData();
  // The extra data must match these twelve bytes exactly.
  EXPECT_EQ(std::vector<std::uint8_t>(bytes, bytes + finish->GetExtraData()->GetLength()), expected);
  ASSERT_EQ(userProfile.FindEntry(-490), 0);
  // The queued entry holds the same buffer object as the process, not just equal bytes.
  EXPECT_EQ(userProfile.entries[0].data.Get(), finish->GetExtraData().Get());
  if (!finish->GetSubmitScoreProcess().IsNull()) finish->GetSubmitScoreProcess()->Cancel();
}

}  // namespace
