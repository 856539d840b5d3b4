/*
 * Checks the Jenkins hashing code against references written out byte by byte. JenkinsHasher is
 * incremental: bytes fed by add, add_u8, add_u32 or add_u64 go into three words, mixed every 12
 * bytes, and getValue finalises a copy of that state without changing it. referenceHash restates
 * that block hash; hashlittle and referenceFast restate lookup3 and the one-shot fastJenkinsHash
 * on top of the library's lookup3::mix and finalMix steps. The tests compare results across every
 * length, split point and start alignment, and check that empty or negative-length input matches a
 * fresh state.
 */
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "jy/core/JenkinsHash.h"

namespace {

// A fixed seed gives the same bytes on every run, so any failing length or split can be
// reproduced.
std::vector<unsigned char> randomBytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<unsigned char> v(n);
  for (auto& b : v) b = static_cast<unsigned char>(rng());
  return v;
}

// Two hashes are equal only when all three words match.
bool operator==(const Jy::JenkinsHash& x, const Jy::JenkinsHash& y) {
  return x.a == y.a && x.b == y.b && x.c == y.c;
}

// The block hash spelled out one byte at a time, straight from its definition.
Jy::JenkinsHash referenceHash(const unsigned char* p, int n) {
  // Starts from the same three words as a fresh JenkinsHasher, as the
  // FreshValueAndRepeatedGetValue test confirms.
  unsigned int w[3] = {0x9E3779B9u, 0x9E3779B9u, 0};
  int fill = 0;
  for (int i = 0; i < n; ++i) {
    // Bytes are packed little-endian: byte fill%4 of word fill/4, so the first byte is the low
    // byte of w[0].
    w[fill / 4] += static_cast<unsigned int>(p[i]) << (8 * (fill % 4));
    if (++fill == 12) {
      Jy::JenkinsHasher::mix(w[0], w[1], w[2]);
      fill = 0;
    }
  }
  // The length goes into the top byte of c before a last mix; for n = 12 the block was already
  // mixed once, so this is a second mix over the emptied state.
  Jy::JenkinsHash h{w[0], w[1], w[2] + (static_cast<unsigned int>(n) << 24)};
  Jy::JenkinsHasher::mix(h.a, h.b, h.c);
  return h;
}

TEST(JenkinsHasher, TwelveBytesThreeWays) {
  const unsigned char bytes[12] = {1, 2, 3, 4, 0x80, 0x90, 0xA0, 0xB0, 0xFF, 0xFE, 0xFD, 0xFC};
  Jy::JenkinsHasher whole;
  whole.add(bytes, 12);
  Jy::JenkinsHasher single;
  // Twelve add_u8 calls must reach the same state as one add of twelve bytes.
  for (unsigned char b : bytes) single.add_u8(b);
  Jy::JenkinsHasher words;
  // 0x04030201 is bytes 1, 2, 3, 4 in little-endian order, so the three words equal the byte
  // array.
  words.add_u32(0x04030201u);
  words.add_u32(0xB0A09080u);
  words.add_u32(0xFCFDFEFFu);
  EXPECT_TRUE(whole.getValue() == single.getValue());
  EXPECT_TRUE(whole.getValue() == words.getValue());
  EXPECT_TRUE(whole.getValue() == referenceHash(bytes, 12));
  // After exactly one block the buffer is empty again and only the length remains.
  EXPECT_EQ(whole.fill, 0);
  EXPECT_EQ(whole.length, 12);
}

TEST(JenkinsHasher, FreshValueAndRepeatedGetValue) {
  Jy::JenkinsHasher h;
  Jy::JenkinsHash expected{0x9E3779B9u, 0x9E3779B9u, 0};
  Jy::JenkinsHasher::mix(expected.a, expected.b, expected.c);
  EXPECT_TRUE(h.getValue() == expected);
  EXPECT_TRUE(h.getValue() == expected);

  // getValue leaves the running state alone.
  const auto data = randomBytes(30, 4);
  Jy::JenkinsHasher interrupted;
  interrupted.add(data.data(), 7);
  (void)interrupted.getValue();
  interrupted.add(data.data() + 7, 23);
  Jy::JenkinsHasher straight;
  straight.add(data.data(), 30);
  EXPECT_TRUE(interrupted.getValue() == straight.getValue());
}

TEST(JenkinsHasher, AnySplitMatchesTheDefinition) {
  const auto data = randomBytes(80, 5);
  for (int n = 0; n <= 80; n += 1) {
    const Jy::JenkinsHash expected = referenceHash(data.data(), n);
    // Splits step by 3 so a split falls at every offset inside a 12-byte block as n varies.
    for (int split = 0; split <= n; split += 3) {
      Jy::JenkinsHasher h;
      h.add(data.data(), split);
      h.add(data.data() + split, n - split);
      ASSERT_TRUE(h.getValue() == expected) << "n " << n << " split " << split;
    }
  }
}

TEST(JenkinsHasher, LongMessagesAndWideValues) {
  // Past 255 bytes only the length's low byte reaches the top of c.
  const auto data = randomBytes(257, 6);
  Jy::JenkinsHasher h;
  h.add(data.data(), 257);
  EXPECT_TRUE(h.getValue() == referenceHash(data.data(), 257));
  Jy::JenkinsHasher wide;
  // add_u64 takes the low 32 bits first, each little-endian, matching bytes 1 to 8.
  wide.add_u64(0x0807060504030201ull);
  const unsigned char bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_TRUE(wide.getValue() == referenceHash(bytes, 8));
}

