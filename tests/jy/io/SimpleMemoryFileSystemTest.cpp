/*
 * These tests cover a file system that serves named memory blocks and, through names of the form
 * package|entry, the entries of archives held in those blocks. Open archives are kept in the
 * process-wide jypManager cache. The fixture registers one format-3 archive of sampleTree as
 * VODData.jyp, with eight open slots and a sixteen-node cache. Each test goes through listing,
 * opening, lookups or cache closing, checking that the e-forms return null or a code where the
 * plain forms call the handler and stop fatally. TearDown destroys the file system before checking
 * that no node stays cached, then restores the cache for later tests.
 */
#include "jy/io/SimpleMemoryFileSystem.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jy/io/JypFormat.h"
#include "jy/io/JypManager.h"
#include "tests/jy/io/JypFixtures.h"
#include "tests/jy/io/ScriptedSource.h"
#include "tests/support/FatalCatcher.h"

namespace {

using JyTest::buildArchive;
using JyTest::plainEntry;
using JyTest::sampleTree;

// The length is passed to the string constructor, so the result does not depend on the entries
// being terminated.
std::vector<std::string> strings(const Jy::DynamicArray<Jy::String>& list) {
  std::vector<std::string> out;
  for (std::int32_t i = 0; i < list.count; ++i)
    out.emplace_back(list[i].data, static_cast<size_t>(list[i].length));
  return out;
}

std::string readAll(Jy::InputStream& s, std::int32_t n) {
  std::string text(static_cast<size_t>(n), '\0');
  s.fread_(text.data(), n);
  return text;
}

// This counts the cache nodes that still hold a stream, that is, archives left open in the cache.
int cachedNodes() {
  int n = 0;
  for (int i = 0; i < Jy::jypManager.count; ++i) n += Jy::jypManager.nodes[i].stream != nullptr;
  return n;
}

class MemoryFileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Jy::jypManager.setSize(16);
    fs.setNMaxOpenedFiles(8);
    archive = buildArchive(sampleTree(), 3);
    fs.addFile("VODData.jyp", archive.data(), static_cast<std::int32_t>(archive.size()));
  }
  void TearDown() override {
    // The file system is destroyed first so that the packages cached for it are closed before the
    // count is checked and the cache is torn down.
    fs.destroy();
    EXPECT_EQ(cachedNodes(), 0);
    Jy::jypManager.destroy();
    // The process-wide cache opens archives again for the tests after this
    // one.
    Jy::jypManager.setSize(Jy::JypManager::kDefaultSize);
  }

  std::vector<std::uint8_t> archive;
  Jy::SimpleMemoryFileSystem fs;
};

TEST_F(MemoryFileSystemTest, ListsEveryEntryBelowADirectoryWhateverTheDepth) {
  // This is the archive's order, including the repeated a.txt and the empty name. Depths 0, 1 and
  // 5 all give this same full list.
  const std::vector<std::string> all = {"a.txt", "d/b.txt", "d/e/c.txt",     "gui/fonts/big.fnt",
                                        "a.txt", "",        "d/e/f/deep.bin"};
  for (std::int32_t depth : {0, 1, 5}) {
    Jy::DynamicArray<Jy::String> list;
    ASSERT_EQ(fs.getFileList("VODData.jyp|", list, depth), 0);
    EXPECT_EQ(strings(list), all) << depth;
  }
  Jy::DynamicArray<Jy::String> list;
  list.add(Jy::PureString("mine"));
  // The doubled slash still names d. Names come back relative to it, and the list is appended to,
  // so "mine" stays first.
  ASSERT_EQ(fs.getFileList("VODData.jyp|d//", list, 1), 0);
  EXPECT_EQ(strings(list), (std::vector<std::string>{"mine", "b.txt", "e/c.txt", "e/f/deep.bin"}));
  Jy::DynamicArray<Jy::String> none;
  // Naming a file rather than a directory lists nothing but still returns 0.
  ASSERT_EQ(fs.getFileList("VODData.jyp|d/e/c.txt", none, 1), 0);
  EXPECT_EQ(none.count, 0);
  // A bare package name has no | and so no entry part. The plain form stops fatally.
  EXPECT_FATAL(fs.getFileList("VODData.jyp", none, 1));
}

