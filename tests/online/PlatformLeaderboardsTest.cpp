/*
 * Tests the leaderboard, achievement and avatar processes against a scripted player account. Each
 * test creates processes and drives them with Frames, which advances a virtual clock and updates
 * the global process manager. It then checks what the account was asked and what reached the
 * application through four hook functions. SetUp installs those hooks, and they write into the
 * fixture's HookRecord through gRecord; TearDown restores the hooks that were there before. The
 * scripted account either answers at once (deliverAtOnce) or holds each answer until
 * deliverPending, which lets a test look at a process that is still waiting.
 */
#include "online/PlatformLeaderboards.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include <string>
#include <vector>

#include "jy/core/EngineClock.h"
#include "online/LeaderboardProcesses.h"
#include "online/ScoreProcesses.h"
#include "platformlib/process/ProcessManager.h"
#include "shell/AppLog.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScriptedPlayerAccount.h"

namespace {

using AppTest::ScriptedPlayerAccount;
using Host::AccountError;
using Host::AccountPlayer;
using Host::AccountScore;
using PlatformLib::eProcessState;
using PlatformLib::gProcessManager;
using PlatformLib::PPtr;

// What the application's side was told.
struct Delivery {
  // The process that called the hook, compared against the PPtr the test created.
  PlatformLib::Process* process = nullptr;
  sLBDataInfo info;
  // Copied out of info.friends while the hook runs, so the test can check the ids after the
  // process has finished.
  std::vector<std::int64_t> friendIds;
  // Holding the cache in a PPtr lets the test read its entries after delivery.
  PPtr<PlatformLib::ScoreboardCache> cache;
};

// deliveries and unlocked are filled by the hooks. The test fills unlockedAnswers in advance, and
// isUnlocked answers from it.
struct HookRecord {
  std::vector<Delivery> deliveries;
  std::vector<std::int64_t> unlocked;
  std::vector<std::int64_t> unlockedAnswers;
};

// Set in SetUp and cleared in TearDown; a hook running outside a test would dereference null.
HookRecord* gRecord = nullptr;

// Names a board as its platform category: board 260 gives "LB_260", which the queries and reports
// below expect. The number is widened to long long before formatting.
Jy::String identifier(std::int64_t board) {
  Jy::String text;
  const long long number = board;
  return text.format("LB_%n", number);
}

void unlock(std::int64_t achievement) { gRecord->unlocked.push_back(achievement); }

// Linear search of the prepared answers; any id not listed reads as locked.
bool isUnlocked(std::int64_t achievement) {
  for (std::int64_t known : gRecord->unlockedAnswers) {
    if (known == achievement) return true;
  }
  return false;
}

// Application-side hook for a finished load. A null info.friends, as top lists deliver, leaves
// friendIds empty. Otherwise each of its count entries contributes its id in list order.
void loaded(PlatformLib::Process* process, const sLBDataInfo& info, PlatformLib::ScoreboardCache* cache) {
  Delivery delivery;
  delivery.process = process;
  delivery.info = info;
  if (info.friends != nullptr) {
    for (std::int32_t i = 0; i < info.friends->count; ++i)
      delivery.friendIds.push_back((*info.friends)[i].id);
  }
  delivery.cache = cache;
  gRecord->deliveries.push_back(delivery);
}

// Builds the std::string from data and length; a zero or negative length gives an empty string
// without reading data.
std::string text(const Jy::String& value) {
  return value.length > 0 ? std::string(value.data, static_cast<std::size_t>(value.length)) : std::string();
}

class PlatformLeaderboards : public ::testing::Test {
 protected:
  // Points gRecord at this fixture's record and keeps whatever hooks SetPlatformLeaderboardHooks
  // returns, for TearDown.
  void SetUp() override {
    gRecord = &record;
    previous = SetPlatformLeaderboardHooks({&identifier, &unlock, &isUnlocked, &loaded});
  }
  // Restores the saved hooks before gRecord is cleared, so no hook of this file stays installed
  // over a null record.
  void TearDown() override {
    SetPlatformLeaderboardHooks(previous);
    gRecord = nullptr;
  }

