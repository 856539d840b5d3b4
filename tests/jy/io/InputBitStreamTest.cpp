#include "jy/io/InputBitStream_Memory.h"

#include <gtest/gtest.h>

#include "tests/support/FatalCatcher.h"

namespace {

TEST(InputBitStream, BitsComeMostSignificantFirstFromBigEndianWords) {
  const unsigned char data[] = {0xA5, 0x00, 0xFF, 0x01, 0x80};
  Jy::InputBitStream_Memory bits(data, sizeof data);
  const int expected[] = {1, 0, 1, 0, 0, 1, 0, 1};
  for (int bit : expected) EXPECT_EQ(bits.getBit(), static_cast<unsigned>(bit));
  EXPECT_EQ(bits.cursor, data + 4);  // a whole word was loaded
  EXPECT_EQ(bits.bitsLeft, 24);
  EXPECT_EQ(bits.getBits(16), 0x00FFu);
  EXPECT_EQ(bits.getBits(8), 0x01u);
  EXPECT_EQ(bits.bitsLeft, 0);
  EXPECT_FALSE(bits.overran());
}

TEST(InputBitStream, LookAheadAppendsSixteenBitsBelowTheUnreadOnes) {
  const unsigned char data[] = {0x12, 0x34, 0x56, 0x78};
  Jy::InputBitStream_Memory bits(data, sizeof data);
  EXPECT_EQ(bits.peekBits(12), 0x123u);  // 0 left: two bytes appended
  EXPECT_EQ(bits.bitsLeft, 16);
  EXPECT_EQ(bits.cursor, data + 2);
  bits.skipBits(12);
  EXPECT_EQ(bits.peekBits(8), 0x45u);  // 4 left: two more appended below them
  EXPECT_EQ(bits.bitsLeft, 20);
  EXPECT_EQ(bits.getBits(16), 0x4567u);
  EXPECT_EQ(bits.getBits(4), 0x8u);
  EXPECT_EQ(bits.peekBits(0), 0u);
  EXPECT_FATAL(bits.peekBits(17));
}

TEST(InputBitStream, PastTheEndReadsZerosAndSaysSo) {
  const unsigned char data[] = {0xFF, 0xFF, 0xFF};
  Jy::InputBitStream_Memory bits(data, sizeof data);
  EXPECT_EQ(bits.getBit(), 1u);  // loads 3 real bytes and one zero
  EXPECT_EQ(bits.overrun, 1);
  EXPECT_EQ(bits.cursor, data + 3);
  EXPECT_EQ(bits.getBits(16), 0xFFFFu);
  EXPECT_EQ(bits.getBits(15), 0x7F00u);  // 7 ones of the last real byte, then the zeros
  EXPECT_TRUE(bits.overran());
  Jy::InputBitStream_Memory empty(nullptr, 0);
  EXPECT_EQ(empty.getBits(16), 0u);
  EXPECT_EQ(empty.overrun, 2);
  bits.skipBits(100);  // never more than are unread
  EXPECT_EQ(bits.bitsLeft, 0);
}

}  // namespace
