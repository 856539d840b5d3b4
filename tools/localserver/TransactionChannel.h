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
// service added for it, if any (the profile service 'P'). A link holds at
// most kMaxOpenPerLink open transactions (the client runs a few at once);
// further starts are refused (accepted flag 0). A link not signed in never
// finishes its transactions, so each is forgotten once its request is
// answered.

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
  // Transactions started and not finished, over all connections, and of
  // one.
  std::size_t GetOpenTransactionCount();
  std::size_t GetOpenTransactionCount(int session);
  static constexpr std::size_t kMaxOpenPerLink = 64;
  // Added before the server starts; one per letter.
  void AddService(std::unique_ptr<TransactionService> service);

 private:
  bool Request(Session& session, class Reader& in, std::vector<std::string>& replies);
  // With mLock held.
  std::size_t CountOpen(int session) const;
  // The request of the transaction got its last answer.
  void Answered(const Session& session, std::uint64_t id);

  Server& mServer;
  std::mutex mLock;
  std::uint64_t mNextID = 1;
  std::map<std::pair<int, std::uint64_t>, std::uint64_t> mNonces;  // by session and id
  std::map<int, std::uint64_t> mRefusedStarts;                     // by session
  std::map<char, std::unique_ptr<TransactionService>> mServices;
};

}  // namespace LocalServer
