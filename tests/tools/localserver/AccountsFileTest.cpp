// The accounts of the user channel: the time of a registration stays flat
// however many there are, and the accounts file of earlier servers is
// brought over once: a line cut short by a kill or a full disk loses no
// earlier account and stands for none, numbers past the id range do not
// wrap, each damaged line is passed over for its own reason, the lines of
// an auth id and a user id stand together as the file told them, the file
// comes over whole or not at all whatever write fails, and it is kept
// aside, as is a later file, never over another.
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "tests/tools/localserver/FailingVfs.h"
#include "tests/tools/localserver/LockHolder.h"
#include "tests/tools/localserver/StateFolders.h"
#include "tests/tools/localserver/StoreHarness.h"
#include "tests/tools/localserver/UserRequests.h"
#include "tools/localserver/AccountsImport.h"
#include "tools/localserver/Server.h"
#include "tools/localserver/ServerLog.h"
#include "tools/localserver/UserChannel.h"
#include "tools/localserver/Wire.h"

namespace {

using Clock = std::chrono::steady_clock;
using Linked = std::vector<std::pair<int, std::string>>;
using LocalServer::HexText;

std::string ReadAll(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

bool Exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

// The account's line as the server writes it.
std::string Line(std::uint64_t user, const std::string& authID, const std::string& name,
                 const std::string& linked) {
  return std::to_string(user) + " " + HexText(authID) + " " + HexText("pw" + authID) + " " +
         HexText("auth" + authID) + " " + HexText(name) + " " + HexText("9") + " " + HexText("0") + " " +
         HexText(linked) + "\n";
}

// A line of the later form with its auth type, disabled flag and linked ids
// as given.
std::string Later(const std::string& user, const std::string& authID, const std::string& name,
                  const std::string& type, const std::string& disabled, const std::string& linked) {
  return user + " " + HexText(authID) + " " + HexText("pw") + " " + HexText("auth") + " " + HexText(name) +
         " " + HexText(type) + " " + HexText(disabled) + " " + HexText(linked) + "\n";
}

// A line of the oldest form, which tells no auth type.
std::string Oldest(std::uint64_t user, const std::string& authID, const std::string& name) {
  return std::to_string(user) + " " + HexText(authID) + " " + HexText("pw") + " " + HexText("auth") + " " +
         HexText(name) + "\n";
}

// What the database holds of an import, read beside the server: its mark
// and its accounts (none where the tables are not there).
struct Stored {
  bool marked = false;
  long accounts = 0;
};
Stored ReadStored(const std::string& database) {
  Stored out;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    const auto first = [db](const char* sql, long& value) {
      sqlite3_stmt* statement = nullptr;
      if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK &&
          sqlite3_step(statement) == SQLITE_ROW)
        value = static_cast<long>(sqlite3_column_int64(statement, 0));
      sqlite3_finalize(statement);
    };
    long marks = 0;
    first("SELECT count(*) FROM meta WHERE key = 'imported accounts file'", marks);
    out.marked = marks != 0;
    first("SELECT count(*) FROM accounts", out.accounts);
  }
  sqlite3_close(db);
  return out;
}

class AccountsFile : public LocalServerTest::StateFolders {
 protected:
  void SetUp() override {
    StateFolders::SetUp();
    ASSERT_EQ(::mkdir(State().c_str(), 0700), 0);
  }

  std::string State() const { return mFolder + "/state"; }
  std::string File() const { return State() + "/accounts"; }
  std::string Database() const { return State() + "/" + LocalServer::ServerStore::kFileName; }

  // An empty state folder, nothing open on it.
  void Fresh() {
    Close();
    std::filesystem::remove_all(State());
    std::filesystem::create_directories(State());
  }
  void Close() {
    users.reset();
    server.reset();
  }
  void Write(const std::string& text) { std::ofstream(File(), std::ios::binary | std::ios::trunc) << text; }

  // A server (not started) and its user channel over the state folder.
  void Open(const LocalServer::DatabaseOptions& database = LocalServer::DatabaseOptions()) {
    users.reset();
    LocalServer::ServerOptions options;
    options.tls = false;
    options.stateFolder = State();
    options.database = database;
    server = std::make_unique<LocalServer::Server>(options);
    users = std::make_unique<LocalServer::UserChannel>(*server);
  }

