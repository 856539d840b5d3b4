// The friends' leaderboard cache: which lists are fetched and when, and how
// a fetched list is merged with the player's own scores.

#include "content/FriendsLeaderboard.h"
#include "content/VedezizAvedInfoHolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/TableInfoHolder.h"
#include "content/UserProfile.h"
#include "jy/core/EngineClock.h"
#include "online/OnlinePlayer.h"
#include "platformlib/process/ProcessManager.h"
#include "tests/support/ScriptedPlayerAccount.h"

namespace {

using Host::AccountPlayer;
using Host::AccountScore;
using PlatformLib::gProcessManager;
using PlatformLib::OnlineID;
using PlatformLib::PPtr;
using Holder = FriendsLBInfoHolder;

// The tests change these public fields before triggering the player's events, and the scoreboard
// id ignores its argument and returns the current user.
class FakeOnlinePlayer final : public cOnlinePlayer {
 public:
  bool online = true;
  bool restricted = false;
  OnlineID user{Jy::PureString("1")};
  Jy::Ucs2 name;

  bool IsUserOnline() const override { return online; }
  bool IsOnlineRestricted() const override { return restricted; }
  const OnlineID& GetCurrentUser() const override { return user; }
  OnlineID GetUserOnlineIDForScoreboard(std::int32_t) const override { return user; }
  const Jy::Ucs2& GetUserOnlineName() const override { return name; }
  void SetUserOnlineName(const Jy::PureUcs2& newName) override { name = newName; }
};

// Installed as the leaderboard hook that names a board, so board 10 becomes the category "LB_10"
// that Asked() later reports.
Jy::String identifier(std::int64_t board) {
  Jy::String text;
  const long long number = board;
  return text.format("LB_%n", number);
}

// Reinterprets the name's 16-bit units as char16_t, count units long, so expectations can be
// written as u"" literals.
std::u16string shown(const Holder::NameString& name) {
  return std::u16string(reinterpret_cast<const char16_t*>(name.text), static_cast<std::size_t>(name.count));
}

class FriendsLeaderboard : public ::testing::Test {
 protected:
  // The fake player is installed and named "Me" and the hooks are set before Holder::Get, so the
  // holder starts against a signed-in player, and two frames let it reach kActive.
  void SetUp() override {
    previousPlayer = cOnlinePlayer::Install(&player);
    const std::uint16_t me[] = {'M', 'e'};
    player.name.set(me, 2);
    previousHooks = SetPlatformLeaderboardHooks({&identifier, nullptr, nullptr, nullptr});
    Holder::m_ProfileUpdated = false;
    userProfile.ResetToDefault();
    holder = Holder::Get();
    Frames(2);
  }
  // The holder is shut down and unregistered before pending answers are flushed and frames run, so
  // a late answer cannot reach a live holder from this test; then profile, tables, hooks and
  // player are put back.
  void TearDown() override {
    holder->Reset();
    holder->Shutdown_AtExit();
    holder->Unregister();
    holder = nullptr;
    account.deliverPending();
    Frames(2);
    gTableInfoHolder.Destroy();
    userProfile.ResetToDefault();
    userProfile.tablesSection().ResetToDefault();
    SetPlatformLeaderboardHooks(previousHooks);
    cOnlinePlayer::Install(previousPlayer);
  }

  // Each step moves the virtual clock, then runs the process manager once, so Frames(3, 301000)
  // advances time by 903 seconds in three updates.
  void Frames(int n, std::int64_t milliseconds = 16) {
    for (int i = 0; i < n; ++i) {
      clock.advanceMilliseconds(milliseconds);
      gProcessManager.Update();
    }
  }
  // The boards asked for, in order.
  std::vector<std::string> Asked() const {
    std::vector<std::string> boards;
    for (const Host::AccountLeaderboardQuery& query : account.scoreQueries) boards.push_back(query.category);
    return boards;
  }
  // The platform answers with these friends (id number, score).
  void Answer(const std::vector<std::pair<std::string, std::int64_t>>& rows) {
    account.boardScores.clear();
    account.players.clear();
    std::int32_t rank = 1;
    for (const auto& [id, score] : rows) {
      account.boardScores.push_back(AccountScore{"G:" + id, "", score, rank++});
      account.players.push_back(AccountPlayer{"G:" + id, "N" + id});
    }
  }
  // Two delivery rounds followed by three frames; the tests rely on this to finish one running
  // fetch.
  void Deliver() {
    account.deliverPending();
    account.deliverPending();
    Frames(3);
  }

