// The accounts of the user channel: the time of a registration stays flat
// however many there are, and the accounts file of earlier servers is
// brought over once: a line cut short by a kill or a full disk loses no
// earlier account and stands for none, numbers past the id range do not
// wrap, and the file is kept aside.
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/tools/localserver/FailingVfs.h"
#include "tests/tools/localserver/StoreHarness.h"
#include "tests/tools/localserver/UserRequests.h"
#include "tools/localserver/Server.h"
#include "tools/localserver/ServerLog.h"
#include "tools/localserver/UserChannel.h"
#include "tools/localserver/Wire.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string ReadAll(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The account's line as the server writes it.
std::string Line(std::uint64_t user, const std::string& authID, const std::string& name,
                 const std::string& linked) {
  using LocalServer::HexText;
  return std::to_string(user) + " " + HexText(authID) + " " + HexText("pw" + authID) + " " +
         HexText("auth" + authID) + " " + HexText(name) + " " + HexText("9") + " " + HexText("0") + " " +
         HexText(linked) + "\n";
}

class AccountsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/pinball-accounts-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    mFolder = folder;
    ASSERT_EQ(::mkdir(State().c_str(), 0700), 0);
  }
  void TearDown() override { std::filesystem::remove_all(mFolder); }

  std::string State() const { return mFolder + "/state"; }
  std::string File() const { return State() + "/accounts"; }

  // An empty state folder, nothing open on it.
  void Fresh() {
    users.reset();
    std::filesystem::remove_all(State());
    std::filesystem::create_directories(State());
  }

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

  std::string mFolder;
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
    { std::ofstream(File(), std::ios::binary | std::ios::trunc) << first << second << c.tail; }
    Open();
    EXPECT_EQ(users->GetAccountCount(), 2u);
    LocalServer::UserChannel::Account a;
    ASSERT_TRUE(users->FindAccount("device-a", a));
    EXPECT_EQ(a.name, "Ann");
    EXPECT_EQ(a.authType, 9);
    EXPECT_EQ(a.linked, (std::vector<std::pair<int, std::string>>{{7, "gc-a"}}));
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
  using LocalServer::HexText;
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
  using LocalServer::HexText;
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
// spills to the log before its commit. With each write failing in turn,
// the start that failed says so and keeps the file; the next brings every
// account over and only then moves the file aside.
TEST_F(AccountsFile, AnImportThatAWriteFailsIsBroughtOverWholeAtTheNextStart) {
  std::string text;
  constexpr int kAccounts = 300;
  for (int i = 1; i <= kAccounts; ++i)
    text += Line(static_cast<std::uint64_t>(i), "device-" + std::to_string(i), std::string(100, 'n'), "");
  LocalServerTest::FailingVfs vfs;
  const LocalServer::DatabaseOptions smallCache = LocalServerTest::TestDatabase(4);
  { std::ofstream(File(), std::ios::binary) << text; }
  Open(smallCache);
  ASSERT_EQ(users->GetAccountCount(), static_cast<std::size_t>(kAccounts));
  users.reset();
  const long writes = vfs.GetWrites();
  ASSERT_GT(writes, 20);
  for (long n = 1; n <= writes && !HasFailure(); ++n) {
    SCOPED_TRACE("write " + std::to_string(n) + " failing");
    Fresh();
    { std::ofstream(File(), std::ios::binary) << text; }
    vfs.CountFromZero();
    vfs.Fail(n, 1);
    Open(smallCache);
    const bool failed = !users->GetStoreError().empty();
    vfs.Fail(0, 0);
    struct stat info {};
    EXPECT_EQ(::stat(File().c_str(), &info) == 0, failed) << "kept until it is in";
    Open(smallCache);
    EXPECT_EQ(users->GetStoreError(), "");
    EXPECT_EQ(users->GetAccountCount(), static_cast<std::size_t>(kAccounts));
    EXPECT_NE(::stat(File().c_str(), &info), 0) << "moved aside";
  }
}

// What a cut record, a forged number or a damaged field leaves in the file
// is passed over: it neither stands for its account nor takes another's id.
TEST_F(AccountsFile, DamagedLinesStandForNoAccount) {
  using LocalServer::HexText;
  const std::string whole = Line(2, "device-b", "Bob", "7:gc-1\n7:gc-2\n");
  const std::string oldest = "9 " + HexText("device-z") + " " + HexText("pw") + " " + HexText("auth") + " " +
                             HexText("Zed") + "\n";
  const struct {
    const char* what;
    std::string line;
  } cases[] = {
      // The later form's first five fields: a cut record, once later lines
      // exist.
      {"a record cut after its name", whole.substr(0, whole.find(HexText("Bob")) + 6) + "\n"},
      {"a record cut inside its linked ids", whole.substr(0, whole.size() - 5) + "\n"},
      {"a negative user id", "-2" + whole.substr(1)},
      {"a user id past 2^63-1", "18446744073709551614" + whole.substr(1)},
      {"a user id of another account", "1" + whole.substr(1)},
      {"odd hexadecimal", whole.substr(0, whole.size() - 2) + "\n"},
      {"a disabled flag of another kind", Line(2, "device-b", "Bob", "").replace(
                                              Line(2, "device-b", "Bob", "").rfind(HexText("0")), 2, HexText("7"))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    { std::ofstream(File(), std::ios::binary) << Line(1, "device-a", "Ann", "") << c.line; }
    Open();
    EXPECT_EQ(users->GetAccountCount(), 1u);
    LocalServer::UserChannel::Account a;
    ASSERT_TRUE(users->FindAccount("device-a", a));
    EXPECT_EQ(a.userID, 1u);
    EXPECT_EQ(a.name, "Ann");
    EXPECT_GE(server->GetLog().Count("passed over"), 1u);
  }
  // A record of the oldest form before any of the later one is a whole one.
  Fresh();
  { std::ofstream(File(), std::ios::binary) << oldest << Line(1, "device-a", "Ann", ""); }
  Open();
  EXPECT_EQ(users->GetAccountCount(), 2u);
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
