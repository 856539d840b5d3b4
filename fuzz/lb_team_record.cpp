// A leaderboard entry's extra data comes from other players: the team reader
// on arbitrary bytes, in a buffer of exactly that size so any read past it
// is caught.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "menu/lb/LBTeamRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  const std::vector<std::uint8_t> bytes(data, data + size);
  (void)ReadLBTeamRecord(bytes.empty() ? nullptr : bytes.data(), static_cast<std::int32_t>(bytes.size()));
  return 0;
}
