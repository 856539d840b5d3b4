// The scoreboard service: rows as they come off the wire, the cache the
// screens show, the user-name texts, and the transactions and read
// operations against the local server.

#include "online/ScoreboardTransactions.h"

#include <bit>
#include <set>
#include <string>
#include <vector>

#include "online/LeaderboardProcesses.h"
#include "online/OnlinePlayer.h"
#include "online/ScoreProcesses.h"
#include "online/ScoreboardCache.h"
#include "online/ScoreboardViewer.h"
#include "online/UserNameString.h"
#include "online/VELMORGameServer.h"
#include "tests/online/GameServerTestSupport.h"
#include "tests/online/ScoreboardTestSupport.h"

namespace {

using PlatformLib::GSSBQueryEntry;
using PlatformLib::GSScoreboardQueryTransaction;
using PlatformLib::ReadBuffer;
using PlatformLib::ScoreboardCache;

// Big-endian bytes of the wire.
struct Bytes {
  std::string s;
  // Appends the low `width` bytes of v, most significant first, and returns *this so calls chain;
  // U(0x0102, 2) appends 0x01 then 0x02, and bits above width*8 are dropped, so U(500, 1) appends
  // 244.
  Bytes& U(std::uint64_t v, int width) {
    for (int i = width - 1; i >= 0; --i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
    return *this;
  }
  // Appends text exactly as given, with no length prefix; callers write any length themselves with
  // U.
  Bytes& Raw(const std::string& text) {
    s += text;
    return *this;
  }
};

// One query row.
std::string Row(std::uint32_t rank, std::uint64_t user, const std::string& name, std::uint64_t score,
                const std::string& data = "", const std::string& extra = "") {
  // The row layout is rank (4 bytes), user (8), name length (1), name, score (8), score group (4),
  // value (8), data length (1), data, extra length (2), extra, so a row with an n-byte name and no
  // data or extra takes 36 + n bytes.
  Bytes b;
  // The all-ones score group field is what the tests later read back as a score group of -1, and
  // the value field is left zero.
  b.U(rank, 4).U(user, 8).U(name.size(), 1).Raw(name).U(score, 8).U(0xFFFFFFFFu, 4).U(0, 8);
  b.U(data.size(), 1).Raw(data).U(extra.size(), 2).Raw(extra);
  return b.s;
}

// Collects what ReadEntries returns; entries is never cleared by Parse, so reusing one Parsed
// across several replies adds up their rows.
struct Parsed {
  std::vector<std::unique_ptr<GSSBQueryEntry>> entries;
  bool hasTrailer = false;
  std::uint32_t trailer = 0;
};

// bytes is a local copy that stays alive for the whole ReadEntries call that reads from it.
void Parse(std::string bytes, Parsed& out) {
  ReadBuffer in = ReadBuffer::Attach(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  GSScoreboardQueryTransaction::ReadEntries(in, out.entries, out.hasTrailer, out.trailer);
}

// Builds the name from nameLength, so it never depends on the name being terminated.
std::string Name(const GSSBQueryEntry& entry) { return std::string(entry.name, entry.nameLength); }

TEST(ScoreboardRows, RepliesAreReadRowByRowAndKeepTheirLimits) {
  struct Case {
    const char* what;
    std::string reply;
    std::vector<std::string> names;
    bool trailer;
  };
  // The row begins with rank (4), user (8) and the name length (1), so 15 bytes stop two bytes
  // into the three-byte name.
  const std::string cut = Row(2, 2, "two", 20).substr(0, 15);
  // The trailer value itself is never checked, only whether one was seen; with a count of 9 but
  // one row, the missing rows yield no entries and no trailer.
  const Case cases[] = {
      {"three whole rows and the size",
       Bytes().U(3, 1).s + Row(1, 1, "a", 9) + Row(2, 2, "b", 8) + Row(3, 3, "c", 7) + Bytes().U(500, 4).s,
       {"a", "b", "c"},
       true},
      // The second row ends early; its 15 bytes are then read as the size.
      {"a reply that ends inside its second row", Bytes().U(3, 1).s + Row(1, 1, "a", 9) + cut, {"a"}, true},
      {"an empty reply", "", {}, false},
      {"no rows, no size", Bytes().U(0, 1).s, {}, false},
      {"a count beyond the rows", Bytes().U(9, 1).s + Row(1, 1, "x", 1), {"x"}, false},
  };
  // Each case starts from a fresh Parsed so rows from one reply never carry into the next.
  for (const Case& c : cases) {
    Parsed parsed;
    Parse(c.reply, parsed);
    std::vector<std::string> names;
    for (const auto& entry : parsed.entries) names.push_back(Name(*entry));
    EXPECT_EQ(names, c.names) << c.what;
    EXPECT_EQ(parsed.hasTrailer, c.trailer) << c.what;
  }
}

TEST(ScoreboardRows, ACutRowIsDroppedAndTheNextStillReads) {
  // The second row's name claims 200 bytes that are not there; the third
  // row's bytes follow its length byte, so reading picks up there.
  Bytes reply;
  // The count byte promises three rows, but only the first is written whole.
  reply.U(3, 1).Raw(Row(1, 1, "first", 10));
  // Rank 2, user 2 and a name length of 200 with no name bytes after it.
  reply.U(2, 4).U(2, 8).U(200, 1);
  Parsed parsed;
  Parse(reply.s + Row(3, 3, "third", 5), parsed);
  // Two entries means the cut row produced nothing, while the third was found from its own bytes.
  ASSERT_EQ(parsed.entries.size(), 2u);
  EXPECT_EQ(Name(*parsed.entries[0]), "first");
  EXPECT_EQ(Name(*parsed.entries[1]), "third");
  EXPECT_EQ(parsed.entries[1]->rank, 3u);
}

TEST(ScoreboardRows, LongNamesAndDataKeepTheirFirst64Bytes) {
  // 70 bytes is 6 past the 64 kept; the data is 36 past, and index 63 is the last byte kept, which
  // the 'L' marks.
  const std::string name(70, 'n');
  std::string data(100, 'd');
  data[63] = 'L';
  const std::string extra = "extra";
  Parsed parsed;
  // The second row follows straight after the long one, so it only parses if the excess name and
  // data bytes are skipped rather than read as the next row.
  Parse(Bytes().U(2, 1).s + Row(7, 42, name, 123, data, extra) + Row(8, 43, "next", 100), parsed);
  ASSERT_EQ(parsed.entries.size(), 2u) << "the skipped 36 data bytes leave the next row in place";
  const GSSBQueryEntry& first = *parsed.entries[0];
  EXPECT_EQ(first.nameLength, 64);
  EXPECT_EQ(first.dataLength, 64);
  EXPECT_EQ(first.data[63], 'L');
  EXPECT_EQ(first.rank, 7u);
  EXPECT_EQ(first.userID, 42u);
  EXPECT_EQ(first.score, 123u);
  // The score group comes from the all-ones field that Row writes.
  EXPECT_EQ(first.scoreGroup, -1);
  ASSERT_FALSE(first.GetExtraData().IsNull());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(first.GetExtraData()->GetData()), 5), extra);
  // An empty extra field leaves no extra buffer at all rather than an empty one.
  EXPECT_TRUE(parsed.entries[1]->GetExtraData().IsNull());
  EXPECT_EQ(Name(*parsed.entries[1]), "next");
}

TEST(ScoreboardRows, TheRowValueIsABigEndianDouble) {
  Bytes row;
  // Written by hand so the 8-byte value field holds the bit pattern of 1.5, most significant byte
  // first, with a score group of 0.
  row.U(1, 4).U(5, 8).U(1, 1).Raw("v").U(77, 8).U(0, 4).U(std::bit_cast<std::uint64_t>(1.5), 8);
  row.U(0, 1).U(0, 2);
  Parsed parsed;
  Parse(Bytes().U(1, 1).s + row.s, parsed);
  ASSERT_EQ(parsed.entries.size(), 1u);
  // Reading 1.5 back exactly shows the field is taken as a big-endian double and not converted
  // from an integer.
  EXPECT_EQ(parsed.entries[0]->value, 1.5);
  EXPECT_EQ(parsed.entries[0]->score, 77u);
}

TEST(ScoreboardRows, MoreDataRepliesStopAt255Rows) {
  Parsed parsed;
  // Two replies of 200 rows each, ranked 1 to 400, go into the same Parsed.
  for (int reply = 0; reply < 2; ++reply) {
    std::string bytes = Bytes().U(200, 1).s;
    for (int i = 0; i < 200; ++i) bytes += Row(static_cast<std::uint32_t>(reply * 200 + i + 1), 1, "p", 1);
    Parse(bytes, parsed);
  }
  // Of the 400 rows, only the first 255 are kept: all 200 of the first reply and 55 of the second.
  ASSERT_EQ(parsed.entries.size(), 255u);
  EXPECT_EQ(parsed.entries.back()->rank, 255u) << "the first ones stay";
}

TEST(ScoreboardCacheRows, ReadKeeps128RowsAndSetEntryOnlyExistingOnes) {
  Parsed parsed;
  std::string bytes = Bytes().U(200, 1).s;
  // Ranks 1 to 200, users 1000 upward and scores falling from 5000, with data only on the first
  // row.
  for (int i = 0; i < 200; ++i)
    bytes += Row(static_cast<std::uint32_t>(i + 1), 1000 + i, "player", 5000 - i, i == 0 ? "xy" : "");
  Parse(bytes, parsed);
  ScoreboardCache cache(0, 0);
  // Of the 200 rows, the cache keeps 128, and both its count and its total are 128.
  cache.Read(parsed.entries);
  EXPECT_EQ(cache.GetCount(), 128);
  EXPECT_EQ(cache.GetTotal(), 128);
  const PlatformLib::ScoreboardEntry& top = *cache.GetEntry(0);
  EXPECT_EQ(top.onlineId.id, 1000);
  EXPECT_EQ(top.rank, 1);
  EXPECT_EQ(top.score, 5000);
  // The cache's value field holds the row's score group, here -1, not the row's double value.
  EXPECT_EQ(top.value, -1) << "the score group";
  ASSERT_FALSE(top.data.IsNull());
  EXPECT_EQ(top.data->GetLength(), 2);
  EXPECT_TRUE(cache.GetEntry(1)->data.IsNull());

  Parsed none;
  // Reading an empty list empties the cache rather than keeping the old rows.
  cache.Read(none.entries);
  EXPECT_EQ(cache.GetCount(), 0);
  EXPECT_EQ(cache.GetTotal(), 0);

  // A cache of 3 rows; the first argument is left as the test gives it.
  ScoreboardCache three(10, 3);
  // The first argument is the row index, so 5 is past the 3 rows and is refused.
  EXPECT_FALSE(three.SetEntry(5, PlatformLib::OnlineID(std::int64_t{9}), 1, Jy::PureString("x"), 1));
  EXPECT_TRUE(three.SetEntry(1, PlatformLib::OnlineID(std::int64_t{9}), 7, Jy::PureString("named"), 77));
  // Rows never set keep an online id of -1.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(three.GetEntry(i)->onlineId.id, i == 1 ? 9 : -1);
  three.ReAssignRanks();
  // ReAssignRanks numbers the rows 1, 2, 3 by position.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(three.GetEntry(i)->rank, i + 1);
  three.Clear();
  EXPECT_EQ(three.GetCount(), 0);
  EXPECT_EQ(three.GetTotal(), 0);
}

std::string Utf8Name(const std::string& text) {
  // The 24-byte UTF-8 name type is filled from the text and its bytes are read back by its own
  // length.
  const tZaruvidUtf8UserNameString<24> name(text.data(), static_cast<std::int32_t>(text.size()));
  return std::string(name.text, static_cast<std::size_t>(name.length));
}

TEST(UserNames, Utf8NamesFitIn24BytesEndingInAnEllipsis) {
  const std::string ellipsis = "\xE2\x80\xA6";
  struct Case {
    std::string in, out;
  };
  // 30 ASCII letters become 21 letters plus the 3-byte ellipsis, exactly 24 bytes; 24 letters
  // already fit and are kept unchanged.
  const Case cases[] = {
      {std::string(24, 'a'), std::string(24, 'a')},
      {"abcdefghijklmnopqrstuvwxyzABCD", "abcdefghijklmnopqrstu" + ellipsis},
      {"", ""},
      // Two-byte letters: 20 of them make 40 bytes; ten fit with the ellipsis.
      {[] {
         // Immediately invoked lambdas build the input and expected strings in place; the second
         // captures ellipsis by reference.
         std::string s;
         for (int i = 0; i < 20; ++i) s += "\xC3\xA9";
         return s;
       }(),
       [&] {
         std::string s;
         // Ten two-byte letters and the 3-byte ellipsis make 23 bytes; an eleventh letter would
         // make 25.
         for (int i = 0; i < 10; ++i) s += "\xC3\xA9";
         return s + ellipsis;
       }()},
      // An undecodable start leaves nothing before the ellipsis.
      {"\xFF" + std::string(30, 'b'), ellipsis},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8Name(c.in), c.out) << c.in;
    // Every result, cut or not, stays within the 24-byte limit.
    EXPECT_LE(Utf8Name(c.in).size(), 24u);
  }
}

