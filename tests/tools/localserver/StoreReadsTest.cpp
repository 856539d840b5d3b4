// What the server answers when its store cannot read: a request whose read
// failed is answered as failed (6) and changes nothing, never as if the row
// were not there (a lookup's 20 tells the game an id is free to link, an
// empty list that nothing is linked, 0 that a value is unset).

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "tests/tools/localserver/FailingVfs.h"
#include "tests/tools/localserver/StateFolders.h"
#include "tests/tools/localserver/StoreHarness.h"
#include "tools/localserver/ServerStore.h"
#include "tools/localserver/Wire.h"

namespace {

using LocalServerTest::StoreHarness;

// The auth type numbers used in requests; kDevice equals Register's default type.
constexpr int kGameCenter = 7;
constexpr int kDevice = 9;

class StoreReads : public LocalServerTest::StateFolders {};

// A commit of another connection: the store's connections find the
// database changed and read their pages anew.
bool CommitElsewhere(const std::string& state) {
  // A separate connection that rewrites the layout number a migrated store reports (2). The commit
  // changes nothing the store reads, but it makes the store's connections drop their cached pages.
  const std::string path = state + "/" + LocalServer::ServerStore::kFileName;
  sqlite3* db = nullptr;
  const bool ok = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
                  sqlite3_exec(db, "PRAGMA user_version = 2", nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return ok;
}

// A profile request naming an account by auth type and a one-byte-length id, with the operation
// code in front; used here for operations 21 and 22.
LocalServer::Writer ByTypeAndID(int operation, int type, const std::string& id) {
  return LocalServer::Writer('P')
      .Uint(9, 1)
      .Uint(static_cast<std::uint64_t>(operation), 1)
      .Uint(static_cast<std::uint64_t>(type), 1)
      .Text1L(id);
}

// Each request with nothing it needs in the store's caches and every read
// from it on failing; then the store as it was.
TEST_F(StoreReads, ARequestWhoseReadFailsIsAnsweredAsFailedAndChangesNothing) {
  // Created before every harness and kept alive for the whole test, so each harness's reads can be
  // failed on demand.
  LocalServerTest::FailingVfs vfs;
  const std::string state = FreshState();
  StoreHarness::Registered ann, bob;
  {
    // Setup: Ann named, coins 5, a score of 100 on board 3, and Bob (id 77) as her friend; Bob
    // links 77 but posts no score.
    StoreHarness h(state);
    LocalServer::Session a = h.Player(1, "dev-a", &ann);
    LocalServer::Session b = h.Player(2, "dev-b", &bob);
    ASSERT_EQ(h.Profile(a, StoreHarness::SetName("Ann")), LocalServer::kOK);
    ASSERT_EQ(h.Profile(a, StoreHarness::SetValue("coins", "5")), LocalServer::kOK);
    ASSERT_EQ(h.Profile(b, StoreHarness::Link(kGameCenter, "{\"Common\":\"77\"}")), LocalServer::kOK);
    ASSERT_EQ(h.Board(a, StoreHarness::PostScore(3, ann.user, 100)), LocalServer::kOK);
    ASSERT_EQ(h.Board(a, StoreHarness::UpdateFriends(kGameCenter, {"G:77"})), LocalServer::kOK);
  }
  const struct {
    const char* what;
    LocalServer::Writer request;
    // Picks whether the request goes to the scoreboard service or the profile service.
    bool board;
  } requests[] = {
      {"a value read", StoreHarness::GetValue("coins"), false},
      {"a value set", StoreHarness::SetValue("coins", "9"), false},
      {"a value added to", StoreHarness::AddValue("coins", "1"), false},
      {"a rename", StoreHarness::SetName("Annie"), false},
      {"a link", StoreHarness::Link(kGameCenter, "{\"Common\":\"78\"}"), false},
      {"user info", StoreHarness::UserInfo(kGameCenter, "77"), false},
      {"the id list", StoreHarness::IDList(), false},
      {"a web token", ByTypeAndID(21, kDevice, "dev-a"), false},
      {"deleting private data", ByTypeAndID(22, kDevice, "dev-a"), false},
      {"a friends update", StoreHarness::UpdateFriends(kGameCenter, {"G:77"}), true},
      {"a better score", StoreHarness::PostScore(3, ann.user, 300), true},
      {"the board's rows", StoreHarness::RankedRows(3, 1, 10), true},
      {"the user's row", StoreHarness::UserRow(3, ann.user), true},
      {"the friends' rows", StoreHarness::FriendsRows(3), true},
  };
  for (const auto& request : requests) {
    SCOPED_TRACE(request.what);
    // A new harness for each request, so no cache from an earlier request can answer it.
    StoreHarness h(state);
    LocalServer::Session a;
    a.id = 1;
    // Signs in before failures are armed, because the sign-in itself reads.
    ASSERT_EQ(h.SignIn(a, ann, "dev-a"), 0);
    // Made after the sign-in, so the request's first read must go to disk instead of to cached
    // pages.
    ASSERT_TRUE(CommitElsewhere(state));
    // Fails every read after the current count: if GetReads returns 40, read 41 and all later
    // reads fail (-1).
    vfs.FailReads(vfs.GetReads() + 1, -1);
    std::string reply;
    EXPECT_EQ(request.board ? h.Board(a, request.request, &reply) : h.Profile(a, request.request, &reply),
              LocalServer::kSQLError);
    // A failed request must send no reply body at all.
    EXPECT_EQ(reply, "");
    // Disarmed before the next pass, whose setup has to read.
    vfs.FailReads(0, 0);
  }
  {
    SCOPED_TRACE("a sign-in and registrations");
    StoreHarness h(state);
    // Armed before any request here, so even the account lookup behind the sign-in fails.
    vfs.FailReads(vfs.GetReads() + 1, -1);
    LocalServer::Session session;
    session.id = 3;
    // Each message names the answer that would result if a failed read were taken for a missing
    // row.
    EXPECT_EQ(h.SignIn(session, ann, "dev-a"), LocalServer::kSQLError) << "not 66, no such user";
    EXPECT_EQ(h.Register(session, "dev-a").result, LocalServer::kSQLError) << "not 64 with nothing";
    EXPECT_EQ(h.Register(session, "dev-new").result, LocalServer::kSQLError) << "not 30, no id left";
    EXPECT_EQ(h.Register(session, "77", "", kGameCenter).result, LocalServer::kSQLError);
    vfs.FailReads(0, 0);
  }

  // A clean harness checks that no failed request left a trace: still 2 accounts, the old name,
  // not disabled, no links, and no web token.
  StoreHarness h(state);
  EXPECT_EQ(h.users->GetAccountCount(), 2u);
  LocalServer::Account account;
  ASSERT_TRUE(h.users->FindAccount("dev-a", account));
  EXPECT_EQ(account.name, "Ann");
  EXPECT_FALSE(account.disabled);
  EXPECT_TRUE(account.linked.empty());
  EXPECT_TRUE(account.webToken.empty());
  LocalServer::Session a;
  a.id = 1;
  ASSERT_EQ(h.SignIn(a, ann, "dev-a"), 0);
  std::string reply;
  ASSERT_EQ(h.Profile(a, StoreHarness::GetValue("coins"), &reply), LocalServer::kOK);
  EXPECT_EQ(StoreHarness::ValueOf(reply), "5");
  ASSERT_EQ(h.Board(a, StoreHarness::FriendsRows(3), &reply), LocalServer::kOK);
  // Only Ann is shown: Bob is her friend but has no score on board 3.
  EXPECT_EQ(StoreHarness::RowUsers(reply), (std::vector<std::uint64_t>{ann.user}));
  ASSERT_EQ(h.Board(a, StoreHarness::RankedRows(3, 1, 10), &reply), LocalServer::kOK);
  // Still 100 from setup, not the 300 whose post failed.
  EXPECT_EQ(StoreHarness::RowsOf(reply).rows, (std::vector<StoreHarness::Row>{{1, ann.user, "Ann", 100}}));
  ASSERT_EQ(h.Profile(a, StoreHarness::UserInfo(kGameCenter, "77"), &reply), LocalServer::kOK);
  // The id 77 still leads to Bob, so the failed link did not move it.
  EXPECT_EQ(LocalServer::Reader(reply).Uint(8), bob.user);
}

// A read is one moment of the database: a change commits beside it without
// waiting, and the read goes on seeing the moment it began in.
TEST_F(StoreReads, AReadIsOneMomentAndHoldsNoChangeUp) {
  StoreHarness h(FreshState());
  StoreHarness::Registered ann;
  LocalServer::Session a = h.Player(1, "dev-a", &ann);
  ASSERT_EQ(h.Profile(a, StoreHarness::SetValue("coins", "5")), LocalServer::kOK);
  LocalServer::ServerStore& store = h.users->GetStore();
  // Discards the waits counted so far, so the check after the block sees only those made while the
  // read was open.
  store.TakeBusyWaits();
  {
    LocalServer::ServerStore::Read read(store);
    std::string coins;
    // The first read fixes the moment this Read sees.
    ASSERT_TRUE(read.FindValue(ann.user, "coins", coins));
    EXPECT_EQ(coins, "5");
    {
      LocalServer::ServerStore::Change change(store);
      ASSERT_TRUE(change.PutValue(ann.user, "coins", "9"));
      // Commits while the Read is still open; it must not wait for the reader.
      ASSERT_TRUE(change.Commit());
    }
    ASSERT_TRUE(read.FindValue(ann.user, "coins", coins));
    // The open Read keeps its snapshot and does not see the 9.
    EXPECT_EQ(coins, "5") << "the moment the read began in";
  }
  // No busy wait was counted, so the commit went through beside the read.
  EXPECT_EQ(store.TakeBusyWaits(), 0);
  std::string reply;
  ASSERT_EQ(h.Profile(a, StoreHarness::GetValue("coins"), &reply), LocalServer::kOK);
  // A new request after the read sees the committed value.
  EXPECT_EQ(StoreHarness::ValueOf(reply), "9");
}

}  // namespace
