// The accounts file of earlier servers as a crash, a full disk or a hand may
// leave it, brought over into the server's database: the line reader takes
// any bytes without fault and keeps ids in range and linked ids within the
// bounds; the import brings over exactly the accounts a plain model of the
// file's rules (a map of the lines read so far) gives, in their order and
// with their fields; the file is moved aside, a restart finds the same
// accounts, and a registration after it gets a new id, the account the
// file held (64, 67) or, with no id left, 30.

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/support/FuzzCheck.h"
#include "tools/localserver/AccountsImport.h"
#include "tools/localserver/Server.h"
#include "tools/localserver/ServerStore.h"
#include "tools/localserver/UserChannel.h"
#include "tools/localserver/Wire.h"

namespace {

using LocalServer::Account;
using LocalServer::ServerStore;

// In memory where the machine has it: every input opens the database twice.
const std::string& StateFolder() {
  static const std::string folder = [] {
    struct stat info {};
    std::string name = ::stat("/dev/shm", &info) == 0 && S_ISDIR(info.st_mode) ? "/dev/shm" : "/tmp";
    name += "/pinball-fuzz-accounts-XXXXXX";
    const char* made = ::mkdtemp(name.data());
    return std::string(made != nullptr ? made : "/tmp/pinball-fuzz-accounts");
  }();
  return folder;
}

void CheckLine(const LocalServer::AccountsLine& line) {
  if (!line.isAccount) {
    FUZZ_CHECK(!line.why.empty());
    return;
  }
  const Account& account = line.account;
  FUZZ_CHECK(account.userID >= 1 && account.userID <= ServerStore::kMaxUserID);
  FUZZ_CHECK(account.authID.size() <= 255 && account.password.size() <= 255);
  FUZZ_CHECK(account.authPassword.size() <= 255 && account.name.size() <= 255);
  FUZZ_CHECK(account.authType >= -1 && account.authType <= 255);
  FUZZ_CHECK(account.linked.size() <= ServerStore::kMaxLinkedIDs);
  for (const auto& [type, id] : account.linked) {
    FUZZ_CHECK(type >= 0 && type <= 255);
    FUZZ_CHECK(id.size() <= ServerStore::kMaxLinkedIDBytes && id.find('\n') == std::string::npos);
  }
}

// The file's rules over whole lines, with everything in memory: the
// accounts in the order their auth ids first appeared.
std::vector<Account> Model(std::string_view text) {
  std::vector<Account> accounts;
  std::map<std::string, std::size_t> byAuthID;
  std::map<std::uint64_t, std::string> owners;
  bool laterForm = false;
  for (std::size_t begin = 0, end; (end = text.find('\n', begin)) != std::string_view::npos;
       begin = end + 1) {
    if (end - begin > LocalServer::kMaxAccountsLineBytes) continue;
    const LocalServer::AccountsLine line =
        LocalServer::ReadAccountsLine(text.substr(begin, end - begin), laterForm);
    CheckLine(line);
    laterForm = laterForm || line.laterForm;
    if (!line.isAccount) continue;
    const Account& account = line.account;
    const auto owner = owners.find(account.userID);
    if (owner != owners.end() && owner->second != account.authID) continue;
    const auto known = byAuthID.find(account.authID);
    if (known != byAuthID.end()) {
      owners.erase(accounts[known->second].userID);
      accounts[known->second] = account;
    } else {
      byAuthID[account.authID] = accounts.size();
      accounts.push_back(account);
    }
    owners[account.userID] = account.authID;
  }
  return accounts;
}

// The store holds each account of the model as it is there; a platform id
// names the account whose own id it is, else the first in the model's
// order that linked it.
void CheckStored(LocalServer::UserChannel& users, const std::vector<Account>& model, bool holders) {
  ServerStore::Read read(users.GetStore());
  for (std::size_t i = 0; holders && i < model.size(); ++i) {
    for (const auto& [type, id] : model[i].linked) {
      std::uint64_t expected = model[i].userID;
      for (std::size_t j = 0; j < i; ++j)
        for (const auto& link : model[j].linked)
          if (link.first == type && link.second == id && expected == model[i].userID)
            expected = model[j].userID;
      for (const Account& own : model)
        if (own.authType == type && own.authID == id) expected = own.userID;
      Account holder;
      FUZZ_CHECK(read.FindByUniqueID(type, id, holder) && holder.userID == expected);
    }
  }
  for (const Account& expected : model) {
    Account stored;
    FUZZ_CHECK(read.FindByUserID(expected.userID, stored));
    FUZZ_CHECK(stored.authID == expected.authID && stored.authType == expected.authType);
    FUZZ_CHECK(stored.password == expected.password && stored.authPassword == expected.authPassword);
    FUZZ_CHECK(stored.name == expected.name && stored.disabled == expected.disabled);
    FUZZ_CHECK(stored.linked == expected.linked);
  }
  FUZZ_CHECK(read.ok());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  // The whole input as one line, too.
  CheckLine(LocalServer::ReadAccountsLine(text, size % 2 == 1));
  std::vector<Account> model = Model(text);
  std::set<std::uint64_t> ids;
  std::set<std::string> authIDs;
  for (const Account& account : model)
    FUZZ_CHECK(ids.insert(account.userID).second && authIDs.insert(account.authID).second);
  // Whether the input holds the device the fuzzer registers: as a device's
  // account, or as one of no type, which a registration of any type takes.
  bool held = false;
  for (const Account& account : model)
    held = held || (account.authID == "fuzz-new-device" && (account.authType == 9 || account.authType == -1));

  const std::string folder = StateFolder();
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  {
    std::ofstream(folder + "/accounts", std::ios::binary)
        .write(text.data(), static_cast<std::streamsize>(size));
  }
  LocalServer::ServerOptions options;
  options.tls = false;
  options.stateFolder = folder;
  std::size_t count = 0;
  {
    LocalServer::Server server(options);
    LocalServer::UserChannel users(server);
    FUZZ_CHECK(users.GetStoreError().empty());
    count = users.GetAccountCount();
    FUZZ_CHECK(count == model.size());
    CheckStored(users, model, true);
    FUZZ_CHECK(!std::filesystem::exists(folder + "/accounts"));
    FUZZ_CHECK(std::filesystem::file_size(folder + "/accounts.imported") == size);
    LocalServer::Session session;
    session.id = 1;
    std::vector<std::string> replies;
    const std::string request = LocalServer::Writer('U')
                                    .Uint(0, 1)
                                    .Uint(16, 1)
                                    .Text1L("")
                                    .Text1L("TITLE")
                                    .Uint(9, 1)
                                    .Text1L("fuzz-new-device")
                                    .Text1L("")
                                    .Text2L("{}")
                                    .Uint(5, 1)
                                    .Uint(0, 1)
                                    .bytes.substr(1);
    users.OnMessage(session, request, replies);
    FUZZ_CHECK(replies.size() == 1 && replies[0].size() > 1);
    const int result = static_cast<unsigned char>(replies[0][1]);
    // A new account, the one of that auth id the input held (whose auth
    // password may differ), or none left.
    FUZZ_CHECK((result == 0 && !held) || ((result == 64 || result == 67) && held) ||
               (result == LocalServer::kLimitReached && !held && ids.count(ServerStore::kMaxUserID) != 0));
    if (result == 0) ++count;
    // The account of no type took the registration's.
    for (Account& account : model)
      if (result == 64 && account.authID == "fuzz-new-device") account.authType = 9;
  }
  LocalServer::Server server(options);
  LocalServer::UserChannel users(server);
  FUZZ_CHECK(users.GetStoreError().empty());
  FUZZ_CHECK(users.GetAccountCount() == count);
  CheckStored(users, model, false);
  FUZZ_CHECK(!std::filesystem::exists(folder + "/accounts.not-imported"));
  LocalServer::UserChannel::Account account;
  FUZZ_CHECK(users.FindAccount("fuzz-new-device", account) == (count > model.size() || held));
  return 0;
}