TEST(UserNames, TwentyFourCharacterNamesKeep23AndFontlessGlyphsBecomeQuestionMarks) {
  // A glyph set that reports every code as drawable except 'b'.
  class NoB final : public cUserNameGlyphs {
   public:
    bool HasGlyph(std::uint16_t c) const override { return c != 'b'; }
  };
  const std::string text = "abababababababababababababab";  // 28 letters
  tZaruvidUserNameString<24> plain;
  // With no glyph set given, every letter is kept as it is.
  plain.SetFromUtf8(text.data(), static_cast<std::int32_t>(text.size()));
  // 28 letters overflow the 24 slots, so the count is capped at 24.
  ASSERT_EQ(plain.count, 24);
  // Slots 0 to 22 keep the letters, and slot 22 falls on an 'a' at an even index.
  EXPECT_EQ(plain.text[22], 'a');
  // The last slot holds the ending code point instead of a 24th letter.
  EXPECT_EQ(plain.text[23], 0x2026);
  NoB font;
  tZaruvidUserNameString<24> shown;
  shown.SetFromUtf8("abcb", 4, &font);
  // Replacing letters does not shorten the name: "abcb" still counts 4.
  ASSERT_EQ(shown.count, 4);
  EXPECT_EQ(shown.text[1], '?');
  EXPECT_EQ(shown.text[2], 'c');
  EXPECT_EQ(shown.text[3], '?');
}

