/*
 * Drives GameServerTransaction subclasses over a signed-in guest connection to the local test
 * server, checking how start replies, results, stream pieces, uploads, timeouts, dropped links and
 * pushed events end a transaction. EchoTransaction sends its text to service 'S' and keeps each
 * ProcessResult payload, so a case compares results with the scripted answers. The Transactions
 * fixture starts the server, signs in and builds a manager; each loop case drops its transaction
 * and cancels the manager (EndSignedInCase) before the next one starts. Feed and Piece build raw
 * replies that skip the server, and TransactionReadiness checks start-up decisions from a faked
 * connection state alone.
 */
#include "online/GameServerTransaction.h"

#include "online/GameServerEventManager.h"

#include <string>
#include <vector>

#include "online/GameServerErrorReport.h"
#include "platformlib/net/TCPChannel.h"
#include "tests/online/GameServerTestSupport.h"
#include "tests/support/FakePlatformServices.h"
#include "tools/localserver/HttpServer.h"

namespace {

using namespace GameServerTest;
using PlatformLib::eGSTransactionState;
using PlatformLib::GameServerTransaction;
using PlatformLib::GameServerTransactionManager;
using PlatformLib::ReadBuffer;
using PlatformLib::WriteBuffer;
using State = PlatformLib::eGameServerConnectionState;

// Sends its request text to the scoreboard service and keeps every answer
// it is handed.
class EchoTransaction final : public GameServerTransaction {
 public:
  // Passes service 'S' and the operation name EchoTransaction to the base; that name is what error
  // reports carry, as the Initialize timeout case checks. requiresSignin defaults to true, and
  // TransactionReadiness passes false to see the error given when sign-in is not needed.
  EchoTransaction(PPtr<GameServerTransactionManager> manager, std::string request, bool requiresSignin = true)
      : GameServerTransaction(manager, 'S', Jy::PureString("EchoTransaction"), 7, requiresSignin, true),
        mRequest(std::move(request)) {}

  using GameServerTransaction::SetUploadData;
  // Set to false to keep CanStart refusing, which holds the transaction in Initialize until the
  // idle limit times it out.
  bool canStart = true;
  // One entry per ProcessResult call, so MoreData replies show as repeated entries and a joined
  // stream shows as a single entry.
  std::vector<std::string> results;

  // Finished covers success and failure alike; cases read GetErrorCode or HasError to tell them
  // apart.
  bool Finished() const { return Process::GetState() == PlatformLib::eProcessState::Finished; }

 protected:
  bool CanStart() override { return canStart; }
  // The buffer is sized for the request text; a null buffer is returned as it is, with nothing
  // written into it.
  PPtr<WriteBuffer> CreateRequest() override {
    PPtr<WriteBuffer> buffer = CreateSpecSendBuffer(PlatformLib::GSTransactionRequest, 'S',
                                                    static_cast<std::int32_t>(mRequest.size()));
    if (!buffer.IsNull()) buffer->Write(mRequest.data(), static_cast<std::int32_t>(mRequest.size()));
    return buffer;
  }
  // Takes every byte after the current position as one result, then moves the position to the end
  // so the whole buffer counts as consumed.
  void ProcessResult(ReadBuffer& data) override {
    const std::int32_t n = data.GetRemaining();
    results.emplace_back(reinterpret_cast<const char*>(data.GetData()) + data.GetPosition(),
                         static_cast<std::size_t>(n));
    data.SetPosition(data.GetPosition() + n);
  }

 private:
  std::string mRequest;
};

class Transactions : public ConnectionFixture {
 protected:
  // Cancels a manager still held after a failed assertion, before the base teardown runs.
  void TearDown() override {
    if (!manager.IsNull()) {
      manager->Cancel();
      manager.Set(nullptr);
    }
    ConnectionFixture::TearDown();
  }

  // A signed-in guest with the transaction channel on its connection.
  void SignIn(const LocalServer::Scenario& scenario = LocalServer::Scenario()) {
    // The scenario is set before connecting, so the sign-in already meets it.
    StartServer();
    server->SetScenario(scenario);
    MakeConnection();
    connection->Connect(GuestParams());
    ASSERT_TRUE(PumpUntil([&] { return SignedIn(); })) << Dump();
    // The manager is built only after sign-in, on the connection that signed in.
    manager = new GameServerTransactionManager(connection.Get());
  }

