/*
 * Two byte hashes, each built on three 32-bit words that are repeatedly mixed. JenkinsHasher takes
 * input over any number of calls. Each byte lands in a, b or c by the running fill count, the
 * words are mixed after every twelfth byte, and length counts the bytes. getValue mixes a copy
 * with the length folded in, so more input can still follow. fastJenkinsHash hashes one buffer in
 * a single pass with the lookup3 mixes.
 */
#include "jy/core/JenkinsHash.h"

namespace Jy {

namespace {

inline unsigned int load32le(const unsigned char* p) {
  return static_cast<unsigned int>(p[0]) | (static_cast<unsigned int>(p[1]) << 8) |
         (static_cast<unsigned int>(p[2]) << 16) | (static_cast<unsigned int>(p[3]) << 24);
}

// Signed counters wrap like the unsigned words they feed.
inline int wrappingAdd(int x, unsigned int k) { return static_cast<int>(static_cast<unsigned int>(x) + k); }

}  // namespace

// clang-format off
void JenkinsHasher::mix(unsigned int& x, unsigned int& y, unsigned int& z) {
  x -= y; x -= z; x ^= (z >> 13);
  y -= z; y -= x; y ^= (x << 8);
  z -= x; z -= y; z ^= (y >> 13);
  x -= y; x -= z; x ^= (z >> 12);
  y -= z; y -= x; y ^= (x << 16);
  z -= x; z -= y; z ^= (y >> 5);
  x -= y; x -= z; x ^= (z >> 3);
  y -= z; y -= x; y ^= (x << 10);
  z -= x; z -= y; z ^= (y >> 15);
}
// clang-format on

void JenkinsHasher::add_u8(unsigned char value) {
  // Byte number fill goes to word fill / 4 at bit 8 * (fill % 4). For example, fill 5 is added to
  // b, shifted left by 8.
  const unsigned int shifted = static_cast<unsigned int>(value) << (8 * (fill & 3));
  switch (fill >> 2) {
    case 0:
      a += shifted;
      break;
    case 1:
      b += shifted;
      break;
    default:
      c += shifted;
      break;
  }
  length = wrappingAdd(length, 1);
  if (++fill == 12) {
    mix(a, b, c);
    fill = 0;
  }
}

void JenkinsHasher::add(const void* data, int n) {
  if (n <= 0) return;
  const auto* p = static_cast<const unsigned char*>(data);
  // Bytes before a block boundary go in one at a time, so the word loop starts only at fill 0.
  // Byte parts never overlap, so adding twelve bytes one by one sums to the same words as loading
  // them, and input split across calls hashes the same as one call.
  while (n > 0 && fill != 0) {
    add_u8(*p++);
    --n;
  }
  // Whole blocks go straight into the words.
  while (n >= 12) {
    a += load32le(p);
    b += load32le(p + 4);
    c += load32le(p + 8);
    mix(a, b, c);
    length = wrappingAdd(length, 12);
    p += 12;
    n -= 12;
  }
  while (n > 0) {
    add_u8(*p++);
    --n;
  }
}

void JenkinsHasher::add_u32(unsigned int value) {
  for (int i = 0; i < 4; ++i) add_u8(static_cast<unsigned char>(value >> (8 * i)));
}

void JenkinsHasher::add_u64(unsigned long long value) {
  for (int i = 0; i < 8; ++i) add_u8(static_cast<unsigned char>(value >> (8 * i)));
}

JenkinsHash JenkinsHasher::getValue() const {
  // An unfinished block never reaches the top byte of c, so the length's low
  // byte can live there.
  JenkinsHash h{a, b, c + (static_cast<unsigned int>(length) << 24)};
  mix(h.a, h.b, h.c);
  return h;
}

unsigned int fastJenkinsHash(const void* data, int n) {
  if (n < 0) n = 0;
  const auto* p = static_cast<const unsigned char*>(data);
  unsigned int a = 0xAF173990u;
  unsigned int b = 0xDEADBEEFu;
  unsigned int c = 0x3141592Au + static_cast<unsigned int>(n);

  int words = n / 4;
  // A block is mixed only while more than three words remain, leaving the last one to three words
  // and the tail for finalMix. For n = 13, words is 3 and tail is 1: a, b and c take the three
  // words, and a also gets byte 12 unshifted.
  while (words > 3) {
    a += load32le(p);
    b += load32le(p + 4);
    c += load32le(p + 8);
    lookup3::mix(a, b, c);
    p += 12;
    words -= 3;
  }
  if (words >= 1) a += load32le(p);
  if (words >= 2) b += load32le(p + 4);
  if (words >= 3) c += load32le(p + 8);
  p += 4 * words;

  const int tail = n % 4;
  if (tail >= 1) a += p[0];
  if (tail >= 2) b += p[1];
  if (tail >= 3) c += p[2];

  lookup3::finalMix(a, b, c);
  return c;
}

}  // namespace Jy
