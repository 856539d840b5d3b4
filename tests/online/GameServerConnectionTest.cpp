/*
 * Tests the game server connection against a local game server through ConnectionFixture: a test
 * starts the server, sets a scenario of forced answers or link faults, makes a connection and
 * connects, with or without credentials. The test then pumps frames until a condition holds
 * (PumpUntil) or advances virtual time (Advance, PumpWithTime). It checks the public states the
 * recorder saw, the internal state, the error events, the request codes the server logged
 * (Requests()), and the sign-ins and error reports telemetry received. StartCase and EndCase reset
 * the fixture between the cases of a table-driven test.
 */
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "online/GameServerUserProcesses.h"
#include "platformlib/io/FileData.h"
#include "platformlib/net/SSLIO.h"
#include "platformlib/system/System.h"
#include "shell/AppLog.h"
#include "shell/DataWarnings.h"
#include "tests/online/GameServerTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tools/localserver/Pki.h"

namespace {

using namespace GameServerTest;
using PlatformLib::ReadBuffer;
using State = PlatformLib::eGameServerConnectionState;
using Internal = PlatformLib::eInternalConnectionState;

class Connection : public ConnectionFixture {};

// The scenario's location, seed and text come back through the connection's getters after the
// title has been announced.
TEST_F(Connection, AnnouncesTheTitleThenStaysConnectedWithOneEventPerChange) {
  StartServer();
  LocalServer::Scenario scenario;
  scenario.location1 = "HU";
  scenario.location2 = "Budapest";
  scenario.seed = 0xC0FFEE;
  scenario.text = "Hello";
  server->SetScenario(scenario);
  MakeConnection();
  ConnectPlain();
  ASSERT_TRUE(
      PumpUntil([&] { return InState(Internal::Connected) && connection->GetState() == State::Connected; }));
  // Two seconds of virtual time after connecting, to show that no further state event or request
  // follows.
  for (int i = 0; i < 20; ++i) Advance(100);
  EXPECT_EQ(recorder.states, (std::vector<State>{State::Connecting, State::Connected}));
  EXPECT_EQ(Requests(), "5");
  EXPECT_EQ(connection->GetLocation().GetFirst(), Jy::PureString("HU"));
  EXPECT_EQ(connection->GetLocation().GetSecond(), Jy::PureString("Budapest"));
  EXPECT_EQ(connection->GetParameterSeed(), 0xC0FFEEu);
  EXPECT_EQ(connection->GetTitleReplyText(), Jy::PureString("Hello"));
  EXPECT_TRUE(recorder.errors.empty());
  // The server logged the title announcement exactly once.
  EXPECT_EQ(server->GetLog().Count("title=\"pinball-linux\" platform=5"), 1u);
}

TEST_F(Connection, ASecondPlainConnectIsIgnoredUntilIdle) {
  StartServer();
  MakeConnection();
  ConnectPlain();
  // A second Connect with another address and title while the first is still going is dropped: the
  // URL and title stay as first given, and the server accepts one link.
  connection->Connect(Jy::PureString("127.0.0.1:1"), Jy::PureString("other"), 1,
                      PlatformLib::ConnectionTLS12);
  ASSERT_TRUE(PumpUntil([&] { return InState(Internal::Connected); }));
  EXPECT_EQ(connection->GetGameServerURL(), Jy::PureString(Address().c_str()));
  EXPECT_EQ(connection->GetTitleID(), Jy::PureString("pinball-linux"));
  EXPECT_EQ(server->GetAcceptedCount(), 1);
}

TEST_F(Connection, OneCancelledBeforeItsFirstStepConnectsWhenAskedAgain) {
  StartServer();
  MakeConnection();
  ConnectPlain();
  EXPECT_TRUE(InState(Internal::Connecting));
  // Cancelled before any step has run, the process ends at once.
  connection->Cancel();
  ASSERT_EQ(connection->Process::GetState(), PlatformLib::eProcessState::Finished);
  ConnectPlain();
  ASSERT_TRUE(PumpUntil([&] { return InState(Internal::Connected); })) << Dump();
  EXPECT_EQ(server->GetAcceptedCount(), 1);
  EndCase();
  // Asked to connect, then to disconnect, cancelled before a step: asked
  // with credentials, it signs in.
  StartCase();
  MakeConnection();
  ConnectPlain();
  connection->Disconnect(false);
  EXPECT_TRUE(InState(Internal::Disconnecting));
  connection->Cancel();
  ASSERT_EQ(connection->Process::GetState(), PlatformLib::eProcessState::Finished);
  // Connecting with credentials after the cancel runs the whole path, up to sign-in.
  connection->Connect(GuestParams());
  ASSERT_TRUE(PumpUntil([&] { return SignedIn(); })) << Dump();
}

TEST_F(Connection, ADisconnectAfterItsProcessEndedIsDoneAtOnce) {
  StartServer();
  MakeConnection();
  ConnectPlain();
  connection->Cancel();
  ASSERT_EQ(connection->Process::GetState(), PlatformLib::eProcessState::Finished);
  // No step runs any more: waiting for the disconnect to finish would wait
  // for ever.
  connection->Disconnect(false);
  // With no step left to run, the disconnect goes to Idle and Disconnected within the call.
  EXPECT_TRUE(InState(Internal::Idle));
  EXPECT_EQ(connection->GetState(), State::Disconnected);
  EXPECT_EQ(recorder.states, (std::vector<State>{State::Connecting, State::Disconnected}));
  // A second disconnect adds no state event.
  connection->Disconnect(false);
  EXPECT_EQ(recorder.states.size(), 2u) << "one report of the disconnection";
  // Asked again, it connects.
  ConnectPlain();
  ASSERT_TRUE(PumpUntil([&] { return InState(Internal::Connected); })) << Dump();
}

TEST_F(Connection, CredentialsGivenWhileAnnouncingSignInOnceConnected) {
  StartServer();
  MakeConnection();
  ConnectPlain();
  // Credentials arrive after the title announcement has finished but before the connection is
  // reported as connected; they are kept and used once connected.
  ASSERT_TRUE(PumpUntil([&] { return InState(Internal::SettingTitleIDFinished); }));
  connection->Connect(GuestParams());
  ASSERT_TRUE(PumpUntil([&] { return SignedIn(); }));
  // The title announcement, then register, then sign-in.
  EXPECT_EQ(Requests(), "5 0 1");
  EXPECT_EQ(recorder.states, (std::vector<State>{State::Connecting, State::SigningIn, State::SignedIn}));
  EXPECT_TRUE(InState(Internal::Working));
  LocalServer::UserChannel::Account account;
  ASSERT_TRUE(users->FindAccount("device-1", account));
  EXPECT_EQ(connection->GetUserID(), account.userID);
  EXPECT_EQ(connection->GetUserName(), Jy::PureString(account.name.c_str()));
  EXPECT_EQ(connection->GetSigninReplyByte(), 1);
  // The unique ids default to the auth id under "Common".
  EXPECT_EQ(connection->GetUniqueIDs(), Jy::PureString("{\"Common\":\"device-1\"}"));
  ASSERT_EQ(telemetry.signins.size(), 1u);
  // Only the start and end of the sign-in telemetry line are checked: its leading code and the
  // final " OK".
  EXPECT_EQ(telemetry.signins[0].substr(0, 2), "9 ");
  EXPECT_EQ(telemetry.signins[0].substr(telemetry.signins[0].size() - 3), " OK");
}

TEST_F(Connection, CredentialsGivenWhileConnectedGoStraightOn) {
  StartServer();
  MakeConnection();
  ConnectPlain();
  ASSERT_TRUE(PumpUntil([&] { return connection->GetState() == State::Connected; }));
  connection->Connect(GuestParams());
  // Already connected, Connect with credentials moves to Registering within the call, without
  // waiting for a step.
  EXPECT_TRUE(InState(Internal::Registering));
  ASSERT_TRUE(PumpUntil([&] { return SignedIn(); }));
  EXPECT_EQ(Requests(), "5 0 1");
}

TEST_F(Connection, TheAccountIsKeptInMiscDatOwnerOnlyAndUsedAtTheNextStart) {
  StartServer();
  MakeConnection();
  connection->Connect(GuestParams());
  ASSERT_TRUE(PumpUntil([&] { return SignedIn(); }));
  const std::uint64_t userID = connection->GetUserID();
  const std::string password(connection->GetUserPassword().data, connection->GetUserPassword().length);

  struct stat info {};
  ASSERT_EQ(::stat(CachePath().c_str(), &info), 0);
  // The account file may be read and written by its owner only.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  PlatformLib::PPtr<PlatformLib::DataBuffer> content = PlatformLib::LoadFileData(
      Jy::PureString(CachePath().c_str()), PlatformLib::eFileSecurityEncrypted, false, nullptr, nullptr);
  ASSERT_FALSE(content.IsNull());
  ReadBuffer plain(content.Get());
  // Layout of the decrypted file: two leading bytes, then auth id, user id, password and the auth
  // id again, with nothing after them.
  EXPECT_EQ(plain.ReadUInt8(), 2);
  EXPECT_EQ(plain.ReadUInt8(), 1);
  EXPECT_EQ(plain.ReadJyString1L(), Jy::PureString("device-1"));
  EXPECT_EQ(plain.ReadUInt64(), userID);
  EXPECT_EQ(plain.ReadJyString1L(), Jy::PureString(password.c_str()));
  EXPECT_EQ(plain.ReadJyString1L(), Jy::PureString("device-1"));
  EXPECT_TRUE(plain.IsAtEnd());

