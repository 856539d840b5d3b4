// What the profile service's replies may hold: each profile transaction's
// reply reader over arbitrary bytes, and the host lookup's numeric form over
// the same bytes as a host text. None may stop the program or read outside
// its bytes; an integer item keeps only numbers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz/support/FuzzGuard.h"
#include "online/GameServerProfileTransactions.h"
#include "online/GetHostByNameJob.h"

using namespace PlatformLib;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 16) return 0;
  ReadBuffer reply = ReadBuffer::Attach(const_cast<std::uint8_t*>(data), static_cast<std::int32_t>(size));
  std::uint64_t id = 0;
  Jy::String text;
  ReadUserInfoReply(reply, id, text);
  reply.SetPosition(0);
  std::vector<UserUniqueID> ids;
  if (ReadUniqueIDListReply(reply, ids) == GSErrorOK && reply.GetPosition() > reply.GetLength()) std::abort();
  reply.SetPosition(0);
  ReadWebTokenReply(reply, text);
  reply.SetPosition(0);
  ProfileRequestItemInt number("n", UserProfileOperationGet, 0, 0, 0, UserProfileOverflowNone, false);
  ProfileRequestItemString words("s", UserProfileOperationGet, Jy::String(), Jy::String(), Jy::String(),
                                 UserProfileOverflowNone, true);
  std::vector<ProfileRequestItemBase*> items = {&number, &words, &number};
  ReadProfileRequestReply(reply, items);
  if (reply.GetPosition() > reply.GetLength()) std::abort();

  std::uint32_t address = 0;
  const Jy::PureString host(reinterpret_cast<const char*>(data), static_cast<std::int32_t>(size));
  if (cAppleGetHostByNameJob::ParseNumericHost(host, address) && (size < 2 || (data[1] | 0x20) != 'x'))
    std::abort();
  return 0;
}
