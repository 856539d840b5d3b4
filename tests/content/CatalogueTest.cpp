/*
 * Drives the content catalogue loader (VODHandler) against small packages built in an in-memory
 * file system, on real disk files, or from JypWriter and CatalogueWriter output. The fixture swaps
 * the global Jy::fileSystem for that memory store, pins the clock with a virtual clock, and resets
 * the global game configuration and consent handler around each test, because a catalogue load
 * writes into both. Most tests write "p.jyp|name" files, call CreateFromFS or CreateFromBuffer,
 * then check preview table entries, settings, icons, server lists and the exact warnings on the
 * data log. Later tests check the packages the build tools write and the personal-data page
 * address.
 */
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "content/GDPRHandler.h"
#include "content/GameConfig.h"
#include "content/PreviewTableInfo.h"
#include "content/VODHandler.h"
#include "gui/GUILog.h"
#include "jy/core/EngineClock.h"
#include "jy/io/FileSystem_General.h"
#include "jy/render/PixelFormat.h"
#include "online/ManageDataAddress.h"
#include "shell/AppLog.h"
#include "shell/DataWarnings.h"
#include "tests/content/ContentTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MemoryFileSystem.h"
#include "tools/FileBytes.h"
#include "tools/catalogue/CatalogueWriter.h"
#include "tools/jyp/JypWriter.h"
#include "tools/jyt/JytWriter.h"

namespace {

using ContentTest::str;

// Builds a 2x2 solid RGBA texture in the jyt format and returns its bytes as a string, so put()
// can store it as a file's content.
std::string iconBytes() {
  const std::vector<std::uint8_t> bytes =
      JyTool::solidPlaneJyt(2, 2, Jy::PixelFormat::R8G8B8A8, {1, 2, 3, 255});
  return std::string(bytes.begin(), bytes.end());
}

// Each test runs against files_ rather than the real disk, and against a virtual clock whose day
// the IsNew and tournament checks below depend on.
class CatalogueTest : public ::testing::Test {
 protected:
  // The class registry is initialised before any .cfg text naming a Class is parsed. Config and
  // consent singletons are reset so one test's loaded catalogue cannot leak into the next.
  void SetUp() override {
    cClassRTIRegistry::GetInstance()->Initialize();
    previous_ = Jy::fileSystem;
    Jy::fileSystem = &files_;
    gGameConfig.ResetToDefault();
    cZiDezozudGDPRHandler::Get()->Clear();
  }
  // Restores the saved file system pointer; otherwise the global would keep pointing at files_,
  // which is destroyed with the fixture.
  void TearDown() override {
    Jy::fileSystem = previous_;
    gGameConfig.ResetToDefault();
    cZiDezozudGDPRHandler::Get()->Clear();
  }

  // "x.jyp|name" also makes the package "x.jyp" a file.
  void put(const std::string& name, std::string content) {
    // Assignment overwrites an earlier file of the same name, which the tests use to replace a
    // package's files between loads.
    files_.files[name] = std::move(content);
    const std::size_t bar = name.find('|');
    // emplace leaves an existing package entry alone, so adding a second file to "p.jyp" keeps one
    // "p.jyp" entry. Example: put("p.jyp|a", ...) stores "p.jyp|a" and "p.jyp".
    if (bar != std::string::npos) files_.files.emplace(name.substr(0, bar), "package");
  }
  // A package "p.jyp" of the version with its servers.
  void package(const char* version) {
    put("p.jyp|version.txt", version);
    // The server text holds an empty line and a CRLF ending; the first test expects three servers
    // from it.
    put("p.jyp|dlc_servers.txt", "http://one\n\nhttp://two\r\n");
  }

