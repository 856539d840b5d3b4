// The general file system serving package names ("package|entry"): entries
// plain and compressed, listings, lookups and their codes, the stream slots
// and the package cache behind them.

#include <fcntl.h>
#include <stdio.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "jy/core/System.h"
#include "jy/io/FileSystem_General.h"
#include "jy/io/JypFormat.h"
#include "jy/io/JypManager.h"
#include "jy/io/JyzInputStream.h"
#include "tests/jy/io/JypFixtures.h"
#include "tests/jy/io/ScriptedSource.h"
#include "tests/jy/io/TempFolder.h"
#include "tests/support/FatalCatcher.h"

namespace {

using JyTest::buildArchive;
using JyTest::plainEntry;
using JyTest::sampleTree;

// Keeps the order getFileList produced, since several expectations below compare that order
// exactly.
std::vector<std::string> strings(const Jy::DynamicArray<Jy::String>& list) {
  std::vector<std::string> out;
  for (std::int32_t i = 0; i < list.count; ++i)
    out.emplace_back(list[i].data, static_cast<size_t>(list[i].length));
  return out;
}

// The string is sized to n before fread_ fills it, and n is narrowed to int32, so callers pass
// small sizes.
std::string readAll(Jy::InputStream& s, std::int64_t n) {
  std::string text(static_cast<size_t>(n), '\0');
  s.fread_(text.data(), static_cast<std::int32_t>(n));
  return text;
}

std::string bytes(const std::vector<std::uint8_t>& v) { return std::string(v.begin(), v.end()); }

// Built in steps: gcc 12 sees a false overlap in "p" + to_string(i) + ".jyp".
std::string numbered(const char* prefix, int n, const char* suffix) {
  std::string text = prefix;
  text += std::to_string(n);
  text += suffix;
  return text;
}

// Counts cache nodes still holding an open stream, that is, packages kept open after their entries
// were closed.
int cachedNodes() {
  int n = 0;
  for (int i = 0; i < Jy::jypManager.count; ++i) n += Jy::jypManager.nodes[i].stream != nullptr;
  return n;
}

// The global file system and package cache, fresh for each test, with the
// archives written into a temporary folder.
class PackagesTest : public ::testing::Test {
 protected:
  // The global cache and slot limit are reset for each test, so the limits one test sets do not
  // reach the next.
  void SetUp() override {
    Jy::jypManager.setSize(16);
    Jy::fileSystem_default.setNMaxOpenedFiles(64);
  }
  // The cache is destroyed before the count is checked, because a cached package keeps its file's
  // slot. Defaults are restored afterwards for tests that do not use this fixture.
  void TearDown() override {
    Jy::jypManager.destroy();
    EXPECT_EQ(Jy::fileSystem_default.openedCount(), 0);
    Jy::fileSystem_default.setNMaxOpenedFiles(Jy::FileSystem_General::kDefaultMaxOpenedFiles);
    Jy::jypManager.setSize(Jy::JypManager::kDefaultSize);
  }

  void writeArchive(const std::string& name, const std::vector<JypTool::Entry>& entries,
                    std::uint32_t version = 3) {
    temp.write(name, bytes(buildArchive(entries, version)));
  }
  std::string path(const std::string& name) const { return temp / name; }
  // Builds "<folder>/<package>|<entry>", the form that routes a name to a package.
  Jy::String name(const std::string& package, const std::string& entry) const {
    return Jy::String((temp / package + "|" + entry).c_str());
  }

