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
#include <sqlite3.h>

#include "tests/tools/localserver/FailingVfs.h"
#include "tests/tools/localserver/LockHolder.h"
#include "tests/tools/localserver/StateFolders.h"
#include "tests/tools/localserver/StoreHarness.h"
#include "tools/localserver/ServerStore.h"

namespace {

using LocalServerTest::StoreHarness;
using Linked = std::vector<std::pair<int, std::string>>;

constexpr int kGameCenter = 7;
constexpr int kDevice = 9;

class Store : public LocalServerTest::StateFolders {};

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

// A client's requests whose answers are written into the model when they
// say the change was made.
class Script {
 public:
  Script(StoreHarness& harness, Model& answered) : h(harness), model(answered) {}

  LocalServer::Session Join(int id, const std::string& authID) {
    StoreHarness::Registered account;
    LocalServer::Session session = h.Player(id, authID, &account);
    if (account.result == 0) model.players[authID] = {account.user, account.password, "guest", false, {}, {}};
    return session;
  }
  std::uint64_t User(const std::string& authID) const {
    const auto found = model.players.find(authID);
    return found != model.players.end() ? found->second.user : 0;
  }
  void Rename(LocalServer::Session& session, const std::string& authID, const std::string& name) {
    if (h.Profile(session, StoreHarness::SetName(name)) == LocalServer::kOK && User(authID) != 0)
      model.players[authID].name = name;
  }
  void Link(LocalServer::Session& session, const std::string& authID, const std::string& id) {
    if (h.Profile(session, StoreHarness::Link(kGameCenter, id)) == LocalServer::kOK && User(authID) != 0)
      model.players[authID].linked.emplace_back(kGameCenter, id);
  }
  // Named values, all in one request.
  void Values(LocalServer::Session& session, const std::string& authID, const StoreHarness::Items& values) {
    if (h.Profile(session, StoreHarness::SetValues(values)) == LocalServer::kOK && User(authID) != 0) {
      for (const auto& [name, text] : values) model.players[authID].values[name] = text;
    }
  }
  void Value(LocalServer::Session& session, const std::string& authID, const std::string& name,
             const std::string& text) {
    Values(session, authID, {{name, text}});
  }
  void Post(LocalServer::Session& session, const std::string& authID, std::uint64_t score) {
    const std::uint64_t id = User(authID);
    if (id != 0 && h.Board(session, StoreHarness::PostScore(3, id, score)) == LocalServer::kOK)
      model.board[id] = std::max(model.board[id], score);
  }
  void Befriend(LocalServer::Session& session, const std::string& authID,
                const std::vector<std::string>& ids) {
    std::string reply;
    if (h.Board(session, StoreHarness::UpdateFriends(kGameCenter, ids), &reply) != LocalServer::kOK) return;
    LocalServer::Reader in(reply);
    std::set<std::uint64_t>& friends = model.friends[User(authID)];
    friends.clear();
    for (std::size_t n = in.Uint(1); n > 0 && in.ok(); --n) {
      in.Uint(2);
      friends.insert(in.Uint(8));
    }
  }
  // Deletes the device's private data, as anyone may.
  void Erase(const std::string& authID) {
    LocalServer::Session anyone;
    anyone.id = 99;
    const LocalServer::Writer erase =
        LocalServer::Writer('P').Uint(9, 1).Uint(22, 1).Uint(kDevice, 1).Text1L(authID);
    if (h.Profile(anyone, erase) != LocalServer::kOK || User(authID) == 0) return;
    Model::Player& player = model.players[authID];
    player.disabled = true;
    player.name = "Guest" + std::to_string(player.user);
    player.linked.clear();
    player.values.clear();
  }

