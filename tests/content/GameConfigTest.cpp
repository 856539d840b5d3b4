/*
 * Checks the global game configuration against an in-memory file system: its reflected property
 * list, what Init and LoadFrom read, which defaults survive, and how the football lists reload.
 * The fixture swaps the global file system pointer for the in-memory one before each test and
 * restores it afterwards. It resets gGameConfig at both ends, so values one test loads never reach
 * another. Tests put file texts under keys such as game_cfg.jyp|Config.cfg, then call Init or
 * LoadFrom and inspect the fields.
 */
#include "content/GameConfig.h"

#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "content/PreviewTableInfo.h"
#include "jy/io/FileSystem_General.h"
#include "tests/content/ContentTestSupport.h"
#include "tests/support/MemoryFileSystem.h"

namespace {

using ContentTest::str;

class GameConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The class registry is set up first so properties and classes can be looked up by name; the
    // old file system is saved before it is replaced so TearDown can put it back.
    cClassRTIRegistry::GetInstance()->Initialize();
    previous_ = Jy::fileSystem;
    Jy::fileSystem = &files_;
    gGameConfig.ResetToDefault();
  }
  void TearDown() override {
    Jy::fileSystem = previous_;
    // Resetting after the restore keeps whatever the test loaded into the global object from
    // reaching later tests.
    gGameConfig.ResetToDefault();
  }

  // Keeps the test's file texts keyed by name; as a fixture member it lives as long as it is
  // installed as the global file system.
  AppTest::MemoryFileSystem files_;
  Jy::FileSystem* previous_ = nullptr;
};

TEST_F(GameConfigTest, PropertiesAreRegisteredInTheirOrder) {
  const char* const names[] = {"TitleName",       "FacebookAppID",   "CompanyID",         "TitleID",
                               "AgeRating",       "USVersion",       "PreviewTables",     "BOSSCode",
                               "BOSSMaxFileSize", "GameID",          "AccessKey",         "StrServerIP",
                               "ServerPort",      "MinDisplayWidth", "MinDisplayHeight",  "GameServerIP",
                               "RegServerIP",     "OldGameServerIP", "OldGameServerPort", "FeedbackMail"};
  const cClassRTIBase& rti = cGameConfig::s_ClassRTI;
  // ASSERT on the count, not EXPECT, stops the loop from indexing names past its end when more
  // properties are registered than listed.
  ASSERT_EQ(rti.GetPropertyCount(), static_cast<std::int32_t>(std::size(names)));
  for (std::int32_t i = 0; i < rti.GetPropertyCount(); ++i) {
    EXPECT_EQ(str(rti.GetPropertyAt(i)->GetName()), names[i]) << i;
  }
  // The registry hands back the very RTI object of cGameConfig, and the football class is found by
  // name as well.
  EXPECT_EQ(cClassRTIRegistry::GetInstance()->GetClass("cGameConfig"), &rti);
  EXPECT_NE(cClassRTIRegistry::GetInstance()->GetClass("cFootballMetaGame"), nullptr);
}

TEST_F(GameConfigTest, TheShippedFileParsesAndNamesTheServer) {
  cGameConfig config;
  Jy::FileSystem_General disk;
  // Reads the real data file from the source tree through the disk file system, so this test needs
  // PINBALL_SOURCE_DIR from the build.
  ASSERT_TRUE(config.LoadFrom(PINBALL_SOURCE_DIR "/data/game.cfg", &disk));
  EXPECT_EQ(str(config.titleID), "pinball-linux");
  EXPECT_EQ(str(config.regServerIP), "localhost:7000");
  EXPECT_EQ(config.minDisplayWidth, 1024);
  EXPECT_EQ(config.minDisplayHeight, 768);
  EXPECT_FALSE(config.usVersion);
}

