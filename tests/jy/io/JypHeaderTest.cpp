/*
 * Checks how JypHeader parses archives built in memory by the fixtures. Across versions 1 to 3 it
 * reads the table, finds entries by name and walks them in order, and version 3 alone records the
 * file size and a SHA-256 fingerprint. Each damage in a table must make read fail and leave
 * nothing to look up. The parse helper wraps a byte vector in a MemoryInputStream and calls read,
 * and entryText cuts an entry's bytes out of that same vector. ScriptedSource stands in where
 * reads must fail partway or the size must be hidden. The JypMeta tests set readJypMeta against
 * calculateJypFingerprint and mark which bytes the fingerprint leaves out.
 */
#include "jy/io/JypHeader.h"

#include <openssl/sha.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jy/io/EngineFileHeader.h"
#include "jy/io/InputStream.h"
#include "jy/io/JypFormat.h"
#include "jy/io/JypMeta.h"
#include "tests/jy/io/JypFixtures.h"
#include "tests/jy/io/ScriptedSource.h"

namespace {

namespace F = Jy::JypFormat;
using JyTest::buildArchive;
using JyTest::getU32;
using JyTest::plainEntry;
using JyTest::putU32;
using JyTest::sampleTree;

// Fills the header in place and returns read's verdict, so one JypHeader can be parsed twice in a
// row, as the buffer reuse test does.
bool parse(const std::vector<std::uint8_t>& archive, Jy::JypHeader& header) {
  Jy::MemoryInputStream stream(archive.data(), static_cast<std::int32_t>(archive.size()));
  return header.read(stream);
}

// Reads straight from the archive vector at the entry's offset for its size, so it gives the
// entry's text only when the bytes are stored as they are. It leans on read having refused records
// that point outside the file.
std::string entryText(const std::vector<std::uint8_t>& archive, const Jy::JypHeader::Entry& e) {
  return std::string(reinterpret_cast<const char*>(archive.data()) + e.offset, e.size);
}

// Run once per format version through the instantiation with values 1, 2 and 3.
class EveryVersion : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(EveryVersion, ReadsTheTableAndFindsEveryEntry) {
  const std::uint32_t version = GetParam();
  const auto entries = sampleTree();
  // The header word is handed to the builder and checked back unchanged below. The trailing list
  // is only passed through to the builder and is not inspected here.
  const auto archive = buildArchive(entries, version, nullptr, 0xBEEF1234u, {9, 8, 7, 6, 5});
  Jy::JypHeader header;
  ASSERT_TRUE(parse(archive, header));
  EXPECT_EQ(header.version, static_cast<std::int32_t>(version));
  EXPECT_EQ(header.headerWord, 0xBEEF1234u);

  for (std::size_t i = 0; i < entries.size(); ++i) {
    // Entry 4 repeats an earlier name, so a lookup by that name cannot return it. The lines after
    // the loop check that the first record wins.
    if (i == 4) continue;  // the duplicate: the first of the name answers
    Jy::JypHeader::Entry e;
    const std::string& name = entries[i].name;
    ASSERT_TRUE(header.findEntry(Jy::PureString(name.data(), static_cast<std::int32_t>(name.size())), e))
        << name;
    EXPECT_EQ(e.nameView(), Jy::PureString(name.data(), static_cast<std::int32_t>(name.size())));
    EXPECT_EQ(e.size, entries[i].data.size());
    // Plain entries are stored uncompressed, so the stored size equals the size and no flag bits
    // are set.
    EXPECT_EQ(e.storedSize, e.size);
    EXPECT_EQ(e.flags, 0u);
    EXPECT_EQ(entryText(archive, e), std::string(entries[i].data.begin(), entries[i].data.end())) << name;
  }
  Jy::JypHeader::Entry first;
  ASSERT_TRUE(header.findEntry("a.txt", first));
  EXPECT_EQ(entryText(archive, first), "alpha");

