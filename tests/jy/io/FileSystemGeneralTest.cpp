/*
 * Checks the general file system on plain disk names and on package names whose package cannot be
 * opened. Covered here are name preparation, opening, reading and closing streams under an opened
 * count, existence codes and entry information, a cap on open streams, whole-file reads into a
 * FileContent, and depth-limited listings. Each test builds its own FileSystem_General and
 * temporary folder; only the last reads globals. The e forms (eopen, eexists) report failure
 * through their return value, while open, getInformation on a directory and close of a foreign
 * stream are expected to stop fatally, as EXPECT_FATAL checks.
 */
#include "jy/io/FileSystem_General.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/jy/io/TempFolder.h"
#include "tests/support/FatalCatcher.h"

namespace {

// Copies exactly length bytes, so the text does not depend on a terminator; a null data pointer
// becomes the marker "<null>" so an expectation fails readably instead of reading through null.
std::string text(const Jy::PureString& s) { return s.data ? std::string(s.data, s.length) : "<null>"; }

// Listing order comes from the directory reading and is not fixed, so names are sorted before they
// are compared.
std::vector<std::string> sorted(const Jy::DynamicArray<Jy::String>& list) {
  std::vector<std::string> names;
  for (const Jy::String& name : list) names.push_back(text(name));
  std::sort(names.begin(), names.end());
  return names;
}

// Only a leading "./" or ".\\" is removed. A bare "./" stays whole, and "../", an inner "./" and
// an absolute name pass through unchanged.
TEST(FileSystemGeneral, PreparedNamesLoseOnlyALeadingDotSlash) {
  const std::pair<const char*, const char*> cases[] = {
      {"./data/a.cfg", "data/a.cfg"},
      {".\\data\\a.cfg", "data\\a.cfg"},
      {"./", "./"},
      {"../a", "../a"},
      {"a/./b", "a/./b"},
      {"/abs", "/abs"},
  };
  for (const auto& [name, prepared] : cases) {
    Jy::String out;
    // The base starts as "x" so that the expectation below shows patchName resetting it to length
    // 0 for every plain name.
    Jy::ConstString base("x");
    Jy::FileSystem_General::patchName(Jy::ConstString(name), out, base);
    EXPECT_EQ(text(out), prepared) << name;
    EXPECT_EQ(base.length, 0);
  }
}

TEST(FileSystemGeneral, PlainFilesOpenReadAndClose) {
  JyTest::TempFolder temp;
  temp.write("a.cfg", "alpha");
  Jy::FileSystem_General fs;
  Jy::InputStream* stream = fs.eopen(Jy::PureString((temp / "a.cfg").c_str()));
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(fs.openedCount(), 1);
  char buffer[8] = {};
  // read_ returns the count actually read: 5 for an 8-byte request on a 5-byte file; the zeroed
  // buffer lets STREQ stop after "alpha".
  EXPECT_EQ(stream->read_(buffer, 8), 5);
  EXPECT_STREQ(buffer, "alpha");
  fs.close(*stream);
  EXPECT_EQ(fs.openedCount(), 0);

  // A failed eopen takes no slot, while open on the same name stops fatally.
  EXPECT_EQ(fs.eopen(Jy::PureString((temp / "missing").c_str())), nullptr);
  EXPECT_EQ(fs.openedCount(), 0);
  EXPECT_FATAL(fs.open(Jy::PureString((temp / "missing").c_str())));
}

TEST(FileSystemGeneral, AnswersAboutNames) {
  JyTest::TempFolder temp;
  temp.write("a.cfg", "alpha");
  temp.mkdir("dir");
  Jy::FileSystem_General fs;
  const std::string file = temp / "a.cfg";
  const std::string missing = temp / "none";
  const std::string directory = temp / "dir";
  // eexists gives 0 for a file or a directory and 1 for a missing name, while exists is true for a
  // directory too.
  EXPECT_EQ(fs.eexists(Jy::PureString(file.c_str())), 0);
  EXPECT_EQ(fs.eexists(Jy::PureString(missing.c_str())), 1);
  EXPECT_EQ(fs.eexists(Jy::PureString(directory.c_str())), 0);
  EXPECT_TRUE(fs.exists(Jy::PureString(directory.c_str())));
  EXPECT_FALSE(fs.exists(Jy::PureString(missing.c_str())));

  Jy::FileSystemEntryInformation information;
  fs.getInformation(Jy::PureString(file.c_str()), information);
  EXPECT_EQ(information.kind, Jy::FileSystemEntryInformation::file);
  EXPECT_EQ(information.size, 5);
  fs.getInformation(Jy::PureString(missing.c_str()), information);
  // A missing name sets kind to 0 instead of failing; only a directory makes getInformation stop.
  EXPECT_EQ(information.kind, 0);
  EXPECT_EQ(fs.size(Jy::PureString(file.c_str())), 5);
  EXPECT_FATAL(fs.getInformation(Jy::PureString(directory.c_str()), information));
}

// The first "|" marks a package name. When the package cannot be opened every query reports it
// without stopping and leaves no stream slot in use.
TEST(FileSystemGeneral, PackagesThatCannotBeOpenedAreReported) {
  Jy::FileSystem_General fs;
  EXPECT_EQ(fs.eopen("txt.jyp|gui_eng.lst"), nullptr);
  EXPECT_EQ(fs.eexists("txt.jyp|gui_eng.lst"), Jy::FileSystem_General::kCannotAnswer);
  EXPECT_FALSE(fs.exists("txt.jyp|gui_eng.lst"));
  Jy::FileSystemEntryInformation information;
  fs.getInformation("txt.jyp|gui_eng.lst", information);
  EXPECT_EQ(information.kind, 0);
  Jy::FileSystem::FileContent content;
  EXPECT_FALSE(fs.readFileContent("txt.jyp|gui_eng.lst", content));
  Jy::DynamicArray<Jy::String> list;
  EXPECT_EQ(fs.getFileList("txt.jyp|", list, 1), Jy::FileSystem_General::kCannotAnswer);
  EXPECT_EQ(fs.openedCount(), 0);
}

// With two slots the third eopen returns null until a close frees one; destroy then closes the two
// streams still open.
TEST(FileSystemGeneral, OpenStreamsAreLimited) {
  JyTest::TempFolder temp;
  temp.write("a", "1");
  Jy::FileSystem_General fs;
  fs.setNMaxOpenedFiles(2);
  const std::string path = temp / "a";
  const Jy::PureString name(path.c_str());
  Jy::InputStream* first = fs.eopen(name);
  Jy::InputStream* second = fs.eopen(name);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(fs.eopen(name), nullptr);
  fs.close(*first);
  Jy::InputStream* third = fs.eopen(name);
  EXPECT_NE(third, nullptr);
  fs.destroy();
  EXPECT_EQ(fs.openedCount(), 0);
}

// A stream this file system did not open cannot be closed by it.
TEST(FileSystemGeneral, ClosingAForeignStreamStops) {
  Jy::FileSystem_General fs;
  Jy::MemoryInputStream stranger;
  EXPECT_FATAL(fs.close(stranger));
}

// For a plain file size and unpackedSize are equal; both files are 3 bytes, so the second read
// reuses the buffer.
TEST(FileSystemGeneral, WholeFilesAreRead) {
  JyTest::TempFolder temp;
  temp.write("b.bin", std::string("\x01\x02\x03", 3));
  Jy::FileSystem_General fs;
  Jy::FileSystem::FileContent content;
  ASSERT_TRUE(fs.readFileContent(Jy::PureString((temp / "b.bin").c_str()), content));
  ASSERT_EQ(content.size, 3);
  EXPECT_EQ(content.unpackedSize, 3);
  EXPECT_EQ(content.data[2], 3);
  std::uint8_t* kept = content.data;
  temp.write("c.bin", "xyz");
  ASSERT_TRUE(fs.readFileContent(Jy::PureString((temp / "c.bin").c_str()), content));
  EXPECT_EQ(content.data, kept);  // same size: the buffer is reused
  EXPECT_FALSE(fs.readFileContent(Jy::PureString((temp / "none").c_str()), content));
  EXPECT_EQ(content.size, 3);  // a missing file leaves the content alone
  EXPECT_EQ(fs.openedCount(), 0);
}

// Names are relative to the listed folder. Depth 1 lists "sub" itself, while depth 2 lists the
// file inside it but not the folder.
TEST(FileSystemGeneral, DirectoryListingsAreRelativeAndDepthLimited) {
  JyTest::TempFolder temp;
  temp.write("x.txt", "x");
  temp.mkdir("sub");
  temp.write("sub/y.txt", "y");
  Jy::FileSystem_General fs;
  Jy::DynamicArray<Jy::String> list;
  EXPECT_EQ(fs.getFileList(Jy::PureString(temp.path().c_str()), list, 1), 0);
  EXPECT_EQ(sorted(list), (std::vector<std::string>{"sub", "x.txt"}));
  // getFileList appends, so the list is emptied between calls.
  list.resize(0);
  EXPECT_EQ(fs.getFileList(Jy::PureString(temp.path().c_str()), list, 2), 0);
  EXPECT_EQ(sorted(list), (std::vector<std::string>{"sub/y.txt", "x.txt"}));
  list.resize(0);
  EXPECT_EQ(fs.getFileList(Jy::PureString((temp / "none").c_str()), list, 1),
            Jy::FileSystem_General::kCannotAnswer);
}

TEST(FileSystemGeneral, TheEngineFileSystemIsTheDefaultOne) {
  // The engine-wide pointer must point at the default general instance.
  EXPECT_EQ(Jy::fileSystem, static_cast<Jy::FileSystem*>(&Jy::fileSystem_default));
}

}  // namespace
