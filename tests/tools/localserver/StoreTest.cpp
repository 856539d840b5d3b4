// The server's store of players' data as an operator relies on it: every
// change answered as done is there after a restart exactly as answered, and
// none answered as failed is, whichever write failed; client texts go in and
// come out as they were and change nothing else; one account's bounds hold;
// lookups go by key.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/tools/localserver/FailingVfs.h"
#include "tests/tools/localserver/StoreHarness.h"
#include "tools/localserver/ServerStore.h"

namespace {

using LocalServerTest::StoreHarness;
using Linked = std::vector<std::pair<int, std::string>>;

constexpr int kGameCenter = 7;
constexpr int kDevice = 9;

class Store : public ::testing::Test {
 protected:
  void SetUp() override {
    // In memory where the machine has it: the fault runs open hundreds of
    // databases, and a disk's syncs at each close would cost seconds.
    struct stat info {};
    std::string folder = ::stat("/dev/shm", &info) == 0 && S_ISDIR(info.st_mode) ? "/dev/shm" : "/tmp";
    folder += "/pinball-store-XXXXXX";
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    mFolder = folder;
  }
  void TearDown() override { std::filesystem::remove_all(mFolder); }

  // A state folder of its own, empty.
  std::string FreshState() {
    const std::string state = mFolder + "/state" + std::to_string(++mStates);
    std::filesystem::create_directories(state);
    return state;
  }

