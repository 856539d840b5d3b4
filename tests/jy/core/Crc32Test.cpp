/*
 * Checks Jy's CRC-32 routines against zlib's crc32 and get_crc_table, which serve as the
 * reference. The free functions crc32 and crc32b, the incremental Crc32 accumulator and the raw
 * crc32Kernel are each run on the standard check string, on empty and negative counts, on every
 * length and start alignment near the word loop, on long runs near the lane edges, and on a 1 MiB
 * block. Random data comes from seeded mt19937 generators, so each run sees the same bytes.
 */
#include <zlib.h>

#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "jy/core/Crc32.h"

namespace {

constexpr unsigned int checkValue = 0xCBF43926u;  // CRC-32 of "123456789"

// Fills n bytes from a Mersenne Twister seeded with seed, keeping the low 8 bits of each draw. The
// same seed always gives the same bytes, so a failing offset or length can be reproduced.
std::vector<unsigned char> randomBytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<unsigned char> v(n);
  for (auto& b : v) b = static_cast<unsigned char>(rng());
  return v;
}

unsigned int zlibCrc(const unsigned char* p, size_t n) {
  // With an initial value of 0, zlib returns the finished CRC of the buffer. That is the form
  // Jy::crc32 and Crc32::getValue are expected to match.
  return static_cast<unsigned int>(::crc32(0L, p, static_cast<uInt>(n)));
}

TEST(Crc32, TableIsTheStandardReflectedTable) {
  const auto* reference = get_crc_table();
  // All 256 entries must equal zlib's table. ASSERT stops at the first mismatch and reports its
  // index.
  for (int i = 0; i < 256; ++i) ASSERT_EQ(Jy::crc32Table[i], reference[i]) << i;
  EXPECT_EQ(Jy::crc32Table[1], 0x77073096u);
}

TEST(Crc32, CheckValueInEveryFormAndAlignment) {
  const char digits[] = "123456789";
  alignas(16) unsigned char buffer[32];
  // The 32-byte buffer holds the 9 digits at each of the 16 offsets, the last one ending at byte
  // 24, so every start alignment within a 16-byte boundary is tried.
  for (int offset = 0; offset < 16; ++offset) {
    std::memcpy(buffer + offset, digits, 9);
    const unsigned char* p = buffer + offset;
    EXPECT_EQ(Jy::crc32(p, 9), checkValue) << offset;
    EXPECT_EQ(Jy::crc32b(p, 9), checkValue) << offset;

    Jy::Crc32 whole;
    whole.add(p, 9);
    EXPECT_EQ(whole.getValue(), checkValue) << offset;

    Jy::Crc32 bytes;
    // Feeding one byte at a time must reach the same value as one add, so the accumulator has to
    // carry its register across calls.
    for (int i = 0; i < 9; ++i) bytes.add_u8(p[i]);
    EXPECT_EQ(bytes.getValue(), checkValue) << offset;
  }
}

TEST(Crc32, EmptyAndNegativeCounts) {
  const unsigned char byte = 0x5A;
  EXPECT_EQ(Jy::crc32(&byte, 0), 0u);
  EXPECT_EQ(Jy::crc32(nullptr, 0), 0u);
  EXPECT_EQ(Jy::crc32(&byte, -5), 0u);
  EXPECT_EQ(Jy::crc32b(&byte, -1), 0u);
  EXPECT_EQ(Jy::crc32b(&byte, 0), 0u);
  // The kernel returns the register it was given, unchanged, when there is nothing to fold, for
  // zero and negative counts alike.
  EXPECT_EQ(Jy::crc32Kernel(&byte, 0, 0x12345678u), 0x12345678u);
  EXPECT_EQ(Jy::crc32Kernel(&byte, -3, 0x12345678u), 0x12345678u);
  EXPECT_EQ(Jy::Crc32().getValue(), 0u);
}

// Every length and start alignment around the word kernel's boundaries.
TEST(Crc32, MatchesZlibOverLengthsAndAlignments) {
  const auto data = randomBytes(600, 1);
  // Offsets 0 to 7 with lengths 0 to 300 read at most up to byte 307 of the 600, so every pairing
  // stays inside the data.
  for (int offset = 0; offset < 8; ++offset) {
    for (int n = 0; n <= 300; ++n) {
      const unsigned char* p = data.data() + offset;
      const unsigned int expected = zlibCrc(p, static_cast<size_t>(n));
      ASSERT_EQ(Jy::crc32(p, n), expected) << "offset " << offset << " n " << n;
      ASSERT_EQ(Jy::crc32b(p, n), expected) << "offset " << offset << " n " << n;
    }
  }
}

TEST(Crc32, KernelContinuesAcrossEverySplit) {
  const auto data = randomBytes(97, 2);
  const int n = static_cast<int>(data.size());
  const unsigned int expected = zlibCrc(data.data(), data.size());
  for (int split = 0; split <= n; ++split) {
    // The kernel works on the raw register. The run starts from all ones and the caller inverts
    // the final register, which is why ~reg is compared with zlib. Split 0 makes the first call
    // empty and split n makes the second empty.
    unsigned int reg = Jy::crc32Kernel(data.data(), split, 0xFFFFFFFFu);
    reg = Jy::crc32Kernel(data.data() + split, n - split, reg);
    ASSERT_EQ(~reg, expected) << split;

    Jy::Crc32 acc;
    acc.add(data.data(), split);
    // Mixes a bulk add with per-byte adds at every split point.
    for (int i = split; i < n; ++i) acc.add_u8(data[static_cast<size_t>(i)]);
    ASSERT_EQ(acc.getValue(), expected) << split;
  }
}

// Long runs go through the interleaved lanes; their edges and a register
// carried in from an earlier call must not matter.
TEST(Crc32, LongRunsAroundTheLaneEdges) {
  const auto data = randomBytes(10000, 4);
  for (int offset = 0; offset < 8; ++offset) {
    // The lengths sit on and just beside 1536 and 3072, plus a few uneven sizes. With offset 7,
    // the longest (9990) ends at byte 9997 of the 10000.
    for (int n : {1535, 1536, 1537, 1543, 1551, 1552, 3071, 3072, 3073, 4613, 9990}) {
      const unsigned char* p = data.data() + offset;
      ASSERT_EQ(Jy::crc32(p, n), zlibCrc(p, static_cast<size_t>(n))) << "offset " << offset << " n " << n;
    }
  }
  const unsigned int expected = zlibCrc(data.data(), 9000);
  // The splits fall on both sides of 1536, so a register carried in from an earlier call must
  // continue correctly into and out of the long-run path.
  for (int split : {1, 7, 500, 1536, 2000, 4095, 7463}) {
    const unsigned int reg = Jy::crc32Kernel(data.data(), split, 0xFFFFFFFFu);
    ASSERT_EQ(~Jy::crc32Kernel(data.data() + split, 9000 - split, reg), expected) << split;
  }
}

TEST(Crc32, LargeBlockMatchesZlib) {
  const auto data = randomBytes(1 << 20, 3);
  EXPECT_EQ(Jy::crc32(data.data(), static_cast<int>(data.size())), zlibCrc(data.data(), data.size()));
  // crc32b starts one byte in, so the large block is also checked from an odd address.
  EXPECT_EQ(Jy::crc32b(data.data() + 1, static_cast<int>(data.size()) - 1),
            zlibCrc(data.data() + 1, data.size() - 1));
}

}  // namespace
