// What the server's clock and timer answers may hold: a 'D' reply (any
// calendar fields) and an all-timers or one-timer result over arbitrary
// bytes. None may stop the program or read outside its bytes; a list read
// whole has used no more bytes than there are.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/support/FuzzGuard.h"
#include "online/GameServerTime.h"
#include "online/GameServerTimers.h"

using namespace PlatformLib;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 16) return 0;
  ReadBuffer reply = ReadBuffer::Attach(const_cast<std::uint8_t*>(data), static_cast<std::int32_t>(size));
  Jy::BigTime server;
  const bool read = GameServerTime::ReadReply(reply, server);
  if (read != (size >= static_cast<std::size_t>(GameServerTime::kReplySize))) std::abort();
  if (read) {
    DateTime date;
    date.FromJyTime(server);
  }
  reply.SetPosition(0);
  std::int32_t names = 0;
  const std::int32_t result = ReadTimerList(reply, [&](const Jy::PureString& name, double) {
    if (name.length > 255) std::abort();
    ++names;
  });
  if (reply.GetPosition() > reply.GetLength()) std::abort();
  if (result == GSErrorOK && size > 0 && names != data[0]) std::abort();
  reply.SetPosition(0);
  double seconds = 0.0;
  if (ReadTimerSeconds(reply, seconds) != (size >= 8)) std::abort();
  return 0;
}
