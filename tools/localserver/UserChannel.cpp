/*
 * Handles the user channel 'U': registration, sign-in, title and device details, keep-alive,
 * sign-out and disconnect, with accounts kept in a ServerStore. Register and Signin each decide
 * first against a read view. Only when that shows a change is needed do they take a change view,
 * decide again there, and commit before replying. mSessions, under mLock, holds for each link the
 * signed-in user id and a name set through SetPendingName, which the next registration or sign-in
 * uses as the account name. The server's forced results, its scenario and AdmitSignIn can override
 * or refuse what the store decided.
 */
#include "tools/localserver/UserChannel.h"

#include <openssl/rand.h>

#include <algorithm>
#include <cstdint>

#include "tools/localserver/ServerLog.h"
#include "tools/localserver/Wire.h"

namespace LocalServer {

namespace {

// Readable text of a client's bytes for the log.
std::string Shown(const std::string& text) {
  for (unsigned char c : text) {
    // Any control byte, non-ASCII byte or double quote switches the whole text to hex, so the
    // quoted form never holds a quote or an unprintable byte.
    if (c < 0x20 || c > 0x7E || c == '"') return "0x" + HexText(text);
  }
  return "\"" + text + "\"";
}

std::string NewPassword() {
  unsigned char bytes[16];
  // 16 random bytes as hex text; an empty password is returned when the random source fails.
  if (RAND_bytes(bytes, sizeof bytes) != 1) return std::string();
  return HexText(std::string(reinterpret_cast<const char*>(bytes), sizeof bytes));
}

}  // namespace

UserChannel::UserChannel(Server& server) : mServer(server) {
  // If the store fails to open, mStoreError holds the reason, and the channel is still created.
  if (!mStore.Open(server.GetStateFolder(), server.GetDatabaseOptions(), server.GetLog(), mStoreError))
    server.GetLog().Add("accounts: " + mStoreError + "; every request is answered as failed");
}

bool UserChannel::FindAccount(const std::string& authID, Account& out, int authType) {
  // The Read object holds the store's read access for the scope of the lookup.
  ServerStore::Read read(mStore);
  return read.FindByAuthID(authType, authID, out);
}

std::size_t UserChannel::GetAccountCount() {
  ServerStore::Read read(mStore);
  return read.CountAccounts();
}

void UserChannel::OnClosed(const Session& session) {
  std::lock_guard<std::mutex> guard(mLock);
  mSessions.erase(session.id);
}

std::size_t UserChannel::GetSessionCount() {
  std::lock_guard<std::mutex> guard(mLock);
  return mSessions.size();
}

std::uint64_t UserChannel::GetSignedInUser(int session) {
  std::lock_guard<std::mutex> guard(mLock);
  auto found = mSessions.find(session);
  return found == mSessions.end() ? 0 : found->second.userID;
}

void UserChannel::SetPendingName(int session, const std::string& name) {
  std::lock_guard<std::mutex> guard(mLock);
  // operator[] creates the link's entry if it has none yet.
  mSessions[session].pendingName = name;
}

bool UserChannel::ChangeAccount(std::uint64_t userID, const std::function<bool(Account&)>& change) {
  ServerStore::Change transaction(mStore);
  Account account;
  // An unknown user id gives false. A change callback that returns false counts as success and
  // writes nothing.
  if (!transaction.FindByUserID(userID, account)) return false;
  if (!change(account)) return true;
  // The id is set back after the callback, so a change cannot move the record to another user.
  account.userID = userID;
  return transaction.UpdateAccount(account) && transaction.Commit();
}

bool UserChannel::OnMessage(Session& session, const std::string& payload, std::vector<std::string>& replies) {
  Reader in(payload);
  const int type = static_cast<int>(in.Uint(1));
  if (!in.ok()) {
    mServer.GetLog().Add(session.name + "U (no type)");
    return true;
  }
  switch (type) {
    case 0:
      Register(session, in, replies);
      return true;
    case 1:
      // Sign-in's own return value decides whether the link stays open.
      return Signin(session, in, replies);
    case 2:
      mServer.GetLog().Add(session.name + "U 2 keep-alive");
      return true;
    case 3: {
      mServer.GetLog().Add(session.name + "U 3 disconnect");
      std::lock_guard<std::mutex> guard(mLock);
      mSessions.erase(session.id);
      // Forgets the link's state and returns false, which closes the link.
      return false;
    }
    case 5:
      SetTitleID(session, in, replies);
      return true;
    case 6: {
      mServer.GetLog().Add(session.name + "U 6 sign-out");
      // Sign-out clears the user id but keeps the entry and any pending name, and it sends no
      // reply.
      session.signedIn = false;
      std::lock_guard<std::mutex> guard(mLock);
      mSessions[session.id].userID = 0;
      return true;
    }
    default:
      mServer.GetLog().Add(session.name + "U " + std::to_string(type) + " unknown, " +
                           std::to_string(in.Remaining()) + " bytes");
      return true;
  }
}

void UserChannel::SetTitleID(Session& session, Reader& in, std::vector<std::string>& replies) {
  const std::string title = in.Text(1);
  const int platform = static_cast<int>(in.Uint(1));
  const std::uint64_t device = in.Uint(8);
  const std::string language = in.Text(1);
  // The message must end right after the language, and a malformed one is answered with result 4.
  if (!in.ok() || in.Remaining() != 0) {
    mServer.GetLog().Add(session.name + "U 5 malformed");
    replies.push_back(Writer('U').Uint(4, 1).bytes);
    return;
  }
  const int forced = mServer.TakeForcedResult(5);
  // With nothing forced the result is 0. A forced result still comes with the scenario's
  // locations, seed and text.
  const int result = forced >= 0 ? forced : 0;
  mServer.GetLog().Add(session.name + "U 5 set-title-id title=" + Shown(title) +
                       " platform=" + std::to_string(platform) + " device=" + std::to_string(device) +
                       " language=" + Shown(language) + " -> " + std::to_string(result));
  const Scenario scenario = mServer.GetScenario();
  replies.push_back(Writer('U')
                        .Uint(static_cast<std::uint64_t>(result), 1)
                        .Text1L(scenario.location1)
                        .Text1L(scenario.location2)
                        .Uint(scenario.seed, 4)
                        .Text1L(scenario.text)
                        .bytes);
}

void UserChannel::Register(Session& session, Reader& in, std::vector<std::string>& replies) {
  const int constant = static_cast<int>(in.Uint(1));
  const std::string userName = in.Text(1);
  const std::string title = in.Text(1);
  const int authType = static_cast<int>(in.Uint(1));
  const std::string authID = in.Text(1);
  const std::string authPassword = in.Text(1);
  const std::string uniqueIDs = in.Text(2);
  const int platform = static_cast<int>(in.Uint(1));
  const int clientFlag = static_cast<int>(in.Uint(1));
  // The first byte must be 16, and nothing may follow the client flag.
  if (!in.ok() || in.Remaining() != 0 || constant != 16) {
    mServer.GetLog().Add(session.name + "U 0 malformed");
    replies.push_back(Writer('U').Uint(4, 1).bytes);
    return;
  }
  const std::string request = " auth-type=" + std::to_string(authType) + " auth-id=" + Shown(authID) +
                              " title=" + Shown(title) + " name=" + Shown(userName) +
                              " unique-ids=" + Shown(uniqueIDs) + " platform=" + std::to_string(platform) +
                              " client=" + std::to_string(clientFlag);
  const int forced = mServer.TakeForcedResult(0);
  // A forced failure code skips the store: no account is looked up or made, and the reply is that
  // code alone. A forced 0 or 64 goes on through the store and only replaces the result further
  // down.
  if (forced >= 0 && forced != 0 && forced != 64) {
    mServer.GetLog().Add(session.name + "U 0 register" + request + " -> " + std::to_string(forced) +
                         " (forced)");
    replies.push_back(Writer('U').Uint(static_cast<std::uint64_t>(forced), 1).bytes);
    return;
  }
  std::string pending;
  {
    std::lock_guard<std::mutex> guard(mLock);
    const auto found = mSessions.find(session.id);
    if (found != mSessions.end()) pending = found->second.pendingName;
  }
  // A pending name for the link takes priority over the name the client sent.
  const std::string name = pending.empty() ? userName : pending;
  const std::string who = session.name + "U 0 ";
  // Asking again for an account changes nothing: it is read, and the write
  // lock taken only to make an account or to give one its type.
  Account account;
  bool writes = false;
  int result = 0;
  {
    ServerStore::Read read(mStore);
    result = Registered(read, nullptr, authType, authID, authPassword, name, account, writes);
    if (!read.ok()) result = read.Failed(mServer.GetLog(), who);
  }
  if (writes && result != kSQLError) {
    ServerStore::Change change(mStore);
    // The read view has been released, so the store may have changed; Registered runs again and
    // acts on what the change view shows now.
    result = Registered(change, &change, authType, authID, authPassword, name, account, writes);
    // On file before the answer: a server killed after it keeps the
    // account.
    if (!change.ok() || (writes && !change.Commit())) result = change.Failed(mServer.GetLog(), who);
  }
  // Only an account that exists can be answered as one.
  const bool answered = result == 0 || result == 64;
  // A forced 0 or 64 replaces only a result that has an account. For example, a found account's 64
  // with a forced 0 gives 0.
  if (forced >= 0 && answered) result = forced;
  mServer.GetLog().Add(session.name + "U 0 register" + request + " -> " + std::to_string(result) +
                       (answered ? " user=" + std::to_string(account.userID) : std::string()));
  Writer reply('U');
  reply.Uint(static_cast<std::uint64_t>(result), 1);
  // A successful reply carries the user id and the account's server password, which sign-in later
  // compares.
  if (answered) reply.Uint(account.userID, 8).Text1L(account.password);
  replies.push_back(reply.bytes);
}

int UserChannel::Registered(ServerStore::View& view, ServerStore::Change* change, int authType,
                            const std::string& authID, const std::string& authPassword,
                            const std::string& name, Account& account, bool& writes) {
  writes = false;
  // When the auth id is found, a matching auth password gives 64 with the account, and any other
  // password gives 67.
  if (view.FindByAuthID(authType, authID, account)) {
    // The same device asking again gets its account back; anyone else
    // naming that auth id does not.
    const int result = account.authPassword == authPassword ? 64 : 67;
    // An account of an accounts file that told no type takes the type of
    // its first registration.
    if (result == 64 && account.authType != authType) {
      writes = true;
      account.authType = authType;
      if (change != nullptr && !change->UpdateAccount(account)) return kSQLError;
    }
    return result;
  }
  // A platform player whose id an account linked signs in to that account:
  // the platform vouches for its players, as it does when it registers a
  // new one.
  if (authType != kDeviceAuthType &&
      view.FindByLinkedCommon(authType, ServerStore::CommonUniqueID(authID), account))
    return 64;
  // When no user id is left to give, the answer is kLimitReached, or kSQLError if the view failed.
  if (!view.HasUserIDLeft()) return view.ok() ? kLimitReached : kSQLError;
  writes = true;
  // With only a read view, this reports that an account must be made; the change view then makes
  // it.
  if (change == nullptr) return 0;
  account = Account();
  account.password = NewPassword();
  account.authPassword = authPassword;
  account.authType = authType;
  account.authID = authID;
  account.name = name;
  // The name below and the reply both use account.userID as it stands after InsertAccount.
  if (!change->InsertAccount(account)) return kSQLError;
  // The default name needs the id the database gives.
  if (!name.empty()) return 0;
  // An empty name becomes Guest followed by the id, for example Guest42 for user 42.
  account.name = "Guest" + std::to_string(account.userID);
  return change->UpdateAccount(account) ? 0 : kSQLError;
}

bool UserChannel::Signin(Session& session, Reader& in, std::vector<std::string>& replies) {
  const int constant = static_cast<int>(in.Uint(1));
  const int metricVersion = static_cast<int>(in.Uint(2));
  const std::string title = in.Text(1);
  const std::string titleVersion = in.Text(1);
  const std::uint64_t userID = in.Uint(8);
  const std::string password = in.Text(1);
  const std::string userName = in.Text(1);
  const std::string authID = in.Text(1);
  const std::uint64_t device = in.Uint(8);
  const int platform = static_cast<int>(in.Uint(1));
  const std::string language = in.Text(1);
  const int signinAuthType = static_cast<int>(in.Uint(1));
  const int clientFlag = static_cast<int>(in.Uint(1));
  const int forceEnabled = static_cast<int>(in.Uint(1));
  // Uses the same framing checks as registration.
  if (!in.ok() || in.Remaining() != 0 || constant != 16) {
    mServer.GetLog().Add(session.name + "U 1 malformed");
    replies.push_back(Writer('U').Uint(4, 1).bytes);
    return true;
  }
  const std::string request = " user=" + std::to_string(userID) + " auth-id=" + Shown(authID) +
                              " auth-type=" + std::to_string(signinAuthType) + " title=" + Shown(title) +
                              " version=" + Shown(titleVersion) + " metric=" + std::to_string(metricVersion) +
                              " device=" + std::to_string(device) + " platform=" + std::to_string(platform) +
                              " language=" + Shown(language) + " client=" + std::to_string(clientFlag) +
                              " force=" + std::to_string(forceEnabled);
  std::string pending;
  {
    std::lock_guard<std::mutex> guard(mLock);
    const auto found = mSessions.find(session.id);
    if (found != mSessions.end()) pending = found->second.pendingName;
  }
  std::string name = userName;
  bool disableNow = false;
  const std::vector<std::uint64_t> listed = mServer.GetScenario().disabledUsers;
  // A listed user is disabled by the scenario only once per server run. mDisabledByScenario
  // records the user after a commit, so a user later re-enabled by force stays enabled.
  if (std::find(listed.begin(), listed.end(), userID) != listed.end()) {
    std::lock_guard<std::mutex> guard(mLock);
    disableNow = mDisabledByScenario.count(userID) == 0;
  }
  // What the sign-in answers, from the view; with a change, what it changes
  // of the account is written. `writes` tells that it changes something.
  const auto signIn = [&](ServerStore::View& view, ServerStore::Change* change, bool& writes) {
    writes = false;
    Account account;
    // Gives 66 for an unknown user id and 67 for a wrong password.
    if (!view.FindByUserID(userID, account)) return view.ok() ? 66 : kSQLError;
    if (account.password != password) return 67;
    int result = 0;
    if (disableNow) {
      account.disabled = true;
      writes = true;
    }
    if (account.disabled) {
      // Deleted data: back only when the client forces it.
      if (forceEnabled == 0) {
        result = 70;
      } else {
        account.disabled = false;
        writes = true;
      }
    }
    if (result == 0 && !pending.empty() && account.name != pending) {
      account.name = pending;
      writes = true;
    }
    // name is captured by reference, so the reply carries the stored name, or the pending one,
    // instead of the name the client sent.
    if (result == 0) name = account.name;
    if (writes && change != nullptr && !change->UpdateAccount(account)) return kSQLError;
    return result;
  };
  // Most sign-ins change nothing: they read, beside any change, and only
  // one that changes the account waits for the write lock.
  const std::string who = session.name + "U 1 ";
  bool writes = false;
  int result = 0;
  {
    ServerStore::Read read(mStore);
    result = signIn(read, nullptr, writes);
    if (!read.ok()) result = read.Failed(mServer.GetLog(), who);
  }
  // As in registration, the change view decides again because the read view has been released.
  if (writes && result != kSQLError) {
    ServerStore::Change change(mStore);
    result = signIn(change, &change, writes);
    if (!change.ok() || (writes && !change.Commit())) {
      result = change.Failed(mServer.GetLog(), who);
    } else if (disableNow) {
      std::lock_guard<std::mutex> guard(mLock);
      mDisabledByScenario.insert(userID);
    }
  }
  const int forced = mServer.TakeForcedResult(1);
  // A forced result replaces the store's answer even after a write has been committed.
  if (forced >= 0) result = forced;
  // The server's limits may still refuse it, or close other links for it.
  std::vector<int> closed;
  // AdmitSignIn may refuse the sign-in, or list other links it closes to make room; those links
  // lose their user id below.
  if (result == 0) result = mServer.AdmitSignIn(session.id, userID, closed);
  // Only a real limit refusal closes this link; a forced kTooManyConnections leaves it open.
  const bool refused = forced < 0 && result == kTooManyConnections;
  {
    std::lock_guard<std::mutex> guard(mLock);
    SessionState& state = mSessions[session.id];
    // A failed sign-in also clears any user the link had signed in before. The pending name is
    // cleared only on success.
    state.userID = result == 0 ? userID : 0;
    if (result == 0) state.pendingName.clear();
    for (int old : closed) {
      auto found = mSessions.find(old);
      if (found != mSessions.end()) found->second.userID = 0;
    }
  }
  // session.signedIn also decides whether TransactionChannel::Answered forgets answered
  // transactions.
  session.signedIn = result == 0;
  mServer.GetLog().Add(session.name + "U 1 sign-in" + request + " -> " + std::to_string(result) +
                       (forced >= 0 ? " (forced)" : ""));
  Writer reply('U');
  reply.Uint(static_cast<std::uint64_t>(result), 1);
  // A successful reply adds the account name and a byte 1.
  if (result == 0) reply.Text1L(name).Uint(1, 1);
  replies.push_back(reply.bytes);
  // Refused for the limits: the link goes, as the client does on 69.
  return !refused;
}

}  // namespace LocalServer
