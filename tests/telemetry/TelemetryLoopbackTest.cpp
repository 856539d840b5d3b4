// The telemetry service over a real game-server connection to the project's
// own server on the loopback interface, on the virtual clock.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "telemetry/AppTelemetryEventTypes.h"
#include "telemetry/GameServerTelemetryParameters.h"
#include "telemetry/GameServerTelemetryService.h"
#include "telemetry/GameplayEvents.h"
#include "telemetry/MetricStat.h"
#include "telemetry/TableGameEvents.h"
#include "telemetry/TelemetryStates.h"
#include "tests/online/GameServerTestSupport.h"
#include "tests/support/RealDeadline.h"
#include "tests/telemetry/FakeTableList.h"
#include "tools/localserver/TelemetryChannel.h"

namespace {

using namespace PlatformLib;

class TelemetryLoopback : public GameServerTest::ConnectionFixture {
 protected:
  void SetUp() override {
    ConnectionFixture::SetUp();
    if (IsSkipped()) return;
    InitTelemetry();
    RemoveStateFiles();
    GameServerTelemetryParameters::ParameterForce_state_send_freq_sec().Set(0.0f);
    GameServerTelemetryParameters::ParameterResend_delay_sec().Set(5.0f);
    GameServerTelemetry::ClearQueue();
  }
  void TearDown() override {
    if (!service.IsNull()) {
      service->Unregister();
      service->Shutdown_AtExit();
      service.Set(nullptr);
    }
    channel.Set(nullptr);
    GameServerTelemetry::ClearQueue();
    GameServerTelemetryParameters::ParameterResend_delay_sec().Set(5.0f);
    GameServerTelemetryParameters::ParameterForce_state_send_freq_sec().Set(72000.0f);
    RemoveStateFiles();
    ConnectionFixture::TearDown();
  }
  static void RemoveStateFiles() {
    for (const char* name :
         {GameServerTelemetryService::kStateFile, GameServerTelemetryService::kConfigCacheFile}) {
      const auto path = Singleton<System>::Get()->GetExternalCacheFilePath(Jy::PureString(name));
      std::remove(std::string(path.data, static_cast<std::size_t>(path.length)).c_str());
    }
  }

  // The server with the telemetry channel and the scenario; a signed-in
  // connection with the service on it.
  void StartAll(const std::string& scenarioText) {
    LocalServer::ServerOptions options;
    options.tls = false;
    options.clock = [this] { return serverNow.load(); };
    server = std::make_unique<LocalServer::Server>(options);
    auto userChannel = std::make_unique<LocalServer::UserChannel>(*server);
    users = userChannel.get();
    server->AddHandler(std::move(userChannel));
    server->AddHandler(std::make_unique<LocalServer::TelemetryChannel>(*server));
    LocalServer::Scenario scenario;
    std::string error;
    ASSERT_TRUE(LocalServer::Scenario::Parse(scenarioText, scenario, error)) << error;
    server->SetScenario(scenario);
    ASSERT_TRUE(server->Start(error)) << error;

    MakeConnection();
    service = new GameServerTelemetryService(nullptr);
    channel = new GameServerTelemetryChannel(connection.Get(), service.Get());
    service->SetLink(channel.Get());
    service->Start();
    connection->Connect(GuestParams());
    ASSERT_TRUE(PumpUntil([&] { return SignedIn(); })) << Dump();
    ASSERT_TRUE(Pump([&] { return service->GetCurrentUserID() == connection->GetUserID(); })) << Dump();
  }

  // Updates until the condition holds; the clock moves 10 ms an update
  // except while a reply is on its way (a packet awaiting its
  // acknowledgement, a request of the connection), so no virtual time
  // passes while real bytes travel.
  bool Pump(const std::function<bool()>& condition) {
    JyTest::RealDeadline deadline(std::chrono::seconds(20));
    while (!condition()) {
      if (deadline.passed()) return false;
      Advance(service->IsAwaitingAck() || connection->IsWaiting() ? 0 : 10);
      std::this_thread::yield();
    }
    return true;
  }

