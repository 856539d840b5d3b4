/*
 * Tests InputStream reading through MemoryInputStream and through ScriptedSource, a test source
 * given a per-call byte count and a buffer from allocateBuffer_. Typed little- and big-endian
 * reads, arbitrary read_ sizes, window refills, direct large reads, area limits set by areaEnd and
 * lifted by lsetWholeArea, seeks inside and outside the window, and source failures are each
 * checked against the bytes and position they should yield. Short fread_ calls go to errorHandler
 * and end in the fatal path EXPECT_FATAL catches, while read_ and the read_ typed forms report
 * through lastError and a short count or false.
 */
#include "jy/io/InputStream.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "tests/jy/io/ScriptedSource.h"
#include "tests/support/FatalCatcher.h"

namespace {

using JyTest::CountingErrorHandler;
using JyTest::ScriptedSource;

// Turns byte values, including ones above 127, into a string so tests can spell out exact bytes.
std::string bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

// Fills n bytes from a seeded mt19937, so each seed gives the same data on every run.
std::string pattern(size_t n, unsigned seed = 1) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(rng());
  return s;
}

// The same bytes behind the stream shapes that reach different paths: memory
// mode, a big buffer over a trickling source, a buffer smaller than one value,
// and no buffer at all.
struct Shape {
  const char* name;
  int bufferSize;  // -1: memory stream
  // Passed to ScriptedSource as its second argument; unused in memory mode.
  int piece;
};

// bufferSize 0 means no buffer, as allocateBuffer_(0) leaves buffer null; the 3-byte buffer is
// smaller than most typed values read below.
const Shape shapes[] = {
    {"memory", -1, 0},
    {"buffered, 1-byte source", 16384, 1},
    {"3-byte buffer, 2-byte source", 3, 2},
    {"unbuffered, 3-byte source", 0, 3},
};

// A negative bufferSize selects MemoryInputStream over data; any other builds a ScriptedSource
// over data with the shape's piece and gives it a buffer of bufferSize.
std::unique_ptr<Jy::InputStream> makeStream(const Shape& shape, const std::string& data) {
  if (shape.bufferSize < 0) return std::make_unique<Jy::MemoryInputStream>(data.data(), data.size());
  auto s = std::make_unique<ScriptedSource>(data, shape.piece);
  s->allocateBuffer_(shape.bufferSize);
  return s;
}

TEST(InputStream, TypedReadsInBothByteOrders) {
  // Each value is written at a position where the small buffers split it.
  const std::string data = bytes({0xAB,                                            // u8
                                  0xFE, 0xFF,                                      // s16 -2
                                  0x34, 0x12,                                      // u16 0x1234
                                  0xFE, 0xFF, 0xFF, 0xFF,                          // s32 -2
                                  0x78, 0x56, 0x34, 0x12,                          // u32
                                  0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01,  // u64
                                  0x00, 0x00, 0xC0, 0x3F,                          // float 1.5
                                  0x12, 0x34,                                      // be u16
                                  0xFF, 0xFF, 0xFF, 0xFD,                          // be s32 -3
                                  0x12, 0x34, 0x56, 0x78,                          // be u32
                                  0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE,  // be s64 -2
                                  0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,  // be s64
                                  0xC0, 0x20, 0x00, 0x00,                          // be float -2.5
                                  0x00, 0x00, 0x80, 0x7F});                        // float +inf
  // The data is 59 bytes; after the last float the position must equal that size, and one more
  // read_char must fail with endOfData.
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    auto s = makeStream(shape, data);
    EXPECT_EQ(s->fread_u8(), 0xAB);
    EXPECT_EQ(s->fread_s16(), -2);
    EXPECT_EQ(s->fread_u16(), 0x1234);
    EXPECT_EQ(s->fread_s32(), -2);
    EXPECT_EQ(s->fread_u32(), 0x12345678u);
    EXPECT_EQ(s->fread_u64(), 0x0102030405060708ull);
    EXPECT_EQ(s->fread_float(), 1.5f);
    EXPECT_EQ(s->fread_be_u16(), 0x1234);
    EXPECT_EQ(s->fread_be_s32(), -3);
    EXPECT_EQ(s->fread_be_u32(), 0x12345678u);
    EXPECT_EQ(s->fread_be_s64(), -2);
    EXPECT_EQ(s->fread_be_s64(), 0x0102030405060708ll);
    EXPECT_EQ(s->fread_be_float(), -2.5f);
    float f = 0;
    // read_float reports through its bool rather than the fread path; the bytes 00 00 80 7F are
    // IEEE +infinity.
    EXPECT_TRUE(s->read_float(f));
    EXPECT_TRUE(std::isinf(f));
    EXPECT_EQ(s->getPosition(), static_cast<long long>(data.size()));
    char c;
    EXPECT_FALSE(s->read_char(c));
    EXPECT_EQ(s->lastError.kind, Jy::SysError::endOfData);
  }
}

