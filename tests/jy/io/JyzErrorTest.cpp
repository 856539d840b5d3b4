// Failures of compressed entries: what the reader reports, what it still
// delivers, and that damaged input never reaches memory it does not own.

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "jy/io/JyzFormat.h"
#include "jy/io/JyzInputStream.h"
#include "tests/jy/io/JyzTestSupport.h"
#include "tests/jy/io/ScriptedSource.h"
#include "tests/support/FatalCatcher.h"
#include "tools/jyz/BitWriter.h"
#include "tools/jyz/JyzWriter.h"

namespace {

using Jy::SysError;
using JyTest::Bytes;
using JyTool::JyzBlockRecord;
using JyTool::JyzWriter;
using JyTool::JyzWriterOptions;

// The expected errors for checks, refused codes and early ends all carry code 0. A source failure
// instead carries its errno, as the EIO cases below show. The operator == comparisons therefore
// need both kind and code to match.
const SysError checkFailed(SysError::checkFailed, 0);
const SysError foreignCode(SysError::systemError, 0);
const SysError endOfData(SysError::endOfData, 0);

// Pairs the plain input with what the writer made from it. The records give each block's offsets,
// output size n, body size m and code, so tests can damage exact places. The flags are handed to
// setStream unchanged.
struct Encoded {
  Bytes data;
  Bytes stream;
  std::vector<JyzBlockRecord> blocks;
  std::uint32_t flags;
};

// Compresses size bytes of sampleText with the given method and options. Tests change copies of
// stream and use blocks to find headers, check bytes and bodies.
Encoded encode(int method, std::size_t size, JyzWriterOptions options = {}) {
  Encoded e;
  e.data = JyTest::sampleText(size);
  JyzWriter writer(method, options);
  writer.write(e.data.data(), e.data.size());
  e.stream = writer.finish();
  e.blocks = writer.blocks();
  e.flags = writer.flags();
  return e;
}

// The output of the blocks before block `index`.
std::size_t outputBefore(const std::vector<JyzBlockRecord>& blocks, std::size_t index) {
  // Sums the output sizes of blocks 0 to index-1. For example, with two blocks of 4096 and index
  // 2, it returns 8192: the bytes a reader must deliver before it fails inside block 2.
  std::size_t n = 0;
  for (std::size_t i = 0; i < index; ++i) n += static_cast<std::size_t>(blocks[i].n);
  return n;
}

// Reads the entry whole; then checks that a further read finds the same failure.
JyTest::ReadResult readFailing(const Bytes& stream, int size, std::uint32_t flags,
                               const std::vector<int>& pattern = JyTest::oddChunks) {
  // The source only lives for this call, so a failed entry can never be read again once this
  // returns.
  Jy::MemoryInputStream source(stream.data(), static_cast<int>(stream.size()));
  Jy::JyzInputStream entry;
  entry.setStream(source, size, flags);
  JyTest::ReadResult result = JyTest::readAll(entry, pattern);
  std::uint8_t more[64];
  // Clearing lastError first means the check below proves that read_ sets the same error again.
  // Otherwise the old value could simply have been left in place.
  entry.lastError.clear();
  EXPECT_EQ(entry.read_(more, sizeof more), 0) << "a failed entry stays failed";
  EXPECT_EQ(entry.lastError, result.error);
  return result;
}

// The size is asserted first, so std::equal never walks past the end of data when too many bytes
// were delivered.
void expectPrefix(const JyTest::ReadResult& result, const Bytes& data, std::size_t delivered) {
  ASSERT_EQ(result.bytes.size(), delivered);
  EXPECT_TRUE(std::equal(result.bytes.begin(), result.bytes.end(), data.begin()));
}

// Guards -----------------------------------------------------------------------

TEST(JyzErrors, ADamagedGuardedBodyFailsItsCheckAfterTheEarlierBlocks) {
  struct Case {
    int method;
    std::size_t size;
    std::int32_t blockSize;
  };
  // Each size is large enough for at least three blocks, which is asserted below. Only method 2
  // gets an explicit block size of 65536.
  for (const Case c : {Case{1, 20000, 0}, Case{2, 300000, 65536}, Case{3, 150000, 0}, Case{4, 300000, 0}}) {
    SCOPED_TRACE(c.method);
    Encoded e = encode(c.method, c.size, {.guarded = true, .blockSize = c.blockSize});
    ASSERT_GE(e.blocks.size(), 3u);
    // One bit flipped inside block 2's body leaves blocks 0 and 1 able to pass their checks. The
    // failure must therefore appear at the start of block 2 under every read pattern.
    e.stream[e.blocks[2].bodyOffset + 5] ^= 0x10;
    // Whole reads, single bytes and odd chunks split the requests differently. All must give the
    // same error and the same prefix, so none of block 2's output leaks out before its check.
    for (const auto& pattern : {JyTest::wholeRead, JyTest::byteByByte, JyTest::oddChunks}) {
      const JyTest::ReadResult result =
          readFailing(e.stream, static_cast<int>(e.data.size()), e.flags, pattern);
      EXPECT_EQ(result.error, checkFailed);
      expectPrefix(result, e.data, outputBefore(e.blocks, 2));
    }
    // Unguarded, the same damage goes unnoticed or is caught by the decoder;
    // either way nothing outside the buffers is touched.
    Jy::MemoryInputStream source(e.stream.data(), static_cast<int>(e.stream.size()));
    Jy::JyzInputStream entry;
    // The same stream is read with guardedFlag cleared. The result is discarded: this part only
    // fails if the read crashes.
    entry.setStream(source, static_cast<int>(e.data.size()), e.flags & ~Jy::JyzFormat::guardedFlag);
    (void)JyTest::readAll(entry, JyTest::oddChunks);
  }
}

TEST(JyzErrors, SizeChecksOfEveryPlaceAreCompared) {
  for (int method : {2, 4}) {
    // Method 2 gets blocks of 100000, so 250000 bytes make at least three. Method 4 keeps its own
    // block size, and 140000 bytes give at least two.
    const std::int32_t blockSize = method == 2 ? 100000 : 0;
    const Encoded e =
        encode(method, method == 2 ? 250000 : 140000, {.guarded = true, .blockSize = blockSize});
    ASSERT_GE(e.blocks.size(), 2u);
    const JyzBlockRecord& block = e.blocks[1];
    // The six check bytes sit right before the CRC-32.
    for (int place = 0; place < 6; ++place) {
      Bytes damaged = e.stream;
      // The offsets assume six check bytes, then a four-byte CRC-32, ending at bodyOffset. Place 0
      // is therefore bodyOffset - 10 and place 5 is bodyOffset - 5.
      damaged[block.bodyOffset - 4 - 6 + static_cast<std::size_t>(place)] ^= 1;
      const JyTest::ReadResult result = readFailing(damaged, static_cast<int>(e.data.size()), e.flags);
      EXPECT_EQ(result.error, checkFailed) << method << " " << place;
      // Block 0 passes and is delivered whole; nothing of damaged block 1 comes out.
      expectPrefix(result, e.data, static_cast<std::size_t>(e.blocks[0].n));
    }
    // A damaged CRC-32 word, too.
    Bytes damaged = e.stream;
    // bodyOffset - 1 is the last byte of the CRC-32 word, so this flips its top bit.
    damaged[block.bodyOffset - 1] ^= 0x80;
    EXPECT_EQ(readFailing(damaged, static_cast<int>(e.data.size()), e.flags).error, checkFailed);
  }
}

TEST(JyzErrors, TheWordOfAGuardedStoredBlockIsNotChecked) {
  // Block code 0 is requested for a guarded method 1 stream. All eight bits of the byte two before
  // block 1's body are then flipped, yet the read must return the data unchanged.
  Encoded e = encode(1, 9000, {.guarded = true, .blockCodes = {0}});
  e.stream[e.blocks[1].bodyOffset - 2] ^= 0xFF;
  Jy::MemoryInputStream source(e.stream.data(), static_cast<int>(e.stream.size()));
  Jy::JyzInputStream entry;
  entry.setStream(source, static_cast<int>(e.data.size()), e.flags);
  EXPECT_TRUE(JyTest::readAll(entry, JyTest::wholeRead).bytes == e.data);
}

TEST(JyzErrors, CompanionChecksAreCompared) {
  const Bytes companionBytes = JyTest::sampleNoise(100000);
  for (bool wide : {false, true}) {
    for (int field = 0; field < 2; ++field) {
      // Each round builds a fresh stream: 4 literal bytes, then a 10-byte companion copy, which is
      // why the entry size below is 14.
      JyzWriter writer(1, {.guarded = true});
      writer.write("head", 4);
      writer.copyFromCompanion(10, 3, wide);
      Bytes stream = writer.finish();
      // For narrow copies the two check fields are 2 bytes each in the 4 bytes before block 1's
      // body. Wide copies use 4 bytes each in the 8 bytes before it. field picks which of the two
      // gets a bit flipped.
      const std::size_t checksAt = writer.blocks()[1].bodyOffset - (wide ? 8 : 4);
      stream[checksAt + static_cast<std::size_t>(field) * (wide ? 4 : 2)] ^= 1;
      Jy::MemoryInputStream source(stream.data(), static_cast<int>(stream.size()));
      Jy::MemoryInputStream companion(companionBytes.data(), static_cast<int>(companionBytes.size()));
      Jy::JyzInputStream entry;
      entry.setStream(source, 14, writer.flags());
      entry.companion = &companion;
      const JyTest::ReadResult result = JyTest::readAll(entry, JyTest::wholeRead);
      EXPECT_EQ(result.error, checkFailed) << wide << field;
      EXPECT_EQ(std::string(result.bytes.begin(), result.bytes.end()), "head");
      // Position 0 shows the checks are compared before the companion is read or moved.
      EXPECT_EQ(companion.getPosition(), 0) << "nothing taken from the companion";
    }
  }
}

// Block codes ------------------------------------------------------------------

// A block whose code belongs to another method would need that method's
// window (or none): it is refused before anything is decoded.
TEST(JyzErrors, ACodeOfAnotherMethodIsRefused) {
  struct Case {
    int method;
    int foreign;
  };
  // Code 0 appears as foreign only for methods 2 and 4. Method 1 accepts code 0 in the
  // stored-block test above.
  for (const Case c : {Case{2, 1}, Case{4, 2}, Case{1, 2}, Case{3, 1}, Case{1, 4}, Case{3, 14}, Case{2, 0},
                       Case{4, 0}, Case{2, 14}, Case{4, 4}}) {
    SCOPED_TRACE(std::to_string(c.method) + " with code " + std::to_string(c.foreign));
    // The code each method's own blocks use: method 1 uses 1, method 2 uses 4, method 3 uses 2 and
    // method 4 uses 14. Each foreign code in the cases is another method's own code, 0, or 4 under
    // method 4.
    const int own = c.method == 1 ? 1 : c.method == 2 ? 4 : c.method == 3 ? 2 : 14;
    // A block size of 1000 splits 3000 bytes into blocks; block 0 gets the own code and block 1
    // the foreign one.
    const Encoded e = encode(c.method, 3000, {.blockSize = 1000, .blockCodes = {own, c.foreign}});
    ASSERT_EQ(e.blocks[1].code, c.foreign);
    Jy::MemoryInputStream source(e.stream.data(), static_cast<int>(e.stream.size()));
    Jy::JyzInputStream entry;
    entry.setStream(source, 3000, e.flags);
    const JyTest::ReadResult result = JyTest::readAll(entry, JyTest::wholeRead);
    EXPECT_EQ(result.error, foreignCode);
    expectPrefix(result, e.data, 1000);
    // After the refusal, windowPosition is 1000 for methods 1 and 3, where block 0's output is
    // counted. It is 0 for methods 2 and 4.
    EXPECT_EQ(entry.windowPosition, c.method == 1 || c.method == 3 ? 1000 : 0);
  }
}

TEST(JyzErrors, UnknownCodesAreRefused) {
  for (std::uint8_t code : {5, 7, 12, 15, 63, 66, 200, 255}) {
    Encoded e = encode(1, 5000);
    // The bytes are inserted rather than overwritten, so block 0 stays intact. The 4096 delivered
    // bytes are block 0's whole output for 5000 bytes under method 1.
    e.stream.insert(e.stream.begin() + static_cast<std::ptrdiff_t>(e.blocks[1].offset), {code, 0x10, 0x00});
    // Flags 1 selects method 1, matching what encode used; the stream is unguarded.
    const JyTest::ReadResult result = readFailing(e.stream, 5000, 1);
    EXPECT_EQ(result.error, foreignCode) << int{code};
    expectPrefix(result, e.data, 4096);
  }
}

TEST(JyzErrors, ACompanionCopyWithoutACompanionIsRefused) {
  JyzWriter writer(3);
  writer.write("abc", 3);
  // Method 3 with no companion attached: "abc" is delivered, then the copy is refused with the
  // same error as an unknown code.
  writer.copyFromCompanion(5, 0);
  const Bytes stream = writer.finish();
  const JyTest::ReadResult result = readFailing(stream, 8, writer.flags());
  EXPECT_EQ(result.error, foreignCode);
  EXPECT_EQ(std::string(result.bytes.begin(), result.bytes.end()), "abc");
}

// Sizes ------------------------------------------------------------------------

void putU16(Bytes& out, unsigned v) {
  // The low byte comes first, which is the order of the 16-bit header fields built by hand below.
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

TEST(JyzErrors, BlocksLargerThanTheirBuffersAreRefused) {
  // N above the stream buffer: no refill could ever take the block.
  Bytes stream{0};
  putU16(stream, 4097);
  stream.resize(stream.size() + 4097, 'x');
  EXPECT_EQ(readFailing(stream, 4097, 1).error, checkFailed);
  EXPECT_EQ(readFailing(stream, 4097, 3).bytes.size(), 4097u) << "method 3's buffer takes it";

  // N above what is left of the entry: it could never be delivered either.
  const Encoded e = encode(1, 3000);
  // The single block of 3000 bytes is larger than the 2999 declared for the entry. It is refused
  // before any of it is delivered.
  const JyTest::ReadResult shorter = readFailing(e.stream, 2999, 1);
  EXPECT_EQ(shorter.error, checkFailed);
  EXPECT_TRUE(shorter.bytes.empty());

  // M above the input buffer.
  Bytes big{1};
  putU16(big, 4096);
  putU16(big, 4101);
  big.resize(big.size() + 4101, 0);
  EXPECT_EQ(readFailing(big, 4096, 1).error, checkFailed);

  // Oversized blocks from the writer.
  const Encoded oversized = encode(4, 140000, {.blockSize = 70000});
  // The writer accepts a block size of 70000 for method 4, but the reader refuses those blocks
  // with the check error.
  EXPECT_EQ(readFailing(oversized.stream, 140000, 4).error, checkFailed);
}

// Truncated and failing sources ---------------------------------------------------

TEST(JyzErrors, ASourceThatEndsEarlyGivesItsEndOfData) {
  for (int method = 1; method <= 4; ++method) {
    SCOPED_TRACE(method);
    for (bool guarded : {false, true}) {
      // Indexed by method, so entry 0 is unused. Each size gives its method at least three blocks.
      const std::size_t sizes[] = {0, 20000, 200000, 80000, 150000};
      const Encoded e =
          encode(method, sizes[method], {.guarded = guarded, .blockSize = method == 2 ? 65536 : 0});
      ASSERT_GE(e.blocks.size(), 3u);
      // Cuts before block 2, inside its header and checks, and inside its body.
      const JyzBlockRecord& b = e.blocks[2];
      // The cut points are: at block 2's first byte, one and two bytes in, one byte before its
      // body, exactly at the body, and halfway through its m body bytes. Every cut must report
      // endOfData and deliver exactly blocks 0 and 1.
      for (std::size_t cut : {b.offset, b.offset + 1, b.offset + 2, b.bodyOffset - 1, b.bodyOffset,
                              b.bodyOffset + static_cast<std::size_t>(b.m) / 2}) {
        const Bytes cutStream(e.stream.begin(), e.stream.begin() + static_cast<std::ptrdiff_t>(cut));
        const JyTest::ReadResult result = readFailing(cutStream, static_cast<int>(e.data.size()), e.flags);
        EXPECT_EQ(result.error, endOfData) << "cut at " << cut;
        expectPrefix(result, e.data, outputBefore(e.blocks, 2));
      }
    }
  }
}

TEST(JyzErrors, ASourceErrorIsPassedOn) {
  const Encoded e = encode(3, 100000);
  // The source is scripted to fail with EIO 10 bytes into block 1's body. The errno travels inside
  // the error, and block 0's 32768 bytes are still delivered.
  JyTest::ScriptedSource source(std::string(e.stream.begin(), e.stream.end()), 1000);
  source.allocateBuffer_(512);
  source.failAt(static_cast<long long>(e.blocks[1].bodyOffset) + 10, EIO);
  Jy::JyzInputStream entry;
  entry.setStream(source, 100000, 3);
  const JyTest::ReadResult result = JyTest::readAll(entry, JyTest::oddChunks);
  EXPECT_EQ(result.error, SysError(SysError::systemError, EIO));
  expectPrefix(result, e.data, 32768);
}

// Malformed bodies ------------------------------------------------------------------

Bytes block16(int code, unsigned n, const Bytes& body) {
  // Hand-built block: a code byte, then N (output size) and M (body length) as 16-bit
  // little-endian values, then the body.
  Bytes out{static_cast<std::uint8_t>(code)};
  putU16(out, n);
  putU16(out, static_cast<unsigned>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// The same layout with 24-bit little-endian fields, used here for codes 4 and 14.
Bytes block24(int code, unsigned n, const Bytes& body) {
  Bytes out{static_cast<std::uint8_t>(code)};
  for (unsigned v : {n, static_cast<unsigned>(body.size())}) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v >> 16));
  }
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

TEST(JyzErrors, MalformedBodiesFailTheirCheck) {
  struct Case {
    const char* what;
    int method;
    Bytes stream;
    int size;
  };
  // Each BitWriter is filled as its case name says. zeroLength gives a 24-bit length of 0; tooLong
  // gives a length of 6 plus six bytes, inside a block whose N is 5. bigAlphabet holds a 16-bit
  // 5000, and noBits stays empty.
  JyTool::BitWriter zeroLength;
  zeroLength.put(1, 1);
  zeroLength.put(0, 24);
  zeroLength.put(0, 1);
  JyTool::BitWriter tooLong;
  tooLong.put(1, 1);
  tooLong.put(6, 24);
  tooLong.put(0, 1);
  tooLong.putBytes(reinterpret_cast<const std::uint8_t*>("abcdef"), 6);
  JyTool::BitWriter bigAlphabet;
  bigAlphabet.put(5000, 16);
  JyTool::BitWriter noBits;

  // Every case is a single block whose body disagrees with its header or its method's rules, so
  // nothing may be delivered.
  const std::vector<Case> cases = {
      {"m1 match before the entry", 1, block16(1, 4, {0x01, 0x21, 0x00}), 4},
      {"m1 body ends early", 1, block16(1, 10, {0x00, 'a'}), 10},
      {"m1 match cut off by the body", 1, block16(1, 10, {0x02, 'a', 0x0F}), 10},
      {"m3 empty body", 3, block16(2, 10, {}), 10},
      {"m3 alphabet above 4096", 3, block16(2, 10, bigAlphabet.take()), 10},
      {"m3 body of zeros", 3, block16(2, 10, Bytes(40, 0)), 10},
      {"m2 sub-block of length 0", 2, block24(4, 10, zeroLength.take()), 10},
      {"m2 sub-block past the block", 2, block24(4, 5, tooLong.take()), 5},
      {"m2 empty body", 2, block24(4, 10, noBits.take()), 10},
      {"m2 body of ones", 2, block24(4, 100, Bytes(64, 0xFF)), 100},
      {"m4 no tokens", 4, block24(14, 3, {0x00, 0x10}), 3},
      {"m4 stored run past the block", 4, block24(14, 3, {0x04, 0x00, 'a', 'b', 'c', 'd', 'e'}), 3},
      {"m4 stored run past the body", 4, block24(14, 5, {0x04, 0x00, 'a', 'b'}), 5},
      {"m4 match before the block", 4, block24(14, 4, {0x01, 0x10, 0x01, 0x00, 0x00}), 4},
      {"m4 match past the block", 4, block24(14, 4, {0x02, 0x10, 0x02, 'a', 0x00, 0x02}), 4},
      {"m4 token past the block", 4, block24(14, 1, {0x02, 0x10, 0x00, 'a', 'b'}), 1},
      {"m4 missing flag byte", 4, block24(14, 2, {0x01, 0x10}), 2},
  };
  for (const Case& c : cases) {
    // The method number alone is passed as flags, with no guard. Each failure must therefore come
    // from the decoder's own validation of the body.
    const JyTest::ReadResult result = readFailing(c.stream, c.size, static_cast<unsigned>(c.method));
    EXPECT_EQ(result.error, checkFailed) << c.what;
    EXPECT_TRUE(result.bytes.empty()) << c.what;
  }
}

// The window still holds the last entry's bytes, but they are no part of
// this one.
TEST(JyzErrors, MatchesCannotReachIntoTheLastEntry) {
  const Encoded first = encode(1, 5000);
  const Bytes second = block16(1, 4, {0x01, 0x21, 0x00});  // a match of distance 3 at the start
  Jy::JyzInputStream entry;
  Jy::MemoryInputStream source1(first.stream.data(), static_cast<int>(first.stream.size()));
  entry.setStream(source1, 5000, 1);
  ASSERT_TRUE(JyTest::readAll(entry, JyTest::wholeRead).bytes == first.data);
  Jy::MemoryInputStream source2(second.data(), static_cast<int>(second.size()));
  // The same entry is reused with a new source. Its window still holds the 5000 bytes of the first
  // entry, yet a match into them must fail.
  entry.setStream(source2, 4, 1);
  const JyTest::ReadResult result = JyTest::readAll(entry, JyTest::wholeRead);
  EXPECT_EQ(result.error, checkFailed);
  EXPECT_TRUE(result.bytes.empty());
}

// Companion failures -------------------------------------------------------------

TEST(JyzErrors, ACompanionThatEndsEarlyIsReportedWithItsOwnError) {
  // The companion holds only 50 bytes, while the copy asks for 100.
  const Bytes companionBytes = JyTest::sampleNoise(50);
  JyzWriter writer(1);
  writer.write("head", 4);
  writer.copyFromCompanion(100, 0);
  const Bytes stream = writer.finish();

  // Met by one request: the read ends before the copy.
  {
    Jy::MemoryInputStream source(stream.data(), static_cast<int>(stream.size()));
    Jy::MemoryInputStream companion(companionBytes.data(), static_cast<int>(companionBytes.size()));
    Jy::JyzInputStream entry;
    // The entry size of 104 is the 4 literal bytes plus the 100 copied.
    entry.setStream(source, 104, writer.flags());
    entry.companion = &companion;
    const JyTest::ReadResult result = JyTest::readAll(entry, JyTest::wholeRead);
    EXPECT_EQ(result.error, endOfData) << "never none";
    EXPECT_EQ(std::string(result.bytes.begin(), result.bytes.end()), "head");
  }
  // Cut by requests: the leftovers come up short.
  Jy::MemoryInputStream source(stream.data(), static_cast<int>(stream.size()));
  Jy::MemoryInputStream companion(companionBytes.data(), static_cast<int>(companionBytes.size()));
  Jy::JyzInputStream entry;
  entry.setStream(source, 104, writer.flags());
  entry.companion = &companion;
  std::uint8_t out[104];
  SysError error;
  // The first request takes "head" and the second takes companion bytes 0 to 29. The third needs
  // bytes 30 to 59, but only 20 remain, so it returns 0 with endOfData.
  EXPECT_EQ(entry.lread(out, 4, error), 4);
  EXPECT_EQ(entry.lread(out + 4, 30, error), 30);
  EXPECT_EQ(error.kind, SysError::none);
  EXPECT_EQ(entry.lread(out + 34, 30, error), 0);
  EXPECT_EQ(error, endOfData);
  // remaining counts the bytes not yet delivered: 104 - 34 = 70.
  EXPECT_EQ(entry.remaining, 70);
  // The companion moved on by the bytes that did arrive: no retry could
  // deliver the right ones, so the entry stays failed.
  error.clear();
  // Even 10 bytes, fewer than the companion still holds, are refused.
  EXPECT_EQ(entry.lread(out + 34, 10, error), 0);
  EXPECT_EQ(error, endOfData);
}

TEST(JyzErrors, ACompanionErrorIsPassedOn) {
  JyzWriter writer(4);
  writer.write("head", 4);
  // A 300-byte copy; the 5100 at which the first scripted companion fails is above the copy's
  // second argument, 5000.
  writer.copyFromCompanion(300, 5000);
  const Bytes stream = writer.finish();

  // A failing read of the companion.
  JyTest::ScriptedSource failingRead(std::string(10000, 'c'));
  failingRead.failAt(5100, EIO);
  // A failing seek of the companion (the skip leaves its window).
  JyTest::ScriptedSource failingSeek(std::string(10000, 'c'));
  // Every seek of this companion fails. The expected error is then EINVAL rather than EIO, and in
  // both cases only "head" arrives.
  failingSeek.failSeeks(true);
  for (JyTest::ScriptedSource* companion : {&failingRead, &failingSeek}) {
    Jy::MemoryInputStream source(stream.data(), static_cast<int>(stream.size()));
    Jy::JyzInputStream entry;
    entry.setStream(source, 304, writer.flags());
    entry.companion = companion;
    const JyTest::ReadResult result = JyTest::readAll(entry, JyTest::oddChunks);
    EXPECT_EQ(result.error, SysError(SysError::systemError, companion == &failingRead ? EIO : EINVAL));
    EXPECT_EQ(std::string(result.bytes.begin(), result.bytes.end()), "head");
  }
}

// Fatal stops ------------------------------------------------------------------------

TEST(JyzErrors, UnknownMethodsAndSeeksAreFatal) {
  Jy::MemoryInputStream source;
  // Flags 0, 5, 7, 0x80 and 0x40 stop setStream fatally, while flags 1 to 4 are accepted by the
  // tests above.
  for (unsigned flags : {0u, 5u, 7u, 0x80u, 0x40u}) {
    Jy::JyzInputStream entry;
    EXPECT_FATAL(entry.setStream(source, 10, flags)) << flags;
  }
  Jy::JyzInputStream entry;
  // A negative entry size is fatal as well.
  EXPECT_FATAL(entry.setStream(source, -1, 1));
  entry.setStream(source, 10, 1);
  SysError error;
  EXPECT_FATAL(entry.lseekSet(0, error));
  EXPECT_FATAL(entry.lsetWholeArea());
  // A seek to 5 before any output exists is fatal, just as lseekSet and lsetWholeArea are.
  EXPECT_FATAL(entry.seekSet(5)) << "nothing decoded yet: the seek leaves the window";
}

}  // namespace