TEST_F(MemoryFileSystemTest, OpensEntriesAndNodes) {
  Jy::InputStream* s = fs.open("VODData.jyp|d/b.txt");
  EXPECT_EQ(readAll(*s, 11), "bravo bravo");
  fs.close(*s);
  // The package stays cached after its entry is closed.
  EXPECT_EQ(cachedNodes(), 1);

  // Each open of the package itself gets its own stream over the whole archive block, and each
  // starts at the first byte 'J'.
  Jy::InputStream* one = fs.open("VODData.jyp");
  Jy::InputStream* two = fs.open("VODData.jyp");
  EXPECT_NE(one, two);
  std::int64_t size = 0;
  ASSERT_TRUE(one->getSize(size));
  EXPECT_EQ(size, static_cast<std::int64_t>(archive.size()));
  EXPECT_EQ(one->fread_u8(), 'J');
  EXPECT_EQ(two->fread_u8(), 'J');
  fs.close(*one);
  fs.close(*two);
  // Names are taken as they are.
  EXPECT_EQ(fs.eopen("./VODData.jyp"), nullptr);
  EXPECT_EQ(fs.eopen("VODData.jyp|./a.txt"), nullptr);
}

TEST_F(MemoryFileSystemTest, AnEmptyBlockIsAFileOfNoBytes) {
  // A null block of length zero still registers a file. It exists, reads as empty, and every open
  // gets a separate stream.
  fs.addFile("empty", nullptr, 0);
  EXPECT_EQ(fs.eexists("empty"), 0);
  Jy::InputStream* s = fs.open("empty");
  char c;
  EXPECT_FALSE(s->read_char(c));
  Jy::InputStream* t = fs.open("empty");
  EXPECT_NE(s, t);
  fs.close(*s);
  fs.close(*t);
}

TEST_F(MemoryFileSystemTest, LookupsOfMissingPackagesOpenNothing) {
  Jy::FileSystemEntryInformation info;
  info.kind = 1;
  // A missing package sets kind 0 and makes eexists return 1, and no node is left in the cache.
  fs.getInformation("X.jyp|a", info);
  EXPECT_EQ(info.kind, 0);
  EXPECT_EQ(fs.eexists("X.jyp|a"), 1);
  EXPECT_FALSE(fs.exists("X.jyp|a"));
  EXPECT_EQ(cachedNodes(), 0);

  fs.getInformation("VODData.jyp|gui/fonts/big.fnt", info);
  EXPECT_EQ(info.kind, 1);
  EXPECT_EQ(info.size, 3000);
  EXPECT_EQ(fs.size("VODData.jyp|d/e/c.txt"), 7);
  EXPECT_EQ(fs.eexists("VODData.jyp|d/e/c.txt"), 0);
  // d/e is only a directory part in the archive, not an entry, so eexists gives 1.
  EXPECT_EQ(fs.eexists("VODData.jyp|d/e"), 1);
  EXPECT_TRUE(fs.exists("VODData.jyp|"));  // the empty name
  fs.getInformation("VODData.jyp", info);
  EXPECT_EQ(info.kind, 1);
  EXPECT_EQ(info.size, static_cast<std::int64_t>(archive.size()));
  EXPECT_EQ(fs.eexists("other"), 1);
  EXPECT_FATAL(fs.size("VODData.jyp|nope"));
}

TEST_F(MemoryFileSystemTest, EveryFailureOfTheEFormsIsReported) {
  JyTest::CountingErrorHandler handler;
  fs.errorHandler = &handler;
  // The e-forms fail quietly and the handler is not called. Each plain form below calls it once
  // before stopping, three calls in all.
  EXPECT_EQ(fs.eopen("nothing"), nullptr);
  EXPECT_EQ(fs.eopen("nothing.jyp|a"), nullptr);
  EXPECT_EQ(fs.eopen("VODData.jyp|nope"), nullptr);
  EXPECT_EQ(handler.calls, 0);
  EXPECT_FATAL(fs.open("nothing"));
  EXPECT_FATAL(fs.open("nothing.jyp|a"));
  EXPECT_FATAL(fs.open("VODData.jyp|nope"));
  EXPECT_EQ(handler.calls, 3);
  // Closing what the file system did not hand out is a broken precondition.
  Jy::MemoryInputStream stranger;
  EXPECT_FATAL(fs.close(stranger));
}