// Whatever the buffer and the source's pace, reads of any size in any order
// deliver the source's bytes in order.
TEST(InputStream, RandomReadSizesReproduceTheSource) {
  const std::string data = pattern(20000, 7);
  std::mt19937 rng(3);
  for (int bufferSize : {0, 1, 5, 63, 64, 100, 4096, 16384}) {
    // 1 << 20 exceeds the 20000-byte data, so that source can deliver everything in one call.
    for (int piece : {1, 7, 64, 1000, 1 << 20}) {
      ScriptedSource s(data, piece);
      s.allocateBuffer_(bufferSize);
      std::string got;
      while (got.size() < data.size()) {
        // Sizes run from 0 to 699, so empty reads are mixed in; each must return the full request
        // unless fewer bytes remain.
        const int want = static_cast<int>(rng() % 700);
        std::string part(static_cast<size_t>(want), '\0');
        const int n = s.read_(part.data(), want);
        ASSERT_EQ(n, std::min<int>(want, static_cast<int>(data.size() - got.size())))
            << bufferSize << " " << piece;
        got.append(part, 0, static_cast<size_t>(n));
        ASSERT_EQ(s.getPosition(), static_cast<long long>(got.size()));
      }
      ASSERT_EQ(got, data) << bufferSize << " " << piece;
      char c;
      EXPECT_FALSE(s.read_char(c));
      EXPECT_EQ(s.lastError.kind, Jy::SysError::endOfData);
    }
  }
}

TEST(InputStream, ReadAcrossTheWindowEndKeepsTheRestBuffered) {
  const std::string data = pattern(100);
  ScriptedSource s(data);
  s.allocateBuffer_(16);
  char first[10];
  ASSERT_EQ(s.read_(first, 10), 10);  // fills 16, serves 10
  EXPECT_EQ(s.bytesInWindow(), 6);
  char across[10];
  ASSERT_EQ(s.read_(across, 10), 10);  // 6 buffered, then 4 of a fresh fill
  EXPECT_EQ(std::string(across, 10), data.substr(10, 10));
  // The fresh 16-byte fill served 4, leaving 12, and the source has now given 16 + 16 = 32 bytes.
  EXPECT_EQ(s.bytesInWindow(), 12);
  EXPECT_EQ(s.sourcePosition, 32);
  EXPECT_EQ(s.asks, (std::vector<int>{16, 16}));
}

TEST(InputStream, ARunDryReadLeavesNoStaleWindow) {
  // A buffer smaller than the request takes several refills; the last one
  // comes up short. Seeking back must not find the earlier rounds' bytes.
  const std::string data = pattern(10);
  ScriptedSource s(data, 4);
  s.allocateBuffer_(4);
  char out[20];
  // The count is the 10 bytes the source had, not the 20 asked.
  ASSERT_EQ(s.read_(out, 20), 10);
  EXPECT_EQ(std::string(out, 10), data);
  ASSERT_TRUE(s.seekSet(7));
  EXPECT_EQ(s.fread_u8(), static_cast<std::uint8_t>(data[7]));
  // fread_u16 is little-endian, so byte 8 is the low half.
  EXPECT_EQ(s.fread_u16(), static_cast<std::uint16_t>(static_cast<std::uint8_t>(data[8]) |
                                                      static_cast<std::uint8_t>(data[9]) << 8));
}

TEST(InputStream, LargeReadsGoStraightToTheDestinationInWholeGranules) {
  const std::string data = pattern(5000);
  ScriptedSource s(data);
  s.allocateBuffer_(256);
  std::string got(1000, '\0');
  ASSERT_EQ(s.read_(got.data(), 1000), 1000);
  EXPECT_EQ(got, data.substr(0, 1000));
  // 960 directly (a multiple of 64, leaving less than a buffer), then one refill.
  EXPECT_EQ(s.asks, (std::vector<int>{960, 256}));
  EXPECT_EQ(s.bytesInWindow(), 216);
}