  // Each frame is 16 ms of virtual time plus one manager update, so Frames(4) covers 64 ms.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      clock.advanceMilliseconds(16);
      gProcessManager.Update();
    }
  }

  // Score i has player "G:(100+i)", value 1000-i and rank i+1 on "LB_260". For example, entry 4 is
  // "G:104" with 996 at rank 5.
  static std::vector<AccountScore> Scores(int n) {
    std::vector<AccountScore> scores;
    for (int i = 0; i < n; ++i) {
      scores.push_back(AccountScore{"G:" + std::to_string(100 + i), "LB_260", 1000 - i, i + 1});
    }
    return scores;
  }
  // Player i is "G:(100+i)" named "P"+i. Players(9) therefore leaves the tenth score, "G:109",
  // without a player.
  static std::vector<AccountPlayer> Players(int n) {
    std::vector<AccountPlayer> players;
    for (int i = 0; i < n; ++i)
      players.push_back(AccountPlayer{"G:" + std::to_string(100 + i), "P" + std::to_string(i)});
    return players;
  }

  // Declared first, so the virtual clock is constructed before the account and destroyed after it.
  Jy::ScopedVirtualClock clock;
  ScriptedPlayerAccount account;
  // Installs the scripted account for the fixture's lifetime; declared after account, so it is
  // uninstalled before account is destroyed.
  Host::ScopedPlayerAccount installed{account};
  HookRecord record;
  PlatformLeaderboardHooks previous;
};

// Boards 978836 and -978836 report only scores of 1 or more, while board 260 reports even 0. A
// skipped report still ends Finished without error.
TEST_F(PlatformLeaderboards, SuperScoresBelowOneAreNeverReported) {
  struct Case {
    std::int32_t board;
    std::int64_t score;
    bool reported;
  };
  const Case cases[] = {{978836, 0, false}, {-978836, 0, false}, {978836, -4, false},
                        {978836, 1, true},  {-978836, 1, true},  {260, 0, true}};
  // With answers given at once, four frames are enough for each submission to finish.
  account.deliverAtOnce = true;
  for (const Case& c : cases) {
    account.scoreReports.clear();
    PPtr<cAppleSubmitScoreProcess> submit(new cAppleSubmitScoreProcess(c.board, c.score, nullptr, 0, 17));
    Frames(4);
    EXPECT_EQ(submit->GetState(), eProcessState::Finished) << c.board << " " << c.score;
    EXPECT_FALSE(submit->HasError());
    ASSERT_EQ(account.scoreReports.size(), c.reported ? 1u : 0u) << c.board << " " << c.score;
    if (!c.reported) continue;
    ASSERT_EQ(account.scoreReports[0].scores.size(), 1u);
    // Exactly one score per report, filed under the board's identifier with context 0.
    EXPECT_EQ(account.scoreReports[0].scores[0].category, text(identifier(c.board)));
    EXPECT_EQ(account.scoreReports[0].scores[0].value, c.score);
    EXPECT_EQ(account.scoreReports[0].scores[0].context, 0u);
  }
}

