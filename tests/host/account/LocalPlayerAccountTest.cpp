/*
 * Tests LocalPlayerAccount against fake platform services. The settings store supplies the sign-in
 * flag, player id, alias and friends list, and profiles are written under services.library +
 * "/Account". Each test signs in through settings, authenticates, and only then reports or loads,
 * because an account without a player refuses both and writes nothing. The helpers read the values
 * captured by the callbacks right after the call returns, so every case relies on the account
 * invoking its callbacks before returning. A second fixture adds score helpers and checks
 * leaderboards merged from the player's best scores and the friends setting.
 */
#include "host/account/LocalPlayerAccount.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/FakePlatformServices.h"
#include "tests/support/TempRoot.h"

namespace {

using Host::AccountAchievement;
using Host::AccountError;
using Host::LocalPlayerAccount;

class LocalPlayerAccountTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test gets its own temporary root, removed in TearDown, so profiles never carry over
    // between tests.
    root = TestSupport::makeTempFolder("account_test_");
    ASSERT_FALSE(root.empty());
    services.library = root + "/Library";
  }
  void TearDown() override { std::filesystem::remove_all(root); }

  // This only writes the three settings. The account reads them when authenticate runs, so
  // signInAs must come first.
  void signInAs(const std::string& id, const std::string& alias) {
    services.settingsStore[LocalPlayerAccount::kSignedInSetting] = "1";
    services.settingsStore[LocalPlayerAccount::kPlayerIdSetting] = id;
    services.settingsStore[LocalPlayerAccount::kAliasSetting] = alias;
  }

  AccountError authenticate(LocalPlayerAccount& account) {
    // The "not called" description marks a result the handler never overwrote, so a callback that
    // never ran does not pass as success.
    AccountError result = AccountError::withDescription("not called");
    // offered starts true and only the handler sets it, to the view flag. The check below
    // therefore fails both when the handler never ran and when it asked to show a view.
    bool offered = true;
    account.setAuthenticationHandler([&](bool view, const AccountError& error) {
      offered = view;
      result = error;
    });
    EXPECT_FALSE(offered);
    return result;
  }

  AccountError report(LocalPlayerAccount& account, const std::string& identifier, double percent) {
    AccountError result = AccountError::withDescription("not called");
    account.reportAchievement(AccountAchievement{identifier, percent},
                              [&](const AccountError& error) { result = error; });
    return result;
  }

  std::vector<AccountAchievement> load(LocalPlayerAccount& account, AccountError& error) {
    std::vector<AccountAchievement> loaded;
    error = AccountError::withDescription("not called");
    account.loadAchievements([&](const std::vector<AccountAchievement>& list, const AccountError& e) {
      loaded = list;
      error = e;
    });
    return loaded;
  }

  // The file is read in binary mode so that comparisons see the exact bytes, line ends included.
  static std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  AppTest::FakePlatformServices services;
  std::string root;
};