 private:
  StoreHarness& h;
  Model& model;
};

// Registrations, sign-ins, renames, links, values, scores, friends and a
// deletion.
void RunScript(StoreHarness& h, Model& model) {
  Script script(h, model);
  LocalServer::Session a = script.Join(1, "dev-a");
  script.Rename(a, "dev-a", "Ann");
  script.Link(a, "dev-a", "gc-a");
  script.Value(a, "dev-a", "coins", "5");
  script.Post(a, "dev-a", 100);
  LocalServer::Session b = script.Join(2, "dev-b");
  script.Rename(b, "dev-b", "Bob");
  script.Link(b, "dev-b", "gc-b");
  script.Post(b, "dev-b", 50);
  script.Rename(a, "dev-a", "Annie");
  script.Befriend(a, "dev-a", {"gc-b"});
  script.Post(a, "dev-a", 250);
  script.Value(a, "dev-a", "coins", "7");
  script.Value(a, "dev-a", "motto", "tilt");
  script.Join(3, "dev-c");
  script.Erase("dev-b");
}

// Changes many times a small page cache, which spill to the log before
// their commit: many values in one request, and their deletion.
void RunLargeChanges(StoreHarness& h, Model& model) {
  const auto many = [](const std::string& prefix, char fill) {
    StoreHarness::Items items;
    for (int i = 0; i < 12; ++i)
      items.emplace_back(prefix + std::to_string(i),
                         std::string(LocalServer::ServerStore::kMaxValueBytes, fill));
    return items;
  };
  Script script(h, model);
  LocalServer::Session a = script.Join(1, "dev-a");
  script.Values(a, "dev-a", many("a", 'x'));
  LocalServer::Session b = script.Join(2, "dev-b");
  script.Values(b, "dev-b", many("b", 'y'));
  script.Post(b, "dev-b", 40);
  script.Erase("dev-b");
  script.Values(a, "dev-a", many("a", 'z'));
  script.Post(a, "dev-a", 70);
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
    LocalServer::ServerStore::Read store(h.users->GetStore());
    EXPECT_EQ(store.CountValues(player.user), player.values.size());
    for (const auto& [name, text] : player.values) {
      std::string stored;
      EXPECT_TRUE(store.FindValue(player.user, name, stored)) << name;
      EXPECT_TRUE(stored == text) << name << ": " << stored.size() << " bytes from \"" << stored.substr(0, 8)
                                  << "\", answered " << text.size() << " from \"" << text.substr(0, 8)
                                  << "\"";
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

// The way SQLite tests itself: the script runs once cleanly, counting the
// writes and the locks it asks for, then once for each of those failing;
// after each, a restart finds exactly what was answered.
class FailingInTurn {
 public:
  using Run = void (*)(StoreHarness&, Model&);
  FailingInTurn(Store& test, Run run, const LocalServer::DatabaseOptions& options)
      : mTest(test), mRun(run), mOptions(options) {
    const std::string state = mTest.FreshState();
    Model model;
    {
      StoreHarness h(state, mOptions);
      mRun(h, model);
    }
    mWrites = mVfs.GetWrites();
    mLocks = mVfs.GetLocks();
    mWhole = model;
    ExpectHolds(state, model);
    std::filesystem::remove_all(state);
  }
  const Model& Whole() const { return mWhole; }
  long Writes() const { return mWrites; }
  long Locks() const { return mLocks; }

  // Each write in turn failing with the code, for `count` writes from it
  // (-1: all from it on).
  void EachWrite(const char* what, long count, int code) {
    for (long n = 1; n <= mWrites && !mTest.HasFailure(); ++n) {
      SCOPED_TRACE(std::string(what) + ", write " + std::to_string(n));
      Once([&] { mVfs.Fail(n, count, code); });
    }
  }
  // Each lock in turn refused, as when another process holds it.
  void EachLock() {
    for (long n = 1; n <= mLocks && !mTest.HasFailure(); ++n) {
      SCOPED_TRACE("lock " + std::to_string(n) + " refused");
      Once([&] { mVfs.FailLocks(n, 1); });
    }
  }

 private:
  template <class Fault>
  void Once(Fault fault) {
    const std::string state = mTest.FreshState();
    Model model;
    mVfs.CountFromZero();
    fault();
    {
      StoreHarness h(state, mOptions);
      mRun(h, model);
    }
    mVfs.Fail(0, 0);
    mVfs.FailLocks(0, 0);
    ExpectHolds(state, model);
    std::filesystem::remove_all(state);
  }

  Store& mTest;
  Run mRun;
  LocalServer::DatabaseOptions mOptions;
  LocalServerTest::FailingVfs mVfs;
  long mWrites = 0;
  long mLocks = 0;
  Model mWhole;
};

// With each write failing (a full disk, an I/O error), with a disk that
// fills there and gets room three writes later, and with one that stays
// full.
TEST_F(Store, EveryWriteFailingInTurnKeepsExactlyWhatWasAnswered) {
  FailingInTurn faults(*this, &RunScript, LocalServerTest::TestDatabase());
  ASSERT_EQ(faults.Whole().players.size(), 3u);
  ASSERT_EQ(faults.Whole().board.size(), 2u);
  ASSERT_GT(faults.Writes(), 10);
  faults.EachWrite("one write: a full disk", 1, SQLITE_FULL);
  faults.EachWrite("a disk that stays full", -1, SQLITE_FULL);
  // The same answers under the sanitizers; the release tree tries more.
#ifndef PINBALL_UNDER_SANITIZERS
  faults.EachWrite("one write: an I/O error", 1, SQLITE_IOERR_WRITE);
  faults.EachWrite("a disk full for three writes", 3, SQLITE_FULL);
#endif
}

// Changes larger than the page cache write their pages to the log before
// their commit; a write failing there ends the transaction inside SQLite,
// and nothing after it in the change may run on its own.
TEST_F(Store, EveryWriteFailingInTurnInChangesThatSpillKeepsExactlyWhatWasAnswered) {
  FailingInTurn faults(*this, &RunLargeChanges, LocalServerTest::TestDatabase(4));
  ASSERT_EQ(faults.Whole().players.at("dev-a").values.size(), 12u);
  faults.EachWrite("one write: a full disk", 1, SQLITE_FULL);
#ifndef PINBALL_UNDER_SANITIZERS
  faults.EachWrite("one write: an I/O error", 1, SQLITE_IOERR_WRITE);
#endif
}

// Each lock the script takes refused once, as when another process holds
// it at that moment and lets go right after: a change whose transaction
// could not begin is answered as failed and keeps nothing, although the
// writes after the begin would find the lock free.
TEST_F(Store, EveryLockRefusedInTurnKeepsExactlyWhatWasAnswered) {
  FailingInTurn faults(*this, &RunScript, LocalServerTest::TestDatabase());
  ASSERT_GT(faults.Locks(), 10);
  faults.EachLock();
}

// Another process (a second server on the folder, a shell) holds the write
// lock: every change is answered as failed and keeps nothing, while what
// only reads is answered as before; once it lets go, changes go through.
TEST_F(Store, WhileAnotherProcessHoldsTheLockChangesFailWholeAndReadsGoOn) {
  const std::string state = FreshState();
  StoreHarness::Registered ann;
  {
    StoreHarness h(state);
    LocalServer::Session a = h.Player(1, "dev-a", &ann);
    ASSERT_EQ(h.Profile(a, StoreHarness::SetName("Ann")), LocalServer::kOK);
    ASSERT_EQ(h.Profile(a, StoreHarness::SetValue("coins", "5")), LocalServer::kOK);
    ASSERT_EQ(h.Board(a, StoreHarness::PostScore(3, ann.user, 100)), LocalServer::kOK);
    {
      LocalServerTest::LockHolder holder(state + "/" + LocalServer::ServerStore::kFileName);
      ASSERT_TRUE(holder.Holds());
      // A change meets the lock once, at its begin; what only reads never
      // waits for it.
      LocalServer::ServerStore& store = h.users->GetStore();
      store.TakeBusyWaits();
      LocalServer::Session fresh;
      fresh.id = 2;
      EXPECT_EQ(h.Register(fresh, "dev-new").result, LocalServer::kSQLError);
      EXPECT_EQ(store.TakeBusyWaits(), 1);
      EXPECT_EQ(h.Register(fresh, "dev-a").result, 64) << "an account it has";
      LocalServer::Session again;
      again.id = 3;
      EXPECT_EQ(h.SignIn(again, ann, "dev-a"), 0);
      EXPECT_EQ(store.TakeBusyWaits(), 0) << "a registration asked again and a sign-in only read";
      const struct {
        const char* what;
        LocalServer::Writer request;
        bool board;
        int result;
      } requests[] = {
          {"a value read", StoreHarness::GetValue("coins"), false, LocalServer::kOK},
          {"a value set", StoreHarness::SetValue("coins", "9"), false, LocalServer::kSQLError},
          {"a value added to", StoreHarness::AddValue("coins", "1"), false, LocalServer::kSQLError},
          {"a rename", StoreHarness::SetName("Annie"), false, LocalServer::kSQLError},
          {"a link", StoreHarness::Link(kGameCenter, "gc-a"), false, LocalServer::kSQLError},
          {"user info", StoreHarness::UserInfo(kDevice, "dev-a"), false, LocalServer::kOK},
          {"the id list", StoreHarness::IDList(), false, LocalServer::kOK},
          {"a better score", StoreHarness::PostScore(3, ann.user, 300), true, LocalServer::kSQLError},
          {"the board's rows", StoreHarness::RankedRows(3, 1, 10), true, LocalServer::kOK},
          {"the user's row", StoreHarness::UserRow(3, ann.user), true, LocalServer::kOK},
      };
      for (const auto& request : requests) {
        std::string reply;
        EXPECT_EQ(request.board ? h.Board(again, request.request, &reply)
                                : h.Profile(again, request.request, &reply),
                  request.result)
            << request.what;
        EXPECT_EQ(store.TakeBusyWaits(), request.result == LocalServer::kOK ? 0 : 1) << request.what;
      }
      std::string reply;
      ASSERT_EQ(h.Profile(again, StoreHarness::GetValue("coins"), &reply), LocalServer::kOK);
      EXPECT_EQ(StoreHarness::ValueOf(reply), "5");
      ASSERT_EQ(h.Board(again, StoreHarness::RankedRows(3, 1, 10), &reply), LocalServer::kOK);
      EXPECT_EQ(StoreHarness::RowsOf(reply).rows,
                (std::vector<StoreHarness::Row>{{1, ann.user, "Ann", 100}}));
      EXPECT_TRUE(holder.Release());
    }
    ASSERT_EQ(h.Profile(a, StoreHarness::AddValue("coins", "4")), LocalServer::kOK);
    LocalServer::Session fresh;
    fresh.id = 4;
    EXPECT_EQ(h.Register(fresh, "dev-new").result, 0);
  }
  StoreHarness h(state);
  EXPECT_EQ(h.users->GetAccountCount(), 2u);
  LocalServer::Account account;
  ASSERT_TRUE(h.users->FindAccount("dev-a", account));
  EXPECT_EQ(account.name, "Ann");
  EXPECT_TRUE(account.linked.empty());
  LocalServer::ServerStore::Read store(h.users->GetStore());
  std::string coins;
  ASSERT_TRUE(store.FindValue(ann.user, "coins", coins));
  EXPECT_EQ(coins, "9");
  const std::vector<LocalServer::BoardScore> board = store.GetBoard(3);
  ASSERT_EQ(board.size(), 1u);
  EXPECT_EQ(board[0].score, 100u);
}

// The first layout of the database, as the server before this one made it.
const char* const kFirstLayout =
    "CREATE TABLE accounts(user_id INTEGER PRIMARY KEY, auth_id BLOB NOT NULL UNIQUE, auth_type INTEGER NOT "
    "NULL,"
    " password BLOB NOT NULL, auth_password BLOB NOT NULL, name BLOB NOT NULL, disabled INTEGER NOT NULL,"
    " web_token BLOB NOT NULL);"
    "CREATE TABLE linked_ids(user_id INTEGER NOT NULL, type INTEGER NOT NULL, id BLOB NOT NULL,"
    " common BLOB NOT NULL, PRIMARY KEY(user_id, type, id));"
    "CREATE INDEX linked_by_id ON linked_ids(type, id, user_id);"
    "CREATE INDEX linked_by_common ON linked_ids(type, common, user_id);"
    "CREATE TABLE profile_values(user_id INTEGER NOT NULL, name BLOB NOT NULL, value BLOB NOT NULL,"
    " PRIMARY KEY(user_id, name)) WITHOUT ROWID;"
    "CREATE TABLE scores(board INTEGER NOT NULL, user_id INTEGER NOT NULL, score INTEGER NOT NULL,"
    " grp INTEGER NOT NULL, data BLOB NOT NULL, PRIMARY KEY(board, user_id)) WITHOUT ROWID;"
    "CREATE INDEX scores_by_user ON scores(user_id);"
    "CREATE TABLE friends(user_id INTEGER NOT NULL, friend_id INTEGER NOT NULL,"
    " PRIMARY KEY(user_id, friend_id)) WITHOUT ROWID;"
    "CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);"
    "INSERT INTO accounts VALUES(1, CAST('1234' AS BLOB), 9, CAST('pw1' AS BLOB), CAST('dev' AS BLOB),"
    " CAST('Ann' AS BLOB), 0, x'');"
    "INSERT INTO accounts VALUES(2, CAST('dev-b' AS BLOB), 9, CAST('pw2' AS BLOB), CAST('dev' AS BLOB),"
    " CAST('Bob' AS BLOB), 0, x'');"
    "INSERT INTO linked_ids VALUES(1, 7, CAST('{\"Common\":\"gc-a\"}' AS BLOB), CAST('gc-a' AS BLOB));"
    "INSERT INTO profile_values VALUES(1, CAST('coins' AS BLOB), CAST('5' AS BLOB));"
    // Scores with their top bit flipped: 100 and 50.
    "INSERT INTO scores VALUES(3, 1, 100 - 9223372036854775807 - 1, 0, x''),"
    " (3, 2, 50 - 9223372036854775807 - 1, 0, x'');"
    "INSERT INTO friends VALUES(1, 2);";

// The mark in the header of this server's databases.
const char* const kOwnMark = "PRAGMA application_id = 1346522195;";

std::int64_t LayoutOf(const std::string& path) {
  sqlite3* db = nullptr;
  std::int64_t version = -1;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* read = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &read, nullptr) == SQLITE_OK &&
        sqlite3_step(read) == SQLITE_ROW)
      version = sqlite3_column_int64(read, 0);
    sqlite3_finalize(read);
  }
  sqlite3_close(db);
  return version;
}

