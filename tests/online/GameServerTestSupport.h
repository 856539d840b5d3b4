#pragma once

// The game-server connection against the project's own server on the
// loopback interface: the client runs on the virtual engine clock, the
// server reads the same virtual time; only socket traffic is real.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "online/GameServer.h"
#include "online/GameServerConnection.h"
#include "platformlib/core/Time.h"
#include "platformlib/process/Online.h"
#include "platformlib/system/System.h"
#include "tests/platformlib/process/ProcessTestSupport.h"
#include "tests/support/RealDeadline.h"
#include "tools/localserver/ProfileService.h"
#include "tools/localserver/Server.h"
#include "tools/localserver/TransactionChannel.h"
#include "tools/localserver/UserChannel.h"

namespace GameServerTest {

using PlatformLib::eGameServerConnectionState;
using PlatformLib::eInternalConnectionState;
using PlatformLib::GameServerConnection;
using PlatformLib::GameServerConnectionParams;
using PlatformLib::PPtr;

class WiredNetwork final : public PlatformLib::NetworkTypeSource {
 public:
  PlatformLib::NetworkType GetNetworkType() override { return PlatformLib::NetworkType::Wired; }
};

// What the connection told the telemetry.
class RecordingTelemetry final : public PlatformLib::GameServerTelemetryHook {
 public:
  struct Report {
    std::string operation, error, details;
  };
  void OnSigninAttempt(std::int64_t authType, const Jy::PureString& digest,
                       const Jy::PureString& result) override {
    signins.push_back(std::to_string(authType) + " " + Text(digest) + " " + Text(result));
  }
  void OnErrorReport(const Jy::PureString& operation, const Jy::PureString& error,
                     const Jy::PureString& details) override {
    reports.push_back({Text(operation), Text(error), Text(details)});
  }
  static std::string Text(const Jy::PureString& text) {
    return text.length > 0 ? std::string(text.data, static_cast<std::size_t>(text.length)) : std::string();
  }
  std::vector<std::string> signins;
  std::vector<Report> reports;
};

class Recorder {
 public:
  void OnState(eGameServerConnectionState state) { states.push_back(state); }
  void OnError(int code) { errors.push_back(code); }
  std::vector<eGameServerConnectionState> states;
  std::vector<int> errors;
};

class ConnectionFixture : public ProcTest::ProcessFixture {
 protected:
  void SetUp() override {
    ProcessFixture::SetUp();
    if (IsSkipped()) return;
    PlatformLib::Online::SetNetworkTypeSource(&network);
    PlatformLib::SetGameServerTelemetryHook(&telemetry);
    GameServerConnection::ClearUserInfoCache();
    RemoveCacheFile();
  }
  void TearDown() override {
    if (!connection.IsNull()) {
      connection->Cancel();
      PumpUntil([&] { return connection->Process::GetState() == PlatformLib::eProcessState::Finished; }, 0);
    }
    connection.Set(nullptr);
    server.reset();
    PlatformLib::SetGameServerTelemetryHook(nullptr);
    PlatformLib::Online::SetNetworkTypeSource(nullptr);
    GameServerConnection::ClearUserInfoCache();
    RemoveCacheFile();
    ProcessFixture::TearDown();
  }

  static std::string CachePath() {
    const auto path = PlatformLib::Singleton<PlatformLib::System>::Get()->GetExternalCacheFilePath(
        Jy::PureString(GameServerConnection::kCacheFileName));
    return std::string(path.data, static_cast<std::size_t>(path.length));
  }
  static void RemoveCacheFile() { std::remove(CachePath().c_str()); }

  // A plain (or TLS) server with the user channel; its clock is the
  // virtual one.
  void StartServer(bool tls = false, const std::string& stateFolder = std::string()) {
    LocalServer::ServerOptions options;
    options.tls = tls;
    options.stateFolder = stateFolder;
    options.clock = [this] { return serverNow.load(); };
    server = std::make_unique<LocalServer::Server>(options);
    auto channel = std::make_unique<LocalServer::UserChannel>(*server);
    users = channel.get();
    auto transactions = std::make_unique<LocalServer::TransactionChannel>(*server);
    transactions->AddService(std::make_unique<LocalServer::ProfileService>(*server, *users));
    server->AddHandler(std::move(channel));
    server->AddHandler(std::move(transactions));
    std::string error;
    ASSERT_TRUE(server->Start(error)) << error;
  }
  // One case of a table: nothing kept from the last one, a fresh server.
  void StartCase() {
    GameServerConnection::ClearUserInfoCache();
    RemoveCacheFile();
    recorder = Recorder();
    telemetry = RecordingTelemetry();
    StartServer();
  }
  // The case's connection and server go.
  void EndCase() {
    connection->Cancel();
    PumpUntil([&] { return connection->Process::GetState() == PlatformLib::eProcessState::Finished; });
    connection.Set(nullptr);
    server.reset();
  }