  // A reference to the global instance, because the package cache works through that instance.
  Jy::FileSystem_General& fs = Jy::fileSystem_default;
  JyTest::TempFolder temp;
};

TEST_F(PackagesTest, EntriesAreReadThroughTheirPackage) {
  writeArchive("game_cfg.jyp",
               {plainEntry("Config.cfg", "a = 1"), plainEntry("b|c", "bar"), plainEntry("b", "b")});
  Jy::InputStream* s = fs.open(name("game_cfg.jyp", "Config.cfg"));
  EXPECT_EQ(readAll(*s, 5), "a = 1");
  fs.close(*s);
  // Only the first "|" splits; the rest belongs to the entry's path.
  s = fs.open(name("game_cfg.jyp", "b|c"));
  EXPECT_EQ(readAll(*s, 3), "bar");
  fs.close(*s);
  // Both entries came through the same package, so one node holds it.
  EXPECT_EQ(cachedNodes(), 1);
  // The package file keeps its slot while the package is cached.
  EXPECT_EQ(fs.openedCount(), 1);
  fs.closeCached();
  EXPECT_EQ(cachedNodes(), 0);
  EXPECT_EQ(fs.openedCount(), 0);
}

// The name becomes ".//tmp/.../rel.jyp|x", so dropping "./" still leaves an absolute package path.
TEST_F(PackagesTest, ALeadingDotSlashIsDroppedFromPackageNames) {
  writeArchive("rel.jyp", {plainEntry("x", "y")});
  // ".//tmp/...": dropping the two characters leaves the absolute name.
  const std::string dotted = "./" + temp.path() + "/rel.jyp|x";
  Jy::InputStream* s = fs.eopen(Jy::PureString(dotted.c_str()));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(readAll(*s, 1), "y");
  fs.close(*s);
}

// One archive setup: the format version, the entry's method and whether the entry is marked
// guarded.
struct CompressedCase {
  std::uint32_t version;
  std::uint32_t method;
  bool guarded;
};

class CompressedEntries : public PackagesTest, public ::testing::WithParamInterface<CompressedCase> {};

// The text repeats every 97 pieces so it compresses. Plain entries before and after the packed one
// check that its stored span does not disturb its neighbours.
TEST_P(CompressedEntries, ReadBackAsWritten) {
  const CompressedCase c = GetParam();
  std::string text;
  for (int i = 0; i < 3000; ++i) text += numbered("entry ", i % 97, " of a packed file; ");
  JypTool::Entry packed = plainEntry("dir/packed.txt", text);
  packed.method = c.method;
  packed.guarded = c.guarded;
  writeArchive("c.jyp", {plainEntry("plain", "plain text"), packed, plainEntry("after", "tail")}, c.version);

  Jy::InputStream* s = fs.open(name("c.jyp", "dir/packed.txt"));
  std::int64_t size = 0;
  // getSize reports the unpacked length, not the stored one.
  ASSERT_TRUE(s->getSize(size));
  EXPECT_EQ(size, static_cast<std::int64_t>(text.size()));
  EXPECT_EQ(readAll(*s, size), text);
  fs.close(*s);
  EXPECT_EQ(fs.size(name("c.jyp", "dir/packed.txt")), static_cast<std::int64_t>(text.size()));

  // Whole, the content holds the stored bytes and what it takes to decode them.
  Jy::FileSystem::FileContent content;
  ASSERT_TRUE(fs.readFileContent(name("c.jyp", "dir/packed.txt"), content));
  EXPECT_EQ(content.unpackedSize, static_cast<std::int32_t>(text.size()));
  // The content keeps the entry's flags, whose method bits are what the decoder needs.
  EXPECT_EQ(content.flags & Jy::JypFormat::methodMask, c.method);
  Jy::MemoryInputStream stored(content.data, content.size);
  Jy::JyzInputStream decoded;
  decoded.setStream(stored, content.unpackedSize, content.flags);
  EXPECT_EQ(readAll(decoded, content.unpackedSize), text);

  s = fs.open(name("c.jyp", "after"));
  EXPECT_EQ(readAll(*s, 4), "tail");
  fs.close(*s);
}

// Versions 1 to 3 are paired with methods 1 to 4, each with and without the guard.
INSTANTIATE_TEST_SUITE_P(Jyp, CompressedEntries,
                         ::testing::Values(CompressedCase{3, 1, false}, CompressedCase{3, 2, true},
                                           CompressedCase{2, 3, false}, CompressedCase{1, 4, true},
                                           CompressedCase{3, 4, false}, CompressedCase{2, 1, true}));

TEST_F(PackagesTest, FailuresOfThePlainAndTheEForms) {
  writeArchive("t.jyp", sampleTree());
  auto bad = buildArchive(sampleTree(), 2);
  // Flipping one bit at the table check offset makes this version-2 archive fail its check when
  // opened.
  bad[Jy::JypFormat::v2::tableCrcOffset] ^= 1;
  temp.write("bad.jyp", bytes(bad));
  JyTest::CountingErrorHandler handler;
  Jy::InputStreamErrorHandler* previous = fs.errorHandler;
  fs.errorHandler = &handler;

  EXPECT_EQ(fs.eopen(name("t.jyp", "nope")), nullptr);
  EXPECT_EQ(fs.eopen(name("bad.jyp", "a.txt")), nullptr);
  EXPECT_EQ(fs.eopen(name("none.jyp", "a.txt")), nullptr);
  EXPECT_EQ(fs.eopen(Jy::PureString(path("none").c_str())), nullptr);
  // The e forms fail quietly: the handler is never called, and no cache node stays marked in use.
  EXPECT_EQ(handler.calls, 0);
  for (int i = 0; i < Jy::jypManager.count; ++i) EXPECT_FALSE(Jy::jypManager.nodes[i].inUse);

  EXPECT_FATAL(fs.open(name("t.jyp", "nope")));
  EXPECT_FATAL(fs.open(name("bad.jyp", "a.txt")));
  EXPECT_FATAL(fs.open(name("none.jyp", "a.txt")));
  // Each plain form reports once to the handler before stopping: a missing entry, a broken package
  // and a missing package make three.
  EXPECT_EQ(handler.calls, 3);
  EXPECT_FATAL(fs.open(Jy::PureString(path("none").c_str())));
  fs.errorHandler = previous;
  // The fatal stops above left the archive of the missing entry in use.
  fs.closeCached();
  // The flags are cleared by hand so the second closeCached can release the packages the stops
  // left marked.
  for (int i = 0; i < Jy::jypManager.count; ++i) Jy::jypManager.nodes[i].inUse = false;
  fs.closeCached();
}

TEST_F(PackagesTest, LookupsAndTheirCodes) {
  writeArchive("t.jyp", sampleTree());
  auto bad = buildArchive(sampleTree(), 3);
  bad[Jy::JypFormat::v3::checkWordOffset] ^= 1;
  temp.write("bad.jyp", bytes(bad));
  temp.mkdir("folder");

  EXPECT_EQ(fs.eexists(name("t.jyp", "d/e/c.txt")), 0);
  // A folder inside a package gives 1, unlike a folder on disk, which gives 0.
  EXPECT_EQ(fs.eexists(name("t.jyp", "d/e")), 1);
  // A package that fails its check word and one that is missing both give JypManager::cannotOpen.
  EXPECT_EQ(fs.eexists(name("bad.jyp", "a.txt")), Jy::JypManager::cannotOpen);
  EXPECT_EQ(fs.eexists(name("none.jyp", "a.txt")), Jy::JypManager::cannotOpen);
  EXPECT_TRUE(fs.exists(name("t.jyp", "gui/fonts/big.fnt")));
  EXPECT_FALSE(fs.exists(name("t.jyp", "gui/fonts")));
  EXPECT_FALSE(fs.exists(name("bad.jyp", "a.txt")));

  Jy::FileSystemEntryInformation info;
  fs.getInformation(name("t.jyp", "gui/fonts/big.fnt"), info);
  // Kind 1 with the entry's size of 3000, as sampleTree builds it.
  EXPECT_EQ(info.kind, 1);
  EXPECT_EQ(info.size, 3000);
  fs.getInformation(name("bad.jyp", "a.txt"), info);
  EXPECT_EQ(info.kind, 0);

  // Plain names: 0, 1, and 2 when the system cannot answer (a name part too long).
  EXPECT_EQ(fs.eexists(Jy::PureString(path("t.jyp").c_str())), 0);
  EXPECT_EQ(fs.eexists(Jy::PureString(path("folder").c_str())), 0);
  EXPECT_EQ(fs.eexists(Jy::PureString(path("none").c_str())), 1);
  // A 300-character name part is too long for the system to answer about, which gives
  // kCannotAnswer rather than 1.
  EXPECT_EQ(fs.eexists(Jy::PureString(path(std::string(300, 'n')).c_str())),
            Jy::FileSystem_General::kCannotAnswer);
  EXPECT_TRUE(fs.existsAsNonFile(Jy::PureString(path("folder").c_str())));
  EXPECT_FALSE(fs.existsAsNonFile(Jy::PureString(path("t.jyp").c_str())));
  // A folder inside a package is not reported as a non-file entry; only disk folders are.
  EXPECT_FALSE(fs.existsAsNonFile(name("t.jyp", "d")));
  fs.closeCached();
}

TEST_F(PackagesTest, PackageListingsByDepth) {
  writeArchive("p.jyp", {plainEntry("a.txt", "1"), plainEntry("d/b.txt", "2"), plainEntry("d/e/c.txt", "3")});
  struct Case {
    const char* directory;
    std::int32_t depth;
    std::vector<std::string> expected;
  };
  // "" and "/" both mean the package root, and a trailing slash is optional. Each depth adds
  // folder names as well as files. An unknown folder or depth 0 gives an empty list with code 0.
  const Case cases[] = {
      {"", 1, {"a.txt", "d"}},
      {"/", 1, {"a.txt", "d"}},
      {"", 2, {"a.txt", "d", "d/b.txt", "d/e"}},
      {"", 3, {"a.txt", "d", "d/b.txt", "d/e", "d/e/c.txt"}},
      {"d/", 1, {"b.txt", "e"}},
      {"d", 2, {"b.txt", "e", "e/c.txt"}},
      {"d/e", 1, {"c.txt"}},
      {"x", 4, {}},
      {"", 0, {}},
  };
  for (const Case& c : cases) {
    Jy::DynamicArray<Jy::String> list;
    EXPECT_EQ(fs.getFileList(name("p.jyp", c.directory), list, c.depth), 0);
    EXPECT_EQ(strings(list), c.expected) << "\"" << c.directory << "\" depth " << c.depth;
  }
  // Folder names are not repeated, also against what the caller put in;
  // files are appended as they come.
  Jy::DynamicArray<Jy::String> list;
  list.add(Jy::PureString("d"));
  list.add(Jy::PureString("a.txt"));
  EXPECT_EQ(fs.getFileList(name("p.jyp", ""), list, 1), 0);
  // "d" was already present, so it is not added again; "a.txt" is a file and is appended a second
  // time.
  EXPECT_EQ(strings(list), (std::vector<std::string>{"d", "a.txt", "a.txt"}));
  // A package that cannot be opened gives its code and keeps the list.
  EXPECT_EQ(fs.getFileList(name("none.jyp", ""), list, 1), Jy::JypManager::cannotOpen);
  EXPECT_EQ(list.count, 3);
  fs.closeCached();
}

TEST_F(PackagesTest, AFailedDiskListingKeepsTheCallersEntries) {
  Jy::DynamicArray<Jy::String> list;
  list.add(Jy::PureString("mine"));
  EXPECT_EQ(fs.getFileList(Jy::PureString(path("none").c_str()), list, 1),
            Jy::FileSystem_General::kCannotAnswer);
  EXPECT_EQ(strings(list), (std::vector<std::string>{"mine"}));
  // A subdirectory that cannot be opened ends the listing: here the process
  // has no descriptor left for it once the top directory took the last one.
  temp.write("a.txt", "a");
  temp.mkdir("sub");
  temp.write("sub/b.txt", "b");
  struct rlimit saved;
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  struct rlimit tight = saved;
  // A low limit makes it quick to use up every descriptor.
  tight.rlim_cur = 64;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
  std::vector<int> fillers;
  // Opens /dev/null until the process has no descriptor left.
  for (int fd; (fd = ::open("/dev/null", O_RDONLY)) >= 0;) fillers.push_back(fd);
  ASSERT_FALSE(fillers.empty());
  ::close(fillers.back());
  fillers.pop_back();
  const std::int32_t result = fs.getFileList(Jy::PureString(temp.path().c_str()), list, 2);
  // Descriptors and the limit are restored before any check, so a failing expectation still leaves
  // the process able to open files.
  for (int fd : fillers) ::close(fd);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
  EXPECT_EQ(result, Jy::FileSystem_General::kCannotAnswer);
  EXPECT_EQ(strings(list), (std::vector<std::string>{"mine"}));
  // With descriptors to spare the same listing succeeds.
  EXPECT_EQ(fs.getFileList(Jy::PureString(temp.path().c_str()), list, 2), 0);
  // "mine", "a.txt" and "sub/b.txt": at depth 2 the disk listing names the file in "sub", not the
  // folder.
  EXPECT_EQ(list.count, 3);
}

TEST_F(PackagesTest, WholeEntriesAndFiles) {
  // A raw entry flagged as needing a companion stream, stored as the single byte "p".
  JypTool::Entry paired = plainEntry("paired", "p");
  paired.raw = true;
  paired.stored = JyTest::bytesOf("p");
  paired.size = 1;
  paired.flags = Jy::JypFormat::companionFlag;
  std::vector<JypTool::Entry> entries = sampleTree();
  entries.push_back(paired);
  writeArchive("t.jyp", entries);
  Jy::FileSystem::FileContent content;
  ASSERT_TRUE(fs.readFileContent(name("t.jyp", "d/b.txt"), content));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(content.data), static_cast<size_t>(content.size)),
            "bravo bravo");
  // Stored uncompressed: 11 bytes with flags 0.
  EXPECT_EQ(content.unpackedSize, 11);
  EXPECT_EQ(content.flags, 0u);
  EXPECT_FALSE(fs.readFileContent(name("t.jyp", "none"), content));
  // An entry that needs a companion stream cannot be had whole.
  EXPECT_FALSE(fs.readFileContent(name("t.jyp", "paired"), content));
  EXPECT_EQ(fs.eopen(name("t.jyp", "paired")), nullptr);
  EXPECT_FATAL(fs.open(name("t.jyp", "paired")));
  temp.mkdir("folder");
  EXPECT_FALSE(fs.readFileContent(Jy::PureString(path("folder").c_str()), content));
  // None of the failed calls above leaves a package marked in use.
  for (int i = 0; i < Jy::jypManager.count; ++i) EXPECT_FALSE(Jy::jypManager.nodes[i].inUse);
  fs.closeCached();
}