  // The next start: nothing in memory, the file read before the first step.
  connection->Cancel();
  ASSERT_TRUE(
      PumpUntil([&] { return connection->Process::GetState() == PlatformLib::eProcessState::Finished; }));
  // Empties the in-memory account cache, so the next connection can find the account only in the
  // file.
  GameServerConnection::ClearUserInfoCache();
  MakeConnection();
  connection->Connect(GuestParams());
  ASSERT_TRUE(PumpUntil([&] { return SignedIn(); }));
  EXPECT_EQ(connection->GetUserID(), userID);
  // The second start announces and signs in without registering, and the server still holds a
  // single account.
  EXPECT_EQ(Requests(), "5 0 1 5 1");
  EXPECT_EQ(users->GetAccountCount(), 1u);
}

// One sign-in answer and what the connection makes of it.
struct SigninCase {
  const char* name;
  // The codes go into the server's sign-in queue, forced[1], and are answered in order.
  std::vector<int> forced;  // the server's forced sign-in results
  // Without an auth id, the case connects with a user id and password the server does not know.
  bool withAuthID;
  // After the answers: the public and internal state, the error events, the
  // requests the server saw.
  State state;
  Internal internal;
  std::vector<int> errors;
  const char* requests;
};

TEST_F(Connection, SigninResultsAreHandledByTheirCode) {
  const SigninCase cases[] = {
      {"ok", {0}, true, State::SignedIn, Internal::Working, {}, "5 0 1"},
      {"not registered, auth id known: a fresh account",
       {66},
       true,
       State::SignedIn,
       Internal::Working,
       {},
       "5 0 1 0 1"},
      {"wrong password, auth id known: a fresh account",
       {67},
       true,
       State::SignedIn,
       Internal::Working,
       {},
       "5 0 1 0 1"},
      {"not registered, no auth id", {66}, false, State::Connected, Internal::Connected, {67}, "5 1"},
      {"wrong password, no auth id", {67}, false, State::Connected, Internal::Connected, {67}, "5 1"},
      {"platform mismatch", {68}, true, State::Disconnected, Internal::Idle, {68}, "5 0 1"},
      {"too many connections", {69}, true, State::Disconnected, Internal::Idle, {69}, "5 0 1"},
      {"disabled", {70}, true, State::Disconnected, Internal::Idle, {70}, "5 0 1"},
      {"any other code: once, then again later",
       {33},
       true,
       State::SignedIn,
       Internal::Working,
       {33},
       "5 0 1 1"},
  };
  for (const SigninCase& c : cases) {
    SCOPED_TRACE(c.name);
    StartCase();
    LocalServer::Scenario scenario;
    scenario.forced[1] = std::deque<int>(c.forced.begin(), c.forced.end());
    server->SetScenario(scenario);
    MakeConnection();
    GameServerConnectionParams params = GuestParams();
    if (!c.withAuthID) {
      // Credentials of an account the server does not have, and no auth id.
      params.AuthID = Jy::PureString();
      params.UserID = 4242;
      params.UserPassword = Jy::PureString("old");
    }
    connection->Connect(params);
    // Time enough for a retry after the growing sign-in delay, and for a
    // reconnection that must not come.
    for (int i = 0; i < 300; ++i) {
      Advance(100);
      PumpUntil([&] { return !connection->IsWaiting(); });
    }
    EXPECT_EQ(connection->GetState(), c.state);
    EXPECT_EQ(connection->GetInternalState(), c.internal);
    EXPECT_EQ(recorder.errors, c.errors);
    EXPECT_EQ(Requests(), c.requests);
    const std::string requests = c.requests;
    // Each '1' in the request codes is one sign-in request, and telemetry must have one sign-in
    // record for each.
    EXPECT_EQ(telemetry.signins.size(),
              static_cast<std::size_t>(std::count(requests.begin(), requests.end(), '1')))
        << "one connect event per sign-in attempt";
    if (c.state == State::Disconnected) {
      // The ending codes must not bring a reconnection: the server accepted a single link.
      EXPECT_EQ(server->GetAcceptedCount(), 1);
    }
    EndCase();
  }
}

