/*
 * Checks the disk layer under the file systems. FilenameNormalizer resolves relative names against
 * the program's folder and keeps short results inline. File caches its stat answer and reports
 * errors as SysError values. Directory lists entries and joins their paths. FileInputStream reads
 * through a buffer, seeks, reports end of data and failures, and reopens cleanly. ProgramPath sets
 * Jy::system.arguments for the tests that need a program path and clears them afterwards.
 */
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jy/core/System.h"
#include "jy/io/Directory.h"
#include "jy/io/File.h"
#include "jy/io/FileInputStream.h"
#include "jy/io/FilenameNormalizer.h"
#include "tests/jy/io/ScriptedSource.h"
#include "tests/jy/io/TempFolder.h"
#include "tests/support/FatalCatcher.h"

namespace {

using JyTest::TempFolder;

// Records a program path for one test and forgets it afterwards.
class ProgramPath {
 public:
  // The path is copied into text_ so argv_[0] points at storage this object owns. With a null path
  // the list still gets one entry but it is never set, unlike the last case below, where the list
  // is empty.
  explicit ProgramPath(const char* path) : text_(path != nullptr ? path : "") {
    argv_[0] = path != nullptr ? text_.data() : nullptr;
    Jy::system.arguments.resize(1);
    if (path != nullptr) Jy::system.arguments.set(0, Jy::PureString(argv_[0]));
  }
  // Leaves no arguments, so normalization in later tests starts from no program path.
  ~ProgramPath() { Jy::system.arguments.resize(0); }

