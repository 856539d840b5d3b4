/*
 * Tests Jy::Config loading. A text file, or an entry inside a .jyp package written as
 * "package|entry", is read through the default engine file system or a given one and merged into
 * one config tree. eloadFromFile reports a failure as a "path: message" line in TextFileMessages
 * and returns false. loadFromFile stops the program on the same failures. TearDown closes whatever
 * the default file system keeps cached after each test.
 */
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jy/core/Config.h"
#include "jy/core/Log.h"
#include "jy/io/FileSystem_General.h"
#include "jy/io/JypManager.h"
#include "jy/io/SimpleMemoryFileSystem.h"
#include "tests/jy/io/JypFixtures.h"
#include "tests/jy/io/ScriptedSource.h"
#include "tests/jy/io/TempFolder.h"
#include "tests/support/FatalCatcher.h"

namespace {

// A null data pointer maps to "", so unset message fields compare as empty.
std::string text(const Jy::PureString& s) {
  return s.data != nullptr ? std::string(s.data, static_cast<size_t>(s.length)) : "";
}

std::string valueOf(const Jy::Config& config, const char* key) {
  const Jy::ConfigValue* v = config.findConfigValue(key);
  if (v == nullptr) return "<none>";
  return text(Jy::PureString(v->textBytes, v->textLength));
}

// A file system whose one file claims a size and then reads short, or claims
// a size no text can have.
class LyingFileSystem final : public Jy::FileSystem {
 public:
  // The reported size is independent of bytes: 10 against 5 real bytes, so reading the claimed
  // size comes up short.
  std::int64_t claimed = 10;
  std::string bytes = "a = 1";