TEST_F(Connection, KeepAliveAfterTenQuietSecondsAndHeartbeatsKeepTheLinkUpForTenMinutes) {
  StartServer();
  MakeConnection();
  connection->Connect(GuestParams());
  ASSERT_TRUE(PumpUntil([&] { return SignedIn(); }));
  // 6000 steps of 100 ms, ten minutes of virtual time.
  for (int tenth = 1; tenth <= 6000; ++tenth) {
    Advance(100);
    // A heartbeat the server sent at 20 quiet seconds arrives before the
    // client's 31-second limit.
    ASSERT_TRUE(PumpUntil([&] {
      // The last receive time must never fall more than 21 s behind the clock.
      return PlatformLib::Time::GetSeconds() - connection->GetLastReceiveTime() < 21.0;
    })) << tenth
        << " " << PlatformLib::Time::GetSeconds() << " " << connection->GetLastReceiveTime() << " "
        << serverNow.load() << " state " << static_cast<int>(connection->GetInternalState()) << " channel "
        << (connection->GetTCPChannel() ? static_cast<int>(connection->GetTCPChannel()->Process::GetState())
                                        : -1)
        << " staged " << (connection->GetTCPChannel() ? connection->GetTCPChannel()->GetStagedCount() : -1)
        << "\n"
        << Dump();
    // At 9.5 s of quiet, no keep-alive has been sent yet.
    if (tenth == 95) {
      EXPECT_EQ(Requests(true), "5 0 1");
    }
    // By 11.5 s, the keep-alive (code 2) has been sent.
    if (tenth == 115) {
      ASSERT_TRUE(PumpUntil([&] { return Requests(true) == "5 0 1 2"; }));
    }
  }
  EXPECT_TRUE(SignedIn());
  EXPECT_TRUE(telemetry.reports.empty());
  EXPECT_EQ(server->GetAcceptedCount(), 1);
  // At least 28 heartbeats in the ten minutes.
  EXPECT_GE(server->GetLog().Count("E heartbeat"), 28u);
  ASSERT_TRUE(PumpUntil([&] { return server->GetLog().Count("U 2 keep-alive") >= 50u; }));
}

