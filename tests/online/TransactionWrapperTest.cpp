/*
 * Tests the transaction wrapper processes through the game's own server connection against a local
 * server. The fixture installs a string table for the error boxes, starts the server, and lets a
 * test sign in, or sign in once and fall back to idle, before starting an operation. A scenario
 * sets the result that service 'P' answers with, the fake presenter records the boxes and takes
 * their answers, and the server log gives the key each transaction started with. TearDown cancels
 * an unfinished operation, waits for the link to go idle, checks that no transaction is left and
 * ends the connection process, so the next test's connect starts it afresh.
 */
#include "online/TransactionWrapperProcess.h"

#include <string>
#include <vector>

#include "online/GameServerProfileTransactions.h"
#include "online/GetWebAuthenticationTokenWrapperProcess.h"
#include "shell/StringTable.h"
#include "tests/online/FakeUserPrompt.h"
#include "tests/online/GameServerTestSupport.h"

namespace {

using namespace GameServerTest;
using PlatformLib::eProcessState;
using State = PlatformLib::eGameServerConnectionState;
using TokenOperation = cQRTGetWebAuthenticationTokenWrapperProcess;

// The length comes from char_traits, so the text must be a NUL-terminated ASCII string; each byte
// becomes one character.
Jy::Ucs2 U(const char* ascii) {
  Jy::Ucs2 text;
  text.set(ascii, static_cast<std::int32_t>(std::char_traits<char>::length(ascii)));
  return text;
}

std::u16string Shown(const FakePrompt& prompt) { return prompt.text; }

// Reads one profile value with the wrapper's key: the base's own error
// handling decides the key of each attempt.
class ProfileRead final : public cQRTConnectOnlyTransactionWrapperProcess {
 public:
  // The base process decides the key of each attempt and passes it to CreateTransaction.
  explicit ProfileRead(const sConfig& config)
      : cQRTConnectOnlyTransactionWrapperProcess("ProfileRead", config) {}
  // Called once for each attempt with that attempt's key; the request asks the profile "me" for
  // its "motto" string, and whether a retry reuses the key is read from the server log.
  PPtr<PlatformLib::Process> CreateTransaction(std::uint64_t key) override {
    auto* request = new PlatformLib::ProfileRequestTransaction(
        PlatformLib::GameServer::Get()->GetTransactionManager(), key, "me");
    request->GetStringProperty("motto", false);
    return PPtr<PlatformLib::Process>(request);
  }
};

// The game's own connection (the wrapper's) against the local server.
class Wrapper : public ConnectionFixture {
 protected:
  // The string table is swapped in before the server starts, and the saved one is put back in
  // TearDown; these keys are the texts that the boxes in these tests show.
  void SetUp() override {
    ConnectionFixture::SetUp();
    saved = StringTable::sInstance;
    table.addData("LOC_MAINTANCE_MSG", U("Maintenance"));
    table.addData("LOC_ERROR_NO_CONNECTION_MSG", U("No connection"));
    table.addData("LOC_GDPR_TOKEN_UNAVAILABLE_DESC", U("Token unavailable"));
    table.addData("UNEXPECTED_ERROR", U("Unexpected"));
    table.sort();
    StringTable::sInstance = &table;
    StartServer();
  }
  void TearDown() override {
    // Only an unfinished operation is cancelled, so one that has already ended keeps its result.
    if (!operation.IsNull() && operation->GetState() != eProcessState::Finished) operation->Cancel();
    Game().Disconnect(false);
    PumpGame([&] { return Game().GetInternalState() == eInternalConnectionState::Idle; });
    operation.Set(nullptr);
    // Checked after the link is idle: any transaction still counted here was started and never
    // ended.
    EXPECT_EQ(Transactions()->GetTransactionCount(), 0) << "a transaction never ended";
    // The game's connection outlives the test, but the process fixture takes
    // every working process out of the manager: ended here, the next test's
    // connect starts it afresh.
    Game().Cancel();
    EXPECT_TRUE(PumpUntil([&] { return Game().Process::GetState() == eProcessState::Finished; }));
    StringTable::sInstance = saved;
    ConnectionFixture::TearDown();
  }
  static PlatformLib::GameServerConnection& Game() { return PlatformLib::GameServer::Get()->GetConnection(); }
  static PPtr<PlatformLib::GameServerTransactionManager> Transactions() {
    return PlatformLib::GameServer::Get()->GetTransactionManager();
  }
  // Steps the game's connection: the clock moves `stepMs` in each update
  // (the delays before the title and the sign-in) but stands while bytes
  // travel to and from the server.
  bool PumpGame(const std::function<bool()>& condition, std::int64_t stepMs = 10) {
    // The clock moves only in game updates, not while the server exchanges bytes (see above).
    return PumpWithTime(Game(), Transactions().Get(), condition, stepMs);
  }