  // Cancels and drops the manager before EndCase; callers drop their own transaction first.
  void EndSignedInCase() {
    manager->Cancel();
    manager.Set(nullptr);
    EndCase();
  }

  // Runs with the clock standing until the transaction finished.
  bool Run(EchoTransaction& running) {
    return PumpUntil([&] { return running.Finished(); });
  }

  // Waits until the server logged a line holding the text.
  bool ServerLogged(const std::string& text) {
    return PumpUntil([&] { return server->GetLog().Count(text) > 0; });
  }

  // The 30 s silence limit passes in whole seconds.
  void PassIdleLimit() {
    // Thirty-one one-second steps carry the clock past the 30 s limit; the loop stops as soon as
    // the held transaction finishes, so a case never runs more than one second beyond the limit.
    for (int i = 0; i < 31 && !(transaction && transaction->Finished()); ++i) Advance(1000);
  }

  std::vector<std::string> ReportErrors() const {
    std::vector<std::string> out;
    // Joins error and details with '/' so an empty error still shows, as in "/WaitForResponse" for
    // result 208.
    for (const auto& report : telemetry.reports) out.push_back(report.error + "/" + report.details);
    return out;
  }

  // Held by the fixture so TearDown can cancel it when a case stops at a failed assertion.
  PPtr<GameServerTransactionManager> manager;
  PPtr<EchoTransaction> transaction;
};

// Only the result code is set; the rest of the script stays default, which the cases rely on to
// echo the request text back ("ping").
LocalServer::ServiceScript Result(int result) {
  LocalServer::ServiceScript script;
  script.result = result;
  return script;
}

// An answer of fixed text: MoreData replies first, or in stream pieces.
LocalServer::ServiceScript Answer(const std::string& payload, int moreData, int piece = 0, int drop = -1) {
  LocalServer::ServiceScript script;
  // Echo is off so the fixed payload goes back instead of the request text.
  script.echo = false;
  script.payload = payload;
  script.moreData = moreData;
  // 0 sends the payload whole; a piece size above 0 splits it into stream pieces, and dropPiece
  // names a piece to leave out, -1 for none.
  script.streamPiece = piece;
  script.dropPiece = drop;
  return script;
}

std::string Text(const Jy::PureString& text) {
  // Returns an empty string for length 0 without reading data.
  return text.length > 0 ? std::string(text.data, static_cast<std::size_t>(text.length)) : std::string();
}

std::string Pattern(std::size_t n) {
  std::string text;
  // Letters a..z repeating, e.g. Pattern(28) is a..z followed by "ab", so a chunk put in the wrong
  // place shows as shifted text.
  for (std::size_t i = 0; i < n; ++i) text += static_cast<char>('a' + i % 26);
  return text;
}

// A headless replay's frames wait for the server: with a wait bound, the
// sign-in (the connection made, the title announced, the account registered
// and signed in) and a transaction's start and answer take the same few
// updates in every run, however long the bytes take on the loopback.
TEST_F(Transactions, WithAWaitBoundTheSignInAndAnAnswerTakeTheSameUpdatesEveryTime) {
  // Sets the wait bound for the whole case and puts it back to 0 even when an ASSERT returns
  // early.
  struct ScopedBound {
    ScopedBound() { PlatformLib::SetAnswerWaitBound(20.0); }
    ~ScopedBound() { PlatformLib::SetAnswerWaitBound(0.0); }
  } bound;
  // Caps the updates each phase may take, so a stalled run ends its loop instead of hanging.
  constexpr int kLimit = 200;
  std::vector<int> signIns;
  std::vector<int> answers;
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    // Each run starts with no cached user info and no cache file, so the second sign-in takes the
    // same path as the first.
    GameServerConnection::ClearUserInfoCache();
    RemoveCacheFile();
    StartServer();
    MakeConnection();
    connection->Connect(GuestParams());
    int updates = 0;
    // Advance(0) counts updates without moving the clock; only the wait bound lets an update wait
    // for bytes on the loopback.
    for (; !SignedIn() && updates < kLimit; ++updates) Advance(0);
    signIns.push_back(updates);
    ASSERT_TRUE(SignedIn()) << Dump();
    manager = new GameServerTransactionManager(connection.Get());
    transaction = new EchoTransaction(manager, "ping");
    updates = 0;
    for (; !transaction->Finished() && updates < kLimit; ++updates) Advance(0);
    answers.push_back(updates);
    EXPECT_EQ(transaction->results, std::vector<std::string>{"ping"}) << Dump();
    transaction.Set(nullptr);
    EndSignedInCase();
  }
  EXPECT_EQ(PlatformLib::GetAnswerWaitBound(), 20.0) << "no wait ran into the bound";
  // Equal counts across the two runs are the point; the limits of 30 and 4 below keep both runs
  // from being equally slow.
  EXPECT_EQ(signIns[0], signIns[1]);
  EXPECT_LE(signIns[0], 30);
  EXPECT_EQ(answers[0], answers[1]);
  EXPECT_LE(answers[0], 4);
}