// With three slots, the cached package holds one and streams a and b take the other two, so c can
// open only after the package gives its slot up.
TEST_F(PackagesTest, AFullPoolGivesUpACachedPackage) {
  fs.setNMaxOpenedFiles(3);
  writeArchive("t.jyp", sampleTree());
  temp.write("plain", "text");
  const std::string plainPath = path("plain");
  const Jy::PureString plain(plainPath.c_str());
  fs.close(*fs.open(name("t.jyp", "a.txt")));
  EXPECT_EQ(cachedNodes(), 1);
  Jy::InputStream* a = fs.open(plain);
  Jy::InputStream* b = fs.open(plain);
  // Every slot is taken; the cached package gives its slot up.
  Jy::InputStream* c = fs.open(plain);
  EXPECT_EQ(cachedNodes(), 0);
  EXPECT_EQ(readAll(*c, 4), "text");
  // Nothing cached now: the plain form stops, the e form answers null.
  EXPECT_EQ(fs.eopen(plain), nullptr);
  // Opening the package again needs a slot for its file, and none is free.
  EXPECT_EQ(fs.eopen(name("t.jyp", "a.txt")), nullptr);
  EXPECT_FATAL(fs.open(plain));
  fs.close(*a);
  fs.close(*b);
  fs.close(*c);
  // A package whose file has no slot cannot be opened.
  fs.setNMaxOpenedFiles(0);
  EXPECT_EQ(fs.eopen(name("t.jyp", "a.txt")), nullptr);
}