  std::size_t LogCount(const std::string& text) { return server->GetLog().Count(text); }
  static std::int32_t Queued() { return GameServerTelemetry::GetStateRecord().GetSendQueue()->GetCount(); }

  PPtr<GameServerTelemetryService> service;
  PPtr<GameServerTelemetryChannel> channel;
};

// Signed in, the service asks for its configuration and applies it; a closed
// packet goes out at once, the server decodes its events and acknowledges it.
TEST_F(TelemetryLoopback, ConfigurationAndPacketRoundTrip) {
  StartAll(
      "Telemetry = { Config = \"T:TelemetryClient = { GameParameters = [ Resend_delay_sec = \\\"7\\\" ] }\" "
      "}");
  ASSERT_TRUE(Pump([&] { return service->GetConfigSource() == TitleConfigServer; })) << Dump();
  EXPECT_EQ(service->GetResendDelay(), 7);

  connection->SetSysID(GameServerConnection::kSysIDAdvertising, "advertising-id");
  const Jy::PureString screen("Main");
  GameServerScreenOpenEvent::Create(screen);
  GameServerTelemetry::AddEventsToSendQueue();
  ASSERT_TRUE(Pump([&] { return Queued() == 0 && LogCount("M event 1086 #0 t:Main") > 0; })) << Dump();
  const std::string user = std::to_string(connection->GetUserID());
  EXPECT_GE(LogCount("M packet 0 user " + user + " retry 0 version 3676"), 1u) << Dump();
  EXPECT_EQ(LogCount("M ack Refuse"), 0u);
  // The connection's platform ids reach "SYSID3" as their digests.
  GameServerStateCollection<GameServerStrState>* ids = GameServerTelemetry::GetStrCollectionState("SYSID3");
  ASSERT_NE(ids, nullptr);
  int kept = 0;
  for (std::int32_t i = 0; i < GameServerConnection::kSysIDCount; ++i) {
    const Jy::PureString digest = connection->GetSysID(i);
    if (digest.length == 0) continue;
    ++kept;
    EXPECT_EQ(Jy::PureString(ids->GetState(i)->Get()), digest) << i;
  }
  EXPECT_GE(kept, 1);
  // The service's own events of the start are in the first packet.
  EXPECT_GE(LogCount("M event 1754 #0 t:0 t:" + user + " i:1"), 1u) << Dump();
}

// Scripted answers: a refusal, an acceptance without a GroupID and one with
// another GroupID keep the packet; it goes again until it is accepted.
TEST_F(TelemetryLoopback, RefusedAndMisacknowledgedPacketsAreResent) {
  StartAll("Telemetry = { Acks = [\"Refuse\" \"Missing\" \"Wrong\"] }");
  GameServerOpenDashBoardEvent::Create();
  GameServerTelemetry::AddEventsToSendQueue();
  ASSERT_TRUE(Pump([&] { return Queued() == 0 && LogCount("M ack ") >= 4; })) << Dump();
  // The first packet, in order: refused, then kept through both wrong
  // acceptances (its retry count grows with the refusal only), then taken.
  std::vector<std::string> packets;
  std::vector<std::string> acks;
  for (const std::string& line : server->GetLog().GetLines()) {
    if (line.find("M packet ") != std::string::npos) packets.push_back(line.substr(line.find("M packet ")));
    if (line.find("M ack ") != std::string::npos) acks.push_back(line.substr(line.find("M ack ")));
  }
  ASSERT_GE(packets.size(), 4u) << Dump();
  ASSERT_GE(acks.size(), 4u) << Dump();
  const char* wantAcks[] = {"M ack Refuse", "M ack Missing", "M ack Wrong", "M ack Accept"};
  const char* wantRetry[] = {" retry 0 ", " retry 1 ", " retry 1 ", " retry 1 "};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(acks[static_cast<std::size_t>(i)], wantAcks[i]) << Dump();
    EXPECT_EQ(packets[static_cast<std::size_t>(i)].rfind("M packet 0 ", 0), 0u) << Dump();
    EXPECT_NE(packets[static_cast<std::size_t>(i)].find(wantRetry[i]), std::string::npos) << Dump();
  }
}

