// The local game server's channel handlers under arbitrary messages, as a
// client's connection would bring them: user management 'U', transactions
// 'T' (with the profile, scoreboard and timer services), the clock 'D' and
// telemetry 'M'. The input is a run of messages, each a 2-byte length and
// its bytes (the channel letter first), over two sessions; every reply a
// handler gives must be a whole message on a channel the client knows.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/support/FuzzCheck.h"
#include "tools/localserver/ProfileService.h"
#include "tools/localserver/ScoreboardService.h"
#include "tools/localserver/Server.h"
#include "tools/localserver/TelemetryChannel.h"
#include "tools/localserver/TimeService.h"
#include "tools/localserver/TransactionChannel.h"
#include "tools/localserver/UserChannel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  LocalServer::ServerOptions options;
  options.tls = false;
  options.clock = [] { return 1000.0; };
  LocalServer::Server server(options);
  auto users = std::make_unique<LocalServer::UserChannel>(server);
  auto transactions = std::make_unique<LocalServer::TransactionChannel>(server);
  transactions->AddService(std::make_unique<LocalServer::ProfileService>(server, *users));
  transactions->AddService(std::make_unique<LocalServer::ScoreboardService>(server, *users));
  transactions->AddService(std::make_unique<LocalServer::TimerService>(server));
  std::map<char, std::unique_ptr<LocalServer::ChannelHandler>> handlers;
  handlers['U'] = std::move(users);
  handlers['T'] = std::move(transactions);
  handlers['D'] = std::make_unique<LocalServer::TimeChannel>(server, [] { return 1.7e9; });
  handlers['M'] = std::make_unique<LocalServer::TelemetryChannel>(server);
  LocalServer::Session sessions[2];
  sessions[0].id = 1;
  sessions[0].name = "[1] ";
  sessions[1].id = 2;
  sessions[1].name = "[2] ";
  std::size_t at = 0;
  int count = 0;
  while (size - at >= 3 && count++ < 256) {
    // The top bit of the length picks the session.
    const std::size_t word = (std::size_t{data[at]} << 8) | data[at + 1];
    LocalServer::Session& session = sessions[word >> 15];
    std::size_t length = word & 0x7FFF;
    at += 2;
    if (length > size - at) length = size - at;
    if (length == 0) continue;
    const std::string message(reinterpret_cast<const char*>(data + at), length);
    at += length;
    const auto handler = handlers.find(message[0]);
    if (handler == handlers.end()) continue;
    std::vector<std::string> replies;
    handler->second->OnMessage(session, message.substr(1), replies);
    for (const std::string& reply : replies) {
      FUZZ_CHECK(!reply.empty() && std::string("UDTEM").find(reply[0]) != std::string::npos);
    }
  }
  for (auto& [letter, handler] : handlers) {
    handler->OnClosed(sessions[0]);
    handler->OnClosed(sessions[1]);
  }
  return 0;
}