TEST_F(Transactions, RepliesEndTheTransactionAsTheirResultSays) {
  const std::string streamed = Pattern(250);
  const struct {
    const char* name;
    LocalServer::StartReply start;
    LocalServer::ServiceScript script;
    int error;
    std::vector<std::string> results;
    std::vector<std::string> reports;
  } cases[] = {
      {"accepted with the byte", LocalServer::StartReply::Accept, Result(0), 0, {"ping"}, {}},
      {"accepted without the byte", LocalServer::StartReply::NoFlag, Result(0), 0, {"ping"}, {}},
      {"refused", LocalServer::StartReply::Refuse, Result(0), 14, {}, {}},
      {"short start reply", LocalServer::StartReply::Short, Result(0), 4, {}, {}},
      {"more data then done",
       LocalServer::StartReply::Accept,
       Answer("part", 2),
       0,
       {"part", "part", "part"},
       {}},
      {"stream pieces add up", LocalServer::StartReply::Accept, Answer(streamed, 0, 100), 0, {streamed}, {}},
      {"a stream piece is missing", LocalServer::StartReply::Accept, Answer(streamed, 0, 100, 1), 4, {}, {}},
      {"invalid parameter", LocalServer::StartReply::Accept, Result(10), 10, {}, {}},
      {"server timeout", LocalServer::StartReply::Accept, Result(13), 13, {}, {"Timeout/WaitForResponse"}},
      {"internal failure", LocalServer::StartReply::Accept, Result(208), 208, {}, {"/WaitForResponse"}},
  };
  // Each case restarts the server with its own scenario: StartCase, then server.reset, so SignIn's
  // StartServer builds a fresh one.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LocalServer::Scenario scenario;
    scenario.transactions.start = c.start;
    // Scripts only service 'S', the one EchoTransaction names.
    scenario.transactions.services['S'] = c.script;
    StartCase();
    server.reset();
    SignIn(scenario);
    transaction = new EchoTransaction(manager, "ping");
    ASSERT_TRUE(Run(*transaction)) << Dump();
    // 0 means success, and HasError is expected to be true exactly when the code is not 0.
    EXPECT_EQ(transaction->GetErrorCode(), c.error);
    EXPECT_EQ(transaction->HasError(), c.error != 0);
    EXPECT_EQ(transaction->results, c.results);
    // Only some failures report: refused, short and invalid-parameter cases expect none, while
    // results 13 and 208 each expect one from WaitForResponse.
    EXPECT_EQ(ReportErrors(), c.reports);
    // Done with it: the server hears so, and the manager forgets it.
    EXPECT_TRUE(ServerLogged("T finish id=")) << Dump();
    // GetTransactionCount and GetCurrent show the manager holds nothing once the transaction
    // finished, whether it succeeded or failed.
    EXPECT_EQ(manager->GetTransactionCount(), 0);
    EXPECT_EQ(manager->GetCurrent(), nullptr);
    transaction.Set(nullptr);
    EndSignedInCase();
  }
}