TEST_F(Connection, ThirtyOneSilentSecondsGiveOneTimeoutReportAndAReconnection) {
  LocalServer::Faults silent;
  silent.silent = true;
  // Stalled: it neither reads nor writes any more.
  LocalServer::Faults stalled;
  // The server stalls after one message.
  stalled.stallAfter = 1;
  const struct {
    const char* name;
    LocalServer::Faults faults;
  } cases[] = {{"a silent server", silent}, {"a stalled link", stalled}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StartCase();
    LocalServer::Scenario scenario;
    scenario.faults = c.faults;
    MakeConnection();
    connection->Connect(GuestParams());
    ASSERT_TRUE(PumpUntil([&] { return SignedIn(); })) << Dump();
    // The fault begins only after sign-in, so the sign-in itself succeeds.
    server->SetScenario(scenario);
    if (c.faults.stallAfter >= 0) {
      ASSERT_TRUE(PumpUntil([&] { return server->GetLog().Count("stalling") == 1; })) << Dump();
    }
    // The last message came at the sign-in, on this reading: nothing comes
    // any more, and the link is checked once a second.
    const double silentFrom = PlatformLib::Time::GetSeconds();
    // Nothing arrives after this point, so the silence is measured from here.
    EXPECT_EQ(connection->GetLastReceiveTime(), silentFrom);
    while (telemetry.reports.empty() && PlatformLib::Time::GetSeconds() - silentFrom < 35.0) Advance(100);
    const double silence = PlatformLib::Time::GetSeconds() - silentFrom;
    EXPECT_GT(silence, 31.0);
    // The link is checked once a second, so the timeout falls between 31 and 32.1 seconds of
    // silence.
    EXPECT_LE(silence, 32.1) << "the first check after 31 silent seconds";
    ASSERT_EQ(telemetry.reports.size(), 1u);
    EXPECT_EQ(telemetry.reports[0].operation, "Connection");
    EXPECT_EQ(telemetry.reports[0].error, "Timeout");
    EXPECT_EQ(telemetry.reports[0].details, "Working");
    // The error comes when the report has ended, the link going down with
    // it; the clock stands meanwhile, so no reconnection has begun yet.
    ASSERT_TRUE(PumpUntil([&] { return !recorder.errors.empty(); }));
    EXPECT_EQ(recorder.errors, std::vector<int>{13});
    EXPECT_EQ(connection->GetState(), State::Disconnected);
    // A sound server again: PumpWithTime lets the reconnection delay run out, and the connection
    // signs in on a second link without another report.
    server->SetScenario(LocalServer::Scenario());
    ASSERT_TRUE(PumpWithTime([&] { return SignedIn(); }));
    EXPECT_EQ(server->GetAcceptedCount(), 2) << Dump();
    EXPECT_EQ(telemetry.reports.size(), 1u);
    EndCase();
  }
}

