// The accounts file of earlier servers as a crash, a full disk or a hand may
// leave it, brought over into the server's database: the reader and the
// store take it without fault, every account kept has a user id in range
// and linked ids within the bounds, no two accounts share an id, the file
// is moved aside, a restart finds the same accounts, and a registration
// after it gets a new id or, with none left, 30.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "fuzz/support/FuzzCheck.h"
#include "tools/localserver/AccountsImport.h"
#include "tools/localserver/Server.h"
#include "tools/localserver/ServerStore.h"
#include "tools/localserver/UserChannel.h"
#include "tools/localserver/Wire.h"

namespace {

const std::string& StateFolder() {
  static const std::string folder = [] {
    char name[] = "/tmp/pinball-fuzz-accounts-XXXXXX";
    const char* made = ::mkdtemp(name);
    return std::string(made != nullptr ? made : "/tmp");
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using LocalServer::ServerStore;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const LocalServer::AccountsFileContents contents = LocalServer::ReadAccountsFile(text);
  std::set<std::uint64_t> ids;
  std::set<std::string> authIDs;
  for (const LocalServer::Account& account : contents.accounts) {
    FUZZ_CHECK(account.userID >= 1 && account.userID <= ServerStore::kMaxUserID);
    FUZZ_CHECK(ids.insert(account.userID).second && authIDs.insert(account.authID).second);
    FUZZ_CHECK(account.linked.size() <= ServerStore::kMaxLinkedIDs);
    for (const auto& link : account.linked) FUZZ_CHECK(link.second.size() <= ServerStore::kMaxLinkedIDBytes);
  }
  FUZZ_CHECK(contents.reasons.size() <= contents.passedOver);
  // Whether the input holds the device the fuzzer registers: as a device's
  // account, or as one of no type, which a registration of any type takes.
  bool held = false;
  for (const LocalServer::Account& account : contents.accounts)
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
    FUZZ_CHECK(count == contents.accounts.size());
    FUZZ_CHECK(!std::filesystem::exists(folder + "/accounts"));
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
  }
  LocalServer::Server server(options);
  LocalServer::UserChannel users(server);
  FUZZ_CHECK(users.GetAccountCount() == count);
  LocalServer::UserChannel::Account account;
  FUZZ_CHECK(users.FindAccount("fuzz-new-device", account) == (count > contents.accounts.size() || held));
  return 0;
}