  std::string Address() const { return "127.0.0.1:" + std::to_string(server->GetPort()); }

  // A new connection with its events recorded.
  void MakeConnection() {
    connection = new GameServerConnection;
    stateHandler.Register(
        connection->StateChanged,
        Jy::Delegate<void(eGameServerConnectionState)>::create<Recorder, &Recorder::OnState>(recorder));
    errorHandler.Register(connection->ErrorEvent,
                          Jy::Delegate<void(int)>::create<Recorder, &Recorder::OnError>(recorder));
  }

  void ConnectPlain() {
    connection->Connect(Jy::PureString(Address().c_str()), Jy::PureString("pinball-linux"), 3676,
                        PlatformLib::ConnectionNone);
  }

  GameServerConnectionParams GuestParams(const char* authID = "device-1") {
    GameServerConnectionParams params;
    params.ConnectionType = PlatformLib::ConnectionNone;
    params.MetricVersion = 3676;
    params.GameServerURL = Jy::PureString(Address().c_str());
    params.TitleID = Jy::PureString("pinball-linux");
    params.TitleVersion = Jy::PureString("1.0");
    params.AuthType = PlatformLib::eGameServerAuthenticationType::DeviceID;
    params.SigninAuthType = PlatformLib::eGameServerAuthenticationType::DeviceID;
    params.AuthID = Jy::PureString(authID);
    params.AuthPassword = Jy::PureString("credential");
    return params;
  }

  // Moves the virtual clock (client and server) and runs one update.
  void Advance(std::int64_t milliseconds) {
    clock.advanceMilliseconds(milliseconds);
    serverNow = PlatformLib::Time::GetSeconds();
    ProcTest::gProcessManager.Update();
  }

  // Runs updates, the clock moving `stepMs` each, until the condition
  // holds. Only a test that would otherwise hang meets the real deadline;
  // the server answers on its own threads meanwhile.
  bool PumpUntil(const std::function<bool()>& condition, std::int64_t stepMs = 0) {
    const JyTest::RealDeadline deadline;
    while (!condition()) {
      if (deadline.passed()) return false;
      Advance(stepMs);
      std::this_thread::yield();
    }
    return true;
  }

  // The server's log and the reports, for a failure's message.
  std::string Dump() {
    std::string out;
    for (const std::string& line : server->GetLog().GetLines()) out += line + "\n";
    for (const auto& report : telemetry.reports)
      out += "report " + report.operation + " " + report.error + " " + report.details + "\n";
    return out;
  }

  // Runs updates until the condition holds; the clock moves `stepMs` in
  // each, except while the connection waits for its link or a request, so
  // that no virtual time passes while real bytes travel.
  bool PumpWithTime(const std::function<bool()>& condition, std::int64_t stepMs = 10) {
    return PumpWithTime(*connection, nullptr, condition, stepMs);
  }
  // The same for `link`, the clock standing also while a transaction of
  // `transactions` has gone to the server and awaits its reply.
  bool PumpWithTime(const GameServerConnection& link,
                    const PlatformLib::GameServerTransactionManager* transactions,
                    const std::function<bool()>& condition, std::int64_t stepMs = 10) {
    const JyTest::RealDeadline deadline;
    while (!condition()) {
      if (deadline.passed()) return false;
      const bool awaited =
          link.IsWaiting() || (transactions != nullptr && transactions->GetTransactionCount() > 0);
      Advance(awaited ? 0 : stepMs);
      std::this_thread::yield();
    }
    return true;
  }

  bool InState(eInternalConnectionState state) const { return connection->GetInternalState() == state; }
  bool SignedIn() const { return connection->GetState() == eGameServerConnectionState::SignedIn; }

  // The 'U' requests the server decoded, in order ("5 0 1"): set-title-id,
  // register and sign-in, with keep-alives too when asked.
  std::string Requests(bool withKeepAlive = false) {
    std::string out;
    for (const std::string& line : server->GetLog().GetLines()) {
      const std::size_t at = line.find("] U ");
      if (at == std::string::npos) continue;
      const std::string type = line.substr(at + 4, 1);
      if (type != "0" && type != "1" && type != "5" && !(type == "2" && withKeepAlive)) continue;
      out += (out.empty() ? "" : " ") + type;
    }
    return out;
  }

  WiredNetwork network;
  RecordingTelemetry telemetry;
  Recorder recorder;
  PlatformLib::EventHandler<void(eGameServerConnectionState)> stateHandler;
  PlatformLib::EventHandler<void(int)> errorHandler;
  std::atomic<double> serverNow{0.0};
  std::unique_ptr<LocalServer::Server> server;
  LocalServer::UserChannel* users = nullptr;
  PPtr<GameServerConnection> connection;
};

}  // namespace GameServerTest