  Jy::ScopedVirtualClock clock;
  AppTest::ScriptedPlayerAccount account;
  Host::ScopedPlayerAccount installed{account};
  FakeOnlinePlayer player;
  cOnlinePlayer* previousPlayer = nullptr;
  PlatformLeaderboardHooks previousHooks;
  PPtr<Holder> holder;
};

TEST_F(FriendsLeaderboard, AViewAskedTwiceIsFetchedOnceAndAQueuedViewMovesToTheFront) {
  ASSERT_EQ(holder->GetStateValue(), Holder::kActive);
  PPtr<Holder::FriendLBNode> a = holder->GetLBData(10, 300);
  PPtr<Holder::FriendLBNode> again = holder->GetLBData(10, 300);
  EXPECT_EQ(a.Get(), again.Get());
  Frames(3);
  EXPECT_EQ(Asked(), (std::vector<std::string>{"LB_10"}));
  holder->GetLBData(10, 300);
  Frames(3);
  EXPECT_EQ(Asked().size(), 1u) << "a running fetch is not asked again";
  EXPECT_TRUE(holder->IsUnderUpdate(10));

  // While 10 is fetched: 20 and 30 are queued, then 20 is asked again.
  PPtr<Holder::FriendLBNode> b = holder->GetLBData(20, 300);
  PPtr<Holder::FriendLBNode> c = holder->GetLBData(30, 300);
  holder->GetLBData(20, 300);
  // View 20 was queued before 30 but was asked again, and it now sits at the end of the list, the
  // end from which fetches are taken, as the later order LB_20 then LB_30 shows.
  EXPECT_EQ(holder->GetUpdateList(), (std::vector<std::int32_t>{30, 20}));
  // Every fetch that follows gets this same one-row answer, since Answer is not called again in
  // the loop.
  Answer({{"5", 100}});
  for (int i = 0; i < 3; ++i) {
    Deliver();
    Frames(3);
  }
  EXPECT_EQ(Asked(), (std::vector<std::string>{"LB_10", "LB_20", "LB_30"}));
  EXPECT_FALSE(a->mData.IsNull());
  // Nodes are indexed in creation order, so views 10, 20 and 30 sit at 0, 1 and 2, and a view
  // never asked for gives -1.
  EXPECT_EQ(holder->FindNodeOfView(30), 2);
  EXPECT_EQ(holder->FindNodeOfView(31), -1);
}

TEST_F(FriendsLeaderboard, ANegativeAgeNeverFetchesButAHeldNodeIsRefreshedEveryFiveMinutes) {
  PPtr<Holder::FriendLBNode> held = holder->GetLBData(40, -1);
  // Only view 40 stays referenced by `held`, which is what the sweep below relies on.
  holder->GetLBData(41, -1);  // let go at once: never swept
  Frames(5);
  // Before the sweep time: the never-updated node counts as old only once
  // the uptime passed five minutes.
  Frames(3, 301000);
  // After three steps of 301 seconds the uptime is past five minutes, and only the held node 40 is
  // fetched.
  EXPECT_EQ(Asked(), (std::vector<std::string>{"LB_40"}));
  Answer({});
  Deliver();
  Frames(10);
  EXPECT_EQ(Asked().size(), 1u) << "fresh for five minutes";
  EXPECT_EQ(holder->GetLBData(40, -1)->mData.IsNull(), false);
  // Another 301 seconds make the fetched node old again, so the sweep asks for LB_40 a second
  // time.
  Frames(1, 301000);
  Frames(2);
  EXPECT_EQ(Asked(), (std::vector<std::string>{"LB_40", "LB_40"}));
}

TEST_F(FriendsLeaderboard, AFailedFetchIsQueuedAgainAfterAPauseOfThreeHundredSteps) {
  PPtr<Holder::FriendLBNode> held = holder->GetLBData(50, 300);
  Frames(2);
  ASSERT_EQ(Asked().size(), 1u);
  // Cancelling the running fetch makes it fail, which puts the holder into kCoolingDown with view
  // 50 back on the update list.
  holder->GetFetch()->Cancel();
  account.deliverPending();
  Frames(3);
  EXPECT_EQ(holder->GetFetchPhase(), Holder::kCoolingDown);
  EXPECT_EQ(holder->GetUpdateList(), (std::vector<std::int32_t>{50}));
  // Counting the three frames after the cancel, 293 steps pass with no new ask and 308 with one,
  // which brackets the pause of three hundred steps.
  Frames(290);
  EXPECT_EQ(Asked().size(), 1u);
  Frames(15);
  EXPECT_EQ(Asked().size(), 2u);
}

TEST_F(FriendsLeaderboard, RestrictedOrSignedOutPlayersFetchNothing) {
  PPtr<Holder::FriendLBNode> held = holder->GetLBData(60, 300);
  Answer({{"5", 100}});
  Frames(2);
  Deliver();
  ASSERT_FALSE(held->mData.IsNull());
  player.online = false;
  player.OnUserEvent.Trigger(cOnlinePlayer::kUserSignedOut);
  EXPECT_EQ(holder->GetStateValue(), Holder::kInactive);
  EXPECT_TRUE(held->mData.IsNull()) << "sign-out drops the lists";

  player.online = true;
  player.restricted = true;
  player.OnUserEvent.Trigger(cOnlinePlayer::kUserSignedIn);
  EXPECT_EQ(holder->GetStateValue(), Holder::kRestricted);
  holder->GetLBData(61, 300);
  // Even after a long wait the count stays at the single ask made for view 60 before sign-out.
  Frames(5, 301000);
  EXPECT_EQ(Asked().size(), 1u);
}

TEST_F(FriendsLeaderboard, AFetchedListTakesThePendingScoreWhenItIsHigher) {
  const OnlineID me = player.user;
  struct Case {
    std::int64_t pending;
    std::int64_t mine;
  };
  // With a pending 7000 above the board's 6000 the player's row takes 7000 and passes the friend's
  // 6500 to index 0, while a pending 5000 leaves the board's 6000 at index 1.
  const Case cases[] = {{7000, 7000}, {5000, 6000}};
  for (const Case& c : cases) {
    userProfile.ResetToDefault();
    userProfile.AddEntry(70, c.pending, nullptr, ScoreListHandler::kNoValue);
    PPtr<PlatformLib::ScoreboardCache> cache(new PlatformLib::ScoreboardCache(2, 2));
    cache->SetEntry(0, OnlineID(Jy::PureString("9")), 1, Jy::PureString("Friend"), 6500);
    cache->SetEntry(1, me, 2, Jy::PureString("Me"), 6000);
    PPtr<Holder::FriendLBData> data(new Holder::FriendLBData(70));
    data->Update(*cache, me, false);
    ASSERT_EQ(data->GetCount(), 2);
    ASSERT_GE(data->GetLocalIndex(), 0);
    EXPECT_EQ(data->GetEntry(data->GetLocalIndex()).score, c.mine) << c.pending;
    EXPECT_EQ(data->GetLocalIndex(), c.mine > 6500 ? 0 : 1) << c.pending;
  }
}

TEST_F(FriendsLeaderboard, ListsKeepAHundredAndOneRowsAndThePlayerJoinsOnlyWhileThereIsRoom) {
  const OnlineID me = player.user;
  userProfile.AddEntry(80, 1, nullptr, ScoreListHandler::kNoValue);
  struct Case {
    std::int32_t rows;
    std::int32_t kept;
    bool joined;
  };
  // 150 rows are cut to 101 with no room for the player, 101 rows leave no room either, 100 rows
  // plus the player make 101, and an empty board holds only the player.
  const Case cases[] = {{150, 101, false}, {101, 101, false}, {100, 101, true}, {0, 1, true}};
  for (const Case& c : cases) {
    PPtr<PlatformLib::ScoreboardCache> cache(new PlatformLib::ScoreboardCache(c.rows, c.rows));
    for (std::int32_t i = 0; i < c.rows; ++i) {
      cache->SetEntry(i, OnlineID(std::int64_t{1000 + i}), i + 1, Jy::PureString("F"), 10000 - i);
    }
    PPtr<Holder::FriendLBData> data(new Holder::FriendLBData(80));
    data->Update(*cache, me, true);
    EXPECT_EQ(data->GetCount(), c.kept) << c.rows;
    EXPECT_EQ(data->GetLocalIndex() >= 0, c.joined) << c.rows;
    if (c.joined) {
      EXPECT_EQ(shown(data->GetEntry(data->GetLocalIndex()).name), u"Me");
      // A joined player row takes the profile name "Me" and rank 0 rather than a board rank.
      EXPECT_EQ(data->GetEntry(data->GetLocalIndex()).rank, 0);
    }
  }
}

TEST_F(FriendsLeaderboard, EqualScoresKeepTheBoardsOrderWithThePlayerFirst) {
  const OnlineID me = player.user;
  PPtr<PlatformLib::ScoreboardCache> cache(new PlatformLib::ScoreboardCache(3, 3));
  cache->SetEntry(0, OnlineID(std::int64_t{3}), 3, Jy::PureString("C"), 500);
  cache->SetEntry(1, OnlineID(std::int64_t{1}), 1, Jy::PureString("A"), 500);
  cache->SetEntry(2, OnlineID(std::int64_t{2}), 2, Jy::PureString("B"), 900);
  PPtr<Holder::FriendLBData> data(new Holder::FriendLBData(90));
  data->Update(*cache, me, false);
  ASSERT_TRUE(data->UpdateUserScore(500, me, false));
  ASSERT_EQ(data->GetCount(), 4);
  // B leads with 900, and the player's tied 500 goes before both friends; A comes before C
  // although C was set in slot 0.
  const std::int64_t order[] = {2, me.id, 1, 3};
  for (std::int32_t i = 0; i < 4; ++i) EXPECT_EQ(data->GetEntry(i).onlineId.id, order[i]) << i;
  EXPECT_EQ(data->GetLocalIndex(), 1);
  EXPECT_FALSE(data->UpdateUserScore(400, me, false)) << "a lower score changes nothing";
}

TEST_F(FriendsLeaderboard, ABoardScoreAboveTheProfilesBestRaisesIt) {
  cTableInfoBase& table = gTableInfoHolder.GetCreateTableInfo(12);
  table.leaderboardIdAllTime = 95;
  const OnlineID me = player.user;
  struct Case {
    std::int64_t best;
    std::int64_t board;
    std::int64_t after;
  };
  // Table 12's all-time board is 95, so a board score of 4000 raises a best of 1000 to 4000 but
  // leaves a best of 5000 alone.
  const Case cases[] = {{1000, 4000, 4000}, {5000, 4000, 5000}};
  for (const Case& c : cases) {
    userProfile.tableNode(12)->bestScore = c.best;
    userProfile.AddEntry(95, 4000, nullptr, ScoreListHandler::kNoValue);
    PPtr<PlatformLib::ScoreboardCache> cache(new PlatformLib::ScoreboardCache(1, 1));
    cache->SetEntry(0, me, 1, Jy::PureString("Me"), c.board);
    PPtr<Holder::FriendLBData> data(new Holder::FriendLBData(95));
    data->Update(*cache, me, false);
    EXPECT_EQ(userProfile.tableNode(12)->bestScore, c.after) << c.best;
  }
}

TEST_F(FriendsLeaderboard, ANewScoreAndANewNameReachTheCachedList) {
  std::vector<int> changed;
  struct Listener {
    std::vector<int>* seen;
    void On(int index) { seen->push_back(index); }
  } listener{&changed};
  PlatformLib::EventHandler<void(int)> handler(
      holder->OnNodeChanged, Jy::Delegate<void(int)>::create<Listener, &Listener::On>(listener));
  PPtr<Holder::FriendLBNode> held = holder->GetLBData(100, 300);
  Answer({{"5", 800}});
  Frames(2);
  Deliver();
  // The first fetch reports the node's index 0; UpdateNode then fires a second change and writes
  // 900 into the player's row, and the rename event fires a third.
  EXPECT_EQ(changed, (std::vector<int>{0}));
  holder->UpdateNode(100, 900);
  EXPECT_EQ(changed.size(), 2u);
  ASSERT_EQ(held->mData->GetLocalIndex(), 0);
  EXPECT_EQ(held->mData->GetEntry(0).score, 900);
  const std::uint16_t renamed[] = {'Z', 'o', 'e'};
  player.OnUserOnlineNameChanged.Trigger(Jy::PureUcs2(renamed, 3));
  EXPECT_EQ(shown(held->mData->GetEntry(0).name), u"Zoe");
  EXPECT_EQ(changed.size(), 3u);
}

TEST(UserNameString, LongNamesKeepThirtyOneCharactersAndAnEllipsis) {
  struct Case {
    std::string utf8;
    std::u16string expected;
  };
  const std::string forty(40, 'a');
  const std::string thirtyOne(31, 'b');
  // Names keep at most 31 units, and anything longer, an invalid byte such as 0xFF or a four-byte
  // sequence that needs more than one 16-bit unit ends the text with an ellipsis; exactly 31 units
  // and the empty string come through whole.
  const Case cases[] = {
      {forty, std::u16string(31, u'a') + u"\u2026"},
      {thirtyOne, std::u16string(31, u'b')},
      {"\xC3\xA9t\xC3\xA9", u"\u00e9t\u00e9"},
      {"ab\xFF"
       "cd",
       u"ab\u2026"},
      {"a\xF0\x9F\x98\x80z", u"a\u2026"},
      {"", u""},
  };
  for (const Case& c : cases) {
    Holder::NameString name;
    name.SetFromUtf8(c.utf8.data(), static_cast<std::int32_t>(c.utf8.size()));
    EXPECT_EQ(shown(name), c.expected) << c.utf8;
  }
  const std::u16string units(40, u'x');
  Holder::NameString wide;
  wide.SetFromUcs2(reinterpret_cast<const std::uint16_t*>(units.data()), 40);
  EXPECT_EQ(shown(wide), std::u16string(31, u'x') + u"\u2026");
  wide.SetFromUcs2(reinterpret_cast<const std::uint16_t*>(units.data()), 31);
  EXPECT_EQ(shown(wide), std::u16string(31, u'x'));

  class OnlyA final : public cUserNameGlyphs {
   public:
    bool HasGlyph(std::uint16_t c) const override { return c == 'a'; }
  } font;
  Holder::NameString withFont;
  withFont.SetFromUtf8("abA", 3, &font);
  EXPECT_EQ(shown(withFont), u"a??");
}

}  // namespace

