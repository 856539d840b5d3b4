/*
 * Checks JypManager, which keeps a fixed number of nodes (16 here) of opened archives and their
 * parsed headers. The tests cover sharing a header between opens of one file, serving a closed
 * node again from the cache, taking the first cached node when all are taken, and refusing when
 * every node is in use. They also show that a file given new bytes is not served with its old
 * table. BlockFileSystem serves archives from byte vectors, counts opens and closes so TearDown
 * can check that destroy closed every stream, and reports a per-file generation as the inode.
 * Jyp::eopen, open and readFileContent are tested on plain, compressed and companion-flagged
 * entries.
 */
#include "jy/io/JypManager.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jy/io/JypFormat.h"
#include "tests/jy/io/JypFixtures.h"
#include "tests/jy/io/ScriptedSource.h"
#include "tests/support/FatalCatcher.h"

namespace {

using JyTest::buildArchive;
using JyTest::plainEntry;
using JyTest::sampleTree;

// Archives held as named byte blocks. It counts what it is asked and tells
// files apart by a generation that grows each time a name is given new bytes.
class BlockFileSystem final : public Jy::FileSystem {
 public:
  // A name's current bytes and the generation they were stored under.
  struct File {
    std::vector<std::uint8_t> bytes;
    std::uint64_t generation = 0;
  };
  // Replaced bytes stay alive for the streams still reading them.
  std::vector<std::vector<std::uint8_t>> retired;
  // Remembers the generation of the bytes it was opened on. findStreamIdentity can then tell an
  // old stream from the file now under the same name.
  struct Stream final : Jy::MemoryInputStream {
    Stream(const File& f)
        : MemoryInputStream(f.bytes.data(), static_cast<std::int32_t>(f.bytes.size())),
          generation(f.generation) {}
    std::uint64_t generation;
  };

  // Keyed by the path text, so different spellings are different files.
  std::map<std::string, File> files;
  // opens counts only successful eopen calls, and closes counts close calls. Their difference is
  // the number of streams still open.
  int opens = 0;
  int closes = 0;
  // When false, both identity lookups fail, which leaves the manager unable to compare identities.
  bool identifies = true;

  // files[name] adds the name if it is new. The old vector is moved into retired, which keeps its
  // heap buffer alive for streams still reading it. The generation grows on every put, starting at
  // 1.
  void put(const std::string& name, std::vector<std::uint8_t> bytes) {
    File& f = files[name];
    retired.push_back(std::move(f.bytes));
    f.bytes = std::move(bytes);
    f.generation = ++generations_;
  }
  int openStreams() const { return opens - closes; }

  std::int32_t getFileList(Jy::PureString, Jy::DynamicArray<Jy::String>&, std::int32_t) override { return 0; }
  void getInformation(Jy::PureString, Jy::FileSystemEntryInformation& information) override {
    information.kind = 0;
  }
  // Returns 0 when the name exists and 1 otherwise.
  std::int32_t eexists(Jy::PureString name) override { return files.count(key(name)) != 0 ? 0 : 1; }
  // A missing name gives nullptr without touching the open count.
  Jy::InputStream* eopen(Jy::PureString name) override {
    const auto it = files.find(key(name));
    if (it == files.end()) return nullptr;
    ++opens;
    return new Stream(it->second);
  }
  // Takes only streams made by eopen above, since it deletes them as Stream.
  void close(Jy::InputStream& stream) override {
    ++closes;
    delete static_cast<Stream*>(&stream);
  }
  void destroy() override {}
  // Starts from a default-constructed identity so only the inode differs between files. The inode
  // is the generation of the bytes currently under the name.
  bool findIdentity(Jy::PureString name, Jy::FileIdentity& identity) override {
    const auto it = files.find(key(name));
    if (!identifies || it == files.end()) return false;
    identity = Jy::FileIdentity();
    identity.inode = it->second.generation;
    return true;
  }
  bool findStreamIdentity(Jy::InputStream& stream, Jy::FileIdentity& identity) override {
    if (!identifies) return false;
    identity = Jy::FileIdentity();
    identity.inode = static_cast<Stream&>(stream).generation;
    return true;
  }