  // The log's lines that tell a line passed over.
  std::vector<std::string> PassedOver() {
    std::vector<std::string> lines;
    for (const std::string& line : server->GetLog().GetLines())
      if (line.find(" passed over: ") != std::string::npos) lines.push_back(line);
    return lines;
  }
  bool Logged(const std::string& line) {
    const std::vector<std::string> lines = server->GetLog().GetLines();
    return std::count(lines.begin(), lines.end(), line) == 1;
  }
  // The import's summary line as the log tells it.
  std::string Summary(std::size_t added, std::size_t lines, std::size_t passedOver, std::size_t taken,
                      std::size_t dropped) const {
    return "accounts: brought " + std::to_string(added) + " accounts over from " + File() + " (" +
           std::to_string(lines) + " lines, " + std::to_string(passedOver) + " passed over, " +
           std::to_string(taken) + " already taken (their user id or auth id), " + std::to_string(dropped) +
           " linked ids past the bounds)";
  }

  // The result of a registration on the session, and the user id it gave.
  int RegisterOn(LocalServer::Session& session, const std::string& authID) {
    return RegisterOn(session, authID, "secret-" + authID, 9, nullptr);
  }
  int RegisterOn(LocalServer::Session& session, const std::string& authID, const std::string& authPassword,
                 int authType, std::uint64_t* user) {
    std::vector<std::string> replies;
    users->OnMessage(session, LocalServerTest::RegisterRequest(authID, authPassword, authType).substr(1),
                     replies);
    if (replies.size() != 1 || replies[0].size() < 2) return -1;
    LocalServer::Reader in(replies[0]);
    in.Uint(1);
    const int result = static_cast<int>(in.Uint(1));
    if (user != nullptr) *user = in.Uint(8);
    return result;
  }

  std::unique_ptr<LocalServer::Server> server;
  std::unique_ptr<LocalServer::UserChannel> users;
};

TEST_F(AccountsFile, TheLastRegistrationsTakeAsLongAsTheFirst) {
#ifdef PINBALL_UNDER_SANITIZERS
  constexpr int kBatches = 5;
  constexpr int kBatch = 400;
#else
  constexpr int kBatches = 10;
  constexpr int kBatch = 1000;
#endif
  Open();
  LocalServer::Session session;
  session.id = 1;
  session.name = "[1] ";
  std::vector<double> seconds;
  for (int batch = 0; batch < kBatches; ++batch) {
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < kBatch; ++i)
      ASSERT_EQ(RegisterOn(session, "device-" + std::to_string(batch * kBatch + i)), 0);
    seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
  }
  // A registration that looked through every account made the last batch
  // many times the first; room for a loaded machine.
  EXPECT_LT(seconds.back(), 3.0 * seconds.front() + 0.25)
      << "first batch " << seconds.front() << " s, last " << seconds.back() << " s";
  // All of them back after a restart.
  Open();
  EXPECT_EQ(users->GetAccountCount(), static_cast<std::size_t>(kBatches * kBatch));
  LocalServer::UserChannel::Account last;
  ASSERT_TRUE(users->FindAccount("device-" + std::to_string(kBatches * kBatch - 1), last));
  EXPECT_EQ(last.authPassword, "secret-device-" + std::to_string(kBatches * kBatch - 1));
}