// System versions below 7.0 choose the single-score report call, and 7.0 and above choose the
// other. In every case the process stays in Work until the account's answer is delivered.
TEST_F(PlatformLeaderboards, TheSystemVersionChoosesTheReportCallAndTheProcessWaitsForTheAnswer) {
  const struct {
    double version;
    bool single;
  } cases[] = {{6.1, true}, {6.99, true}, {7.0, false}, {10.0, false}};
  for (const auto& c : cases) {
    account.version = c.version;
    account.scoreReports.clear();
    PPtr<cAppleSubmitScoreProcess> submit(new cAppleSubmitScoreProcess(260, 5000, nullptr, 0, 17));
    // Answers are held here, so these frames send the report but cannot finish the process.
    Frames(5);
    ASSERT_EQ(account.scoreReports.size(), 1u) << c.version;
    EXPECT_EQ(account.scoreReports[0].single, c.single) << c.version;
    EXPECT_EQ(submit->GetState(), eProcessState::Work) << "the answer has not come";
    // Releases the held answer; the next three frames let the process see it and finish.
    account.deliverPending();
    Frames(3);
    EXPECT_EQ(submit->GetState(), eProcessState::Finished);
    EXPECT_FALSE(submit->HasError());
  }
}

// An error answer ends the process Finished with kReportError. The log line is the fixed prefix
// followed by the error's description.
TEST_F(PlatformLeaderboards, AFailedReportIsLoggedAndEndsWithError) {
  JyTest::LogCapture log(log_app);
  account.deliverAtOnce = true;
  account.reportError = AccountError::withDescription("offline");
  PPtr<cAppleSubmitScoreProcess> submit(new cAppleSubmitScoreProcess(260, 5000, nullptr, 0, 17));
  Frames(4);
  EXPECT_EQ(submit->GetState(), eProcessState::Finished);
  EXPECT_TRUE(submit->HasError());
  EXPECT_EQ(submit->GetErrorCode(), cAppleSubmitScoreProcess::kReportError);
  EXPECT_TRUE(log.Saw("Error in reporting score: offline"));
}

// Ten scores meet nine players: the mismatch is logged, and only the nine rows that have a player
// are delivered.
TEST_F(PlatformLeaderboards, ATopListPairsScoresWithPlayersAndCutsToThePlayersThatCame) {
  JyTest::LogCapture log(log_app);
  account.boardScores = Scores(10);
  account.players = Players(9);
  // Start 0 and count 25 become rangeStart 1 and rangeLength 25, so the query is one-based.
  PPtr<cGetHighScoresProcess> top = cGetHighScoresProcess::CreateMobileHighscoreProcess(260, 0, 25);
  ASSERT_FALSE(top.IsNull());
  Frames(2);
  ASSERT_EQ(account.scoreQueries.size(), 1u);
  const Host::AccountLeaderboardQuery& query = account.scoreQueries[0];
  EXPECT_EQ(query.playerScope, Host::AccountPlayerScope::global);
  EXPECT_EQ(query.timeScope, Host::AccountTimeScope::allTime);
  EXPECT_EQ(query.category, "LB_260");
  EXPECT_EQ(query.rangeStart, 1);
  EXPECT_EQ(query.rangeLength, 25);
  account.deliverPending();  // the scores, which ask for the players
  // Answering the scores sends one player query with all ten ids in score order, "G:103" at index
  // 3. Nothing is delivered before the players answer.
  ASSERT_EQ(account.playerQueries.size(), 1u);
  EXPECT_EQ(account.playerQueries[0].size(), 10u);
  EXPECT_EQ(account.playerQueries[0][3], "G:103");
  EXPECT_TRUE(record.deliveries.empty());
  account.deliverPending();
  Frames(3);
  EXPECT_EQ(top->GetState(), eProcessState::Finished);
  EXPECT_TRUE(log.Saw("scores != players"));
  ASSERT_EQ(record.deliveries.size(), 1u);
  const Delivery& d = record.deliveries[0];
  EXPECT_EQ(d.process, top.Get());
  EXPECT_EQ(d.info.kind, sLBDataInfo::kTopList);
  EXPECT_EQ(d.info.scoreboardId, 260);
  EXPECT_EQ(d.info.friendCount, 0);
  EXPECT_EQ(d.info.one, 1);
  EXPECT_EQ(d.info.friends, nullptr);
  // Count and total are both 9, following the matched rows rather than the ten scores.
  ASSERT_EQ(d.cache->GetCount(), 9);
  EXPECT_EQ(d.cache->GetTotal(), 9);
  // Row 4 pairs "G:104" (number 104) with "P4", rank 5 and score 996, as Scores and Players give
  // for i = 4.
  EXPECT_EQ(d.cache->GetEntry(4)->onlineId.id, 104);
  EXPECT_EQ(text(d.cache->GetEntry(4)->name), "P4");
  EXPECT_EQ(d.cache->GetEntry(4)->rank, 5);
  EXPECT_EQ(d.cache->GetEntry(4)->score, 996);
}

