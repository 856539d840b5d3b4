/*
 * Exercises the Game Center bridge against a scripted platform account. It covers mapping board
 * and achievement numbers to service identifiers, choosing the authentication path by system
 * version, and the user events raised on Net for each authentication result. It also covers the
 * achievement list built from loads and confirmed reports, and the dashboard that either presents
 * the leaderboard view or runs a not-connected notice. The fixture resets Net and the bridge
 * before and after each test, shutting the dashboard down first, so no player, list or notice
 * carries over. Recorder helpers subscribe to Net's user events, the analytics sink and the pop-up
 * event for as long as they live.
 */
#include "app/online/GameCenter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "app/online/AppleRankingSystemHandler.h"
#include "app/online/GameCenterCatalogue.h"
#include "app/online/GameCenterDashboard.h"
#include "app/online/Net.h"
#include "online/AchievementHandler.h"
#include "online/GameServer.h"
#include "telemetry/AnalyticsEvent.h"
#include "telemetry/AppEvents.h"
#include "tests/support/FakePlatformServices.h"
#include "tests/support/ScriptedPlayerAccount.h"

namespace {

using Host::AccountAchievement;
using Host::AccountError;

// Copies exactly length bytes, so the result does not depend on the text being terminated.
std::string str(const Jy::PureString& text) {
  return std::string(text.data, static_cast<std::size_t>(text.length));
}

// Records the user events of the global Net.
class UserEvents {
 public:
  // Subscribes to the global net's OnUserEvent through handler_, which stays registered for the
  // recorder's lifetime.
  UserEvents()
      : handler_(net.OnUserEvent, Jy::Delegate<void(int)>::create<UserEvents, &UserEvents::on>(*this)) {}
  std::vector<int> events;

 private:
  void on(int value) { events.push_back(value); }
  PlatformLib::EventHandler<void(int)> handler_;
};

class GameCenterTest : public ::testing::Test {
 protected:
  AppTest::FakePlatformServices services;
  AppTest::ScriptedPlayerAccount account;
  Host::ScopedPlayerAccount installed{account};

  void SetUp() override {
    net.Init();
    // Reset comes after Init so that the bridge forgets any player, achievement list and last user
    // left by a previous test.
    GameCenter::Reset();
  }
  void TearDown() override {
    // The dashboard goes first so that a running notice is released before the bridge and Net are
    // reset.
    gGameCenterDashboard.Shutdown();
    GameCenter::Reset();
    net.Init();
  }

