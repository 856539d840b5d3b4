#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "tools/localserver/Server.h"

// The local game server's transaction channel 'T': grants identities (id
// and nonce) to start messages, acknowledges upload chunks, answers requests
// to a service as the scenario's script for that service letter says, and
// logs every finish message. A request whose nonce does not match its id
// gets result 9. A service letter the scenario does not script goes to the
// service added for it, if any (the profile service 'P').

namespace LocalServer {

// One service on 'T': answers a request's payload with a result code and a
// reply payload.
class TransactionService {
 public:
  virtual ~TransactionService() = default;
  virtual char GetLetter() const = 0;
  virtual int Answer(Session& session, const std::string& request, std::string& reply) = 0;
};

class TransactionChannel final : public ChannelHandler {
 public:
  explicit TransactionChannel(Server& server);

  char GetLetter() const override { return 'T'; }
  bool OnMessage(Session& session, const std::string& payload, std::vector<std::string>& replies) override;
  void OnClosed(const Session& session) override;
  // Transactions started and not finished, over all connections.
  std::size_t GetOpenTransactionCount();
  // Added before the server starts; one per letter.
  void AddService(std::unique_ptr<TransactionService> service);

 private:
  bool Request(Session& session, class Reader& in, std::vector<std::string>& replies);

  Server& mServer;
  std::mutex mLock;
  std::uint64_t mNextID = 1;
  std::map<std::pair<int, std::uint64_t>, std::uint64_t> mNonces;  // by session and id
  std::map<char, std::unique_ptr<TransactionService>> mServices;
};

}  // namespace LocalServer