 private:
  std::string text_;
  char* argv_[1];
};

std::string normalized(const std::string& name) {
  const Jy::FilenameNormalizer n(Jy::ConstString(name.data(), static_cast<std::int32_t>(name.size())));
  return n.path();
}

// For "/apps/bundle/prog" the base is "/apps/bundle/": 13 characters plus "a.bak" gives 18. A
// program name with no folder leaves relative names as given.
TEST(FilenameNormalizer, RelativeNamesFollowTheProgram) {
  {
    ProgramPath program("/apps/bundle/prog");
    EXPECT_EQ(normalized("data/x.cfg"), "/apps/bundle/data/x.cfg");
    EXPECT_EQ(normalized("/tmp/x"), "/tmp/x");
    EXPECT_EQ(normalized(""), "/apps/bundle/");
    const Jy::FilenameNormalizer withSuffix("a", ".bak");
    EXPECT_STREQ(withSuffix.path(), "/apps/bundle/a.bak");
    EXPECT_EQ(withSuffix.length(), 18);
  }
  {
    ProgramPath program("prog");
    EXPECT_EQ(normalized("data/x.cfg"), "data/x.cfg");
  }
  {
    ProgramPath program(nullptr);
    EXPECT_EQ(normalized("data/x.cfg"), "data/x.cfg");
  }
  EXPECT_EQ(normalized("data/x.cfg"), "data/x.cfg");  // no arguments at all
}

TEST(FilenameNormalizer, LongPathsMoveToTheHeap) {
  ProgramPath program("/p/prog");  // directory part "/p/": 3 characters
  // The folder part "/p/" adds 3, so a 251-character name gives 254 and stays inline, while 255
  // and longer move to the heap.
  for (int total : {254, 255, 256, 5000}) {
    const std::string name(static_cast<size_t>(total - 3), 'n');
    const Jy::FilenameNormalizer n(Jy::ConstString(name.data(), static_cast<std::int32_t>(name.size())));
    EXPECT_EQ(n.isInline(), total <= 254) << total;
    EXPECT_EQ(std::string(n.path()), "/p/" + name);
    EXPECT_EQ(n.length(), total);
  }
}

TEST(File, StatAnswersAndCaches) {
  TempFolder dir;
  dir.write("f.bin", std::string(1234, 'x'));
  dir.mkdir("sub");

  Jy::File file(Jy::ConstString((dir / "f.bin").c_str()));
  ASSERT_TRUE(file.stat());
  EXPECT_EQ(file.type, Jy::File::regularFile);
  EXPECT_EQ(file.size, 1234);
  // Cached: the answer outlives the file.
  ASSERT_EQ(::unlink((dir / "f.bin").c_str()), 0);
  EXPECT_TRUE(file.stat());
  EXPECT_EQ(file.type, Jy::File::regularFile);

  struct Case {
    std::string name;
    bool result;
    std::int32_t type;
  } cases[] = {
      {dir / "sub", true, Jy::File::directory},
      {dir / "missing", true, Jy::File::missing},
      {dir / "f.bin/below", true, Jy::File::missing},  // a path part that is gone
      {"/dev/null", true, Jy::File::otherType},
      {dir / std::string(300, 'n'), false, Jy::File::statFailed},  // name too long
  };
  // Written only now, for the ENOTDIR case after the loop.
  dir.write("plain", "p");
  for (const Case& c : cases) {
    Jy::File f(Jy::ConstString(c.name.c_str()));
    EXPECT_EQ(f.stat(), c.result) << c.name;
    EXPECT_EQ(f.type, c.type) << c.name;
    EXPECT_EQ(f.stat(), c.result) << c.name;
  }
  Jy::File notDir(Jy::ConstString((dir / "plain/below").c_str()));
  EXPECT_TRUE(notDir.stat());  // ENOTDIR counts as missing
  EXPECT_EQ(notDir.type, Jy::File::missing);
  Jy::File tooLong(Jy::ConstString((dir / std::string(300, 'n')).c_str()));
  tooLong.stat();
  EXPECT_EQ(tooLong.lastError, Jy::SysError(Jy::SysError::systemError, ENAMETOOLONG));
}

TEST(File, RemoveAndRename) {
  TempFolder dir;
  dir.write("a", "contents");
  // The error starts non-empty to show that a successful rename overwrites it.
  Jy::SysError error(9, 9);
  ASSERT_TRUE(
      Jy::File::frename(Jy::PureString((dir / "a").c_str()), Jy::PureString((dir / "b").c_str()), &error));
  EXPECT_EQ(error, Jy::SysError());
  EXPECT_EQ(dir.read("b"), "contents");
  EXPECT_EQ(dir.read("a"), "<missing>");

  // A rename that cannot happen is reported, and nothing moves.
  EXPECT_FALSE(Jy::File::frename(Jy::PureString((dir / "b").c_str()),
                                 Jy::PureString((dir / "no/such/dir/c").c_str()), &error));
  EXPECT_EQ(error.kind, Jy::SysError::notFound);
  EXPECT_EQ(dir.read("b"), "contents");
  // With no error pointer, a failed rename still returns false.
  EXPECT_FALSE(
      Jy::File::frename(Jy::PureString((dir / "gone").c_str()), Jy::PureString((dir / "c").c_str())));

  Jy::File b(Jy::ConstString((dir / "b").c_str()));
  ASSERT_TRUE(b.stat());
  EXPECT_TRUE(b.remove());
  EXPECT_EQ(dir.read("b"), "<missing>");
  // remove does not clear the cached stat answer.
  EXPECT_EQ(b.type, Jy::File::regularFile);  // the cached answer stays
  EXPECT_FALSE(b.remove());
  EXPECT_EQ(b.lastError, Jy::SysError(Jy::SysError::notFound, ENOENT));
}

// Stops when open or findNext fails, and sorts because entry order comes from the system.
std::vector<std::string> listing(const std::string& path, bool skipDots, bool& ok) {
  Jy::Directory d;
  std::vector<std::string> names;
  ok = d.open(Jy::PureString(path.c_str()), skipDots);
  while (ok && d.hasEntry()) {
    names.emplace_back(d.entryName().data, static_cast<size_t>(d.entryName().length));
    ok = d.findNext();
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(Directory, ListsEntries) {
  TempFolder dir;
  dir.mkdir("empty");
  dir.write("x.txt", "x");
  dir.mkdir("sub");
  dir.write("sub/y.txt", "y");
  bool ok = false;
  // With skipDots "." and ".." are left out, so an empty folder lists nothing.
  EXPECT_EQ(listing(dir / "empty", true, ok), std::vector<std::string>{});
  EXPECT_TRUE(ok);
  EXPECT_EQ(listing(dir / "empty", false, ok), (std::vector<std::string>{".", ".."}));
  EXPECT_EQ(listing(dir.path(), true, ok), (std::vector<std::string>{"empty", "sub", "x.txt"}));
  EXPECT_TRUE(ok);

  Jy::Directory missing;
  EXPECT_FALSE(missing.open(Jy::PureString((dir / "nope").c_str()), true));
  EXPECT_EQ(missing.lastError.kind, Jy::SysError::notFound);
  EXPECT_FALSE(missing.hasEntry());
  Jy::File f;
  EXPECT_FATAL(missing.getEntry(f));
  // findNext on a directory that never opened returns true, because there is nothing left to find.
  EXPECT_TRUE(missing.findNext());  // closed: nothing more to find

  Jy::Directory sub;
  ASSERT_TRUE(sub.open(Jy::PureString((dir / "sub").c_str()), true));
  ASSERT_TRUE(sub.hasEntry());
  // getEntry joins the folder path and the entry name into the File's path.
  sub.getEntry(f);
  EXPECT_EQ(f.path, Jy::PureString((dir / "sub/y.txt").c_str()));
  ASSERT_TRUE(f.stat());
  EXPECT_EQ(f.size, 1);
  ASSERT_TRUE(sub.findNext());
  EXPECT_FALSE(sub.hasEntry());
  // Moving past the last entry closes the handle.
  EXPECT_EQ(sub.handle, nullptr);  // closed by running off the end
  // Reopening an open directory closes the old handle first.
  const int before = JyTest::openDescriptorCount();
  Jy::Directory twice;
  ASSERT_TRUE(twice.open(Jy::PureString(dir.path().c_str()), true));
  ASSERT_TRUE(twice.open(Jy::PureString(dir.path().c_str()), true));
  // Two opens leave one extra descriptor, not two.
  EXPECT_EQ(JyTest::openDescriptorCount(), before + 1);
}

// The root folder is joined as "/name", not "//name".
TEST(Directory, EntriesOfTheRootJoinWithOneSlash) {
  Jy::Directory root;
  ASSERT_TRUE(root.open("/", true));
  ASSERT_TRUE(root.hasEntry());
  Jy::File f;
  root.getEntry(f);
  const std::string name(root.entryName().data, static_cast<size_t>(root.entryName().length));
  EXPECT_EQ(f.path, Jy::PureString(("/" + name).c_str()));
}

TEST(FileInputStream, ReadsAFile) {
  TempFolder dir;
  std::string contents;
  // Bytes i*7 truncated to char, so each value is known at any offset.
  for (int i = 0; i < 40000; ++i) contents.push_back(static_cast<char>(i * 7));
  dir.write("data.bin", contents);
  Jy::FileInputStream s;
  ASSERT_TRUE(s.open(Jy::ConstString((dir / "data.bin").c_str())));
  // A 16384-byte buffer makes the 30000-byte read span more than one refill.
  s.allocateBuffer_(16384);
  std::int64_t size = 0;
  ASSERT_TRUE(s.getSize(size));
  EXPECT_EQ(size, 40000);
  EXPECT_EQ(s.fread_u8(), static_cast<std::uint8_t>(contents[0]));
  std::string got(30000, '\0');
  s.fread_(got.data(), 30000);
  EXPECT_EQ(got, contents.substr(1, 30000));
  ASSERT_TRUE(s.seekSet(39998));
  // fread_u16 reads little-endian: the byte at 39998 is the low byte.
  EXPECT_EQ(s.fread_u16(), static_cast<std::uint16_t>(static_cast<std::uint8_t>(contents[39998]) |
                                                      static_cast<std::uint8_t>(contents[39999]) << 8));
  char c;
  EXPECT_FALSE(s.read_char(c));
  // Reading past the end reports endOfData with error number 0.
  EXPECT_EQ(s.lastError, Jy::SysError(Jy::SysError::endOfData, 0));
  Jy::SysError e;
  EXPECT_EQ(s.lread(&c, 1, e), 0);
  EXPECT_EQ(e.kind, Jy::SysError::endOfData);
  EXPECT_TRUE(s.close());
  EXPECT_FALSE(s.isOpened());
  // Closing an already closed stream also succeeds.
  EXPECT_TRUE(s.close());
}

TEST(FileInputStream, ReopeningDropsTheOldFileAndItsBytes) {
  TempFolder dir;
  dir.write("one", "11111111");
  dir.write("two", "22");
  const int before = JyTest::openDescriptorCount();
  Jy::FileInputStream s;
  ASSERT_TRUE(s.open(Jy::ConstString((dir / "one").c_str())));
  s.allocateBuffer_(64);
  EXPECT_EQ(s.fread_u8(), '1');
  ASSERT_TRUE(s.open(Jy::ConstString((dir / "two").c_str())));
  // Reopening closes the first file, so only one descriptor is added.
  EXPECT_EQ(JyTest::openDescriptorCount(), before + 1);
  // The position and buffered bytes of "one" are dropped, so reading starts at the first '2'.
  EXPECT_EQ(s.getPosition(), 0);
  EXPECT_EQ(s.fread_u8(), '2');
  EXPECT_EQ(s.fread_u8(), '2');
  char c;
  EXPECT_FALSE(s.read_char(c));
  s.ldestroy();
  EXPECT_FALSE(s.isOpened());
  // ldestroy frees the buffer and closes the descriptor.
  EXPECT_EQ(s.buffer, nullptr);
  EXPECT_EQ(JyTest::openDescriptorCount(), before);
}

TEST(FileInputStream, FailuresAreReportedOrFatal) {
  TempFolder dir;
  Jy::FileInputStream s;
  EXPECT_FALSE(s.open(Jy::ConstString((dir / "missing").c_str())));
  EXPECT_EQ(s.lastError, Jy::SysError(Jy::SysError::notFound, ENOENT));
  EXPECT_FALSE(s.isOpened());

  JyTest::CountingErrorHandler handler;
  s.errorHandler = &handler;
  // fopen calls the handler once and then stops.
  EXPECT_FATAL(s.fopen(Jy::ConstString((dir / "missing").c_str())));
  EXPECT_EQ(handler.calls, 1);

  // A directory opens, but reading it fails.
  ASSERT_TRUE(s.open(Jy::ConstString(dir.path().c_str())));
  char c;
  EXPECT_FALSE(s.read_char(c));
  EXPECT_EQ(s.lastError, Jy::SysError(Jy::SysError::systemError, EISDIR));

  // A failed close keeps the descriptor and says why.
  ::close(s.descriptor);
  EXPECT_FALSE(s.close());
  EXPECT_EQ(s.lastError.errorNumber, EBADF);
  // Setting -1 keeps the stream from closing that descriptor number again when it is destroyed.
  s.descriptor = -1;
}

}  // namespace