  // Only changes what the scripted account will report; the bridge sees it when an authentication
  // is delivered or when it reads the local player directly.
  void signIn(const std::string& id, const std::string& alias) {
    account.authenticated = true;
    account.id = id;
    account.name = alias;
  }
};

TEST(GameCenterIds, LeaderboardIdentifiers) {
  struct Case {
    std::int64_t board;
    const char* expected;
  };
  // Named boards map to fixed words, and a few negative boards map to positive numbers. Every
  // other value appears as decimal text with its sign, down to both 64-bit extremes.
  const Case cases[] = {
      {260, "JX_LB_260"},
      {-260, "JX_LB_260"},
      {978836, "JX_LB_ProScore"},
      {978876, "JX_LB_TeamScore"},
      {-30, "JX_LB_230"},
      {-28, "JX_LB_240"},
      {-26, "JX_LB_220"},
      {30, "JX_LB_30"},
      {12345, "JX_LB_12345"},
      {-7, "JX_LB_-7"},
      {0, "JX_LB_0"},
      {978846, "JX_LB_Nebula"},
      {1208407, "JX_LB_Outlaw"},
      {978847, "JX_LB_978847"},
      {std::numeric_limits<std::int64_t>::max(), "JX_LB_9223372036854775807"},
      {std::numeric_limits<std::int64_t>::min(), "JX_LB_-9223372036854775808"},
  };
  for (const Case& c : cases) EXPECT_EQ(str(GameCenter::convertLB(c.board)), c.expected) << c.board;

  // Every catalogue table has its own word.
  std::set<std::string> words;
  for (const sGameCenterCatalogueTable& table : kGameCenterCatalogue) {
    words.insert(str(GameCenter::convertLB(table.board)));
  }
  // Fourteen catalogue tables give fourteen distinct words, so no two tables share a leaderboard
  // identifier.
  EXPECT_EQ(words.size(), 14u);
}

TEST(GameCenterIds, AchievementIdentifiers) {
  struct Case {
    std::int64_t achievement;
    const char* expected;
  };
  // Numbers one to three above a catalogue board get the table's short name and a digit, so 978846
  // + 1 gives JX_ACH_NB_1. The board itself and anything past the third, such as 978850, fall back
  // to decimal.
  const Case cases[] = {
      {978847, "JX_ACH_NB_1"},
      {978848, "JX_ACH_NB_2"},
      {978849, "JX_ACH_NB_3"},
      {978846, "JX_ACH_978846"},  // the board number itself is no achievement
      {978850, "JX_ACH_978850"},
      {1208410, "JX_ACH_OL_3"},
      {1177888, "JX_ACH_HT_1"},
      {5, "JX_ACH_5"},
      {-5, "JX_ACH_-5"},
      {std::numeric_limits<std::int64_t>::min(), "JX_ACH_-9223372036854775808"},
      {std::numeric_limits<std::int64_t>::max(), "JX_ACH_9223372036854775807"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(str(GameCenter::convertACH(c.achievement)), c.expected) << c.achievement;

  std::set<std::string> named;
  for (const sGameCenterCatalogueTable& table : kGameCenterCatalogue) {
    // Each table contributes achievements board + 1 through board +
    // kGameCenterAchievementsPerTable, and each identifier ends in the digit i.
    for (int i = 1; i <= kGameCenterAchievementsPerTable; ++i) {
      const std::string id = str(GameCenter::convertACH(table.board + i));
      EXPECT_EQ(id.rfind("JX_ACH_", 0), 0u);
      EXPECT_EQ(id.back(), static_cast<char>('0' + i));
      named.insert(id);
    }
  }
  // Forty-two distinct identifiers from fourteen tables means three per table and no clashes
  // between tables.
  EXPECT_EQ(named.size(), 42u);
}

TEST(GameCenterIds, OwnServerBoards) {
  struct Case {
    std::int64_t board;
    bool own;
  };
  // Negative boards, the 64-bit minimum included, belong to the own server; zero and positive
  // boards do not.
  for (const Case& c : {Case{-1, true}, Case{-260, true}, Case{0, false}, Case{260, false},
                        Case{std::numeric_limits<std::int64_t>::min(), true}}) {
    EXPECT_EQ(GameCenter::isThisScoreboardIDForNewServer(c.board), c.own) << c.board;
  }
  // The conversion flips the sign: -30 gives 30 and 12 gives -12.
  EXPECT_EQ(GameCenter::convertLBForOwnServer(-30), 30);
  EXPECT_EQ(GameCenter::convertLBForOwnServer(12), -12);
  EXPECT_EQ(GameCenter::convertLBForOwnServer(0), 0);
  // The 32-bit minimum comes back unchanged because it has no positive counterpart in that width.
  EXPECT_EQ(GameCenter::convertLBForOwnServer(std::numeric_limits<std::int32_t>::min()),
            std::numeric_limits<std::int32_t>::min());
}

TEST_F(GameCenterTest, TheSystemVersionChoosesTheWayOfAuthenticating) {
  struct Case {
    double version;
    bool alreadyAuthenticated;
    int oldCalls;
    int handlerInstalls;
  };
  // Below version 6 the old authenticate call is made once whatever the state. From 6 a handler is
  // installed instead, except that at 9.3 an already authenticated player gets neither. From 10
  // the handler is installed even when the player is already authenticated.
  const Case cases[] = {
      {5.1, false, 1, 0}, {5.1, true, 1, 0},  {6.0, false, 0, 1},  {9.3, false, 0, 1},
      {9.3, true, 0, 0},  {10.0, true, 0, 1}, {10.0, false, 0, 1}, {17.2, true, 0, 1},
  };
  for (const Case& c : cases) {
    // A fresh account for each case keeps the call counts from adding up across cases.
    AppTest::ScriptedPlayerAccount fresh;
    Host::ScopedPlayerAccount scope(fresh);
    fresh.version = c.version;
    fresh.authenticated = c.alreadyAuthenticated;
    GameCenter::authenticateLocalPlayer();
    EXPECT_EQ(fresh.authenticateCalls, c.oldCalls) << c.version << " " << c.alreadyAuthenticated;
    EXPECT_EQ(fresh.handlerInstalls, c.handlerInstalls) << c.version << " " << c.alreadyAuthenticated;
  }
}

TEST_F(GameCenterTest, AnAuthenticationSignsOutThenInAndLoadsOnlyForANewPlayer) {
  UserEvents user;
  // Init installs the authentication handler that the test then delivers through.
  gRankingSystem.Init();
  ASSERT_TRUE(account.hasAuthenticationHandler());

  signIn("G:1234", "Ann");
  ASSERT_TRUE(account.deliverAuthentication(false, AccountError::none()));
  // A new player raises sign-out (2), change (3) and then sign-in (1), and the G: prefix is
  // dropped from the identifier.
  EXPECT_EQ(user.events, (std::vector<int>{2, 3, 1}));
  EXPECT_TRUE(GameCenter::IsAuthenticated());
  EXPECT_TRUE(gRankingSystem.IsUserConnected());
  EXPECT_EQ(str(net.GetCurrentUser().text), "1234");
  EXPECT_EQ(str(GameCenter::GetLastUserID()), "1234");
  // The online name is taken from the alias, which gives three units for Ann.
  EXPECT_EQ(net.GetUserOnlineName().length, 3);
  EXPECT_EQ(account.achievementLoads, 1);
  EXPECT_EQ(account.friendLoads, 1);

  // The same player again: no reloads, no change event.
  user.events.clear();
  account.deliverAuthentication(false, AccountError::none());
  // Only sign-out and sign-in appear, because the identifier matches the last user.
  EXPECT_EQ(user.events, (std::vector<int>{2, 1}));
  EXPECT_EQ(account.achievementLoads, 1);
  EXPECT_EQ(account.friendLoads, 1);

  // Another player: both again.
  signIn("G:99", "Bo");
  user.events.clear();
  account.deliverAuthentication(false, AccountError::none());
  EXPECT_EQ(user.events, (std::vector<int>{2, 3, 1}));
  EXPECT_EQ(account.achievementLoads, 2);
  EXPECT_EQ(account.friendLoads, 2);
  EXPECT_EQ(str(GameCenter::GetUserName()), "Bo");
}

TEST_F(GameCenterTest, FailedOrUnauthenticatedResultsOnlySignOut) {
  UserEvents user;
  GameCenter::authenticateLocalPlayer();
  signIn("G:1", "Ann");
  account.deliverAuthentication(false, AccountError::none());
  ASSERT_TRUE(GameCenter::IsAuthenticated());

  // An error: a sign-out and nothing more.
  user.events.clear();
  account.deliverAuthentication(false, AccountError::withDescription("network down"));
  EXPECT_EQ(user.events, (std::vector<int>{2}));
  EXPECT_FALSE(net.IsPlatformSignedIn());

  // A result without an authenticated player clears the bridge's flag.
  account.authenticated = false;
  user.events.clear();
  // This result is delivered with a sign-in view, which is presented once; afterwards the local
  // player's ID and name read as empty.
  account.deliverAuthentication(true, AccountError::none());
  EXPECT_EQ(user.events, (std::vector<int>{2}));
  EXPECT_FALSE(GameCenter::IsAuthenticated());
  EXPECT_EQ(account.signInViewsPresented, 1);
  EXPECT_EQ(str(GameCenter::GetUserIDFromLocalUser()), "");
  EXPECT_EQ(str(GameCenter::GetUserName()), "");
}

TEST_F(GameCenterTest, TheOldWayReportsThroughItsCompletion) {
  account.version = 5.0;
  UserEvents user;
  GameCenter::authenticateLocalPlayer();
  signIn("G:7", "Old");
  // Version 5.0 reports through the completion of the old call rather than through an installed
  // handler.
  ASSERT_TRUE(account.deliverAuthentication(false, AccountError::none()));
  EXPECT_EQ(user.events, (std::vector<int>{2, 3, 1}));
  // Even with an error the old way goes on to take the player in.
  GameCenter::authenticateLocalPlayer();
  user.events.clear();
  account.deliverAuthentication(false, AccountError::withDescription("late"));
  // It is the same player as before, so no change event comes between the sign-out and the
  // sign-in.
  EXPECT_EQ(user.events, (std::vector<int>{2, 1}));
}

TEST_F(GameCenterTest, ShortPlayerIdentifiersGiveNoUser) {
  // Identifiers of two characters or fewer, the bare prefix included, yield an empty user; for
  // G:5, everything after the two-character prefix is kept.
  for (const char* id : {"", "G", "G:"}) {
    signIn(id, "x");
    EXPECT_EQ(str(GameCenter::GetUserIDFromLocalUser()), "") << id;
  }
  signIn("G:5", "x");
  EXPECT_EQ(str(GameCenter::GetUserIDFromLocalUser()), "5");
}

TEST_F(GameCenterTest, AchievementListComesFromTheServiceAndConfirmedReports) {
  // Before any list: false, even for one the service knows.
  account.achievements = {AccountAchievement{"JX_ACH_NB_1", 100.0}, AccountAchievement{"JX_ACH_77", 100.0}};
  // 978847 maps to JX_ACH_NB_1, which the service already lists, yet there is no list to answer
  // from.
  EXPECT_FALSE(GameCenter::isAchievementUnlocked(978847));
  EXPECT_FALSE(GameCenter::HasAchievementList());

  GameCenter::authenticateLocalPlayer();
  signIn("G:1", "Ann");
  account.deliverAuthentication(false, AccountError::none());
  EXPECT_FALSE(GameCenter::isAchievementUnlocked(978847));  // the load has not answered yet
  account.deliverPending();
  EXPECT_TRUE(GameCenter::isAchievementUnlocked(978847));
  // Identifiers without a table name map back to their number, so JX_ACH_77 counts as achievement
  // 77.
  EXPECT_TRUE(GameCenter::isAchievementUnlocked(77));
  EXPECT_FALSE(GameCenter::isAchievementUnlocked(978848));

  // A failed report is not counted, and is sent again at the next unlock.
  account.reportError = AccountError::withDescription("offline");
  GameCenter::unlockAchievement(978848);
  account.deliverPending();
  EXPECT_FALSE(GameCenter::isAchievementUnlocked(978848));
  account.reportError = AccountError::none();
  GameCenter::unlockAchievement(978848);
  account.deliverPending();
  EXPECT_TRUE(GameCenter::isAchievementUnlocked(978848));
  // Both attempts reached the service, each as a batched report of one achievement at 100 percent.
  ASSERT_EQ(account.reports.size(), 2u);
  for (const auto& report : account.reports) {
    EXPECT_FALSE(report.single);
    ASSERT_EQ(report.achievements.size(), 1u);
    EXPECT_EQ(report.achievements[0].identifier, "JX_ACH_NB_2");
    EXPECT_EQ(report.achievements[0].percentComplete, 100.0);
  }
  // Three achievements are unlocked: NB_1, 77 and the confirmed NB_2; the failed first report
  // added nothing.
  EXPECT_EQ(GameCenter::GetAchievementCount(), 3);
}

TEST_F(GameCenterTest, ReportsBelowVersionSevenGoOneByOneAndRefusedIdentifiersNotAtAll) {
  account.version = 6.1;
  GameCenter::unlockAchievement(5);
  ASSERT_EQ(account.reports.size(), 1u);
  // single marks the one-by-one path taken below version 7.
  EXPECT_TRUE(account.reports[0].single);
  account.deliverPending();
  // A confirmed report starts the list.
  EXPECT_TRUE(GameCenter::HasAchievementList());

  account.refusedIdentifiers = {"JX_ACH_6"};
  GameCenter::unlockAchievement(6);
  // A refused identifier is neither sent nor queued, so the report count stays at one.
  EXPECT_EQ(account.reports.size(), 1u);
  EXPECT_EQ(account.pendingCount(), 0u);
}

TEST_F(GameCenterTest, ALoadReplacesTheListEvenWhenItReportsAnError) {
  GameCenter::authenticateLocalPlayer();
  signIn("G:1", "Ann");
  account.achievements = {AccountAchievement{"JX_ACH_1", 100.0}};
  account.deliverAuthentication(false, AccountError::none());
  account.deliverPending();
  ASSERT_TRUE(GameCenter::isAchievementUnlocked(1));

  signIn("G:2", "Bo");
  account.achievements.clear();
  account.achievementsError = AccountError::withDescription("throttled");
  account.deliverAuthentication(false, AccountError::none());
  account.deliverPending();
  // The second player's load came back empty and with an error, yet it still replaced the first
  // player's list.
  EXPECT_FALSE(GameCenter::isAchievementUnlocked(1));
  EXPECT_TRUE(GameCenter::HasAchievementList());
}

TEST_F(GameCenterTest, AskingAboutAnAchievementTakesInAPlayerTheBridgeMissed) {
  signIn("G:1", "Ann");
  // The bridge has no player yet, so asking installs the authentication handler instead of
  // answering from the account.
  EXPECT_FALSE(GameCenter::isAchievementUnlocked(1));
  EXPECT_EQ(account.handlerInstalls, 1);
  account.deliverAuthentication(false, AccountError::none());
  ASSERT_TRUE(GameCenter::IsAuthenticated());
  // Once taken in, asking starts nothing.
  GameCenter::isAchievementUnlocked(1);
  EXPECT_EQ(account.handlerInstalls, 1);
}

TEST_F(GameCenterTest, TheDashboardShowsTheViewOrAsksForTheSignIn) {
  const std::int32_t shown = gGameCenterDashboard.GetViewsShown();
  // Without a signed-in player, the dashboard starts authentication rather than presenting
  // anything.
  gRankingSystem.OpenDashboard();
  EXPECT_EQ(account.handlerInstalls, 1);
  EXPECT_EQ(account.leaderboardViewsPresented, 0);

  signIn("G:1", "Ann");
  gRankingSystem.OpenDashboard();
  EXPECT_EQ(account.leaderboardViewsPresented, 1);
  // The dashboard counts presentations across tests, so the check compares against the count taken
  // at the start.
  EXPECT_EQ(gGameCenterDashboard.GetViewsShown(), shown + 1);
  EXPECT_TRUE(gGameCenterDashboard.IsViewShown());
  ASSERT_TRUE(account.finishLeaderboardView());
  EXPECT_EQ(account.dismissals, 1);
  EXPECT_FALSE(gGameCenterDashboard.IsViewShown());

  // A service without a view shows nothing and dismisses nothing.
  account.leaderboardViewAvailable = false;
  gRankingSystem.OpenDashboard();
  EXPECT_FALSE(gGameCenterDashboard.IsViewShown());
  // A finish with no view shown must not dismiss again, so the count stays at one.
  gGameCenterDashboard.gameCenterViewControllerDidFinish();
  EXPECT_EQ(account.dismissals, 1);
}

// Records the analytics events sent while it is installed.
class AnalyticsRecorder final : public cAnalyticsSink {
 public:
  // Installs itself as the sink and keeps the sink it replaced, which the destructor restores, so
  // recorders nest.
  AnalyticsRecorder() : previous_(SetAnalyticsSink(this)) {}
  ~AnalyticsRecorder() override { SetAnalyticsSink(previous_); }
  void LogEvent(const Jy::PureString& name) override { events.push_back(str(name)); }
  // Flattens an event with parameters to name|key=value|..., in the order the keys are given.
  void LogEvent(const Jy::PureString& name, const Jy::PureString* keys, const Jy::PureString* values,
                std::int32_t count) override {
    std::string line = str(name);
    for (std::int32_t i = 0; i < count; ++i) {
      line += '|';
      line += str(keys[i]);
      line += '=';
      line += str(values[i]);
    }
    events.push_back(line);
  }
  std::vector<std::string> events;

 private:
  cAnalyticsSink* previous_;
};

// Records the pop-up events raised while it lives.
class PopUpRecorder {
 public:
  // Listens on the pop-up event class's emitter for the recorder's lifetime.
  PopUpRecorder()
      : handler_(cGameCenterPopUpEvent::s_ClassRTI.mEvent,
                 Jy::Delegate<void(cObjectPtr)>::create<PopUpRecorder, &PopUpRecorder::On>(*this)) {}
  std::vector<bool> signedIn;

 private:
  void On(cObjectPtr handle) {
    // The handle carries the event object; only its signed-in flag is kept.
    signedIn.push_back(static_cast<cGameCenterPopUpEvent*>(handle.mObject)->IsSignedIn());
  }
  tEventEmitterRTIClass::HandlerType handler_;
};

TEST_F(GameCenterTest, TheGameServerLearnsThePlayerAndTheAchievementHandlerStartsOver) {
  cZaruvidAchievementHandler& handler = *cZaruvidAchievementHandler::Get();
  handler.Enable(true);
  // The achievement is unlocked before authentication so the test can see when the handler starts
  // over.
  handler.SetUnlocked(12);
  ASSERT_TRUE(handler.IsAchivementUnlocked(12));
  AnalyticsRecorder analytics;

  GameCenter::authenticateLocalPlayer();
  signIn("G:1234", "Ann");
  account.friendCount = 3;
  account.deliverAuthentication(false, AccountError::none());
  PlatformLib::GameServerConnection& connection = PlatformLib::GameServer::Get()->GetConnection();
  // After sign-in, the connection holds two distinct 32-character system IDs at indexes 2 and 13.
  EXPECT_FALSE(connection.GetSysID(2).isNull());
  EXPECT_NE(connection.GetSysID(2), connection.GetSysID(13));
  EXPECT_EQ(connection.GetSysID(2).length, 32);
  EXPECT_EQ(connection.GetSysID(13).length, 32);
  // Nothing reset before the service answered.
  EXPECT_TRUE(handler.IsAchivementUnlocked(12));
  EXPECT_TRUE(analytics.events.empty());
  // The reset and the analytics event with the friend count both wait for the account's pending
  // answers.
  account.deliverPending();
  EXPECT_FALSE(handler.IsAchivementUnlocked(12));
  EXPECT_EQ(analytics.events, std::vector<std::string>{"User authenticated in Game Center|Friends number=3"});
  // The handler is disabled again so the global handler does not stay enabled for later tests.
  handler.Enable(false);
}

TEST_F(GameCenterTest, TheDashboardRaisesThePopUpEventAndOneNoticeAtATime) {
  PopUpRecorder popUps;
  gRankingSystem.OpenDashboard();
  // Without a player, the dashboard runs a not-connected notice process and keeps a pointer to it.
  ciOSGameCenterNotConnectedProcess* notice = gGameCenterDashboard.GetNotConnectedProcess();
  ASSERT_NE(notice, nullptr);
  EXPECT_TRUE(notice->IsRunning());
  // A second request while the notice runs makes no second one.
  gRankingSystem.OpenDashboard();
  EXPECT_EQ(gGameCenterDashboard.GetNotConnectedProcess(), notice);
  signIn("G:1", "Ann");
  gRankingSystem.OpenDashboard();
  // Each request raises one pop-up event, including the second, even though it starts no new
  // notice; only the third, after sign-in, reports signed in.
  EXPECT_EQ(popUps.signedIn, (std::vector<bool>{false, false, true}));
  // Closes the view opened by the third request.
  account.finishLeaderboardView();
}

// The notice must not live on in the global until the program's statics go:
// its box's layer is gone by then.
TEST_F(GameCenterTest, TheDashboardLetsItsNoticeGoAtShutdown) {
  gRankingSystem.OpenDashboard();
  // Holding the notice in a PPtr keeps the object reachable after the dashboard lets it go, so its
  // running flag can still be read.
  PlatformLib::PPtr<ciOSGameCenterNotConnectedProcess> notice(gGameCenterDashboard.GetNotConnectedProcess());
  ASSERT_FALSE(notice.IsNull());
  ASSERT_TRUE(notice->IsRunning());
  gGameCenterDashboard.Shutdown();
  EXPECT_EQ(gGameCenterDashboard.GetNotConnectedProcess(), nullptr);
  // Shutdown both stops the notice and forgets it.
  EXPECT_FALSE(notice->IsRunning());
  // A later request makes a new notice.
  gRankingSystem.OpenDashboard();
  EXPECT_NE(gGameCenterDashboard.GetNotConnectedProcess(), nullptr);
  EXPECT_NE(gGameCenterDashboard.GetNotConnectedProcess(), notice.Get());
}

}  // namespace
