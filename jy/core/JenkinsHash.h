#pragma once

// Bob Jenkins' hashes as the engine uses them: an incremental 96-bit hash for
// material and shader keys (the block hash of lookup2) and a one-shot 32-bit
// hash over whole words for spotting duplicate images (lookup3's steps).

namespace Jy {

// The three words of a finished JenkinsHasher; c is the 32-bit hash.
struct JenkinsHash {
  unsigned int a;
  unsigned int b;
  unsigned int c;
};

class JenkinsHasher {
 public:
  JenkinsHasher() = default;

  // n of 0 or less adds nothing.
  void add(const void* data, int n);
  void add_u8(unsigned char value);
  // The value's bytes, least significant first.
  void add_u32(unsigned int value);
  void add_u64(unsigned long long value);

  // lookup2's mixing step over the words (a, b, c).
  static void mix(unsigned int& x, unsigned int& y, unsigned int& z);

  // The hash of everything added so far; more bytes may be added afterwards.
  JenkinsHash getValue() const;

  unsigned int a = 0x9E3779B9u;
  unsigned int b = 0x9E3779B9u;
  unsigned int c = 0;
  int fill = 0;    // bytes already in the current 12-byte block
  int length = 0;  // bytes added in all (wraps past 2^31)
};

// One-shot 32-bit hash of n bytes; n below 1 hashes as the empty block.
unsigned int fastJenkinsHash(const void* data, int n);

// lookup3's mixing and final steps, as fastJenkinsHash runs them.
namespace lookup3 {

constexpr unsigned int rot(unsigned int x, int k) { return (x << k) | (x >> (32 - k)); }

// clang-format off
constexpr void mix(unsigned int& a, unsigned int& b, unsigned int& c) {
  a -= c; a ^= rot(c, 4);  c += b;
  b -= a; b ^= rot(a, 6);  a += c;
  c -= b; c ^= rot(b, 8);  b += a;
  a -= c; a ^= rot(c, 16); c += b;
  b -= a; b ^= rot(a, 19); a += c;
  c -= b; c ^= rot(b, 4);  b += a;
}

constexpr void finalMix(unsigned int& a, unsigned int& b, unsigned int& c) {
  c ^= b; c -= rot(b, 14);
  a ^= c; a -= rot(c, 11);
  b ^= a; b -= rot(a, 25);
  c ^= b; c -= rot(b, 16);
  a ^= c; a -= rot(c, 4);
  b ^= a; b -= rot(a, 14);
  c ^= b; c -= rot(b, 24);
}
// clang-format on

}  // namespace lookup3

}  // namespace Jy