// The text after "G:" must be a whole signed 64-bit number. INT64_MAX parses, one more overflows
// to -1, and trailing letters, an empty tail, a missing colon or an empty id all give -1.
TEST(PlatformPlayerNumbers, TheTextAfterThePrefixMustBeANumber) {
  const struct {
    const char* id;
    std::int64_t number;
  } cases[] = {{"G:42", 42},
               {"G:-7", -7},
               {"G:9223372036854775807", INT64_MAX},
               {"G:9223372036854775808", -1},
               {"G:abc", -1},
               {"G:12x", -1},
               {"G:", -1},
               {"G", -1},
               {"", -1}};
  for (const auto& c : cases) EXPECT_EQ(PlatformPlayerNumber(c.id), c.number) << c.id;
}

// A player id whose tail is not a number still gives a row, with onlineId.id -1, rather than being
// dropped.
TEST_F(PlatformLeaderboards, ATopListRowWithoutANumberHasIdMinusOne) {
  account.deliverAtOnce = true;
  account.boardScores = {AccountScore{"G:77", "LB_5", 30, 1}, AccountScore{"G:x7", "LB_5", 20, 2}};
  account.players = {AccountPlayer{"G:77", "A"}, AccountPlayer{"G:x7", "B"}};
  PPtr<cGetHighScoresProcess> top = cGetHighScoresProcess::CreateMobileHighscoreProcess(5, 0, 10);
  Frames(4);
  ASSERT_EQ(record.deliveries.size(), 1u);
  EXPECT_EQ(record.deliveries[0].cache->GetEntry(0)->onlineId.id, 77);
  EXPECT_EQ(record.deliveries[0].cache->GetEntry(1)->onlineId.id, -1);
}

// The friends query asks for friends only, rows 1 to 100. Unlike the top list, three scores and
// two players log no mismatch. The delivery holds the two players in answer order, "300" before
// "100".
TEST_F(PlatformLeaderboards, AFriendsListDeliversKindTwoAndTheIdsInAnswerOrder) {
  JyTest::LogCapture log(log_app);
  account.deliverAtOnce = true;
  account.boardScores = {AccountScore{"G:300", "LB_260", 900, 1}, AccountScore{"G:100", "LB_260", 800, 2},
                         AccountScore{"G:200", "LB_260", 700, 3}};
  account.players = {AccountPlayer{"G:300", "C"}, AccountPlayer{"G:100", "A"}};
  PPtr<GetScoreOfFriendsProcess> friends =
      GetScoreOfFriendsProcess::CreateMobileGetScoreOfFriendsProcess(260);
  ASSERT_FALSE(friends.IsNull());
  Frames(4);
  EXPECT_EQ(friends->GetState(), eProcessState::Finished);
  ASSERT_EQ(account.scoreQueries.size(), 1u);
  EXPECT_EQ(account.scoreQueries[0].playerScope, Host::AccountPlayerScope::friendsOnly);
  EXPECT_EQ(account.scoreQueries[0].rangeStart, 1);
  EXPECT_EQ(account.scoreQueries[0].rangeLength, 100);
  EXPECT_FALSE(log.Saw("scores != players"));
  ASSERT_EQ(record.deliveries.size(), 1u);
  const Delivery& d = record.deliveries[0];
  EXPECT_EQ(d.info.kind, sLBDataInfo::kFriendsList);
  EXPECT_EQ(d.info.friendCount, 2);
  EXPECT_EQ(d.info.friendsTotal, 2);
  // These OnlineIDs are built from the text without "G:". The cache entries carry that same text,
  // and their numbers match these.
  const PlatformLib::OnlineID first(Jy::PureString("300"));
  const PlatformLib::OnlineID second(Jy::PureString("100"));
  EXPECT_EQ(d.friendIds, (std::vector<std::int64_t>{first.id, second.id}));
  EXPECT_EQ(d.cache->GetEntry(1)->onlineId.id, second.id);
  EXPECT_EQ(text(d.cache->GetEntry(1)->onlineId.text), "100");
}

