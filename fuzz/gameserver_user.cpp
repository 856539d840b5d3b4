// What reaches the game-server client from outside: any message into the
// connection's receive handler and into each of the three user-management
// requests (set-title-id, register, sign-in) as their reply, and any
// "Misc.dat" content into the account cache. None may stop the program or
// read outside its bytes; the cache keeps only whole accounts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/support/FuzzGuard.h"
#include "online/GameServerConnection.h"
#include "online/GameServerUserProcesses.h"
#include "tests/support/FakePlatformServices.h"

namespace {

using namespace PlatformLib;

template <class P>
void Reply(P* process, const std::uint8_t* data, std::size_t size) {
  ReadBuffer reply = ReadBuffer::Attach(const_cast<std::uint8_t*>(data), static_cast<std::int32_t>(size));
  process->OnDataReceived(reply);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 17) return 0;
  // The device's facts the requests carry, from nowhere outside.
  static AppTest::FakePlatformServices* services = [] {
    auto* made = new AppTest::FakePlatformServices;
    made->languages = {"en_GB"};
    return made;
  }();
  (void)services;
  JyFuzz::mustNotStop([&] {
    PPtr<GameServerConnection> connection = new GameServerConnection;
    // The first byte picks the target; replies need at least their result.
    const std::uint8_t target = size > 0 ? data[0] : 0;
    const std::uint8_t* rest = size > 0 ? data + 1 : data;
    const std::size_t n = size > 0 ? size - 1 : 0;
    switch (target % 5) {
      case 0: {
        PPtr<GameServerSetTitleIDProcess> process =
            new GameServerSetTitleIDProcess(connection.Get(), "title");
        ReadBuffer message =
            ReadBuffer::Attach(const_cast<std::uint8_t*>(rest), static_cast<std::int32_t>(n));
        connection->HandleReceivedData(PPtr<TCPChannelBase>(), message);
        if (process->GetReplyText().length > GameServerSetTitleIDProcess::kReplyTextLimit) std::abort();
        break;
      }
      case 1: {
        PPtr<GameServerSetTitleIDProcess> process =
            new GameServerSetTitleIDProcess(connection.Get(), "title");
        Reply(process.Get(), rest, n);
        if (process->GetLocation().GetFirst().length > GeoLocation::kFirstCapacity) std::abort();
        break;
      }
      case 2: {
        PPtr<GameServerRegisterProcess> process =
            new GameServerRegisterProcess(connection.Get(), GameServerRegisterRequest());
        Reply(process.Get(), rest, n);
        // Success needs both the user id and the password; an empty reply
        // is no answer at all.
        if (n > 0 && !process->HasError() && n < 10) std::abort();
        break;
      }
      case 3: {
        PPtr<GameServerSigninProcess> process =
            new GameServerSigninProcess(connection.Get(), GameServerSigninRequest());
        Reply(process.Get(), rest, n);
        break;
      }
      case 4: {
        GameServerConnection::ClearUserInfoCache();
        ReadBuffer content =
            ReadBuffer::Attach(const_cast<std::uint8_t*>(rest), static_cast<std::int32_t>(n));
        GameServerConnection::LoadUserInfoCache(content);
        // What was read is written back in full and reads back the same.
        const std::int32_t count = GameServerConnection::GetUserInfoCount();
        if (count > 255) std::abort();
        PPtr<DataBuffer> saved = GameServerConnection::SaveUserInfoCache();
        GameServerConnection::ClearUserInfoCache();
        ReadBuffer again(saved.Get());
        GameServerConnection::LoadUserInfoCache(again);
        if (GameServerConnection::GetUserInfoCount() != count || !again.IsAtEnd()) std::abort();
        break;
      }
    }
  });
  return 0;
}