bool Write(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  const bool ok = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
                  sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return ok;
}

// A database of the first layout is brought to this one as it opens: its
// accounts, links, values, scores and friends stay, its boards tell their
// sizes, and a platform player whose id is a device's text gets an account
// of their own. One of a layout newer than this server is left as it is.
TEST_F(Store, ADatabaseOfTheFirstLayoutIsBroughtOverAsItOpens) {
  const std::string state = FreshState();
  const std::string path = state + "/" + LocalServer::ServerStore::kFileName;
  ASSERT_TRUE(Write(path, kFirstLayout));
  ASSERT_EQ(LayoutOf(path), 0);
  {
    StoreHarness h(state);
    ASSERT_EQ(h.users->GetStoreError(), "");
    EXPECT_EQ(h.users->GetAccountCount(), 2u);
    LocalServer::Account ann;
    ASSERT_TRUE(h.users->FindAccount("1234", ann));
    EXPECT_EQ(ann.userID, 1u);
    EXPECT_EQ(ann.name, "Ann");
    EXPECT_EQ(ann.linked, (Linked{{kGameCenter, "{\"Common\":\"gc-a\"}"}}));
    LocalServer::Session session;
    session.id = 1;
    ASSERT_EQ(h.SignIn(session, {0, 1, "pw1"}, "1234"), 0);
    std::string reply;
    ASSERT_EQ(h.Profile(session, StoreHarness::GetValue("coins"), &reply), LocalServer::kOK);
    EXPECT_EQ(StoreHarness::ValueOf(reply), "5");
    ASSERT_EQ(h.Board(session, StoreHarness::FriendsRows(3), &reply), LocalServer::kOK);
    const StoreHarness::Rows rows = StoreHarness::RowsOf(reply);
    EXPECT_EQ(rows.rows, (std::vector<StoreHarness::Row>{{1, 1, "Ann", 100}, {2, 2, "Bob", 50}}));
    EXPECT_EQ(rows.size, 2u);
    // The same text as a platform's id is another player.
    LocalServer::Session platform;
    platform.id = 2;
    const StoreHarness::Registered player = h.Register(platform, "1234", "dev", kGameCenter);
    EXPECT_EQ(player.result, 0);
    EXPECT_EQ(player.user, 3u);
    EXPECT_EQ(h.Register(platform, "1234", "dev").user, 1u);
  }
  EXPECT_EQ(LayoutOf(path), 2);

  const std::string newer = FreshState();
  const std::string newerPath = newer + "/" + LocalServer::ServerStore::kFileName;
  ASSERT_TRUE(Write(newerPath, std::string(kFirstLayout) + "PRAGMA user_version = 7;" + kOwnMark));
  {
    StoreHarness h(newer);
    EXPECT_NE(h.users->GetStoreError().find("made by a newer server (layout 7"), std::string::npos)
        << h.users->GetStoreError();
  }
  EXPECT_EQ(LayoutOf(newerPath), 7);
}