  // The walk gives every record in stored order, the duplicate included.
  std::vector<std::string> walked;
  // The cursor starts at 0. nextEntry advances it over one record per call and returns false after
  // the last.
  std::int32_t cursor = 0;
  Jy::JypHeader::Entry e;
  while (header.nextEntry(cursor, e)) walked.emplace_back(e.name, static_cast<size_t>(e.nameLength));
  ASSERT_EQ(walked.size(), entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(walked[i], entries[i].name);
}

// Version 3 is the only one whose header carries fileSize and the eight fingerprint words.
// Versions 1 and 2 must leave both zeroed.
TEST_P(EveryVersion, VersionThreeAloneRecordsSizeAndFingerprint) {
  const std::uint32_t version = GetParam();
  const auto archive = buildArchive(sampleTree(), version);
  Jy::JypHeader header;
  ASSERT_TRUE(parse(archive, header));
  if (version != 3) {
    EXPECT_EQ(header.fileSize, 0);
    for (std::uint32_t w : header.fingerprint) EXPECT_EQ(w, 0u);
    return;
  }
  EXPECT_EQ(header.fileSize, static_cast<std::int64_t>(archive.size()));
  std::vector<std::uint8_t> holed = archive;
  // The 40 bytes from offset 12 to 51 hold the recorded size and fingerprint. They are blanked
  // before hashing, so the digest covers every other byte of the file but not itself.
  std::memset(holed.data() + 12, 0, 40);
  unsigned char digest[32];
  SHA256(holed.data(), holed.size(), digest);
  for (int i = 0; i < 8; ++i) {
    // Each group of four digest bytes is packed big-endian into a word. For example, bytes 0x12
    // 0x34 0x56 0x78 give 0x12345678.
    const std::uint32_t word = std::uint32_t{digest[4 * i]} << 24 | std::uint32_t{digest[4 * i + 1]} << 16 |
                               std::uint32_t{digest[4 * i + 2]} << 8 | digest[4 * i + 3];
    EXPECT_EQ(header.fingerprint[i], word) << i;
  }
}

// With no records, the walk ends at once and even the empty name misses. Compare
// NamesMatchExactly, where a record named "" is found.
TEST_P(EveryVersion, AnEmptyTableHoldsNoEntries) {
  const std::uint32_t version = GetParam();
  const auto archive = buildArchive({}, version);
  Jy::JypHeader header;
  ASSERT_TRUE(parse(archive, header));
  Jy::JypHeader::Entry e;
  std::int32_t cursor = 0;
  EXPECT_FALSE(header.nextEntry(cursor, e));
  EXPECT_FALSE(header.findEntry("", e));
}

INSTANTIATE_TEST_SUITE_P(Jyp, EveryVersion, ::testing::Values(1u, 2u, 3u));

// Lookup compares bytes and length exactly. Case, a "./" prefix, a trailing NUL counted in the
// length (8), a shorter prefix, a backslash and a default PureString all miss. PureString("", 0)
// still finds the first empty-named record.
TEST(JypHeader, NamesMatchExactly) {
  std::vector<JypTool::Entry> entries = {plainEntry("a/b.txt", "x"), plainEntry("", "empty"),
                                         plainEntry("", "second empty")};
  const auto archive = buildArchive(entries, 2);
  Jy::JypHeader header;
  ASSERT_TRUE(parse(archive, header));
  Jy::JypHeader::Entry e;
  EXPECT_TRUE(header.findEntry("a/b.txt", e));
  for (const Jy::PureString miss :
       {Jy::PureString("A/b.txt"), Jy::PureString("./a/b.txt"), Jy::PureString("a/b.txt\0", 8),
        Jy::PureString("a/b.tx"), Jy::PureString("a\\b.txt"), Jy::PureString()}) {
    EXPECT_FALSE(header.findEntry(miss, e))
        << std::string(miss.data != nullptr ? miss.data : "(null)", static_cast<size_t>(miss.length));
    EXPECT_EQ(header.findEntry_(miss), nullptr);
  }
  // Two records share the empty name, and the first ("empty") answers.
  ASSERT_TRUE(header.findEntry(Jy::PureString("", 0), e));
  EXPECT_EQ(entryText(archive, e), "empty");
  EXPECT_NE(header.findEntry_(Jy::PureString("", 0)), nullptr);
}

// A record with a nonzero method holds both sizes. size is the unpacked 4000 and storedSize is the
// 10 bytes in the file, and the data at offset is those stored bytes. method() comes from the low
// flag bits, while flags keeps every bit as written.
TEST(JypHeader, CompressedRecordsCarryTheirStoredSize) {
  JypTool::Entry packed;
  packed.name = "packed.bin";
  packed.raw = true;
  packed.stored = JyTest::bytesOf("0123456789");
  packed.size = 4000;
  packed.flags = 1 | F::guardedFlag | 0x38;  // bits 3-5 are ignored
  std::vector<JypTool::Entry> entries = {packed, plainEntry("after", "tail")};
  const auto archive = buildArchive(entries, 3);
  Jy::JypHeader header;
  ASSERT_TRUE(parse(archive, header));
  Jy::JypHeader::Entry e;
  ASSERT_TRUE(header.findEntry("packed.bin", e));
  EXPECT_EQ(e.size, 4000u);
  EXPECT_EQ(e.storedSize, 10u);
  EXPECT_EQ(e.method(), 1u);
  EXPECT_EQ(e.flags, packed.flags);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(archive.data()) + e.offset, 10), "0123456789");
  // The record after it is found past the stored-size word.
  ASSERT_TRUE(header.findEntry("after", e));
  EXPECT_EQ(entryText(archive, e), "tail");
}