// A scores error is logged. Both the friends process and the top-list process still call the hook,
// each with a cache whose count and total are 0.
TEST_F(PlatformLeaderboards, AnUnansweredOrFailedQueryStillCompletesWithAnEmptyBoard) {
  JyTest::LogCapture log(log_app);
  account.deliverAtOnce = true;
  account.scoresError = AccountError::withDescription("no network");
  PPtr<GetScoreOfFriendsProcess> friends = GetScoreOfFriendsProcess::CreateMobileGetScoreOfFriendsProcess(7);
  PPtr<cGetHighScoresProcess> top = cGetHighScoresProcess::CreateMobileHighscoreProcess(7, 0, 10);
  Frames(4);
  EXPECT_TRUE(log.Saw("Error in receiving scores: no network"));
  ASSERT_EQ(record.deliveries.size(), 2u);
  for (const Delivery& d : record.deliveries) {
    EXPECT_EQ(d.cache->GetCount(), 0);
    EXPECT_EQ(d.cache->GetTotal(), 0);
  }
}

// A cancelled friends query does not finish while the account's answer is outstanding. Once the
// answer arrives it finishes, but it calls no hook.
TEST_F(PlatformLeaderboards, ACancelledFriendsQueryWaitsForTheAnswer) {
  PPtr<GetScoreOfFriendsProcess> friends = GetScoreOfFriendsProcess::CreateMobileGetScoreOfFriendsProcess(7);
  Frames(2);
  friends->Cancel();
  Frames(5);
  EXPECT_NE(friends->GetState(), eProcessState::Finished);
  account.deliverPending();
  Frames(3);
  EXPECT_EQ(friends->GetState(), eProcessState::Finished);
  EXPECT_TRUE(record.deliveries.empty()) << "a cancelled query delivers nothing";
}

// Board -1 creates no process, other negative boards create the cQRT server processes, and zero or
// positive boards create the platform processes. The same rule holds for top lists and friends
// lists.
TEST_F(PlatformLeaderboards, ThePlatformsBoardsAreLoadedFromThePlatformAndTheGameServersFromTheServer) {
  enum Kind { kNone, kServer, kPlatform };
  const struct {
    std::int32_t board;
    Kind made;
  } cases[] = {{-1, kNone},    {-2, kServer},    {-260, kServer},
               {0, kPlatform}, {260, kPlatform}, {978836, kPlatform}};
  for (const auto& c : cases) {
    PPtr<cGetHighScoresProcess> top = cGetHighScoresProcess::CreateMobileHighscoreProcess(c.board, 0, 5);
    PPtr<GetScoreOfFriendsProcess> friends =
        GetScoreOfFriendsProcess::CreateMobileGetScoreOfFriendsProcess(c.board);
    const Kind topKind = top.IsNull()                                                      ? kNone
                         : dynamic_cast<cQRTGetHighScoresProcess*>(top.Get()) != nullptr   ? kServer
                         : dynamic_cast<cAppleGetHighScoresProcess*>(top.Get()) != nullptr ? kPlatform
                                                                                           : kNone;
    const Kind friendsKind = friends.IsNull()                                                        ? kNone
                             : dynamic_cast<cQRTGetScoreOfFriendsProcess*>(friends.Get()) != nullptr ? kServer
                             : dynamic_cast<cAppleGetScoreOfFriendsProcess*>(friends.Get()) != nullptr
                                 ? kPlatform
                                 : kNone;
    EXPECT_EQ(topKind, c.made) << c.board;
    EXPECT_EQ(friendsKind, c.made) << c.board;
    // Both are null only for -1. The others are cancelled so no query outlives its iteration.
    if (top.IsNull()) continue;
    top->Cancel();
    friends->Cancel();
  }
  // Runs the manager so the cancelled processes are updated before TearDown.
  Frames(2);
}

