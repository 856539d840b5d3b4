/*
 * Tests ReadBuffer::UnJYP over archives built with JypTool::writeJyp in versions 1 to 3. The tests
 * cover lookup by name and of the first entry, reading at a set position within a given size,
 * damaged archives, and entries whose recorded size runs past the archive. Every archive has three
 * entries: a plain one, a compressed one with check data, and an empty one. The fixture installs
 * ReadPackageEntryFromMemory as the entry reader and restores the previous reader afterwards.
 */
#include "platformlib/io/PackageEntryReader.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platformlib/io/DataBuffer.h"
#include "tools/jyp/JypWriter.h"

namespace {

using PlatformLib::DataBuffer;
using PlatformLib::PPtr;
using PlatformLib::ReadBuffer;

// Byte i is (i * 37 + seed) & 0xFF; seed 1 gives 1, 38, 75, and so on. Different seeds keep
// entries from matching one another.
std::vector<std::uint8_t> Bytes(std::size_t n, unsigned seed) {
  std::vector<std::uint8_t> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>((i * 37 + seed) & 0xFF);
  return v;
}

// The layout reports where the writer put the table and each entry's data, so damage can be aimed
// at those offsets.
struct Archive {
  std::vector<std::uint8_t> bytes;
  JypTool::Layout layout;
};

// Three entries: plain, compressed with check data, and empty; an optional
// lead-in of other bytes before the archive.
Archive MakeArchive(std::uint32_t version, std::size_t leadIn = 0) {
  std::vector<JypTool::Entry> entries(3);
  entries[0].name = "config/first.txt";
  entries[0].data = Bytes(300, 1);
  entries[1].name = "data/second.bin";
  entries[1].data = Bytes(50000, 2);
  entries[1].method = 1;
  entries[1].guarded = true;
  entries[2].name = "data/empty";
  JypTool::Options options;
  options.version = version;
  Archive a;
  std::string error;
  EXPECT_TRUE(JypTool::writeJyp(entries, options, a.bytes, error, &a.layout)) << error;
  // The lead-in is inserted after writing, so layout offsets stay relative to the archive itself,
  // not to the grown vector.
  a.bytes.insert(a.bytes.begin(), leadIn, 0x55);
  return a;
}

std::vector<std::uint8_t> Content(const PPtr<DataBuffer>& buffer) {
  return std::vector<std::uint8_t>(buffer->GetData(), buffer->GetData() + buffer->GetLength());
}

class UnJYPTest : public ::testing::Test {
 protected:
  // Another test may have swapped the reader; these run over the real one.
  void SetUp() override {
    // SetPackageEntryReader returns the reader it replaces, which TearDown reinstalls.
    previous = PlatformLib::SetPackageEntryReader(&PlatformLib::ReadPackageEntryFromMemory);
  }
  void TearDown() override { PlatformLib::SetPackageEntryReader(previous); }
  PlatformLib::PackageEntryReader previous = nullptr;
};

TEST_F(UnJYPTest, ReadsNamedAndFirstEntriesOfEveryVersion) {
  for (std::uint32_t version : {1u, 2u, 3u}) {
    SCOPED_TRACE(version);
    Archive a = MakeArchive(version);
    PPtr<DataBuffer> whole = DataBuffer::Copy(a.bytes.data(), static_cast<std::int32_t>(a.bytes.size()));
    ReadBuffer reader(whole.Get());

    // An empty name selects the first entry. Size -1 is used here, where the archive fills the
    // whole buffer.
    PPtr<DataBuffer> first = reader.UnJYP(Jy::PureString(), -1);
    ASSERT_TRUE(first);
    EXPECT_EQ(Content(first), Bytes(300, 1));

    PPtr<DataBuffer> second = reader.UnJYP(Jy::PureString("data/second.bin"), -1);
    ASSERT_TRUE(second);
    EXPECT_EQ(Content(second), Bytes(50000, 2));

    PPtr<DataBuffer> empty = reader.UnJYP(Jy::PureString("data/empty"), -1);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->GetLength(), 0);

    // An unknown name gives null.
    EXPECT_FALSE(reader.UnJYP(Jy::PureString("data/missing"), -1));
    // Lookups leave the ReadBuffer's position where it was.
    EXPECT_EQ(reader.GetPosition(), 0) << "the read position is kept";
  }
}