TEST_F(LocalPlayerAccountTest, TheSettingsChooseWhetherAndAsWhomThePlayerIsSignedIn) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> settings;
    // unreadableId adds the id key to services.unreadableSettings, which makes reading that one
    // setting fail while its value is still stored.
    bool unreadableId;
    bool authenticated;
    const char* id;
    const char* alias;
  };
  const Case cases[] = {
      {"nothing set", {}, false, false, "", ""},
      {"signed out", {{"PlayerAccountSignedIn", "0"}, {"PlayerAccountId", "G:1"}}, false, false, "", ""},
      {"signed in",
       {{"PlayerAccountSignedIn", "1"}, {"PlayerAccountId", "G:1"}, {"PlayerAccountAlias", "Ann"}},
       false,
       true,
       "G:1",
       "Ann"},
      {"hand-typed line ends",
       {{"PlayerAccountSignedIn", "1\n"}, {"PlayerAccountId", "G:2\r\n"}, {"PlayerAccountAlias", "Bo\n"}},
       false,
       true,
       "G:2",
       "Bo"},
      {"no alias", {{"PlayerAccountSignedIn", "1"}, {"PlayerAccountId", "G:3"}}, false, true, "G:3", ""},
      {"alias with control character dropped",
       {{"PlayerAccountSignedIn", "1"}, {"PlayerAccountId", "G:4"}, {"PlayerAccountAlias", "A\tB"}},
       false,
       true,
       "G:4",
       ""},
      {"no identifier", {{"PlayerAccountSignedIn", "1"}}, false, false, "", ""},
      {"identifier with space",
       {{"PlayerAccountSignedIn", "1"}, {"PlayerAccountId", "G 1"}},
       false,
       false,
       "",
       ""},
      {"identifier unreadable",
       {{"PlayerAccountSignedIn", "1"}, {"PlayerAccountId", "G:5"}},
       true,
       false,
       "",
       ""},
  };
  // Each case clears both the store and the unreadable list first, so no setting leaks from the
  // previous case.
  for (const Case& c : cases) {
    services.settingsStore.clear();
    services.unreadableSettings.clear();
    for (const auto& [key, value] : c.settings) services.settingsStore[key] = value;
    // Expected results per case: trailing "\n" and "\r\n" are stripped from values; a missing
    // alias or one with a control character still signs in with an empty alias; a missing, spaced
    // or unreadable id leaves the player signed out with an empty id.
    if (c.unreadableId) services.unreadableSettings.push_back(LocalPlayerAccount::kPlayerIdSetting);
    LocalPlayerAccount account;
    EXPECT_FALSE(account.isAuthenticated()) << c.name;
    const AccountError error = authenticate(account);
    EXPECT_EQ(error.failed, !c.authenticated) << c.name;
    EXPECT_EQ(account.isAuthenticated(), c.authenticated) << c.name;
    EXPECT_EQ(account.playerId(), c.id) << c.name;
    EXPECT_EQ(account.alias(), c.alias) << c.name;

    // The old way answers the same.
    LocalPlayerAccount old;
    AccountError oldError;
    // The older callback-only authenticate must agree on success or failure for every case.
    old.authenticate([&](const AccountError& e) { oldError = e; });
    EXPECT_EQ(oldError.failed, !c.authenticated) << c.name;
  }
}

TEST_F(LocalPlayerAccountTest, ReportedAchievementsAreKeptInTheOwnersProfile) {
  signInAs("G:1", "Ann");
  LocalPlayerAccount account;
  ASSERT_FALSE(authenticate(account).failed);

  AccountError error;
  // Before anything is reported no profile file exists, and loading gives an empty list without an
  // error.
  EXPECT_TRUE(load(account, error).empty());
  EXPECT_FALSE(error.failed) << error.description;

  EXPECT_FALSE(report(account, "JX_ACH_A_1", 100.0).failed);
  EXPECT_FALSE(report(account, "JX_ACH_A_2", 40.0).failed);
  // Progress is never taken back.
  EXPECT_FALSE(report(account, "JX_ACH_A_2", 10.0).failed);
  AccountError listError;
  // 250 percent is stored as 100, and the later 5 percent for JX_ACH_A_1 does not lower its 100,
  // so progress only rises and is capped.
  account.reportAchievements({AccountAchievement{"JX_ACH_A_3", 250.0}, AccountAchievement{"JX_ACH_A_1", 5.0}},
                             [&](const AccountError& e) { listError = e; });
  EXPECT_FALSE(listError.failed);

  const std::vector<AccountAchievement> loaded = load(account, error);
  ASSERT_FALSE(error.failed) << error.description;
  // Three distinct identifiers remain, in the order each was first reported.
  ASSERT_EQ(loaded.size(), 3u);
  EXPECT_EQ(loaded[0].identifier, "JX_ACH_A_1");
  EXPECT_EQ(loaded[0].percentComplete, 100.0);
  EXPECT_EQ(loaded[1].percentComplete, 40.0);
  EXPECT_EQ(loaded[2].identifier, "JX_ACH_A_3");
  EXPECT_EQ(loaded[2].percentComplete, 100.0);

  const std::string path = account.profilePath();
  // The file name is the hex form of "G:1", as in the profile tests.
  EXPECT_EQ(path, services.library + "/Account/473a31.profile");
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  // The profile is created readable and writable by its owner only.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // Whole percentages are written without a fraction, and the lowered reports leave no trace in
  // the file.
  EXPECT_EQ(readFile(path),
            "PinballAccountProfile 1\nplayer G:1\nachievement JX_ACH_A_1 100\nachievement JX_ACH_A_2 40\n"
            "achievement JX_ACH_A_3 100\n");
  // No temporary file is left beside it.
  int entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(services.library + "/Account")) {
    (void)entry;
    ++entries;
  }
  // Only the profile itself remains in the folder after the several writes.
  EXPECT_EQ(entries, 1);
}

