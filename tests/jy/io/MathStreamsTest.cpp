// The stream-taking reads of the math and registry types and the engine file
// header: each reads its exact byte count in its byte order, and a short read
// reaches the stream's error handler and then the fatal stop.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <vector>

#include "jy/core/Bounding.h"
#include "jy/core/Matrix.h"
#include "jy/core/Tuple.h"
#include "jy/core/TypeInfo.h"
#include "jy/io/EngineFileHeader.h"
#include "jy/io/InputStream.h"
#include "tests/jy/io/ScriptedSource.h"
#include "tests/support/FatalCatcher.h"

namespace {

// Floats 1, 2, 3, ... as bytes in the given order.
std::vector<std::uint8_t> countingFloats(int n, bool bigEndian) {
  std::vector<std::uint8_t> bytes;
  for (int i = 0; i < n; ++i) {
    // Each value i+1 is taken as its IEEE bit pattern. For example, 1.0f is 0x3F800000, so it is
    // written 00 00 80 3F in little-endian order and 3F 80 00 00 in big-endian order.
    const auto bits = std::bit_cast<std::uint32_t>(static_cast<float>(i + 1));
    for (int b = 0; b < 4; ++b) {
      // Little-endian shifts by 0, 8, 16 and 24, so the low byte comes first. Big-endian starts at
      // 24, so the high byte leads.
      const int shift = bigEndian ? 24 - 8 * b : 8 * b;
      bytes.push_back(static_cast<std::uint8_t>(bits >> shift));
    }
  }
  // A marker after the record shows how far the read went.
  bytes.push_back(0xAB);
  // The buffer holds 4*n+1 bytes: the record's floats, then the marker.
  return bytes;
}

// Each record type is described by how many floats it spans, the byte order its read expects, and
// a reader. Both the full-read and short-read tests walk this same table.
struct FloatRecordCase {
  const char* name;
  int floats;
  bool bigEndian;
  // Reads the record and hands back its floats in storage order.
  std::function<std::vector<float>(Jy::InputStream&)> read;
};

// Only the Tuple3, Matrix and BoundingSphere reads are tried in both byte orders. The rest are
// tried little-endian only.
std::vector<FloatRecordCase> floatRecordCases() {
  return {
      {"Tuple3_le", 3, false,
       [](Jy::InputStream& s) {
         Jy::Tuple3_float t;
         t.read_le(s);
         return std::vector<float>{t.x, t.y, t.z};
       }},
      {"Tuple3_be", 3, true,
       [](Jy::InputStream& s) {
         Jy::Tuple3_float t;
         t.read_be(s);
         return std::vector<float>{t.x, t.y, t.z};
       }},
      {"Tuple4_le", 4, false,
       [](Jy::InputStream& s) {
         Jy::Tuple4_float t;
         t.read_le(s);
         return std::vector<float>{t.x, t.y, t.z, t.w};
       }},
      {"Quaternion_le", 4, false,
       [](Jy::InputStream& s) {
         Jy::Quaternion_float q;
         q.read_le(s);
         return std::vector<float>{q.x, q.y, q.z, q.w};
       }},
      {"Matrix_le", 16, false,
       [](Jy::InputStream& s) {
         Jy::Matrix_float m;
         m.read_le(s);
         // The sixteen floats are compared in array order m[0] to m[15]. This checks only that
         // each stored float arrives in sequence, not any row or column meaning.
         return std::vector<float>(m.m, m.m + 16);
       }},
      {"Matrix_be", 16, true,
       [](Jy::InputStream& s) {
         Jy::Matrix_float m;
         m.read_be(s);
         return std::vector<float>(m.m, m.m + 16);
       }},
      {"Sphere_le", 4, false,
       [](Jy::InputStream& s) {
         Jy::BoundingSphere_float b;
         b.read_le(s);
         // Centre first, then radius, matching the order the record is expected to be stored in.
         return std::vector<float>{b.centre.x, b.centre.y, b.centre.z, b.radius};
       }},
      {"Sphere_be", 4, true,
       [](Jy::InputStream& s) {
         Jy::BoundingSphere_float b;
         b.read_be(s);
         return std::vector<float>{b.centre.x, b.centre.y, b.centre.z, b.radius};
       }},
      {"Aabb_le", 6, false,
       [](Jy::InputStream& s) {
         Jy::Aabb_float b;
         b.read_le(s);
         // The three centre floats are followed by the three half-extent floats.
         return std::vector<float>{b.centre.x,     b.centre.y,     b.centre.z,
                                   b.halfExtent.x, b.halfExtent.y, b.halfExtent.z};
       }},
  };
}

// A float reads back as i+1 only if the reader used the order the bytes were written in. Then
// position 4*floats and the 0xAB marker after it show the read took exactly its own bytes.
TEST(MathStreams, EachRecordReadsItsBytesInItsOrder) {
  for (const FloatRecordCase& c : floatRecordCases()) {
    SCOPED_TRACE(c.name);
    const std::vector<std::uint8_t> bytes = countingFloats(c.floats, c.bigEndian);
    Jy::MemoryInputStream stream(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    const std::vector<float> got = c.read(stream);
    ASSERT_EQ(got.size(), static_cast<std::size_t>(c.floats));
    for (int i = 0; i < c.floats; ++i) EXPECT_EQ(got[i], static_cast<float>(i + 1)) << i;
    EXPECT_EQ(stream.getPosition(), 4 * c.floats);
    EXPECT_EQ(stream.fread_u8(), 0xAB);
  }
}

TEST(MathStreams, ShortReadReachesTheErrorHandler) {
  for (const FloatRecordCase& c : floatRecordCases()) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> bytes = countingFloats(c.floats, c.bigEndian);
    // One byte short of the record.
    const auto available = static_cast<std::int32_t>(4 * c.floats - 1);
    // The stream covers one byte less than the record. For example, a Tuple3 gets 11 of its 12
    // bytes, so the last float cannot be completed.
    Jy::MemoryInputStream stream(bytes.data(), available);
    JyTest::CountingErrorHandler handler;
    stream.errorHandler = &handler;
    EXPECT_FATAL(c.read(stream));
    // The handler runs once, before the fatal stop that EXPECT_FATAL catches.
    EXPECT_EQ(handler.calls, 1);
  }
}

// The source hands out at most 5 bytes per lread into a 7-byte buffer. So the 64-byte matrix needs
// many refills, and most floats straddle two of them.
TEST(MathStreams, ReadsAcrossARefillOfABufferedStream) {
  // A matrix split over the buffer's refills still arrives whole.
  const std::vector<std::uint8_t> bytes = countingFloats(16, false);
  JyTest::ScriptedSource source(std::string(bytes.begin(), bytes.end()), 5);
  source.allocateBuffer_(7);
  Jy::Matrix_float m;
  m.read_le(source);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(m.m[i], static_cast<float>(i + 1));
}

// A small family for the stored-id reads.
Jy::TypeInfo streamFamily(0x7A00, "StreamTest::Root");
// The child is registered under the family. Its id 0x7A01 appears in the stream below as the bytes
// 01 7A.
Jy::TypeInfo streamChild(0x7A01, "StreamTest::Child", streamFamily);

TEST(TypeIdStreams, StoredIdsResolveUnderTheFamily) {
  Jy::TypeInfo::update();
  // These are 4-byte little-endian ids, as the position of 12 after three reads shows: 0x7A01 (the
  // child), 0 (no type), 0x7A99 (not registered). Two stray bytes remain after them.
  const std::uint8_t bytes[] = {0x01, 0x7A, 0, 0, 0, 0, 0, 0, 0x99, 0x7A, 0, 0, 0x01, 0x7A};
  Jy::MemoryInputStream stream(bytes, sizeof(bytes));
  EXPECT_EQ(streamFamily.readStored(stream), &streamChild);
  const Jy::TypeInfo* entry = &streamFamily;
  EXPECT_EQ(streamFamily.ereadStored(stream, entry), Jy::TypeInfo::StoredId::none);
  // The none result also clears the caller's entry pointer.
  EXPECT_EQ(entry, nullptr);
  EXPECT_EQ(streamFamily.ereadStored(stream, entry), Jy::TypeInfo::StoredId::unknown);
  EXPECT_EQ(stream.getPosition(), 12);
  // Two bytes left: a short id read.
  JyTest::CountingErrorHandler handler;
  stream.errorHandler = &handler;
  EXPECT_FATAL(Jy::TypeInfo::fread_storedId(stream));
  EXPECT_EQ(handler.calls, 1);
}

TEST(TypeIdStreams, UnknownIdStopsInTheFatalForm) {
  Jy::TypeInfo::update();
  // 0x7A02 is not registered. The fatal form stops where ereadStored would report unknown.
  const std::uint8_t bytes[] = {0x02, 0x7A, 0, 0};
  Jy::MemoryInputStream stream(bytes, sizeof(bytes));
  EXPECT_FATAL(streamFamily.readStored(stream));
}

TEST(EngineFileHeader, ChecksMagicAndKind) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    std::uint32_t expected;
    bool accepted;
  };
  const std::vector<Case> cases = {
      {{'J', 'Y', 0x1A, 0xCD, 64, 0, 0, 0}, 64, true},  {{'J', 'Y', 0x1A, 0xCD, 32, 0, 0, 0}, 32, true},
      {{'J', 'Y', 0x1A, 0xCD, 32, 0, 0, 0}, 64, false}, {{'J', 'Y', 0x1A, 0xCE, 64, 0, 0, 0}, 64, false},
      {{'Y', 'J', 0x1A, 0xCD, 64, 0, 0, 0}, 64, false},
  };
  for (const Case& c : cases) {
    Jy::MemoryInputStream stream(c.bytes.data(), static_cast<std::int32_t>(c.bytes.size()));
    Jy::EngineFileHeader header;
    header.fread(stream);
    EXPECT_EQ(header.isValid(c.expected), c.accepted);
    // The stream is rewound so freadExpecting reads the same eight bytes. An accepted header
    // leaves the position at 8.
    stream.seekSet(0);
    if (c.accepted) {
      Jy::EngineFileHeader::freadExpecting(stream, c.expected);
      EXPECT_EQ(stream.getPosition(), 8);
    } else {
      EXPECT_FATAL(Jy::EngineFileHeader::freadExpecting(stream, c.expected));
    }
  }
  // Five of the eight header bytes are given, so the short read reaches the handler once and then
  // stops fatally.
  const std::uint8_t shortHeader[] = {'J', 'Y', 0x1A, 0xCD, 64};
  Jy::MemoryInputStream stream(shortHeader, sizeof(shortHeader));
  JyTest::CountingErrorHandler handler;
  stream.errorHandler = &handler;
  EXPECT_FATAL(Jy::EngineFileHeader::freadExpecting(stream, 64));
  EXPECT_EQ(handler.calls, 1);
}

}  // namespace