  void SignInGame() {
    Game().Connect(GuestParams());
    ASSERT_TRUE(PumpGame([&] { return Game().GetState() == State::SignedIn; })) << Dump();
  }
  // Connected once (so it knows where), then let go of the link.
  void LeaveGameIdle() {
    SignInGame();
    Game().Disconnect(false);
    ASSERT_TRUE(PumpGame([&] { return Game().GetInternalState() == eInternalConnectionState::Idle; }));
  }
  // Keeps the operation in the fixture so TearDown can cancel it if it has not finished.
  void Start(const TokenOperation::sConfig& config) {
    operation = new TokenOperation(config);
    operation->Start();
  }
  // Device-ID credentials, which the token needs without any sign-in.
  static TokenOperation::sConfig Guest() {
    TokenOperation::sConfig config;
    config.AuthInfo.mAuthType = PlatformLib::eGameServerAuthenticationType::DeviceID;
    config.AuthInfo.mAuthID = Jy::PureString("device-1");
    return config;
  }
  // A negative result sets an empty scenario, so P answers normally; AnswerP(20) makes P answer 20
  // until the next call.
  void AnswerP(int result) {
    LocalServer::Scenario scenario;
    if (result >= 0) scenario.transactions.services['P'].result = result;
    server->SetScenario(scenario);
  }
  // Connecting takes virtual time (the title step's delay): stepMs moves it.
  bool Finished(std::int64_t stepMs = 0) {
    return PumpGame([&] { return operation->GetState() == eProcessState::Finished; }, stepMs);
  }
  // The error box, once it shows.
  PPtr<FakePrompt> ErrorBox() {
    // Waits for the latest box to be a choice, but returns the latest box of any kind if the wait
    // runs out, and null only if none was shown.
    PumpUntil(
        [&] { return !presenter.shown.empty() && presenter.shown.back()->kind == FakePrompt::kChoice; });
    return presenter.shown.empty() ? PPtr<FakePrompt>() : presenter.shown.back();
  }
  // The key is the text after "T start key=" (12 characters) up to the next space; with no space
  // after it, find gives npos and substr takes the rest of the line.
  std::vector<std::string> StartKeys() {
    std::vector<std::string> keys;
    for (const std::string& line : server->GetLog().GetLines()) {
      const std::size_t at = line.find("T start key=");
      if (at != std::string::npos) keys.push_back(line.substr(at + 12, line.find(' ', at + 12) - at - 12));
    }
    return keys;
  }