// An auth id names one account of each type: a device and a platform's
// player whose ids are the same text are two players, each given back
// their own account when they register again.
TEST_F(Store, TheSameAuthIDOfTwoTypesNamesTwoAccounts) {
  const std::string state = FreshState();
  StoreHarness::Registered device, player;
  {
    StoreHarness h(state);
    LocalServer::Session session;
    session.id = 1;
    device = h.Register(session, "1234", "guest");
    player = h.Register(session, "1234", "guest", kGameCenter);
    ASSERT_EQ(device.result, 0);
    ASSERT_EQ(player.result, 0);
    EXPECT_NE(device.user, player.user);
    const struct {
      int type;
      std::uint64_t user;
    } again[] = {{kDevice, device.user}, {kGameCenter, player.user}};
    for (const auto& registration : again) {
      const StoreHarness::Registered back = h.Register(session, "1234", "guest", registration.type);
      EXPECT_EQ(back.result, 64) << registration.type;
      EXPECT_EQ(back.user, registration.user) << registration.type;
    }
    // The platform's player is found as theirs; deleting the device's data
    // leaves the player's account as it was.
    LocalServer::Session asker = h.Player(2, "asker");
    std::string reply;
    ASSERT_EQ(h.Profile(asker, StoreHarness::UserInfo(kGameCenter, "1234"), &reply), LocalServer::kOK);
    EXPECT_EQ(LocalServer::Reader(reply).Uint(8), player.user);
    ASSERT_EQ(
        h.Profile(asker, LocalServer::Writer('P').Uint(9, 1).Uint(22, 1).Uint(kDevice, 1).Text1L("1234")),
        LocalServer::kOK);
  }
  StoreHarness h(state);
  LocalServer::Account account;
  ASSERT_TRUE(h.users->FindAccount("1234", account));
  EXPECT_EQ(account.userID, device.user);
  EXPECT_TRUE(account.disabled);
  ASSERT_TRUE(h.users->FindAccount("1234", account, kGameCenter));
  EXPECT_EQ(account.userID, player.user);
  EXPECT_FALSE(account.disabled);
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
  // The whole request: an item before the one past the bound is not kept.
  EXPECT_EQ(h.Profile(session, StoreHarness::SetValues({{"v2", "changed"}, {"one-more", "x"}})),
            LocalServer::kLimitReached);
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
  ASSERT_EQ(h.Profile(session, StoreHarness::GetValue("v2"), &reply), LocalServer::kOK);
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
// seeded rows are for their run: each start empties them.
TEST_F(Store, ValuesScoresAndFriendsOutliveARestartAndSeededRowsDoNot) {
  const std::string state = FreshState();
  StoreHarness::Registered ann, bob;
  {
    StoreHarness h(state);
    std::string why;
    ASSERT_TRUE(h.boards->Seed(3, 5, why)) << why;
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

std::vector<std::string> TablesOf(const std::string& path) {
  std::vector<std::string> tables;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* read = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT name FROM sqlite_schema WHERE type = 'table' ORDER BY name", -1, &read,
                           nullptr) == SQLITE_OK)
      while (sqlite3_step(read) == SQLITE_ROW)
        tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(read, 0)));
    sqlite3_finalize(read);
  }
  sqlite3_close(db);
  return tables;
}

