// The friend panes: the challenger to beat on the table looked at and the
// king of the super scores, over friends' lists the tests hand to the
// friends cache and the king cache.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "content/FriendsLeaderboard.h"
#include "content/UserProfile.h"
#include "content/VedezizAvedInfoHolder.h"
#include "gui/components/Labels.h"
#include "gui/font/RenderableTextObject.h"
#include "gui/movie/GUIJYMovieNode.h"
#include "gui/movie/GUIJYSurfaceNodes.h"
#include "jy/core/EngineClock.h"
#include "menu/infopane/ChallengePane.h"
#include "menu/infopane/VedezizAvedPane.h"
#include "online/OnlinePlayer.h"
#include "online/ScoreboardCache.h"
#include "online/TextureManager.h"
#include "platformlib/process/ProcessManager.h"
#include "tests/menu/infopane/ScoreFixture.h"
#include "tests/support/ScriptedPlayerAccount.h"

namespace InfoPaneTest {
namespace {

class FriendPanesTest : public ScoreFixture {
 protected:
  void SetUp() override {
    ScoreFixture::SetUp();
    if (HasFatalFailure()) return;
    // Placeholders are filled in order. For example, "Beat %n: %n" with the name "Na" and the
    // score 1000 gives "Beat Na: 1,000", and "%n needs %n" gives "Na needs 1".
    const std::pair<const char*, const char*> texts[] = {
        {"CHALLENGE_TITLE", "Challenge"},
        {"CHALLENGER_LOAD", "Loading"},
        {"CHALLENGER_NOFRIENDS", "No friends"},
        {"CHALLENGER_NOT_RANKED_YET", "Not ranked"},
        {"CHALLENGER_SIGN_IN", "Sign in"},
        {"CHALLENGER_OFFLINE", "Offline"},
        {"CHALLENGER_NEED_SCORE", "%n needs %n"},
        {"CHALLENGER_NEED_SCORE_01", "Beat %n: %n on %n"},
        {"CHALLENGER_NEED_SCORE_01_PART1", "Beat %n: %n"},
        {"CHALLENGER_NEED_SCORE_01_PART2", "on %n"},
        {"CHALLENGER_NEED_SCORE_02", "Champion %n on %n"},
        {"VEDEZIZAVED_TITLE", "King"},
        {"KING_LOAD", "King loading"},
        {"KING_NEEDS_FRIENDS", "King needs friends"},
        {"KING_NO_KING_YET", "No king"},
        {"KING_SIGN_IN", "King sign in"},
        {"KING_OFFLINE", "King offline"},
        {"KING_NEED_SCORE_01", "King %n: %n"},
        {"KING_NEED_SCORE", "Need %n"},
        {"KING_NEED_SCORE_02", "You rule with %n"},
    };
    // The whole list is added first and then sorted once.
    for (const auto& [key, text] : texts) table.addData(Jy::PureString(key), Wide(text));
    table.sort();
  }
};

TEST(FriendScoreNeeded, TheDifferenceSaturatesAndIsAtLeastOne) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  const struct {
    std::int64_t target, own, needed;
  } cases[] = {
      {1000, 999, 1},   {1000, 1000, 1}, {1000, 1200, 1}, {1000, 0, 1000},
      {kMax, -5, kMax}, {kMin, 5, 1},    {5, kMin, kMax}, {kMax, kMax - 10, 10},
  };
  for (const auto& c : cases)
    EXPECT_EQ(cFriendScorePane::NeededScore(c.target, c.own), c.needed) << c.target << " - " << c.own;
}

TEST_F(FriendPanesTest, TheChallengerFollowsThePlayersPlaceAmongFriends) {
  Load("info_pane_test_layers.cfg");
  cInfoPaneLayer* layer = Layer("InfoPaneChallenge");
  ASSERT_NE(layer, nullptr);
  ASSERT_TRUE(Show(layer));
  auto* pane = static_cast<cChallengePane*>(Pane(layer));
  ASSERT_EQ(pane->GetTableContextId(), 1);
  EXPECT_EQ(pane->GetLeaderboardId(), kBoard);
  // Before any list is served, the pane is loading and its centre label shows the loading text.
  EXPECT_EQ(pane->GetType(), cChallengePane::kLoading) << "no list yet";
  EXPECT_EQ(LabelText(pane, cFriendScorePane::kCenterTextId), "Loading");
  EXPECT_TRUE(pane->IsLoading());

  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  const struct {
    std::vector<Row> rows;
    std::uint8_t type;
    const char* challenger;
    std::int64_t needed;
    const char* top;
    const char* bottom;
    const char* center;
    bool champion;
  } cases[] = {
      {{{"me", 500}}, cChallengePane::kAlone, nullptr, 0, "", "", "No friends", false},
      {{{"me", 900}, {"a", 500}},
       cChallengePane::kLeading,
       "me",
       0,
       "Champion 900 on First table",
       "",
       "",
       true},
      {{{"a", 1000}, {"me", 999}},
       cChallengePane::kFriendToBeat,
       "a",
       1,
       "Beat Na: 1,000",
       "Na needs 1",
       "",
       false},
      {{{"a", 1000}, {"me", 1000}}, cChallengePane::kFriendToBeat, "a", 1, nullptr, "Na needs 1", "", false},
      {{{"a", 7000}, {"b", 3000}, {"me", 1000}},
       cChallengePane::kFriendToBeat,
       "b",
       2000,
       nullptr,
       "Nb needs 2,000",
       "",
       false},
      {{{"a", 1000}, {"b", 300}},
       cChallengePane::kFriendToBeat,
       "b",
       300,
       nullptr,
       "Nb needs 300",
       "",
       false},
      {{{"a", 50}, {"me", 0}}, cChallengePane::kFriendToBeat, "a", 50, nullptr, "Na needs 50", "", false},
      {{{"a", 0}, {"b", 0}}, cChallengePane::kNotRanked, nullptr, 0, "", "", "Not ranked", false},
      {{}, cChallengePane::kNotRanked, nullptr, 0, "", "", "Not ranked", false},
      {{{"a", kMax}, {"me", -5}}, cChallengePane::kFriendToBeat, "a", kMax, nullptr, nullptr, "", false},
  };
  // Each served list gets a later stamp, so the pane takes it as new rather than as the list it
  // already read.
  double stamp = 1.0;
  for (const auto& c : cases) {
    const std::string what = std::to_string(c.rows.size()) + " rows, first " +
                             (c.rows.empty() ? std::string("-") : std::string(c.rows[0].id));
    Serve(kBoard, c.rows, stamp);
    stamp += 1.0;
    // One frame lets the served list be picked up. Until then polls, with a bound of 30, for the
    // showing state with the expected type.
    Frame();
    ASSERT_TRUE(
        Until([&] { return pane->GetState() == cChallengePane::kShowing && pane->GetType() == c.type; }, 30))
        << what << ": state " << int(pane->GetState()) << " type " << int(pane->GetType());
    if (c.challenger != nullptr) {
      EXPECT_EQ(pane->GetChallengerID().id, OnlineID(Jy::PureString(c.challenger)).id) << what;
      EXPECT_EQ(Narrow(pane->GetChallengerName()), std::string("N") + c.challenger) << what;
    }
    if (c.type == cChallengePane::kFriendToBeat) {
      EXPECT_EQ(pane->GetNeededScore(), c.needed) << what;
    }
    if (c.top != nullptr) {
      EXPECT_EQ(LabelText(pane, cFriendScorePane::kTopTextId), c.top) << what;
    }
    if (c.bottom != nullptr) {
      EXPECT_EQ(LabelText(pane, cFriendScorePane::kBottomTextId), c.bottom) << what;
    }
    EXPECT_EQ(LabelText(pane, cFriendScorePane::kCenterTextId), c.center) << what;
    EXPECT_EQ(Visible(pane->GetChampion()), c.champion) << what;
    // Only types that show a person wait for an avatar, and a pending avatar keeps the pane
    // loading one frame later.
    const bool avatar = c.type == cChallengePane::kFriendToBeat || c.type == cChallengePane::kLeading;
    // The picture never arrives here: the avatar waits and the pane says so.
    EXPECT_EQ(pane->IsAvatarPending(), avatar) << what;
    Frames(1);
    EXPECT_EQ(pane->IsLoading(), avatar) << what;
  }
}

TEST_F(FriendPanesTest, TheChallengeStaysWithItsTableAndFollowsTheNetwork) {
  Serve(kBoard, {{"a", 1000}, {"me", 400}}, 1.0);
  Load("info_pane_test_layers.cfg");
  cInfoPaneLayer* layer = Layer("InfoPaneChallenge");
  ASSERT_TRUE(Show(layer));
  auto* pane = static_cast<cChallengePane*>(Pane(layer));
  ASSERT_TRUE(Until([&] { return pane->GetState() == cChallengePane::kShowing; }, 30));
  // With a at 1000 and me at 400, the needed score is 1000 - 400 = 600.
  EXPECT_EQ(pane->GetNeededScore(), 600);

  // A table id with no record leaves the pane on table 1's challenge.
  gActiveTableID = 77;  // no record: the challenge stays
  Frames(3);
  EXPECT_EQ(pane->GetTableContextId(), 1);
  EXPECT_EQ(pane->GetNeededScore(), 600);
  EXPECT_EQ(pane->GetState(), cChallengePane::kShowing);

  gActiveTableID = 1;  // the same table again: nothing starts over
  Frames(3);
  EXPECT_EQ(pane->GetState(), cChallengePane::kShowing);

  gActiveTableID = 2;  // another board
  Frames(1);
  // Table 2 maps to the next board, so the pane starts loading that board's list.
  EXPECT_EQ(pane->GetLeaderboardId(), kBoard + 1);
  EXPECT_EQ(pane->GetType(), cChallengePane::kLoading);
  Serve(kBoard + 1, {{"me", 10}}, 2.0);
  ASSERT_TRUE(Until([&] { return pane->GetType() == cChallengePane::kAlone; }, 30));

  player.online = false;
  Frames(1);
  EXPECT_EQ(pane->GetState(), cChallengePane::kOffline);
  EXPECT_EQ(LabelText(pane, cFriendScorePane::kCenterTextId), "Sign in");
  // Both online and internet are cleared before forcing the offline type, which is what switches
  // the text from the sign-in prompt to the offline one.
  player.internet = false;
  pane->SetType(cChallengePane::kOfflineType, true);
  EXPECT_EQ(LabelText(pane, cFriendScorePane::kCenterTextId), "Offline");
  player.online = true;
  ASSERT_TRUE(Until([&] { return pane->GetState() == cChallengePane::kShowing; }, 30));
  EXPECT_EQ(pane->GetType(), cChallengePane::kAlone) << "the list is read again when the network returns";

  Serve(kBoard + 1, {{"c", 50}, {"me", 10}}, 3.0);  // a newer list
  ASSERT_TRUE(Until([&] { return pane->GetType() == cChallengePane::kFriendToBeat; }, 30));
  // With c at 50 and me at 10, the needed score is 50 - 10 = 40.
  EXPECT_EQ(pane->GetNeededScore(), 40);
}

TEST_F(FriendPanesTest, TheChallengersAvatarComesThroughTheAvatarCache) {
  // The platform knows the challenger by the id its friends' list gave.
  account.players.push_back(Host::AccountPlayer{"G:a", "Na"});
  Serve(kBoard, {{"a", 1000}, {"me", 400}}, 1.0);
  Load("info_pane_test_layers.cfg");
  cInfoPaneLayer* layer = Layer("InfoPaneChallenge");
  ASSERT_TRUE(Show(layer));
  auto* pane = static_cast<cChallengePane*>(Pane(layer));
  ASSERT_TRUE(Until([&] { return pane->GetState() == cChallengePane::kShowing; }, 30));
  auto* icon = pane->GetAvatarIcon().AsPlane();
  ASSERT_NE(icon, nullptr);
  EXPECT_TRUE(pane->IsAvatarPending());
  EXPECT_NE(icon->GetCurrentTexture(), &pane->GetAvatar()) << "the default until the picture comes";
  // Each poll advances the clock 100 ms, runs the process manager and delivers queued account
  // replies, stopping once the avatar is no longer pending or after 60 polls.
  ASSERT_TRUE(Until(
      [&] {
        clock.advanceMilliseconds(100);
        PlatformLib::gProcessManager.Update();
        account.deliverPending();
        return !pane->IsAvatarPending();
      },
      60));
  Frame();
  EXPECT_FALSE(pane->IsLoading());
  // Once delivered, the icon shows the pane's own avatar texture instead of the default one.
  EXPECT_EQ(icon->GetCurrentTexture(), &pane->GetAvatar());
  EXPECT_TRUE(Visible(pane->GetAvatarIcon()));
}

// On a board the game server keeps, the rows name the server's users, whom
// the platform has no picture of: the challenger (or the leading player)
// is shown beside the default icon, nothing is asked of the platform, and
// the pane does not wait for a picture that cannot come.
TEST_F(FriendPanesTest, AServerBoardsChallengerKeepsTheDefaultIconWithoutWaiting) {
  constexpr std::int32_t kServerBoard = -9000;
  // Table 1's all-time board is switched to the server board before the panes load, so the pane
  // reads its friends' list from that board.
  gTableInfoHolder.GetCreateTableInfo(1).leaderboardIdAllTime = kServerBoard;
  // Were the platform asked, it would answer with a picture.
  account.players.push_back(Host::AccountPlayer{"G:a", "Na"});
  Load("info_pane_test_layers.cfg");
  cInfoPaneLayer* layer = Layer("InfoPaneChallenge");
  ASSERT_TRUE(Show(layer));
  auto* pane = static_cast<cChallengePane*>(Pane(layer));
  const struct {
    std::vector<Row> rows;
    std::uint8_t type;
  } cases[] = {{{{"a", 1000}, {"me", 400}}, cChallengePane::kFriendToBeat},
               {{{"me", 1000}, {"a", 400}}, cChallengePane::kLeading}};
  double stamp = 1.0;
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    Serve(kServerBoard, c.rows, stamp);
    stamp += 1.0;
    ASSERT_TRUE(
        Until([&] { return pane->GetState() == cChallengePane::kShowing && pane->GetType() == c.type; }, 30));
    // Five frames of clock, process and delivery give the platform a chance to answer, had it been
    // asked.
    for (int frame = 0; frame < 5; ++frame) {
      clock.advanceMilliseconds(100);
      PlatformLib::gProcessManager.Update();
      account.deliverPending();
      Frame();
    }
    EXPECT_TRUE(account.playerQueries.empty()) << "the platform was asked for a server user";
    EXPECT_FALSE(pane->IsAvatarPending());
    EXPECT_FALSE(pane->IsLoading());
    auto* icon = pane->GetAvatarIcon().AsPlane();
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(Visible(pane->GetAvatarIcon()));
    EXPECT_NE(icon->GetCurrentTexture(), &pane->GetAvatar()) << "the default icon";
  }
}

