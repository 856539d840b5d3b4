/*
 * Walks the little-endian bytes of a leaderboard entry's extra data: a 16-bit version, then
 * records of 16-bit type and length, returning the 32-bit team id of the first team record.
 */
#include "menu/lb/LBTeamRecord.h"

namespace {

constexpr std::int32_t kVersion = 1;
constexpr std::int32_t kTeamRecord = 1;
constexpr std::int32_t kFootballTable = 49;

// Signed little-endian read, so bytes FF FF give -1.
std::int32_t S16(const std::uint8_t* at) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(at[0] | (at[1] << 8)));
}

std::int32_t S32(const std::uint8_t* at) {
  return static_cast<std::int32_t>(
      static_cast<std::uint32_t>(at[0]) | (static_cast<std::uint32_t>(at[1]) << 8) |
      (static_cast<std::uint32_t>(at[2]) << 16) | (static_cast<std::uint32_t>(at[3]) << 24));
}

}  // namespace

std::int32_t ReadLBTeamRecord(const std::uint8_t* data, std::int32_t size) {
  if (data == nullptr || size < 2 || S16(data) != kVersion) return -1;
  std::int32_t at = 2;
  // A pass starts only while at least five bytes remain, the 4-byte header plus one.
  while (at < size - 4) {
    const std::int32_t type = S16(data + at);
    const std::int32_t length = S16(data + at + 2);
    at += 4;
    if (length < 0) return -1;
    if (type == kTeamRecord) {
      // Table id and team id, whatever length the record claims.
      if (size - at < 6 || S16(data + at) != kFootballTable) return -1;
      return S32(data + at + 2);
    }
    // With size 10 and at 6, a length of 5 runs past the data and ends with -1.
    if (length > size - at) return -1;
    at += length;
  }
  return -1;
}