// Changing the slot limit closes cached packages, and a later open reads the package again. After
// destroy there are no slots, so even a package that exists cannot be opened.
TEST_F(PackagesTest, NewSlotsAndDestroyCloseThePackagesCachedInThem) {
  writeArchive("t.jyp", sampleTree());
  fs.close(*fs.open(name("t.jyp", "a.txt")));
  EXPECT_EQ(cachedNodes(), 1);
  fs.setNMaxOpenedFiles(8);
  EXPECT_EQ(cachedNodes(), 0);
  Jy::InputStream* s = fs.open(name("t.jyp", "d/b.txt"));
  EXPECT_EQ(readAll(*s, 5), "bravo");
  fs.close(*s);
  fs.destroy();
  EXPECT_EQ(cachedNodes(), 0);
  EXPECT_EQ(fs.eopen(name("t.jyp", "a.txt")), nullptr);
  EXPECT_EQ(fs.slotCount, 0);
}

// The new archive puts "x" after a padding entry, so reading stale table data would not give
// "second".
TEST_F(PackagesTest, AReplacedArchiveFileIsReadAnew) {
  writeArchive("t.jyp", {plainEntry("x", "first")}, 2);
  Jy::InputStream* s = fs.open(name("t.jyp", "x"));
  EXPECT_EQ(readAll(*s, 5), "first");
  fs.close(*s);
  // Replaced the way downloads do it: a new file renamed over the old one.
  temp.write("t.new", bytes(buildArchive({plainEntry("pad", "....."), plainEntry("x", "second")}, 2)));
  ASSERT_EQ(::rename(path("t.new").c_str(), path("t.jyp").c_str()), 0);
  s = fs.open(name("t.jyp", "x"));
  EXPECT_EQ(readAll(*s, 6), "second");
  fs.close(*s);
  // Rewritten in place.
  writeArchive("t.jyp", {plainEntry("x", "third!!")}, 1);
  s = fs.open(name("t.jyp", "x"));
  EXPECT_EQ(readAll(*s, 7), "third!!");
  fs.close(*s);
  // Removed: no longer there, cached or not.
  ASSERT_EQ(::unlink(path("t.jyp").c_str()), 0);
  EXPECT_EQ(fs.eopen(name("t.jyp", "x")), nullptr);
  // The removed package leaves no slot in use.
  EXPECT_EQ(fs.openedCount(), 0);
}