TEST_F(Connection, AFailedLinkAfterALongPauseIsNotReportedAndRaisesTheLastError) {
  StartServer();
  MakeConnection();
  connection->Connect(GuestParams());
  ASSERT_TRUE(PumpUntil([&] { return SignedIn(); }));
  Advance(500);
  server->DropConnections();
  // Waits until the TCP channel has left its working state after the drop.
  ASSERT_TRUE(PumpUntil(
      [&] { return connection->GetTCPChannel()->Process::GetState() != PlatformLib::eProcessState::Work; }));
  // The next step comes 40 s later: back from the background.
  Advance(40000);
  EXPECT_TRUE(telemetry.reports.empty());
  EXPECT_EQ(recorder.errors, std::vector<int>{0});
  EXPECT_EQ(connection->GetState(), State::Disconnected);
}

TEST_F(Connection, ReconnectionDelaysStartAtHalfASecondAndGrowUntilAMinute) {
  // A port nobody listens on: every attempt fails at once.
  StartServer();
  const std::string address = Address();
  // The server is gone, so every connection attempt to its address fails.
  server.reset();
  MakeConnection();
  connection->Connect(Jy::PureString(address.c_str()), Jy::PureString("pinball-linux"), 3676,
                      PlatformLib::ConnectionNone);
  std::vector<double> delays;
  std::vector<double> attempts;
  Internal previous = connection->GetInternalState();
  const double start = PlatformLib::Time::GetSeconds();
  // Until the delay has stood at a minute or more for two further attempts.
  // The factors come from the process's one generator, whose draws depend on
  // every test before: small ones take more attempts to get there.
  auto capped = [&] { return delays.size() >= 3 && delays[delays.size() - 3] >= 60.0; };
  while (!capped()) {
    ASSERT_LT(PlatformLib::Time::GetSeconds() - start, 3000.0);
    Advance(50);
    PumpUntil([&] { return !connection->IsWaiting(); });
    const Internal now = connection->GetInternalState();
    // The delay is read at each change from Idle to Connecting, the start of an attempt.
    if (now == Internal::Connecting && previous == Internal::Idle) {
      delays.push_back(connection->GetReconnectDelay());
      attempts.push_back(PlatformLib::Time::GetSeconds());
    }
    previous = now;
  }
  // Each reconnection draws the next delay: 0.5 s times a factor in [1, 2),
  // then that delay times another, until it reaches a minute.
  for (std::size_t i = 0; i < delays.size(); ++i) {
    SCOPED_TRACE(i);
    const double before = i == 0 ? 0.5 : delays[i - 1];
    if (before >= 60.0) {
      // Once a delay reaches a minute, it stays the same.
      EXPECT_EQ(delays[i], before);
    } else {
      EXPECT_GE(delays[i], before);
      EXPECT_LT(delays[i], 2.0 * before);
    }
    // The wait before attempt i is the delay drawn at attempt i - 1 (the
    // failure itself and the steps to Idle take a few 50 ms steps).
    if (i > 0) {
      // Attempts are spaced by the previous delay plus up to 0.4 s of failing and stepping to
      // Idle.
      EXPECT_NEAR(attempts[i] - attempts[i - 1], delays[i - 1] + 0.2, 0.2);
    }
  }
  EXPECT_GE(delays.back(), 60.0);
  // Capped when the minute is passed: the last delay lies in [60, 120), because a factor below 2
  // applied to a delay under 60 gives less than 120.
  EXPECT_LT(delays.back(), 120.0);
  EXPECT_FALSE(telemetry.reports.empty());
  EXPECT_EQ(telemetry.reports[0].operation, "Connection");
  EXPECT_EQ(telemetry.reports[0].error, "NotConnected");
}

