// The friends' competitions of a table: which target is announced, which is
// beaten, the progress counter and the saved beaten target.

#include "content/CompetitionHandler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/TableInfo.h"
#include "content/UserProfile.h"
#include "jy/io/InputStream.h"
#include "online/OnlinePlayer.h"
#include "shell/StringTable.h"
#include "tests/jy/core/RecordingOutputStream.h"
#include "tests/support/ScopedServices.h"

namespace {

// An update asks the friends' cache for lists, which brings the cache up:
// each test takes down the one it made.
TEST(CompetitionHandler, WithoutABestScoreTheListIsEmpty) {
  // The friends' cache that Update brings up is held for the whole test and taken down when
  // `friends` goes out of scope.
  const JyTest::ScopedServices<FriendsLBInfoHolder> friends;
  CompetitionHandler handler;
  // No best score is set and no table is named, so Update builds no competition, and
  // FindCompetition(10) has nothing to select.
  handler.Update(0);
  EXPECT_EQ(handler.List().count, 0);
  handler.FindCompetition(10);
  EXPECT_FALSE(handler.HasCompetition());
}

// With a best of 5,000,000, the threshold is 90% of it, 4,500,000. 4,400,000 stays below it and is
// not announced; 4,500,000 reaches it and is. 5,000,000 equals the target, which is then reached
// rather than ahead, and is not announced.
TEST(CompetitionHandler, TheOwnBestIsAnnouncedOnlyFromNinetyPercentOfIt) {
  const JyTest::ScopedServices<FriendsLBInfoHolder> friends;
  struct Case {
    std::int64_t score;
    bool announced;
  };
  const Case cases[] = {{4400000, false}, {4500000, true}, {5000000, false}};
  for (const Case& c : cases) {
    // A fresh handler for each case, because a selection survives later updates and would carry
    // over into the next case.
    CompetitionHandler handler;
    handler.SetBestTableScore(5000000);
    handler.Update(0);
    handler.FindCompetition(c.score);
    EXPECT_EQ(handler.HasCompetition(), c.announced) << c.score;
  }
}

TEST(CompetitionHandler, ASelectionSurvivesAnUpdateAndALowerBestScoreIsIgnored) {
  const JyTest::ScopedServices<FriendsLBInfoHolder> friends;
  CompetitionHandler handler;
  handler.SetBestTableScore(1000);
  // SetBestTableScore keeps the higher value, so 500 after 1000 leaves the best at 1000.
  handler.SetBestTableScore(500);
  EXPECT_EQ(handler.BestTableScore(), 1000);
  handler.Update(0);
  // 950 is 95% of the 1000 target, above the 90% threshold, so this selects it.
  handler.FindCompetition(950);
  ASSERT_TRUE(handler.HasCompetition());
  // Another update with a higher score keeps the selected competition and its target of 1000.
  handler.Update(960);
  ASSERT_TRUE(handler.HasCompetition());
  EXPECT_EQ(handler.Current().target, 1000);
  // Raising the best to 2000 rebuilds the list on the next update; the selected target of 1000 no
  // longer exists, so nothing stays selected.
  handler.SetBestTableScore(2000);
  handler.Update(960);
  EXPECT_FALSE(handler.HasCompetition()) << "the competition it named is gone";
  handler.Reset(false);
  EXPECT_EQ(handler.List().count, 0);
}

TEST(CompetitionHandler, ABeatenTargetIsReportedOnceAndAnEqualScoreDoesNotBeatIt) {
  const JyTest::ScopedServices<FriendsLBInfoHolder> friends;
  CompetitionHandler handler;
  handler.SetBestTableScore(300);
  handler.Update(0);
  // A score equal to the target does not beat it. 301 does, and the target of 300 is remembered as
  // the highest beaten one.
  handler.FindBeatenCompetition(300);
  EXPECT_FALSE(handler.HasCompetition());
  handler.FindBeatenCompetition(301);
  ASSERT_TRUE(handler.HasCompetition());
  EXPECT_EQ(handler.HighestBeatenTarget(), 300);
  // The only target has already been reported, so even a higher score finds no further beaten
  // competition.
  handler.FindBeatenCompetition(400);
  EXPECT_FALSE(handler.HasCompetition());
}

TEST(CompetitionHandler, TheBeatenTargetIsSavedBigEndianAndAShortLoadChangesNothing) {
  const JyTest::ScopedServices<FriendsLBInfoHolder> friends;
  CompetitionHandler handler;
  // The beaten target 0x0102030405 is written as eight bytes, most significant first: 00 00 00 01
  // 02 03 04 05.
  handler.SetBestTableScore(0x0102030405);
  handler.Update(0);
  handler.FindBeatenCompetition(0x0102030406);
  JyTest::RecordingOutputStream out;
  handler.Save(out);
  const std::string expected("\x00\x00\x00\x01\x02\x03\x04\x05", 8);
  EXPECT_EQ(out.bytes, expected);

  CompetitionHandler other;
  // Only seven of the eight bytes are given, so Load fails and the handler keeps its beaten target
  // of 0.
  Jy::MemoryInputStream cut(out.bytes.data(), 7);
  EXPECT_FALSE(other.Load(cut));
  EXPECT_EQ(other.HighestBeatenTarget(), 0);
  Jy::MemoryInputStream in(out.bytes.data(), 8);
  ASSERT_TRUE(other.Load(in));
  EXPECT_EQ(other.HighestBeatenTarget(), 0x0102030405);
}

TEST(CompetitionScoreCounter, ANewTargetStartsOverAndOnlyScoreChangesCount) {
  CompetitionScoreCounter counter;
  CompetitionHandler::Competition first;
  first.target = 100;
  // Only a changed score counts. 10 then 10 again counts once, and 20 counts once more, giving 2
  // updates.
  counter.Update(first, 10);
  counter.Update(first, 10);
  counter.Update(first, 20);
  EXPECT_TRUE(counter.active);
  EXPECT_EQ(counter.updates, 2);
  CompetitionHandler::Competition second;
  second.target = 200;
  second.kind = CompetitionHandler::kOpponentAllTime;
  // A new target (200) with a new kind counts the same score of 20 again, raising the updates to
  // 3.
  counter.Update(second, 20);
  EXPECT_EQ(counter.target, 200);
  EXPECT_EQ(counter.kind, CompetitionHandler::kOpponentAllTime);
  EXPECT_EQ(counter.updates, 3) << "the same score counts again for a new target";
  // Reset makes the counter inactive and sets its target to -1, a value no real target takes here.
  counter.Reset();
  EXPECT_FALSE(counter.active);
  EXPECT_EQ(counter.target, -1);
}

// With friends' lists: a table whose board the friends' cache holds.
class FakePlayer final : public cOnlinePlayer {
 public:
  // The player's online id is 1. List uses it for the player's own row, and Update uses it to tell
  // that row apart from the friends'.
  PlatformLib::OnlineID user{std::int64_t{1}};
  bool online = true;
  Jy::Ucs2 name;
  bool IsUserOnline() const override { return online; }
  bool IsOnlineRestricted() const override { return false; }
  const PlatformLib::OnlineID& GetCurrentUser() const override { return user; }
  // Every scoreboard gets the same user, whatever board number is passed in.
  PlatformLib::OnlineID GetUserOnlineIDForScoreboard(std::int32_t) const override { return user; }
  const Jy::Ucs2& GetUserOnlineName() const override { return name; }
  void SetUserOnlineName(const Jy::PureUcs2& newName) override { name = newName; }
};

using Holder = FriendsLBInfoHolder;

// Reads the UTF-16 units as char16_t so texts compare directly with u"" literals. The length is
// counted in units.
std::u16string text(const Jy::PureUcs2& value) {
  return std::u16string(reinterpret_cast<const char16_t*>(value.data),
                        static_cast<std::size_t>(value.length));
}

class FriendsCompetitions : public ::testing::Test {
 protected:
  // kBoard is the all-time board the table record names. kTable is the record's context id, which
  // is also the profile node that holds the table's best score.
  static constexpr std::int32_t kBoard = 4321;
  static constexpr std::int32_t kTable = 3;