// ----------------------------------------------------------------------- against the local server

using namespace GameServerTest;
using PlatformLib::eProcessState;
using State = PlatformLib::eGameServerConnectionState;

// Each vector gets one element per OnLoaded call, in call order, so index 0 is the first board
// loaded.
struct Loaded {
  std::vector<sLBDataInfo> infos;
  std::vector<std::vector<std::int64_t>> players;
  std::vector<std::int32_t> rows;
};
// A global because the hook is a plain function; SetUp points it at the fixture before installing
// the hook and TearDown clears it after restoring the old hooks.
Loaded* gLoaded = nullptr;
// Records the info, the friend ids in list order, or none when there is no friends list, and the
// cache's row count; it assumes gLoaded and cache are set.
void OnLoaded(PlatformLib::Process*, const sLBDataInfo& info, PlatformLib::ScoreboardCache* cache) {
  gLoaded->infos.push_back(info);
  std::vector<std::int64_t> ids;
  if (info.friends != nullptr)
    for (std::int32_t i = 0; i < info.friends->count; ++i) ids.push_back((*info.friends)[i].id);
  gLoaded->players.push_back(ids);
  gLoaded->rows.push_back(cache->GetCount());
}

class ScoreboardServer : public ConnectionFixture {
 protected:
  // The base SetUp runs first, then pacing is reset so query times from an earlier test cannot
  // delay this one's first query.
  void SetUp() override {
    ConnectionFixture::SetUp();
    GSScoreboardQueryTransaction::ResetQueryPacing();
    std::string error;
    GameServerTest::ScoreboardLoopback started =
        StartScoreboardServer([this] { return serverNow.load(); }, error);
    ASSERT_NE(started.server, nullptr) << error;
    server = std::move(started.server);
    users = started.users;
    boards = started.boards;
    // gLoaded must be set before the hook that uses it is installed.
    gLoaded = &loaded;
    // Only the fourth hook is set, and the hooks that were there before are kept for TearDown.
    previousHooks = SetPlatformLeaderboardHooks({nullptr, nullptr, nullptr, &OnLoaded});
    gVELMORGameServer.Init();
  }
  // The order reverses SetUp: the game server is destroyed and the hooks are restored before the
  // connection is shut down and drained.
  void TearDown() override {
    gVELMORGameServer.Destroy();
    SetPlatformLeaderboardHooks(previousHooks);
    gLoaded = nullptr;
    Game().Disconnect(false);
    PumpGame([&] { return Game().GetInternalState() == eInternalConnectionState::Idle; });
    // Checked only after disconnecting and reaching Idle, so each transaction the test started
    // must have finished by then.
    EXPECT_EQ(Transactions()->GetTransactionCount(), 0) << "a transaction never ended";
    Game().Cancel();
    EXPECT_TRUE(PumpUntil([&] { return Game().Process::GetState() == eProcessState::Finished; }));
    // Reset again so this test's query times do not pace the next one.
    GSScoreboardQueryTransaction::ResetQueryPacing();
    ConnectionFixture::TearDown();
  }
  // Both accessors go through the GameServer singleton, so they reach the same connection and
  // transaction manager the code under test uses.
  static PlatformLib::GameServerConnection& Game() { return PlatformLib::GameServer::Get()->GetConnection(); }
  static PPtr<PlatformLib::GameServerTransactionManager> Transactions() {
    return PlatformLib::GameServer::Get()->GetTransactionManager();
  }
  // Passes the connection and the transaction manager to PumpWithTime with stepMs, and returns
  // whether the condition was met.
  bool PumpGame(const std::function<bool()>& condition, std::int64_t stepMs = 10) {
    return PumpWithTime(Game(), Transactions().Get(), condition, stepMs);
  }
  void SignIn() {
    // Signs in as a guest, then waits for the SignedIn state.
    Game().Connect(GuestParams());
    ASSERT_TRUE(PumpGame([&] { return Game().GetState() == State::SignedIn; })) << Dump();
    ASSERT_TRUE(gVELMORGameServer.IsSignedIn());
  }
  bool Ended(const PlatformLib::Process& process) {
    return PumpGame([&] { return process.GetState() == eProcessState::Finished; });
  }
  // Keeps the server log lines holding "] S " and returns each from its "S" onward, so a line
  // ending "] S 2 board 1005 first 1 count 100" gives "S 2 board 1005 first 1 count 100".
  std::vector<std::string> Requests() {
    std::vector<std::string> out;
    for (const std::string& line : server->GetLog().GetLines()) {
      const std::size_t at = line.find("] S ");
      if (at != std::string::npos) out.push_back(line.substr(at + 2));
    }
    return out;
  }