// A single game on a table the list knows, as the running game tells it.
bool LoopbackRunning(TableEventSource::sRunning& out) {
  out.contextID = 7;
  out.pltID = 700;
  out.gameType = 0;
  out.name = Jy::PureString("Mars");
  out.directory = Jy::PureString("tables/mars.jyp");
  out.tableRunning = true;
  out.gameInProgress = false;
  return true;
}

// One game's telemetry reaches the server with the stamps of its session and
// of its restart.
TEST_F(TelemetryLoopback, OneGamesTelemetryCarriesTheSessionAndRestartStamps) {
  StartAll("Telemetry = { }");
  TableEventSource source;
  source.running = &LoopbackRunning;
  source.pltIDOf = [](std::int32_t context) { return context == 7 ? 1007 : -1; };
  source.activeContextID = [] { return 7; };
  source.startable = [](std::int32_t) { return true; };
  const TableEventSource previous = TableEventSource::Set(source);
  {
    cCommonMetricEventListener listener;
    listener.PostSerialize();
    cZaruvidStartSessionEvent::TriggerForGame();
    const std::int64_t session = gTimeStampForGameSession;
    cZaruvidGameStartedEvent().Trigger();
    cZaruvidPauseGameEvent().Trigger();
    cZaruvidResumeGameEvent::TriggerForGame();
    Advance(1500);
    cZaruvidRestartTableEvent().Trigger();
    const std::int64_t restart = gTimeStampForStartOrRestartGame;
    cZaruvidGameStartedEvent().Trigger();
    cZaruvidSingleGameEndEvent(123450, 42, 2939, 41000, 0).Trigger();
    cZaruvidExitSessionEvent().Trigger();
    GameServerTelemetry::AddEventsToSendQueue();
    ASSERT_TRUE(Pump([&] { return Queued() == 0 && LogCount("M event 1105 ") > 0; })) << Dump();

    const std::string table = " i:1007 ";
    const std::string s1 = "i:" + std::to_string(session);
    const std::string s2 = "i:" + std::to_string(restart);
    EXPECT_NE(session, restart);
    EXPECT_EQ(LogCount(table + s1 + " i:1 i:1 t:mars"), 1u) << Dump();  // GameStart
    for (const char* id : {"1589", "1100", "1101"})
      EXPECT_GE(LogCount(std::string("M event ") + id + " #"), 1u) << id;
    EXPECT_EQ(LogCount(table + s1 + " i:1 i:1"), 5u) << "start, begin, pause, resume, exit\n" << Dump();
    EXPECT_EQ(LogCount(table + s2 + " i:1 i:1"), 3u) << "restart, begin, end\n" << Dump();
    EXPECT_EQ(LogCount(s2 + " i:1 i:1 i:123450 i:41000 f:42.000000 f:2939.000000 i:0 i:0 t: t:"), 1u)
        << Dump();
    EXPECT_EQ(LogCount(table + s1 + " i:1 i:1 b:1"), 1u) << Dump();  // ExitGameSession
  }
  TableEventSource::Set(previous);
  gTimeStampForGameSession = 0;
  gTimeStampForStartOrRestartGame = 0;
}

void LoopbackProfile(sProfileMetricSettings& settings) {
  settings = sProfileMetricSettings();
  settings.ballTrails = true;
  settings.popupScore = 25000;
}

