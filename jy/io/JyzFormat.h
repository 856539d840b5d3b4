#pragma once

#include <array>
#include <cstdint>

// The jyz block format of compressed package entries: flag bits, block codes,
// the per-method buffer sizes, the fixed values of the check data in guarded
// streams and the constant tables of the block decoders. The reader
// (JyzInputStream) and the writer of test streams share this one definition.

namespace Jy::JyzFormat {

// Entry flags ------------------------------------------------------------------

inline constexpr std::uint32_t methodMask = 0x07;
// The entry's blocks may copy byte ranges from a companion stream.
inline constexpr std::uint32_t companionFlag = 0x40;
// Block headers carry check data (size checks and CRC-32s of the bodies).
inline constexpr std::uint32_t guardedFlag = 0x80;

inline constexpr std::int32_t firstMethod = 1;
inline constexpr std::int32_t lastMethod = 4;

// Block codes ------------------------------------------------------------------

enum BlockCode : std::int32_t {
  storedBlock = 0,              // u16 N; N bytes as they are (methods 1 and 3)
  ringLzBlock = 1,              // u16 N, u16 M; method 1
  windowHuffmanBlock = 2,       // u16 N, u16 M; method 3
  bigHuffmanFullBlock = 3,      // u24 M, N is the stream buffer; method 2
  bigHuffmanBlock = 4,          // u24 N, u24 M; method 2
  byteLzFullBlock = 13,         // u24 M, N is the stream buffer; method 4
  byteLzBlock = 14,             // u24 N, u24 M; method 4
  companionCopyBlock = 64,      // u16 N, u16 O: N bytes of the companion after skipping O
  companionCopyWideBlock = 65,  // u32 N, u32 O
};

// What a method needs: the buffer callers read through (which bounds a
// block's output), the buffer for one block's stored body (which bounds its
// compressed size) and the window of earlier output (0: none).
struct MethodLayout {
  std::int32_t streamBufferSize;
  std::int32_t inputBufferSize;
  std::int32_t windowSize;
};

inline constexpr MethodLayout methodLayouts[lastMethod + 1] = {
    {0, 0, 0}, {4096, 4100, 4096}, {524288, 525312, 0}, {32768, 36864, 32768}, {65536, 66560, 0},
};

inline constexpr bool isMethod(std::int32_t method) { return method >= firstMethod && method <= lastMethod; }

// Whether a block of this code may appear in an entry of this method: the
// method's own codes and the companion copies every method shares.
inline constexpr bool blockCodeBelongsTo(std::int32_t method, std::int32_t code) {
  if (code == companionCopyBlock || code == companionCopyWideBlock) return true;
  switch (method) {
    case 1:
      return code == storedBlock || code == ringLzBlock;
    case 2:
      return code == bigHuffmanFullBlock || code == bigHuffmanBlock;
    case 3:
      return code == storedBlock || code == windowHuffmanBlock;
    case 4:
      return code == byteLzFullBlock || code == byteLzBlock;
    default:
      return false;
  }
}

// Check data of guarded streams --------------------------------------------------

// Codes 3, 4, 13 and 14 carry six check bytes: N's high, middle and low byte,
// then M's, each stored as (the fixed byte of its place - the size byte) mod 256.
inline constexpr std::array<std::uint8_t, 6> sizeCheckBytes = {0x4A, 0x59, 0x5A, 0x6A, 0x79, 0x7A};

// Codes 64 and 65: (fixed value - N) and (fixed value - O) at the width of the fields.
inline constexpr std::uint16_t companionLengthCheck16 = 0x4A59;
inline constexpr std::uint16_t companionSkipCheck16 = 0x5A43;
inline constexpr std::uint32_t companionLengthCheck32 = 0x4A595A43u;
inline constexpr std::uint32_t companionSkipCheck32 = 0x434F5059u;

inline constexpr std::array<std::uint8_t, 6> sizeChecks(std::uint32_t n, std::uint32_t m) {
  const std::uint8_t sizeBytes[6] = {static_cast<std::uint8_t>(n >> 16), static_cast<std::uint8_t>(n >> 8),
                                     static_cast<std::uint8_t>(n),       static_cast<std::uint8_t>(m >> 16),
                                     static_cast<std::uint8_t>(m >> 8),  static_cast<std::uint8_t>(m)};
  std::array<std::uint8_t, 6> checks{};
  for (int i = 0; i < 6; ++i) checks[i] = static_cast<std::uint8_t>(sizeCheckBytes[i] - sizeBytes[i]);
  return checks;
}

// Method 1: ring-window LZ ------------------------------------------------------

inline constexpr std::int32_t m1MinMatch = 3;
inline constexpr std::int32_t m1MaxMatch = 18;
inline constexpr std::int32_t m1MaxDistance = 4096;
// Eight items of a group produce at most this many bytes.
inline constexpr std::int32_t m1GroupMaxOutput = 8 * m1MaxMatch;

// Method 3: Huffman-coded LZ over a 32 KB window --------------------------------

// Code-length symbols (0-15 lengths, 16 repeat, 17 and 18 zero runs), each
// described by a 3-bit length.
inline constexpr std::int32_t codeLengthSymbols = 19;
inline constexpr std::int32_t m3MaxSymbols = 4096;
// Literal/length symbols 256-283 are deflate's length codes 257-284; from 284
// on a symbol s is a match of length 2 at distance s - 283.
inline constexpr std::int32_t m3FirstLengthSymbol = 256;
inline constexpr std::int32_t m3FirstShortMatchSymbol = 284;
inline constexpr std::int32_t m3LengthCodes = 28;
inline constexpr std::int32_t m3DistanceCodes = 30;

inline constexpr std::uint16_t lend[m3LengthCodes] = {3,  4,  5,  6,   7,   8,   9,   10, 11, 13,
                                                      15, 17, 19, 23,  27,  31,  35,  43, 51, 59,
                                                      67, 83, 99, 115, 131, 163, 195, 227};
inline constexpr std::uint8_t nLengthBits[m3LengthCodes] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2,
                                                            2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5};
