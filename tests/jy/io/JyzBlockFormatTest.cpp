// The block formats bit by bit, on streams and bodies written by hand.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jy/io/JyzBlockDecoders.h"
#include "jy/io/JyzFormat.h"
#include "jy/io/JyzInputStream.h"
#include "tests/jy/io/JyzTestSupport.h"
#include "tests/jy/io/ScriptedSource.h"
#include "tools/jyz/BitWriter.h"
#include "tools/jyz/HuffmanCodeBuilder.h"
#include "tools/jyz/JyzBlockEncoders.h"
#include "tools/jyz/JyzWriter.h"

namespace {

using JyTest::Bytes;

// Copies bytes into a std::string so comparisons print readably on failure.
std::string text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Reads a whole entry from a stream held in memory.
JyTest::ReadResult readEntry(const Bytes& stream, int size, unsigned flags,
                             const std::vector<int>& pattern = JyTest::wholeRead) {
  Jy::MemoryInputStream source(stream.data(), static_cast<int>(stream.size()));
  Jy::JyzInputStream entry;
  // flags carries the entry's method, as the tests pass 1 or 3 here. size is the exact unpacked
  // length the entry must yield.
  entry.setStream(source, size, flags);
  // pattern lists the request sizes readAll uses, so block handling can be checked under different
  // ways of reading.
  return JyTest::readAll(entry, pattern);
}

// Little-endian: 4096 is written as 0x00 0x10.
void putU16(Bytes& out, unsigned v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// A compressed block of code 1 or 2 around a body.
Bytes block16(int code, unsigned n, const Bytes& body) {
  // Layout: code byte, 16-bit output count n, 16-bit body length, then the body. Both counts must
  // fit in 16 bits.
  Bytes out{static_cast<std::uint8_t>(code)};
  putU16(out, n);
  putU16(out, static_cast<unsigned>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

TEST(JyzFormat, AnEmptyEntryReadsNothingFromItsSource) {
  JyTest::ScriptedSource source("\x01\x02\x03");
  Jy::JyzInputStream entry;
  entry.setStream(source, 0, 1);
  std::uint8_t b[16];
  // A size-0 entry answers at once with 0 bytes and endOfData.
  EXPECT_EQ(entry.read_(b, 16), 0);
  EXPECT_EQ(entry.lastError.kind, Jy::SysError::endOfData);
  // No read or seek reached the source, and its position is unchanged.
  EXPECT_TRUE(source.asks.empty());
  EXPECT_EQ(source.getPosition(), 0);
}

// Method 1 ---------------------------------------------------------------------

TEST(JyzFormat, Method1MatchesReachBackIntoTheRing) {
  // Literals a, b, c, then the match 0x21 0x00: length 4 from distance 3.
  EXPECT_EQ(text(readEntry(block16(1, 7, {0x08, 'a', 'b', 'c', 0x21, 0x00}), 7, 1).bytes), "abcabca");
  // a, then distance 1 length 18: eighteen more a.
  EXPECT_EQ(text(readEntry(block16(1, 19, {0x02, 'a', 0x0F, 0x00}), 19, 1).bytes), std::string(19, 'a'));
  // The largest distance, 4096, across blocks: a stored block of 4096 bytes
  // then a match of its first three.
  Bytes stream{0};
  // Code byte 0 followed by a 16-bit count and that many bytes is a block stored as it is, with no
  // body-length word.
  putU16(stream, 4096);
  const Bytes first = JyTest::sampleNoise(4096);
  stream.insert(stream.end(), first.begin(), first.end());
  const Bytes second = block16(1, 3, {0x01, 0xF0, 0xFF});
  stream.insert(stream.end(), second.begin(), second.end());
  const Bytes got = readEntry(stream, 4099, 1).bytes;
  ASSERT_EQ(got.size(), 4099u);
  // Output bytes 4096 to 4098 equal the first three stored bytes. The match reached back the full
  // 4096 bytes, across the block boundary.
  EXPECT_TRUE(std::equal(first.begin(), first.begin() + 3, got.begin() + 4096));
}

// The body's group would go on, but decoding stops at the block's n.
TEST(JyzFormat, Method1StopsAsSoonAsTheBlockIsComplete) {
  // The match would give 18 bytes; the block holds 5, and the unused flag
  // bits of the group are ignored.
  EXPECT_EQ(text(readEntry(block16(1, 5, {0xFE, 'a', 0x0F, 0x00}), 5, 1).bytes), "aaaaa");
}

// The writer splits 10000 bytes into blocks of at most 4096, so 4096 + 4096 + 1808.
TEST(JyzFormat, Method1EntryOfThreeBlocksReadsTheSameUnderAnyRequests) {
  const Bytes data = JyTest::sampleText(10000);
  JyTool::JyzWriter writer(1);
  writer.write(data.data(), data.size());
  const Bytes stream = writer.finish();
  ASSERT_EQ(writer.blocks().size(), 3u);
  EXPECT_EQ(writer.blocks()[0].n, 4096);
  EXPECT_EQ(writer.blocks()[1].n, 4096);
  EXPECT_EQ(writer.blocks()[2].n, 1808);
  // Whole, byte-by-byte and 1000-byte requests must all give the same bytes, so output must not
  // depend on how requests meet block boundaries.
  for (const auto& pattern : {JyTest::wholeRead, JyTest::byteByByte, std::vector<int>{1000}}) {
    EXPECT_TRUE(readEntry(stream, 10000, 1, pattern).bytes == data);
  }
}

// Method 3 ---------------------------------------------------------------------

// A method-3 block whose literal/length alphabet has 300 symbols.
TEST(JyzFormat, Method3ShortMatchesAndTheLongestLength) {
  std::vector<int> literalLengths(300, 0);
  // Literals a to p, the length code 283 and the short matches 284 and 299.
  const std::vector<int> used = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j',
                                 'k', 'l', 'm', 'n', 'o', 'p', 283, 284, 299};
  std::vector<std::uint32_t> frequencies(300, 0);
  for (int s : used) frequencies[static_cast<std::size_t>(s)] = 1;
  // The lengths come from equal frequencies capped at 15 bits, replacing the zero lengths above.
  literalLengths = JyTool::huffmanLengths(frequencies, 15);
  // Method 3 assigns codes with longestFirstCodes, while the method-2 helper below uses
  // deflateCodes.
  const auto literalCodes = JyTool::longestFirstCodes(literalLengths);
  std::vector<int> distanceLengths(30, 0);
  distanceLengths[0] = 1;  // distance code 0: distance 1
  JyTool::BitWriter bits;
  // The literal/length description comes first, then the distance one, each from its list of
  // lengths.
  JyTool::putWindowHuffmanDescription(bits, literalLengths);
  JyTool::putWindowHuffmanDescription(bits, distanceLengths);
  // Writes one symbol's code in its own bit length.
  auto symbol = [&](int s) {
    bits.put(literalCodes[static_cast<std::size_t>(s)], literalLengths[static_cast<std::size_t>(s)]);
  };

  std::string expected;
  for (char c = 'a'; c <= 'p'; ++c) {
    symbol(c);
    expected += c;
  }
  symbol(284);  // 2 bytes from distance 1
  expected += "pp";
  symbol(299);  // 2 bytes from distance 16: the 16th byte back is c
  expected += expected.substr(expected.size() - 16, 2);
  symbol(283);  // length 227 + 31 = 258 ...
  bits.put(31, 5);
  // Distance code 0 is the only distance code of length 1, written as a single 0 bit.
  bits.put(0, 1);  // ... from distance 1
  expected += std::string(258, expected.back());
  const Bytes body = bits.take();

  // Block code 2 with n equal to the expected length, read with method flags 3.
  const Bytes stream = block16(2, static_cast<unsigned>(expected.size()), body);
  EXPECT_EQ(text(readEntry(stream, static_cast<int>(expected.size()), 3).bytes), expected);
}

TEST(JyzFormat, Method3DistanceCodesBeyond29AreRefused) {
  std::vector<int> literalLengths(284, 0);
  literalLengths['x'] = 1;
  // With code 31 below, the match would need 3 bytes after 'x', so n is 4.
  literalLengths[256] = 1;  // length 3
  std::vector<int> distanceLengths(32, 0);
  distanceLengths[0] = 1;
  // Only codes 0 and 31 get a length, so each is one bit.
  distanceLengths[31] = 1;
  JyTool::BitWriter bits;
  JyTool::putWindowHuffmanDescription(bits, literalLengths);
  JyTool::putWindowHuffmanDescription(bits, distanceLengths);
  const auto literalCodes = JyTool::longestFirstCodes(literalLengths);
  const auto distanceCodes = JyTool::longestFirstCodes(distanceLengths);
  bits.put(literalCodes['x'], 1);
  bits.put(literalCodes[256], 1);
  bits.put(distanceCodes[31], 1);
  const JyTest::ReadResult result = readEntry(block16(2, 4, bits.take()), 4, 3);
  EXPECT_TRUE(result.bytes.empty());
  // Distance code 31 is refused: nothing is delivered and the error kind is checkFailed.
  EXPECT_EQ(result.error, Jy::SysError(Jy::SysError::checkFailed, 0));
}

// Method 2 ---------------------------------------------------------------------

// One compressed sub-block of literals 0-63 followed by 2-byte matches given
// by distance symbol (and extra bits); the output shows which distance each
// match used.
struct T1Match {
  // Distance symbol written after the length code.
  int distanceSymbol;
  // Extra bits for that symbol, written in extraBits bits.
  std::uint32_t extra;
  int extraBits;
  // Distance the decoder must choose, used to build the expected output.
  int expectedDistance;
};

// Literals 0 to 63 plus length code 256 in a 512-symbol alphabet, and the used distance symbols in
// a 308-symbol alphabet. Codes are assigned with deflateCodes, limited to 15 bits.
Bytes t1Body(const std::vector<T1Match>& matches, Bytes& expected) {
  std::vector<std::uint32_t> literalFrequencies(512, 0);
  for (int s = 0; s < 64; ++s) literalFrequencies[static_cast<std::size_t>(s)] = 1;
  literalFrequencies[256] = 1;  // length 2
  std::vector<std::uint32_t> distanceFrequencies(308, 0);
  for (const T1Match& m : matches) distanceFrequencies[static_cast<std::size_t>(m.distanceSymbol)] = 1;
  distanceFrequencies[307] = 1;  // at least two codes
  const auto literalLengths = JyTool::huffmanLengths(literalFrequencies, 15);
  const auto distanceLengths = JyTool::huffmanLengths(distanceFrequencies, 15);
  const auto literalCodes = JyTool::deflateCodes(literalLengths);
  const auto distanceCodes = JyTool::deflateCodes(distanceLengths);

  expected.clear();
  for (int s = 0; s < 64; ++s) expected.push_back(static_cast<std::uint8_t>(s));
  for (const T1Match& m : matches) {
    // Each match copies two bytes, one at a time, from expectedDistance back. A distance of 1
    // therefore repeats the last byte twice.
    for (int k = 0; k < 2; ++k)
      expected.push_back(expected[expected.size() - static_cast<std::size_t>(m.expectedDistance)]);
  }

  JyTool::BitWriter bits;
  // The sub-block header carries the output size, and true marks it compressed.
  JyTool::putT1Header(bits, static_cast<int>(expected.size()), true);
  JyTool::putT1CodeLengths(bits, literalLengths, distanceLengths);
  for (int s = 0; s < 64; ++s)
    bits.put(literalCodes[static_cast<std::size_t>(s)], literalLengths[static_cast<std::size_t>(s)]);
  for (const T1Match& m : matches) {
    // Each match writes length code 256, then the distance symbol's code, then its extra bits.
    bits.put(literalCodes[256], literalLengths[256]);
    bits.put(distanceCodes[static_cast<std::size_t>(m.distanceSymbol)],
             distanceLengths[static_cast<std::size_t>(m.distanceSymbol)]);
    bits.put(m.extra, m.extraBits);
  }
  return bits.take();
}

TEST(JyzFormat, Method2DistanceSlotsAndRecentDistances) {
  const std::vector<T1Match> matches = {
      {3, 0, 0, 1},    // the recent list starts 1, 1, 1, 1
      {4, 0, 0, 1},    // slot 0: distances 1 to 8
      {11, 0, 0, 8},   //
      {12, 0, 0, 9},   // slot 1 begins at 9
      {36, 1, 1, 41},  // slot 4: 33 + extra 1 * 8
      {8, 0, 0, 5},    //
      {12, 0, 0, 9},   // the list is now 9, 5, 41, 9
      {1, 0, 0, 5},    // -> 5, 9, 41, 9
      {0, 0, 0, 5},    //
      {1, 0, 0, 9},    // -> 9, 5, 41, 9
      {2, 0, 0, 41},   // -> 41, 9, 5, 9
      {3, 0, 0, 9},    //
  };
  // After matches at distances 5 and 9 the list is 9, 5, 1, 1; symbol 1
  // gives 5 and leaves 5, 9, 1, 1.
  const std::vector<T1Match> fromTheStart = {{8, 0, 0, 5}, {12, 0, 0, 9}, {1, 0, 0, 5},
                                             {2, 0, 0, 1}, {1, 0, 0, 5},  {2, 0, 0, 9}};
  for (const auto* run : {&matches, &fromTheStart}) {
    Bytes expected;
    const Bytes body = t1Body(*run, expected);
    Bytes out(expected.size());
    // Decoded straight into a buffer of exactly the expected size.
    ASSERT_TRUE(Jy::jyzDecompressT1(body.data(), static_cast<int>(body.size()), out.data(),
                                    static_cast<int>(out.size())));
    EXPECT_TRUE(out == expected);
  }
}

TEST(JyzFormat, Method2LongDistancesUseTheLastSlots) {
  using namespace Jy::JyzFormat;
  EXPECT_EQ(t1SlotBases[0], 1);
  EXPECT_EQ(t1SlotBases[4], 33);
  EXPECT_EQ(t1SlotBases[9], 193);
  EXPECT_EQ(t1ExtraBits(37), 17);
  // A distance beyond the block's output is refused.
  Bytes expected;
  // Symbol 116 is 4 + 8 × 14. Symbols run in groups of eight from 4 (4 to 11 give distances 1 to
  // 8, 12 gives 9), so it opens slot 14. With 0 extra bits the distance is 1025, while the output
  // is only 64 + 2 = 66 bytes.
  const Bytes body = t1Body({{4 + 8 * 14, 0, 6, 1}}, expected);  // slot 14 starts at 1025
  Bytes out(66);
  EXPECT_FALSE(Jy::jyzDecompressT1(body.data(), static_cast<int>(body.size()), out.data(), 66));
}

TEST(JyzFormat, Method2StoredSubBlocksStartAtTheNextWholeByte) {
  const Bytes first = JyTest::sampleNoise(1024);
  const Bytes second = {'x', 'y', 'z', 'z', 'y'};
  JyTool::BitWriter bits;
  JyTool::putT1Header(bits, 1024, false);  // 0, k = 0, stored: 11 bits
  EXPECT_EQ(bits.bitCount(), 11u);
  bits.putBytes(first.data(), first.size());
  JyTool::putT1Header(bits, 5, false);  // 1, 24 bits, stored: 26 bits
  bits.putBytes(second.data(), second.size());
  const Bytes body = bits.take();
  // The 11-bit header pads to 2 bytes and the 26-bit one to 4, because putBytes starts at a whole
  // byte. That gives 2 + 1024 + 4 + 5.
  ASSERT_EQ(body.size(), 2u + 1024 + 4 + 5);
  Bytes out(1029);
  ASSERT_TRUE(Jy::jyzDecompressT1(body.data(), static_cast<int>(body.size()), out.data(), 1029));
  EXPECT_TRUE(std::equal(first.begin(), first.end(), out.begin()));
  EXPECT_TRUE(std::equal(second.begin(), second.end(), out.begin() + 1024));
  // A stored run past the body is refused.
  EXPECT_FALSE(Jy::jyzDecompressT1(body.data(), static_cast<int>(body.size()) - 1, out.data(), 1029));
}

TEST(JyzFormat, Method2ShortHeaderOf511GivesAWholeBuffer) {
  const Bytes data = JyTest::sampleBinary(524288);
  JyTool::BitWriter bits;
  // A 0 bit, 511 in 9 bits, and a 0 bit, as the test name says. The decoder then takes 524288
  // stored bytes, filling the whole output.
  bits.put(0, 1);
  bits.put(511, 9);
  bits.put(0, 1);
  bits.putBytes(data.data(), data.size());
  const Bytes body = bits.take();
  Bytes out(524288);
  ASSERT_TRUE(Jy::jyzDecompressT1(body.data(), static_cast<int>(body.size()), out.data(), 524288));
  EXPECT_TRUE(out == data);
}

// Method 4 ---------------------------------------------------------------------

TEST(JyzFormat, Method4TokenKindsScaleTheirDistances) {
  const Bytes body = {
      0x07, 0x00, 'a',  'b',  'c',  'd', 'e', 'f', 'g', 'h',  // kind 0, count 7: eight bytes
      0x01, 0x20, 0x01, 0x03, 0x04,                           // kind 2, one token: v = 0x0403
      0x00, 0x00, 'z',                                        // kind 0, count 0: one byte
  };
  Bytes out(14);
  // Method 4 bodies are decoded by jyzDecompressT2.
  ASSERT_TRUE(Jy::jyzDecompressT2(body.data(), static_cast<int>(body.size()), out.data(), 14));
  // Distance (3 + 1) * 2 = 8, length 2 + 3 = 5.
  EXPECT_EQ(text(out), "abcdefghabcdez");
}

TEST(JyzFormat, Method4GroupsRestartInEverySubBlock) {
  // Kind 1, nine tokens: a group of eight literals and a group of one match;
  // then kind 1 again, whose first flag byte opens a fresh group.
  const Bytes body = {0x09, 0x10, 0x00, '1',  '2',  '3',  '4',  '5',  '6',
                      '7',  '8',  0x01, 0x07, 0x00, 0x01, 0x10, 0x00, '9'};
  Bytes out(12);
  ASSERT_TRUE(Jy::jyzDecompressT2(body.data(), static_cast<int>(body.size()), out.data(), 12));
  EXPECT_EQ(text(out), "123456781239");
}

// Block codes ------------------------------------------------------------------

TEST(JyzFormat, FullSizeCodesCarryNoOutputSize) {
  // Method to write with, the block code the writer must choose, and the amount of data.
  struct Full {
    int method;
    int code;
    int n;
  };
  // Exactly one full block per method: 524288 bytes for method 2, 65536 for method 4.
  for (const Full f : {Full{2, 3, 524288}, Full{4, 13, 65536}}) {
    const Bytes data = JyTest::sampleText(static_cast<std::size_t>(f.n));
    JyTool::JyzWriter writer(f.method);
    writer.write(data.data(), data.size());
    const Bytes stream = writer.finish();
    ASSERT_EQ(writer.blocks().size(), 1u);
    const JyTool::JyzBlockRecord& block = writer.blocks()[0];
    EXPECT_EQ(block.code, f.code);
    // With no output size written, the body follows the code byte and the 3-byte M.
    EXPECT_EQ(block.bodyOffset, 4u) << "code byte and u24 M only";
    // M is read little-endian from bytes 1 to 3 and must match the writer's record.
    EXPECT_EQ(stream[1] | stream[2] << 8 | stream[3] << 16, block.m);
    EXPECT_TRUE(readEntry(stream, f.n, static_cast<unsigned>(f.method)).bytes == data);
  }
}

TEST(JyzFormat, GuardedHeadersCarrySizeChecksAndCrcs) {
  const Bytes data = JyTest::sampleText(70000);
  JyTool::JyzWriter writer(4, {.guarded = true});
  writer.write(data.data(), data.size());
  const Bytes stream = writer.finish();
  // 70000 bytes make one full 65536-byte block and one of 4464.
  ASSERT_EQ(writer.blocks().size(), 2u);
  // Code 13: M, six checks, CRC-32, body.
  const JyTool::JyzBlockRecord& full = writer.blocks()[0];
  // Code byte, 3-byte M, 6 size-check bytes and a 4-byte CRC-32 make 14 bytes before the body.
  EXPECT_EQ(full.bodyOffset - full.offset, 1u + 3 + 6 + 4);
  const auto checks = Jy::JyzFormat::sizeChecks(65536, static_cast<std::uint32_t>(full.m));
  // The six check bytes follow the code byte and M at stream offset 4.
  EXPECT_TRUE(std::equal(checks.begin(), checks.end(), stream.begin() + 4));
  EXPECT_EQ(checks[0], Jy::JyzFormat::sizeCheckBytes[0] - 1) << "65536 is 0x010000";
  EXPECT_EQ(checks[2], Jy::JyzFormat::sizeCheckBytes[2]);
  // Code 14: N and M, then the same.
  const JyTool::JyzBlockRecord& last = writer.blocks()[1];
  EXPECT_EQ(last.code, 14);
  // Code 14 also writes N, making 1 + 3 + 3 + 6 + 4 = 17 bytes.
  EXPECT_EQ(last.bodyOffset - last.offset, 1u + 6 + 6 + 4);
  EXPECT_TRUE(readEntry(stream, 70000, writer.flags()).bytes == data);
}

// Pending blocks and companion copies ------------------------------------------

TEST(JyzFormat, ABlockThatDoesNotFitARequestWaitsForOneThatFits) {
  const Bytes data = JyTest::sampleText(4096 + 500);
  JyTool::JyzWriter writer(1, {.blockCodes = {0, 1}});
  writer.write(data.data(), 500);
  // Ends the first block at 500 bytes, so the next one carries the remaining 4096.
  writer.endBlock();
  writer.write(data.data() + 500, 4096);
  const Bytes stream = writer.finish();
  Jy::MemoryInputStream source(stream.data(), static_cast<int>(stream.size()));
  Jy::JyzInputStream entry;
  entry.setStream(source, static_cast<int>(data.size()), 1);
  Bytes out(data.size());
  Jy::SysError error;
  // A 1000-byte request takes the 500-byte block. The 4096-byte block does not fit the 500 left,
  // so only its header is read and it waits as pending.
  EXPECT_EQ(entry.lread(out.data(), 1000, error), 500)
      << "the first block, then the 4096 one is left pending";
  EXPECT_EQ(entry.pendingCode, 1);
  EXPECT_EQ(entry.pendingLength, 4096);
  // A request smaller than the pending block gets 0 bytes and no error, and the block stays
  // pending.
  EXPECT_EQ(entry.lread(out.data() + 500, 1000, error), 0) << "a request that cannot take it gets nothing";
  EXPECT_EQ(error.kind, Jy::SysError::none);
  EXPECT_EQ(entry.lread(out.data() + 500, 4096, error), 4096);
  // -1 marks that no block is pending.
  EXPECT_EQ(entry.pendingCode, -1);
  EXPECT_TRUE(out == data);
  EXPECT_EQ(entry.lread(out.data(), 1, error), 0);
  // Past the entry's end, reads return 0 with endOfData.
  EXPECT_EQ(error.kind, Jy::SysError::endOfData);
}

TEST(JyzFormat, CompanionCopiesContinueAcrossRequests) {
  const Bytes companionBytes = JyTest::sampleNoise(200000);
  const Bytes head = JyTest::sampleText(3000);
  const Bytes tail = JyTest::sampleText(2000, 9);
  for (bool guarded : {false, true}) {
    JyTool::JyzWriter writer(3, {.guarded = guarded});
    writer.write(head.data(), head.size());
    // Copies 100 companion bytes starting 20 in, so bytes 20 to 119.
    writer.copyFromCompanion(100, 20);
    writer.write(tail.data(), tail.size());
    // The skip counts from where the last copy ended: 120 + 1000 = 1120, so 70000 bytes from 1120
    // to 71119.
    writer.copyFromCompanion(70000, 1000);  // code 65
    // Carries on with no skip: 5 more bytes, to 71124, which is why the expected range ends at
    // 71125.
    writer.copyFromCompanion(5, 0, true);
    const Bytes stream = writer.finish();
    EXPECT_TRUE(writer.flags() & Jy::JyzFormat::companionFlag);
    EXPECT_EQ(writer.blocks()[1].code, 64);
    EXPECT_EQ(writer.blocks()[3].code, 65);
    EXPECT_EQ(writer.blocks()[4].code, 65);

    Bytes expected = head;
    expected.insert(expected.end(), companionBytes.begin() + 20, companionBytes.begin() + 120);
    expected.insert(expected.end(), tail.begin(), tail.end());
    expected.insert(expected.end(), companionBytes.begin() + 1120, companionBytes.begin() + 71125);

    for (const auto& pattern : {JyTest::wholeRead, JyTest::byteByByte, JyTest::oddChunks}) {
      // Fresh source and companion streams for each pattern, since reading moves their positions.
      Jy::MemoryInputStream source(stream.data(), static_cast<int>(stream.size()));
      Jy::MemoryInputStream companion(companionBytes.data(), static_cast<int>(companionBytes.size()));
      Jy::JyzInputStream entry;
      entry.setStream(source, static_cast<int>(expected.size()), writer.flags());
      // Copy blocks read their bytes from this stream.
      entry.companion = &companion;
      const JyTest::ReadResult result = JyTest::readAll(entry, pattern);
      EXPECT_TRUE(result.bytes == expected) << guarded << " " << pattern.front();
    }
  }
}

TEST(JyzFormat, ACompanionCopyCutByARequestDeliversTheRestFirst) {
  const Bytes companionBytes = JyTest::sampleNoise(300);
  JyTool::JyzWriter writer(1);
  // 100 companion bytes from offset 50, followed by 4 bytes of data, 104 bytes in all.
  writer.copyFromCompanion(100, 50);
  writer.write("tail", 4);
  const Bytes stream = writer.finish();
  Jy::MemoryInputStream source(stream.data(), static_cast<int>(stream.size()));
  Jy::MemoryInputStream companion(companionBytes.data(), static_cast<int>(companionBytes.size()));
  Jy::JyzInputStream entry;
  entry.setStream(source, 104, writer.flags());
  entry.companion = &companion;
  Bytes out(104);
  Jy::SysError error;
  EXPECT_EQ(entry.lread(out.data(), 30, error), 30);
  // The copy was cut after 30 bytes, and 70 remain to be delivered.
  EXPECT_EQ(entry.companionRemaining, 70);
  const auto sourceAfterHeader = source.getPosition();
  EXPECT_EQ(entry.lread(out.data() + 30, 50, error), 50);
  // The cut copy's remaining bytes are served before any further block header is read, so the
  // source has not moved.
  EXPECT_EQ(source.getPosition(), sourceAfterHeader) << "leftovers come from the companion alone";
  // The final 24 bytes are the last 20 of the copy, then "tail".
  EXPECT_EQ(entry.lread(out.data() + 80, 24, error), 24);
  EXPECT_TRUE(std::equal(out.begin(), out.begin() + 100, companionBytes.begin() + 50));
  EXPECT_EQ(text(Bytes(out.begin() + 100, out.end())), "tail");
}

}  // namespace