  std::string mFolder;
  int mStates = 0;
};

// What the answers said was kept.
struct Model {
  struct Player {
    std::uint64_t user = 0;
    std::string password;
    std::string name = "guest";
    bool disabled = false;
    Linked linked;
    std::map<std::string, std::string> values;
  };
  std::map<std::string, Player> players;         // by auth id
  std::map<std::uint64_t, std::uint64_t> board;  // board 3: user -> score
  std::map<std::uint64_t, std::set<std::uint64_t>> friends;
};

// Registrations, sign-ins, renames, links, values, scores, friends and a
// deletion; each answered change is written into the model.
void RunScript(StoreHarness& h, Model& model) {
  const auto join = [&](int id, const std::string& authID) {
    StoreHarness::Registered account;
    LocalServer::Session session = h.Player(id, authID, &account);
    if (account.result == 0) model.players[authID] = {account.user, account.password, "guest", false, {}, {}};
    return session;
  };
  const auto user = [&](const std::string& authID) {
    const auto found = model.players.find(authID);
    return found != model.players.end() ? found->second.user : 0;
  };
  const auto rename = [&](LocalServer::Session& session, const std::string& authID, const std::string& name) {
    if (h.Profile(session, StoreHarness::SetName(name)) == LocalServer::kOK && user(authID) != 0)
      model.players[authID].name = name;
  };
  const auto link = [&](LocalServer::Session& session, const std::string& authID, const std::string& id) {
    if (h.Profile(session, StoreHarness::Link(kGameCenter, id)) == LocalServer::kOK && user(authID) != 0)
      model.players[authID].linked.emplace_back(kGameCenter, id);
  };
  const auto value = [&](LocalServer::Session& session, const std::string& authID, const std::string& name,
                         const std::string& text) {
    if (h.Profile(session, StoreHarness::SetValue(name, text)) == LocalServer::kOK && user(authID) != 0)
      model.players[authID].values[name] = text;
  };
  const auto post = [&](LocalServer::Session& session, const std::string& authID, std::uint64_t score) {
    const std::uint64_t id = user(authID);
    if (id != 0 && h.Board(session, StoreHarness::PostScore(3, id, score)) == LocalServer::kOK)
      model.board[id] = std::max(model.board[id], score);
  };

  LocalServer::Session a = join(1, "dev-a");
  rename(a, "dev-a", "Ann");
  link(a, "dev-a", "gc-a");
  value(a, "dev-a", "coins", "5");
  post(a, "dev-a", 100);
  LocalServer::Session b = join(2, "dev-b");
  rename(b, "dev-b", "Bob");
  link(b, "dev-b", "gc-b");
  post(b, "dev-b", 50);
  rename(a, "dev-a", "Annie");
  std::string reply;
  if (h.Board(a, StoreHarness::UpdateFriends(kGameCenter, {"gc-b"}), &reply) == LocalServer::kOK) {
    LocalServer::Reader in(reply);
    std::set<std::uint64_t>& friends = model.friends[user("dev-a")];
    friends.clear();
    for (std::size_t n = in.Uint(1); n > 0 && in.ok(); --n) {
      in.Uint(2);
      friends.insert(in.Uint(8));
    }
  }
  post(a, "dev-a", 250);
  value(a, "dev-a", "coins", "7");
  value(a, "dev-a", "motto", "tilt");
  join(3, "dev-c");
  LocalServer::Session anyone;
  anyone.id = 4;
  const LocalServer::Writer erase =
      LocalServer::Writer('P').Uint(9, 1).Uint(22, 1).Uint(kDevice, 1).Text1L("dev-b");
  if (h.Profile(anyone, erase) == LocalServer::kOK && user("dev-b") != 0) {
    Model::Player& bob = model.players["dev-b"];
    bob.disabled = true;
    bob.name = "Guest" + std::to_string(bob.user);
    bob.linked.clear();
    bob.values.clear();
  }
}

// The store after a restart holds the model, nothing more and nothing less.
void ExpectHolds(const std::string& state, const Model& model) {
  StoreHarness h(state);
  EXPECT_EQ(h.users->GetAccountCount(), model.players.size());
  for (const auto& [authID, player] : model.players) {
    SCOPED_TRACE(authID);
    LocalServer::Account account;
    ASSERT_TRUE(h.users->FindAccount(authID, account));
    EXPECT_EQ(account.userID, player.user);
    EXPECT_EQ(account.password, player.password);
    EXPECT_EQ(account.name, player.name);
    EXPECT_EQ(account.disabled, player.disabled);
    EXPECT_EQ(account.linked, player.linked);
    LocalServer::ServerStore& store = h.users->GetStore();
    const auto lock = store.Lock();
    EXPECT_EQ(store.CountValues(player.user), player.values.size());
    for (const auto& [name, text] : player.values) {
      std::string stored;
      EXPECT_TRUE(store.FindValue(player.user, name, stored)) << name;
      EXPECT_EQ(stored, text) << name;
    }
  }
  std::map<std::uint64_t, std::uint64_t> board;
  for (const LocalServer::BoardScore& row : h.boards->GetBoard(3)) board[row.user] = row.score;
  EXPECT_EQ(board, model.board);
  // Ann's friends list, as her friends query shows it after signing in again.
  const auto ann = model.players.find("dev-a");
  if (ann == model.players.end()) return;
  LocalServer::Session session;
  session.id = 9;
  ASSERT_EQ(h.SignIn(session, {0, ann->second.user, ann->second.password}, "dev-a"), 0);
  std::string reply;
  ASSERT_EQ(h.Board(session, StoreHarness::FriendsRows(3), &reply), LocalServer::kOK);
  std::set<std::uint64_t> circle;
  const auto friends = model.friends.find(ann->second.user);
  if (friends != model.friends.end()) circle = friends->second;
  circle.insert(ann->second.user);
  std::set<std::uint64_t> shown;
  for (const std::uint64_t id : StoreHarness::RowUsers(reply))
    if (model.board.count(id) != 0) shown.insert(id);
  std::set<std::uint64_t> expected;
  for (const std::uint64_t id : circle)
    if (model.board.count(id) != 0) expected.insert(id);
  EXPECT_EQ(shown, expected);
}

// The way SQLite tests itself: the script runs once for each write it
// makes, with that write failing (a full disk, an I/O error), with a disk
// that fills there and gets room three writes later, and with one that
// stays full; after each, a restart finds exactly what was answered.
TEST_F(Store, EveryWriteFailingInTurnKeepsExactlyWhatWasAnswered) {
  LocalServerTest::FailingVfs vfs;
  long writes = 0;
  {
    const std::string state = FreshState();
    Model model;
    {
      StoreHarness h(state);
      RunScript(h, model);
    }
    writes = vfs.GetWrites();
    ASSERT_EQ(model.players.size(), 3u);
    ASSERT_EQ(model.board.size(), 2u);
    ExpectHolds(state, model);
    std::filesystem::remove_all(state);
  }
  ASSERT_GT(writes, 10);
  const struct {
    const char* what;
    long count;
    int code;
  } faults[] = {
      {"one write: a full disk", 1, SQLITE_FULL},
      {"a disk that stays full", -1, SQLITE_FULL},
  // The same answers under the sanitizers; the release tree tries more.
#ifndef PINBALL_UNDER_SANITIZERS
      {"one write: an I/O error", 1, SQLITE_IOERR_WRITE},
      {"a disk full for three writes", 3, SQLITE_FULL},
#endif
  };
  for (const auto& fault : faults) {
    for (long n = 1; n <= writes; ++n) {
      SCOPED_TRACE(std::string(fault.what) + ", write " + std::to_string(n));
      const std::string state = FreshState();
      Model model;
      vfs.CountFromZero();
      vfs.Fail(n, fault.count, fault.code);
      {
        StoreHarness h(state);
        RunScript(h, model);
      }
      vfs.Fail(0, 0);
      ExpectHolds(state, model);
      std::filesystem::remove_all(state);
      if (HasFailure()) return;
    }
  }
}

// Ids with the bytes the earlier file format used as separators go in and
// come out as they were, across a restart; one past the bounds is refused
// and changes nothing; no id gives its account another's.
TEST_F(Store, CraftedIdsRoundTripOrAreRefused) {
  const std::string state = FreshState();
  const struct {
    const char* what;
    std::string id;
    int result;
  } cases[] = {
      {"a newline and another's id", "x\n7:victim-id", LocalServer::kOK},
      {"a space", "a b", LocalServer::kOK},
      {"a colon", "7:gc", LocalServer::kOK},
      {"a NUL", std::string("nul\0byte", 8), LocalServer::kOK},
      {"255 bytes", std::string(255, 'z'), LocalServer::kOK},
      {"256 bytes", std::string(256, 'y'), LocalServer::kLimitReached},
      {"4,000 bytes", std::string(4000, 'w'), LocalServer::kLimitReached},
  };
  Linked kept;
  std::uint64_t attacker = 0;
  {
    StoreHarness h(state);
    StoreHarness::Registered victim;
    LocalServer::Session v = h.Player(1, "victim-device", &victim);
    ASSERT_EQ(h.Profile(v, StoreHarness::Link(kGameCenter, "victim-id")), LocalServer::kOK);
    // The attacker's auth id carries a line of the old format too.
    StoreHarness::Registered registered;
    LocalServer::Session session = h.Player(2, "evil\n3 6161 6262 6363 6464", &registered);
    ASSERT_EQ(registered.result, 0);
    attacker = registered.user;
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      EXPECT_EQ(h.Profile(session, StoreHarness::Link(5, c.id)), c.result);
      if (c.result == LocalServer::kOK) kept.emplace_back(5, c.id);
    }
  }
  StoreHarness h(state);
  EXPECT_EQ(h.users->GetAccountCount(), 2u);
  LocalServer::Account account;
  ASSERT_TRUE(h.users->FindAccount("evil\n3 6161 6262 6363 6464", account));
  EXPECT_EQ(account.userID, attacker);
  EXPECT_EQ(account.linked, kept);
  // The victim's id still names the victim, and the attacker's nobody else.
  LocalServer::Session asker = h.Player(3, "asker");
  std::string reply;
  ASSERT_EQ(h.Profile(asker, StoreHarness::UserInfo(kGameCenter, "victim-id"), &reply), LocalServer::kOK);
  LocalServer::Reader in(reply);
  EXPECT_NE(in.Uint(8), attacker);
  for (const auto& [type, id] : kept) {
    ASSERT_EQ(h.Profile(asker, StoreHarness::UserInfo(type, id), &reply), LocalServer::kOK) << id;
    LocalServer::Reader found(reply);
    EXPECT_EQ(found.Uint(8), attacker);
  }
  EXPECT_EQ(h.Profile(asker, StoreHarness::UserInfo(kGameCenter, "gc")), LocalServer::kNotFound);
}