TEST_F(FriendPanesTest, ATableNotYetAvailableIsNotRankedWithoutLoading) {
  gTableInfoHolder.GetCreateTableInfo(1).state = 2;
  Load("info_pane_test_layers.cfg");
  cInfoPaneLayer* layer = Layer("InfoPaneChallenge");
  ASSERT_TRUE(Show(layer));
  auto* pane = static_cast<cChallengePane*>(Pane(layer));
  // Two frames pass without any list being served, and the pane still settles on not ranked.
  Frames(2);
  EXPECT_EQ(pane->GetType(), cChallengePane::kNotRanked);
  EXPECT_EQ(LabelText(pane, cFriendScorePane::kCenterTextId), "Not ranked");
  EXPECT_EQ(friends->FindNodeOfView(kBoard), -1) << "no list asked for";
}

class KingPaneTest : public FriendPanesTest {
 protected:
  void StartKing() {
    // The king cache is a shared holder. StartKing must run before Crown, which uses `king`.
    king = VedezizAvedInfoHolder::Get();
    king->CheckOnlineState();
  }
  // The king cache reads the super-score list the tests serve.
  void Crown(const std::vector<Row>& rows, double stamp) {
    Serve(VedezizAvedInfoHolder::kBoard, rows, stamp);
    // The cache is updated explicitly from its node, so the served list takes effect at once.
    king->Update(*king->GetNode());
  }
};