 private:
  // PureString data is read by its length, not up to a terminator.
  static std::string key(Jy::PureString name) {
    return std::string(name.data, static_cast<size_t>(name.length));
  }
  std::uint64_t generations_ = 0;
};

// Built in steps: gcc 12 sees a false overlap in "p" + to_string(i) + ".jyp".
std::string archiveName(int i) {
  std::string name = "p";
  name += std::to_string(i);
  name += ".jyp";
  return name;
}

class JypManagerTest : public ::testing::Test {
 protected:
  // Sixteen nodes. The eviction and all-in-use tests count on this number.
  void SetUp() override { manager.setSize(16); }
  // destroy must close the streams the cache still holds, so no stream may stay open afterwards.
  void TearDown() override {
    manager.destroy();
    EXPECT_EQ(fs.openStreams(), 0);
  }

  // Opens and asserts success.
  Jy::Jyp* open(const std::string& path, Jy::FileSystem* through = nullptr) {
    // eopen returns 0 on success. On failure the returned pointer stays null.
    Jy::Jyp* archive = nullptr;
    EXPECT_EQ(manager.eopen(Jy::PureString(path.c_str()), archive, through != nullptr ? through : &fs), 0)
        << path;
    return archive;
  }
  std::string readEntry(Jy::Jyp& archive, const char* name) {
    // Preset to true so the check below shows that eopen clears it for a non-companion entry.
    bool companion = true;
    Jy::InputStream* s = archive.eopen(name, companion);
    EXPECT_NE(s, nullptr) << name;
    if (s == nullptr) return "<missing>";
    EXPECT_FALSE(companion);
    Jy::JypHeader::Entry e;
    EXPECT_TRUE(archive.header->findEntry(name, e));
    // Sized from the header's record, so the text is the entry's full unpacked length, read in one
    // request.
    std::string text(e.size, '\0');
    s->fread_(text.data(), static_cast<std::int32_t>(e.size));
    return text;
  }
  void putArchives(int n) {
    for (int i = 0; i < n; ++i) {
      // Each archive holds one entry "id" whose text is its index, so a read shows which archive a
      // node serves.
      fs.put(archiveName(i), buildArchive({plainEntry("id", std::to_string(i))}, 2));
    }
  }