// The king of the super-score board among the player and friends.
namespace {

class KingHolder : public FriendsLeaderboard {
 protected:
  void SetUp() override {
    FriendsLeaderboard::SetUp();
    // One the game object made earlier in this program follows another
    // player: each test starts its own.
    Dispose(VedezizAvedInfoHolder::Get());
    king = VedezizAvedInfoHolder::Get();
    Frames(5);
  }
  void TearDown() override {
    king->Reset();
    Dispose(king);
    king = nullptr;
    FriendsLeaderboard::TearDown();
  }
  // Shuts down and unregisters a holder so the next Get builds a fresh one.
  static void Dispose(PPtr<VedezizAvedInfoHolder> holder) {
    holder->Shutdown_AtExit();
    holder->Unregister();
  }
  // The board answers with these rows once the list is stale.
  void Serve(const std::vector<std::pair<std::string, std::int64_t>>& rows) {
    Answer(rows);
    // Moving 301 seconds makes the data older than the 300 passed to UpdateIfNeed, so a new fetch
    // starts and picks up these rows.
    Frames(1, 301000);
    king->UpdateIfNeed(300);
    Frames(3);
    Deliver();
    Frames(2);
  }
  // Builds the id the same way the fake player's user is built, so comparisons use the same
  // numeric id.
  static std::int64_t Id(const char* text) { return OnlineID(Jy::PureString(text)).id; }