TEST_F(GameConfigTest, InitReadsTheConfigurationTheBuiltInEntriesAndTheFootballFile) {
  // The text uses a hex number (0x400 is 1024), a title of 130 characters, a 12-character access
  // key and a 12-digit app ID that does not fit in 32 bits.
  files_.files["game_cfg.jyp|Config.cfg"] =
      "Config = { TitleID = \"title-7\" RegServerIP = \"10.0.0.1:99\" ServerPort = 4242 USVersion = 1 "
      "MinDisplayWidth = 0x400 TitleName = \"" +
      std::string(130, 'n') +
      "\" AccessKey = \"0123456789AB\" FacebookAppID = \"123456789012\" "
      "OldGameServerPort = 7 BOSSCode = \"boss\" }\n";
  files_.files["preview/Tables.jyp|PreviewTables.cfg"] =
      "A = { Class = cPreviewTableInfo ContextID = 3 }\nB = { Class = cPreviewTableInfo ContextID = 4 }\n";
  files_.files["game_cfg.jyp|Football.cfg"] =
      "Countries = [ { CountryID = 1 Name = \"HU\" Icon = \"hu.jyt\" } ]\n"
      "Teams = [ { ContextID = 3 TeamID = 5 CountryID = 1 Name = \"T\" } ]\n";
  // A wrong value set beforehand shows that Init writes the program version itself.
  gGameConfig.programVersion = 3;
  gGameConfig.Init();
  EXPECT_TRUE(gGameConfig.loaded);
  EXPECT_EQ(gGameConfig.programVersion, cGameConfig::kProgramVersion);
  EXPECT_EQ(str(gGameConfig.titleID), "title-7");
  EXPECT_EQ(str(gGameConfig.regServerIP), "10.0.0.1:99");
  EXPECT_EQ(gGameConfig.serverPort, 4242);
  EXPECT_TRUE(gGameConfig.usVersion);
  EXPECT_EQ(gGameConfig.minDisplayWidth, 1024);
  EXPECT_EQ(gGameConfig.minDisplayHeight, 768) << "keys the file leaves out keep their defaults";
  // A title longer than the limit is cut to it, not rejected.
  EXPECT_EQ(gGameConfig.titleName.length, cGameConfig::kMaxTitleNameCharacters);
  // Of the 12 characters given, only the first nine are kept.
  EXPECT_EQ(str(gGameConfig.accessKey), "012345678");
  EXPECT_EQ(gGameConfig.facebookAppID, 123456789012u);
  EXPECT_EQ(gGameConfig.oldGameServerPort, 7u);
  EXPECT_EQ(str(gGameConfig.bossCode), "boss");
  // The preview tables and the football data come from two more package files, both read by the
  // same Init.
  ASSERT_EQ(gGameConfig.previewTables.count, 2);
  EXPECT_EQ(gGameConfig.previewTables[1]->contextId, 4);
  ASSERT_EQ(gGameConfig.footballMetaGame.teams.count, 1);
  EXPECT_EQ(gGameConfig.footballMetaGame.teams[0].teamId, 5);
}

TEST_F(GameConfigTest, WithoutItsFilesTheConfigurationKeepsItsDefaults) {
  const char* const cases[] = {
      nullptr,                                         // no file
      "Config = { TitleID = \"unterminated\n",         // a text that never ends
      "Config = { TitleID = { RegServerIP = \"x\"\n",  // a structure that never closes
  };
  for (const char* content : cases) {
    files_.files.clear();
    if (content != nullptr) files_.files["game_cfg.jyp|Config.cfg"] = content;
    // Stray values set before each Init show that it goes back to the defaults rather than only
    // overlaying what it reads; loaded still ends true when no file could be read.
    gGameConfig.titleID = "left over";
    gGameConfig.minDisplayWidth = 5;
    gGameConfig.Init();
    EXPECT_TRUE(gGameConfig.loaded) << (content ? content : "(none)");
    EXPECT_EQ(gGameConfig.titleID.length, 0) << (content ? content : "(none)");
    EXPECT_EQ(gGameConfig.minDisplayWidth, 1024);
    EXPECT_EQ(gGameConfig.minDisplayHeight, 768);
    EXPECT_EQ(gGameConfig.programVersion, cGameConfig::kProgramVersion);
    // The app ID's default has every bit set.
    EXPECT_EQ(gGameConfig.facebookAppID, ~std::uint64_t(0));
    EXPECT_EQ(gGameConfig.previewTables.count, 0);
  }
}