// The application's session, its profile, its table list and its frame rate
// reach the server as the listener turns them into events and states.
TEST_F(TelemetryLoopback, SessionProfileTableListAndFrameRateReachTheServer) {
  StartAll("Telemetry = { }");
  using namespace GameServerTelemetryStates;
  for (GameServerStateBase* state : {static_cast<GameServerStateBase*>(StateTableDownloaded()),
                                     static_cast<GameServerStateBase*>(StatenumOfDownloadedTables()),
                                     static_cast<GameServerStateBase*>(StateBallTrails()),
                                     static_cast<GameServerStateBase*>(StatePopupScore())})
    state->OnInitialized();
  StatenumOfDownloadedTables()->Set(0);
  StateBallTrails()->Set(false);
  StatePopupScore()->Set(0);
  TelemetryTest::FakeTables tables;
  tables.rows = {{true, TelemetryTest::Facts(false, true, false, 73001), 1},
                 {true, TelemetryTest::Facts(false, true, true, 73002), 2},
                 {true, TelemetryTest::Facts(false, false, false, 73003), 3}};
  cTableMetricSource* const previousTables = cTableMetricSource::Install(&tables);
  const ProfileMetricSource previousProfile = cProfileChangedLiteEvent::SetProfileSource(&LoopbackProfile);
  {
    cCommonMetricEventListener listener;
    listener.PostSerialize();
    cSessionBeginEvent begin;
    begin.Trigger();
    cProfileChangedLiteEvent().Trigger();
    cTablesChangedEvent().Trigger();  // during start-up: nothing
    cStartupFinishedEvent().Trigger();
    // Ten seconds at 64 frames a second (a frame time floats hold exactly):
    // one report, every frame in the top band.
    GameServerTelemetryParameters::ParameterFPS_report_window_length().Set(10.0f);
    {
      cMetricStat stat;
      for (int frame = 0; frame < 700; ++frame) stat.OnUpdate(1.0f / 64.0f);
    }
    GameServerTelemetryParameters::ParameterFPS_report_window_length().Set(3600.0f);
    Advance(2000);
    cSessionEndEvent().Trigger();
    GameServerTelemetry::AddEventsToSendQueue();
    ASSERT_TRUE(Pump([&] { return Queued() == 0 && LogCount("M event 1002 ") > 0; })) << Dump();

    const std::string stamp = "i:" + std::to_string(begin.GetTimeStamp());
    EXPECT_EQ(LogCount("M event 1321 #"), 1u) << Dump();
    EXPECT_EQ(LogCount("M event 1321 #"), LogCount(" " + stamp + " t:")) << "SessionBegin\n" << Dump();
    EXPECT_EQ(LogCount("M event 1002 #"), 1u);
    EXPECT_GE(LogCount(" " + stamp + " f:"), 1u) << "SessionEnd carries the begin's stamp\n" << Dump();
    // A state goes as its id, its key in a collection, the value before and
    // the value now. Profile: the two settings that changed.
    EXPECT_EQ(LogCount(" i:272 b:0 b:1"), 1u) << "ball trails\n" << Dump();
    EXPECT_EQ(LogCount(" i:270 i:0 i:25000"), 1u) << "pop-up score\n" << Dump();
    // Table list: two installed (one a base table, not counted), one in the
    // catalogue only.
    EXPECT_EQ(LogCount(" i:277 i:0 i:1"), 1u) << "installed tables\n" << Dump();
    EXPECT_EQ(LogCount(" i:276 i:73001 b:0 b:1"), 1u) << Dump();
    EXPECT_EQ(LogCount(" i:276 i:73002 b:0 b:1"), 1u) << Dump();
    EXPECT_EQ(LogCount(" i:276 i:73003 "), 0u) << "unchanged from its default\n" << Dump();
    // Frame rate: the window, 60 frames a second, 600 frames in band 6.
    EXPECT_EQ(LogCount("M event 983 #"), 1u) << Dump();
    EXPECT_EQ(LogCount(" f:10.000000 f:64.000000 i:0 i:0 i:0 i:0 i:0 i:0 i:640"), 1u) << Dump();
  }
  cProfileChangedLiteEvent::SetProfileSource(previousProfile);
  cTableMetricSource::Install(previousTables);
  gTimeStampForSessionBegin = 0;
}

}  // namespace
