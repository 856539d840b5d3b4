/*
 * Computes SHA-256 incrementally. Bytes are packed big-endian into the 16-word block w, each full
 * block is folded into the eight-word chain h, and bitLength counts every byte added. add_u8 and
 * add share fill, the byte position in w, so calls to the two can be mixed in any order. When no
 * partial block is pending, add hashes whole 64-byte runs directly from the caller's buffer.
 * getValue pads a copy, so hashing can go on after a digest is read.
 */
#include "jy/core/Sha256.h"

namespace Jy {

namespace {

// The 64 round constants; round t of compressBlock adds entry t.
constexpr unsigned int roundConstants[64] = {
    0x428A2F98u, 0x71374491u, 0xB5C0FBCFu, 0xE9B5DBA5u, 0x3956C25Bu, 0x59F111F1u, 0x923F82A4u, 0xAB1C5ED5u,
    0xD807AA98u, 0x12835B01u, 0x243185BEu, 0x550C7DC3u, 0x72BE5D74u, 0x80DEB1FEu, 0x9BDC06A7u, 0xC19BF174u,
    0xE49B69C1u, 0xEFBE4786u, 0x0FC19DC6u, 0x240CA1CCu, 0x2DE92C6Fu, 0x4A7484AAu, 0x5CB0A9DCu, 0x76F988DAu,
    0x983E5152u, 0xA831C66Du, 0xB00327C8u, 0xBF597FC7u, 0xC6E00BF3u, 0xD5A79147u, 0x06CA6351u, 0x14292967u,
    0x27B70A85u, 0x2E1B2138u, 0x4D2C6DFCu, 0x53380D13u, 0x650A7354u, 0x766A0ABBu, 0x81C2C92Eu, 0x92722C85u,
    0xA2BFE8A1u, 0xA81A664Bu, 0xC24B8B70u, 0xC76C51A3u, 0xD192E819u, 0xD6990624u, 0xF40E3585u, 0x106AA070u,
    0x19A4C116u, 0x1E376C08u, 0x2748774Cu, 0x34B0BCB5u, 0x391C0CB3u, 0x4ED8AA4Au, 0x5B9CCA4Fu, 0x682E6FF3u,
    0x748F82EEu, 0x78A5636Fu, 0x84C87814u, 0x8CC70208u, 0x90BEFFFAu, 0xA4506CEBu, 0xBEF9A3F7u, 0xC67178F2u,
};

// The chain value that every new hasher starts from.
constexpr unsigned int initialHash[8] = {
    0x6A09E667u, 0xBB67AE85u, 0x3C6EF372u, 0xA54FF53Au, 0x510E527Fu, 0x9B05688Cu, 0x1F83D9ABu, 0x5BE0CD19u,
};

// Rotates right by k; every call passes k from 2 to 25, so neither shift reaches 32.
inline unsigned int rotr(unsigned int x, int k) { return (x >> k) | (x << (32 - k)); }

// Reads four bytes as one big-endian word, for example bytes 01 02 03 04 give 0x01020304.
inline unsigned int load32be(const unsigned char* p) {
  return (static_cast<unsigned int>(p[0]) << 24) | (static_cast<unsigned int>(p[1]) << 16) |
         (static_cast<unsigned int>(p[2]) << 8) | static_cast<unsigned int>(p[3]);
}

// The compression function over one block of sixteen message words.
void compressBlock(unsigned int* state, const unsigned int* block) {
  // The message schedule: the 16 block words, then 48 more, each mixed from four earlier ones.
  unsigned int s[64];
  for (int t = 0; t < 16; ++t) s[t] = block[t];
  for (int t = 16; t < 64; ++t) {
    const unsigned int s0 = rotr(s[t - 15], 7) ^ rotr(s[t - 15], 18) ^ (s[t - 15] >> 3);
    const unsigned int s1 = rotr(s[t - 2], 17) ^ rotr(s[t - 2], 19) ^ (s[t - 2] >> 10);
    s[t] = s[t - 16] + s0 + s[t - 7] + s1;
  }
  // The eight working variables start from the chain; hh is the eighth.
  unsigned int a = state[0], b = state[1], c = state[2], d = state[3];
  unsigned int e = state[4], f = state[5], g = state[6], hh = state[7];
  for (int t = 0; t < 64; ++t) {
    const unsigned int t1 =
        hh + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + roundConstants[t] + s[t];
    const unsigned int t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
    hh = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  // Each working variable is added back into the chain, so a block changes h rather than replacing
  // it.
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
  state[4] += e;
  state[5] += f;
  state[6] += g;
  state[7] += hh;
}

}  // namespace

// w is zeroed, so the first byte of each word can be ORed in when fill starts unaligned.
Sha256::Sha256() : w{}, fill(0), bitLength(0) {
  for (int i = 0; i < 8; ++i) h[i] = initialHash[i];
}

// Hashes the collected block and starts the next one at byte 0.
void Sha256::compress() {
  compressBlock(h, w);
  fill = 0;
}

void Sha256::add_u8(unsigned char value) {
  // Byte position fill lands in word fill / 4 at a big-endian shift; for example fill 5 goes to
  // word 1 at shift 16.
  const int word = fill >> 2;
  const int shift = 24 - 8 * (fill & 3);
  // The first byte of a word overwrites what the previous block left there.
  if ((fill & 3) == 0) {
    w[word] = static_cast<unsigned int>(value) << shift;
  } else {
    w[word] |= static_cast<unsigned int>(value) << shift;
  }
  bitLength += 8;
  // The 64th byte completes the block, which is hashed at once, so fill stays in 0 to 63 between
  // calls.
  if (++fill == 64) compress();
}

void Sha256::add(const void* data, int n) {
  if (n <= 0) return;
  const auto* p = static_cast<const unsigned char*>(data);
  // The whole length is counted once up front; the copy loops below leave bitLength alone.
  bitLength += 8ull * static_cast<unsigned long long>(n);

  // Finish a partly filled word byte by byte.
  while (n > 0 && (fill & 3) != 0) {
    w[fill >> 2] |= static_cast<unsigned int>(*p++) << (24 - 8 * (fill & 3));
    ++fill;
    --n;
  }
  // Finishing the word can complete the block exactly.
  if (fill == 64) compress();
  // Whole words until the collected block is full.
  if (fill != 0) {
    // Only word-aligned positions reach this loop, because the byte loop above either aligned fill
    // or used up n.
    while (n >= 4 && fill < 64) {
      w[fill >> 2] = load32be(p);
      fill += 4;
      p += 4;
      n -= 4;
    }
    if (fill == 64) compress();
  }
  // Complete blocks straight from the caller's data.
  if (fill == 0) {
    // Blocks are hashed from a local array, so w, which holds no pending bytes, is never touched
    // here.
    unsigned int block[16];
    while (n >= 64) {
      for (int i = 0; i < 16; ++i) block[i] = load32be(p + 4 * i);
      compressBlock(h, block);
      p += 64;
      n -= 64;
    }
  }
  // Fewer than 64 bytes remain here, so these words and the tail below never fill the block.
  while (n >= 4) {
    w[fill >> 2] = load32be(p);
    fill += 4;
    p += 4;
    n -= 4;
  }
  if (n > 0) {
    // The tail starts a fresh word, which is cleared before its one to three bytes are ORed in.
    w[fill >> 2] = 0;
    for (int i = 0; i < n; ++i) w[fill >> 2] |= static_cast<unsigned int>(p[i]) << (24 - 8 * i);
    fill += n;
  }
}

void Sha256::getValue(unsigned int* out) const {
  Sha256 copy(*this);
  // The length is read before padding, because add_u8 adds 8 to bitLength for each padding byte.
  const unsigned long long length = bitLength;
  // The 0x80 marker, then zeros up to byte 56 of a block. When the marker lands past 56 (for
  // example after 56 message bytes it makes fill 57), the zeros run through a compress and into a
  // further block.
  copy.add_u8(0x80);
  while (copy.fill != 56) copy.add_u8(0);
  // The eight big-endian length bytes fill bytes 56 to 63, and the last one triggers the final
  // compress.
  for (int i = 7; i >= 0; --i) copy.add_u8(static_cast<unsigned char>(length >> (8 * i)));
  // h of the padded copy is the digest; this object is left unchanged.
  for (int i = 0; i < 8; ++i) out[i] = copy.h[i];
}

}  // namespace Jy
