#pragma once

// A plain local server on the virtual clock with the user channel and the
// scoreboard service, for the tests of scores on the game server.

#include <functional>
#include <memory>
#include <string>

#include "tools/localserver/ScoreboardService.h"
#include "tools/localserver/Server.h"
#include "tools/localserver/TransactionChannel.h"
#include "tools/localserver/UserChannel.h"

namespace GameServerTest {

struct ScoreboardLoopback {
  std::unique_ptr<LocalServer::Server> server;
  LocalServer::UserChannel* users = nullptr;
  LocalServer::ScoreboardService* boards = nullptr;
};

// Null server (and the reason in error) when it cannot listen.
inline ScoreboardLoopback StartScoreboardServer(const std::function<double()>& clock, std::string& error) {
  ScoreboardLoopback out;
  LocalServer::ServerOptions options;
  options.tls = false;
  options.clock = clock;
  out.server = std::make_unique<LocalServer::Server>(options);
  auto channel = std::make_unique<LocalServer::UserChannel>(*out.server);
  out.users = channel.get();
  auto transactions = std::make_unique<LocalServer::TransactionChannel>(*out.server);
  auto service = std::make_unique<LocalServer::ScoreboardService>(*out.server, *out.users);
  out.boards = service.get();
  transactions->AddService(std::move(service));
  out.server->AddHandler(std::move(channel));
  out.server->AddHandler(std::move(transactions));
  if (!out.server->Start(error)) out.server.reset();
  return out;
}

}  // namespace GameServerTest
