#include "tools/localserver/UserChannel.h"

#include <fcntl.h>
#include <openssl/rand.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tools/localserver/ServerLog.h"
#include "tools/localserver/Wire.h"

namespace LocalServer {

namespace {

bool FromHex(const std::string& hex, std::string& out) {
  out.clear();
  if (hex.size() % 2 != 0) return false;
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int high = digit(hex[i]);
    const int low = digit(hex[i + 1]);
    if (high < 0 || low < 0) return false;
    out += static_cast<char>(high << 4 | low);
  }
  return true;
}

// Readable text of a client's bytes for the log.
std::string Shown(const std::string& text) {
  for (unsigned char c : text) {
    if (c < 0x20 || c > 0x7E || c == '"') return "0x" + HexText(text);
  }
  return "\"" + text + "\"";
}

std::string NewPassword() {
  unsigned char bytes[16];
  if (RAND_bytes(bytes, sizeof bytes) != 1) return std::string();
  return HexText(std::string(reinterpret_cast<const char*>(bytes), sizeof bytes));
}

}  // namespace

UserChannel::UserChannel(Server& server) : mServer(server) { LoadAccounts(); }

bool UserChannel::FindAccount(const std::string& authID, Account& out) {
  std::lock_guard<std::mutex> guard(mLock);
  auto found = mAccounts.find(authID);
  if (found == mAccounts.end()) return false;
  out = found->second;
  return true;
}

std::size_t UserChannel::GetAccountCount() {
  std::lock_guard<std::mutex> guard(mLock);
  return mAccounts.size();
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
  mSessions[session].pendingName = name;
}

bool UserChannel::ChangeAccount(std::uint64_t userID, const std::function<bool(Account&)>& change) {
  std::lock_guard<std::mutex> guard(mLock);
  auto found = std::find_if(mAccounts.begin(), mAccounts.end(),
                            [&](const auto& entry) { return entry.second.userID == userID; });
  if (userID == 0 || found == mAccounts.end()) return false;
  if (change(found->second)) SaveAccount(found->first, found->second);
  return true;
}