TEST_F(Transactions, BrokenRepliesAreDroppedAndTheTransactionTimesOut) {
  const struct {
    const char* garbage;
    bool managerError;
  } cases[] = {{"Short", true}, {"UnknownID", false}, {"WrongNonce", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.garbage);
    LocalServer::Scenario scenario;
    scenario.transactions.services['S'].garbage = c.garbage;
    StartCase();
    server.reset();
    SignIn(scenario);
    transaction = new EchoTransaction(manager, "ping");
    // The request must be out before a broken reply to it can come back.
    ASSERT_TRUE(ServerLogged("T request id=")) << Dump();
    // Let the broken reply arrive before any time passes: a short one is
    // seen by the manager; the others leave no trace and may come late.
    if (c.managerError) {
      // A short reply is one the manager itself rejects, so it records error 4 while the
      // transaction keeps waiting.
      ASSERT_TRUE(PumpUntil([&] { return manager->GetErrorCode() != 0; })) << Dump();
    } else {
      // Nothing visible marks the other two replies arriving, so 50 updates with the clock
      // standing give them time to come and be ignored.
      for (int i = 0; i < 50; ++i) Advance(0);
    }
    EXPECT_FALSE(transaction->Finished());
    EXPECT_EQ(manager->GetErrorCode(), c.managerError ? 4 : 0);
    // Only the idle limit ends the transaction, and every case expects the same 13 and Timeout
    // report whatever garbage came.
    PassIdleLimit();
    ASSERT_TRUE(transaction->Finished());
    EXPECT_EQ(transaction->GetErrorCode(), 13);
    EXPECT_EQ(ReportErrors(), (std::vector<std::string>{"Timeout/WaitForResponse"}));
    EXPECT_TRUE(transaction->results.empty());
    transaction.Set(nullptr);
    EndSignedInCase();
  }
}

TEST_F(Transactions, TwoMadeInOneFrameStartOneAfterTheOther) {
  SignIn();
  // Both are made in the same frame, before any update runs.
  PPtr<EchoTransaction> first = new EchoTransaction(manager, "one");
  PPtr<EchoTransaction> second = new EchoTransaction(manager, "two");
  // Never both between start message and start reply.
  bool overlapped = false;
  // Checked on every update: both in WaitForStart at once would mean two start messages waiting
  // for replies together.
  ASSERT_TRUE(PumpUntil([&] {
    const auto a = first->GetTransactionState(), b = second->GetTransactionState();
    if (a == eGSTransactionState::WaitForStart && b == eGSTransactionState::WaitForStart) overlapped = true;
    return first->Finished() && second->Finished();
  })) << Dump();
  EXPECT_FALSE(overlapped);
  EXPECT_FALSE(first->HasError());
  EXPECT_FALSE(second->HasError());
  EXPECT_EQ(first->results, std::vector<std::string>{"one"});
  EXPECT_EQ(second->results, std::vector<std::string>{"two"});
  // Each got its own id even though both were made in one frame.
  EXPECT_NE(first->GetTransactionID(), second->GetTransactionID());
}

TEST_F(Transactions, UploadsGoInChunksOfAtMost65000BytesEachAfterItsAcknowledgement) {
  SignIn();
  transaction = new EchoTransaction(manager, "after upload");
  // 150000 bytes split at 65000 give 65000 + 65000 + 20000, the chunk lines expected below.
  std::string data = Pattern(150000);
  transaction->SetUploadData(
      PlatformLib::DataBuffer::Copy(data.data(), static_cast<std::int32_t>(data.size())));
  ASSERT_TRUE(Run(*transaction)) << Dump();
  EXPECT_FALSE(transaction->HasError());
  std::vector<std::string> chunks;
  // Reduces the server log to upload chunk sizes and a request marker, so the order check also
  // shows every chunk went before the request.
  for (const std::string& line : server->GetLog().GetLines()) {
    const std::size_t at = line.find("] T upload ");
    // The substring from "total=" drops the log line's prefix, leaving only the sizes to compare.
    if (at != std::string::npos) chunks.push_back(line.substr(line.find("total=")));
    if (line.find("] T request") != std::string::npos) chunks.push_back("request");
  }
  EXPECT_EQ(chunks, (std::vector<std::string>{"total=150000 chunk=65000", "total=150000 chunk=65000",
                                              "total=150000 chunk=20000", "request"}));
  EXPECT_EQ(transaction->results, std::vector<std::string>{"after upload"});
}