// "abc"/"1" and "xyz"/"2" give tables of equal length. The second read overwrites the same buffer
// instead of allocating, and the old names are gone from it.
TEST(JypHeader, ReusesTheTableBufferForATableOfTheSameLength) {
  const auto one = buildArchive({plainEntry("abc", "1")}, 2);
  const auto two = buildArchive({plainEntry("xyz", "2")}, 2);
  Jy::JypHeader header;
  ASSERT_TRUE(parse(one, header));
  const std::uint8_t* table = header.table;
  ASSERT_TRUE(parse(two, header));
  EXPECT_EQ(header.table, table);
  Jy::JypHeader::Entry e;
  EXPECT_TRUE(header.findEntry("xyz", e));
  EXPECT_FALSE(header.findEntry("abc", e));
}

// ---------------------------------------------------------------- refusals

struct Damage {
  // Label printed when an expectation fails.
  const char* what;
  // Format version the undamaged archive is built in.
  std::uint32_t version;
  // Changes the built archive in place. The layout gives the offsets of the table and of each
  // record inside it.
  void (*apply)(std::vector<std::uint8_t>& archive, const JypTool::Layout& layout);
};

// Proves first that the undamaged archive parses. That way a refusal afterwards can only come from
// the damage. Then it checks that a refused header answers no lookups.
void refusedAfter(const Damage& damage) {
  JypTool::Layout layout;
  auto archive = buildArchive(sampleTree(), damage.version, &layout);
  {
    Jy::JypHeader intact;
    ASSERT_TRUE(parse(archive, intact)) << damage.what;
  }
  damage.apply(archive, layout);
  Jy::JypHeader header;
  EXPECT_FALSE(parse(archive, header)) << damage.what << " (version " << damage.version << ")";
  // Whatever was refused, nothing can be looked up in it.
  Jy::JypHeader::Entry e;
  EXPECT_FALSE(header.findEntry("a.txt", e)) << damage.what;
}