  // Set in SetUp from the started server, and used to seed boards and read them back.
  LocalServer::ScoreboardService* boards = nullptr;
  Loaded loaded;
  PlatformLeaderboardHooks previousHooks;
};

TEST_F(ScoreboardServer, TwoQueriesMadeTogetherStartMoreThanASecondApart) {
  SignIn();
  // Both queries are built with the same arguments, so only the pacing can separate them.
  PPtr<GSScoreboardQueryTransaction> first(new GSScoreboardQueryTransaction(
      Transactions(), PlatformLib::SBTaskQueryRange, 7, 0, 1, 10, PlatformLib::kAllScoreGroups, 5));
  PPtr<GSScoreboardQueryTransaction> second(new GSScoreboardQueryTransaction(
      Transactions(), PlatformLib::SBTaskQueryRange, 7, 0, 1, 10, PlatformLib::kAllScoreGroups, 5));
  // -1 marks a query whose send has not been seen yet.
  double sent[2] = {-1.0, -1.0};
  const PPtr<GSScoreboardQueryTransaction> queries[2] = {first, second};
  ASSERT_TRUE(PumpGame(
      [&] {
        for (int i = 0; i < 2; ++i) {
          // The time is taken on the first pump step where the query has reached WaitForResponse
          // or later, which stands for when it was sent.
          if (sent[i] < 0 &&
              queries[i]->GetTransactionState() >= PlatformLib::eGSTransactionState::WaitForResponse)
            sent[i] = PlatformLib::Time::GetSeconds();
        }
        return first->GetState() == eProcessState::Finished && second->GetState() == eProcessState::Finished;
      },
      50))
      << Dump();
  EXPECT_FALSE(first->HasError());
  EXPECT_FALSE(second->HasError());
  EXPECT_GT(std::abs(sent[1] - sent[0]), GSScoreboardQueryTransaction::kMinQueryIntervalSec);
}