TEST_F(GameConfigTest, AValueOfTheWrongKindIsSkippedAndTheRestApply) {
  struct Case {
    const char* text;
    std::int32_t port;
    const char* title;
  };
  // "twelve" is no number, so the port stays 0 while the title still applies; a structure given as
  // the title leaves it empty but keeps port 12.
  const Case cases[] = {
      {"C = { ServerPort = 12 TitleID = \"t\" }\n", 12, "t"},
      {"C = { ServerPort = twelve TitleID = \"t\" }\n", 0, "t"},
      {"C = { ServerPort = 12 TitleID = { a = 1 } }\n", 12, ""},
  };
  for (const Case& c : cases) {
    files_.files["c.cfg"] = c.text;
    // A fresh object per case keeps one case's values out of the next.
    cGameConfig config;
    EXPECT_TRUE(config.LoadFrom("c.cfg")) << c.text;
    EXPECT_EQ(config.serverPort, c.port) << c.text;
    EXPECT_EQ(str(config.titleID), c.title) << c.text;
  }
}

TEST_F(GameConfigTest, FootballListsAreReplacedOnlyWhenTheFileNamesThem) {
  cFootballMetaGame& football = gGameConfig.footballMetaGame;
  files_.files["f.cfg"] =
      "Countries = [ { CountryID = 1 Name = \"C1\" Icon = \"c1.jyt\" } { CountryID = 2 Name = \"C2\" } ]\n"
      "Teams = [ { ContextID = 9 TeamID = 3 CountryID = 2 Name = \"T3\" SeasonContLBID = 40 ContLBID = 41 "
      "Logo = \"l.jyt\" } ]\n";
  // With a null second argument the file is still found in the installed in-memory file system.
  football.LoadFrom("f.cfg", nullptr);
  ASSERT_EQ(football.countries.count, 2);
  EXPECT_EQ(football.teams[0].seasonContLBID, 40);

  // Only "Teams": the countries of the last load stay.
  files_.files["f.cfg"] =
      "Teams = [ { ContextID = 9 TeamID = 4 CountryID = 1 Name = \"T4\" } 7 "
      "{ ContextID = 9 TeamID = 5 CountryID = 2 Name = \"" +
      std::string(70, 'x') + "\" } ]\n";
  // This text holds only Teams, puts a bare 7 between two teams and gives the second one a
  // 70-character name.
  football.LoadFrom("f.cfg", nullptr);
  EXPECT_EQ(football.countries.count, 2);
  ASSERT_EQ(football.teams.count, 2) << "elements that are no structure are skipped";
  // Fields the record leaves out fall back to -1 and an empty logo.
  EXPECT_EQ(football.teams[0].seasonContLBID, -1);
  EXPECT_EQ(football.teams[0].contLBID, -1);
  EXPECT_EQ(football.teams[0].logo.length, 0);
  EXPECT_EQ(football.teams[1].name.length, cFootballMetaGame::kMaxTextBytes);
  std::int8_t team = 0;
  std::int8_t country = 0;
  // Both teams have ContextID 9; the lookup yields the first, team 4 in country 1, and an unknown
  // context gives -1 for both.
  football.GetTeamAndCountry(9, team, country);
  EXPECT_EQ(team, 4) << "the first of two records of one table";
  EXPECT_EQ(country, 1);
  football.GetTeamAndCountry(8, team, country);
  EXPECT_EQ(team, -1);
  EXPECT_EQ(country, -1);
  EXPECT_EQ(football.GetTeamName(99).length, 0);
  EXPECT_EQ(football.GetCountryFlag(1), nullptr) << "no preloaded texture";

  // A file with errors changes nothing.
  files_.files["f.cfg"] = "Teams = [ { ContextID = 1 \n";
  // The team structure never closes, so the whole load fails and the two teams read before are
  // kept.
  football.LoadFrom("f.cfg", nullptr);
  EXPECT_EQ(football.teams.count, 2);
}

}  // namespace