// Each entry names one way to spoil an archive of a given version. All of them must be refused by
// read.
const Damage damages[] = {
    {"wrong magic", 2, [](auto& a, auto&) { a[0] = 'X'; }},
    {"kind 16", 1, [](auto& a, auto&) { putU32(a, 4, Jy::EngineFileHeader::kindPlaneTexture); }},
    {"version 0", 1, [](auto& a, auto&) { putU32(a, 8, 0); }},
    {"version 4", 3, [](auto& a, auto&) { putU32(a, 8, 4); }},
    {"check word 1", 2, [](auto& a, auto&) { a[F::v2::checkWordOffset] ^= 1; }},
    {"check word 2", 2, [](auto& a, auto&) { a[F::v2::checkWordOffset + 4] ^= 0x80; }},
    {"check word 3", 2, [](auto& a, auto&) { a[F::v2::checkWordOffset + 11] ^= 0x10; }},
    {"check word 1", 3, [](auto& a, auto&) { a[F::v3::checkWordOffset] ^= 1; }},
    {"check word 2", 3, [](auto& a, auto&) { a[F::v3::checkWordOffset + 5] ^= 2; }},
    {"check word 3", 3, [](auto& a, auto&) { a[F::v3::checkWordOffset + 8] ^= 4; }},
    {"table CRC", 2, [](auto& a, auto&) { a[F::v2::tableCrcOffset] ^= 1; }},
    {"table CRC", 3, [](auto& a, auto&) { a[F::v3::tableCrcOffset + 3] ^= 1; }},
    {"one table byte", 2, [](auto& a, auto& l) { JyTest::flipTableByte(a, l, 17); }},
    {"one table byte", 3, [](auto& a, auto& l) { JyTest::flipTableByte(a, l, l.tableLength - 1); }},
    {"header cut short", 1, [](auto& a, auto&) { a.resize(14); }},
    {"header cut short", 3, [](auto& a, auto&) { a.resize(60); }},
    {"table cut short", 1, [](auto& a, auto& l) { a.resize(static_cast<std::size_t>(l.tableOffset + 5)); }},
    {"table cut short", 2,
     [](auto& a, auto& l) { a.resize(static_cast<std::size_t>(l.tableOffset + l.tableLength - 1)); }},
    {"last entry cut short", 1, [](auto& a, auto&) { a.pop_back(); }},
    {"last entry cut short", 3, [](auto& a, auto&) { a.pop_back(); }},
    // A huge table length with check words to match is still held against
    // the file size, before anything is allocated.
    {"huge table length", 1, [](auto& a, auto&) { putU32(a, F::v1::tableLengthOffset, 0xFFFFFFF0u); }},
    {"huge table length", 2,
     [](auto& a, auto&) {
       // 0x7FFFFFF0 stays positive as a signed 32-bit value.
       putU32(a, F::v2::tableLengthOffset, 0x7FFFFFF0u);
       // Each check word is the table length XORed with its mask, so writing all three to match
       // leaves only the comparison with the file size to refuse the length.
       for (int i = 0; i < 3; ++i) putU32(a, F::v2::checkWordOffset + 4 * i, 0x7FFFFFF0u ^ F::checkMasks[i]);
     }},
    {"table longer than the file", 3,
     [](auto& a, auto&) {
       // Sets the table length to the whole file's length, with check words that agree. The table
       // begins after the header, so it cannot fit.
       const auto n = static_cast<std::uint32_t>(a.size());
       putU32(a, F::v3::tableLengthOffset, n);
       for (int i = 0; i < 3; ++i) putU32(a, F::v3::checkWordOffset + 4 * i, n ^ F::checkMasks[i]);
     }},
    // Records that leave the table or point outside the file, with CRC-32s
    // made to fit.
    {"name running past the table", 1,
     [](auto& a, auto& l) { a[static_cast<std::size_t>(l.tableOffset + l.recordOffsets.back() + 9)] = 255; }},
    {"name running past the table", 2,
     [](auto& a, auto& l) {
       // plainTable gives the table as plain bytes, and storeTable writes it back with its CRC-32
       // made to fit, so only the record check can refuse it.
       auto t = JyTest::plainTable(a, l, 2);
       // The name starts at record byte 10 (see the version-one name test). Setting byte 9 before
       // it to 255 makes the last name reach past the table's end.
       t[static_cast<std::size_t>(l.recordOffsets.back() + 9)] = 255;
       JyTest::storeTable(a, l, 2, t);
     }},
    {"entry offset past the end", 3,
     [](auto& a, auto& l) {
       auto t = JyTest::plainTable(a, l, 3);
       // A record's first word is its data offset. Setting it to the file's length puts the first
       // entry's data wholly past the end.
       putU32(t, static_cast<std::size_t>(l.recordOffsets[0]), static_cast<std::uint32_t>(a.size()));
       JyTest::storeTable(a, l, 3, t);
     }},
    {"entry size past the end", 2,
     [](auto& a, auto& l) {
       auto t = JyTest::plainTable(a, l, 2);
       // The word at record byte 4 is the size. The second record claims 0xFFFFFFFF bytes.
       putU32(t, static_cast<std::size_t>(l.recordOffsets[1] + 4), 0xFFFFFFFFu);
       JyTest::storeTable(a, l, 2, t);
     }},
    {"offset and size wrapping 32 bits", 1,
     [](auto& a, auto& l) {
       // Offset 0xFFFFFFF0 plus size 0x20 is 0x100000010. Summed in 32 bits it wraps to 0x10,
       // which would look in range, so the sum must be checked without wrapping.
       putU32(a, static_cast<std::size_t>(l.tableOffset + l.recordOffsets[0]), 0xFFFFFFF0u);
       putU32(a, static_cast<std::size_t>(l.tableOffset + l.recordOffsets[0] + 4), 0x20u);
     }},
    {"compressed record without its stored size", 1,
     [](auto& a, auto& l) {
       // The last record turned compressed: its stored-size word would lie
       // past the table's end.
       a[static_cast<std::size_t>(l.tableOffset + l.recordOffsets.back() + 8)] = 1;
     }},
    {"record cut by the table's end", 1,
     [](auto& a, auto& l) {
       // The table claims 8 more bytes: a record would start there with too
       // few bytes for its fixed part. The entry data now starts 8 bytes
       // later, which the bytes from the file still cover.
       putU32(a, F::v1::tableLengthOffset, static_cast<std::uint32_t>(l.tableLength + 8));
       // This is the old end of the table. Inserting 8 zero bytes here grows the table in place
       // and shifts everything after it by 8.
       const auto at = static_cast<std::size_t>(l.tableOffset + l.tableLength);
       a.insert(a.begin() + static_cast<std::ptrdiff_t>(at), 8, 0);
     }},
    {"prefix count past the table", 3,
     [](auto& a, auto& l) {
       auto t = JyTest::plainTable(a, l, 3);
       // The version-3 table begins with an opaque prefix count. 0xFFFFFFFF claims far more bytes
       // than the table has.
       putU32(t, F::v3::prefixCountOffset, 0xFFFFFFFFu);
       JyTest::storeTable(a, l, 3, t);
     }},
};

