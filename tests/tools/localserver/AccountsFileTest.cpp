// The accounts file of the user channel: each registration appends its
// account, so the time of one stays flat however many there are; a last
// line cut short by a kill loses no earlier account, and earlier files load.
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

  // A server (not started) and its user channel over the state folder.
  void Open() {
    users.reset();
    LocalServer::ServerOptions options;
    options.tls = false;
    options.stateFolder = State();
    server = std::make_unique<LocalServer::Server>(options);
    users = std::make_unique<LocalServer::UserChannel>(*server);
  }

  // The result of a registration on the session.
  int RegisterOn(LocalServer::Session& session, const std::string& authID) {
    std::vector<std::string> replies;
    users->OnMessage(session, LocalServerTest::RegisterRequest(authID, "secret-" + authID).substr(1),
                     replies);
    return replies.size() == 1 && replies[0].size() > 1 ? static_cast<unsigned char>(replies[0][1]) : -1;
  }

  std::string mFolder;
  std::unique_ptr<LocalServer::Server> server;
  std::unique_ptr<LocalServer::UserChannel> users;
};

TEST_F(AccountsFile, RegistrationsAppendSoTheLastTakeAsLongAsTheFirst) {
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
  // Rewriting the file each time made the last batch many times the first;
  // room for a loaded machine.
  EXPECT_LT(seconds.back(), 3.0 * seconds.front() + 0.25)
      << "first batch " << seconds.front() << " s, last " << seconds.back() << " s";
  // One line per account, and all of them back after a restart.
  const std::string text = ReadAll(File());
  EXPECT_EQ(static_cast<int>(std::count(text.begin(), text.end(), '\n')), kBatches * kBatch);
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
// (four fields after the id) loads; both are written anew without the lines
// that no longer count.
TEST_F(AccountsFile, ALaterLineStandsAndEarlierFormsLoad) {
  using LocalServer::HexText;
  const std::string oldest = "5 " + HexText("device-old") + " " + HexText("pw") + " " + HexText("auth") +
                             " " + HexText("Old") + "\n";
  {
    std::ofstream(File(), std::ios::binary)
        << Line(1, "device-a", "Ann", "") << oldest << Line(1, "device-a", "Annie", "7:gc-a\n");
  }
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
  const std::string text = ReadAll(File());
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;
  // A change appends the account's line; the next start finds it.
  ASSERT_TRUE(users->ChangeAccount(5, [](LocalServer::UserChannel::Account& account) {
    account.name = "Renamed";
    return true;
  }));
  Open();
  ASSERT_TRUE(users->FindAccount("device-old", old));
  EXPECT_EQ(old.name, "Renamed");
}

}  // namespace