// The archive begins 17 bytes into the buffer and is followed by 40 unrelated bytes. The reader
// starts at position 17 and is given exactly the archive's size.
TEST_F(UnJYPTest, ReadsTheArchiveAtTheReadPositionWithinTheGivenSize) {
  Archive a = MakeArchive(3, 17);
  a.bytes.insert(a.bytes.end(), 40, 0xAA);  // trailing bytes past the archive
  const auto archiveSize = static_cast<std::int32_t>(a.bytes.size() - 17 - 40);
  PPtr<DataBuffer> whole = DataBuffer::Copy(a.bytes.data(), static_cast<std::int32_t>(a.bytes.size()));
  ReadBuffer reader(whole.Get());
  reader.SetPosition(17);
  PPtr<DataBuffer> second = reader.UnJYP(Jy::PureString("data/second.bin"), archiveSize);
  ASSERT_TRUE(second);
  EXPECT_EQ(Content(second), Bytes(50000, 2));
}

TEST_F(UnJYPTest, DamagedArchivesGiveNull) {
  const Archive a = MakeArchive(3);
  struct Damage {
    const char* what;
    std::int64_t offset;  // byte to change; -1 for none
    std::size_t keep;     // bytes kept
    const char* entry;
  };
  // The cases are: the first byte changed, the buffer cut just past the table offset, the buffer
  // cut 10 bytes into the compressed entry, and a byte changed halfway through the compressed
  // entry's stored bytes.
  const Damage cases[] = {
      {"not an archive at all", 0, a.bytes.size(), ""},
      {"cut inside the table", -1, static_cast<std::size_t>(a.layout.tableOffset + 4), ""},
      {"cut inside the compressed entry", -1, static_cast<std::size_t>(a.layout.dataOffsets[1] + 10),
       "data/second.bin"},
      {"compressed entry's bytes changed", a.layout.dataOffsets[1] + a.layout.storedSizes[1] / 2,
       a.bytes.size(), "data/second.bin"},
  };
  for (const Damage& d : cases) {
    SCOPED_TRACE(d.what);
    // The first d.keep bytes of the archive are kept; a case that changes a byte then XORs it with
    // 0x5A.
    std::vector<std::uint8_t> bytes(a.bytes.begin(), a.bytes.begin() + static_cast<std::ptrdiff_t>(d.keep));
    if (d.offset >= 0) bytes[static_cast<std::size_t>(d.offset)] ^= 0x5A;
    PPtr<DataBuffer> whole = DataBuffer::Copy(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    ReadBuffer reader(whole.Get());
    EXPECT_FALSE(reader.UnJYP(Jy::PureString(d.entry), -1));
  }
}

}  // namespace

namespace {

// A plain entry whose recorded size runs far past the archive: null, and no
// buffer of the recorded size is made (the sanitizer tree would fail on it).
TEST_F(UnJYPTest, RecordedSizePastTheArchiveGivesNull) {
  // Recorded sizes near 2^31 and 2^32, plus 11, which is just one past the 10 bytes actually
  // stored.
  for (std::uint32_t recorded : {0x7FFFFFF0u, 0xFFFFFFF0u, 11u}) {
    SCOPED_TRACE(recorded);
    std::vector<JypTool::Entry> entries(1);
    entries[0].name = "big";
    // A raw entry lets its stored bytes and its recorded size be set separately, which is how the
    // mismatch is built.
    entries[0].raw = true;
    entries[0].stored = Bytes(10, 3);
    entries[0].size = recorded;
    std::vector<std::uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(JypTool::writeJyp(entries, JypTool::Options(), bytes, error)) << error;
    PPtr<DataBuffer> whole = DataBuffer::Copy(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    EXPECT_FALSE(ReadBuffer(whole.Get()).UnJYP(Jy::PureString("big"), -1));
  }
}

}  // namespace