TEST_F(Connection, TheServersFramingFaultsAreReadOrEndTheLink) {
  struct Case {
    const char* name;
    LocalServer::Faults faults;
    bool signsInFirstTime;
  };
  LocalServer::Faults split;
  split.split = true;
  LocalServer::Faults merged;
  merged.merge = true;
  LocalServer::Faults badPadding;
  badPadding.badPadding = true;
  LocalServer::Faults dropped;
  // The server drops the link after two messages, which is after the register request.
  dropped.dropAfter = 2;
  const Case cases[] = {
      {"split frames", split, true},
      {"merged frames", merged, true},
      {"bad padding", badPadding, false},
      {"dropped after the register request", dropped, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartCase();
    LocalServer::Scenario scenario;
    scenario.faults = c.faults;
    server->SetScenario(scenario);
    MakeConnection();
    connection->Connect(GuestParams());
    // Split and merged frames are read as whole messages, so sign-in succeeds on the first link
    // without any report.
    if (c.signsInFirstTime) {
      ASSERT_TRUE(PumpUntil([&] { return SignedIn(); })) << Dump();
      EXPECT_EQ(server->GetAcceptedCount(), 1);
      EXPECT_TRUE(telemetry.reports.empty()) << Dump();
    } else {
      // Bad padding and a dropped link end the link with a Connection report.
      ASSERT_TRUE(PumpWithTime([&] { return !telemetry.reports.empty(); }));
      EXPECT_EQ(telemetry.reports[0].operation, "Connection") << Dump();
      EXPECT_FALSE(SignedIn());
      // A sound server afterwards: the reconnection signs in.
      server->SetScenario(LocalServer::Scenario());
      ASSERT_TRUE(PumpWithTime([&] { return SignedIn(); }));
      EXPECT_GE(server->GetAcceptedCount(), 2);
    }
    EndCase();
  }
}

TEST_F(Connection, ARegisterAnswerOfAlreadyRegisteredIsASuccess) {
  StartServer();
  LocalServer::Scenario scenario;
  // Register answer 64 is treated as success: sign-in follows, and no error is raised.
  scenario.forced[0] = {64};
  server->SetScenario(scenario);
  MakeConnection();
  connection->Connect(GuestParams());
  ASSERT_TRUE(PumpUntil([&] { return SignedIn(); }));
  EXPECT_EQ(Requests(), "5 0 1");
  EXPECT_TRUE(recorder.errors.empty());
}

TEST_F(Connection, ARegisterRequestBeyondOneFrameIsNotSent) {
  StartServer();
  MakeConnection();
  GameServerConnectionParams params = GuestParams();
  // 70000 characters of unique ids make a register request larger than one frame.
  params.UniqueIDs = Jy::String(std::string(70000, 'x').c_str());
  connection->Connect(params);
  ASSERT_TRUE(PumpUntil([&] { return !recorder.errors.empty(); }));
  EXPECT_EQ(recorder.errors, std::vector<int>{PlatformLib::GSErrorInvalidPacket});
  // Only the title announcement reaches the server, and the register request fails as
  // InvalidPacket.
  EXPECT_EQ(Requests(), "5");
  ASSERT_FALSE(telemetry.reports.empty());
  EXPECT_EQ(telemetry.reports.back().operation, "Register");
  EXPECT_EQ(telemetry.reports.back().error, "InvalidPacket");
}

TEST_F(Connection, SignoutAndDisconnect) {
  StartServer();
  MakeConnection();
  connection->Connect(GuestParams());
  ASSERT_TRUE(PumpUntil([&] { return SignedIn(); }));
  connection->Signout();
  // Signing out moves to Connected and clears the user id within the call.
  EXPECT_EQ(connection->GetState(), State::Connected);
  EXPECT_EQ(connection->GetUserID(), 0u);
  for (int i = 0; i < 30; ++i) Advance(100);
  // Signed out, the connection stays connected and unsigned.
  EXPECT_EQ(connection->GetState(), State::Connected);
  ASSERT_TRUE(PumpUntil([&] { return server->GetLog().Count("U 6 sign-out") == 1; }));
  connection->Disconnect(false);
  // The public state changes at once; the internal state reaches Idle over later steps.
  EXPECT_EQ(connection->GetState(), State::Disconnected);
  ASSERT_TRUE(PumpUntil([&] { return InState(Internal::Idle); }));
  ASSERT_TRUE(PumpUntil([&] { return server->GetOpenCount() == 0; }));
  // 100 more seconds of virtual time bring no reconnection.
  for (int i = 0; i < 100; ++i) Advance(1000);
  EXPECT_TRUE(InState(Internal::Idle));
  EXPECT_EQ(server->GetAcceptedCount(), 1);
}

TEST_F(Connection, TLSWithTheServersOwnCertificateAuthority) {
  // A temporary folder holds the server state with its own CA; it is removed at the end.
  char folder[] = "/tmp/pinball-server-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  StartServer(true, std::string(folder) + "/state");
  // The client trusts the server's own CA, and localhost is the name the server logs for its
  // certificate.
  PlatformLib::SSLConf::Get()->SetCAFile(server->GetCAFile().c_str());
  MakeConnection();
  GameServerConnectionParams params = GuestParams();
  params.ConnectionType = PlatformLib::ConnectionTLS12;
  params.GameServerURL = Jy::PureString(("localhost:" + std::to_string(server->GetPort())).c_str());
  connection->Connect(params);
  ASSERT_TRUE(PumpUntil([&] { return SignedIn(); }));
  EXPECT_EQ(server->GetLog().Count("connected over TLS as localhost"), 1u);
  // Cleanup order: cancel, wait until the process has finished, drop the connection, then stop the
  // server before removing its folder.
  connection->Cancel();
  PumpUntil([&] { return connection->Process::GetState() == PlatformLib::eProcessState::Finished; });
  connection.Set(nullptr);
  server.reset();
  std::string command = std::string("rm -rf '") + folder + "'";
  EXPECT_EQ(std::system(command.c_str()), 0);
}

// The player hears why on standard error (the warnings log), once however
// often the connection is tried.
TEST_F(Connection, ACertificateThatDoesNotVerifyIsNamedInTheLogAndTheErrorReport) {
  char folder[] = "/tmp/pinball-server-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  StartServer(true, std::string(folder) + "/state");
  // Another CA than the one that signed the server's certificate.
  PlatformLib::SSLConf::Get()->SetCAFile(LocalServer::Pki::Temporary().GetCAFile().c_str());
  // Clears warnings already given, so the one warning this test expects can appear.
  forgetDataWarnings();
  JyTest::LogCapture log(log_app);
  JyTest::LogCapture warnings(log_data);
  MakeConnection();
  GameServerConnectionParams params = GuestParams();
  params.ConnectionType = PlatformLib::ConnectionTLS12;
  const std::string address = "localhost:" + std::to_string(server->GetPort());
  params.GameServerURL = Jy::PureString(address.c_str());
  connection->Connect(params);
  ASSERT_TRUE(PumpUntil([&] { return !telemetry.reports.empty(); }));
  EXPECT_EQ(telemetry.reports[0].operation, "Connection");
  EXPECT_NE(telemetry.reports[0].details.find("certificate verify failed"), std::string::npos)
      << telemetry.reports[0].details;
  EXPECT_TRUE(log.Saw("certificate verify failed"));
  EXPECT_FALSE(SignedIn());
  ASSERT_TRUE(PumpUntil([&] { return InState(Internal::Idle); })) << Dump();
  // A second attempt gives a second report, but the warnings log still holds one message.
  connection->Connect(params);
  ASSERT_TRUE(PumpUntil([&] { return telemetry.reports.size() >= 2; })) << Dump();
  ASSERT_EQ(warnings.messages.size(), 1u);
  // The warning starts with the game server address and the failure text.
  EXPECT_EQ(warnings.messages[0].rfind("game server " + address + ": certificate verify failed: ", 0), 0u)
      << warnings.messages[0];
  connection->Cancel();
  PumpUntil([&] { return connection->Process::GetState() == PlatformLib::eProcessState::Finished; });
  connection.Set(nullptr);
  server.reset();
  // Puts the CA file back to an empty value, so later tests do not trust the temporary CA.
  PlatformLib::SSLConf::Get()->SetCAFile("");
  EXPECT_EQ(std::system((std::string("rm -rf '") + folder + "'").c_str()), 0);
}

}  // namespace

