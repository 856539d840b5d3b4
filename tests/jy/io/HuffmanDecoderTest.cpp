/*
 * Tests two Huffman decoders against hand-built and writer-produced code lengths. HuffmanDecoderT1
 * is built from a length array and decodes straight from an InputBitStream_Memory, with codes
 * assigned longest first. HuffmanDecoderr16 takes lengths written into its public fields, is
 * built, and maps a left-aligned 16-bit window to a symbol, with codes assigned shortest first.
 * Both return -1 where no code reaches, and both refuse length sets that overfill the code space
 * or exceed their limits.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "jy/io/HuffmanDecoder.h"
#include "jy/io/HuffmanDecoderr16.h"
#include "tools/jyz/BitWriter.h"
#include "tools/jyz/HuffmanCodeBuilder.h"

namespace {

// With codeBits 0, {1, 2, 2} gives codeBits 2 and a 4-entry table; passing 4 for {1, 1} gives 16
// entries.
bool build(Jy::HuffmanDecoderT1& decoder, std::vector<int> lengths, int codeBits = 0) {
  return decoder.buildFromLengths(Jy::StaticArray<int>(lengths.data(), static_cast<int>(lengths.size())),
                                  codeBits);
}

// Sets count to the full vector size but copies at most the first 512 lengths, then leaves all
// checking to build().
bool build(Jy::HuffmanDecoderr16& decoder, const std::vector<int>& lengths) {
  decoder.count = static_cast<int>(lengths.size());
  for (std::size_t i = 0; i < lengths.size() && i < 512; ++i)
    decoder.lengths[i] = static_cast<std::uint8_t>(lengths[i]);
  return decoder.build();
}

TEST(HuffmanDecoderT1, LongestCodesComeFirst) {
  Jy::HuffmanDecoderT1 decoder;
  ASSERT_TRUE(build(decoder, {1, 2, 2}));
  EXPECT_EQ(decoder.codeBits, 2);
  EXPECT_EQ(decoder.tableSize, 4);
  // A = 1, B = 00, C = 01: the bits 1 00 01 1 01.
  const std::uint8_t data[] = {0b10001101, 0b10000000};
  Jy::InputBitStream_Memory bits(data, sizeof data);
  for (int expected : {0, 1, 2, 0, 2}) EXPECT_EQ(decoder.decode(bits), expected);
}

TEST(HuffmanDecoderr16, ShortestCodesComeFirst) {
  Jy::HuffmanDecoderr16 decoder;
  ASSERT_TRUE(build(decoder, {1, 2, 2}));
  // A = 0, B = 10, C = 11.
  EXPECT_EQ(decoder.lookup(0x0000), 0);
  // lookup reads the code from the top bits: 0x7FFF starts with 0 (A), 0x8000 with 10 (B) and
  // 0xC123 with 11 (C).
  EXPECT_EQ(decoder.lookup(0x7FFF), 0);
  EXPECT_EQ(decoder.lookup(0x8000), 1);
  EXPECT_EQ(decoder.lookup(0xC123), 2);
}

// Random alphabets: every symbol's code, as the writer assigns it, decodes
// back to the symbol, also when the code is longer than the first table.
TEST(HuffmanDecoders, DecodeTheCodesTheWriterAssigns) {
  std::mt19937 random(7);
  for (int round = 0; round < 60; ++round) {
    const bool r16 = round % 2 == 0;
    // Even rounds exercise r16 with 2 to 512 symbols and lengths up to 16; odd rounds exercise T1
    // with 2 to 4096 symbols and lengths up to 15.
    const std::size_t symbols = r16 ? 2 + random() % 511 : 2 + random() % 4095;
    std::vector<std::uint32_t> frequencies(symbols);
    // Skewed counts give long codes; some symbols unused.
    for (auto& f : frequencies) f = random() % 4 == 0 ? 0 : 1u << (random() % 20);
    // Guarantees at least two symbols with nonzero counts, even when every random count came out
    // zero.
    frequencies[0] = 1;
    frequencies[1] = 1;
    const int maxLength = r16 ? 16 : 15;
    const std::vector<int> lengths = JyTool::huffmanLengths(frequencies, maxLength);
    const std::vector<std::uint32_t> codes =
        r16 ? JyTool::deflateCodes(lengths) : JyTool::longestFirstCodes(lengths);

    JyTool::BitWriter out;
    std::vector<int> sent;
    for (int i = 0; i < 2000; ++i) {
      const std::size_t s = random() % symbols;
      // Unused symbols have length 0 and no code, so they never enter sent.
      if (lengths[s] == 0) continue;
      out.put(codes[s], lengths[s]);
      sent.push_back(static_cast<int>(s));
    }
    // Zero padding keeps the 16-bit window built below, and any read-ahead past the last code,
    // inside the written data.
    out.put(0, 32);
    const std::vector<std::uint8_t> data = out.take();

    if (r16) {
      Jy::HuffmanDecoderr16 decoder;
      ASSERT_TRUE(build(decoder, lengths));
      std::size_t bit = 0;
      for (int expected : sent) {
        std::uint32_t next16 = 0;
        // Gathers the 16 bits starting at bit, most significant first, into the left-aligned
        // window lookup expects.
        for (int k = 0; k < 16; ++k) {
          const std::size_t at = bit + static_cast<std::size_t>(k);
          next16 = next16 << 1 | ((data[at / 8] >> (7 - at % 8)) & 1u);
        }
        const int symbol = decoder.lookup(next16);
        ASSERT_EQ(symbol, expected) << "round " << round;
        // lookup consumes nothing, so the position advances by the decoded symbol's own length.
        bit += decoder.lengths[symbol];
      }
    } else {
      Jy::HuffmanDecoderT1 decoder;
      ASSERT_TRUE(build(decoder, lengths));
      Jy::InputBitStream_Memory bits(data.data(), static_cast<int>(data.size()));
      for (int expected : sent) ASSERT_EQ(decoder.decode(bits), expected) << "round " << round;
    }
  }
}

TEST(HuffmanDecoderT1, RefusesLengthsThatDescribeNoTable) {
  Jy::HuffmanDecoderT1 decoder;
  EXPECT_FALSE(build(decoder, {1, 1, 1})) << "three codes of one bit";
  EXPECT_FALSE(build(decoder, {2, 1, 1}));
  EXPECT_FALSE(build(decoder, {16, 1})) << "a length beyond four bits";
  EXPECT_FALSE(build(decoder, {-1, 1}));
  // The longest length is 3, more than the 2-bit table asked for.
  EXPECT_FALSE(build(decoder, {3, 3, 2}, 2)) << "a table narrower than the longest code";
  EXPECT_FALSE(build(decoder, std::vector<int>(4097, 12))) << "symbols beyond 12 bits";
  // 4096 codes of 12 bits fill the code space exactly (4096 × 1/4096), while 4097 overfill it.
  EXPECT_TRUE(build(decoder, std::vector<int>(4096, 12)));
  EXPECT_TRUE(build(decoder, {1, 1}, 4)) << "a wider table than needed";
  EXPECT_EQ(decoder.tableSize, 16);
}

TEST(HuffmanDecoderT1, EntriesNoCodeReachesDecodeToNothing) {
  Jy::HuffmanDecoderT1 decoder;
  const std::uint8_t ones[] = {0xFF, 0xFF};
  Jy::InputBitStream_Memory bits(ones, sizeof ones);
  EXPECT_EQ(decoder.decode(bits), -1) << "never built";
  ASSERT_TRUE(build(decoder, {0, 1}));  // one code: 0
  EXPECT_EQ(decoder.decode(bits), -1);
  // decode found no code, so the bits it looked at stay unread.
  EXPECT_EQ(bits.bitsLeft, 16) << "nothing consumed";
  ASSERT_TRUE(build(decoder, {0, 0}));
  EXPECT_EQ(decoder.tableSize, 1);
  EXPECT_EQ(decoder.decode(bits), -1);

  // A rebuild of the same size leaves the entries it does not cover as they were.
  ASSERT_TRUE(build(decoder, {2, 2, 2, 2}));
  // Same 4-entry table: the two codes fill only entries 00 and 01, so entry 10 still holds symbol
  // 2 from the four-code build, which is what the input 10 decodes to.
  ASSERT_TRUE(build(decoder, {2, 2}));
  const std::uint8_t ten[] = {0b10000000, 0};
  Jy::InputBitStream_Memory again(ten, sizeof ten);
  EXPECT_EQ(decoder.decode(again), 2);
}

TEST(HuffmanDecoderr16, RefusesLengthsThatDescribeNoCode) {
  Jy::HuffmanDecoderr16 decoder;
  EXPECT_FALSE(build(decoder, {1, 1, 1}));
  EXPECT_FALSE(build(decoder, {2, 1, 1}));
  EXPECT_FALSE(build(decoder, {17, 1}));
  decoder.count = 600;
  // count is set directly, beyond the 512 lengths the helper copies, to reach build()'s own size
  // check.
  EXPECT_FALSE(decoder.build()) << "more symbols than the table holds";
  std::vector<int> overfull(512, 9);
  overfull[0] = 1;  // half the space, then 511 codes of 1/512 each
  EXPECT_FALSE(build(decoder, overfull));
  // 512 codes of 9 bits fill the code space exactly.
  EXPECT_TRUE(build(decoder, std::vector<int>(512, 9)));
}

TEST(HuffmanDecoderr16, PartialCodesLeaveTheRestUnreachable) {
  Jy::HuffmanDecoderr16 decoder;
  ASSERT_TRUE(build(decoder, {1}));
  EXPECT_EQ(decoder.lookup(0x0000), 0);
  EXPECT_EQ(decoder.lookup(0x8000), -1);
  // One 16-bit code: the walk through the tree ends in it, its neighbours in nothing.
  std::vector<int> lengths(3, 0);
  lengths[2] = 16;
  ASSERT_TRUE(build(decoder, lengths));
  EXPECT_EQ(decoder.lookup(0x0000), 2);
  // Shortest-first assignment gives the lone 16-bit code all zeros, so any set bit misses it.
  EXPECT_EQ(decoder.lookup(0x0001), -1);
  EXPECT_EQ(decoder.lookup(0x0040), -1);
  ASSERT_TRUE(build(decoder, std::vector<int>(3, 0)));
  EXPECT_EQ(decoder.lookup(0x1234), -1);
}

}  // namespace
