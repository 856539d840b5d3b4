/*
 * Checks Jy::Sha256 against published test vectors and against OpenSSL's EVP SHA-256 over
 * pseudo-random data. The helpers reduce each digest to eight 32-bit words so both sides compare
 * as std::array: ours feeds one buffer through add, and openssl rebuilds the words from OpenSSL's
 * 32 digest bytes. The tests vary the total length, how the input is split across add calls, and
 * reading the value partway through, which must not end the message.
 */
#include <openssl/evp.h>

#include <array>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jy/core/Sha256.h"

namespace {

using Words = std::array<unsigned int, 8>;

std::vector<unsigned char> randomBytes(size_t n, unsigned seed) {
  // A fixed mt19937 seed gives each test the same data on every run; each byte keeps the low eight
  // bits of one draw.
  std::mt19937 rng(seed);
  std::vector<unsigned char> v(n);
  for (auto& b : v) b = static_cast<unsigned char>(rng());
  return v;
}

Words digestOf(const Jy::Sha256& s) {
  Words w{};
  // getValue is called through a const reference, so reading the digest leaves the hasher able to
  // take more input.
  s.getValue(w.data());
  return w;
}

Words ours(const void* p, int n) {
  Jy::Sha256 s;
  s.add(p, n);
  return digestOf(s);
}

// OpenSSL's digest, read back as the eight big-endian words.
Words openssl(const void* p, size_t n) {
  unsigned char md[32];
  unsigned int len = 0;
  EVP_Digest(p, n, md, &len, EVP_sha256(), nullptr);
  Words w{};
  for (int i = 0; i < 8; ++i) {
    // md[4 * i] is the most significant byte of word i; it is widened to unsigned before the
    // 24-bit shift.
    w[i] = (static_cast<unsigned int>(md[4 * i]) << 24) | (md[4 * i + 1] << 16) | (md[4 * i + 2] << 8) |
           md[4 * i + 3];
  }
  return w;
}

struct Vector {
  std::string message;
  int repeat;
  Words digest;
};

TEST(Sha256, PublishedVectors) {
  const Vector vectors[] = {
      {"",
       1,
       {0xe3b0c442, 0x98fc1c14, 0x9afbf4c8, 0x996fb924, 0x27ae41e4, 0x649b934c, 0xa495991b, 0x7852b855}},
      {"abc",
       1,
       {0xba7816bf, 0x8f01cfea, 0x414140de, 0x5dae2223, 0xb00361a3, 0x96177a9c, 0xb410ff61, 0xf20015ad}},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       1,
       {0x248d6a61, 0xd20638b8, 0xe5c02693, 0x0c3e6039, 0xa33ce459, 0x64ff2167, 0xf6ecedd4, 0x19db06c1}},
      {"a",
       1000000,
       {0xcdc76e5c, 0x9914fb92, 0x81a1c7e2, 0x84d73e67, 0xf1809a48, 0xa497200e, 0x046d39cc, 0xc7112cd0}},
  };
  for (const auto& v : vectors) {
    std::string whole;
    // The million-byte vector is built by repetition, then hashed both in one add and one byte at
    // a time through add_u8.
    for (int i = 0; i < v.repeat; ++i) whole += v.message;
    EXPECT_EQ(ours(whole.data(), static_cast<int>(whole.size())), v.digest) << v.message;
    Jy::Sha256 bytes;
    for (char ch : whole) bytes.add_u8(static_cast<unsigned char>(ch));
    EXPECT_EQ(digestOf(bytes), v.digest) << v.message;
  }
}

TEST(Sha256, EveryLengthMatchesOpenSsl) {
  const auto data = randomBytes(300, 9);
  // Every length from 0 to 300 is tried, which covers the empty message and several 64-byte block
  // edges.
  for (int n = 0; n <= 300; ++n)
    ASSERT_EQ(ours(data.data(), n), openssl(data.data(), static_cast<size_t>(n))) << n;
}

TEST(Sha256, SplitAtEveryBoundaryAndAlignment) {
  const auto data = randomBytes(200, 10);
  // Starting one byte in makes the input unaligned, and every split of the 150 bytes into two adds
  // must give the same digest.
  const Words expected = openssl(data.data() + 1, 150);
  for (int split = 0; split <= 150; ++split) {
    Jy::Sha256 s;
    s.add(data.data() + 1, split);
    s.add(data.data() + 1 + split, 150 - split);
    ASSERT_EQ(digestOf(s), expected) << split;
  }
  // Runs of awkward pieces: partial words, whole blocks and one past.
  for (int piece : {1, 3, 5, 63, 64, 65}) {
    Jy::Sha256 s;
    // The last piece is cut to what remains, e.g. with pieces of 64 the adds are 64, 64 and 22
    // bytes.
    for (int at = 0; at < 150; at += piece) s.add(data.data() + 1 + at, std::min(piece, 150 - at));
    EXPECT_EQ(digestOf(s), expected) << piece;
  }
}

TEST(Sha256, PaddingAroundTheLengthField) {
  // 55 bytes pad into one final block, 56 need a second.
  const auto data = randomBytes(128, 11);
  // 119 and 120 repeat the same padding boundary one block later.
  for (int n : {55, 56, 57, 63, 64, 119, 120})
    EXPECT_EQ(ours(data.data(), n), openssl(data.data(), size_t(n))) << n;
}

TEST(Sha256, GetValueLeavesTheMessageOpen) {
  const auto data = randomBytes(100, 12);
  Jy::Sha256 s;
  s.add(data.data(), 40);
  const Words first = digestOf(s);
  // A second read must match the first, and bytes added afterwards must continue the same message.
  EXPECT_EQ(digestOf(s), first);
  EXPECT_EQ(first, openssl(data.data(), 40));
  s.add(data.data() + 40, 60);
  EXPECT_EQ(digestOf(s), openssl(data.data(), 100));
}

TEST(Sha256, IgnoresEmptyAndNegativeAdds) {
  Jy::Sha256 s;
  s.add(nullptr, 0);
  s.add(nullptr, -7);
  // A negative count adds nothing: the bit length stays zero and the digest equals that of the
  // empty message.
  EXPECT_EQ(s.bitLength, 0u);
  EXPECT_EQ(digestOf(s), openssl("", 0));
}

}  // namespace
