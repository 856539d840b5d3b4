#include "tools/localserver/AccountsImport.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "tools/localserver/ServerLog.h"

namespace LocalServer {

namespace {

// No field the server wrote was longer: every text came in with a one-byte
// length.
constexpr std::size_t kMaxFieldBytes = 255;

bool FromHex(const std::string& hex, std::size_t begin, std::size_t end, std::string& out) {
  out.clear();
  if ((end - begin) % 2 != 0) return false;
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  for (std::size_t i = begin; i < end; i += 2) {
    const int high = digit(hex[i]);
    const int low = digit(hex[i + 1]);
    if (high < 0 || low < 0) return false;
    out += static_cast<char>(high << 4 | low);
  }
  return true;
}

// Decimal digits only (no sign, no space), at most `high`.
bool Whole(const std::string& text, std::uint64_t high, std::uint64_t& out) {
  if (text.empty() || text.size() > 19) return false;
  out = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    out = out * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return out <= high;
}

bool Exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

}  // namespace

AccountsFileContents ReadAccountsFile(const std::string& text) {
  AccountsFileContents contents;
  std::map<std::string, std::size_t> byAuthID;  // index into contents.accounts
  std::map<std::uint64_t, std::string> owners;  // user id -> the auth id that has it
  bool laterForm = false;
  const auto passOver = [&contents](std::size_t line, const std::string& why) {
    ++contents.passedOver;
    if (contents.reasons.size() < AccountsFileContents::kShownReasons)
      contents.reasons.push_back("line " + std::to_string(line) + " passed over: " + why);
  };
  std::size_t begin = 0;
  for (std::size_t end; (end = text.find('\n', begin)) != std::string::npos; begin = end + 1) {
    const std::size_t number = ++contents.lines;
    // The fields between the spaces: the id, then four or seven in hex.
    std::vector<std::pair<std::size_t, std::size_t>> fields;
    for (std::size_t at = begin; fields.size() <= 8;) {
      const std::size_t stop =
          static_cast<std::size_t>(std::find(text.begin() + static_cast<std::ptrdiff_t>(at),
                                             text.begin() + static_cast<std::ptrdiff_t>(end), ' ') -
                                   text.begin());
      fields.emplace_back(at, stop);
      if (stop == end) break;
      at = stop + 1;
    }
    if (fields.size() != 5 && fields.size() != 8) {
      passOver(number, "not a line of either form");
      continue;
    }
    if (fields.size() == 5 && laterForm) {
      passOver(number, "what is left of a line cut short");
      continue;
    }
    std::uint64_t userID = 0;
    if (!Whole(text.substr(fields[0].first, fields[0].second - fields[0].first), ServerStore::kMaxUserID,
               userID) ||
        userID == 0) {
      passOver(number, "the user id is not a number from 1 to 2^63-1");
      continue;
    }
    std::string decoded[7];
    bool good = true;
    for (std::size_t i = 1; i < fields.size() && good; ++i)
      good = FromHex(text, fields[i].first, fields[i].second, decoded[i - 1]) &&
             (i == 7 || decoded[i - 1].size() <= kMaxFieldBytes);
    if (!good) {
      passOver(number, "a field is not hexadecimal of its size");
      continue;
    }
    Account account;
    account.userID = userID;
    account.authID = decoded[0];
    account.password = decoded[1];
    account.authPassword = decoded[2];
    account.name = decoded[3];
    if (fields.size() == 8) {
      laterForm = true;
      std::uint64_t type = 0;
      const bool typed = decoded[4] == "-1" || Whole(decoded[4], 255, type);
      account.authType = decoded[4] == "-1" ? -1 : static_cast<int>(type);
      const std::string& linked = decoded[6];
      if (!typed || (decoded[5] != "0" && decoded[5] != "1") || (!linked.empty() && linked.back() != '\n')) {
        passOver(number, "a field is not of its kind");
        continue;
      }
      account.disabled = decoded[5] == "1";
      // Each entry "type:id\n"; the field ends with a newline (above).
      for (std::size_t from = 0; from < linked.size() && good;) {
        const std::size_t close = linked.find('\n', from);
        const std::size_t colon = linked.find(':', from);
        std::uint64_t linkType = 0;
        good = colon < close && Whole(linked.substr(from, colon - from), 255, linkType);
        if (!good) break;
        std::string id = linked.substr(colon + 1, close - colon - 1);
        if (account.linked.size() < ServerStore::kMaxLinkedIDs && id.size() <= ServerStore::kMaxLinkedIDBytes)
          account.linked.emplace_back(static_cast<int>(linkType), std::move(id));
        else
          ++contents.droppedLinks;
        from = close + 1;
      }
      if (!good) {
        passOver(number, "a linked id is not of its kind");
        continue;
      }
    }
    // One auth id per user id: a line that gives an id another auth id
    // has is damage.
    const auto owner = owners.find(userID);
    if (owner != owners.end() && owner->second != account.authID) {
      passOver(number, "its user id belongs to another account");
      continue;
    }
    const auto known = byAuthID.find(account.authID);
    if (known != byAuthID.end()) {
      // A later line of an auth id stands for it, its user id with it.
      owners.erase(contents.accounts[known->second].userID);
      contents.accounts[known->second] = account;
    } else {
      byAuthID[account.authID] = contents.accounts.size();
      contents.accounts.push_back(account);
    }
    owners[userID] = account.authID;
  }
  if (begin < text.size()) passOver(contents.lines + 1, "the last line was cut short");
  return contents;
}

bool ImportAccountsFile(ServerStore& store, const std::string& folder, ServerLog& log, std::string& error) {
  const std::string path = folder + "/accounts";
  const std::string aside = path + ".imported";
  bool imported = false;
  {
    ServerStore::Read read(store);
    Statement marker(read.GetDatabase(), "SELECT 1 FROM meta WHERE key = 'imported accounts file'");
    imported = marker.Step();
    if (!marker.ok()) {
      error = "cannot read the database: " + read.GetError();
      return false;
    }
  }
  if (!imported && Exists(path)) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream whole;
    whole << file.rdbuf();
    if (!file) {
      error = "cannot read " + path;
      return false;
    }
    const AccountsFileContents contents = ReadAccountsFile(whole.str());
    std::size_t added = 0, taken = 0;
    ServerStore::Change change(store);
    for (Account account : contents.accounts) {
      Account other;
      if (change.FindByUserID(account.userID, other) ||
          change.FindByAuthID(account.authType, account.authID, other)) {
        ++taken;
        continue;
      }
      if (!change.InsertAccount(account)) break;
      ++added;
    }
    Statement(change.GetDatabase(), "INSERT INTO meta(key, value) VALUES('imported accounts file', '1')")
        .Run();
    if (!change.Commit()) {
      error = "cannot bring " + path + " into the database: " + change.GetError();
      return false;
    }
    log.Add("accounts: brought " + std::to_string(added) + " accounts over from " + path + " (" +
            std::to_string(contents.lines) + " lines, " + std::to_string(contents.passedOver) +
            " passed over, " + std::to_string(taken) + " with a user id already taken, " +
            std::to_string(contents.droppedLinks) + " linked ids past the bounds)");
    for (const std::string& reason : contents.reasons) log.Add("accounts: " + reason);
    imported = true;
  }
  // Aside once it is in: the next start does not bring it over again.
  if (imported && Exists(path)) {
    // It holds the passwords too.
    if (std::rename(path.c_str(), aside.c_str()) != 0 || ::chmod(aside.c_str(), 0600) != 0)
      log.Add("accounts: cannot move " + path + " aside to " + aside + " (owner-only)");
  }
  return true;
}

}  // namespace LocalServer