// The unlock process finishes without error either way, but calls the unlock hook only when the
// account is authenticated.
TEST_F(PlatformLeaderboards, AchievementsAreSentOnlyForAnAuthenticatedPlayer) {
  for (const bool authenticated : {false, true}) {
    record.unlocked.clear();
    account.authenticated = authenticated;
    PPtr<cZaruvidUnlockAchievement> unlockProcess = cZaruvidUnlockAchievement::Create(5001);
    Frames(4);
    EXPECT_EQ(unlockProcess->GetState(), eProcessState::Finished);
    EXPECT_FALSE(unlockProcess->HasError());
    EXPECT_EQ(record.unlocked, authenticated ? std::vector<std::int64_t>{5001} : std::vector<std::int64_t>{});
  }
}

// Check processes answer from the isUnlocked hook: 12 is listed, 13 is not.
TEST_F(PlatformLeaderboards, ACheckAnswersWhatTheBridgeKnows) {
  record.unlockedAnswers = {12};
  PPtr<cZaruvidCheckAchiProcess> known = cZaruvidCheckAchiProcess::Create(12);
  PPtr<cZaruvidCheckAchiProcess> unknown = cZaruvidCheckAchiProcess::Create(13);
  Frames(3);
  EXPECT_EQ(known->GetState(), eProcessState::Finished);
  EXPECT_TRUE(known->IsUnlocked());
  EXPECT_FALSE(unknown->IsUnlocked());
}

// The numeric id 42 is asked for as "G:42". An answer without that player ends the process with
// kNoPlayer and no texture.
TEST_F(PlatformLeaderboards, APlayerPictureComesForAKnownPlayerAndAnUnknownOneEndsWithAnError) {
  Jy::SharedPointer<TextureObject> missing(new TextureObject);
  PPtr<cAppleAvatarTextureProcess> picture(
      new cAppleAvatarTextureProcess(PlatformLib::OnlineID(std::int64_t{42}), missing));
  Frames(3);
  ASSERT_EQ(account.playerQueries.size(), 1u);
  EXPECT_EQ(account.playerQueries[0], (std::vector<std::string>{"G:42"}));
  account.deliverPending();  // no player came
  Frames(3);
  EXPECT_EQ(picture->GetState(), eProcessState::Finished);
  EXPECT_EQ(picture->GetErrorCode(), cAppleAvatarTextureProcess::kNoPlayer);
  EXPECT_EQ(missing->GetTexture(), nullptr);
  // A count of 1 is only the test's own reference, so the finished process no longer holds the
  // texture.
  EXPECT_EQ(missing->referenceCount, 1) << "the ended load let go of the texture";

  Jy::SharedPointer<TextureObject> photo(new TextureObject);
  PPtr<cAppleAvatarTextureProcess> second(
      new cAppleAvatarTextureProcess(PlatformLib::OnlineID(std::int64_t{42}), photo));
  // Set before the frames that send the query, so the answer includes this player.
  account.players = {AccountPlayer{"G:42", "Anna"}};
  Frames(3);
  account.deliverPending();
  Frames(3);
  EXPECT_EQ(second->GetState(), eProcessState::Finished);
  EXPECT_FALSE(second->HasError());
  ASSERT_NE(photo->GetTexture(), nullptr);
  // Edge kPhotoEdge; the rest of the test compares the whole pixel buffer.
  EXPECT_EQ(photo->GetTexture()->width, cAppleAvatarTextureProcess::kPhotoEdge);
  // The same player always gets the same picture, another player another.
  std::unique_ptr<Jy::PlaneTexture> again(cAppleAvatarTextureProcess::DrawPhoto(42));
  std::unique_ptr<Jy::PlaneTexture> other(cAppleAvatarTextureProcess::DrawPhoto(43));
  // Compares the full buffer: DrawPhoto(42) matches the delivered picture byte for byte, and
  // DrawPhoto(43) differs.
  const std::int64_t bytes = again->pixelsSizeInBytes();
  EXPECT_EQ(std::memcmp(again->pixels, photo->GetTexture()->pixels, static_cast<std::size_t>(bytes)), 0);
  EXPECT_NE(std::memcmp(again->pixels, other->pixels, static_cast<std::size_t>(bytes)), 0);
}