TEST(InputStream, AreaEndCutsReads) {
  const std::string data = pattern(100);
  ScriptedSource s(data);
  s.allocateBuffer_(16);
  s.areaEnd = 20;
  char out[30];
  // Only the 20 bytes before areaEnd come through, although the source holds 80 more.
  EXPECT_EQ(s.read_(out, 30), 20);
  EXPECT_EQ(std::string(out, 20), data.substr(0, 20));
  EXPECT_EQ(s.lastError.kind, Jy::SysError::endOfData);
  for (int ask : s.asks) EXPECT_LE(ask, 16);  // never asked past the area

  // Exactly at the area end: what is buffered, then end of data.
  ScriptedSource t(data);
  t.allocateBuffer_(16);
  t.areaEnd = 16;
  ASSERT_EQ(t.read_(out, 10), 10);
  // Cleared so the endOfData checked next can come only from the short read.
  t.lastError.clear();
  EXPECT_EQ(t.read_(out, 10), 6);
  EXPECT_EQ(t.lastError.kind, Jy::SysError::endOfData);
  EXPECT_EQ(t.read_(out, 1), 0);
  // Lifting the area limit lets reading continue at position 16.
  t.lsetWholeArea();
  EXPECT_EQ(t.read_(out, 1), 1);
  EXPECT_EQ(out[0], data[16]);
}

TEST(InputStream, ShortFreadCallsTheHandlerThenStops) {
  const std::string data = bytes({1, 2, 3});
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    auto s = makeStream(shape, data);
    CountingErrorHandler handler;
    s->errorHandler = &handler;
    // Three bytes cannot fill a u32; the handler must be called exactly once before the fatal
    // stop.
    EXPECT_FATAL(s->fread_u32());
    EXPECT_EQ(handler.calls, 1);
  }
  // With the default handler too.
  Jy::MemoryInputStream m(data.data(), 3);
  EXPECT_EQ(m.errorHandler, &Jy::nullInputStreamErrorHandler);
  EXPECT_FATAL(m.fread_be_s64());
  char buffer[4];
  Jy::MemoryInputStream n(data.data(), 3);
  EXPECT_FATAL(n.fread_(buffer, 4));
  // A negative size is fatal for fread_, while read_ with a negative size returns 0 (see the
  // source-failure test).
  EXPECT_FATAL(n.fread_(buffer, -1));
}

TEST(InputStream, ReadCharAtTheEndLeavesTheStreamUsable) {
  Jy::MemoryInputStream s("xy", 2);
  char c;
  ASSERT_TRUE(s.read_char(c));
  ASSERT_TRUE(s.read_char(c));
  EXPECT_FALSE(s.read_char(c));
  float f;
  // A float needs 4 bytes; failing here must not break the later seek and read.
  EXPECT_FALSE(s.read_float(f));
  ASSERT_TRUE(s.seekSet(1));
  ASSERT_TRUE(s.read_char(c));
  EXPECT_EQ(c, 'y');
}

TEST(InputStream, SeeksInsideTheWindowMoveOnlyTheCursor) {
  const std::string data = pattern(200);
  ScriptedSource s(data);
  s.allocateBuffer_(64);
  s.fread_u32();  // window holds 0..63
  EXPECT_TRUE(s.seekSet(60));
  EXPECT_TRUE(s.seekSet(0));
  // Position 64, just past the window's last byte, still needs no system seek.
  EXPECT_TRUE(s.seekSet(64));
  EXPECT_TRUE(s.seekSet(10));
  EXPECT_TRUE(s.seeks.empty());
  EXPECT_EQ(s.fread_u8(), static_cast<std::uint8_t>(data[10]));

  EXPECT_TRUE(s.seekSet(150));  // outside: one system seek
  // Exactly one system seek is recorded, and the next read comes from position 150.
  EXPECT_EQ(s.seeks, (std::vector<long long>{150}));
  EXPECT_EQ(s.fread_u8(), static_cast<std::uint8_t>(data[150]));
  EXPECT_EQ(s.getPosition(), 151);

  // A failed seek changes nothing.
  s.failSeeks(true);
  EXPECT_FALSE(s.seekSet(5));
  EXPECT_EQ(s.lastError.kind, Jy::SysError::systemError);
  // The failed seek leaves position 151 and the following byte as they were.
  EXPECT_EQ(s.getPosition(), 151);
  EXPECT_EQ(s.fread_u8(), static_cast<std::uint8_t>(data[151]));
}