TEST_F(KingPaneTest, TheKingAndThePointsStillNeeded) {
  StartKing();
  Load("info_pane_test_layers.cfg");
  cInfoPaneLayer* layer = Layer("InfoPaneKing");
  ASSERT_TRUE(Show(layer));
  auto* pane = static_cast<cVedezizAvedPane*>(Pane(layer));
  Frames(2);
  EXPECT_EQ(pane->GetType(), cVedezizAvedPane::kLoading);
  EXPECT_EQ(LabelText(pane, cFriendScorePane::kCenterTextId), "King loading");
  EXPECT_FALSE(pane->IsLoading()) << "a loading king does not hold the carousel";
  EXPECT_EQ(Narrow(pane->GetHeaderText()), "King");

  // The board holds public values, as a finished game posts them and the
  // rows show them.
  const struct {
    std::vector<Row> rows;
    std::uint8_t type;
    std::int64_t kingScore;
    std::int64_t needed;
    const char* top;
    const char* bottom;
    const char* center;
  } cases[] = {
      {{{"k", 3000}, {"b", 10}},
       cVedezizAvedPane::kOtherKing,
       3000,
       3000,
       "King Nk: 3,000",
       "Need 3,000",
       ""},
      {{{"k", 3000}, {"me", 2999}}, cVedezizAvedPane::kOtherKing, 3000, 1, nullptr, "Need 1", ""},
      {{{"k", 3000}, {"me", 3000}}, cVedezizAvedPane::kOtherKing, 3000, 1, nullptr, "Need 1", ""},
      {{{"me", 4000}, {"k", 3000}}, cVedezizAvedPane::kPlayerKing, 4000, 0, "You rule with 4,000", "", ""},
      {{{"me", 5}}, cVedezizAvedPane::kAlone, 0, 0, "", "", "King needs friends"},
      {{{"k", 0}}, cVedezizAvedPane::kNoKing, 0, 0, "", "", "No king"},
  };
  double stamp = 1.0;
  for (const auto& c : cases) {
    const std::string what = std::string(c.rows[0].id) + " " + std::to_string(c.rows.size());
    Crown(c.rows, stamp);
    stamp += 1.0;
    Frame();
    ASSERT_TRUE(Until(
        [&] { return pane->GetState() == cVedezizAvedPane::kShowing && pane->GetType() == c.type; }, 30))
        << what << ": state " << int(pane->GetState()) << " type " << int(pane->GetType());
    // After each crowning, the pane's cache version must equal the cache's change counter, showing
    // it read the newest state.
    EXPECT_EQ(pane->GetCacheVersion(), king->GetChangeCounter()) << what;
    if (c.type == cVedezizAvedPane::kOtherKing || c.type == cVedezizAvedPane::kPlayerKing) {
      EXPECT_EQ(pane->GetChallengerScore(), c.kingScore) << what;
      EXPECT_EQ(pane->GetNeededScore(), c.needed) << what;
    }
    if (c.top != nullptr) {
      EXPECT_EQ(LabelText(pane, cFriendScorePane::kTopTextId), c.top) << what;
    }
    EXPECT_EQ(LabelText(pane, cFriendScorePane::kBottomTextId), c.bottom) << what;
    EXPECT_EQ(LabelText(pane, cFriendScorePane::kCenterTextId), c.center) << what;
    EXPECT_EQ(Visible(pane->GetChampion()), c.type == cVedezizAvedPane::kPlayerKing) << what;
  }
}