// A friend's id from the friends' list is the platform's own text: its
// picture is asked by that text, as the list named the player, not by the
// id's number; a number alone is asked as the number.
TEST_F(PlatformLeaderboards, APlayerPictureIsAskedByTheIdTheFriendsListGave) {
  struct Case {
    PlatformLib::OnlineID id;
    const char* asked;
  };
  // The text id "77" and the numeric id 78 both become "G:"-prefixed queries.
  const Case cases[] = {{PlatformLib::OnlineID(Jy::PureString("77")), "G:77"},
                        {PlatformLib::OnlineID(std::int64_t{78}), "G:78"}};
  account.players = {AccountPlayer{"G:77", "Anna"}, AccountPlayer{"G:78", "Ben"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    // Cleared for each case, so index 0 is this case's query.
    account.playerQueries.clear();
    Jy::SharedPointer<TextureObject> photo(new TextureObject);
    PPtr<cAppleAvatarTextureProcess> picture(new cAppleAvatarTextureProcess(c.id, photo));
    Frames(3);
    ASSERT_EQ(account.playerQueries.size(), 1u);
    EXPECT_EQ(account.playerQueries[0], (std::vector<std::string>{c.asked}));
    account.deliverPending();
    Frames(3);
    EXPECT_EQ(picture->GetState(), eProcessState::Finished);
    EXPECT_FALSE(picture->HasError());
    EXPECT_NE(photo->GetTexture(), nullptr) << "the picture came";
  }
}

// A requested row count of 500 is clamped to kMaxEntries while the total stays 1000. SetEntry
// refuses indexes 128 and -1.
TEST(ScoreboardCacheRows, NamesAreShortenedOnACharacterAndRowsAreBounded) {
  PPtr<PlatformLib::ScoreboardCache> cache(new PlatformLib::ScoreboardCache(1000, 500));
  EXPECT_EQ(cache->GetCount(), PlatformLib::ScoreboardCache::kMaxEntries);
  EXPECT_EQ(cache->GetTotal(), 1000);
  EXPECT_FALSE(cache->SetEntry(128, PlatformLib::OnlineID(), 1, Jy::PureString("a"), 1));
  EXPECT_FALSE(cache->SetEntry(-1, PlatformLib::OnlineID(), 1, Jy::PureString("a"), 1));
  // 20 ASCII bytes, then two-byte characters across byte 24: whole
  // characters only, and the ellipsis at the end.
  const std::string name = std::string(20, 'a') + "\xC3\xA9\xC3\xA9\xC3\xA9" + "b";
  ASSERT_TRUE(cache->SetEntry(0, PlatformLib::OnlineID(), 1, Jy::PureString(name.data(), 27), 1));
  // Only the 20 ASCII bytes survive, followed by the three-byte ellipsis; none of the two-byte
  // characters is kept.
  EXPECT_EQ(text(cache->GetEntry(0)->name), std::string(20, 'a') + "\xE2\x80\xA6");
}

}  // namespace