TEST_F(ScoreboardServer, SetScoreCutsItsDataTo64BytesOnTheCallersBuffer) {
  SignIn();
  // A 100-byte buffer filled to its full length.
  PPtr<PlatformLib::DataBuffer> data(new PlatformLib::DataBuffer(100));
  data->SetLength(100);
  PPtr<PlatformLib::GSSetScoreTransaction> set(new PlatformLib::GSSetScoreTransaction(
      Transactions(), 30, Game().GetUserID(), 4242, PlatformLib::kAllScoreGroups, data));
  // Constructing the transaction shortens the caller's own buffer to 64 at once, before any
  // pumping.
  EXPECT_EQ(data->GetLength(), 64) << "the shared buffer itself";
  ASSERT_TRUE(Ended(*set)) << Dump();
  EXPECT_FALSE(set->HasError());
  // Board 30 on the server then holds exactly one row with the score, the cut 64 data bytes and
  // the all-groups value.
  const auto rows = boards->GetBoard(30);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].score, 4242u);
  EXPECT_EQ(rows[0].data.size(), 64u);
  EXPECT_EQ(rows[0].group, PlatformLib::kAllScoreGroups);
}

TEST_F(ScoreboardServer, UpdateFriendsAnnouncesTheKnownAccounts) {
  SignIn();
  Jy::DynamicArray<Jy::String> friends;
  friends.add(Jy::String("device-1"));
  friends.add(Jy::String("nobody"));
  PPtr<PlatformLib::GSUpdateFriendsTransaction> update(new PlatformLib::GSUpdateFriendsTransaction(
      Transactions(), PlatformLib::eGameServerAuthenticationType::DeviceID, friends));
  ASSERT_TRUE(Ended(*update)) << Dump();
  // Of the two names, only "device-1" resolves, and it resolves to the signed-in user; "nobody"
  // gives no id.
  ASSERT_EQ(update->GetFriendIDs().size(), 1u);
  EXPECT_EQ(update->GetFriendIDs()[0].userID, Game().GetUserID());
}

// The platform lists friends by their player ids ("G:77"); the game links
// an account under the id without its prefix ("77"), in the common
// unique-id form. The platform's id finds the account however it was
// linked; a near miss finds none.
TEST_F(ScoreboardServer, UpdateFriendsFindsAPlatformIdByItsLinkedForm) {
  SignIn();
  struct Case {
    const char* linked;
    const char* id;
    bool found;
  };
  const char* common = "{\"Common\":\"77\"}";
  // Found only when the platform id is the prefix plus exactly the linked id; a bare id, wrong
  // digits, a doubled prefix or an empty id after the prefix find nothing.
  for (const Case& c : {Case{common, "G:77", true}, Case{"77", "G:77", true}, Case{common, "77", false},
                        Case{common, "G:7", false}, Case{"77", "GG:77", false}, Case{"77", "G:", false}}) {
    SCOPED_TRACE(std::string(c.linked) + " " + c.id);
    // Each case replaces the account's links with a single GameCenter link before asking.
    ASSERT_TRUE(users->ChangeAccount(Game().GetUserID(), [&c](LocalServer::UserChannel::Account& account) {
      account.linked = {{static_cast<int>(PlatformLib::eGameServerAuthenticationType::GameCenter), c.linked}};
      return true;
    }));
    Jy::DynamicArray<Jy::String> friends;
    friends.add(Jy::String(c.id));
    PPtr<PlatformLib::GSUpdateFriendsTransaction> update(new PlatformLib::GSUpdateFriendsTransaction(
        Transactions(), PlatformLib::eGameServerAuthenticationType::GameCenter, friends));
    ASSERT_TRUE(Ended(*update)) << Dump();
    // A miss is an empty list, not an error.
    ASSERT_FALSE(update->HasError());
    ASSERT_EQ(update->GetFriendIDs().size(), c.found ? 1u : 0u);
    if (c.found) {
      EXPECT_EQ(update->GetFriendIDs()[0].userID, Game().GetUserID());
    }
  }
}