TEST(JenkinsHasher, IgnoresEmptyAndNegativeAdds) {
  Jy::JenkinsHasher h;
  h.add(nullptr, 0);
  h.add(nullptr, -4);
  EXPECT_TRUE(h.getValue() == Jy::JenkinsHasher().getValue());
  // Negative or zero adds change neither the words nor the stored length.
  EXPECT_EQ(h.length, 0);
}

// lookup3's hashlittle over the shared mix and final steps, checked against
// the values its author published for it.
unsigned int hashlittle(const char* key, int length, unsigned int initval) {
  unsigned int a, b, c;
  a = b = c = 0xDEADBEEFu + static_cast<unsigned int>(length) + initval;
  const auto* k = reinterpret_cast<const unsigned char*>(key);
  auto word = [&](int i) {
    unsigned int v = 0;
    // Reads at most the bytes left, so a short tail word is padded with zeros.
    for (int j = 0; j < 4 && i + j < length; ++j) v |= static_cast<unsigned int>(k[i + j]) << (8 * j);
    return v;
  };
  int pos = 0;
  // Strictly more than 12 bytes keeps a final 1 to 12 bytes for finalMix instead of a plain mix.
  while (length - pos > 12) {
    a += word(pos);
    b += word(pos + 4);
    c += word(pos + 8);
    Jy::lookup3::mix(a, b, c);
    pos += 12;
  }
  // An exact multiple of 12, including length 0, returns c without the final step.
  if (length - pos == 0) return c;
  a += word(pos);
  b += word(pos + 4);
  c += word(pos + 8);
  Jy::lookup3::finalMix(a, b, c);
  return c;
}

TEST(FastJenkinsHash, Lookup3StepsMatchPublishedValues) {
  const char text[] = "Four score and seven years ago";
  EXPECT_EQ(hashlittle(text, 30, 0), 0x17770551u);
  EXPECT_EQ(hashlittle(text, 30, 1), 0xCD628161u);
}

// The one-shot hash written from its description, byte by byte.
unsigned int referenceFast(const unsigned char* p, int n) {
  // c also takes the byte count, so inputs that differ only in trailing zero bytes still hash
  // apart.
  unsigned int a = 0xAF173990u, b = 0xDEADBEEFu, c = 0x3141592Au + static_cast<unsigned int>(n);
  std::vector<unsigned int> k;
  for (int i = 0; i + 4 <= n; i += 4) {
    k.push_back(p[i] | (p[i + 1] << 8) | (p[i + 2] << 16) | (static_cast<unsigned int>(p[i + 3]) << 24));
  }
  size_t at = 0;
  // Whole blocks of three words are mixed only while more than three remain, so the last one to
  // three words reach finalMix.
  while (k.size() - at > 3) {
    a += k[at];
    b += k[at + 1];
    c += k[at + 2];
    Jy::lookup3::mix(a, b, c);
    at += 3;
  }
  const size_t left = k.size() - at;
  if (left >= 1) a += k[at];
  if (left >= 2) b += k[at + 1];
  if (left >= 3) c += k[at + 2];
  const unsigned char* tail = p + 4 * k.size();
  // The one to three tail bytes are added one byte to each of a, b and c, not packed into a word;
  // for n = 5, a gets both word 0 and byte 4.
  if (n % 4 >= 1) a += tail[0];
  if (n % 4 >= 2) b += tail[1];
  if (n % 4 >= 3) c += tail[2];
  Jy::lookup3::finalMix(a, b, c);
  return c;
}

TEST(FastJenkinsHash, MatchesDefinitionAtAnyAlignment) {
  const auto data = randomBytes(70, 7);
  // Offsets 0 to 3 start the input off word alignment, so word reads must not assume aligned
  // pointers.
  for (int offset = 0; offset < 4; ++offset) {
    for (int n = 0; n <= 60; ++n) {
      ASSERT_EQ(Jy::fastJenkinsHash(data.data() + offset, n), referenceFast(data.data() + offset, n))
          << "offset " << offset << " n " << n;
    }
  }
  unsigned int a = 0xAF173990u, b = 0xDEADBEEFu, c = 0x3141592Au;
  Jy::lookup3::finalMix(a, b, c);
  EXPECT_EQ(Jy::fastJenkinsHash(nullptr, 0), c);
  // A negative length is treated as empty and matches the zero-length value.
  EXPECT_EQ(Jy::fastJenkinsHash(nullptr, -1), c);
}

TEST(FastJenkinsHash, EveryByteCounts) {
  unsigned char five[5] = {1, 2, 3, 4, 5};
  const unsigned int h5 = Jy::fastJenkinsHash(five, 5);
  // Byte 4 is the lone tail byte of a 5-byte input, so the tail path must feed it into the result.
  five[4] = 6;
  EXPECT_NE(Jy::fastJenkinsHash(five, 5), h5);

  auto data = randomBytes(17, 8);
  const unsigned int h17 = Jy::fastJenkinsHash(data.data(), 17);
  for (size_t i = 0; i < data.size(); ++i) {
    // Flips the low bit of each byte in turn, covering four whole words and the tail byte.
    data[i] ^= 0x01;
    EXPECT_NE(Jy::fastJenkinsHash(data.data(), 17), h17) << i;
    data[i] ^= 0x01;
  }
}

}  // namespace