  // Tests move this clock forward by 86400 seconds, one day, to cross the date boundaries of "new"
  // tables and tournaments.
  Jy::ScopedVirtualClock clock_;
  // Maps full names such as "p.jyp|Config.cfg" to their contents; tests clear or erase keys to
  // change what the next load sees.
  AppTest::MemoryFileSystem files_;
  Jy::FileSystem* previous_ = nullptr;
};

TEST_F(CatalogueTest, EntriesTakeTheirPropertiesAndTheGroupAndIndexRules) {
  package("3");
  // A has every property set; B is a group with category 3; C has no GUIIndex and a package and
  // skin path; D comes from a second tables file.
  put("p.jyp|PreviewTables.cfg",
      "A = { Class = cPreviewTableInfo ContextID = 7 GUIIndex = 4 NameKey = \"T7\" SkinColor1 = 0x80FF00 "
      "CRC = \"0xDEADBEEF\" AllTimeLBID = 70 New = { Class = cDate Year = 2020 Month = 9 Day = 13 } }\n"
      "B = { Class = cPreviewTableInfo IsGroup = 1 GuiCategory = 3 }\n"
      "C = { Class = cPreviewTableInfo ContextID = 9 PackageID = \"pack9\" SkinPath = \"skins/nine/\" }\n");
  put("p.jyp|PreviewTables2.cfg", "D = { Class = cPreviewTableInfo ContextID = 11 }\n");
  // A file with errors contributes nothing; the others still load.
  put("p.jyp|ExtraTables.cfg", "E = { Class = cPreviewTableInfo ContextID = 12 \n");
  VODHandler handler;
  ASSERT_TRUE(handler.CreateFromFS("p.jyp|", false));
  const auto& entries = handler.GetPreviewTables();
  // Four entries: A, B and C from PreviewTables.cfg and D from PreviewTables2.cfg; E's unclosed
  // brace makes its file add nothing.
  ASSERT_EQ(entries.count, 4);
  const cPreviewTableInfo& a = *entries[0];
  EXPECT_EQ(a.contextId, 7);
  EXPECT_EQ(a.guiIndex, 4);
  EXPECT_EQ(str(a.nameKey), "T7");
  // SkinColor1 0x80FF00 has 0x80 = 128 in its red byte, so channel 0 reads 128/255.
  EXPECT_FLOAT_EQ(a.skinColor1[0], 128.0f / 255.0f);
  EXPECT_FLOAT_EQ(a.skinColor2[1], 140.0f / 255.0f) << "the default colour";
  EXPECT_EQ(a.crc, 0xDEADBEEFu);
  EXPECT_EQ(a.allTimeLBID, 70);
  EXPECT_EQ(a.weeklyLBID, -1) << "leaderboard ids default to -1";
  EXPECT_TRUE(a.announced);
  // No DownloadSize was given, so 50 is the value the loader fills in.
  EXPECT_EQ(a.downloadSize, 50);
  // The virtual clock's day is 2020-09-13: the last day the table is new.
  EXPECT_TRUE(a.IsNew());
  // One day later the date is 2020-09-14, past the entry's New date.
  clock_.advanceSeconds(86400.0);
  EXPECT_FALSE(a.IsNew());
  // Category 3 in the top byte: 3 << 24 = 50331648, used for both context id and GUI index.
  EXPECT_EQ(entries[1]->contextId, 50331648) << "a group's id is its category in the top byte";
  EXPECT_EQ(entries[1]->guiIndex, 50331648);
  EXPECT_EQ(entries[2]->guiIndex, 9) << "a missing GUIIndex is the context id";
  EXPECT_EQ(str(entries[2]->packageName), "pack9");
  EXPECT_EQ(str(entries[2]->skinPath), "skins/nine/") << "the game data path (empty here) in front";
  EXPECT_EQ(entries[2]->crc, 0u);
  EXPECT_EQ(entries[3]->contextId, 11);
  // Servers keep every line, empty ones included, without line ends.
  ASSERT_EQ(handler.GetDLCServers().count, 3);
  EXPECT_EQ(str(handler.GetDLCServers()[0]), "http://one");
  EXPECT_EQ(str(handler.GetDLCServers()[1]), "");
  EXPECT_EQ(str(handler.GetDLCServers()[2]), "http://two");
}

TEST_F(CatalogueTest, IconsComeFromThePackageElseTheGameDataAndUnsafeNamesAreRefused) {
  package("1");
  put("p.jyp|icons/seven.jyt", iconBytes());
  put("shared.jyt", iconBytes());
  // A names a file inside the package; B a file at the root of the game data; C a file that exists
  // nowhere; D a parent-directory name and an absolute skin path; E a name with a package bar, a
  // backslash traversal skin path and a 65-character unlocked icon name.
  put("p.jyp|PreviewTables.cfg",
      "A = { Class = cPreviewTableInfo ContextID = 7 IconTexture = \"icons/seven.jyt\" }\n"
      "B = { Class = cPreviewTableInfo ContextID = 8 IconTexture = \"shared.jyt\" IconTextureUnlocked = "
      "\"shared.jyt\" }\n"
      "C = { Class = cPreviewTableInfo ContextID = 9 IconTexture = \"nowhere.jyt\" }\n"
      "D = { Class = cPreviewTableInfo ContextID = 10 IconTexture = \"../shared.jyt\" SkinPath = \"/etc/\" "
      "}\n"
      "E = { Class = cPreviewTableInfo ContextID = 11 IconTexture = \"x|shared.jyt\" SkinPath = "
      "\"a\\\\..\\\\b\" "
      "IconTextureUnlocked = \"" +
          std::string(65, 'n') + "\" }\n");
  VODHandler handler;
  ASSERT_TRUE(handler.CreateFromFS("p.jyp|", false));
  const auto& entries = handler.GetPreviewTables();
  ASSERT_EQ(entries.count, 5);
  EXPECT_NE(entries[0]->icon.texture(), nullptr);
  EXPECT_NE(entries[1]->icon.texture(), nullptr);
  // Both B icons name "shared.jyt", so the registry hands back one texture for both.
  EXPECT_EQ(entries[1]->iconUnlocked.texture(), entries[1]->icon.texture()) << "one registry texture";
  // Registered under the catalogue's names; pixels an upload frees are read
  // again from where they were found.
  EXPECT_EQ(str(entries[0]->icon.texture()->name), "icons/seven.jyt");
  EXPECT_EQ(str(entries[0]->icon.texture()->pixelSource), "p.jyp|icons/seven.jyt");
  // "shared.jyt" is found under its own name, so no separate source is kept.
  EXPECT_EQ(str(entries[1]->icon.texture()->pixelSource), "") << "its name is its file";
  EXPECT_FALSE(entries[0]->icon.texture()->keepPixels);
  EXPECT_FALSE(entries[1]->icon.texture()->keepPixels);
  EXPECT_EQ(entries[2]->icon.texture(), nullptr) << "a missing file: no icon";
  // D's icon name and skin path are emptied rather than loaded.
  EXPECT_EQ(entries[3]->icon.texture(), nullptr);
  EXPECT_EQ(str(entries[3]->iconTexture), "");
  EXPECT_EQ(str(entries[3]->skinPath), "");
  // E loads no icon and keeps no skin path; its 65-character unlocked name loads nothing either.
  EXPECT_EQ(entries[4]->icon.texture(), nullptr);
  EXPECT_EQ(str(entries[4]->skinPath), "");
  EXPECT_EQ(entries[4]->iconUnlocked.texture(), nullptr);
}

TEST_F(CatalogueTest, SettingsComeFromConfig2ElseConfigAndKeepOrResetByKey) {
  VODHandler handler;
  package("1");
  // The EULA block is never closed, so the whole Config2.cfg fails to parse and its AppVersion 9
  // is not used.
  put("p.jyp|Config2.cfg", "AppVersion = 9 ManageDataURL = \"http://x\" EULA = { Stamp = 1 \n");
  put("p.jyp|Config.cfg",
      "AppVersion = 5\nManageDataURL = \"http://manage\"\nGameVersion = 60\nOldGameServerIP = -1\n"
      "EULA = { Stamp = 2 Quanty = 3 EulaLink = \"e\" PrivacyPolicyLink = \"p\" CodeOfConductLink = \"c\" "
      "}\n");
  ASSERT_TRUE(handler.CreateFromFS("p.jyp|", false));
  EXPECT_EQ(handler.GetAppVersion(), 5) << "Config2.cfg has errors: Config.cfg serves";
  EXPECT_EQ(str(handler.GetManageDataURL()), "http://manage");
  EXPECT_EQ(handler.GetGameVersion(), 60);
  // -1 in an unsigned 32-bit field reads as 0xFFFFFFFF.
  EXPECT_EQ(handler.GetOldGameServerIP(), 0xFFFFFFFFu);
  EXPECT_EQ(str(handler.GetEula().privacyPolicyLink), "p");
  EXPECT_EQ(handler.GetEula().quanty, 3);

  // The next package omits both: the data page goes, the app version stays.
  files_.files.clear();
  package("2");
  put("p.jyp|Config.cfg", "GameVersion = 61\nEULA = { Stamp = 9 }\n");
  // The same handler loads again; its values from the first load decide what "keeps" means below.
  ASSERT_TRUE(handler.CreateFromFS("p.jyp|", true));
  EXPECT_EQ(str(handler.GetManageDataURL()), "");
  // A missing ManageDataURL is reset to empty, while a missing AppVersion keeps the earlier 5:
  // each key has its own rule.
  EXPECT_EQ(handler.GetAppVersion(), 5);
  EXPECT_EQ(handler.GetGameVersion(), 61);
  EXPECT_EQ(str(handler.GetEula().eulaLink), "e") << "a partial agreement changes nothing";
  // package("2") rewrote dlc_servers.txt, so the three servers are back.
  EXPECT_EQ(handler.GetDLCServers().count, 3);

  // A package without its server list has none; without its version it is refused.
  files_.files.erase("p.jyp|dlc_servers.txt");
  ASSERT_TRUE(handler.CreateFromFS("p.jyp|", true));
  EXPECT_EQ(handler.GetDLCServers().count, 0);
  files_.files.erase("p.jyp|version.txt");
  // Without version.txt the load fails even though Config.cfg and the server list are gone too.
  EXPECT_FALSE(handler.CreateFromFS("p.jyp|", false));
}

// A number beyond its kind's range is no number: an entry's context id that
// would wrap to another table's stays unset, a setting keeps its value and
// is named on the data log, and an address above 0x7FFFFFFF still reads.
TEST_F(CatalogueTest, NumbersBeyondTheirRangeWrapToNothing) {
  // Reset before the captures begin; the count at the end is expected to cover this load alone.
  forgetDataWarnings();
  JyTest::LogCapture data(log_data);
  JyTest::LogCapture config(log_gui_config);
  package("99999999999");
  put("p.jyp|PreviewTables.cfg",
      "A = { Class = cPreviewTableInfo ContextID = 4294967387 }\n"
      "B = { Class = cPreviewTableInfo ContextID = 91 CRC = \"-1\" }\n");
  put("p.jyp|Config.cfg",
      "AppVersion = 99999999999999999999999\nGameVersion = 4294967356\nServerPort = 4242\n"
      "OldGameServerIP = 3232235777\nOldGameServerPort = 4294967387\n");
  VODHandler handler;
  ASSERT_TRUE(handler.CreateFromFS("p.jyp|", true));
  EXPECT_EQ(handler.GetVersion(), -1);
  EXPECT_TRUE(data.Saw("p.jyp|version.txt: version: \"99999999999\" is not a whole number"))
      << data.messages.size();
  const auto& entries = handler.GetPreviewTables();
  ASSERT_EQ(entries.count, 2);
  EXPECT_EQ(entries[0]->contextId, -1) << "not 91";
  EXPECT_EQ(entries[1]->contextId, 91);
  // CRC "-1" is refused, not wrapped to 0xFFFFFFFF.
  EXPECT_EQ(entries[1]->crc, 0u) << "a CRC is not negative";
  // The entry's fault is the player's to see too, naming file, field and value.
  EXPECT_TRUE(config.Saw("ContextID: \"4294967387\" is not an integer"));
  EXPECT_TRUE(data.Saw("p.jyp|PreviewTables.cfg: A:ContextID: \"4294967387\" is not an integer"))
      << (data.messages.empty() ? std::string() : data.messages.back());
  // Refused settings keep the values the handler held before this load.
  EXPECT_EQ(handler.GetAppVersion(), 1);
  EXPECT_EQ(handler.GetGameVersion(), 56);
  EXPECT_EQ(handler.GetServerPort(), 4242);
  EXPECT_EQ(handler.GetOldGameServerIP(), 3232235777u);
  EXPECT_EQ(handler.GetOldGameServerPort(), 0u);
  for (const char* said : {"p.jyp|Config.cfg: AppVersion: \"99999999999999999999999\" is not a whole number",
                           "p.jyp|Config.cfg: GameVersion: \"4294967356\" is not a whole number",
                           "p.jyp|Config.cfg: OldGameServerPort: \"4294967387\" is not a whole number"})
    EXPECT_TRUE(data.Saw(said)) << said;
  // Five on the data log: the version, A's ContextID and the three refused settings. The config
  // log is a separate capture.
  EXPECT_EQ(data.messages.size(), 5u);
}

// Each narrow field of the catalogue refuses a number its own type cannot
// hold, and a port the resolver would wrap: one warning naming file, field
// and value (never an address, which may carry a password), and the field
// keeps its default.
TEST_F(CatalogueTest, NarrowFieldsAndPortsRefuseWhatTheirTypeCannotHold) {
  // Each case names the file to write, its one line of text, the expected warning text and a check
  // that the field kept its default.
  struct Case {
    const char* file;
    const char* text;
    const char* warning;
    bool (*kept)(const VODHandler&);
  };
  using H = const VODHandler&;
  // The out-of-range values each wrap into range if cut to their type. 346 = 256 + 90 and -0x81 =
  // -129 for an 8-bit skin; 67535 = 65536 + 1999 for a 16-bit year; 265 = 256 + 9 and -129 for
  // 8-bit month and day; 65627 = 65536 + 91 for a port. Address ports are tested above 65535, at 0
  // and missing, some with a password in the address.
  const Case cases[] = {
      {"PreviewTables.cfg", "A = { Class = cPreviewTableInfo ContextID = 5 SkinOfTable = 346 }",
       "p.jyp|PreviewTables.cfg: A:SkinOfTable: \"346\" is not an integer from -128 to 127",
       [](H h) { return h.GetPreviewTables()[0]->skinOfTable == -1; }},
      {"PreviewTables.cfg", "A = { Class = cPreviewTableInfo ContextID = 5 SkinOfTable = -0x81 }",
       "p.jyp|PreviewTables.cfg: A:SkinOfTable: \"-0x81\" is not an integer from -128 to 127",
       [](H h) { return h.GetPreviewTables()[0]->skinOfTable == -1; }},
      {"PreviewTables.cfg",
       "A = { Class = cPreviewTableInfo ContextID = 5 New = { Class = cDate Year = 67535 Month = 9 Day = 13 "
       "} }",
       "p.jyp|PreviewTables.cfg: A:New:Year: \"67535\" is not an integer from -32768 to 32767",
       [](H h) { return h.GetPreviewTables()[0]->GetNew()->year == 0; }},
      {"PreviewTables.cfg",
       "A = { Class = cPreviewTableInfo ContextID = 5 New = { Class = cDate Year = 2020 Month = 265 Day = 13 "
       "} }",
       "p.jyp|PreviewTables.cfg: A:New:Month: \"265\" is not an integer from -128 to 127",
       [](H h) { return h.GetPreviewTables()[0]->GetNew()->month == 0; }},
      {"PreviewTables.cfg",
       "A = { Class = cPreviewTableInfo ContextID = 5 New = { Class = cDate Year = 2020 Month = 9 Day = -129 "
       "} }",
       "p.jyp|PreviewTables.cfg: A:New:Day: \"-129\" is not an integer from -128 to 127",
       [](H h) { return h.GetPreviewTables()[0]->GetNew()->day == 0; }},
      {"Config.cfg", "ServerPort = 65627",
       "p.jyp|Config.cfg: ServerPort: \"65627\" is not a whole number from 0 to 65535; the setting is left "
       "out",
       [](H h) { return h.GetServerPort() == 0; }},
      {"Config.cfg", "ServerPort = -1",
       "p.jyp|Config.cfg: ServerPort: \"-1\" is not a whole number from 0 to 65535",
       [](H h) { return h.GetServerPort() == 0; }},
      {"Config.cfg", "RegServerIP = \"127.0.0.1:65627\"",
       "p.jyp|Config.cfg: RegServerIP: port 65627 is outside 1..65535; the setting is left out",
       [](H h) { return h.GetRegServerIP().length == 0; }},
      {"Config.cfg", "RegServerIP = \"player:secret@host:4294967387\"",
       "p.jyp|Config.cfg: RegServerIP: port 4294967387 is outside 1..65535",
       [](H h) { return h.GetRegServerIP().length == 0; }},
      {"Config.cfg", "RegServerIP = \"host:0\"", "p.jyp|Config.cfg: RegServerIP: port 0 is outside 1..65535",
       [](H h) { return h.GetRegServerIP().length == 0; }},
      {"Config.cfg", "RegServerIP = \"player:secret@host\"",
       "p.jyp|Config.cfg: RegServerIP: its port is not a number from 1 to 65535",
       [](H h) { return h.GetRegServerIP().length == 0; }},
  };
  // Each case starts from an empty store, cleared warnings, a fresh log capture and a new handler,
  // so exactly its own warning is counted.
  for (const Case& c : cases) {
    files_.files.clear();
    package("1");
    put(std::string("p.jyp|") + c.file, std::string(c.text) + "\n");
    forgetDataWarnings();
    JyTest::LogCapture data(log_data);
    VODHandler handler;
    ASSERT_TRUE(handler.CreateFromFS("p.jyp|", false)) << c.text;
    // For table cases, the entry itself still loads with its context id 5: only the bad field is
    // dropped.
    if (std::string(c.file) != "Config.cfg") {
      ASSERT_EQ(handler.GetPreviewTables().count, 1) << c.text;
      EXPECT_EQ(handler.GetPreviewTables()[0]->contextId, 5) << c.text;
    }
    EXPECT_TRUE(c.kept(handler)) << c.text;
    ASSERT_EQ(data.messages.size(), 1u) << c.text;
    EXPECT_NE(data.messages[0].find(c.warning), std::string::npos) << data.messages[0];
    // The "secret" password inside the address never reaches the log.
    EXPECT_EQ(data.messages[0].find("secret"), std::string::npos) << data.messages[0];
  }
  // The ends of each range still read.
  files_.files.clear();
  package("1");
  put("p.jyp|PreviewTables.cfg",
      "A = { Class = cPreviewTableInfo SkinOfTable = -128 New = { Class = cDate Year = 32767 Month = 12 Day "
      "= 127 } "
      "}\n");
  put("p.jyp|Config.cfg", "ServerPort = 65535\nRegServerIP = \"[::1]:65535\"\n");
  forgetDataWarnings();
  JyTest::LogCapture data(log_data);
  VODHandler handler;
  ASSERT_TRUE(handler.CreateFromFS("p.jyp|", false));
  ASSERT_EQ(handler.GetPreviewTables().count, 1);
  EXPECT_EQ(handler.GetPreviewTables()[0]->skinOfTable, -128);
  EXPECT_EQ(handler.GetPreviewTables()[0]->GetNew()->year, 32767);
  EXPECT_EQ(handler.GetPreviewTables()[0]->GetNew()->day, 127);
  EXPECT_EQ(handler.GetServerPort(), 65535);
  EXPECT_EQ(str(handler.GetRegServerIP()), "[::1]:65535");
  // The streamed message is only evaluated when the expectation fails, so it is only read when a
  // message exists.
  EXPECT_TRUE(data.messages.empty()) << data.messages[0];
}

// The server settings are checked where they come from: the game
// configuration's once as it loads, under its own name, falling back to none
// (port 0, no address); the catalogue's only when it holds the key, which
// otherwise keeps what the configuration gave. No warning shows an address.
TEST_F(CatalogueTest, ServerSettingsAreCheckedWhereTheyComeFrom) {
  // Expected warnings are prefixed with the file they come from: the game configuration or the
  // shipped catalogue.
  const std::string game = "game_cfg.jyp|Config.cfg: ";
  const std::string catalogue = "VODData.jyp|Config.cfg: ";
  const auto port = [](const std::string& file, const char* value) {
    return file + "ServerPort: \"" + value +
           "\" is not a whole number from 0 to 65535; the setting is left out";
  };
  const auto address = [](const std::string& file, const char* why) {
    return file + "RegServerIP: " + why + "; the setting is left out";
  };
  // gameIn and catalogueIn are valid; catalogueOut has a 70000 port in both keys and a password in
  // the address.
  const char* const gameIn = "ServerPort = 4242 RegServerIP = \"game:7000\"";
  const char* const catalogueIn = "ServerPort = 77\nRegServerIP = \"cat:7001\"\n";
  const char* const catalogueOut = "ServerPort = 70000\nRegServerIP = \"player:secret@cat:70000\"\n";
  struct Case {
    const char* game;
    const char* catalogue;
    std::int32_t port;
    const char* address;
    std::vector<std::string> warnings;
  };
  // The fields are game text, catalogue text, expected port, expected address and the exact
  // warnings in order. Example: for the third case the catalogue's two bad keys are refused, so
  // the game's 4242 and "game:7000" remain.
  const Case cases[] = {
      {gameIn, "", 4242, "game:7000", {}},
      {gameIn, catalogueIn, 77, "cat:7001", {}},
      {gameIn,
       catalogueOut,
       4242,
       "game:7000",
       {port(catalogue, "70000"), address(catalogue, "port 70000 is outside 1..65535")}},
      // A catalogue without the keys once read a key it did not have.
      {"ServerPort = 70000 RegServerIP = \"player:secret@game:70000\"",
       "",
       0,
       "",
       {port(game, "70000"), address(game, "port 70000 is outside 1..65535")}},
      {"ServerPort = -1 RegServerIP = \"game:65536\"",
       catalogueIn,
       77,
       "cat:7001",
       {port(game, "-1"), address(game, "port 65536 is outside 1..65535")}},
      {"ServerPort = 65536 RegServerIP = \"player:secret@game\"",
       catalogueOut,
       0,
       "",
       {port(game, "65536"), address(game, "its port is not a number from 1 to 65535"),
        port(catalogue, "70000"), address(catalogue, "port 70000 is outside 1..65535")}},
      // Each key on its own.
      {"ServerPort = 70000 RegServerIP = \"game:7000\"",
       "RegServerIP = \"cat:7001\"\n",
       0,
       "cat:7001",
       {port(game, "70000")}},
      {"ServerPort = 4242 RegServerIP = \"game:0\"",
       "ServerPort = 77\n",
       77,
       "",
       {address(game, "port 0 is outside 1..65535")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.game) + " | " + c.catalogue);
    files_.files.clear();
    // The game configuration's settings sit inside a Config block.
    put("game_cfg.jyp|Config.cfg", std::string("Config = { ") + c.game + " }\n");
    put("VODData.jyp|version.txt", "1");
    put("VODData.jyp|Config.cfg", c.catalogue);
    forgetDataWarnings();
    JyTest::LogCapture data(log_data);
    // The game configuration loads first, so its warnings come before the catalogue's in each
    // expected list.
    gGameConfig.Init();
    VODHandler handler;
    // No file exists at the cache path here, so only the shipped VODData.jyp is loaded.
    handler.SetCachedPackagePath("cache/VODData.jyp");
    handler.Init();
    ASSERT_EQ(handler.GetVersion(), 1);
    EXPECT_EQ(handler.GetServerPort(), c.port);
    EXPECT_EQ(str(handler.GetRegServerIP()), c.address);
    // The whole vector is compared, so count and order of warnings matter, not just presence.
    EXPECT_EQ(data.messages, c.warnings);
    for (const std::string& message : data.messages)
      EXPECT_EQ(message.find("secret"), std::string::npos) << message;
  }
}

// Both packages are at version 4; the cached one loads second and its table, id 2, replaces the
// shipped one's.
TEST_F(CatalogueTest, ACachedPackageOfTheSameVersionLoadsAfterTheShippedOne) {
  put("VODData.jyp|version.txt", "4");
  put("VODData.jyp|PreviewTables.cfg", "A = { Class = cPreviewTableInfo ContextID = 1 }\n");
  put("cache/VODData.jyp|version.txt", "4");
  put("cache/VODData.jyp|PreviewTables.cfg", "A = { Class = cPreviewTableInfo ContextID = 2 }\n");
  VODHandler handler;
  handler.SetCachedPackagePath("cache/VODData.jyp");
  handler.Init();
  EXPECT_EQ(handler.GetLoadCount(), 2);
  ASSERT_EQ(handler.GetPreviewTables().count, 1);
  EXPECT_EQ(handler.GetPreviewTables()[0]->contextId, 2);
}

TEST_F(CatalogueTest, AHugeOrEmptyCachedPackageIsRefusedAndTheShippedOneServes) {
  ContentTest::TempFolder folder;
  Jy::FileSystem_General disk;
  Jy::fileSystem = &disk;
  std::vector<JypTool::Entry> entries(2);
  entries[0].name = "version.txt";
  entries[0].data = {'3'};
  entries[1].name = "PreviewTables.cfg";
  const std::string cfg = "A = { Class = cPreviewTableInfo ContextID = 5 }\n";
  entries[1].data.assign(cfg.begin(), cfg.end());
  std::string error;
  const std::string shipped = folder.file("VODData.jyp");
  ASSERT_TRUE(JypTool::writeJypFile(shipped, entries, JypTool::Options(), error)) << error;
  const std::string cached = folder.file("cached.jyp");
  folder.write("cached.jyp", "");
  // One byte over kMaxPackageBytes; resize_file makes the file that large without writing data.
  std::filesystem::resize_file(cached, static_cast<std::uintmax_t>(VODHandler::kMaxPackageBytes + 1));

  VODHandler handler;
  EXPECT_TRUE(handler.LoadFromFile(Jy::PureString(shipped.c_str()), false));
  EXPECT_FALSE(handler.LoadFromFile(Jy::PureString(cached.c_str()), true)) << "larger than the bound";
  // Truncates the same file back to zero bytes.
  folder.write("cached.jyp", "");
  EXPECT_FALSE(handler.LoadFromFile(Jy::PureString(cached.c_str()), true)) << "empty";
  EXPECT_FALSE(handler.LoadFromFile(Jy::PureString(folder.file("missing.jyp").c_str()), true));
  // The shipped version 3 and its table survive all three refused loads.
  EXPECT_EQ(handler.GetVersion(), 3);
  ASSERT_EQ(handler.GetPreviewTables().count, 1);
  EXPECT_EQ(handler.GetPreviewTables()[0]->contextId, 5);

  // The same package from memory, as the update hands it over.
  std::vector<std::uint8_t> bytes;
  // Same entries at version 8, written to memory instead of disk.
  entries[0].data = {'8'};
  ASSERT_TRUE(JypTool::writeJyp(entries, JypTool::Options(), bytes, error)) << error;
  // A null buffer of length zero is refused.
  EXPECT_FALSE(handler.CreateFromBuffer(nullptr, 0));
  EXPECT_TRUE(handler.CreateFromBuffer(bytes.data(), static_cast<std::int32_t>(bytes.size())));
  EXPECT_EQ(handler.GetVersion(), 8);
  ASSERT_EQ(handler.GetPreviewTables().count, 1);
  Jy::fileSystem = &files_;
}

TEST_F(CatalogueTest, TournamentsOfATableAreOnBetweenTheirDays) {
  VODHandler handler;
  // Builds a tournament for a table from day fromDay to day toDay of 2020-09; the int8 casts match
  // the date's day field.
  const auto tournament = [](std::int32_t table, std::int16_t fromDay, std::int16_t toDay) {
    auto* t = new cTournamentInfo();
    t->tableContextId = table;
    t->SetFrom(new cDate());
    t->SetTo(new cDate());
    t->from->year = t->to->year = 2020;
    t->from->month = t->to->month = 9;
    t->from->day = static_cast<std::int8_t>(fromDay);
    t->to->day = static_cast<std::int8_t>(toDay);
    return t;
  };
  handler.AddTournament(tournament(4, 1, 12));
  cTournamentInfo* on = tournament(4, 13, 13);
  handler.AddTournament(on);
  // The virtual clock is on the 13th: the first tournament ended on the 12th, the second runs on
  // the 13th only.
  EXPECT_EQ(handler.GetTournamentOfTable(4), on);
  EXPECT_EQ(handler.GetTournamentOfTable(5), nullptr);
  clock_.advanceSeconds(86400.0);
  // On the 14th neither tournament is running.
  EXPECT_EQ(handler.GetTournamentOfTable(4), nullptr);
}

TEST_F(CatalogueTest, ConsentHandlersAreBuiltOnlyFromTheirOwnClasses) {
  // A and D are analytics handlers, B the base class, C a preview table entry that is not a
  // consent handler.
  put("GDPR.cfg",
      "A = { Class = cGDPRAnalyticsHandler }\nB = { Class = cGDPRHandlerBase }\n"
      "C = { Class = cPreviewTableInfo ContextID = 3 }\nD = { Class = cGDPRAnalyticsHandler }\n");
  cZiDezozudGDPRHandler& consent = *cZiDezozudGDPRHandler::Get();
  consent.LoadFrom("GDPR.cfg", nullptr);
  // Three handlers: C is refused, the others keep their order.
  ASSERT_EQ(consent.GetHandlerCount(), 3) << "the catalogue entry is refused";
  const auto classOf = [&consent](std::int32_t index) -> const cClassRTIBase* {
    const cGDPRHandlerBase* handler = consent.GetHandler(index);
    return handler != nullptr ? handler->GetClass() : nullptr;
  };
  EXPECT_EQ(classOf(0), &cGDPRAnalyticsHandler::s_ClassRTI);
  EXPECT_EQ(classOf(1), &cGDPRHandlerBase::s_ClassRTI);
  EXPECT_EQ(classOf(2), &cGDPRAnalyticsHandler::s_ClassRTI);
  // This platform has no advertising or vendor identifier: nothing is added.
  Jy::String url = "https://page?x=1";
  consent.ProvideInfoForURL(url);
  EXPECT_EQ(str(url), "https://page?x=1");

  // A file with a syntax error, or none, keeps the list.
  put("GDPR.cfg", "A = { Class = cGDPRAnalyticsHandler \n");
  consent.LoadFrom("GDPR.cfg", nullptr);
  EXPECT_EQ(consent.GetHandlerCount(), 3);
  consent.LoadFrom("missing.cfg", nullptr);
  EXPECT_EQ(consent.GetHandlerCount(), 3);

  // A catalogue package hands its files over: consent and football.
  package("1");
  put("p.jyp|GDPR.cfg", "Only = { Class = cGDPRHandlerBase }\n");
  put("p.jyp|Football.cfg", "Teams = [ { ContextID = 4 TeamID = 2 CountryID = 1 Name = \"T\" } ]\n");
  VODHandler handler;
  ASSERT_TRUE(handler.CreateFromFS("p.jyp|", false));
  EXPECT_EQ(consent.GetHandlerCount(), 1);
  ASSERT_EQ(gGameConfig.footballMetaGame.teams.count, 1);
  EXPECT_EQ(gGameConfig.footballMetaGame.teams[0].teamId, 2);
}

TEST_F(CatalogueTest, ThePackageTheBuildWritesLoadsWithEveryKindOfEntry) {
  CatalogueTool::Options options;
  options.version = 12;
  std::vector<std::uint8_t> bytes;
  std::string error;
  // The build tool's entries are packed into a jyp in memory and loaded from that buffer, as an
  // update would be.
  ASSERT_TRUE(JypTool::writeJyp(CatalogueTool::catalogueEntries(options), JypTool::Options(), bytes, error))
      << error;
  VODHandler handler;
  ASSERT_TRUE(handler.CreateFromBuffer(bytes.data(), static_cast<std::int32_t>(bytes.size())));
  EXPECT_EQ(handler.GetVersion(), 12);
  const auto& entries = handler.GetPreviewTables();
  // Five entries: the demo table, a group, a coming-soon table, one with a CRC and one not
  // announced.
  ASSERT_EQ(entries.count, 5);
  // The package's files go with the buffer: its icons keep their pixels.
  ASSERT_NE(entries[0]->icon.texture(), nullptr);
  EXPECT_TRUE(entries[0]->icon.texture()->keepPixels);
  EXPECT_EQ(entries[0]->contextId, options.demoContextId);
  EXPECT_TRUE(entries[1]->isGroup);
  // A group in category 1: 1 << 24 = 16777216.
  EXPECT_EQ(entries[1]->contextId, 1 << 24);
  EXPECT_TRUE(entries[2]->comingSoon);
  EXPECT_EQ(entries[3]->crc, 0x1234ABCDu);
  EXPECT_FALSE(entries[4]->announced);
  for (const cPreviewTableInfo* entry : entries)
    EXPECT_NE(entry->icon.texture(), nullptr) << entry->contextId;
  EXPECT_NE(entries[3]->iconUnlocked.texture(), nullptr);
  ASSERT_EQ(handler.GetDLCServers().count, 1);
  EXPECT_EQ(str(handler.GetEula().privacyPolicyLink), "https://localhost/privacy");
  EXPECT_EQ(str(handler.GetRegServerIP()), "localhost:7000");
  // Above the version a fresh profile counts as accepted: a new player is
  // asked for the legal terms.
  EXPECT_EQ(handler.GetPPVersion(), 2);
  EXPECT_EQ(cZiDezozudGDPRHandler::Get()->GetHandlerCount(), 1);
  EXPECT_EQ(gGameConfig.footballMetaGame.teams.count, 1);
  EXPECT_EQ(gGameConfig.footballMetaGame.countries.count, 2);
}

// The personal-data page the catalogues name (the built-in one and the
// server's) takes the language, the player's token and the two fixed words
// in its query: the address a log shows, before the query, holds none.
TEST_F(CatalogueTest, ThePersonalDataPageCarriesThePlayersTokenInItsQuery) {
  std::vector<std::uint8_t> written;
  std::string error;
  ASSERT_TRUE(JypTool::writeJyp(CatalogueTool::catalogueEntries(CatalogueTool::Options()), JypTool::Options(),
                                written, error))
      << error;
  std::vector<std::uint8_t> server;
  // The package the server publishes is read from the downloads folder given at build time and
  // checked the same way as the built one.
  ASSERT_TRUE(ToolFiles::readFile(PINBALL_SERVER_DOWNLOADS "/VODData.jyp", server));
  for (const std::vector<std::uint8_t>* bytes : {&written, &server}) {
    SCOPED_TRACE(bytes == &written ? "built in" : "the server's");
    VODHandler handler;
    ASSERT_TRUE(handler.CreateFromBuffer(bytes->data(), static_cast<std::int32_t>(bytes->size())));
    Jy::String address;
    // Arguments are the catalogue's page, language, token and an extra query part. The expected
    // result percent-encodes the token's "/", "+" and "=" as %2F, %2B and %3D, adds the fixed
    // environment and flow words and then appends the extra part as given.
    ASSERT_TRUE(ManageDataAddress::Build(handler.GetManageDataURL(), Jy::PureString("eng"),
                                         Jy::PureString("t0k/en+="), Jy::PureString("&IDFV=d1"), address));
    EXPECT_EQ(
        str(address),
        "https://localhost/privacy/manage?language=eng&token=t0k%2Fen%2B%3D&environment=production&flow=old"
        "&IDFV=d1");
  }
}

TEST_F(CatalogueTest, ThePolicyVersionIsTheOneAsked) {
  // Each pass resets the consent handler and game configuration because loading from a buffer
  // writes into both.
  for (const std::int32_t version : {1, 2, 7}) {
    SCOPED_TRACE(version);
    CatalogueTool::Options options;
    options.ppVersion = version;
    std::vector<std::uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(JypTool::writeJyp(CatalogueTool::catalogueEntries(options), JypTool::Options(), bytes, error))
        << error;
    VODHandler handler;
    ASSERT_TRUE(handler.CreateFromBuffer(bytes.data(), static_cast<std::int32_t>(bytes.size())));
    EXPECT_EQ(handler.GetPPVersion(), version);
    cZiDezozudGDPRHandler::Get()->Clear();
    gGameConfig.ResetToDefault();
  }
}

// What pinball-server's downloads serve: the catalogue at its version, with
// the second table's size and update version, and both tables' boards on
// the game server (below -1) in every category; the game configuration
// holds each table's trophy group with its picture.
TEST_F(CatalogueTest, TheServersCatalogueOffersTheSecondTableAndBothTablesBoardsAreTheServers) {
  const ContentTest::TempFolder folder;
  CatalogueTool::Options options;
  options.version = 5;
  options.secondTableSize = 3;
  options.secondTableUpdateTo = 2;
  std::string error;
  // Writes VODData.jyp and a VODData.version file holding the version and a line end, here "5\n".
  ASSERT_TRUE(CatalogueTool::writeServerCatalogue(folder.path, options, error)) << error;
  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(ToolFiles::readFile(folder.path + "/VODData.jyp", bytes));
  std::vector<std::uint8_t> version;
  ASSERT_TRUE(ToolFiles::readFile(folder.path + "/VODData.version", version));
  EXPECT_EQ(std::string(version.begin(), version.end()), "5\n");
  VODHandler handler;
  ASSERT_TRUE(handler.CreateFromBuffer(bytes.data(), static_cast<std::int32_t>(bytes.size())));
  EXPECT_EQ(handler.GetVersion(), 5);
  const cPreviewTableInfo* demo = nullptr;
  const cPreviewTableInfo* second = nullptr;
  // The demo table is id 90 and the second table id 92 in the written catalogue.
  for (const cPreviewTableInfo* entry : handler.GetPreviewTables()) {
    if (entry->contextId == 90) demo = entry;
    if (entry->contextId == 92) second = entry;
  }
  ASSERT_NE(demo, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(str(second->packageName), "NightShift");
  EXPECT_EQ(second->downloadSize, 3);
  EXPECT_EQ(second->updateToVersion, 2);
  // In the demo table's group: the group's screen offers it beside the
  // demo table, and the collection's top level is unchanged.
  EXPECT_EQ(second->groupId, demo->groupId);
  EXPECT_EQ(second->groupId, 1);
  for (const cPreviewTableInfo* entry : {demo, second}) {
    SCOPED_TRACE(entry->contextId);
    // All four boards of each table must be below -1 and differ from one another.
    const std::int32_t boards[] = {entry->allTimeLBID, entry->weeklyLBID, entry->multiLBID, entry->extraLBID};
    std::set<std::int32_t> distinct;
    for (const std::int32_t board : boards) {
      EXPECT_LT(board, -1) << "a board of the game server";
      distinct.insert(board);
    }
    EXPECT_EQ(distinct.size(), 4u);
  }
  EXPECT_EQ(demo->allTimeLBID, -9000);
  EXPECT_EQ(second->allTimeLBID, -9200);

  // Each trophy group's picture is in the package it names.
  std::string trophies;
  std::set<std::string> names;
  // Collects every file name of the game configuration package, and the trophy list text.
  for (const JypTool::Entry& entry : CatalogueTool::gameConfigEntries(options)) {
    names.insert(entry.name);
    if (entry.name == "SocialTrophyList.cfg") trophies.assign(entry.data.begin(), entry.data.end());
  }
  for (const char* group : {"ID = 90\n", "ID = 92\n"})
    EXPECT_NE(trophies.find(group), std::string::npos) << group;
  const std::string prefix = "TextureName = \"game_cfg.jyp|";
  int pictures = 0;
  // Finds each TextureName value after the package prefix and checks it names a file in the
  // package; starting the next search at at + 1 moves past the match.
  for (std::size_t at = trophies.find(prefix); at != std::string::npos; at = trophies.find(prefix, at + 1)) {
    const std::size_t from = at + prefix.size();
    EXPECT_EQ(names.count(trophies.substr(from, trophies.find('"', from) - from)), 1u);
    ++pictures;
  }
  EXPECT_EQ(pictures, 2);
  // So is each trophy's own: a name without its package is never found.
  const std::string own = " Texture = \"";
  int trophyPictures = 0;
  for (std::size_t at = trophies.find(own); at != std::string::npos; at = trophies.find(own, at + 1)) {
    const std::size_t from = at + own.size();
    const std::string name = trophies.substr(from, trophies.find('"', from) - from);
    ASSERT_EQ(name.rfind("game_cfg.jyp|", 0), 0u) << name;
    // 13 is the length of "game_cfg.jyp|", so the rest is the file name inside the package.
    EXPECT_EQ(names.count(name.substr(13)), 1u) << name;
    ++trophyPictures;
  }
  EXPECT_EQ(trophyPictures, 2);
}

}  // namespace
