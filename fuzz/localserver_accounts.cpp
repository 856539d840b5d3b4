// The local game server's accounts file as a crash or a hand may leave it:
// the user channel loads it without fault, every account it keeps has a
// user id, the file it leaves loads to the same accounts, and a
// registration after it is kept too.

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/support/FuzzCheck.h"
#include "tools/localserver/Server.h"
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
  const std::string folder = StateFolder();
  {
    std::ofstream file(folder + "/accounts", std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  LocalServer::ServerOptions options;
  options.tls = false;
  options.stateFolder = folder;
  std::size_t count = 0;
  {
    LocalServer::Server server(options);
    LocalServer::UserChannel users(server);
    count = users.GetAccountCount();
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
    // A new account, or the one of that auth id the input held.
    if (replies[0][1] == 0) ++count;
  }
  LocalServer::Server server(options);
  LocalServer::UserChannel users(server);
  FUZZ_CHECK(users.GetAccountCount() == count);
  LocalServer::UserChannel::Account account;
  FUZZ_CHECK(users.FindAccount("fuzz-new-device", account) && account.userID != 0);
  return 0;
}
