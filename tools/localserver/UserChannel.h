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

// The local game server's user-management channel 'U': set-title-id (the
// scenario's location, seed and text), register (one account per auth id;
// asking again with the same auth password returns it as "already
// registered", 64, another password gets 67; a platform player whose id
// an account has linked gets that account, 64), sign-in (66 for an unknown
// user id, 67 for a wrong password), keep-alive, disconnect (closes the
// link) and sign-out. A scenario may force the result of each request. The
// accounts are kept in the state folder ("accounts", owner-only) when the
// server has one. An account whose private data were deleted answers every
// sign-in with 70 (disabled) until one asks for it with its force flag set;
// the scenario's Accounts.Disabled disables an account so at its first
// sign-in in the server's run. An account is signed in on at most the
// server's maxSessionsPerAccount links: a further sign-in closes its oldest.
// The profile service reads and changes accounts through it.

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

  struct Account {
    std::uint64_t userID = 0;
    std::string password;      // issued by the server
    std::string authPassword;  // the platform credential given at registration
    std::string name;
    int authType = -1;
    std::string authID;
    // Deleted private data: sign-ins answer 70 until one forces it back.
    bool disabled = false;
    // Platform accounts linked to this one: (account type, unique id).
    std::vector<std::pair<int, std::string>> linked;
    std::string webToken;
    // The server-side profile's named values.
    std::map<std::string, std::string> values;
  };
  // A copy of the account of an auth id; false when there is none.
  bool FindAccount(const std::string& authID, Account& out);
  std::size_t GetAccountCount();

  // The user id the session signed in as; 0 when it has not.
  std::uint64_t GetSignedInUser(int session);
  // A name the session chose before signing in; taken by its next account.
  void SetPendingName(int session, const std::string& name);
  // Runs change on the account of the user id, or of the account type and
  // unique id (its own auth id, or one linked to it), under the lock, then
  // saves the accounts when change answers true. False when no account
  // matches.
  bool ChangeAccount(std::uint64_t userID, const std::function<bool(Account&)>& change);
  bool ChangeAccount(int type, const std::string& uniqueID, const std::function<bool(Account&)>& change);
  // A unique id's common form: {"Common":"<id>"} gives the id, any other
  // text is the id itself.
  static std::string CommonUniqueID(const std::string& text);
  // The account type of a device's own id (a guest); every other type is a
  // platform's.
  static constexpr int kDeviceAuthType = 9;

 private:
  void SetTitleID(Session& session, class Reader& in, std::vector<std::string>& replies);
  void Register(Session& session, Reader& in, std::vector<std::string>& replies);
  void Signin(Session& session, Reader& in, std::vector<std::string>& replies);
  void LoadAccounts();
  // With mLock held: the account's line appended to the file, or the file
  // written anew when that is due.
  void SaveAccount(const std::string& authID, const Account& account);
  // With mLock held: every account's line in a new file; false when it
  // could not be written.
  bool WriteAllAccounts();
  static std::string Record(const std::string& authID, const Account& account);
  // With mLock held: the sessions of the user beyond the per-account limit
  // once `newest` signed in, oldest first; they are signed out here.
  std::vector<int> TakeOldestSessions(std::uint64_t userID, int newest);

  Server& mServer;
  std::mutex mLock;
  std::map<std::string, Account> mAccounts;  // by auth id
  std::uint64_t mNextUserID = 1;
  // Lines in the accounts file, superseded ones too.
  std::size_t mRecords = 0;
  // The file is written anew no sooner than at this many lines.
  std::size_t mNextRewrite = 0;
  // The file ends in part of a line.
  bool mPartLine = false;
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