  Jy::JypManager manager;
  BlockFileSystem fs;
};

TEST_F(JypManagerTest, OpensArchivesAndServesTheirEntries) {
  fs.put("t.jyp", buildArchive(sampleTree(), 3));
  Jy::Jyp* a = open("t.jyp");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(readEntry(*a, "d/b.txt"), "bravo bravo");
  EXPECT_EQ(readEntry(*a, "a.txt"), "alpha");
  EXPECT_EQ(readEntry(*a, "gui/fonts/big.fnt"), std::string(3000, 'F'));
  // A plain entry is the archive's own stream, at the entry, over the whole archive.
  bool companion = false;
  Jy::InputStream* s = a->eopen("d/e/c.txt", companion);
  // A plain entry is served by the archive's own stream rather than by entryStream. Its size is
  // therefore the whole archive's.
  ASSERT_EQ(s, a->stream);
  std::int64_t size = 0;
  ASSERT_TRUE(s->getSize(size));
  EXPECT_EQ(size, static_cast<std::int64_t>(fs.files["t.jyp"].bytes.size()));
  // Both the archive stream and the entry stream map back to their archive.
  EXPECT_EQ(manager.findByStream(*s), a);
  EXPECT_EQ(manager.findByStream(a->entryStream), a);
  manager.close(*a, true);
  // After close the node is no longer found by stream, yet its stream stays open for reuse.
  EXPECT_EQ(manager.findByStream(*s), nullptr);
  EXPECT_EQ(fs.openStreams(), 1);  // kept open in the cache
}

TEST_F(JypManagerTest, MissingEntriesStopThePlainFormOnly) {
  fs.put("t.jyp", buildArchive(sampleTree(), 1));
  JyTest::CountingErrorHandler handler;
  fs.errorHandler = &handler;
  Jy::Jyp* a = open("t.jyp");
  bool companion = false;
  // eopen reports a missing entry only by returning nullptr. open calls the error handler once and
  // is fatal.
  EXPECT_EQ(a->eopen("nope", companion), nullptr);
  EXPECT_EQ(handler.calls, 0);
  EXPECT_FATAL(a->open("nope", companion));
  EXPECT_EQ(handler.calls, 1);
  Jy::FileSystem::FileContent content;
  EXPECT_FALSE(a->readFileContent("nope", companion, content));
  // A failed readFileContent leaves no data buffer.
  EXPECT_EQ(content.data, nullptr);
  manager.close(*a, true);
}

TEST_F(JypManagerTest, TwoOpensShareOneHeaderAndTheCacheServesTheNext) {
  fs.put("t.jyp", buildArchive(sampleTree(), 2));
  Jy::Jyp* a = open("t.jyp");
  Jy::Jyp* b = open("t.jyp");
  ASSERT_NE(a, b);
  EXPECT_EQ(a->header, b->header);
  // Two opens of one path take two nodes but share one parsed header, counted by useCount, while
  // each opens the file once.
  EXPECT_EQ(a->header->useCount, 2);
  EXPECT_EQ(fs.opens, 2);
  const std::uint8_t* table = a->header->table;
  manager.close(*a, true);
  manager.close(*b, false);
  // Reopening takes the first cached node: no open, no parse.
  Jy::Jyp* c = open("t.jyp");
  EXPECT_EQ(c, a);
  EXPECT_EQ(fs.opens, 2);
  EXPECT_EQ(c->header->table, table);
  EXPECT_EQ(readEntry(*c, "a.txt"), "alpha");
  manager.close(*c, true);
}

// The file system is part of the key. Identical bytes under one path through two file systems give
// separate nodes and headers.
TEST_F(JypManagerTest, TheSamePathThroughTwoFileSystemsIsTwoArchives) {
  BlockFileSystem other;
  const auto bytes = buildArchive(sampleTree(), 3);
  fs.put("t.jyp", bytes);
  other.put("t.jyp", bytes);
  Jy::Jyp* a = open("t.jyp");
  Jy::Jyp* b = open("t.jyp", &other);
  EXPECT_NE(a, b);
  EXPECT_NE(a->header, b->header);
  manager.close(*a, true);
  manager.close(*b, true);
  Jy::Jyp* c = open("t.jyp", &other);
  EXPECT_EQ(c, b);
  manager.close(*c, true);
  // destroy must also close the stream opened through the other file system.
  manager.destroy();
  EXPECT_EQ(other.openStreams(), 0);
}

TEST_F(JypManagerTest, CloseCachedClosesInNodeOrderAndFreesUnreferencedHeaders) {
  putArchives(8);
  std::vector<Jy::Jyp*> held;
  for (int i = 0; i < 8; ++i) held.push_back(open(archiveName(i)));
  manager.close(*held[3], true);
  manager.close(*held[7], true);
  // The argument bounds how many cached streams to close, and the result counts those closed. With
  // a limit of 1, node 3 goes before node 7 because it comes first.
  EXPECT_EQ(manager.closeCached(1), 1);
  EXPECT_EQ(manager.nodes[3].stream, nullptr);
  EXPECT_NE(manager.nodes[7].stream, nullptr);
  EXPECT_EQ(fs.openStreams(), 7);
  // The header of node 3 went with it; node 7's stays referenced.
  int parsed = 0;
  // A header slot counts as parsed while its path is set. Seven remain after node 3's header was
  // freed.
  for (int i = 0; i < manager.count; ++i) parsed += !manager.headers[i].path.isNull();
  EXPECT_EQ(parsed, 7);
  EXPECT_EQ(manager.closeCached(0), 0);
  EXPECT_NE(manager.nodes[7].stream, nullptr);
  // A large limit closes whatever cached streams are left, here only node 7's.
  EXPECT_EQ(manager.closeCached(0x7FFFFFFF), 1);
  for (int i : {0, 1, 2, 4, 5, 6}) manager.close(*held[static_cast<size_t>(i)], true);
}

TEST_F(JypManagerTest, EvictionTakesTheFirstCachedNode) {
  putArchives(17);
  // Every node is left cached, with its stream still open.
  for (int i = 0; i < 16; ++i) manager.close(*open(archiveName(i)), true);
  EXPECT_EQ(fs.openStreams(), 16);
  // The seventeenth takes node 0, whose archive p0 is closed.
  Jy::Jyp* a = open("p16.jyp");
  // Node 0 holds the oldest cached archive and is taken first.
  EXPECT_EQ(manager.indexOf(*a), 0);
  EXPECT_EQ(readEntry(*a, "id"), "16");
  // p0's stream was closed to make room, so the count stays at 16.
  EXPECT_EQ(fs.openStreams(), 16);
  manager.close(*a, true);
  const int before = fs.opens;
  Jy::Jyp* again = open("p0.jyp");
  // p0 lost its node, so opening it again opens the file anew.
  EXPECT_EQ(fs.opens, before + 1);
  EXPECT_EQ(readEntry(*again, "id"), "0");
  manager.close(*again, true);
}

TEST_F(JypManagerTest, WithEveryNodeInUseOpeningFailsAndChangesNothing) {
  putArchives(17);
  std::vector<Jy::Jyp*> held;
  for (int i = 0; i < 16; ++i) held.push_back(open(archiveName(i)));
  const int opens = fs.opens;
  Jy::Jyp* archive = nullptr;
  EXPECT_EQ(manager.eopen("p16.jyp", archive, &fs), Jy::JypManager::allNodesInUse);
  // Even p3, already open, needs a node of its own for a second open, and none is free.
  EXPECT_EQ(manager.eopen("p3.jyp", archive, &fs), Jy::JypManager::allNodesInUse);
  EXPECT_EQ(archive, nullptr);
  // A refused open touches no file and no node.
  EXPECT_EQ(fs.opens, opens);
  for (int i = 0; i < 16; ++i) {
    EXPECT_TRUE(manager.nodes[i].inUse);
    EXPECT_EQ(manager.headers[i].useCount, 1);
  }
  for (Jy::Jyp* a : held) manager.close(*a, true);
}

TEST_F(JypManagerTest, InvalidOrMissingArchivesAreRefusedAndLeaveNothingOpen) {
  auto bad = buildArchive(sampleTree(), 2);
  // One flipped check word makes the header refuse the archive.
  bad[Jy::JypFormat::v2::checkWordOffset] ^= 1;
  fs.put("bad.jyp", bad);
  Jy::Jyp* archive = nullptr;
  EXPECT_EQ(manager.eopen("bad.jyp", archive, &fs), Jy::JypManager::cannotOpen);
  EXPECT_EQ(manager.eopen("missing.jyp", archive, &fs), Jy::JypManager::cannotOpen);
  // A refused open must close the stream it opened and clear the header slot and node it used.
  EXPECT_EQ(fs.openStreams(), 0);
  for (int i = 0; i < manager.count; ++i) {
    EXPECT_TRUE(manager.headers[i].path.isNull());
    EXPECT_EQ(manager.nodes[i].stream, nullptr);
  }
}

TEST_F(JypManagerTest, AReplacedArchiveIsNotReadWithItsOldTable) {
  fs.put("t.jyp", buildArchive({plainEntry("x", "old contents")}, 3));
  Jy::Jyp* a = open("t.jyp");
  EXPECT_EQ(readEntry(*a, "x"), "old contents");
  manager.close(*a, true);
  // New bytes under the same name: the entry moves and grows.
  fs.put("t.jyp", buildArchive({plainEntry("pad", "0123456789"), plainEntry("x", "the new contents")}, 3));
  Jy::Jyp* b = open("t.jyp");
  EXPECT_EQ(readEntry(*b, "x"), "the new contents");
  // The cached stream of the replaced file was closed when the new one was opened.
  EXPECT_EQ(fs.openStreams(), 1);
  manager.close(*b, true);

  // A header still in use by a reader of the old file is not taken for the new one.
  Jy::Jyp* reader = open("t.jyp");
  fs.put("t.jyp", buildArchive({plainEntry("x", "third")}, 1));
  // reader still uses the old header, so the new bytes get a header of their own.
  Jy::Jyp* c = open("t.jyp");
  EXPECT_NE(c->header, reader->header);
  EXPECT_EQ(readEntry(*c, "x"), "third");
  EXPECT_EQ(readEntry(*reader, "x"), "the new contents");
  manager.close(*c, true);
  manager.close(*reader, true);

  // A file gone from its place is not served from the cache either.
  fs.files.erase("t.jyp");
  Jy::Jyp* archive = nullptr;
  // A cached node does not count once the name no longer exists.
  EXPECT_EQ(manager.eopen("t.jyp", archive, &fs), Jy::JypManager::cannotOpen);
}

TEST_F(JypManagerTest, WithoutIdentitiesTheCacheIsTrusted) {
  fs.identifies = false;
  fs.put("t.jyp", buildArchive({plainEntry("x", "old")}, 2));
  manager.close(*open("t.jyp"), true);
  fs.put("t.jyp", buildArchive({plainEntry("x", "new")}, 2));
  Jy::Jyp* a = open("t.jyp");
  // With no identities to compare, the cached node and its old table are used for the new bytes.
  EXPECT_EQ(readEntry(*a, "x"), "old");
  manager.close(*a, true);
}

TEST_F(JypManagerTest, CompressedEntriesComeThroughTheEntryStream) {
  JypTool::Entry packed;
  packed.name = "packed";
  packed.raw = true;
  packed.stored = JyTest::bytesOf("stored bytes");
  packed.size = 5000;
  // Method 1 plus the guarded flag. readFileContent hands these flags back below.
  packed.flags = 1 | Jy::JypFormat::guardedFlag;
  JypTool::Entry odd = packed;
  odd.name = "method5";
  // Method bits 5, a method no reader handles.
  odd.flags = 5;
  JypTool::Entry paired = JyTest::plainEntry("paired", "p");
  paired.raw = true;
  paired.stored = JyTest::bytesOf("p");
  paired.size = 1;
  paired.flags = Jy::JypFormat::companionFlag;
  fs.put("c.jyp", buildArchive({packed, odd, paired}, 3));
  Jy::Jyp* a = open("c.jyp");
  bool companion = true;
  Jy::InputStream* s = a->eopen("packed", companion);
  EXPECT_FALSE(companion);
  // Compressed entries are read through entryStream, whose size is the unpacked 5000 rather than
  // the 12 stored bytes.
  ASSERT_EQ(s, &a->entryStream);
  std::int64_t size = 0;
  ASSERT_TRUE(s->getSize(size));
  EXPECT_EQ(size, 5000);

  // Whole, the stored bytes come as they are, with what it takes to decode them.
  Jy::FileSystem::FileContent content;
  ASSERT_TRUE(a->readFileContent("packed", companion, content));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(content.data), static_cast<size_t>(content.size)),
            "stored bytes");
  EXPECT_EQ(content.unpackedSize, 5000);
  EXPECT_EQ(content.flags, packed.flags);
  // The buffer is kept for content of the same size.
  std::uint8_t* data = content.data;
  ASSERT_TRUE(a->readFileContent("packed", companion, content));
  // A second read of content of the same size reuses the same buffer.
  EXPECT_EQ(content.data, data);

  // A method no reader knows is not opened.
  EXPECT_EQ(a->eopen("method5", companion), nullptr);
  EXPECT_FATAL(a->open("method5", companion));
  // The companion flag is reported.
  EXPECT_NE(a->eopen("paired", companion), nullptr);
  // The companion flag set on the record is reported through the out parameter.
  EXPECT_TRUE(companion);
  manager.close(*a, true);
}

