/*
 * Computes MD5 in one pass. CalcDigest runs each full 64-byte block through transform, builds one
 * or two padded final blocks, and then stores the four state words as 16 little-endian digest
 * bytes. The number, hex and string forms all read that stored digest, so each reflects the most
 * recent CalcDigest.
 */
#include "platformlib/io/MD5.h"

#include <cstring>

#include "jy/core/String.h"

namespace PlatformLib {

namespace {

// T[i] = floor(2^32 * |sin(i + 1)|).
constexpr unsigned int sineTable[64] = {
    0xD76AA478u, 0xE8C7B756u, 0x242070DBu, 0xC1BDCEEEu, 0xF57C0FAFu, 0x4787C62Au, 0xA8304613u, 0xFD469501u,
    0x698098D8u, 0x8B44F7AFu, 0xFFFF5BB1u, 0x895CD7BEu, 0x6B901122u, 0xFD987193u, 0xA679438Eu, 0x49B40821u,
    0xF61E2562u, 0xC040B340u, 0x265E5A51u, 0xE9B6C7AAu, 0xD62F105Du, 0x02441453u, 0xD8A1E681u, 0xE7D3FBC8u,
    0x21E1CDE6u, 0xC33707D6u, 0xF4D50D87u, 0x455A14EDu, 0xA9E3E905u, 0xFCEFA3F8u, 0x676F02D9u, 0x8D2A4C8Au,
    0xFFFA3942u, 0x8771F681u, 0x6D9D6122u, 0xFDE5380Cu, 0xA4BEEA44u, 0x4BDECFA9u, 0xF6BB4B60u, 0xBEBFBC70u,
    0x289B7EC6u, 0xEAA127FAu, 0xD4EF3085u, 0x04881D05u, 0xD9D4D039u, 0xE6DB99E5u, 0x1FA27CF8u, 0xC4AC5665u,
    0xF4292244u, 0x432AFF97u, 0xAB9423A7u, 0xFC93A039u, 0x655B59C3u, 0x8F0CCC92u, 0xFFEFF47Du, 0x85845DD1u,
    0x6FA87E4Fu, 0xFE2CE6E0u, 0xA3014314u, 0x4E0811A1u, 0xF7537E82u, 0xBD3AF235u, 0x2AD7D2BBu, 0xEB86D391u,
};

// The left-rotation count for each of the 64 steps, read as shifts[i] alongside sineTable[i].
constexpr int shifts[64] = {
    7,  12, 17, 22, 7,  12, 17, 22, 7,  12, 17, 22, 7,  12, 17, 22, 5,  9,  14, 20, 5,  9,
    14, 20, 5,  9,  14, 20, 5,  9,  14, 20, 4,  11, 16, 23, 4,  11, 16, 23, 4,  11, 16, 23,
    4,  11, 16, 23, 6,  10, 15, 21, 6,  10, 15, 21, 6,  10, 15, 21, 6,  10, 15, 21,
};

inline unsigned int rotl(unsigned int x, int k) { return (x << k) | (x >> (32 - k)); }

void transform(unsigned int* state, const unsigned char* block) {
  unsigned int x[16];
  // The block is read as sixteen little-endian words, whatever the machine's byte order.
  for (int i = 0; i < 16; ++i) {
    const unsigned char* p = block + 4 * i;
    x[i] = static_cast<unsigned int>(p[0]) | (static_cast<unsigned int>(p[1]) << 8) |
           (static_cast<unsigned int>(p[2]) << 16) | (static_cast<unsigned int>(p[3]) << 24);
  }
  unsigned int a = state[0], b = state[1], c = state[2], d = state[3];
  for (int i = 0; i < 64; ++i) {
    unsigned int f;
    int g;
    // Four rounds of 16 steps each, every round with its own mixing function and word order; for
    // example, step 17 reads x[(85 + 1) & 15] = x[6] and step 33 reads x[104 & 15] = x[8].
    if (i < 16) {
      f = (b & c) | (~b & d);
      g = i;
    } else if (i < 32) {
      f = (b & d) | (c & ~d);
      g = (5 * i + 1) & 15;
    } else if (i < 48) {
      f = b ^ c ^ d;
      g = (3 * i + 5) & 15;
    } else {
      f = c ^ (b | ~d);
      g = (7 * i) & 15;
    }
    const unsigned int rotated = rotl(a + f + sineTable[i] + x[g], shifts[i]);
    // The four working words shift one place each step, and only b takes in the newly mixed value.
    a = d;
    d = c;
    c = b;
    b += rotated;
  }
  // The block's result is added onto the running state rather than written over it, which chains
  // the blocks together.
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
}

}  // namespace

void MD5::CalcDigest(const void* data, int length) {
  // A negative length counts as zero, and the memcpy below is skipped when nothing is left, so
  // null data with length 0 is accepted.
  if (length < 0) length = 0;
  const auto* p = static_cast<const unsigned char*>(data);
  mState[0] = 0x67452301u;
  mState[1] = 0xEFCDAB89u;
  mState[2] = 0x98BADCFEu;
  mState[3] = 0x10325476u;

  int left = length;
  while (left >= 64) {
    transform(mState, p);
    p += 64;
    left -= 64;
  }
  // The padding: 0x80, zeros to 56 mod 64, then the bit length little-endian.
  unsigned char tail[128] = {};
  if (left > 0) std::memcpy(tail, p, static_cast<size_t>(left));
  tail[left] = 0x80;
  // When 56 or more bytes remain there is no room for the 8-byte length, so a second block is
  // used. Length 60 puts 0x80 at tail[60] and the bit count 480 at tail[120..127]; length 3 puts
  // 0x80 at tail[3] and 24 at tail[56].
  const int tailBlocks = left < 56 ? 1 : 2;
  const unsigned long long bits = 8ull * static_cast<unsigned long long>(length);
  for (int i = 0; i < 8; ++i) tail[64 * tailBlocks - 8 + i] = static_cast<unsigned char>(bits >> (8 * i));
  for (int i = 0; i < tailBlocks; ++i) transform(mState, tail + 64 * i);

  for (int i = 0; i < 4; ++i) {
    for (int k = 0; k < 4; ++k) mDigest[4 * i + k] = static_cast<unsigned char>(mState[i] >> (8 * k));
  }
}

MD5::operator unsigned long long() const {
  unsigned long long v = 0;
  // Byte 7 is shifted in first, so digest byte 0 ends up as the lowest byte of the number.
  for (int i = 7; i >= 0; --i) v = (v << 8) | mDigest[i];
  return v;
}

void MD5::GetHexText(char* text) const { WriteHexText(mDigest, text); }

void MD5::WriteHexText(const unsigned char* digest, char* text) {
  for (int i = 0; i < 16; ++i) {
    const int hi = digest[i] >> 4;
    const int lo = digest[i] & 15;
    // Letters are upper case and the high nibble comes first, so the byte 0x3C becomes "3C".
    text[2 * i] = static_cast<char>(hi < 10 ? '0' + hi : 'A' + (hi - 10));
    text[2 * i + 1] = static_cast<char>(lo < 10 ? '0' + lo : 'A' + (lo - 10));
  }
}

MD5::operator Jy::String() const {
  Jy::String text;
  // The string is sized to exactly 32 bytes and filled in place, because GetHexText writes no
  // terminator.
  text.allocate(kHexTextLength);
  GetHexText(text.writableData());
  return text;
}

}  // namespace PlatformLib