  void SetUp() override {
    // The fake player is installed for the test, and the one it replaces is kept so TearDown can
    // put it back.
    previous = cOnlinePlayer::Install(&player);
    record.contextId = kTable;
    record.leaderboardIdAllTime = kBoard;
    // Pointing the handler at the record lets Update find the table's board and context id.
    handler.table = &record;
    userProfile.tablesSection().ResetToDefault();
    userProfile.ResetToDefault();
  }
  void TearDown() override {
    userProfile.tablesSection().ResetToDefault();
    // The cache that Update and List brought up is reset, shut down and unregistered, so the next
    // test starts with none.
    PlatformLib::PPtr<Holder> holder = Holder::Get();
    holder->Reset();
    holder->Shutdown_AtExit();
    holder->Unregister();
    cOnlinePlayer::Install(previous);
    // The global string table is put back only if Texts installed this fixture's own table.
    if (StringTable::sInstance == &texts) StringTable::sInstance = guiTexts;
  }
  // The friends' list of a board as the cache holds it: the player's row
  // (when mine is not negative) and the friends' (name, score), in order.
  void List(std::int32_t board, std::int64_t mine,
            const std::vector<std::pair<std::string, std::int64_t>>& friends) {
    // Fills the board's node in the friends' cache directly, so Update reads these rows without
    // going online.
    PlatformLib::PPtr<Holder::FriendLBNode> node = Holder::Get()->GetLBData(board, -1.0f);
    // One row per friend, plus one for the player when `mine` is not negative. For example, one
    // friend and mine = 8000 give 2 rows.
    const auto rows = static_cast<std::int32_t>(friends.size()) + (mine >= 0 ? 1 : 0);
    PlatformLib::PPtr<PlatformLib::ScoreboardCache> cache(new PlatformLib::ScoreboardCache(rows, rows));
    std::int32_t i = 0;
    for (const auto& [name, score] : friends) {
      // Friends get ids 100, 101, … and ranks 1, 2, … in the order given. The first friend is
      // therefore id 100 at rank 1.
      cache->SetEntry(i, PlatformLib::OnlineID(std::int64_t{100 + i}), i + 1, Jy::PureString(name.c_str()),
                      score);
      ++i;
    }
    // The player's own row comes after the friends, ranked one below the last of them.
    if (mine >= 0) cache->SetEntry(i, player.user, i + 1, Jy::PureString("Me"), mine);
    node->mData = new Holder::FriendLBData(board);
    node->mData->Update(*cache, player.user, false);
    // The nodes are held here so they stay alive until the test ends.
    held.push_back(node);
  }
  void Texts(const std::vector<std::pair<const char*, const char*>>& entries) {
    for (const auto& [key, value] : entries) {
      const std::string v(value);
      // Each byte of the value becomes one 16-bit unit, so the values hold plain ASCII text.
      std::vector<std::uint16_t> units(v.begin(), v.end());
      texts.addData(Jy::PureString(key), Jy::PureUcs2(units.data(), static_cast<std::int32_t>(units.size())));
    }
    // Sorted once after every entry is added, then installed as the global table with the previous
    // one saved.
    texts.sort();
    guiTexts = StringTable::sInstance;
    StringTable::sInstance = &texts;
  }