// One account's bounds: linked ids, named values (count and size) and the
// boards it posts to. A request past one answers 30 and changes nothing;
// an account at a bound still changes what it has.
TEST_F(Store, OneAccountsBoundsAnswerLimitReachedAndChangeNothing) {
  using LocalServer::ServerStore;
  StoreHarness h(FreshState());
  StoreHarness::Registered registered;
  LocalServer::Session session = h.Player(1, "greedy", &registered);
  for (std::size_t i = 0; i < ServerStore::kMaxLinkedIDs; ++i)
    ASSERT_EQ(h.Profile(session, StoreHarness::Link(kGameCenter, "id-" + std::to_string(i))),
              LocalServer::kOK);
  EXPECT_EQ(h.Profile(session, StoreHarness::Link(kGameCenter, "one-more")), LocalServer::kLimitReached);
  EXPECT_EQ(h.Profile(session, StoreHarness::Link(kGameCenter, "id-3")), LocalServer::kOK)
      << "already linked";

  for (std::size_t i = 0; i < ServerStore::kMaxValues; ++i)
    ASSERT_EQ(h.Profile(session, StoreHarness::SetValue("v" + std::to_string(i), "x")), LocalServer::kOK);
  EXPECT_EQ(h.Profile(session, StoreHarness::SetValue("one-more", "x")), LocalServer::kLimitReached);
  EXPECT_EQ(h.Profile(session, StoreHarness::SetValue("v0", std::string(ServerStore::kMaxValueBytes, 'v'))),
            LocalServer::kOK);
  EXPECT_EQ(
      h.Profile(session, StoreHarness::SetValue("v1", std::string(ServerStore::kMaxValueBytes + 1, 'v'))),
      LocalServer::kLimitReached);
  EXPECT_EQ(
      h.Profile(session, StoreHarness::SetValue(std::string(ServerStore::kMaxValueNameBytes + 1, 'n'), "x")),
      LocalServer::kLimitReached);

  for (std::uint32_t board = 0; board < ServerStore::kMaxBoardsPerAccount; ++board)
    ASSERT_EQ(h.Board(session, StoreHarness::PostScore(board, registered.user, 10)), LocalServer::kOK);
  EXPECT_EQ(h.Board(session, StoreHarness::PostScore(5000, registered.user, 10)), LocalServer::kLimitReached);
  EXPECT_EQ(h.Board(session, StoreHarness::PostScore(7, registered.user, 20)), LocalServer::kOK)
      << "a known board";

  LocalServer::Account account;
  ASSERT_TRUE(h.users->FindAccount("greedy", account));
  EXPECT_EQ(account.linked.size(), ServerStore::kMaxLinkedIDs);
  std::string reply;
  ASSERT_EQ(h.Profile(session, StoreHarness::GetValue("v0"), &reply), LocalServer::kOK);
  EXPECT_EQ(StoreHarness::ValueOf(reply).size(), ServerStore::kMaxValueBytes);
  ASSERT_EQ(h.Profile(session, StoreHarness::GetValue("v1"), &reply), LocalServer::kOK);
  EXPECT_EQ(StoreHarness::ValueOf(reply), "x");
  ASSERT_EQ(h.Profile(session, StoreHarness::GetValue("one-more"), &reply), LocalServer::kOK);
  EXPECT_EQ(StoreHarness::ValueOf(reply), "");
  EXPECT_TRUE(h.boards->GetBoard(5000).empty());
  EXPECT_EQ(h.boards->GetBoard(7).front().score, 20u);
}