TEST(InputStream, SourceFailureShortensTheReadWithItsReason) {
  const std::string data = pattern(100);
  ScriptedSource s(data, 8);
  s.allocateBuffer_(32);
  s.failAt(40, EIO);
  std::string got(60, '\0');
  // The source fails after 40 bytes; the read returns those 40 and records EIO as a systemError.
  EXPECT_EQ(s.read_(got.data(), 60), 40);
  EXPECT_EQ(got.substr(0, 40), data.substr(0, 40));
  EXPECT_EQ(s.lastError.kind, Jy::SysError::systemError);
  EXPECT_EQ(s.lastError.errorNumber, EIO);
  EXPECT_EQ(s.getPosition(), 40);
  // A negative size reads nothing instead of failing.
  EXPECT_EQ(s.read_(got.data(), -5), 0);
}

TEST(InputStream, MemoryStreamStaysInsideItsBlock) {
  const std::string data = pattern(50);
  Jy::MemoryInputStream s(data.data(), 50);
  std::int64_t size = 0;
  ASSERT_TRUE(s.getSize(size));
  EXPECT_EQ(size, 50);
  // Seeking to the end itself is allowed; one byte past it or before the start is refused.
  EXPECT_TRUE(s.seekSet(50));
  EXPECT_FALSE(s.seekSet(51));
  EXPECT_FALSE(s.seekSet(-1));
  // Still readable after the refused seeks.
  EXPECT_TRUE(s.seekSet(49));
  EXPECT_EQ(s.fread_u8(), static_cast<std::uint8_t>(data[49]));
  char out[8];
  EXPECT_EQ(s.read_(out, 8), 0);
  EXPECT_EQ(s.lastError.kind, Jy::SysError::endOfData);
  // For a memory stream this also puts the position back to 0.
  s.lsetWholeArea();
  EXPECT_EQ(s.getPosition(), 0);
  EXPECT_EQ(s.fread_u8(), static_cast<std::uint8_t>(data[0]));

  // A default memory stream has no data: read_ returns 0, fread_u8 is fatal, and a null block with
  // a nonzero size is refused fatally.
  Jy::MemoryInputStream empty;
  EXPECT_EQ(empty.read_(out, 1), 0);
  EXPECT_FATAL(empty.fread_u8());
  EXPECT_FATAL(empty.setm_(nullptr, 3));
}

TEST(InputStream, BufferManagement) {
  ScriptedSource s(pattern(100));
  s.allocateBuffer_(32);
  std::uint8_t* first = s.buffer;
  EXPECT_TRUE(s.ownsBuffer);
  s.fread_u8();
  // Asking again for the same size keeps the same allocation but drops the buffered bytes.
  s.allocateBuffer_(32);  // same size: kept, window emptied
  EXPECT_EQ(s.buffer, first);
  EXPECT_EQ(s.bytesInWindow(), 0);
  s.allocateBuffer_(0);
  EXPECT_EQ(s.buffer, nullptr);
  EXPECT_EQ(s.bufferSize, 0);
  EXPECT_FALSE(s.ownsBuffer);
  s.allocateBuffer_(48);
  static const char block[4] = {1, 2, 3, 4};
  // After setm_ the stream reads from block, which it does not own; fread_u32 reads the four bytes
  // little-endian.
  s.setm_(block, 4);  // the owned buffer goes, the block is borrowed
  EXPECT_FALSE(s.ownsBuffer);
  EXPECT_EQ(s.fread_u32(), 0x04030201u);
}

TEST(SysError, KindFollowsTheErrorNumber) {
  Jy::SysError e;
  // Error number 0 gives kind 0; ENOENT maps to notFound and EACCES to the general systemError
  // kind.
  e.setFromErrno(0);
  EXPECT_EQ(e, Jy::SysError(0, 0));
  e.setFromErrno(ENOENT);
  EXPECT_EQ(e, Jy::SysError(Jy::SysError::notFound, ENOENT));
  e.setFromErrno(EACCES);
  EXPECT_EQ(e, Jy::SysError(Jy::SysError::systemError, EACCES));
  errno = ENOTDIR;
  // With no argument the current errno is read.
  e.setFromErrno();
  EXPECT_EQ(e.errorNumber, ENOTDIR);
}

}  // namespace
