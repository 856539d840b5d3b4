#pragma once

// The package archive format (".jyp"): layout, the check-word masks of
// versions 2 and 3 and the table scrambling of version 3. Reader and writer
// share these values; changing one makes every existing archive unreadable.

#include <cstdint>

namespace Jy::JypFormat {

constexpr std::uint32_t firstVersion = 1;
constexpr std::uint32_t lastVersion = 3;

// Where the fields of each version's header lie and where its table begins.
namespace v1 {
constexpr std::int32_t headerWordOffset = 12;
constexpr std::int32_t tableLengthOffset = 16;
constexpr std::int32_t tableOffset = 20;
}  // namespace v1

namespace v2 {
constexpr std::int32_t headerWordOffset = 12;
constexpr std::int32_t tableLengthOffset = 16;
constexpr std::int32_t checkWordOffset = 20;  // three u32, then the skipped word
constexpr std::int32_t skippedWordOffset = 32;
constexpr std::int32_t tableCrcOffset = 36;
constexpr std::int32_t tableOffset = 40;
}  // namespace v2

namespace v3 {
constexpr std::int32_t fileSizeOffset = 12;
constexpr std::int32_t fingerprintOffset = 20;  // eight big-endian u32, H0 first
constexpr std::int32_t tableLengthOffset = 52;
constexpr std::int32_t checkWordOffset = 56;
constexpr std::int32_t skippedWordOffset = 68;
constexpr std::int32_t tableCrcOffset = 72;
constexpr std::int32_t tableOffset = 76;
// The fingerprint is taken with the file size and the fingerprint itself
// (bytes 12 to 51) counted as zeros.
constexpr std::int32_t fingerprintHoleOffset = 12;
constexpr std::int32_t fingerprintHoleLength = 40;

// The table opens with a prefix: 32 opaque bytes, a u32 count n, n opaque
// bytes padded to a multiple of 4, and the u32 header word.
constexpr std::int32_t prefixOpaqueLength = 32;
constexpr std::int32_t prefixCountOffset = 32;
constexpr std::int32_t prefixFixedLength = 40;
}  // namespace v3

// Each check word is the table length XORed with its mask.
constexpr std::uint32_t checkMasks[3] = {0x5A3C96E1u, 0xC3A5710Fu, 0x2E9BD447u};

// Entry records.
constexpr std::int32_t recordFixedLength = 10;  // offset, size, flags, name length
constexpr std::uint32_t methodMask = 0x07u;
constexpr std::uint32_t companionFlag = 0x40u;
constexpr std::uint32_t guardedFlag = 0x80u;
constexpr std::uint32_t highestMethod = 4;

constexpr std::int64_t pad4(std::int64_t x) { return (x + 3) & ~std::int64_t{3}; }

// Version 3 tables are stored XORed with a keystream from two xorshift
// generators of fixed seeds, both advanced once per byte. XOR is its own
// inverse: the same call scrambles and unscrambles.
constexpr std::uint32_t scrambleSeedA = 0x6A09E667u;
constexpr std::uint32_t scrambleSeedB = 0x9B05688Cu;

inline void scrambleTable(std::uint8_t* bytes, std::int64_t count) {
  std::uint32_t a = scrambleSeedA;
  std::uint32_t b = scrambleSeedB;
  for (std::int64_t i = 0; i < count; ++i) {
    a ^= a << 13;
    a ^= a >> 17;
    a ^= a << 5;
    b ^= b << 5;
    b ^= b >> 9;
    b ^= b << 7;
    bytes[i] ^= static_cast<std::uint8_t>((a >> 24) ^ (b >> 3));
  }
}

}  // namespace Jy::JypFormat