TEST_F(ScoreboardServer, ARangeOfAServerBoardGoesOutByItsAbsoluteId) {
  SignIn();
  // Users 101 to 220 with scores from 9999 down to 9880.
  for (std::uint64_t user = 1; user <= 120; ++user) boards->SetScore(1005, {user + 100, 10000 - user, 0, ""});
  // The negative board id goes to the server as board 1005 in the request.
  PPtr<cGetHighScoresProcess> read = cGetHighScoresProcess::Create(-1005, 1, 100);
  ASSERT_FALSE(read.IsNull());
  ASSERT_TRUE(Ended(*read)) << Dump();
  EXPECT_FALSE(read->HasError());
  EXPECT_EQ(Requests().back(), "S 2 board 1005 first 1 count 100");
  ASSERT_FALSE(read->GetResult().IsNull());
  // 100 of the 120 rows are read, starting at the top score of 9999.
  EXPECT_EQ(read->GetResult()->GetCount(), 100);
  EXPECT_EQ(read->GetResult()->GetEntry(0)->score, 9999);
  ASSERT_EQ(loaded.infos.size(), 1u);
  EXPECT_EQ(loaded.infos[0].scoreboardId, -1005);
  EXPECT_EQ(loaded.infos[0].kind, sLBDataInfo::kTopList);
  // A top-list read carries no friends.
  EXPECT_TRUE(loaded.players[0].empty());
}

TEST_F(ScoreboardServer, AFriendsQueryOf100RowsAnnounces100Players) {
  SignIn();
  const std::uint64_t me = Game().GetUserID();
  std::set<std::uint64_t> friends;
  // 99 friends, users 500 to 598, with scores 1000 to 1098.
  for (std::uint64_t i = 0; i < 99; ++i) {
    friends.insert(500 + i);
    boards->SetScore(77, {500 + i, 1000 + i, 0, ""});
  }
  boards->SetScore(77, {me, 5, 0, ""});
  // A higher score than ours but not a friend, so the query must leave it out.
  boards->SetScore(77, {9999, 1, 0, ""});  // not a friend
  boards->SetFriends(me, friends);
  PPtr<GetScoreOfFriendsProcess> read = GetScoreOfFriendsProcess::Create(-77);
  ASSERT_TRUE(Ended(*read)) << Dump();
  ASSERT_EQ(loaded.infos.size(), 1u);
  EXPECT_EQ(loaded.infos[0].kind, sLBDataInfo::kFriendsList);
  // 99 friends plus the player make 100.
  EXPECT_EQ(loaded.infos[0].friendCount, 100);
  ASSERT_EQ(loaded.players[0].size(), 100u);
  EXPECT_EQ(loaded.players[0].back(), static_cast<std::int64_t>(me)) << "lowest score last";
}

TEST_F(ScoreboardServer, TheFactoriesPickByBoardAndNeedASignIn) {
  // Board -1 gets no process from either factory.
  EXPECT_TRUE(cGetHighScoresProcess::Create(-1, 1, 10).IsNull());
  EXPECT_TRUE(GetScoreOfFriendsProcess::Create(-1).IsNull());
  // Not signed in: the server variants end at once with -1 and no event.
  PPtr<cGetHighScoresProcess> range = cGetHighScoresProcess::Create(-5, 1, 10);
  PPtr<GetScoreOfFriendsProcess> friends = GetScoreOfFriendsProcess::Create(-5);
  PPtr<cQRTSubmitScoreProcess> submit(new cQRTSubmitScoreProcess(-5, 10, 0, nullptr));
  ASSERT_NE(dynamic_cast<cQRTGetHighScoresProcess*>(range.Get()), nullptr);
  ASSERT_NE(dynamic_cast<cQRTGetScoreOfFriendsProcess*>(friends.Get()), nullptr);
  // PumpUntil is used since there is no sign-in to pump through.
  ASSERT_TRUE(PumpUntil([&] {
    return range->GetState() == eProcessState::Finished && friends->GetState() == eProcessState::Finished &&
           submit->GetState() == eProcessState::Finished;
  }));
  // All three end with error code -1, no result and no loaded event.
  EXPECT_EQ(range->GetErrorCode(), -1);
  EXPECT_EQ(friends->GetErrorCode(), -1);
  EXPECT_EQ(submit->GetErrorCode(), -1);
  EXPECT_TRUE(range->GetResult().IsNull());
  EXPECT_TRUE(loaded.infos.empty());
}

TEST_F(ScoreboardServer, AFailedQueryEndsWithoutABoardAndWithoutAnEvent) {
  SignIn();
  LocalServer::Scenario scenario;
  // Every scoreboard-service reply gets result 96.
  scenario.transactions.services['S'].result = 96;
  server->SetScenario(scenario);
  PPtr<cGetHighScoresProcess> read = cGetHighScoresProcess::Create(-9, 1, 10);
  ASSERT_TRUE(Ended(*read)) << Dump();
  // A failed reply is not reported as a process error: the process ends with no result and no
  // event.
  EXPECT_FALSE(read->HasError());
  EXPECT_TRUE(read->GetResult().IsNull());
  EXPECT_TRUE(loaded.infos.empty());
}

