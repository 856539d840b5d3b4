/*
 * Runs cChangeDefaultNickNameToThirdPartyUserNameProcess against a local game server. The fixture
 * installs a fake online player and a scripted platform account, then signs in as the device's
 * guest. Each test runs the process until it finishes. The checks compare the account name the
 * server stored, the connection's user name, and the fake player's name and change count. A
 * separate table test checks how EncodeName cuts long aliases.
 */
#include "online/NickNameProcess.h"

#include <string>

#include "host/account/PlayerAccountService.h"
#include "online/OnlinePlayer.h"
#include "online/VELMORGameServer.h"
#include "tests/online/GameServerTestSupport.h"
#include "tests/support/ScriptedPlayerAccount.h"

namespace {

using namespace GameServerTest;
using Process = cChangeDefaultNickNameToThirdPartyUserNameProcess;
using State = PlatformLib::eGameServerConnectionState;

// Copies length bytes from data; a zero or negative length gives an empty string and data is not
// read.
std::string Text(const Jy::PureString& text) {
  return text.length > 0 ? std::string(text.data, static_cast<std::size_t>(text.length)) : std::string();
}

// Builds a Ucs2 from UTF-8 bytes, passing the byte count up to the terminator, so expected names
// are converted the same way as the aliases fed to the process.
Jy::Ucs2 Units(const char* utf8) {
  Jy::Ucs2 out;
  out.set(utf8, static_cast<std::int32_t>(std::string(utf8).size()));
  return out;
}

class Player final : public cOnlinePlayer {
 public:
  bool IsUserOnline() const override { return true; }
  bool IsOnlineRestricted() const override { return false; }
  const PlatformLib::OnlineID& GetCurrentUser() const override { return id; }
  PlatformLib::OnlineID GetUserOnlineIDForScoreboard(std::int32_t) const override { return id; }
  const Jy::Ucs2& GetUserOnlineName() const override { return name; }
  void SetUserOnlineName(const Jy::PureUcs2& newName) override {
    name = newName;
    ++changes;
  }
  PlatformLib::OnlineID id;
  Jy::Ucs2 name = Units("Player1");
  int changes = 0;
};

class NickName : public ConnectionFixture {
 protected:
  void SetUp() override {
    ConnectionFixture::SetUp();
    previous = cOnlinePlayer::Install(&player);
  }
  void TearDown() override {
    // The global state returns to Disconnected before the previous player is put back. A manager
    // still alive is cancelled before its pointer is dropped.
    gVELMORGameServer.OnConnectionStateChanged(State::Disconnected);
    cOnlinePlayer::Install(previous);
    if (!manager.IsNull()) manager->Cancel();
    manager.Set(nullptr);
    ConnectionFixture::TearDown();
  }
  // Signed in on the local server as the device's guest.
  void SignIn(const std::string& scenario = std::string()) {
    StartServer();
    // The scenario is installed before connecting, so it already governs this session's
    // transactions; an empty string keeps the server's default answers.
    if (!scenario.empty()) {
      LocalServer::Scenario script;
      std::string error;
      ASSERT_TRUE(LocalServer::Scenario::Parse(scenario, script, error)) << error;
      server->SetScenario(script);
    }
    MakeConnection();
    connection->Connect(GuestParams());
    ASSERT_TRUE(PumpUntil([&] { return SignedIn(); })) << Dump();
    // The manager is made only after sign-in succeeded. The global server is then told it is
    // SignedIn, which the process checks at its CheckSignIn step.
    manager = new PlatformLib::GameServerTransactionManager(connection.Get());
    gVELMORGameServer.OnConnectionStateChanged(State::SignedIn);
  }
  // Runs a new process to its end.
  PPtr<Process> Run() {
    // No explicit start call; the loop only pumps until the state reads Finished, and a timeout
    // fails the test without aborting it.
    PPtr<Process> process(new Process(manager));
    EXPECT_TRUE(PumpUntil([&] { return process->GetState() == PlatformLib::eProcessState::Finished; }))
        << Dump();
    return process;
  }
  std::string AccountName() {
    LocalServer::UserChannel::Account stored;
    EXPECT_TRUE(users->FindAccount("device-1", stored));
    return stored.name;
  }