TEST(JypHeader, RefusesEveryDamage) {
  // Each damage builds a fresh archive, so one damage cannot affect another.
  for (const Damage& d : damages) refusedAfter(d);
}

// Version 1 has neither table CRC nor record check over names. A changed name byte parses and is
// then found under the new name.
TEST(JypHeader, VersionOneHasNothingToCatchAChangedNameByte) {
  JypTool::Layout layout;
  auto archive = buildArchive(sampleTree(), 1, &layout);
  // The first byte of the first name: "a.txt" becomes "`.txt".
  JyTest::flipTableByte(archive, layout, layout.recordOffsets[0] + 10);
  Jy::JypHeader header;
  ASSERT_TRUE(parse(archive, header));
  Jy::JypHeader::Entry e;
  EXPECT_TRUE(header.findEntry("`.txt", e));
}

TEST(JypHeader, VersionThreeTableOfThirtyNineBytesIsRefused) {
  // An opaque prefix count of 0 needs 40 bytes; a table one byte shorter,
  // with check words and CRC-32 to fit, is refused.
  JypTool::Layout layout;
  // With no records, the version-3 table is exactly its 40-byte minimum.
  auto archive = buildArchive({}, 3, &layout);
  ASSERT_EQ(layout.tableLength, 40);
  auto table = JyTest::plainTable(archive, layout, 3);
  table.pop_back();
  // Drops the last table byte from the file too, so the data after the table stays where the
  // shorter table says it starts.
  archive.erase(archive.begin() + layout.tableOffset + 39);
  putU32(archive, F::v3::tableLengthOffset, 39);
  // The check words are rewritten for 39, so the size checks pass and only the minimum length can
  // refuse the table.
  for (int i = 0; i < 3; ++i) putU32(archive, F::v3::checkWordOffset + 4 * i, 39u ^ F::checkMasks[i]);
  // storeTable sizes its CRC from the layout, so the layout must say 39 as well.
  layout.tableLength = 39;
  JyTest::storeTable(archive, layout, 3, table);
  Jy::JypHeader header;
  EXPECT_FALSE(parse(archive, header));
}

TEST(JypHeader, AShortReadOfTheTableFreesIt) {
  JypTool::Layout layout;
  const auto archive = buildArchive(sampleTree(), 2, &layout);
  // The size says the file is whole, the reads say otherwise.
  JyTest::ScriptedSource source(std::string(archive.begin(), archive.end()));
  // The read fails 3 bytes into the table with EIO, after the buffer for it has been allocated.
  source.failAt(layout.tableOffset + 3, EIO);
  source.allocateBuffer_(16);
  Jy::JypHeader header;
  EXPECT_FALSE(header.read(source));
  // A failed table read releases the buffer and zeroes the length, leaving the header as if
  // nothing had been read.
  EXPECT_EQ(header.table, nullptr);
  EXPECT_EQ(header.tableLength, 0);
}

TEST(JypHeader, ASourceOfUnknownSizeIsRefused) {
  const auto archive = buildArchive(sampleTree(), 1);
  JyTest::ScriptedSource source(std::string(archive.begin(), archive.end()));
  // With no size known, the table length cannot be held against the file size, so read refuses the
  // source.
  source.hideSize(true);
  Jy::JypHeader header;
  EXPECT_FALSE(header.read(source));
}

// ---------------------------------------------------------------- fingerprint