TEST_F(Transactions, AnUploadErrorIsKeptWhileTheRestGoesOn) {
  LocalServer::Scenario scenario;
  // Every upload acknowledgement carries result 16.
  scenario.transactions.uploadResult = 16;
  SignIn(scenario);
  transaction = new EchoTransaction(manager, "x");
  // 70000 bytes make two chunks, 65000 and 5000.
  std::string data = Pattern(70000);
  transaction->SetUploadData(
      PlatformLib::DataBuffer::Copy(data.data(), static_cast<std::int32_t>(data.size())));
  ASSERT_TRUE(Run(*transaction)) << Dump();
  // The request's own answer decides in the end.
  EXPECT_EQ(server->GetLog().Count("] T upload "), 2u);
  EXPECT_FALSE(transaction->HasError());
}

TEST_F(Transactions, ATransactionThatCannotStartTimesOutInInitializeAndStillSaysFinish) {
  SignIn();
  transaction = new EchoTransaction(manager, "never");
  // Set before the first update, so CanStart refuses from the first attempt.
  transaction->canStart = false;
  // One update lets the manager take the transaction up before any time passes.
  Advance(0);
  PassIdleLimit();
  ASSERT_TRUE(transaction->Finished());
  EXPECT_EQ(transaction->GetErrorCode(), 13);
  // Initialize names the state it was held in; exactly one report is expected.
  EXPECT_EQ(ReportErrors(), (std::vector<std::string>{"Timeout/Initialize"}));
  ASSERT_EQ(telemetry.reports.size(), 1u);
  EXPECT_EQ(telemetry.reports[0].operation, "EchoTransaction");
  // Signed in: the finish goes out even without an identity.
  EXPECT_TRUE(ServerLogged("T finish id=0 nonce=0 service=S")) << Dump();
  // Zero start lines confirm CanStart kept it from ever sending a start.
  EXPECT_EQ(server->GetLog().Count("] T start"), 0u);
}

TEST_F(Transactions, ALinkDroppedMidAnswerEndsTheTransaction) {
  LocalServer::Scenario scenario;
  // The server resets the link instead of answering service 'S'.
  scenario.transactions.services['S'].reset = true;
  SignIn(scenario);
  transaction = new EchoTransaction(manager, "ping");
  // The clock stands until the server has closed the link, so the idle
  // limit cannot end the transaction first on a slow machine.
  ASSERT_TRUE(ServerLogged("] closed")) << Dump();
  ASSERT_TRUE(PumpUntil([&] { return transaction->Finished(); }, 10)) << Dump();
  // Both 2 and 3 are accepted; the case does not fix which one the dropped link gives.
  EXPECT_TRUE(transaction->GetErrorCode() == 2 || transaction->GetErrorCode() == 3)
      << transaction->GetErrorCode();
  EXPECT_TRUE(transaction->results.empty());
}

TEST_F(Transactions, AFailedTransactionPostsItsReportToTheServersHttpSide) {
  LocalServer::Scenario scenario;
  scenario.transactions.services['S'] = Result(208);
  SignIn(scenario);
  // Installed once the platform's system facts exist: only the settings
  // come from it.
  AppTest::FakePlatformServices services;
  LocalServer::HttpServer http;
  http.KeepBodies();
  // The route answers 200 "ok", and KeepBodies keeps each posted body for the checks below.
  http.SetRoute("/error_postback/error.php", {200, "ok", LocalServer::HttpRoute::Mode::Normal, 0, {}});
  // Points the error-report address setting at the local HTTP route.
  services.settingsStore[PlatformLib::kErrorReportAddressSetting] = http.Url("/error_postback/error.php");
  transaction = new EchoTransaction(manager, "ping");
  ASSERT_TRUE(Run(*transaction)) << Dump();
  EXPECT_EQ(transaction->GetErrorCode(), 208);
  ASSERT_TRUE(PumpUntil([&] { return !http.Requests().empty(); }));
  const LocalServer::HttpRequest report = http.Requests().at(0);
  EXPECT_EQ(report.method, "POST");
  // Each member is looked up as a JSON text fragment; AuthID must be the MD5 hex of the device id,
  // and UserID the connection's own.
  for (const std::string& member : std::vector<std::string>{
           "\"Operation\":\"EchoTransaction\"", "\"ErrorMessage\":\"\"", "\"Details\":\"WaitForResponse\"",
           "\"ConnectionState\":\"SignedIn\"", "\"AuthType\":\"DeviceID\"",
           "\"AuthID\":\"" + Text(PlatformLib::Md5Hex("device-1")) + "\"",
           "\"UserID\":\"" + std::to_string(connection->GetUserID()) + "\""}) {
    EXPECT_NE(report.body.find(member), std::string::npos) << member << "\n" << report.body;
  }
  // The device's id is nowhere in clear, nor the guest name built from it.
  EXPECT_EQ(report.body.find("device-1"), std::string::npos) << report.body;
  transaction.Set(nullptr);
}