// An addition past the largest integer answers its item 11 (overflow) and
// keeps the value, where it once wrapped.
TEST_F(Store, AnAdditionThatWouldOverflowKeepsTheValue) {
  StoreHarness h(FreshState());
  LocalServer::Session session = h.Player(1, "adder");
  std::string reply;
  ASSERT_EQ(h.Profile(session, StoreHarness::AddValue("coins", "9223372036854775800"), &reply),
            LocalServer::kOK);
  EXPECT_EQ(StoreHarness::ItemResultOf(reply), LocalServer::kOK);
  for (const char* amount : {"8", "9223372036854775807"}) {
    ASSERT_EQ(h.Profile(session, StoreHarness::AddValue("coins", amount), &reply), LocalServer::kOK)
        << amount;
    EXPECT_EQ(StoreHarness::ItemResultOf(reply), LocalServer::kOverflow) << amount;
    EXPECT_EQ(StoreHarness::ValueOf(reply), "9223372036854775800") << amount;
  }
  ASSERT_EQ(h.Profile(session, StoreHarness::AddValue("coins", "-9223372036854775800"), &reply),
            LocalServer::kOK);
  EXPECT_EQ(StoreHarness::ValueOf(reply), "0");
}

// A value, a posted score and a friends list are there after a restart;
// seeded rows are made anew at each start and never kept.
TEST_F(Store, ValuesScoresAndFriendsOutliveARestartAndSeededRowsDoNot) {
  const std::string state = FreshState();
  StoreHarness::Registered ann, bob;
  {
    StoreHarness h(state);
    h.boards->Seed(3, 5);
    LocalServer::Session a = h.Player(1, "dev-a", &ann);
    LocalServer::Session b = h.Player(2, "dev-b", &bob);
    ASSERT_EQ(h.Profile(b, StoreHarness::Link(kGameCenter, "{\"Common\":\"77\"}")), LocalServer::kOK);
    ASSERT_EQ(h.Profile(a, StoreHarness::SetValue("coins", "12345")), LocalServer::kOK);
    ASSERT_EQ(h.Board(a, StoreHarness::PostScore(3, ann.user, 900)), LocalServer::kOK);
    ASSERT_EQ(h.Board(b, StoreHarness::PostScore(3, bob.user, 25)), LocalServer::kOK);
    ASSERT_EQ(h.Board(a, StoreHarness::UpdateFriends(kGameCenter, {"G:77"})), LocalServer::kOK);
    EXPECT_EQ(h.boards->GetBoard(3).size(), 7u);
  }
  StoreHarness h(state);
  LocalServer::Session a;
  a.id = 1;
  ASSERT_EQ(h.SignIn(a, ann, "dev-a"), 0);
  std::string reply;
  ASSERT_EQ(h.Profile(a, StoreHarness::GetValue("coins"), &reply), LocalServer::kOK);
  EXPECT_EQ(StoreHarness::ValueOf(reply), "12345");
  const std::vector<LocalServer::BoardScore> board = h.boards->GetBoard(3);
  ASSERT_EQ(board.size(), 2u) << "the seeded rows went with the run";
  EXPECT_EQ(board[0].user, ann.user);
  EXPECT_EQ(board[0].score, 900u);
  ASSERT_EQ(h.Board(a, StoreHarness::FriendsRows(3), &reply), LocalServer::kOK);
  EXPECT_EQ(StoreHarness::RowUsers(reply), (std::vector<std::uint64_t>{ann.user, bob.user}));
}