TEST_F(JypManagerTest, DestroyAndSetSizeCloseEveryStream) {
  putArchives(4);
  Jy::Jyp* a = open("p0.jyp");
  manager.close(*open("p1.jyp"), true);
  (void)a;
  EXPECT_EQ(fs.openStreams(), 2);
  // setSize closes every stream, even that of a, which was never closed, and leaves the given
  // number of nodes.
  manager.setSize(4);
  EXPECT_EQ(fs.openStreams(), 0);
  EXPECT_EQ(manager.count, 4);
  manager.close(*open("p2.jyp"), true);
  manager.destroy();
  EXPECT_EQ(fs.openStreams(), 0);
  EXPECT_EQ(manager.count, 0);
  Jy::Jyp* archive = nullptr;
  // After destroy there are no nodes at all, so any open finds every node in use.
  EXPECT_EQ(manager.eopen("p0.jyp", archive, &fs), Jy::JypManager::allNodesInUse);
}

TEST_F(JypManagerTest, SeekFailuresAreReported) {
  fs.put("t.jyp", buildArchive(sampleTree(), 1));
  Jy::Jyp* a = open("t.jyp");
  // A source that cannot seek serves an entry only inside what it buffered.
  const auto& bytes = fs.files["t.jyp"].bytes;
  JyTest::ScriptedSource source(std::string(bytes.begin(), bytes.end()));
  source.failSeeks(true);
  Jy::InputStream* real = a->stream;
  // The archive's stream is swapped for one whose seeks fail. It is put back before close so the
  // manager closes the stream it opened.
  a->stream = &source;
  bool companion = false;
  EXPECT_EQ(a->eopen("a.txt", companion), nullptr);
  Jy::FileSystem::FileContent content;
  EXPECT_FALSE(a->readFileContent("a.txt", companion, content));
  a->stream = real;
  manager.close(*a, true);
}

}  // namespace