  PPtr<VedezizAvedInfoHolder> king;
};

TEST_F(KingHolder, TheKingStateFollowsTheTopRow) {
  ASSERT_EQ(king->GetStep(), VedezizAvedInfoHolder::kWaitingForData);
  ASSERT_EQ(king->GetKingState(), VedezizAvedInfoHolder::kRequested);
  Answer({});
  Deliver();
  Frames(2);
  ASSERT_EQ(king->GetStep(), VedezizAvedInfoHolder::kWatching);
  EXPECT_EQ(king->GetKingState(), VedezizAvedInfoHolder::kNoKing);
  const struct {
    std::vector<std::pair<std::string, std::int64_t>> rows;
    std::int32_t state;
    const char* king;
  } cases[] = {
      // The board holds public values, as a finished game posts them.
      {{{"1", 5}}, VedezizAvedInfoHolder::kOnlyPlayer, nullptr},
      {{{"7", 0}, {"1", 0}}, VedezizAvedInfoHolder::kNoKing, nullptr},
      {{{"7", 3}, {"1", 2}}, VedezizAvedInfoHolder::kOtherKing, "7"},
      {{{"7", 3}, {"1", 4}}, VedezizAvedInfoHolder::kPlayerKing, "1"},
  };
  for (const auto& c : cases) {
    const std::int32_t counter = king->GetChangeCounter();
    Serve(c.rows);
    EXPECT_EQ(king->GetKingState(), c.state) << c.rows.size();
    EXPECT_GT(king->GetChangeCounter(), counter);
    EXPECT_EQ(king->GetStep(), VedezizAvedInfoHolder::kWatching);
    if (c.king != nullptr) {
      EXPECT_EQ(king->GetKingID().id, Id(c.king));
      const std::u16string name(reinterpret_cast<const char16_t*>(king->GetKingName().data),
                                static_cast<std::size_t>(king->GetKingName().length));
      // Answer names each row "N" plus its id, so king 7 must read back as "N7".
      EXPECT_EQ(name, u"N" + std::u16string(c.king, c.king + 1));
    }
  }
  // Kept in the native form.
  EXPECT_EQ(king->GetKingScore(), 4000000u);
}

TEST_F(KingHolder, UpdateIfNeedAsksAgainOnlyForOlderData) {
  Answer({{"7", 3000000}});
  Deliver();
  Frames(2);
  ASSERT_EQ(king->GetKingState(), VedezizAvedInfoHolder::kOtherKing);
  const std::size_t asked = Asked().size();
  // At 200 seconds old the data is younger than 300, so nothing is asked; another 101 seconds make
  // it 301 old and UpdateIfNeed moves to kRefreshing.
  Frames(1, 200000);
  king->UpdateIfNeed(300);
  Frames(3);
  EXPECT_EQ(Asked().size(), asked) << "200 s old";
  EXPECT_EQ(king->GetStep(), VedezizAvedInfoHolder::kWatching);
  Frames(1, 101000);
  king->UpdateIfNeed(300);
  EXPECT_EQ(king->GetStep(), VedezizAvedInfoHolder::kRefreshing);
  Frames(3);
  EXPECT_EQ(Asked().size(), asked + 1);
  Answer({{"8", 9000000}});
  Deliver();
  Frames(2);
  EXPECT_EQ(king->GetStep(), VedezizAvedInfoHolder::kWatching);
  EXPECT_EQ(king->GetKingID().id, Id("8"));
  // After the new answer, the former king 7 is kept as the previous king.
  EXPECT_EQ(king->GetPreviousKingID().id, Id("7"));
}

TEST_F(KingHolder, AnotherPlayerResetsAndKeepsTheFormerKing) {
  Answer({{"7", 3000000}, {"1", 10}});
  Deliver();
  Frames(2);
  ASSERT_EQ(king->GetKingState(), VedezizAvedInfoHolder::kOtherKing);
  const std::size_t asked = Asked().size();
  player.user = OnlineID(Jy::PureString("2"));
  // A user change resets the state to kRequested and clears the king, but keeps the former king
  // and the former player's id and asks for the new player's list.
  player.OnUserEvent.Trigger(cOnlinePlayer::kUserChanged);
  EXPECT_EQ(king->GetKingState(), VedezizAvedInfoHolder::kRequested);
  EXPECT_EQ(king->GetKingID().id, OnlineID::kNoPlayer);
  EXPECT_EQ(king->GetPreviousKingID().id, Id("7"));
  EXPECT_EQ(king->GetPreviousMyID().id, Id("1"));
  EXPECT_EQ(king->GetMyID().id, Id("2"));
  Frames(3);
  EXPECT_GT(Asked().size(), asked) << "the new player's list is asked for";

  player.online = false;
  // Sign-out drops the node and goes idle; a restricted player on the next network event ends in
  // kParentalControl.
  player.OnUserEvent.Trigger(cOnlinePlayer::kUserSignedOut);
  EXPECT_EQ(king->GetKingState(), VedezizAvedInfoHolder::kUnknown);
  EXPECT_EQ(king->GetStep(), VedezizAvedInfoHolder::kIdle);
  EXPECT_TRUE(king->GetNode().IsNull());
  player.online = true;
  player.restricted = true;
  player.OnNetEvent.Trigger(cOnlinePlayer::kInternetChanged);
  EXPECT_EQ(king->GetKingState(), VedezizAvedInfoHolder::kParentalControl);
  EXPECT_EQ(king->GetStep(), VedezizAvedInfoHolder::kRestricted);
}

}  // namespace