// The signed-in game-server user as the player record tells it.
class ServerPlayer final : public cOnlinePlayer {
 public:
  // The same id is given as the current user and for every scoreboard.
  PlatformLib::OnlineID user;
  Jy::Ucs2 name;
  // Always online and never restricted, so the viewer's reads are not held back by player state.
  bool IsUserOnline() const override { return true; }
  bool IsOnlineRestricted() const override { return false; }
  const PlatformLib::OnlineID& GetCurrentUser() const override { return user; }
  PlatformLib::OnlineID GetUserOnlineIDForScoreboard(std::int32_t) const override { return user; }
  const Jy::Ucs2& GetUserOnlineName() const override { return name; }
  void SetUserOnlineName(const Jy::PureUcs2& newName) override { name = newName; }
};

using Viewer = cZaruvidScoreboardViewer;

class ScoreboardViewerServer : public ScoreboardServer {
 protected:
  // When the base SetUp skipped or failed fatally, the player is not installed.
  void SetUp() override {
    ScoreboardServer::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    previousPlayer = cOnlinePlayer::Install(&player);
  }
  // The viewer is cancelled and run to Finished before the base TearDown checks that no
  // transactions are left.
  void TearDown() override {
    if (!viewer.IsNull()) {
      viewer->Cancel();
      PumpGame([&] { return viewer->GetState() == eProcessState::Finished; });
      viewer = nullptr;
    }
    cOnlinePlayer::Install(previousPlayer);
    ScoreboardServer::TearDown();
  }
  // Signed in, the player known by the game-server user id, a viewer of 100
  // rows.
  void Open() {
    SignIn();
    // The id is known only after SignIn, so the player is set after it.
    player.user = PlatformLib::OnlineID(static_cast<std::int64_t>(Game().GetUserID()));
    viewer = cZaruvidScoreboardViewerBase::Create(100);
  }
  // Assumes Create returned a cZaruvidScoreboardViewer.
  Viewer& View() { return static_cast<Viewer&>(*viewer); }
  bool Settled() {
    // Settled means the viewer is not loading and holds a cache.
    return PumpGame([&] { return !View().IsLoading() && !View().GetCache().IsNull(); });
  }
  // Reads that reached the scoreboard service, answered or not.
  std::size_t QueryCount() {
    // Counts log lines that hold both "T request" and "service=S", so failed reads count too.
    std::size_t count = 0;
    for (const std::string& line : server->GetLog().GetLines())
      if (line.find("T request") != std::string::npos && line.find("service=S") != std::string::npos) ++count;
    return count;
  }
  void Frames(int count, std::int64_t stepMs = 16) {
    // Calls Advance(stepMs) count times.
    for (int i = 0; i < count; ++i) Advance(stepMs);
  }

  ServerPlayer player;
  cOnlinePlayer* previousPlayer = nullptr;
  PPtr<cZaruvidScoreboardViewerBase> viewer;
};

TEST_F(ScoreboardViewerServer, ARangeFindsThePlayerAndTheSameBoardAgainStartsNoQuery) {
  Open();
  const std::uint64_t me = Game().GetUserID();
  // Scores 1000 down to 996, so the player's 998 comes after 1000 and 999.
  for (std::uint64_t i = 0; i < 5; ++i) boards->SetScore(40, {700 + i, 1000 - i, 0, ""});
  boards->SetScore(40, {me, 998, 0, ""});  // third by score
  EXPECT_TRUE(View().SetScoreboardID(-40));
  // SetFilter returns true because no rows are held yet.
  EXPECT_TRUE(View().SetFilter(cZaruvidScoreboardViewerBase::kFilterRange)) << "no rows held yet";
  ASSERT_TRUE(Settled()) << Dump();
  EXPECT_EQ(Requests().back(), "S 2 board 40 first 1 count 100");
  // Five rows plus the player give a board size of 6.
  EXPECT_EQ(View().GetScoreboardSize(), 6);
  EXPECT_EQ(View().GetUserRank(), 3);
  ASSERT_NE(View().GetEntry(1), nullptr);
  // GetEntry takes a 1-based rank, so rank 1 is the top score.
  EXPECT_EQ(View().GetEntry(1)->score, 1000);
  // Rows held: the same settings again change nothing.
  const std::size_t asked = QueryCount();
  const std::int32_t version = View().GetVersion();
  // With rows held, the same board, filter and country setting return false, and 20 frames of 100
  // ms start no read and leave the version as it was.
  EXPECT_FALSE(View().SetScoreboardID(-40));
  EXPECT_FALSE(View().SetFilter(cZaruvidScoreboardViewerBase::kFilterRange));
  EXPECT_FALSE(View().SetMyCountry(false));
  Frames(20, 100);
  EXPECT_EQ(QueryCount(), asked);
  EXPECT_EQ(View().GetVersion(), version);
  EXPECT_FALSE(View().IsLoading());
  // A refresh reads again.
  View().Refresh();
  // Refresh starts exactly one new read.
  PumpGame([&] { return QueryCount() > asked && !View().IsLoading(); });
  EXPECT_EQ(QueryCount(), asked + 1);
}