// A database the server cannot keep as it promises is refused at open with
// the reason, and left as it was: another program's (its tables, its mark,
// an accounts table of its own columns), and one on a file system where the
// write-ahead log cannot be kept (rollback mode would give reads no moment
// of their own, and a commit no append). A store that did not open answers
// every request as failed.
TEST_F(Store, ADatabaseItCannotKeepIsRefusedWithTheReasonAndLeftAsItWas) {
  const struct {
    const char* what;
    const char* sql;
    bool sharedMemory;
    const char* reason;
  } cases[] = {
      {"another program's tables", "CREATE TABLE notes(x); INSERT INTO notes VALUES(1);", true,
       "not a database of this server (application id 0, tables notes)"},
      {"another program's mark", "PRAGMA application_id = 7; CREATE TABLE accounts(x);", true,
       "not a database of this server (application id 7)"},
      {"accounts of other columns", "CREATE TABLE accounts(id INTEGER PRIMARY KEY, nick TEXT);", true,
       "not a database of this server (application id 0)"},
      {"a file system without shared memory", "", false,
       "cannot keep a write-ahead log here (the journal mode stays \"delete\")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string state = FreshState();
    const std::string path = state + "/" + LocalServer::ServerStore::kFileName;
    if (*c.sql != '\0') {
      ASSERT_TRUE(Write(path, c.sql));
    }
    const std::vector<std::string> before = TablesOf(path);
    {
      LocalServerTest::FailingVfs vfs(c.sharedMemory);
      StoreHarness h(state);
      EXPECT_NE(h.users->GetStoreError().find(c.reason), std::string::npos) << h.users->GetStoreError();
      LocalServer::Session session;
      session.id = 1;
      EXPECT_EQ(h.Register(session, "dev-a").result, LocalServer::kSQLError);
      EXPECT_EQ(h.SignIn(session, {0, 1, "pw"}, "dev-a"), LocalServer::kSQLError);
    }
    EXPECT_EQ(TablesOf(path), before);
  }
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
      ASSERT_TRUE(change.InsertAccount(account));
    }
    ASSERT_TRUE(change.Commit());
  }
  store.TakeFullScanSteps();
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
  EXPECT_EQ(store.TakeFullScanSteps(), 0);
}

}  // namespace