TEST_F(MemoryFileSystemTest, WithEverySlotInUseOpeningFails) {
  std::vector<Jy::InputStream*> held;
  // All eight slots are filled, so both a ninth package open and an entry open fail. The entry's
  // package would need a slot of its own.
  for (int i = 0; i < 8; ++i) held.push_back(fs.open("VODData.jyp"));
  EXPECT_EQ(fs.eopen("VODData.jyp"), nullptr);
  EXPECT_FATAL(fs.open("VODData.jyp"));
  // A package needs a slot of its own too.
  EXPECT_EQ(fs.eopen("VODData.jyp|a.txt"), nullptr);
  for (Jy::InputStream* s : held) fs.close(*s);
  EXPECT_NE(fs.eopen("VODData.jyp|a.txt"), nullptr);
  fs.closeCached();
}

TEST_F(MemoryFileSystemTest, ADamagedPackageIsReportedNotFatal) {
  std::vector<std::uint8_t> damaged = archive;
  // Flipping a byte of the table CRC makes the package refuse to open. Lookups then report kind 0,
  // false or cannotOpen, and only open stops fatally.
  damaged[Jy::JypFormat::v3::tableCrcOffset] ^= 0xFF;
  fs.addFile("Dummy.jyp", damaged.data(), static_cast<std::int32_t>(damaged.size()));
  Jy::FileSystemEntryInformation info;
  fs.getInformation("Dummy.jyp|a.txt", info);
  EXPECT_EQ(info.kind, 0);
  EXPECT_FALSE(fs.exists("Dummy.jyp|a.txt"));
  EXPECT_EQ(fs.eexists("Dummy.jyp|a.txt"), Jy::JypManager::cannotOpen);
  EXPECT_EQ(fs.eopen("Dummy.jyp|a.txt"), nullptr);
  Jy::DynamicArray<Jy::String> list;
  EXPECT_EQ(fs.getFileList("Dummy.jyp|", list, 1), Jy::JypManager::cannotOpen);
  EXPECT_EQ(list.count, 0);
  EXPECT_FATAL(fs.open("Dummy.jyp|a.txt"));
  // Nothing was left open by the refusals.
  for (int i = 0; i < fs.slotCount; ++i) EXPECT_FALSE(fs.slots[i].used);
}

TEST_F(MemoryFileSystemTest, CompanionEntriesCannotBeServed) {
  // This entry is flagged as a companion and stored raw in a format-2 archive. Both open forms
  // refuse it without leaving any cache node in use.
  JypTool::Entry paired = plainEntry("paired", "p");
  paired.raw = true;
  paired.stored = JyTest::bytesOf("p");
  paired.size = 1;
  paired.flags = Jy::JypFormat::companionFlag;
  const auto bytes = buildArchive({paired}, 2);
  fs.addFile("pair.jyp", bytes.data(), static_cast<std::int32_t>(bytes.size()));
  EXPECT_EQ(fs.eopen("pair.jyp|paired"), nullptr);
  EXPECT_FATAL(fs.open("pair.jyp|paired"));
  for (int i = 0; i < Jy::jypManager.count; ++i) EXPECT_FALSE(Jy::jypManager.nodes[i].inUse);
}

TEST_F(MemoryFileSystemTest, DestroyAndNewSlotsCloseThePackagesCachedInThem) {
  Jy::InputStream* s = fs.open("VODData.jyp|a.txt");
  fs.close(*s);
  EXPECT_EQ(cachedNodes(), 1);
  // Resizing the slots closes the package that the closed entry had left in the cache.
  fs.setNMaxOpenedFiles(4);
  EXPECT_EQ(cachedNodes(), 0);
  EXPECT_EQ(fs.slotCount, 4);
  EXPECT_NE(fs.eopen("VODData.jyp|a.txt"), nullptr);
  // Destroyed with an entry still open: the archive goes too, so the cache
  // holds nothing of a file system that is gone.
  fs.destroy();
  EXPECT_EQ(cachedNodes(), 0);
  for (int i = 0; i < Jy::jypManager.count; ++i) EXPECT_FALSE(Jy::jypManager.nodes[i].inUse);
}

// Each file system caches its own node for VODData.jyp even though the name and bytes are the
// same. closeCached on one of them clears both nodes.
TEST_F(MemoryFileSystemTest, ClosingTheCacheClosesThePackagesOfEveryFileSystem) {
  Jy::SimpleMemoryFileSystem other;
  other.setNMaxOpenedFiles(8);
  other.addFile("VODData.jyp", archive.data(), static_cast<std::int32_t>(archive.size()));
  fs.close(*fs.open("VODData.jyp|a.txt"));
  other.close(*other.open("VODData.jyp|a.txt"));
  EXPECT_EQ(cachedNodes(), 2);
  other.closeCached();
  EXPECT_EQ(cachedNodes(), 0);
}

}  // namespace
