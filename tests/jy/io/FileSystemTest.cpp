/*
 * Checks the part of FileSystem that a subclass does not supply. The plain forms open, exists and
 * size are built on the overridden eopen, eexists and getInformation, and on failure they call the
 * error handler and then stop. readFileContent is unsupported and stops, setNMaxOpenedFiles and
 * closeCached do nothing, and FileContent owns, reuses, moves and releases its buffer.
 */
#include "jy/io/FileSystem.h"

#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "tests/jy/io/ScriptedSource.h"
#include "tests/support/FatalCatcher.h"

namespace {

using JyTest::CountingErrorHandler;

// The smallest file system: named texts in a map, answering only through
// the e forms and the information call; the plain forms are the base's.
class MapFileSystem final : public Jy::FileSystem {
 public:
  std::map<std::string, std::string> files;
  // Streams handed out minus streams closed, so it must be 0 when every open was paired with a
  // close.
  int opened = 0;

  // Ignores the folder and the depth and appends every stored name, keeping what the caller
  // already had.
  std::int32_t getFileList(Jy::PureString, Jy::DynamicArray<Jy::String>& list, std::int32_t) override {
    for (const auto& [name, text] : files) list.add(Jy::PureString(name.c_str()));
    return 0;
  }
  void getInformation(Jy::PureString name, Jy::FileSystemEntryInformation& information) override {
    const auto it = files.find(key(name));
    information.kind = it != files.end() ? Jy::FileSystemEntryInformation::file : 0;
    if (it != files.end()) information.size = static_cast<std::int64_t>(it->second.size());
  }
  std::int32_t eexists(Jy::PureString name) override { return files.count(key(name)) != 0 ? 0 : 1; }
  Jy::InputStream* eopen(Jy::PureString name) override {
    const auto it = files.find(key(name));
    if (it == files.end()) return nullptr;
    ++opened;
    // The stream reads the map's string bytes in place, so an entry must not change while its
    // stream is open.
    return new Jy::MemoryInputStream(it->second.data(), static_cast<std::int32_t>(it->second.size()));
  }
  void close(Jy::InputStream& stream) override {
    --opened;
    delete &stream;
  }
  void destroy() override { files.clear(); }

 private:
  // Uses length rather than a terminator to build the key.
  static std::string key(Jy::PureString name) {
    return std::string(name.data, static_cast<size_t>(name.length));
  }
};

TEST(FileSystem, PlainFormsStopWhereTheEFormsReport) {
  MapFileSystem fs;
  fs.files["a.cfg"] = "alpha";
  CountingErrorHandler handler;
  EXPECT_EQ(fs.errorHandler, Jy::defaultInputStreamErrorHandler);
  fs.errorHandler = &handler;

  Jy::InputStream* s = fs.open("a.cfg");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->fread_u8(), 'a');
  fs.close(*s);
  EXPECT_EQ(fs.eopen("b.cfg"), nullptr);
  EXPECT_EQ(handler.calls, 0);
  EXPECT_FATAL(fs.open("b.cfg"));
  EXPECT_EQ(handler.calls, 1);

  EXPECT_TRUE(fs.exists("a.cfg"));
  EXPECT_FALSE(fs.exists("b.cfg"));
  EXPECT_EQ(fs.eexists("b.cfg"), 1);
  // size answers through getInformation; a missing name calls the handler once and stops.
  EXPECT_EQ(fs.size("a.cfg"), 5);
  EXPECT_FATAL(fs.size("b.cfg"));
  EXPECT_EQ(handler.calls, 2);
  EXPECT_EQ(fs.opened, 0);

  // What a file system does not supply is unsupported or harmless.
  Jy::FileSystem::FileContent content;
  EXPECT_FATAL(fs.readFileContent("a.cfg", content));
  fs.setNMaxOpenedFiles(3);
  fs.closeCached();
  Jy::DynamicArray<Jy::String> list;
  list.add(Jy::PureString("kept"));
  EXPECT_EQ(fs.getFileList("", list, 1), 0);
  EXPECT_EQ(list.count, 2);  // appended to, not cleared
}

// Resizing to the same size keeps the buffer, and resizing to 0 keeps a non-null buffer. A move
// leaves the source's data null, release hands the buffer over and zeroes size, and a negative
// size stops.
TEST(FileSystem, FileContentOwnsItsBytes) {
  Jy::FileSystem::FileContent content;
  content.resize(16);
  std::uint8_t* first = content.data;
  content.resize(16);  // same size: the buffer is reused
  EXPECT_EQ(content.data, first);
  content.resize(0);
  EXPECT_NE(content.data, nullptr);
  EXPECT_EQ(content.size, 0);
  content.resize(8);
  content.unpackedSize = 20;
  content.flags = 1;

  Jy::FileSystem::FileContent moved(std::move(content));
  EXPECT_EQ(content.data, nullptr);
  EXPECT_EQ(moved.size, 8);
  EXPECT_EQ(moved.unpackedSize, 20);
  Jy::FileSystem::FileContent other;
  other.resize(4);
  other = std::move(moved);
  EXPECT_EQ(other.size, 8);

  std::unique_ptr<std::uint8_t[]> taken(other.release());
  EXPECT_NE(taken, nullptr);
  EXPECT_EQ(other.data, nullptr);
  EXPECT_EQ(other.size, 0);
  EXPECT_FATAL(other.resize(-1));
}

}  // namespace