TEST_F(LocalPlayerAccountTest, FriendsComeFromTheProfile) {
  signInAs("G:1", "Ann");
  LocalPlayerAccount account;
  ASSERT_FALSE(authenticate(account).failed);
  std::filesystem::create_directories(services.library + "/Account");
  // This writes the profile directly to show that the friend count is read from the file's friend
  // lines.
  std::ofstream(account.profilePath()) << "PinballAccountProfile 1\nplayer G:1\nfriend G:2\nfriend G:3\n";
  std::int32_t count = -1;
  AccountError error;
  account.loadFriends([&](std::int32_t n, const AccountError& e) {
    count = n;
    error = e;
  });
  EXPECT_FALSE(error.failed);
  EXPECT_EQ(count, 2);
}

// The friends the setting lists with their scores are the player's friends
// too: the game server is told of them, so its friends' boards show the
// same players. Each counts once; a malformed setting lists nobody.
TEST_F(LocalPlayerAccountTest, TheSettingsFriendsJoinTheProfilesOnceEach) {
  // The profile holds G:2. Cases: G:3 from the setting is added after it; G:2 listed again is
  // counted once; an empty setting adds nobody; a malformed setting fails and yields no ids, not
  // even G:2.
  signInAs("G:1", "Ann");
  LocalPlayerAccount account;
  ASSERT_FALSE(authenticate(account).failed);
  std::filesystem::create_directories(services.library + "/Account");
  std::ofstream(account.profilePath()) << "PinballAccountProfile 1\nplayer G:1\nfriend G:2\n";
  struct Case {
    const char* setting;
    bool failed;
    std::vector<std::string> ids;
  };
  const Case cases[] = {
      {"G:3|Cy", false, {"G:2", "G:3"}},
      {"G:2|Bob|JX_LB_260=7000;G:4|Di", false, {"G:2", "G:4"}},
      {"", false, {"G:2"}},
      {"G:5|Ed|JX_LB_260=lots", true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    services.settingsStore[LocalPlayerAccount::kFriendsSetting] = c.setting;
    // The ids start as "stale" so the check shows the callback replaced the whole list, including
    // with an empty one.
    std::vector<std::string> ids = {"stale"};
    AccountError error = AccountError::withDescription("not called");
    account.loadFriendIds([&](const std::vector<std::string>& loaded, const AccountError& e) {
      ids = loaded;
      error = e;
    });
    EXPECT_EQ(error.failed, c.failed);
    EXPECT_EQ(ids, c.ids);
    std::int32_t count = -1;
    account.loadFriends([&](std::int32_t n, const AccountError&) { count = n; });
    // loadFriends counts the same merged, de-duplicated list that loadFriendIds returns.
    EXPECT_EQ(count, static_cast<std::int32_t>(c.ids.size()));
  }
}

TEST_F(LocalPlayerAccountTest, ADamagedOrForeignProfileIsReportedAndNeverOverwritten) {
  signInAs("G:1", "Ann");
  LocalPlayerAccount account;
  ASSERT_FALSE(authenticate(account).failed);
  std::filesystem::create_directories(services.library + "/Account");
  // These are a percent above 100, a profile owned by another player, and text without a header.
  // Each must fail to load.
  const char* texts[] = {
      "PinballAccountProfile 1\nplayer G:1\nachievement A 900\n",
      "PinballAccountProfile 1\nplayer G:2\nachievement A 100\n",
      "garbage",
  };
  for (const char* text : texts) {
    std::ofstream(account.profilePath(), std::ios::trunc) << text;
    AccountError error;
    EXPECT_TRUE(load(account, error).empty()) << text;
    EXPECT_TRUE(error.failed) << text;
    EXPECT_TRUE(report(account, "B", 100.0).failed) << text;
    // A report fails against any of them and the file's bytes are left exactly as written.
    EXPECT_EQ(readFile(account.profilePath()), text);
    std::int32_t count = -1;
    account.loadFriends([&](std::int32_t n, const AccountError& e) {
      count = n;
      error = e;
    });
    EXPECT_TRUE(error.failed) << text;
    // A profile that cannot be read gives a failed error and a count of zero rather than a partial
    // count.
    EXPECT_EQ(count, 0) << text;
  }
}

// With no settings, authentication fails. Reports and loads then fail, there is no profile path,
// and not even the Account folder is created.
TEST_F(LocalPlayerAccountTest, WithoutAPlayerNothingIsKept) {
  LocalPlayerAccount account;
  EXPECT_TRUE(authenticate(account).failed);
  EXPECT_TRUE(report(account, "A", 100.0).failed);
  AccountError error;
  load(account, error);
  EXPECT_TRUE(error.failed);
  EXPECT_EQ(account.profilePath(), "");
  EXPECT_FALSE(std::filesystem::exists(services.library + "/Account"));
}

TEST_F(LocalPlayerAccountTest, IdentifiersAndViews) {
  LocalPlayerAccount account;
  AccountAchievement made;
  EXPECT_TRUE(account.createAchievement("JX_ACH_1", made));
  EXPECT_EQ(made.identifier, "JX_ACH_1");
  EXPECT_EQ(made.percentComplete, 0.0);
  // Refused identifiers include an empty one, one with a space, a path and one ending in a
  // newline.
  for (const char* bad : {"", "A B", "../x", "JX\n"})
    EXPECT_FALSE(account.createAchievement(bad, made)) << bad;
  bool finished = false;
  // No leaderboard view is offered: the call returns false and never runs its completion.
  EXPECT_FALSE(account.presentLeaderboardView([&] { finished = true; }));
  EXPECT_FALSE(finished);
  EXPECT_EQ(account.systemVersion(), 10.0);
}

}  // namespace