  FakePresenter presenter;
  StringTable table;
  StringTable* saved = nullptr;
  PPtr<TokenOperation> operation;
};

// With the link already signed in, the first working frame passes over the connect, and the second
// starts the transaction and waits in step 3.
TEST_F(Wrapper, SignedInItStartsTheTransactionOnItsSecondWorkingFrame) {
  SignInGame();
  Start(Guest());
  std::vector<int> steps;
  for (int frame = 0; frame < 6 && operation->GetTransaction() == nullptr; ++frame) {
    Advance(0);
    if (operation->GetState() == eProcessState::Work) steps.push_back(operation->GetStep());
  }
  // Frame 1 skips the connect, frame 2 holds the transaction and waits.
  EXPECT_EQ(steps, (std::vector<int>{2, 3}));
  // The finished token is 48 characters long; the wait box was closed by the operation, not by the
  // player.
  ASSERT_TRUE(Finished()) << Dump();
  EXPECT_FALSE(operation->HasError());
  EXPECT_EQ(operation->GetToken().length, 48);
  ASSERT_FALSE(presenter.shown.empty());
  EXPECT_EQ(presenter.shown[0]->textKey, "PLEASEWAIT");
  EXPECT_EQ(presenter.shown[0]->cancelKey, "MBCANCEL");
  EXPECT_TRUE(presenter.shown[0]->closedByOwner);
  EXPECT_EQ(Game().GetState(), State::SignedIn) << "it did not open the link, so it leaves it";
}

// P answers 20, then 13, then normally: three attempts, with the first key 0, a new key after 20
// and the same key after 13.
TEST_F(Wrapper, RetryKeepsTheKeyAfterANetworkFailureAndDrawsANewOneOtherwise) {
  SignInGame();
  AnswerP(20);
  PPtr<ProfileRead> read(new ProfileRead(Guest()));
  read->Start();
  // Empty, so TearDown has nothing to cancel; this test drives its own ProfileRead.
  operation = PPtr<TokenOperation>();
  PPtr<FakePrompt> box = ErrorBox();
  ASSERT_FALSE(box.IsNull()) << Dump();
  EXPECT_EQ(box->buttonKey, "MBRETRY");
  EXPECT_EQ(box->secondKey, "MBCANCEL");
  EXPECT_EQ(Shown(*box), u"Unexpected\n\n(2 - 0x00000014)");
  EXPECT_EQ(read->GetErrorCode(), 20);
  // The time-out a retry fixes.
  AnswerP(13);
  // Answer 0 is the first button, retry; answer 1, used below, is the second, cancel.
  box->answer = 0;
  // Waits until the retry replaces the box before looking for the next one.
  PumpUntil([&] { return presenter.shown.back().Get() != box.Get(); });
  box = ErrorBox();
  ASSERT_FALSE(box.IsNull()) << Dump();
  EXPECT_EQ(read->GetErrorCode(), 13);
  AnswerP(-1);
  box->answer = 0;
  ASSERT_TRUE(PumpUntil([&] { return read->GetState() == eProcessState::Finished; })) << Dump();
  EXPECT_FALSE(read->HasError());
  const std::vector<std::string> keys = StartKeys();
  ASSERT_EQ(keys.size(), 3u) << Dump();
  EXPECT_EQ(keys[0], "0");
  EXPECT_NE(keys[1], keys[0]) << "20 is no network failure: a new key";
  EXPECT_EQ(keys[2], keys[1]) << "13 is: the same key";
}

// Cancelling keeps error 20, marks the operation cancelled, and makes no second attempt, so only
// one start key is logged.
TEST_F(Wrapper, CancelOnTheErrorBoxEndsWithTheCodeKept) {
  SignInGame();
  AnswerP(20);
  Start(Guest());
  PPtr<FakePrompt> box = ErrorBox();
  ASSERT_FALSE(box.IsNull()) << Dump();
  box->answer = 1;
  ASSERT_TRUE(Finished());
  EXPECT_EQ(operation->GetErrorCode(), 20);
  EXPECT_TRUE(operation->IsOperationCancelled());
  EXPECT_EQ(StartKeys().size(), 1u);
  EXPECT_EQ(presenter.shown.back().Get(), box.Get()) << "no second box at the end";
}

// With no boxes and no retry, the error leaves the operation in step 4 still working; it ends on
// the next frame.
TEST_F(Wrapper, WithoutBoxesOrRetryItEndsAFrameAfterTheError) {
  SignInGame();
  AnswerP(20);
  TokenOperation::sConfig config = Guest();
  config.NoWaitMsgBox = true;
  config.NoErrorMsgBox = true;
  config.NoRetry = true;
  Start(config);
  ASSERT_TRUE(PumpUntil([&] { return operation->HasError() && operation->GetStep() == 4; })) << Dump();
  EXPECT_NE(operation->GetState(), eProcessState::Finished);
  Advance(0);
  EXPECT_EQ(operation->GetState(), eProcessState::Finished);
  EXPECT_EQ(operation->GetErrorCode(), 20);
  EXPECT_TRUE(presenter.shown.empty());
}

// The server is gone, so the link the operation opens is refused and the connection's own error
// and text are reported.
TEST_F(Wrapper, ARefusedConnectionReportsTheConnectionsCodeAndText) {
  LeaveGameIdle();
  server.reset();
  Start(Guest());
  PPtr<FakePrompt> box = ErrorBox();
  ASSERT_FALSE(box.IsNull());
  EXPECT_EQ(Shown(*box), u"Maintenance");
  EXPECT_EQ(operation->GetErrorCode(), PlatformLib::GSErrorNotConnected);
  EXPECT_TRUE(operation->GetErrors().FindError(eLQVErrorSourceGameServer, PlatformLib::GSErrorNotConnected));
  EXPECT_FALSE(operation->GetErrors().FindError(eLQVErrorSourceOperation,
                                                cQRTTransactionWrapperBaseProcess::kErrorNoConnection))
      << "the connection spoke first";
  box->answer = 1;
  ASSERT_TRUE(Finished());
}

// A link the operation opened stays connected only when there is no wait box and no disconnect
// flag; each case first falls back to idle and ends idle again.
TEST_F(Wrapper, ALinkItOpenedStaysUpOnlyWithoutWaitBoxAndDisconnectFlag) {
  const struct {
    bool noWaitBox;
    bool disconnect;
    State after;
  } cases[] = {
      {true, false, State::Connected},
      {true, true, State::Disconnected},
      {false, false, State::Disconnected},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.noWaitBox << c.disconnect);
    LeaveGameIdle();
    TokenOperation::sConfig config = Guest();
    config.NoWaitMsgBox = c.noWaitBox;
    config.DisconnectWhenDone = c.disconnect;
    Start(config);
    ASSERT_TRUE(Finished(10)) << Dump();
    EXPECT_FALSE(operation->HasError());
    EXPECT_TRUE(operation->HasOpenedConnection());
    EXPECT_EQ(operation->GetToken().length, 48) << "the token needs no sign-in";
    EXPECT_EQ(Game().GetState(), c.after);
    Game().Disconnect(false);
    ASSERT_TRUE(PumpGame([&] { return Game().GetInternalState() == eInternalConnectionState::Idle; }));
  }
}

// An empty configuration is refused before any connect: the server accepts nothing, and no retry
// is allowed.
TEST_F(Wrapper, CredentialsThatAreNoneStopItAtOnce) {
  Start(TokenOperation::sConfig());
  ASSERT_TRUE(Finished());
  EXPECT_EQ(operation->GetErrorCode(), cQRTTransactionWrapperBaseProcess::kErrorInvalidAuthInfo);
  EXPECT_FALSE(operation->IsRetryAllowed());
  EXPECT_EQ(server->GetAcceptedCount(), 0);
}

}  // namespace