namespace {

using namespace GameServerTest;

class ConnectionAccounts : public ConnectionFixture {};

TEST_F(ConnectionAccounts, ADeletedAccountIsGoneFromMiscDatAsWrittenNext) {
  StartServer();
  MakeConnection();
  connection->Connect(GuestParams("device-1"));
  ASSERT_TRUE(PumpUntil([&] { return SignedIn(); }));
  // A second account, kept alongside device-1.
  GameServerConnection::SetUserInfo("device-2", 77, "other");
  // Deleting device-1 clears the connection's user id and auth id.
  connection->DeleteUserInfo("device-1");
  EXPECT_EQ(connection->GetUserID(), 0u);
  EXPECT_EQ(connection->GetAuthID().length, 0);
  PlatformLib::PPtr<PlatformLib::DataBuffer> content = PlatformLib::LoadFileData(
      Jy::PureString(CachePath().c_str()), PlatformLib::eFileSecurityEncrypted, false, nullptr, nullptr);
  ASSERT_FALSE(content.IsNull());
  // The in-memory cache is emptied and reloaded from the file, so the lookups below see only what
  // was written when the account was deleted.
  GameServerConnection::ClearUserInfoCache();
  PlatformLib::ReadBuffer data(content.Get());
  GameServerConnection::LoadUserInfoCache(data);
  std::uint64_t userID = 0;
  Jy::String password;
  EXPECT_FALSE(GameServerConnection::GetUserInfo("device-1", userID, password));
  EXPECT_TRUE(GameServerConnection::GetUserInfo("device-2", userID, password));
  // Only device-2 remains, with its user id 77.
  EXPECT_EQ(userID, 77u);
}

TEST_F(ConnectionAccounts, GoingToTheBackgroundBringsTheDelaysBackToHalfASecond) {
  // Nobody listens: every attempt fails and the delay grows.
  StartServer();
  const std::string address = Address();
  server.reset();
  MakeConnection();
  connection->Connect(Jy::PureString(address.c_str()), "pinball-linux", 3676, PlatformLib::ConnectionNone);
  // Failures against the closed port push the reconnection delay above 4 s.
  ASSERT_TRUE(PumpWithTime([&] { return connection->GetReconnectDelay() > 4.0; }, 50));
  // Going to the background sets the reconnection delay and the sign-in delay back to 0.5 s within
  // the call.
  PlatformLib::Singleton<PlatformLib::System>::Get()->OnBackground.Trigger();
  EXPECT_EQ(connection->GetReconnectDelay(), 0.5);
  EXPECT_EQ(connection->GetSigninDelay(), 0.5);
}

}  // namespace