  Player player;
  cOnlinePlayer* previous = nullptr;
  AppTest::ScriptedPlayerAccount account;
  Host::ScopedPlayerAccount installed{account};
  PPtr<PlatformLib::GameServerTransactionManager> manager;
};

TEST_F(NickName, TheAliasBecomesTheNameOnTheServerAndOnline) {
  ASSERT_NO_FATAL_FAILURE(SignIn());
  // The alias ends in a two-byte character; the same bytes must reach the server record, the
  // connection and the player.
  account.authenticated = true;
  account.id = "G:1";
  account.name = "Tilt Wizard \xC3\xA9";
  PPtr<Process> process = Run();
  EXPECT_FALSE(process->HasError());
  EXPECT_EQ(AccountName(), "Tilt Wizard \xC3\xA9");
  EXPECT_EQ(Text(connection->GetUserName()), "Tilt Wizard \xC3\xA9");
  EXPECT_EQ(player.name, Units("Tilt Wizard \xC3\xA9"));
  EXPECT_EQ(player.changes, 1);
}

TEST_F(NickName, NothingIsSentWithoutAPlayerOrASignIn) {
  ASSERT_NO_FATAL_FAILURE(SignIn());
  const std::string before = AccountName();
  // Every case stops before any transaction. The first three stop at ReadAlias; the last stops at
  // CheckSignIn because the server state is only Connected.
  const struct {
    const char* name;
    bool authenticated;
    const char* alias;
    State server;
    std::int32_t endStep;
  } cases[] = {
      {"no platform player", false, "Tilt", State::SignedIn, Process::ReadAlias},
      {"an empty alias", true, "", State::SignedIn, Process::ReadAlias},
      {"an alias beyond 16-bit characters", true, "\xF0\x9F\x8E\xB1", State::SignedIn, Process::ReadAlias},
      {"the game server not signed in", true, "Tilt", State::Connected, Process::CheckSignIn},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    account.authenticated = c.authenticated;
    account.id = "G:1";
    account.name = c.alias;
    gVELMORGameServer.OnConnectionStateChanged(c.server);
    PPtr<Process> process = Run();
    EXPECT_EQ(process->GetStep(), c.endStep);
    EXPECT_EQ(process->GetTransaction(), nullptr);
    EXPECT_FALSE(process->HasError());
  }
  EXPECT_EQ(server->GetLog().Count("P 5"), 0u);
  EXPECT_EQ(AccountName(), before);
  EXPECT_EQ(player.changes, 0);
}

TEST_F(NickName, ARefusedNameLeavesTheOnlineName) {
  // The scripted server answers P transactions with result 16, which comes back as the process
  // error code.
  ASSERT_NO_FATAL_FAILURE(SignIn("Transactions = { P = { Result = 16 } }"));
  account.authenticated = true;
  account.id = "G:1";
  account.name = "Tilt";
  PPtr<Process> process = Run();
  EXPECT_TRUE(process->HasError());
  EXPECT_EQ(process->GetErrorCode(), 16);
  EXPECT_EQ(player.name, Units("Player1"));
  EXPECT_EQ(player.changes, 0);
}

// Worked limits: 300 ASCII bytes become 255. 200 two-byte characters (400 bytes) become 254,
// because 255 would split a character. 100 three-byte characters (300 bytes) become 255, exactly
// 85 characters. A short alias passes whole.
TEST(NickNameText, ALongAliasIsCutOnACharacterBoundary) {
  const struct {
    const char* name;
    std::string alias;
    std::size_t bytes;
  } cases[] = {
      {"ASCII", std::string(300, 'a'), 255},
      {"two-byte characters",
       [] {
         std::string text;
         for (int i = 0; i < 200; ++i) text += "\xC3\xA9";
         return text;
       }(),
       254},
      {"three-byte characters",
       [] {
         std::string text;
         for (int i = 0; i < 100; ++i) text += "\xE2\x82\xAC";
         return text;
       }(),
       255},
      {"short", "Tilt", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Jy::Ucs2 units = Units(c.alias.c_str());
    const Jy::String encoded = Process::EncodeName(units);
    ASSERT_EQ(static_cast<std::size_t>(encoded.length), c.bytes);
    EXPECT_EQ(Text(encoded), c.alias.substr(0, c.bytes)) << "a prefix of whole characters";
  }
}

}  // namespace