inline constexpr std::uint16_t lookd[m3DistanceCodes] = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
inline constexpr std::uint8_t nLookBits[m3DistanceCodes] = {
    0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Method 2 (jyzDecompressT1): Huffman-coded LZ with recent distances -------------

inline constexpr std::int32_t t1LiteralLengthSymbols = 512;
inline constexpr std::int32_t t1DistanceSymbols = 308;
inline constexpr std::int32_t t1MinMatch = 2;
inline constexpr std::int32_t t1MaxMatch = 257;
inline constexpr std::int32_t t1RecentDistances = 4;
inline constexpr std::int32_t t1DistanceSlots = 38;
inline constexpr std::int32_t t1MaxDistance = 4194304;
// A short sub-block header gives (k + 1) * 1024 with k in 9 bits.
inline constexpr std::int32_t t1ShortLengthUnit = 1024;
inline constexpr std::int32_t t1MaxCodeLength = 16;
// Codes up to this length are found with one table lookup.
inline constexpr std::int32_t t1TableBits = 10;

inline constexpr std::int32_t t1ExtraBits(std::int32_t slot) { return slot / 2 - 1 > 0 ? slot / 2 - 1 : 0; }

inline constexpr std::array<std::int32_t, t1DistanceSlots> t1SlotBases = [] {
  std::array<std::int32_t, t1DistanceSlots> bases{};
  bases[0] = 1;
  for (std::int32_t s = 0; s + 1 < t1DistanceSlots; ++s) bases[s + 1] = bases[s] + 8 * (1 << t1ExtraBits(s));
  return bases;
}();
static_assert(t1SlotBases[10] == 257 && t1SlotBases[36] == 2097153 && t1SlotBases[37] == 3145729);
static_assert(t1SlotBases[37] + 8 * ((1 << t1ExtraBits(37)) - 1) + 7 == t1MaxDistance);

// Method 4 (jyzDecompressT2): byte-oriented LZ --------------------------------------

// A sub-block opens with b0, b1: count = b0 | (b1 & 15) << 8, kind = b1 >> 4.
inline constexpr std::int32_t t2MaxCount = 4095;
inline constexpr std::int32_t t2Kinds = 16;
inline constexpr std::int32_t t2MinMatch = 3;
// Distance field width of a match token of kind 1-15.
inline constexpr std::int32_t t2FieldWidth(std::int32_t kind) { return 9 + (kind - 1) / 3; }
// Distance unit of a match token of kind 1-15: 1, 2 or 4.
inline constexpr std::int32_t t2Scale(std::int32_t kind) { return 1 << ((kind - 1) % 3); }

}  // namespace Jy::JyzFormat