TEST(JypMeta, RecordedAndComputedFingerprintsAgreeForAnIntactArchive) {
  const auto archive = buildArchive(sampleTree(), 3);
  Jy::MemoryInputStream recorded(archive.data(), static_cast<std::int32_t>(archive.size()));
  Jy::JypMeta stored;
  // readJypMeta takes the recorded size and fingerprint from the header, while
  // calculateJypFingerprint hashes the whole stream. The two must agree on an intact archive.
  ASSERT_TRUE(Jy::readJypMeta(stored, recorded));
  Jy::MemoryInputStream whole(archive.data(), static_cast<std::int32_t>(archive.size()));
  Jy::JypMeta computed;
  ASSERT_TRUE(Jy::calculateJypFingerprint(computed, whole));
  EXPECT_EQ(stored, computed);
  EXPECT_EQ(computed.fileSize, static_cast<std::int64_t>(archive.size()));
}

TEST(JypMeta, EveryByteOutsideTheRecordCountsAndNoneInside) {
  const auto archive = buildArchive(sampleTree(), 3);
  Jy::JypMeta original;
  {
    Jy::MemoryInputStream s(archive.data(), static_cast<std::int32_t>(archive.size()));
    ASSERT_TRUE(Jy::calculateJypFingerprint(original, s));
  }
  // Offsets 12, 30 and 51 lie inside the 12 to 51 record, while 52, 100 and the last byte lie
  // outside. Each case flips bit 0x40 of one byte.
  for (std::size_t at : {std::size_t{12}, std::size_t{30}, std::size_t{51}, std::size_t{52}, std::size_t{100},
                         archive.size() - 1}) {
    auto changed = archive;
    changed[at] ^= 0x40;
    Jy::MemoryInputStream s(changed.data(), static_cast<std::int32_t>(changed.size()));
    Jy::JypMeta meta;
    ASSERT_TRUE(Jy::calculateJypFingerprint(meta, s)) << at;
    const bool inside = at >= 12 && at < 52;
    // A change inside the record leaves the computed fingerprint equal to the original, and a
    // change outside alters it.
    EXPECT_EQ(meta == original, inside) << at;
  }
}

TEST(JypMeta, OnlyVersionThreeArchivesHaveOne) {
  // Versions 1 and 2 have no recorded fingerprint, and neither function produces one for them.
  for (std::uint32_t version : {1u, 2u}) {
    const auto archive = buildArchive(sampleTree(), version);
    Jy::MemoryInputStream a(archive.data(), static_cast<std::int32_t>(archive.size()));
    Jy::JypMeta meta;
    EXPECT_FALSE(Jy::readJypMeta(meta, a));
    Jy::MemoryInputStream b(archive.data(), static_cast<std::int32_t>(archive.size()));
    EXPECT_FALSE(Jy::calculateJypFingerprint(meta, b));
  }
  auto archive = buildArchive(sampleTree(), 3);
  // Word 4 is the file kind. 16 is the value the damage list names kindPlaneTexture, and it is
  // refused even in a version-3 archive.
  putU32(archive, 4, 16);
  Jy::MemoryInputStream s(archive.data(), static_cast<std::int32_t>(archive.size()));
  Jy::JypMeta meta;
  EXPECT_FALSE(Jy::readJypMeta(meta, s));
}

TEST(JypMeta, ShortFilesGiveNoFingerprint) {
  const auto archive = buildArchive(sampleTree(), 3);
  // Every cut ends before byte 52, so the fingerprint record is never whole.
  for (std::size_t cut : {std::size_t{10}, std::size_t{40}, std::size_t{51}}) {
    Jy::MemoryInputStream a(archive.data(), static_cast<std::int32_t>(cut));
    Jy::JypMeta meta;
    EXPECT_FALSE(Jy::readJypMeta(meta, a)) << cut;
    Jy::MemoryInputStream b(archive.data(), static_cast<std::int32_t>(cut));
    EXPECT_FALSE(Jy::calculateJypFingerprint(meta, b)) << cut;
  }
  // A source whose size promises more than it delivers.
  JyTest::ScriptedSource source(std::string(archive.begin(), archive.end()));
  // The reported size is the full length, but the read fails 5 bytes before the end. The
  // fingerprint must not be computed over what was read so far.
  source.failAt(static_cast<long long>(archive.size()) - 5, EIO);
  Jy::JypMeta meta;
  EXPECT_FALSE(Jy::calculateJypFingerprint(meta, source));
}

}  // namespace
