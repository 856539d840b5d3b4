#include "content/GameConfig.h"

#include <gtest/gtest.h>

#include "jy/core/Config.h"
#include "jy/io/FileSystem_General.h"
#include "tests/content/ContentTestSupport.h"
#include "tests/support/MemoryFileSystem.h"

namespace {

using ContentTest::str;

class GameConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = Jy::fileSystem;
    Jy::fileSystem = &files_;
    gGameConfig.ResetToDefault();
  }
  void TearDown() override {
    Jy::fileSystem = previous_;
    gGameConfig.ResetToDefault();
  }

  AppTest::MemoryFileSystem files_;
  Jy::FileSystem* previous_ = nullptr;
};

TEST_F(GameConfigTest, TheShippedFileParsesAndNamesTheServer) {
  cGameConfig config;
  Jy::FileSystem_General disk;
  ASSERT_TRUE(config.LoadFrom(PINBALL_SOURCE_DIR "/data/game.cfg", &disk));
  EXPECT_EQ(config.titleID, Jy::PureString("pinball-linux"));
  EXPECT_EQ(config.regServerIP, Jy::PureString("localhost:7000"));
  EXPECT_EQ(config.minDisplayWidth, 1024);
  EXPECT_EQ(config.minDisplayHeight, 768);
  EXPECT_FALSE(config.usVersion);
}

TEST_F(GameConfigTest, InitReadsTheFileThroughTheEngineFileSystem) {
  files_.files["game.cfg"] =
      "TitleID = \"title-7\"\nRegServerIP = \"10.0.0.1:99\"\nServerPort = 4242\nUSVersion = true\n"
      "MinDisplayWidth = 0x400\n";
  gGameConfig.programVersion = 3;
  gGameConfig.Init();
  EXPECT_TRUE(gGameConfig.loaded);
  EXPECT_EQ(gGameConfig.programVersion, cGameConfig::kProgramVersion);
  EXPECT_EQ(gGameConfig.titleID, Jy::PureString("title-7"));
  EXPECT_EQ(gGameConfig.regServerIP, Jy::PureString("10.0.0.1:99"));
  EXPECT_EQ(gGameConfig.serverPort, 4242);
  EXPECT_TRUE(gGameConfig.usVersion);
  EXPECT_EQ(gGameConfig.minDisplayWidth, 1024);
  // Keys the file leaves out keep their defaults.
  EXPECT_EQ(gGameConfig.minDisplayHeight, 768);
  EXPECT_TRUE(gGameConfig.titleName.length == 0);
  ASSERT_EQ(files_.asked.size(), 1u);
  EXPECT_EQ(files_.asked[0], "game.cfg");
  EXPECT_EQ(files_.opened, 0);  // the stream went back
}

TEST_F(GameConfigTest, AMissingOrBrokenFileLeavesTheDefaults) {
  const char* const cases[] = {
      nullptr,                              // no file
      "TitleID = \"unterminated\n",         // a text that never ends
      "TitleID = { RegServerIP = \"x\"\n",  // a structure that never closes
  };
  for (const char* content : cases) {
    files_.files.clear();
    if (content != nullptr) files_.files["game.cfg"] = content;
    gGameConfig.titleID = "left over";
    gGameConfig.minDisplayWidth = 5;
    gGameConfig.Init();
    EXPECT_TRUE(gGameConfig.loaded) << (content ? content : "(none)");
    EXPECT_TRUE(gGameConfig.titleID.length == 0) << (content ? content : "(none)");
    EXPECT_EQ(gGameConfig.minDisplayWidth, 1024);
    EXPECT_EQ(gGameConfig.programVersion, cGameConfig::kProgramVersion);
  }
}

TEST_F(GameConfigTest, AValueOfTheWrongKindIsSkippedAndTheRestApply) {
  struct Case {
    const char* text;
    bool good;
    std::int32_t port;
    const char* title;
  };
  const Case cases[] = {
      {"ServerPort = 12\nTitleID = \"t\"\n", true, 12, "t"},
      {"ServerPort = twelve\nTitleID = \"t\"\n", false, 0, "t"},
      {"ServerPort = 12\nTitleID = { a = 1 }\n", false, 12, ""},
      {"ServerPort = 99999999999\n", false, 0, ""},
      {"USVersion = maybe\nServerPort = 1\n", false, 1, ""},
  };
  for (const Case& c : cases) {
    Jy::Config parsed;
    Jy::TextFileMessages messages;
    ASSERT_TRUE(parsed.load(Jy::ConstString(c.text), messages)) << c.text;
    cGameConfig config;
    EXPECT_EQ(config.Apply(parsed), c.good) << c.text;
    EXPECT_EQ(config.serverPort, c.port) << c.text;
    EXPECT_EQ(str(config.titleID), c.title) << c.text;
  }
}

}  // namespace