// Four packages of eight entries each, with methods 0 to 4. Entry e of package p is 100 + 37e + p
// copies of 'a' + p + e.
TEST_F(PackagesTest, TwoThreadsReadPackagesAtOnce) {
  std::vector<std::string> texts;
  for (int p = 0; p < 4; ++p) {
    std::vector<JypTool::Entry> entries;
    for (int e = 0; e < 8; ++e) {
      const std::string text(static_cast<size_t>(100 + e * 37 + p), static_cast<char>('a' + p + e));
      JypTool::Entry entry = plainEntry(numbered("e", e, ""), text);
      entry.method = static_cast<std::uint32_t>(e % 5);
      entries.push_back(entry);
    }
    writeArchive(numbered("p", p, ".jyp"), entries);
  }
  std::atomic<int> wrong{0};
  // Reads a changing mix of entries and counts every failure or wrong text. For example, seed 1 in
  // round 2 picks p3 entry e7, 362 copies of 'k'.
  auto reader = [&](int seed) {
    for (int round = 0; round < 200; ++round) {
      const int p = (round + seed) % 4;
      const int e = (round * 3 + seed) % 8;
      const Jy::String entryName = name(numbered("p", p, ".jyp"), numbered("e", e, ""));
      Jy::InputStream* s = fs.eopen(entryName);
      if (s == nullptr) {
        ++wrong;
        continue;
      }
      const std::string expected(static_cast<size_t>(100 + e * 37 + p), static_cast<char>('a' + p + e));
      std::string got(expected.size(), '\0');
      if (s->read_(got.data(), static_cast<std::int32_t>(got.size())) !=
              static_cast<std::int32_t>(got.size()) ||
          got != expected) {
        ++wrong;
      }
      fs.close(*s);
      // Every 50 rounds a reader also empties the cache while the other reader may be using it.
      if (round % 50 == 0) fs.closeCached();
    }
  };
  std::thread one(reader, 0);
  std::thread two(reader, 1);
  std::thread three([&] {
    // Reaching the cache first, as a handler of new packages does.
    for (int i = 0; i < 200; ++i) Jy::jypManager.closeCached(1);
  });
  one.join();
  two.join();
  three.join();
  EXPECT_EQ(wrong.load(), 0);
  fs.closeCached();
}

// Starting the system sets 1024 stream slots and 16 cache nodes, and shutting it down leaves 0 of
// each. Both are then restored for the tests that follow.
TEST(EngineSystem, StartsAndStopsTheFileSystemAndThePackageCache) {
  Jy::initializeSystem(0, nullptr);
  EXPECT_EQ(Jy::fileSystem_default.slotCount, 1024);
  EXPECT_EQ(Jy::jypManager.count, 16);
  Jy::shutdownSystem();
  EXPECT_EQ(Jy::fileSystem_default.slotCount, 0);
  EXPECT_EQ(Jy::jypManager.count, 0);
  Jy::fileSystem_default.setNMaxOpenedFiles(Jy::FileSystem_General::kDefaultMaxOpenedFiles);
  Jy::jypManager.setSize(Jy::JypManager::kDefaultSize);
}

}  // namespace
