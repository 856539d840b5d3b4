#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "tools/localserver/Server.h"

// The local game server's user-management channel 'U': set-title-id (the
// scenario's location, seed and text), register (one account per auth id;
// asking again with the same auth password returns it as "already
// registered", 64, another password gets 67), sign-in (66 for an unknown
// user id, 67 for a wrong password), keep-alive, disconnect (closes the
// link) and sign-out. A scenario may force the result of each request. The
// accounts are kept in the state folder ("accounts", owner-only) when the
// server has one.

namespace LocalServer {

class UserChannel final : public ChannelHandler {
 public:
  explicit UserChannel(Server& server);

  char GetLetter() const override { return 'U'; }
  bool OnMessage(Session& session, const std::string& payload, std::vector<std::string>& replies) override;

  struct Account {
    std::uint64_t userID = 0;
    std::string password;      // issued by the server
    std::string authPassword;  // the platform credential given at registration
    std::string name;
  };
  // A copy of the account of an auth id; false when there is none.
  bool FindAccount(const std::string& authID, Account& out);
  std::size_t GetAccountCount();

 private:
  void SetTitleID(Session& session, class Reader& in, std::vector<std::string>& replies);
  void Register(Session& session, Reader& in, std::vector<std::string>& replies);
  void Signin(Session& session, Reader& in, std::vector<std::string>& replies);
  void LoadAccounts();
  void SaveAccounts();

  Server& mServer;
  std::mutex mLock;
  std::map<std::string, Account> mAccounts;  // by auth id
  std::uint64_t mNextUserID = 1;
};

}  // namespace LocalServer