// A reply for the transaction as the server would send it, fed straight
// into the channel.
void Feed(GameServerTransactionManager& manager, const GameServerTransaction& to, std::uint8_t result,
          const std::string& payload) {
  // The layout a server reply has: request type, transaction id, nonce, result byte, then the
  // payload.
  PPtr<WriteBuffer> message = new WriteBuffer;
  message->WriteUInt8(PlatformLib::GSTransactionRequest);
  message->WriteUInt64(to.GetTransactionID());
  message->WriteUInt64(to.GetNonce());
  message->WriteUInt8(result);
  message->Write(payload.data(), static_cast<std::int32_t>(payload.size()));
  // Read straight back from the write buffer and handed to the manager as if the channel had
  // received it.
  ReadBuffer in(message.Get());
  manager.OnDataReceived(in);
}

// A stream piece: announced total, piece length, then the bytes given.
std::string Piece(std::uint32_t total, std::uint16_t length, const std::string& bytes) {
  // Big-endian, four total bytes then two length bytes: Piece(6, 3, "abc") is 00 00 00 06 00 03
  // followed by "abc".
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((total >> shift) & 0xFF);
  out += static_cast<char>(length >> 8);
  out += static_cast<char>(length & 0xFF);
  return out + bytes;
}

TEST_F(Transactions, BrokenStreamPiecesAreDroppedAndTheAnswerEndsAsInvalid) {
  const struct {
    const char* name;
    std::vector<std::string> pieces;
    int error;
    std::vector<std::string> results;
  } cases[] = {
      {"pieces add up", {Piece(6, 3, "abc"), Piece(6, 3, "def")}, 0, {"abcdef"}},
      // Far beyond any real answer: nothing is set aside for it.
      {"a total over 16 MiB", {Piece(0xFFFFFFFFu, 3, "abc")}, 4, {}},
      {"a piece longer than its message", {Piece(6, 3, "abc"), Piece(6, 9, "def")}, 4, {}},
      {"a piece past the total", {Piece(4, 3, "abc"), Piece(4, 3, "def")}, 4, {}},
      {"another total", {Piece(6, 3, "abc"), Piece(7, 3, "def")}, 4, {}},
      {"too short for a piece header", {Piece(6, 3, "abc"), std::string("\0\0", 2)}, 4, {}},
  };
  LocalServer::Scenario scenario;
  // silent keeps the server from answering, so only the fed replies reach the transaction.
  scenario.transactions.services['S'].silent = true;
  SignIn(scenario);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // One transaction per case, all on the same sign-in.
    transaction = new EchoTransaction(manager, "ping");
    // Pieces are fed only once the transaction waits for its answer.
    ASSERT_TRUE(PumpUntil([&] {
      return transaction->GetTransactionState() == eGSTransactionState::WaitForResponse;
    })) << Dump();
    // Fed with result 26, the pieces leave the transaction running, as the check below expects.
    for (const std::string& piece : c.pieces) Feed(*manager, *transaction, 26, piece);
    EXPECT_FALSE(transaction->Finished());
    // A result 0 reply with no payload closes the answer: the joined pieces become one result, or
    // error 4 if any piece was broken (6 announced but 3 + 3 past a total of 4, a changed total, a
    // short header).
    Feed(*manager, *transaction, 0, std::string());
    ASSERT_TRUE(Run(*transaction));
    EXPECT_EQ(transaction->GetErrorCode(), c.error);
    EXPECT_EQ(transaction->results, c.results);
    transaction.Set(nullptr);
  }
}