bool UserChannel::ChangeAccount(int type, const std::string& uniqueID,
                                const std::function<bool(Account&)>& change) {
  std::lock_guard<std::mutex> guard(mLock);
  auto owns = [&](const Account& account, const std::string& authID) {
    if (account.authType == type && authID == uniqueID) return true;
    return std::find(account.linked.begin(), account.linked.end(), std::make_pair(type, uniqueID)) !=
           account.linked.end();
  };
  auto found = std::find_if(mAccounts.begin(), mAccounts.end(),
                            [&](const auto& entry) { return owns(entry.second, entry.first); });
  if (found == mAccounts.end()) return false;
  if (change(found->second)) SaveAccount(found->first, found->second);
  return true;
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
      Signin(session, in, replies);
      return true;
    case 2:
      mServer.GetLog().Add(session.name + "U 2 keep-alive");
      return true;
    case 3: {
      mServer.GetLog().Add(session.name + "U 3 disconnect");
      std::lock_guard<std::mutex> guard(mLock);
      mSessions.erase(session.id);
      return false;
    }
    case 5:
      SetTitleID(session, in, replies);
      return true;
    case 6: {
      mServer.GetLog().Add(session.name + "U 6 sign-out");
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
  if (!in.ok() || in.Remaining() != 0) {
    mServer.GetLog().Add(session.name + "U 5 malformed");
    replies.push_back(Writer('U').Uint(4, 1).bytes);
    return;
  }
  const int forced = mServer.TakeForcedResult(5);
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

std::string UserChannel::CommonUniqueID(const std::string& text) {
  const std::string head = "{\"Common\":\"";
  const std::string tail = "\"}";
  if (text.size() >= head.size() + tail.size() && text.compare(0, head.size(), head) == 0 &&
      text.compare(text.size() - tail.size(), tail.size(), tail) == 0)
    return text.substr(head.size(), text.size() - head.size() - tail.size());
  return text;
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
  if (forced >= 0 && forced != 0 && forced != 64) {
    mServer.GetLog().Add(session.name + "U 0 register" + request + " -> " + std::to_string(forced) +
                         " (forced)");
    replies.push_back(Writer('U').Uint(static_cast<std::uint64_t>(forced), 1).bytes);
    return;
  }
  int result;
  Account account;
  {
    std::lock_guard<std::mutex> guard(mLock);
    auto found = mAccounts.find(authID);
    // A platform player whose id an account linked signs in to that
    // account: the platform vouches for its players, as it does when it
    // registers a new one.
    auto linked = mAccounts.end();
    if (found == mAccounts.end() && authType != kDeviceAuthType) {
      const std::string common = CommonUniqueID(authID);
      linked = std::find_if(mAccounts.begin(), mAccounts.end(), [&](const auto& entry) {
        return std::any_of(entry.second.linked.begin(), entry.second.linked.end(), [&](const auto& link) {
          return link.first == authType && CommonUniqueID(link.second) == common;
        });
      });
    }
    if (found != mAccounts.end()) {
      // The same device asking again gets its account back; anyone else
      // naming that auth id does not.
      result = found->second.authPassword == authPassword ? 64 : 67;
      account = found->second;
    } else if (authType != kDeviceAuthType && linked != mAccounts.end()) {
      result = 64;
      account = linked->second;
    } else {
      account.userID = mNextUserID++;
      account.password = NewPassword();
      account.authPassword = authPassword;
      account.authType = authType;
      account.authID = authID;
      const std::string& pending = mSessions[session.id].pendingName;
      const std::string& chosen = pending.empty() ? userName : pending;
      account.name = chosen.empty() ? "Guest" + std::to_string(account.userID) : chosen;
      mAccounts[authID] = account;
      // On file before the answer: a server killed after it keeps the account.
      SaveAccount(authID, account);
      result = 0;
    }
  }
  if (forced >= 0 && result != 67) result = forced;
  mServer.GetLog().Add(session.name + "U 0 register" + request + " -> " + std::to_string(result) +
                       (result != 67 ? " user=" + std::to_string(account.userID) : std::string()));
  Writer reply('U');
  reply.Uint(static_cast<std::uint64_t>(result), 1);
  if (result != 67) reply.Uint(account.userID, 8).Text1L(account.password);
  replies.push_back(reply.bytes);
}

void UserChannel::Signin(Session& session, Reader& in, std::vector<std::string>& replies) {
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
  if (!in.ok() || in.Remaining() != 0 || constant != 16) {
    mServer.GetLog().Add(session.name + "U 1 malformed");
    replies.push_back(Writer('U').Uint(4, 1).bytes);
    return;
  }
  const std::string request = " user=" + std::to_string(userID) + " auth-id=" + Shown(authID) +
                              " auth-type=" + std::to_string(signinAuthType) + " title=" + Shown(title) +
                              " version=" + Shown(titleVersion) + " metric=" + std::to_string(metricVersion) +
                              " device=" + std::to_string(device) + " platform=" + std::to_string(platform) +
                              " language=" + Shown(language) + " client=" + std::to_string(clientFlag) +
                              " force=" + std::to_string(forceEnabled);
  int result = 66;
  std::string name = userName;
  bool enabled = false;
  bool disabledNow = false;
  const std::vector<std::uint64_t> listed = mServer.GetScenario().disabledUsers;
  {
    std::lock_guard<std::mutex> guard(mLock);
    for (auto& [authKey, account] : mAccounts) {
      if (account.userID != userID) continue;
      result = account.password == password ? 0 : 67;
      if (result == 0 && std::find(listed.begin(), listed.end(), userID) != listed.end() &&
          mDisabledByScenario.insert(userID).second) {
        account.disabled = true;
        disabledNow = true;
      }
      if (result == 0 && account.disabled) {
        // Deleted data: back only when the client forces it.
        if (forceEnabled == 0) {
          result = 70;
        } else {
          account.disabled = false;
          enabled = true;
        }
      }
      if (result == 0) {
        std::string& pending = mSessions[session.id].pendingName;
        if (!pending.empty()) account.name = pending;
        pending.clear();
        name = account.name;
      }
      if (enabled || disabledNow) SaveAccount(authKey, account);
      break;
    }
  }
  const int forced = mServer.TakeForcedResult(1);
  if (forced >= 0) result = forced;
  std::vector<int> replaced;
  {
    std::lock_guard<std::mutex> guard(mLock);
    mSessions[session.id].userID = result == 0 ? userID : 0;
    if (result == 0) replaced = TakeOldestSessions(userID, session.id);
  }
  session.signedIn = result == 0;
  mServer.GetLog().Add(session.name + "U 1 sign-in" + request + " -> " + std::to_string(result) +
                       (forced >= 0 ? " (forced)" : ""));
  for (int old : replaced) {
    mServer.GetLog().Add(session.name + "U 1 closes [" + std::to_string(old) + "] of user " +
                         std::to_string(userID));
    mServer.CloseForNewerSession(old);
  }
  Writer reply('U');
  reply.Uint(static_cast<std::uint64_t>(result), 1);
  if (result == 0) reply.Text1L(name).Uint(1, 1);
  replies.push_back(reply.bytes);
}

std::vector<int> UserChannel::TakeOldestSessions(std::uint64_t userID, int newest) {
  std::vector<int> others;
  // Session ids grow with the order of accepting: the map's order is age.
  for (const auto& [id, state] : mSessions)
    if (id != newest && state.userID == userID) others.push_back(id);
  const std::size_t keep =
      static_cast<std::size_t>(std::max(mServer.GetLimits().maxSessionsPerAccount, 1) - 1);
  if (others.size() <= keep) return {};
  others.resize(others.size() - keep);
  for (int id : others) mSessions[id].userID = 0;
  return others;
}

// The accounts file: one line per account, "user-id auth-id password
// auth-password name auth-type disabled linked", each text in hexadecimal,
// linked as "type:id" lines; files without the last three fields load too.
// Each change appends the account's whole line, so a later line of an auth
// id stands for it; a line cut short by a kill (no newline) is passed over.
// The file is written anew without the lines that no longer count at start
// and when they outnumber the others.
std::string UserChannel::Record(const std::string& authID, const Account& account) {
  std::string linked;
  for (const auto& [type, uniqueID] : account.linked) linked += std::to_string(type) + ":" + uniqueID + "\n";
  return std::to_string(account.userID) + " " + HexText(authID) + " " + HexText(account.password) + " " +
         HexText(account.authPassword) + " " + HexText(account.name) + " " +
         HexText(std::to_string(account.authType)) + " " + HexText(account.disabled ? "1" : "0") + " " +
         HexText(linked) + "\n";
}

void UserChannel::LoadAccounts() {
  const std::string& folder = mServer.GetStateFolder();
  if (folder.empty()) return;
  std::ifstream file(folder + "/accounts", std::ios::binary);
  if (!file) return;
  std::ostringstream whole;
  whole << file.rdbuf();
  const std::string text = whole.str();
  std::size_t lines = 0;
  std::size_t begin = 0;
  // Only whole lines: a last one without its newline was cut short.
  for (std::size_t end; (end = text.find('\n', begin)) != std::string::npos; begin = end + 1) {
    ++lines;
    const std::string line = text.substr(begin, end - begin);
    char id[32] = {};
    std::string fields[7];
    std::size_t at = line.find(' ');
    if (at == std::string::npos || at >= sizeof id) continue;
    line.copy(id, at);
    std::size_t start = at + 1;
    bool good = true;
    int read = 0;
    // Every field after the id, empty ones too.
    for (bool more = true; more && good; ++read) {
      const std::size_t stop = line.find(' ', start);
      more = stop != std::string::npos;
      good = read < 7 && FromHex(line.substr(start, more ? stop - start : std::string::npos), fields[read]);
      start = more ? stop + 1 : line.size();
    }
    good = good && (read == 4 || read == 7);
    char* stop = nullptr;
    const unsigned long long userID = std::strtoull(id, &stop, 10);
    // The largest id would leave no next one.
    if (!good || stop == id || *stop != '\0' || userID == 0 || userID == UINT64_MAX) continue;
    Account account;
    account.userID = userID;
    account.password = fields[1];
    account.authPassword = fields[2];
    account.name = fields[3];
    account.authID = fields[0];
    if (read == 7) {
      account.authType = std::atoi(fields[4].c_str());
      account.disabled = fields[5] == "1";
      std::size_t from = 0;
      while (from < fields[6].size()) {
        std::size_t close = fields[6].find('\n', from);
        if (close == std::string::npos) close = fields[6].size();
        const std::string entry = fields[6].substr(from, close - from);
        const std::size_t colon = entry.find(':');
        if (colon != std::string::npos)
          account.linked.emplace_back(std::atoi(entry.substr(0, colon).c_str()), entry.substr(colon + 1));
        from = close + 1;
      }
    }
    mAccounts[fields[0]] = account;
    if (userID >= mNextUserID) mNextUserID = userID + 1;
  }
  mRecords = lines;
  if (begin < text.size() || lines != mAccounts.size()) {
    if (begin < text.size())
      mServer.GetLog().Add("accounts: passed over a last line cut short (" +
                           std::to_string(text.size() - begin) + " bytes)");
    // Kept as it is, the cut line would take the next one appended.
    mPartLine = !WriteAllAccounts() && begin < text.size();
  }
}

void UserChannel::SaveAccount(const std::string& authID, const Account& account) {
  const std::string& folder = mServer.GetStateFolder();
  if (folder.empty()) return;
  // Lines no longer counted outnumber the accounts: the file anew (tried
  // again only after as many more lines when it cannot be written).
  if (mRecords >= mNextRewrite && mRecords >= 2 * mAccounts.size() + 1024 && WriteAllAccounts()) return;
  // The passwords are secrets: owner-only. Once write returns the kernel
  // holds the line, so a killed server keeps the account it answered. After
  // a line that went out in part a newline parts it from this one.
  std::string line(mPartLine ? 1 : 0, '\n');
  line += Record(authID, account);
  const std::string path = folder + "/accounts";
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  const ssize_t written = fd != -1 ? ::write(fd, line.data(), line.size()) : -1;
  if (fd != -1) ::close(fd);
  mPartLine = written > 0 && written != static_cast<ssize_t>(line.size());
  if (written != static_cast<ssize_t>(line.size()))
    mServer.GetLog().Add("accounts: cannot append to " + path);
  ++mRecords;
}

bool UserChannel::WriteAllAccounts() {
  const std::string& folder = mServer.GetStateFolder();
  if (folder.empty()) return false;
  std::string text;
  for (const auto& [authID, account] : mAccounts) text += Record(authID, account);
  // Replaced whole, the new file on disk before it takes the name.
  const std::string path = folder + "/accounts";
  const std::string temporary = path + ".tmp";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  bool written = fd != -1 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  written = written && ::fsync(fd) == 0;
  if (fd != -1) ::close(fd);
  if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
    ::unlink(temporary.c_str());
    mServer.GetLog().Add("accounts: cannot write " + path);
    mNextRewrite = 2 * mRecords + 1024;
    return false;
  }
  mPartLine = false;
  mRecords = mAccounts.size();
  return true;
}

}  // namespace LocalServer