TEST_F(KingPaneTest, ANewKingWhileHiddenResetsAndSignedOutAsksToSignIn) {
  StartKing();
  Crown({{"k", 3000}}, 1.0);
  Load("info_pane_test_layers.cfg");
  cInfoPaneLayer* layer = Layer("InfoPaneKing");
  ASSERT_TRUE(Show(layer));
  auto* pane = static_cast<cVedezizAvedPane*>(Pane(layer));
  ASSERT_TRUE(Until([&] { return pane->GetState() == cVedezizAvedPane::kShowing; }, 30));
  EXPECT_TRUE(pane->HasIconOverride());

  layer->Deactivate(0);
  // The layer is deactivated and the test waits up to 120 frames for the pane to hide before a new
  // king is crowned.
  ASSERT_TRUE(Until([&] { return !pane->IsShown(); }, 120));
  Crown({{"k2", 5000}}, 2.0);
  // The layer's update, while the layer is away.
  pane->ProcessPane(true, 1, 0);
  EXPECT_EQ(pane->GetState(), cVedezizAvedPane::kStart) << "hidden: reset";
  pane->ProcessPane(true, 1, 0);
  EXPECT_EQ(pane->GetState(), cVedezizAvedPane::kWaitingToShow) << "started again, waiting to be shown";
  EXPECT_EQ(pane->GetChallengerScore(), 5000);

  ASSERT_TRUE(Show(layer));
  ASSERT_TRUE(Until([&] { return pane->GetState() == cVedezizAvedPane::kShowing; }, 30));
  EXPECT_EQ(LabelText(pane, cFriendScorePane::kTopTextId), "King Nk2: 5,000");

  player.online = false;
  king->Reset();  // as the cache does when the player signs out
  // With the player offline and the cache reset, the pane shows the king sign-in text. Back
  // online, the emptied cache yields the signed-out type.
  Frames(1);
  EXPECT_EQ(pane->GetState(), cVedezizAvedPane::kOffline);
  EXPECT_EQ(LabelText(pane, cFriendScorePane::kCenterTextId), "King sign in");
  player.online = true;
  Frames(2);
  EXPECT_EQ(pane->GetType(), cVedezizAvedPane::kSignedOut) << "the cache knows no player";
}

}  // namespace
}  // namespace InfoPaneTest