  FakePlayer player;
  cOnlinePlayer* previous = nullptr;
  TableInfo record;
  CompetitionHandler handler;
  std::vector<PlatformLib::PPtr<Holder::FriendLBNode>> held;
  StringTable texts;
  StringTable* guiTexts = nullptr;
};

TEST_F(FriendsCompetitions, AFriendAboveTheBestIsSelectedAtOnceAndTheOwnBestFromTheProfile) {
  // The profile's best (10,000) is above the player's board row (8,000), and the profile's value
  // is the one used.
  userProfile.tableNodeAlt(kTable)->bestScore = 10000;
  List(kBoard, 8000, {{"Far", 50000}});
  handler.Update(0);
  ASSERT_EQ(handler.List().count, 2);
  EXPECT_EQ(handler.BestTableScore(), 10000) << "the profile's best, above the board's";
  EXPECT_EQ(handler.List()[0].kind, CompetitionHandler::kOwnAllTime);
  EXPECT_EQ(handler.List()[1].kind, CompetitionHandler::kOpponentAllTime);
  EXPECT_EQ(handler.List()[1].rank, 1);
  // 10,500 is already past the player's own best. The friend at 50,000 is still announced,
  // although 10,500 is far below 90% of that target.
  handler.FindCompetition(10500);
  ASSERT_TRUE(handler.HasCompetition()) << "a friend is announced whatever the distance";
  EXPECT_EQ(handler.Current().target, 50000);
  EXPECT_EQ(text(Jy::PureUcs2(handler.Current().name.text, handler.Current().name.count)), u"Far");
}

TEST_F(FriendsCompetitions, EqualTargetsAreOrderedByKindThenName) {
  // Three friends tie at 7,000 and one is at 6,000. With a best of 7,000, none of them is above
  // it, so only the player's own entry remains.
  List(kBoard, -1, {{"Bea", 7000}, {"Alan", 7000}, {"Al", 7000}, {"Zed", 6000}});
  handler.SetBestTableScore(7000);
  handler.Update(0);
  ASSERT_EQ(handler.List().count, 1) << "friends at or below the best known score are no target";
  // The first handler is reset and the profile cleared, so the fresh handler below builds its list
  // with no best known score.
  handler.Reset(true);
  userProfile.tablesSection().ResetToDefault();
  CompetitionHandler fresh;
  fresh.table = &record;
  fresh.Update(0);
  std::vector<std::u16string> names;
  for (const CompetitionHandler::Competition& c : fresh.List())
    names.push_back(text(Jy::PureUcs2(c.name.text, c.name.count)));
  // The lower target comes first (Zed at 6,000). The three tied at 7,000 then follow by name: Al,
  // Alan, Bea.
  EXPECT_EQ(names, (std::vector<std::u16string>{u"Zed", u"Al", u"Alan", u"Bea"}));
}

TEST_F(FriendsCompetitions, BeatenFriendsAreReportedLowestFirstOnePerCall) {
  // C, B and A get ids 100, 101 and 102. A score of 8,000 beats all three.
  List(kBoard, -1, {{"C", 7000}, {"B", 5000}, {"A", 3000}});
  handler.Update(0);
  std::vector<std::int64_t> beaten;
  std::vector<std::int64_t> opponents;
  // Four calls for three friends: each call reports one friend, lowest target first, and the
  // fourth finds none and ends the loop.
  for (int call = 0; call < 4; ++call) {
    handler.FindBeatenCompetition(8000);
    if (!handler.HasCompetition()) break;
    beaten.push_back(handler.Current().target);
    opponents.push_back(handler.BeatenOpponent().id);
  }
  EXPECT_EQ(beaten, (std::vector<std::int64_t>{3000, 5000, 7000}));
  EXPECT_EQ(opponents, (std::vector<std::int64_t>{102, 101, 100}));
}

TEST_F(FriendsCompetitions, TheSuperScoreStepsComeFromTheOtherTables) {
  // The other table's best (2,000,000) is the part of the super score this table does not add.
  userProfile.tableNodeAlt(0)->bestScore = 2000000;
  userProfile.tableNodeAlt(kTable)->bestScore = 1000000;
  // The player stands at 3 on the super-score board; one friend is ahead.
  List(cZaruvidSuperScore::kLeaderboard, 3, {{"Ahead", 5}});
  handler.Update(0);
  ASSERT_EQ(handler.List().count, 3);
  EXPECT_EQ(handler.BestSuperScore(), 3);
  // Targets in table points: the next step minus the other tables' 2,000,000.
  EXPECT_EQ(handler.List()[0].kind, CompetitionHandler::kOwnAllTime);
  EXPECT_EQ(handler.List()[1].kind, CompetitionHandler::kOwnSuperScore);
  EXPECT_EQ(handler.List()[1].target, 2000000);
  EXPECT_EQ(handler.List()[1].displayScore, 3);
  EXPECT_EQ(handler.List()[2].kind, CompetitionHandler::kOpponentSuperScore);
  EXPECT_EQ(handler.List()[2].target, 4000000);
  EXPECT_EQ(handler.List()[2].displayScore, 5);
  // Any non-zero suppression stops Update from building the list, so it comes out empty.
  handler.suppression = 1;
  handler.Update(0);
  EXPECT_EQ(handler.List().count, 0) << "suppressed competitions are not built";
}

TEST_F(FriendsCompetitions, AnotherPlayerForgetsTheBestKnownScores) {
  // After PostInitialize the handler follows the player's user and network events, which the
  // triggers below use.
  handler.PostInitialize();
  EXPECT_TRUE(handler.UserOnline());
  List(cZaruvidSuperScore::kLeaderboard, 3, {});
  handler.SetBestTableScore(9000);
  handler.Update(0);
  EXPECT_EQ(handler.BestSuperScore(), 3);
  // Reset(false) keeps the best known scores while the player stays the same.
  handler.Reset(false);
  EXPECT_EQ(handler.BestTableScore(), 9000) << "the same player keeps them";
  // A new user id, followed by the user-changed event, makes the handler forget both best scores
  // (-1).
  player.user = PlatformLib::OnlineID(std::int64_t{2});
  player.OnUserEvent.Trigger(cOnlinePlayer::kUserChanged);
  EXPECT_EQ(handler.BestTableScore(), -1);
  EXPECT_EQ(handler.BestSuperScore(), -1);
  player.online = false;
  player.OnNetEvent.Trigger(cOnlinePlayer::kInternetChanged);
  EXPECT_FALSE(handler.UserOnline());
  EXPECT_TRUE(handler.RefreshNeeded()) << "going offline asks for a refresh";
}

TEST_F(FriendsCompetitions, TheProgressTextNamesTheFriendAndTheDistance) {
  // Each %n takes the next value. The first line is given the name, 0, 0 and the rank, and this
  // text uses the first two. The second line is given the distance.
  Texts({{"CH_OPPONENT_ALLTIME_0", "vs %n #%n"}, {"CH_OPPONENT_ALLTIME_1", "%n to go"}});
  List(kBoard, -1, {{"Al", 12500}});
  handler.Update(0);
  ASSERT_EQ(handler.List().count, 1);
  // The first line is given name, 0, 0 and rank: this text shows the first two.
  const Jy::Ucs2 progress = handler.List()[0].GetProgressText(10000);
  // The distance is 12,500 − 10,000 = 2,500, shown with a thousands separator.
  EXPECT_EQ(text(Jy::PureUcs2(progress)), u"vs Al #0\n2,500 to go");
  CompetitionScoreCounter counter;
  // The counter takes the competition's opponent (id 100, the first friend) and its progress text.
  counter.Update(handler.List()[0], 10000);
  EXPECT_EQ(counter.opponentId.id, 100);
  EXPECT_EQ(text(Jy::PureUcs2(counter.progressText)), u"vs Al #0\n2,500 to go");
  CompetitionHandler::Competition other = handler.List()[0];
  other.opponentId = PlatformLib::OnlineID(std::int64_t{7});
  // The same target with another opponent (id 7) counts as a new competition, so the counter
  // starts over at score 10,000.
  counter.Update(other, 10000);
  EXPECT_EQ(counter.lastScore, 10000);
  EXPECT_EQ(counter.opponentId.id, 7) << "another friend with the same target starts over";
}

}  // namespace