// Two whole lines of two accounts (the first linked to a platform id), then
// what a kill left of a further line.
TEST_F(AccountsFile, ALastLineCutShortLosesNoEarlierAccountNorALaterOne) {
  const std::string first = Line(1, "device-a", "Ann", "7:gc-a\n");
  const std::string second = Line(2, "device-b", "Bob", "");
  // A later line of the first account, renamed and without its link.
  const std::string renamed = Line(1, "device-a", "Annie", "");
  const struct {
    const char* what;
    std::string tail;
  } cases[] = {
      {"a field cut in half", renamed.substr(0, renamed.find(' ', 2) - 3)},
      // The first five fields are a whole line of the oldest form.
      {"cut after the name", renamed.substr(0, renamed.find(LocalServer::HexText("Annie")) + 10)},
      {"whole but its newline", renamed.substr(0, renamed.size() - 1)},
      {"the user id only", "3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    Write(first + second + c.tail);
    Open();
    EXPECT_EQ(users->GetAccountCount(), 2u);
    EXPECT_EQ(PassedOver(),
              std::vector<std::string>{"accounts: line 3 passed over: the last line was cut short"});
    LocalServer::UserChannel::Account a;
    ASSERT_TRUE(users->FindAccount("device-a", a));
    EXPECT_EQ(a.name, "Ann");
    EXPECT_EQ(a.authType, 9);
    EXPECT_EQ(a.linked, (Linked{{7, "gc-a"}}));
    // A registration after it is not glued to the cut line: it is there
    // after the next restart, with the others.
    LocalServer::Session session;
    session.id = 1;
    ASSERT_EQ(RegisterOn(session, "device-c"), 0);
    Open();
    EXPECT_EQ(users->GetAccountCount(), 3u);
    LocalServer::UserChannel::Account c3;
    ASSERT_TRUE(users->FindAccount("device-c", c3));
    EXPECT_EQ(c3.userID, 3u);
    ASSERT_TRUE(users->FindAccount("device-a", a));
    EXPECT_EQ(a.name, "Ann");
  }
}

// A later whole line stands for its account; a file of the oldest form
// (four fields after the id) loads; the file is then kept aside, and the
// next start does not bring it over again.
TEST_F(AccountsFile, ALaterLineStandsAndEarlierFormsLoadOnce) {
  const std::string oldest = "5 " + HexText("device-old") + " " + HexText("pw") + " " + HexText("auth") +
                             " " + HexText("Old") + "\n";
  const std::string text = oldest + Line(1, "device-a", "Ann", "") + Line(1, "device-a", "Annie", "7:gc-a\n");
  { std::ofstream(File(), std::ios::binary) << text; }
  Open();
  EXPECT_EQ(users->GetAccountCount(), 2u);
  LocalServer::UserChannel::Account a;
  ASSERT_TRUE(users->FindAccount("device-a", a));
  EXPECT_EQ(a.name, "Annie");
  EXPECT_EQ(a.linked.size(), 1u);
  LocalServer::UserChannel::Account old;
  ASSERT_TRUE(users->FindAccount("device-old", old));
  EXPECT_EQ(old.userID, 5u);
  EXPECT_EQ(old.password, "pw");
  struct stat info {};
  EXPECT_NE(::stat(File().c_str(), &info), 0) << "moved aside";
  EXPECT_EQ(ReadAll(File() + ".imported"), text);
  ASSERT_EQ(::stat((State() + "/accounts.db").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 077, 0u) << "owner-only: it holds the passwords";
  // A change is kept; a copy of the old file put back is not brought over
  // again over it.
  ASSERT_TRUE(users->ChangeAccount(5, [](LocalServer::UserChannel::Account& account) {
    account.name = "Renamed";
    return true;
  }));
  { std::ofstream(File(), std::ios::binary) << text; }
  Open();
  ASSERT_TRUE(users->FindAccount("device-old", old));
  EXPECT_EQ(old.name, "Renamed");
  EXPECT_EQ(users->GetAccountCount(), 2u);
}

// An account of the oldest form told no auth type: the first registration
// of its auth id takes it, whatever the type, and gives it that type; a
// registration of the same id as another type is then another player's.
TEST_F(AccountsFile, AnAccountOfTheOldestFormTakesTheTypeOfItsFirstRegistration) {
  constexpr int kGameCenter = 1;
  {
    std::ofstream(File(), std::ios::binary)
        << "5 " + HexText("77") + " " + HexText("pw") + " " + HexText("auth") + " " + HexText("Old") + "\n";
  }
  Open();
  LocalServer::Session session;
  session.id = 1;
  std::uint64_t user = 0;
  EXPECT_EQ(RegisterOn(session, "77", "auth", kGameCenter, &user), 64);
  EXPECT_EQ(user, 5u);
  EXPECT_EQ(RegisterOn(session, "77", "auth", 9, &user), 0);
  EXPECT_EQ(user, 6u);
  Open();
  LocalServer::UserChannel::Account account;
  ASSERT_TRUE(users->FindAccount("77", account, kGameCenter));
  EXPECT_EQ(account.userID, 5u);
  EXPECT_EQ(account.authType, kGameCenter);
  ASSERT_TRUE(users->FindAccount("77", account));
  EXPECT_EQ(account.userID, 6u);
  EXPECT_EQ(RegisterOn(session, "77", "auth", kGameCenter, &user), 64);
  EXPECT_EQ(user, 5u);
}

// Bringing a file over is one change, larger than a small page cache: it
// spills to the log before its commit. With each write failing in turn
// (a full disk, a failing device) and each lock refused in turn (another
// process holding it), a start either brings the file over whole, its mark
// with it, and moves it aside, or keeps none of it and the file where it
// was, refusing with the failure's own reason; the next start then brings
// every account over.
TEST_F(AccountsFile, AnImportThatAWriteFailsIsBroughtOverWholeAtTheNextStart) {
  std::string text;
  constexpr int kAccounts = 16;
  for (int i = 1; i <= kAccounts; ++i)
    text += Line(static_cast<std::uint64_t>(i), "device-" + std::to_string(i), std::string(200, 'n'),
                 "7:gc-" + std::to_string(i) + "\n");
  LocalServerTest::FailingVfs vfs;
  const LocalServer::DatabaseOptions smallCache = LocalServerTest::TestDatabase(4);
  // Pages written with a cache that holds the whole change, and with the
  // small one: more, as pages spilled before the commit are written again.
  Write(text);
  vfs.CountFromZero();
  Open(LocalServerTest::TestDatabase());
  ASSERT_EQ(users->GetAccountCount(), static_cast<std::size_t>(kAccounts));
  const long unspilled = vfs.GetWrites();
  Fresh();
  Write(text);
  vfs.CountFromZero();
  Open(smallCache);
  ASSERT_EQ(users->GetAccountCount(), static_cast<std::size_t>(kAccounts));
  // The start's own; the last connection's checkpoint as it closes comes
  // after the start.
  const long writes = vfs.GetWrites();
  const long locks = vfs.GetLocks();
  Close();
  ASSERT_GT(writes, unspilled) << "the change spilled before its commit";
  ASSERT_GT(locks, 5);

  const auto expectWholeOrNone = [&](const std::string& reason) {
    const std::string error = users->GetStoreError();
    Close();
    const Stored stored = ReadStored(Database());
    if (!error.empty()) {
      EXPECT_NE(error.find(reason), std::string::npos) << error;
      EXPECT_FALSE(stored.marked);
      EXPECT_EQ(stored.accounts, 0);
      EXPECT_EQ(ReadAll(File()), text) << "kept where it was";
      EXPECT_FALSE(Exists(File() + ".imported"));
    } else {
      EXPECT_TRUE(stored.marked);
      EXPECT_EQ(stored.accounts, kAccounts);
      EXPECT_FALSE(Exists(File()));
      EXPECT_EQ(ReadAll(File() + ".imported"), text);
    }
    Open(smallCache);
    EXPECT_EQ(users->GetStoreError(), "");
    EXPECT_EQ(users->GetAccountCount(), static_cast<std::size_t>(kAccounts));
    LocalServer::UserChannel::Account last;
    EXPECT_TRUE(users->FindAccount("device-" + std::to_string(kAccounts), last));
    EXPECT_EQ(last.linked, (Linked{{7, "gc-" + std::to_string(kAccounts)}}));
    EXPECT_FALSE(Exists(File()));
    EXPECT_EQ(ReadAll(File() + ".imported"), text);
    EXPECT_FALSE(Exists(File() + ".not-imported")) << "not taken for a later file";
    return !error.empty();
  };
  const struct {
    const char* what;
    int code;
    const char* reason;
  } faults[] = {
      {"a full disk", SQLITE_FULL, "database or disk is full"},
#ifndef PINBALL_UNDER_SANITIZERS
      {"an I/O error", SQLITE_IOERR_WRITE, "disk I/O error"},
#endif
  };
  for (const auto& fault : faults) {
    long failed = 0;
    for (long n = 1; n <= writes && !HasFailure(); ++n) {
      SCOPED_TRACE(std::string(fault.what) + ", write " + std::to_string(n) + " failing");
      Fresh();
      Write(text);
      vfs.CountFromZero();
      vfs.Fail(n, 1, fault.code);
      Open(smallCache);
      vfs.Fail(0, 0);
      failed += expectWholeOrNone(fault.reason) ? 1 : 0;
    }
    EXPECT_GT(failed, writes / 2) << fault.what;
  }
  for (long n = 1; n <= locks && !HasFailure(); ++n) {
    SCOPED_TRACE("lock " + std::to_string(n) + " refused");
    Fresh();
    Write(text);
    vfs.CountFromZero();
    vfs.FailLocks(n, 1);
    Open(smallCache);
    vfs.FailLocks(0, 0);
    expectWholeOrNone("database is locked");
  }
}

// The import's commit is on disk before the file moves aside: the store's
// own commits leave the log unsynced (synchronous=NORMAL), the import's
// syncs it, and the store's level is back after it.
TEST_F(AccountsFile, TheImportIsOnDiskBeforeTheFileMovesAside) {
  LocalServerTest::FailingVfs watch;
  LocalServer::Session session;
  session.id = 1;
  Open(LocalServerTest::TestDatabase());
  ASSERT_EQ(RegisterOn(session, "device-x"), 0);
  ASSERT_GT(watch.GetUnsyncedLogWrites(), 0) << "the store's commits are not synced";
  Close();
  Write(Line(5, "device-a", "Ann", ""));
  Open(LocalServerTest::TestDatabase());
  ASSERT_EQ(users->GetAccountCount(), 2u);
  ASSERT_FALSE(Exists(File()));
  EXPECT_EQ(watch.GetUnsyncedLogWrites(), 0);
  ASSERT_EQ(RegisterOn(session, "device-y"), 0);
  EXPECT_GT(watch.GetUnsyncedLogWrites(), 0) << "the store's own level again";
}

// Another process holds the write lock at the start that finds the file:
// the start is refused as busy and the file stays; once it lets go, the
// next start brings every account over.
TEST_F(AccountsFile, AStartThatAnotherProcessHoldsOffKeepsTheFile) {
  Open(LocalServerTest::TestDatabase());
  ASSERT_EQ(users->GetStoreError(), "");
  Close();
  const std::string text = Line(1, "device-a", "Ann", "") + Line(2, "device-b", "Bob", "");
  Write(text);
  {
    LocalServerTest::LockHolder holder(Database());
    ASSERT_TRUE(holder.Holds());
    Open(LocalServerTest::TestDatabase());
    EXPECT_NE(users->GetStoreError().find("database is locked"), std::string::npos) << users->GetStoreError();
    Close();
    EXPECT_EQ(ReadAll(File()), text);
    ASSERT_TRUE(holder.Release());
  }
  EXPECT_FALSE(ReadStored(Database()).marked);
  Open(LocalServerTest::TestDatabase());
  EXPECT_EQ(users->GetStoreError(), "");
  EXPECT_EQ(users->GetAccountCount(), 2u);
  EXPECT_FALSE(Exists(File()));
  EXPECT_EQ(ReadAll(File() + ".imported"), text);
}

// An "accounts" that is no file to read refuses the start with the reason
// and is left as it is; once it is one, the next start brings it over.
TEST_F(AccountsFile, AnAccountsEntryThatCannotBeReadRefusesTheStart) {
  ASSERT_EQ(::mkdir(File().c_str(), 0700), 0);
  Open(LocalServerTest::TestDatabase());
  EXPECT_EQ(users->GetStoreError(), "cannot read " + File() + ": not a regular file");
  Close();
  EXPECT_FALSE(ReadStored(Database()).marked);
  ASSERT_EQ(::rmdir(File().c_str()), 0) << "left as it was";
  Write(Line(1, "device-a", "Ann", ""));
  Open(LocalServerTest::TestDatabase());
  EXPECT_EQ(users->GetStoreError(), "");
  EXPECT_EQ(users->GetAccountCount(), 1u);
}

// What a cut record, a forged number or a damaged field leaves in the file
// is passed over for its own reason: it neither stands for its account nor
// takes another's id, nor the line after it.
TEST_F(AccountsFile, DamagedLinesStandForNoAccount) {
  const std::string whole = Line(2, "device-b", "Bob", "7:gc-1\n7:gc-2\n");
  const std::string oldest =
      "9 " + HexText("device-z") + " " + HexText("pw") + " " + HexText("auth") + " " + HexText("Zed") + "\n";
  std::string upper = HexText("device-b");
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](char c) { return c >= 'a' ? c - 'a' + 'A' : c; });
  // Well formed but for its length: ten linked ids of 60,000 bytes.
  std::string many;
  for (int i = 0; i < 10; ++i) many += "7:" + std::string(60000, 'x') + "\n";
  const std::string kUserID = "the user id is not a number from 1 to 2^63-1";
  const std::string kEntry = "a linked entry is not \"type:id\" of a type from 0 to 255";
  const std::string kForm = "not a line of either form";
  const struct {
    const char* what;
    std::string line;
    std::string why;
  } cases[] = {
      // The later form's first five fields: a cut record, once later lines
      // exist.
      {"a record cut after its name", whole.substr(0, whole.find(HexText("Bob")) + 6) + "\n",
       "what is left of a line cut short"},
      {"a record cut inside its linked ids", whole.substr(0, whole.size() - 5) + "\n",
       "the linked field does not end its last entry"},
      {"a negative user id", "-2" + whole.substr(1), kUserID},
      {"a user id of 0", "0" + whole.substr(1), kUserID},
      {"a user id of 2^63", "9223372036854775808" + whole.substr(1), kUserID},
      {"a user id past 2^64", "18446744073709551617" + whole.substr(1), kUserID},
      {"a user id of another account", "1" + whole.substr(1), "its user id belongs to another account"},
      {"odd hexadecimal", whole.substr(0, whole.size() - 2) + "\n", "the linked field is not hexadecimal"},
      {"an upper-case digit", "2 " + upper + whole.substr(whole.find(' ', 2)),
       "the auth id is not hexadecimal"},
      {"a name of 256 bytes", Line(2, "device-b", std::string(256, 'n'), ""),
       "the name is longer than 255 bytes"},
      {"an auth type past 255", Later("2", "device-b", "Bob", "256", "0", ""),
       "the auth type is not -1 or a number from 0 to 255"},
      {"a disabled flag of another kind", Later("2", "device-b", "Bob", "9", "7", ""),
       "the disabled flag is not 0 or 1"},
      {"a linked entry without its type", Later("2", "device-b", "Bob", "9", "0", "gc-1\n"), kEntry},
      {"a linked type past 255", Later("2", "device-b", "Bob", "9", "0", "256:gc-1\n"), kEntry},
      {"six fields", "2 " + HexText("device-b") + " 61 62 63 64\n", kForm},
      {"an empty line", "\n", kForm},
      {"a line past the longest the server wrote", Line(2, "device-b", "Bob", many),
       "longer than any line the server wrote (1048576 bytes)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    Write(Line(1, "device-a", "Ann", "") + c.line + Line(3, "device-c", "Cid", ""));
    Open();
    EXPECT_EQ(users->GetAccountCount(), 2u);
    LocalServer::UserChannel::Account a;
    ASSERT_TRUE(users->FindAccount("device-a", a));
    EXPECT_EQ(a.userID, 1u);
    EXPECT_EQ(a.name, "Ann");
    ASSERT_TRUE(users->FindAccount("device-c", a));
    EXPECT_EQ(a.userID, 3u);
    EXPECT_EQ(PassedOver(), std::vector<std::string>{"accounts: line 2 passed over: " + c.why});
    EXPECT_TRUE(Logged(Summary(2, 3, 1, 0, 0)));
  }
  // A record of the oldest form before any of the later one is a whole one.
  Fresh();
  { std::ofstream(File(), std::ios::binary) << oldest << Line(1, "device-a", "Ann", ""); }
  Open();
  EXPECT_EQ(users->GetAccountCount(), 2u);
}

// The lines of one file together: a later line of an auth id stands for it
// and takes its user id with it, leaving the one it had free; a line giving
// a user id another auth id holds is passed over, and the earlier line of
// its own auth id stands; an earlier form after a later one is a cut line.
TEST_F(AccountsFile, TheLinesOfAnAuthIDAndAUserIDStandTogether) {
  const struct {
    const char* what;
    std::string text;
    std::vector<std::tuple<std::string, std::uint64_t, std::string>> accounts;  // auth id, user id, name
    std::vector<std::string> passedOver;
  } cases[] = {
      {"a user id given up is free for the next",
       Line(1, "a", "Ann", "") + Line(2, "a", "Annie", "") + Line(1, "b", "Bob", "") +
           Line(1, "a", "Ann", ""),
       {{"a", 2, "Annie"}, {"b", 1, "Bob"}},
       {"line 4 passed over: its user id belongs to another account"}},
      {"a user id another auth id holds",
       Line(1, "a", "Ann", "") + Line(1, "b", "Bob", ""),
       {{"a", 1, "Ann"}},
       {"line 2 passed over: its user id belongs to another account"}},
      {"a later line refused leaves the earlier one standing",
       Line(1, "a", "Ann", "") + Line(2, "b", "Bob", "") + Line(2, "a", "Annie", ""),
       {{"a", 1, "Ann"}, {"b", 2, "Bob"}},
       {"line 3 passed over: its user id belongs to another account"}},
      {"a damaged later line leaves the account as it was",
       Line(1, "a", "Ann", "") + Later("1", "a", "Annie", "9", "2", ""),
       {{"a", 1, "Ann"}},
       {"line 2 passed over: the disabled flag is not 0 or 1"}},
      {"the earlier form stands before the later, not after it",
       Oldest(5, "old", "Old") + Line(1, "a", "Ann", "") + Oldest(6, "new", "New"),
       {{"old", 5, "Old"}, {"a", 1, "Ann"}},
       {"line 3 passed over: what is left of a line cut short"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    Write(c.text);
    Open();
    EXPECT_EQ(users->GetAccountCount(), c.accounts.size());
    for (const auto& [authID, user, name] : c.accounts) {
      LocalServer::UserChannel::Account account;
      ASSERT_TRUE(users->FindAccount(authID, account)) << authID;
      EXPECT_EQ(account.userID, user) << authID;
      EXPECT_EQ(account.name, name) << authID;
    }
    std::vector<std::string> expected;
    for (const std::string& line : c.passedOver) expected.push_back("accounts: " + line);
    EXPECT_EQ(PassedOver(), expected);
  }
}

// The accounts come over in the order their auth ids first appeared, a
// later line of one keeping its place: a platform id two of them linked
// names the first, as it did for the server that wrote the file.
TEST_F(AccountsFile, APlatformIDNamesTheAccountThatFirstLinkedIt) {
  Write(Line(5, "device-a", "Ann", "7:gc-x\n") + Line(2, "device-b", "Bob", "7:gc-x\n") +
        Line(5, "device-a", "Annie", "7:gc-x\n"));
  Open();
  ASSERT_EQ(users->GetAccountCount(), 2u);
  LocalServer::ServerStore::Read read(users->GetStore());
  LocalServer::Account holder;
  ASSERT_TRUE(read.FindByUniqueID(7, "gc-x", holder));
  EXPECT_EQ(holder.userID, 5u);
  EXPECT_EQ(holder.name, "Annie");
}

// An account keeps its first linked ids that fit the store's bounds; the
// rest are counted in the summary. Fields at their largest come over.
TEST_F(AccountsFile, AnAccountKeepsTheLinkedIDsWithinTheBounds) {
  std::string linked;
  Linked kept;
  for (int i = 1; i <= 18; ++i) {
    const std::string id = i == 3   ? std::string(256, 'x')
                           : i == 4 ? std::string(255, 'y')
                                    : "gc-" + std::to_string(i);
    linked += "7:" + id + "\n";
    if (i != 3 && kept.size() < LocalServer::ServerStore::kMaxLinkedIDs) kept.emplace_back(7, id);
  }
  const std::string name(255, 'n');
  Write(Later("9223372036854775807", std::string(255, 'a'), name, "9", "0", linked));
  Open();
  LocalServer::UserChannel::Account account;
  ASSERT_TRUE(users->FindAccount(std::string(255, 'a'), account));
  EXPECT_EQ(account.userID, 9223372036854775807ull);
  EXPECT_EQ(account.name, name);
  EXPECT_EQ(account.linked, kept);
  EXPECT_TRUE(Logged(Summary(1, 1, 0, 0, 2)));
}

// Accounts the database has already (registered before the file was put
// in) stay as they are: a line that would take a user id or an auth id of
// theirs is counted as taken and left out.
TEST_F(AccountsFile, AccountsTheDatabaseHasStayTheirs) {
  Open(LocalServerTest::TestDatabase());
  LocalServer::Session session;
  session.id = 1;
  std::uint64_t user = 0;
  ASSERT_EQ(RegisterOn(session, "device-x", "mine", 9, &user), 0);
  ASSERT_EQ(user, 1u);
  Close();
  Write(Line(1, "device-b", "Bob", "") + Line(2, "device-x", "Xan", "") + Line(3, "device-c", "Cid", ""));
  Open(LocalServerTest::TestDatabase());
  EXPECT_EQ(users->GetAccountCount(), 2u);
  EXPECT_TRUE(Logged(Summary(1, 3, 0, 2, 0)));
  LocalServer::UserChannel::Account account;
  ASSERT_TRUE(users->FindAccount("device-x", account));
  EXPECT_EQ(account.userID, 1u);
  EXPECT_EQ(account.authPassword, "mine");
  EXPECT_FALSE(users->FindAccount("device-b", account));
  ASSERT_TRUE(users->FindAccount("device-c", account));
  EXPECT_EQ(account.userID, 3u);
}

// Once a file is in, an accounts file found at a start is not brought over:
// it is kept under a name no file has, owner-only, and the log says so; the
// imported one is left as it was. The imported file itself, moved back (as
// when a kill cut its move aside short), goes aside again as imported.
TEST_F(AccountsFile, ALaterFileIsKeptUnderANameOfItsOwn) {
  const std::string first = Line(1, "device-a", "Ann", "");
  Write(first);
  Open();
  ASSERT_EQ(users->GetAccountCount(), 1u);
  struct stat info {};
  ASSERT_EQ(::stat((File() + ".imported").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 077, 0u) << "owner-only: it holds the passwords";
  const struct {
    const char* what;
    std::string text;
    std::string keptAs;
  } later[] = {
      {"a second file", Line(2, "device-b", "Bob", ""), "accounts.not-imported"},
      {"a third file", Line(3, "device-c", "Cid", ""), "accounts.not-imported.2"},
      {"a copy of the first", first, "accounts.not-imported.3"},
  };
  for (const auto& file : later) {
    SCOPED_TRACE(file.what);
    Close();
    Write(file.text);
    ::chmod(File().c_str(), 0644);
    Open();
    EXPECT_EQ(users->GetStoreError(), "");
    EXPECT_EQ(users->GetAccountCount(), 1u);
    EXPECT_FALSE(Exists(File()));
    const std::string kept = State() + "/" + file.keptAs;
    EXPECT_EQ(ReadAll(kept), file.text);
    ASSERT_EQ(::stat(kept.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 077, 0u);
    EXPECT_TRUE(
        Logged("accounts: " + File() +
               " not brought over: the database took in an accounts file at an earlier start and takes "
               "in only one; kept as " +
               kept));
    EXPECT_EQ(ReadAll(File() + ".imported"), first);
  }
  EXPECT_EQ(ReadAll(State() + "/accounts.not-imported"), later[0].text);
  // The imported file moved back: the same file, not a later one.
  Close();
  ASSERT_EQ(std::rename((File() + ".imported").c_str(), File().c_str()), 0);
  Open();
  EXPECT_FALSE(Exists(File()));
  EXPECT_EQ(ReadAll(File() + ".imported"), first);
  EXPECT_FALSE(Exists(State() + "/accounts.not-imported.4"));
  EXPECT_TRUE(Logged("accounts: " + File() + " was brought over at an earlier start; moved aside as " +
                     File() + ".imported"));
  EXPECT_EQ(users->GetAccountCount(), 1u);
}

// The top of the id range: an account at the largest id leaves none for a
// registration, which is refused (30) instead of wrapping to 0; one below
// it leaves exactly one.
TEST_F(AccountsFile, TheLastUserIDIsGivenOnceAndNeverWraps) {
  LocalServer::Session session;
  session.id = 1;
  { std::ofstream(File(), std::ios::binary) << Line(9223372036854775806ull, "device-top", "Top", ""); }
  Open();
  ASSERT_EQ(users->GetAccountCount(), 1u);
  EXPECT_EQ(RegisterOn(session, "device-next"), 0);
  LocalServer::UserChannel::Account next;
  ASSERT_TRUE(users->FindAccount("device-next", next));
  EXPECT_EQ(next.userID, 9223372036854775807ull);
  EXPECT_EQ(RegisterOn(session, "device-none"), LocalServer::kLimitReached);
  EXPECT_EQ(RegisterOn(session, "device-next"), 64) << "the known ones are still answered";
  Open();
  EXPECT_EQ(users->GetAccountCount(), 2u);
  EXPECT_EQ(RegisterOn(session, "device-none"), LocalServer::kLimitReached);
}

}  // namespace