// Sign-ins, registrations and every profile request find their account by
// key or index: with thousands of accounts none steps through a table.
TEST_F(Store, AccountLookupsScanNoTable) {
  StoreHarness h(FreshState());
  LocalServer::ServerStore& store = h.users->GetStore();
  {
    LocalServer::ServerStore::Change change(store);
    for (int i = 0; i < 3000; ++i) {
      LocalServer::Account account;
      account.authID = "bulk-" + std::to_string(i);
      account.authType = kDevice;
      account.name = "Bulk";
      account.linked = {{kGameCenter, "{\"Common\":\"bulk-" + std::to_string(i) + "\"}"}};
      ASSERT_TRUE(store.InsertAccount(account));
    }
    ASSERT_TRUE(change.Commit());
  }
  {
    const auto lock = store.Lock();
    store.TakeFullScanSteps();
  }
  StoreHarness::Registered registered;
  LocalServer::Session session = h.Player(1, "player", &registered);
  ASSERT_EQ(h.Register(session, "player").result, 64);
  ASSERT_EQ(h.Profile(session, StoreHarness::SetName("Pat")), LocalServer::kOK);
  ASSERT_EQ(h.Profile(session, StoreHarness::Link(kGameCenter, "pat")), LocalServer::kOK);
  ASSERT_EQ(h.Profile(session, StoreHarness::UserInfo(kGameCenter, "bulk-2999")), LocalServer::kOK);
  ASSERT_EQ(h.Profile(session, StoreHarness::IDList()), LocalServer::kOK);
  ASSERT_EQ(h.Profile(session, StoreHarness::SetValue("coins", "1")), LocalServer::kOK);
  ASSERT_EQ(h.Board(session, StoreHarness::UpdateFriends(kGameCenter, {"G:bulk-17", "bulk-18", "nobody"})),
            LocalServer::kOK);
  LocalServer::Session platform;
  platform.id = 2;
  std::vector<std::string> replies;
  h.users->OnMessage(platform, LocalServerTest::RegisterRequest("bulk-2500", "", kGameCenter).substr(1),
                     replies);
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(static_cast<unsigned char>(replies[0][1]), 64u) << "the linked account";
  const auto lock = store.Lock();
  EXPECT_EQ(store.TakeFullScanSteps(), 0);
}

}  // namespace