// Keeps the text of every event it is handed.
class NewsListener final : public PlatformLib::GameServerEventListener {
 public:
  // Consumes the buffer the same way EchoTransaction::ProcessResult does: the rest of it becomes
  // one entry.
  void OnEventReceived(ReadBuffer& data) override {
    const std::int32_t n = data.GetRemaining();
    news.emplace_back(reinterpret_cast<const char*>(data.GetData()) + data.GetPosition(),
                      static_cast<std::size_t>(n));
    data.SetPosition(data.GetPosition() + n);
  }
  std::vector<std::string> news;
};

TEST_F(Transactions, ServerEventsPushedAmongTheRepliesReachTheirListenerOnly) {
  LocalServer::Scenario scenario;
  // The server pushes an event for listener 7 with body "news" among its replies to 'S'.
  scenario.transactions.services['S'].pushListener = 7;
  scenario.transactions.services['S'].pushBody = "news";
  SignIn(scenario);
  PPtr<PlatformLib::GameServerEventManager> events =
      new PlatformLib::GameServerEventManager(connection.Get());
  NewsListener seven, eight;
  events->AddListener(7, &seven);
  // Listener 8 is registered only to show that a push for 7 does not reach it.
  events->AddListener(8, &eight);
  transaction = new EchoTransaction(manager, "ping");
  ASSERT_TRUE(Run(*transaction)) << Dump();
  // Waited for on its own: the event may arrive after the transaction finished.
  ASSERT_TRUE(PumpUntil([&] { return !seven.news.empty(); })) << Dump();
  EXPECT_EQ(seven.news, std::vector<std::string>{"news"});
  EXPECT_TRUE(eight.news.empty());
  EXPECT_EQ(transaction->results, std::vector<std::string>{"ping"});
  // Removed before the locals go out of scope, so the event manager keeps no pointer to them.
  events->RemoveListener(7, &seven);
  events->RemoveListener(8, &eight);
}

// Without a server: the connection's state alone decides.
class TransactionReadiness : public ProcTest::ProcessFixture {
 protected:
  void TearDown() override {
    // Cancels the manager before unregistering the connection it was made on.
    manager->Cancel();
    connection->Unregister();
    ProcessFixture::TearDown();
  }
  void Make(State state, bool requiresSignin) {
    connection = new GameServerConnection;
    // The state is set directly, with no server behind the connection.
    connection->SetState(state);
    manager = new GameServerTransactionManager(connection.Get());
    transaction = new EchoTransaction(manager, "x", requiresSignin);
  }
  PPtr<GameServerConnection> connection;
  PPtr<GameServerTransactionManager> manager;
  PPtr<EchoTransaction> transaction;
};

TEST_F(TransactionReadiness, ALinkThatCannotBeReadySoonFailsAtOnceAnotherGetsTwoSeconds) {
  const struct {
    State state;
    bool requiresSignin;
    bool waits;
    int error;
  } cases[] = {
      {State::SigningIn, true, false, 3},   {State::Connecting, true, false, 3},
      {State::Connecting, false, false, 2}, {State::Connected, true, true, 3},
      {State::Disconnected, true, true, 3}, {State::Disconnected, false, true, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.state));
    SCOPED_TRACE(c.requiresSignin);
    Make(c.state, c.requiresSignin);
    // Four steps with no time passing: enough for a transaction that fails at once to finish.
    for (int i = 0; i < 4; ++i) Step(0);
    EXPECT_EQ(transaction->Finished(), !c.waits);
    if (c.waits) {
      // 1900 ms keep it waiting; 200 more pass the two-second mark, and one further step lets it
      // finish.
      Step(1900);
      EXPECT_FALSE(transaction->Finished());
      Step(200);
      Step(0);
      EXPECT_TRUE(transaction->Finished());
    }
    // 3 when sign-in is required and 2 when it is not, in every case.
    EXPECT_EQ(transaction->GetErrorCode(), c.error);
    // Each case cancels and unregisters its own objects; the next Make replaces the pointers.
    manager->Cancel();
    Step(0);
    connection->Unregister();
  }
  // Leaves a fresh set for TearDown, which cancels and unregisters without checking for null.
  Make(State::Disconnected, true);
}

}  // namespace
