// Values that reach the online code from outside: platform ids of any bytes
// for any slot. An id is kept only as its 32-digit digest, in a slot that
// exists. (Server parameters have their own target, server_parameters.)
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz/support/FuzzGuard.h"
#include "online/GameServer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 16) return 0;
  const char* text = reinterpret_cast<const char*>(data);
  // The first 0 byte ends the prefix; the id follows it.
  const void* split = std::memchr(text, 0, size);
  const std::size_t prefixLength =
      split != nullptr ? static_cast<std::size_t>(static_cast<const char*>(split) - text) : size;
  const Jy::PureString value(text + (split != nullptr ? prefixLength + 1 : size),
                             static_cast<std::int32_t>(split != nullptr ? size - prefixLength - 1 : 0));
  JyFuzz::guard([&] {
    PlatformLib::PPtr<PlatformLib::GameServerConnection> owner = new PlatformLib::GameServerConnection;
    PlatformLib::GameServerConnection& connection = *owner;
    const std::int32_t slot = size > 0 ? static_cast<std::int8_t>(data[0]) : 0;
    const bool kept = connection.SetSysID(slot, value);
    if (kept != (slot >= 0 && slot < PlatformLib::GameServerConnection::kSysIDCount)) std::abort();
    const Jy::PureString digest = connection.GetSysID(slot);
    if (kept && value.length > 0 && digest.length != 32) std::abort();
    if (!kept && digest.length != 0) std::abort();
  });
  return 0;
}