namespace {

using Host::AccountLeaderboardQuery;
using Host::AccountPlayer;
using Host::AccountScore;

// Adds score helpers; reportScore's single flag chooses between reportScore and reportScores so
// both paths are exercised.
class LocalPlayerScores : public LocalPlayerAccountTest {
 protected:
  std::vector<AccountScore> loadScores(LocalPlayerAccount& account, const AccountLeaderboardQuery& query,
                                       AccountError& error) {
    std::vector<AccountScore> loaded;
    error = AccountError::withDescription("not called");
    account.loadScores(query, [&](const std::vector<AccountScore>& scores, const AccountError& e) {
      loaded = scores;
      error = e;
    });
    return loaded;
  }
  AccountError reportScore(LocalPlayerAccount& account, const std::string& board, std::int64_t value,
                           bool single) {
    AccountError result = AccountError::withDescription("not called");
    const AccountScore score{"", board, value};
    if (single) {
      account.reportScore(score, [&](const AccountError& e) { result = e; });
    } else {
      account.reportScores({score}, [&](const AccountError& e) { result = e; });
    }
    return result;
  }
};

TEST_F(LocalPlayerScores, TheBoardKeepsThePlayersBestBesideTheFriendsOfTheSettings) {
  signInAs("G:1", "Ann");
  // Bob scores on both boards, Cy only on JX_LB_260, and Di only on JX_LB_9, so Di never appears
  // on the boards queried below.
  services.settingsStore[LocalPlayerAccount::kFriendsSetting] =
      "G:2|Bob|JX_LB_260=7000|JX_LB_ProScore=3;G:3|Cy|JX_LB_260=9000;G:4|Di|JX_LB_9=1";
  LocalPlayerAccount account;
  ASSERT_FALSE(authenticate(account).failed);
  EXPECT_FALSE(reportScore(account, "JX_LB_260", 8000, true).failed);
  // A lower score is accepted without error, but the board below still shows 8000 as the player's
  // best.
  EXPECT_FALSE(reportScore(account, "JX_LB_260", 5000, false).failed)
      << "a lower score is taken but not kept";
  EXPECT_FALSE(reportScore(account, "JX_LB_ProScore", 2, false).failed);
  // A board name with a space is refused.
  EXPECT_TRUE(reportScore(account, "JX LB", 2, false).failed);

  // Both scopes give the same three rows, ranked from 1 by descending value: G:3 with 9000, G:1
  // with 8000 and G:2 with 7000.
  for (const auto scope : {Host::AccountPlayerScope::global, Host::AccountPlayerScope::friendsOnly}) {
    AccountError error;
    AccountLeaderboardQuery query;
    query.playerScope = scope;
    query.category = "JX_LB_260";
    query.rangeLength = 100;
    const std::vector<AccountScore> board = loadScores(account, query, error);
    ASSERT_FALSE(error.failed) << error.description;
    ASSERT_EQ(board.size(), 3u);
    EXPECT_EQ(board[0].playerId, "G:3");
    EXPECT_EQ(board[1].playerId, "G:1");
    EXPECT_EQ(board[1].value, 8000);
    EXPECT_EQ(board[1].rank, 2);
    EXPECT_EQ(board[2].playerId, "G:2");
    EXPECT_EQ(board[2].rank, 3);
  }
  // A range from the second place, one long.
  AccountError error;
  AccountLeaderboardQuery query;
  query.category = "JX_LB_260";
  // rangeStart is a 1-based rank, so a start of 2 with a length of 1 returns only the second
  // place, G:1, with its rank 2 kept.
  query.rangeStart = 2;
  query.rangeLength = 1;
  const std::vector<AccountScore> page = loadScores(account, query, error);
  ASSERT_EQ(page.size(), 1u);
  EXPECT_EQ(page[0].playerId, "G:1");
  EXPECT_EQ(page[0].rank, 2);

  std::vector<AccountPlayer> players;
  // Unknown ids are left out, and the known players come back in the order they were requested.
  account.loadPlayers({"G:3", "G:99", "G:1"},
                      [&](const std::vector<AccountPlayer>& p, const AccountError&) { players = p; });
  ASSERT_EQ(players.size(), 2u) << "an unknown player does not come";
  EXPECT_EQ(players[0].alias, "Cy");
  EXPECT_EQ(players[1].alias, "Ann");

  // The best stays in the profile for the next run.
  LocalPlayerAccount next;
  ASSERT_FALSE(authenticate(next).failed);
  query.rangeStart = 1;
  query.rangeLength = 10;
  query.category = "JX_LB_ProScore";
  const std::vector<AccountScore> super = loadScores(next, query, error);
  ASSERT_EQ(super.size(), 2u);
  EXPECT_EQ(super[0].value, 3);
  EXPECT_EQ(super[1].value, 2);
}

TEST_F(LocalPlayerScores, AMalformedFriendsSettingOrQueryFailsWithAClearError) {
  signInAs("G:1", "Ann");
  services.settingsStore[LocalPlayerAccount::kFriendsSetting] = "G:2|Bob|JX_LB_260=lots";
  LocalPlayerAccount account;
  ASSERT_FALSE(authenticate(account).failed);
  AccountError error;
  AccountLeaderboardQuery query;
  query.category = "JX_LB_260";
  // While the friends setting is malformed, loadScores returns nothing and names the setting in
  // its error description.
  EXPECT_TRUE(loadScores(account, query, error).empty());
  EXPECT_NE(error.description.find("friends setting is malformed"), std::string::npos) << error.description;

  services.settingsStore.erase(LocalPlayerAccount::kFriendsSetting);
  const struct {
    const char* category;
    std::int32_t start;
    std::int32_t length;
  } bad[] = {{"JX/LB", 1, 5}, {"JX_LB_260", 0, 5}, {"JX_LB_260", 1, 0}};
  for (const auto& c : bad) {
    query.category = c.category;
    query.rangeStart = c.start;
    query.rangeLength = c.length;
    loadScores(account, query, error);
    EXPECT_TRUE(error.failed) << c.category << " " << c.start << " " << c.length;
  }
}

}  // namespace