  std::int32_t getFileList(Jy::PureString, Jy::DynamicArray<Jy::String>&, std::int32_t) override { return 0; }
  void getInformation(Jy::PureString, Jy::FileSystemEntryInformation& information) override {
    information.kind = Jy::FileSystemEntryInformation::file;
    information.size = claimed;
  }
  std::int32_t eexists(Jy::PureString) override { return 0; }
  // Each open is counted and its stream remembered, so tests can check that every stream was
  // closed and the destructor can free any left open.
  Jy::InputStream* eopen(Jy::PureString) override {
    ++opened;
    live.push_back(new Jy::MemoryInputStream(bytes.data(), static_cast<std::int32_t>(bytes.size())));
    return live.back();
  }
  void close(Jy::InputStream& stream) override {
    --opened;
    std::erase(live, &stream);
    delete &stream;
  }
  // A stop caught by the test leaves its stream open: free it here.
  ~LyingFileSystem() override {
    // Deletes streams never handed back to close.
    for (Jy::InputStream* stream : live) delete stream;
  }
  std::vector<Jy::InputStream*> live;
  void destroy() override {}
  int opened = 0;
};

class ConfigFileTest : public ::testing::Test {
 protected:
  void TearDown() override { Jy::fileSystem_default.closeCached(); }
  JyTest::TempFolder temp;
};

TEST_F(ConfigFileTest, LoadsFilesAndPackageEntriesThroughTheEngineFileSystem) {
  temp.write("game.cfg", "a = 1\ns = { b = two }\n");
  const std::string file = temp / "game.cfg";
  Jy::Config config;
  Jy::TextFileMessages messages;
  // The loaded path is recorded in messages.fileName.
  ASSERT_TRUE(config.loadFromFile(Jy::PureString(file.c_str()), messages));
  EXPECT_EQ(valueOf(config, "a"), "1");
  EXPECT_EQ(valueOf(config, "s.b"), "two");
  EXPECT_EQ(text(messages.fileName), file);

  // A second file merges into the same tree, here from a package entry.
  const auto archive = JyTest::buildArchive({JyTest::plainEntry("Config.cfg", "a := 3\ns = { c = 4 }")}, 3);
  // The package built with version 3 changes a to 3 and adds s.c, while s.b from the first file
  // stays.
  temp.write("game_cfg.jyp", std::string(archive.begin(), archive.end()));
  const std::string entry = temp / "game_cfg.jyp|Config.cfg";
  ASSERT_TRUE(config.eloadFromFile(Jy::PureString(entry.c_str()), messages));
  EXPECT_EQ(valueOf(config, "a"), "3");
  EXPECT_EQ(valueOf(config, "s.b"), "two");
  EXPECT_EQ(valueOf(config, "s.c"), "4");
  EXPECT_EQ(text(messages.messages), "");
}

TEST_F(ConfigFileTest, ParseMessagesCarryTheFileAndTheLine) {
  temp.write("bad.cfg", "a = 1\nb = 2\nlist = [x, y]\n");
  const std::string file = temp / "bad.cfg";
  Jy::Config config;
  Jy::TextFileMessages messages;
  EXPECT_FALSE(config.eloadFromFile(Jy::PureString(file.c_str()), messages));
  EXPECT_EQ(text(messages.messages), file + ":3: value expected\n");
  EXPECT_EQ(config.nodes.count, 0);
}

TEST_F(ConfigFileTest, TheEFormReportsWhatCannotBeRead) {
  temp.mkdir("folder");
  struct Case {
    std::string path;
    const char* message;
  };
  // A version 2 package with one bit of its table CRC flipped, which the expectation below shows
  // is reported as an unreadable size.
  auto bad = JyTest::buildArchive({JyTest::plainEntry("x.cfg", "x = 1")}, 2);
  bad[Jy::JypFormat::v2::tableCrcOffset] ^= 1;
  temp.write("bad.jyp", std::string(bad.begin(), bad.end()));
  const Case cases[] = {
      {temp / "missing.cfg", "cannot get size of file"},
      // A directory would stop the program if its size were asked for.
      {temp / "folder", "cannot get size of file"},
      {temp / "bad.jyp|x.cfg", "cannot get size of file"},
  };
  for (const Case& c : cases) {
    Jy::Config config;
    Jy::TextFileMessages messages;
    // Line is set beforehand so the test can show a failed load resets it to 0.
    messages.line = 7;
    EXPECT_FALSE(config.eloadFromFile(Jy::PureString(c.path.c_str()), messages)) << c.path;
    EXPECT_EQ(text(messages.messages), c.path + ": " + c.message + "\n");
    EXPECT_EQ(messages.line, 0);
  }

  LyingFileSystem liar;
  Jy::Config config;
  Jy::TextFileMessages messages;
  // The short read is reported as "cannot read file", and opened back at 0 shows the stream was
  // closed on that path.
  EXPECT_FALSE(config.eloadFromFile("x.cfg", messages, &liar));
  EXPECT_EQ(text(messages.messages), "x.cfg: cannot read file\n");
  EXPECT_EQ(liar.opened, 0);
  // A claimed size of INT32_MAX + 1 does not fit a 32-bit length and gets the same message, again
  // leaving no stream open.
  liar.claimed = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  Jy::TextFileMessages huge;
  EXPECT_FALSE(config.eloadFromFile("x.cfg", huge, &liar));
  EXPECT_EQ(text(huge.messages), "x.cfg: cannot read file\n");
  EXPECT_EQ(liar.opened, 0);
}

TEST_F(ConfigFileTest, ThePlainFormStopsWhereTheEFormReports) {
  const std::string missing = temp / "missing.cfg";
  Jy::Config config;
  Jy::TextFileMessages messages;
  // The same missing file and short read that the e-form reports are fatal here.
  EXPECT_FATAL(config.loadFromFile(Jy::PureString(missing.c_str()), messages));
  LyingFileSystem liar;
  EXPECT_FATAL(config.loadFromFile("x.cfg", messages, &liar));
}

TEST_F(ConfigFileTest, AGivenFileSystemIsUsedInsteadOfTheGlobalOne) {
  const auto archive = JyTest::buildArchive({JyTest::plainEntry("menu.cfg", "title = \"Main menu\"")}, 3);
  Jy::SimpleMemoryFileSystem memory;
  // Allows up to 8 open files; the package is added under the name used before '|'.
  memory.setNMaxOpenedFiles(8);
  memory.addFile("gui_cfg.jyp", archive.data(), static_cast<std::int32_t>(archive.size()));
  Jy::Config config;
  Jy::TextFileMessages messages;
  ASSERT_TRUE(config.loadFromFile("gui_cfg.jyp|menu.cfg", messages, &memory));
  EXPECT_EQ(valueOf(config, "title"), "Main menu");
  Jy::Config other;
  // An entry absent from an existing package makes the e-form return false.
  EXPECT_FALSE(other.eloadFromFile("gui_cfg.jyp|none.cfg", messages, &memory));
  // destroy is called before memory goes out of scope.
  memory.destroy();
}

}  // namespace
