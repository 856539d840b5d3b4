#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tools/localserver/Server.h"
#include "tools/localserver/ServerStore.h"

// The local game server's user-management channel 'U': set-title-id (the
// scenario's location, seed and text), register (one account per auth type
// and id; asking again with the same auth password returns it as "already
// registered", 64, another password gets 67; a platform player whose id
// an account has linked gets that account, 64), sign-in (66 for an unknown
// user id, 67 for a wrong password), keep-alive, disconnect (closes the
// link) and sign-out. A scenario may force the result of each request. The
// accounts live in the server's store (ServerStore), each change committed
// before its answer: one that cannot be committed answers 6 (SQLError), a
// registration when no user id is left 30 (LimitReached). An account whose
// private data were deleted answers every sign-in with 70 (disabled) until
// one asks for it with its force flag set; the scenario's Accounts.Disabled
// disables an account so at its first sign-in in the server's run. The
// server's limits may refuse a sign-in with 69 (Server::AdmitSignIn). The
// profile and scoreboard services reach the store through it.

namespace LocalServer {

class UserChannel final : public ChannelHandler {
 public:
  explicit UserChannel(Server& server);

  char GetLetter() const override { return 'U'; }
  bool OnMessage(Session& session, const std::string& payload, std::vector<std::string>& replies) override;
  // A closed connection is signed out and forgotten.
  void OnClosed(const Session& session) override;
  // Connections the channel keeps state for.
  std::size_t GetSessionCount();

  using Account = LocalServer::Account;
  // A copy of the account of an auth id (a device's unless another type is
  // named); false when there is none.
  bool FindAccount(const std::string& authID, Account& out, int authType = kDeviceAuthType);
  std::size_t GetAccountCount();

  // The user id the session signed in as; 0 when it has not.
  std::uint64_t GetSignedInUser(int session);
  // A name the session chose before signing in; taken by its next account.
  void SetPendingName(int session, const std::string& name);
  // Runs change on the account of the user id under the store's lock, then
  // commits the account when change answers true. False when no account
  // matches or the change could not be committed.
  bool ChangeAccount(std::uint64_t userID, const std::function<bool(Account&)>& change);
  // The account type of a device's own id (a guest); every other type is a
  // platform's.
  static constexpr int kDeviceAuthType = 9;
  ServerStore& GetStore() { return mStore; }
  // Why the store could not be opened; empty when it was.
  const std::string& GetStoreError() const { return mStoreError; }

 private:
  void SetTitleID(Session& session, class Reader& in, std::vector<std::string>& replies);
  void Register(Session& session, Reader& in, std::vector<std::string>& replies);
  // What a registration answers from the view (64, 67, 30, or 0 for a new
  // account), the account in `account`; `writes` tells that it makes or
  // changes one, which only a change writes. 6 when the store failed.
  int Registered(ServerStore::View& view, ServerStore::Change* change, int authType,
                 const std::string& authID, const std::string& authPassword, const std::string& name,
                 Account& account, bool& writes);
  // False when the link is to close after the reply.
  bool Signin(Session& session, Reader& in, std::vector<std::string>& replies);
  Server& mServer;
  ServerStore mStore;
  std::string mStoreError;
  // Guards the sessions and the scenario's disabled accounts; taken after
  // the store's lock, never before it.
  std::mutex mLock;
  struct SessionState {
    std::uint64_t userID = 0;
    std::string pendingName;
  };
  std::map<int, SessionState> mSessions;  // by session id
  // The scenario's disabled accounts already disabled in this run: a forced
  // sign-in enables one for good.
  std::set<std::uint64_t> mDisabledByScenario;
};

}  // namespace LocalServer