TEST_F(ScoreboardViewerServer, HeldRowsBoundTheEntriesAndAnAbsentPlayerHasRankZero) {
  Open();
  // Three rows without the player, so the player's rank is 0.
  for (std::uint64_t i = 0; i < 3; ++i) boards->SetScore(41, {800 + i, 50 - i, 0, ""});
  View().SetScoreboardID(-41);
  ASSERT_TRUE(Settled()) << Dump();
  EXPECT_EQ(View().GetUserRank(), 0);
  const struct {
    std::int32_t rank;
    bool held;
  } cases[] = {{0, false},   {1, true},          {3, true},         {4, false},
               {100, false}, {INT32_MIN, false}, {INT32_MAX, false}};
  // Only ranks 1 to 3 give an entry; 0, 4, 100 and both int32 extremes give none.
  for (const auto& c : cases) EXPECT_EQ(View().GetEntry(c.rank) != nullptr, c.held) << c.rank;
}

TEST_F(ScoreboardViewerServer, FriendsAreRenumberedInTheirOrder) {
  Open();
  const std::uint64_t me = Game().GetUserID();
  // Friends spread through the board: the server sends their board ranks.
  for (std::uint64_t i = 0; i < 9; ++i) boards->SetScore(42, {900 + i, 100 - i, 0, ""});
  boards->SetScore(42, {me, 1, 0, ""});
  // On the whole board the friends stand at ranks 2, 5 and 8 and the player at 10; the viewer
  // renumbers them 1 to 4.
  boards->SetFriends(me, {901, 904, 907});
  // The filter is set before the board id.
  View().SetFilter(cZaruvidScoreboardViewerBase::kFilterFriends);
  View().SetScoreboardID(-42);
  ASSERT_TRUE(Settled()) << Dump();
  ASSERT_EQ(View().GetCache()->GetCount(), 4);
  const std::int64_t scores[] = {99, 96, 93, 1};
  for (std::int32_t rank = 1; rank <= 4; ++rank) {
    ASSERT_NE(View().GetEntry(rank), nullptr) << rank;
    EXPECT_EQ(View().GetEntry(rank)->rank, rank);
    EXPECT_EQ(View().GetEntry(rank)->score, scores[rank - 1]);
  }
  EXPECT_EQ(View().GetUserRank(), 4);
}

TEST_F(ScoreboardViewerServer, WithoutABoardNoQueryStartsAndTheVersionGrowsEveryFrame) {
  Open();
  const std::size_t asked = QueryCount();
  const std::int32_t version = View().GetVersion();
  // With no board set, each 16 ms frame raises the version by exactly one.
  Frames(5);
  EXPECT_EQ(View().GetVersion(), version + 5);
  Frames(20, 100);
  // 20 more frames of 100 ms still start no read.
  EXPECT_EQ(QueryCount(), asked);
  EXPECT_FALSE(View().IsLoading());
  // Reset leaves no board and no filter: still nothing is asked.
  View().SetScoreboardID(-43);
  View().Reset();
  // Reset sets the board back to -1 and the filter to none.
  EXPECT_EQ(View().GetScoreboardID(), -1);
  EXPECT_EQ(View().GetFilter(), cZaruvidScoreboardViewerBase::kFilterNone);
  Frames(20, 100);
  EXPECT_EQ(QueryCount(), asked);
}

TEST_F(ScoreboardViewerServer, AFailedReadLeavesNoRowsAndWaitsForARefresh) {
  Open();
  LocalServer::Scenario scenario;
  scenario.transactions.services['S'].result = 96;
  server->SetScenario(scenario);
  View().SetScoreboardID(-44);
  // Waits for the read to reach the server and for loading to stop.
  ASSERT_TRUE(PumpGame([&] { return QueryCount() > 0 && !View().IsLoading(); })) << Dump();
  const std::size_t asked = QueryCount();
  EXPECT_TRUE(View().GetCache().IsNull());
  // A failed read gives rank -1, unlike the 0 of a loaded board without the player, and does not
  // set the viewer's error.
  EXPECT_EQ(View().GetUserRank(), -1);
  EXPECT_FALSE(View().HasError());
  Frames(20, 100);
  EXPECT_EQ(QueryCount(), asked) << "no new read without a refresh";
  // An empty scenario ends the forced failures, and one row is added so the refresh has something
  // to load.
  server->SetScenario(LocalServer::Scenario());
  boards->SetScore(44, {5, 10, 0, ""});
  View().Refresh();
  ASSERT_TRUE(Settled()) << Dump();
  EXPECT_EQ(View().GetCache()->GetCount(), 1);
}

}  // namespace
