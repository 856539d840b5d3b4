/*
 * Tests how table.cfg text is parsed into TableInfo records and how folder scans fill fsTableInfo.
 * The parse and parseIn helpers feed text straight to parseTableCfg to check defaults, each key,
 * line rules, value ranges and the warnings a bad value logs. The TableScan fixture points the
 * fake platform services' library and caches at temporary folders and writes table folders and
 * packages into them. It then runs processDir, readTableInfo, or the refresh and enumeration
 * calls, and reads the global list. The lists and the remembered warnings are reset around each
 * test so that runs stay apart.
 */
#include "content/TableInfo.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "jy/io/FileSystem_General.h"
#include "jy/render/BitmapRepository.h"
#include "shell/AppLog.h"
#include "shell/DataWarnings.h"
#include "shell/StringTable.h"
#include "tests/content/ContentTestSupport.h"
#include "tests/support/FakePlatformServices.h"
#include "tests/support/LogCapture.h"
#include "tools/demotable/DemoTable.h"
#include "tools/jyp/JypWriter.h"
#include "tools/jyt/JytWriter.h"

namespace {

using ContentTest::str;
using ContentTest::TempFolder;

TableInfo parse(const std::string& text) {
  TableInfo record;
  // The length is passed along with the data, so the text is parsed exactly as given.
  record.parseTableCfg(Jy::PureString(text.data(), static_cast<std::int32_t>(text.size())));
  return record;
}

TEST(TableCfg, AFileWithOnlyTheContextIdHasTheFileDefaults) {
  const TableInfo record = parse("contextId=5\n");
  // Every other field keeps the default of a file that leaves it out: shortName "TABLE",
  // appVersion 1, white skin colours, and ids of -1.
  EXPECT_EQ(record.contextId, 5);
  EXPECT_EQ(str(record.shortName), "TABLE");
  EXPECT_EQ(record.version, 0);
  EXPECT_EQ(record.appVersion, 1);
  EXPECT_EQ(record.vornixVersion, 1u);
  EXPECT_EQ(str(record.name), "");
  EXPECT_EQ(str(record.packName), "");
  EXPECT_EQ(str(record.description), "");
  EXPECT_FLOAT_EQ(record.skinColor2[0], 1.0f);
  EXPECT_EQ(record.plungerCount, 0);
  EXPECT_EQ(record.hideForMirror.count, 0);
  EXPECT_FALSE(record.baseTable);
  EXPECT_EQ(record.skinOfTable, -1);
  EXPECT_EQ(record.groupId, -1);
}

TEST(TableCfg, KeysSetTheirFields) {
  // contextId accepts hex, so 0x1F gives 31. PITid fills pltId, and the unknown key is skipped
  // without effect.
  const TableInfo record = parse(
      "name=Pirate Cove\nshortName=PC\npackName=Pack One\ncontextId=0x1F\nPITid=77\ngroupId=3\n"
      "guiIndex=12\nguiCategory=2\nleaderboardId_allTime=1001\nleaderboardId_3min=1002\n"
      "appVersion=60\nversion=4\nvornixVersion=3\ndebugVersion=9\ngfxVersion=2\nbaseTable=1\n"
      "leaderboardId_weekly=5\nunknownKey=1\n");
  EXPECT_EQ(str(record.name), "Pirate Cove");
  EXPECT_EQ(str(record.shortName), "PC");
  EXPECT_EQ(str(record.packName), "Pack One");
  EXPECT_EQ(record.contextId, 31);
  EXPECT_EQ(record.pltId, 77);
  EXPECT_EQ(record.groupId, 3);
  EXPECT_EQ(record.guiIndex, 12);
  EXPECT_EQ(record.guiCategory, 2);
  EXPECT_EQ(record.leaderboardIdAllTime, 1001);
  EXPECT_EQ(record.leaderboardId3Min, 1002);
  EXPECT_EQ(record.appVersion, 60);
  EXPECT_EQ(record.version, 4);
  EXPECT_EQ(record.vornixVersion, 3u);
  EXPECT_EQ(record.debugVersion, 9u);
  EXPECT_EQ(record.gfxVersion, 2u);
  EXPECT_TRUE(record.baseTable);
}

TEST(TableCfg, LineRules) {
  struct Case {
    const char* text;
    const char* name;
    std::int32_t contextId;
  };
  const Case cases[] = {
      // Carriage returns go wherever they stand.
      {"name=Abc\r\ncontextId=4\r\n", "Abc", 4},
      {"name=A\rb\rc\n", "Abc", -1},
      // A byte-order mark at the start of a line goes.
      {"\xEF\xBB\xBFname=Bom\n", "Bom", -1},
      // No blanks are trimmed; a key must start the line.
      {" name=X\nname= Y \n", " Y ", -1},
      // Lines shorter than 5 bytes are skipped.
      {"name\nab\n\n\ncontextId=7", "", 7},
      // A number that is not wholly a number leaves the default.
      {"contextId=12abc\n", "", -1},
      {"contextId=\n", "", -1},
      // The last line needs no line feed; a later line wins.
      {"contextId=1\ncontextId=2", "", 2},
  };
  // Each case is parsed on its own, and only name and contextId are compared.
  for (const Case& c : cases) {
    const TableInfo record = parse(c.text);
    EXPECT_EQ(str(record.name), c.name) << c.text;
    EXPECT_EQ(record.contextId, c.contextId) << c.text;
  }
}

TEST(TableCfg, LongLinesKeepTheirFirstBytesAndTheNextLineStillCounts) {
  const std::string longName(3000, 'n');
  // A 3000-byte name line is cut at kMaxLineBytes. "name=" takes 5 of those bytes, so the name
  // keeps kMaxLineBytes - 5 of them, and the cut does not swallow the next line.
  const TableInfo record = parse("name=" + longName + "\ncontextId=8\n");
  EXPECT_EQ(record.name.length, TableInfo::kMaxLineBytes - 5);
  EXPECT_EQ(record.contextId, 8);
}

// The base table's id is one signed byte: a wider number is refused, not
// taken as the table of its low byte.
TEST(TableCfg, SkinOfTableIsOneSignedByteAndNamesDefaultToTheName) {
  // 300, 346 and 255 lie outside -128 to 127, and x7 is no number, so each leaves the default -1;
  // -1 itself is in range.
  const std::pair<const char*, std::int8_t> cases[] = {
      {"skinOfTable=300", -1},    {"skinOfTable=346", -1}, {"skinOfTable=5", 5},    {"skinOfTable=127", 127},
      {"skinOfTable=-128", -128}, {"skinOfTable=-1", -1},  {"skinOfTable=255", -1}, {"skinOfTable=x7", -1}};
  for (const auto& [line, expected] : cases) EXPECT_EQ(parse(line).skinOfTable, expected) << line;
  const TableInfo named = parse("name=Only\n");
  // With no packName line, packName takes the name.
  EXPECT_EQ(str(named.packName), "Only");
}

// A value that is not of its key's kind is left out with a warning that
// names the file and the field, and shows the value on one line.
TEST(TableCfg, AValueNotOfItsKindIsLeftOutWithAWarningNamingFileAndField) {
  struct Case {
    const char* line;
    const char* warning;
  };
  const Case cases[] = {
      {"contextId=abc", "t/meta/table.cfg: contextId: \"abc\" is not a whole number"},
      {"version=", "t/meta/table.cfg: version: \"\" is not a whole number"},
      {"vornixVersion=1.5", "t/meta/table.cfg: vornixVersion: \"1.5\" is not a whole number of 0 or more"},
      {"skinColor1=red", "t/meta/table.cfg: skinColor1: \"red\" is not a value of its kind"},
      {"highScore=ABC", "t/meta/table.cfg: highScore: \"ABC\" is not initials, \":\" and a whole number"},
      {"plunger=left:1:2", "t/meta/table.cfg: plunger: \"left:1:2\" is not a name and four finite numbers"},
      {"systemachievement15=7", "t/meta/table.cfg: systemachievement15: \"7\" is not a slot 00 to 14"},
      {"appVersion=1\x1b[2J", "t/meta/table.cfg: appVersion: \"1?[2J\" is not a whole number"},
      // Beyond the field's range: refused, never wrapped to its low bits.
      {"contextId=4294967387",
       "t/meta/table.cfg: contextId: \"4294967387\" is not a whole number from -2147483648 to 2147483647"},
      {"appVersion=99999999999999999999999",
       "t/meta/table.cfg: appVersion: \"99999999999999999999999\" is not a whole number from"},
      {"version=2147483648", "t/meta/table.cfg: version: \"2147483648\" is not a whole number from"},
      {"vornixVersion=4294967296",
       "t/meta/table.cfg: vornixVersion: \"4294967296\" is not a whole number of 0 or more, up to "
       "4294967295"},
      {"vornixVersion=-1", "t/meta/table.cfg: vornixVersion: \"-1\" is not a whole number of 0 or more"},
      {"skinColor1=0x1FFFFFFFF", "t/meta/table.cfg: skinColor1: \"0x1FFFFFFFF\" is not a value of its kind"},
      {"highScore=ABC:99999999999999999999",
       "t/meta/table.cfg: highScore: \"ABC:99999999999999999999\" is not"},
      {"skinOfTable=346", "t/meta/table.cfg: skinOfTable: \"346\" is not a whole number from -128 to 127"},
      {"skinOfTable=-129", "t/meta/table.cfg: skinOfTable: \"-129\" is not a whole number from -128 to 127"},
      {"skinOfTable=0x100",
       "t/meta/table.cfg: skinOfTable: \"0x100\" is not a whole number from -128 to 127"},
      {"skinOfTable=4294967387", "t/meta/table.cfg: skinOfTable: \"4294967387\" is not a whole number from"},
      {"baseTable=4294967296",
       "t/meta/table.cfg: baseTable: \"4294967296\" is not a whole number of 0 or more"},
      // A placement that is not finite is not a number of its kind.
      {"plunger=left:nan:0.25:0.5:0.75",
       "t/meta/table.cfg: plunger: \"left:nan:0.25:0.5:0.75\" is not a name and "
       "four finite numbers"},
      {"plunger=left:0.8:inf:0.5:0.75", "t/meta/table.cfg: plunger: \"left:0.8:inf:0.5:0.75\" is not a name"},
      {"plunger=left:0.8:0.25:-INFINITY:0.75",
       "t/meta/table.cfg: plunger: \"left:0.8:0.25:-INFINITY:0.75\" is not"},
      {"plunger=left:0.8:0.25:0.5:1e999", "t/meta/table.cfg: plunger: \"left:0.8:0.25:0.5:1e999\" is not"},
  };
  for (const Case& c : cases) {
    // Each case as a run of its own: a file says only so many of its faults.
    forgetDataWarnings();
    JyTest::LogCapture log(log_data);
    TableInfo record;
    // contextId=4 comes first, so each case can show that a bad second line leaves the good field
    // standing and every other field at its default.
    const std::string text = std::string("contextId=4\n") + c.line + "\n";
    record.parseTableCfg(Jy::PureString(text.c_str()), Jy::PureString("t/meta/table.cfg"));
    EXPECT_EQ(record.contextId, 4) << c.line;
    EXPECT_EQ(record.version, 0) << c.line;
    EXPECT_EQ(record.appVersion, 1) << c.line;
    // A refused value adds neither a high score nor a plunger.
    EXPECT_EQ(record.defaultHighScoreCount + record.plungerCount, 0) << c.line;
    EXPECT_EQ(record.skinOfTable, -1) << c.line;
    EXPECT_FALSE(record.baseTable) << c.line;
    // Each bad line must give exactly one warning, and the warning must start with the expected
    // text (find returns 0), because some cases give only its beginning.
    ASSERT_EQ(log.messages.size(), 1u) << c.line;
    EXPECT_EQ(log.messages[0].find(c.warning), 0u) << log.messages[0];
  }
  // Good lines and lines of keys this reader does not know say nothing.
  JyTest::LogCapture log(log_data);
  // AB:10 is accepted as a high score with two initials.
  parse("contextId=4\nversion=7\nsomeFutureKey=x\nhighScore=AB:10\n");
  EXPECT_TRUE(log.messages.empty()) << log.messages[0];
}

class TableScan : public ::testing::Test {
 protected:
  void SetUp() override {
    // Library and caches point at temporary folders of their own, so scans that look there find
    // only what a test writes.
    services_.library = library_.path;
    services_.caches = caches_.path;
    // The table list and the warning memory are cleared before and after each test.
    initializeTableInfo();
    forgetDataWarnings();
  }
  void TearDown() override {
    initializeTableInfo();
    forgetDataWarnings();
  }

  // The fake services whose library and caches paths SetUp fills in.
  AppTest::FakePlatformServices services_;
  // The folder most tests hand to processDir directly.
  TempFolder data_;
  TempFolder library_;
  TempFolder caches_;
};

// The disk, listing every folder in the reverse of the order it gives.
class ReversedListing : public Jy::FileSystem_General {
 public:
  // Reverses only the names this call appended, from before to the end, and leaves names already
  // in the list in place; the result code is passed through unchanged.
  std::int32_t getFileList(Jy::PureString name, Jy::DynamicArray<Jy::String>& list,
                           std::int32_t depth) override {
    const std::int32_t before = list.count;
    const std::int32_t result = FileSystem_General::getFileList(name, list, depth);
    std::reverse(list.items + before, list.items + list.count);
    return result;
  }
};

TEST_F(TableScan, FoldersAreReadInNameOrderWhateverTheListingsOrder) {
  // The three folders are written out of name order. Each pass, plain and reversed, must end with
  // ids 1, 2 and 3.
  data_.write("b_second/meta/table.cfg", "name=Second\ncontextId=2\n");
  data_.write("a_first/meta/table.cfg", "name=First\ncontextId=1\n");
  data_.write("c_third/meta/table.cfg", "name=Third\ncontextId=3\n");
  for (const bool reversed : {false, true}) {
    // Each pass starts from an empty list.
    initializeTableInfo();
    ReversedListing reversing;
    Jy::FileSystem_General plain;
    processDir(Jy::PureString(data_.path.c_str()),
               reversed ? static_cast<Jy::FileSystem*>(&reversing) : static_cast<Jy::FileSystem*>(&plain));
    ASSERT_EQ(fsTableInfo.count, 3) << reversed;
    for (std::int32_t i = 0; i < 3; ++i) EXPECT_EQ(fsTableInfo.items[i].contextId, i + 1) << reversed;
  }
}

TEST_F(TableScan, FoldersWithATableCfgAreTablesAndTheFirstContextIdWins) {
  data_.write("Alpha/meta/table.cfg", "name=Alpha\ncontextId=1\n");
  // This folder has no meta/table.cfg, so it is not a table.
  data_.write("NotATable/readme.txt", "nothing here");
  data_.write("Beta/meta/table.cfg", "name=Beta\ncontextId=2\n");
  // Context id 1 again, in a folder read after data_, so the record that is kept is Alpha from
  // data_.
  library_.write("AlphaAgain/meta/table.cfg", "name=Alpha in the library\ncontextId=1\n");
  library_.write("Gamma/meta/table.cfg", "name=Gamma\ncontextId=3\n");
  caches_.write("Delta/meta/table.cfg", "name=Delta\ncontextId=4\n");

  processDir(Jy::PureString(data_.path.c_str()));
  processDir(Jy::PureString(library_.path.c_str()));
  processDir(Jy::PureString(caches_.path.c_str()));
  ASSERT_EQ(fsTableInfo.count, 4);
  std::map<std::int32_t, std::string> names;
  for (std::int32_t i = 0; i < fsTableInfo.count; ++i) {
    names[fsTableInfo.items[i].contextId] = str(fsTableInfo.items[i].name);
  }
  EXPECT_EQ(names[1], "Alpha");
  EXPECT_EQ(names[2], "Beta");
  EXPECT_EQ(names[3], "Gamma");
  EXPECT_EQ(names[4], "Delta");
  const std::int32_t alpha = [] {
    for (std::int32_t i = 0; i < fsTableInfo.count; ++i)
      if (fsTableInfo.items[i].contextId == 1) return i;
    return -1;
  }();
  ASSERT_GE(alpha, 0);
  // The data, meta and gfx paths are the folder and its subfolders, each ending in a slash.
  EXPECT_EQ(str(fsTableInfo.items[alpha].dataPath), data_.path + "/Alpha/");
  EXPECT_EQ(str(fsTableInfo.items[alpha].metaPath), data_.path + "/Alpha/meta/");
  EXPECT_EQ(str(fsTableInfo.items[alpha].gfxPath), data_.path + "/Alpha/gfx/");
}

TEST_F(TableScan, ASkinCarriesItsBaseTableWhenTheBaseIsNotInstalled) {
  data_.write("Skin/meta/table.cfg", "name=Skin\ncontextId=11\nskinOfTable=10\n");
  // The base's table.cfg sits in the skin's meta/base folder. The scan appends the base after the
  // skin, with that folder as its meta path.
  data_.write("Skin/meta/base/table.cfg", "name=Base\ncontextId=10\nbaseTable=1\n");
  processDir(Jy::PureString(data_.path.c_str()));
  ASSERT_EQ(fsTableInfo.count, 2);
  EXPECT_EQ(fsTableInfo.items[0].contextId, 11);
  EXPECT_EQ(fsTableInfo.items[1].contextId, 10);
  EXPECT_TRUE(fsTableInfo.items[1].baseTable);
  EXPECT_EQ(str(fsTableInfo.items[1].metaPath), data_.path + "/Skin/meta/base/");
}

TEST_F(TableScan, AnUnlistableFolderOrAHugeTableCfgHoldsNoTable) {
  // A folder that cannot be listed adds nothing.
  processDir(Jy::PureString((data_.path + "/missing").c_str()));
  EXPECT_EQ(fsTableInfo.count, 0);
  // The '#' bytes alone fill kMaxFileBytes, so the file is over the limit and adds no table, even
  // though it opens with a valid context id.
  data_.write("Huge/meta/table.cfg", "contextId=1\n" + std::string(TableInfo::kMaxFileBytes, '#'));
  processDir(Jy::PureString(data_.path.c_str()));
  EXPECT_EQ(fsTableInfo.count, 0);
}

// A table.cfg that is empty or gives no context id describes no table: it
// is left out of the list with a warning, and the reader says why.
TEST_F(TableScan, AnEmptyTableCfgOrOneWithoutContextIdIsNoTable) {
  // Empty and Blank each warn that the file is empty. Garbage has a name but no usable context id,
  // and BadId has one that is not a number, so only Good becomes a table.
  data_.write("Empty/meta/table.cfg", "");
  data_.write("Blank/meta/table.cfg", " \r\n\n");
  data_.write("Garbage/meta/table.cfg", "\x01\x02garbage line\nname=Looks Fine\n");
  data_.write("BadId/meta/table.cfg", "name=Bad\ncontextId=twelve\n");
  data_.write("Good/meta/table.cfg", "name=Good\ncontextId=12\n");
  JyTest::LogCapture log(log_data);
  processDir(Jy::PureString(data_.path.c_str()));
  ASSERT_EQ(fsTableInfo.count, 1);
  EXPECT_EQ(fsTableInfo.items[0].contextId, 12);
  for (const char* folder : {"Empty", "Blank"})
    EXPECT_TRUE(log.Saw(data_.path + "/" + folder + "/meta/table.cfg is empty; the table is left out"))
        << folder;
  for (const char* folder : {"Garbage", "BadId"})
    EXPECT_TRUE(log.Saw(data_.path + "/" + folder + "/meta/table.cfg: contextId: missing")) << folder;
  // BadId logs two warnings: first the bad value, then the missing context id.
  EXPECT_TRUE(log.Saw(data_.path + "/BadId/meta/table.cfg: contextId: \"twelve\" is not a whole number"));

  struct Case {
    const char* folder;
    bool read;
    const char* why;
  };
  // readTableInfo returns whether the folder held a table and sets why to the reason. A missing
  // folder fails with no reason given, and a good folder leaves why empty.
  for (const Case c : {Case{"Empty", false, "/Empty/meta/table.cfg is empty"},
                       Case{"Garbage", false, "/Garbage/meta/table.cfg: contextId: missing"},
                       Case{"Missing", false, ""}, Case{"Good", true, ""}}) {
    TableInfo record;
    Jy::String why;
    const std::string root = data_.path + "/" + c.folder + "/";
    EXPECT_EQ(readTableInfo(Jy::PureString(root.c_str()), record, nullptr, &why), c.read) << c.folder;
    if (c.why[0] == '\0') {
      EXPECT_EQ(str(why), "") << c.folder;
    } else {
      // rfind at position 0 is a starts-with test: the reason must open with the file path and the
      // fault.
      EXPECT_EQ(str(why).rfind(data_.path + c.why, 0), 0u) << str(why);
    }
  }
}

// A context id beyond 32 bits names no table: it does not wrap to the
// table of its low bits, and the folder is left out with a warning.
TEST_F(TableScan, AContextIdBeyond32BitsIsNoTableAndTakesNoOtherTablesPlace) {
  // 4294967387 is 4294967296 + 91, so keeping only its low 32 bits would turn it into Real's id
  // 91.
  data_.write("Wrapped/meta/table.cfg", "name=Wrapped\ncontextId=4294967387\n");
  data_.write("Real/meta/table.cfg", "name=Real\ncontextId=91\n");
  JyTest::LogCapture log(log_data);
  processDir(Jy::PureString(data_.path.c_str()));
  ASSERT_EQ(fsTableInfo.count, 1);
  EXPECT_EQ(fsTableInfo.items[0].contextId, 91);
  EXPECT_EQ(str(fsTableInfo.items[0].name), "Real");
  const std::string cfg = data_.path + "/Wrapped/meta/table.cfg";
  // The refused value logs its warning, and the record then lacks a context id, which logs a
  // second one.
  EXPECT_TRUE(log.Saw(cfg + ": contextId: \"4294967387\" is not a whole number")) << log.messages.size();
  EXPECT_TRUE(log.Saw(cfg + ": contextId: missing"));
}

// A file read again (a rescan after a download, or the table a run plays
// read beside the scan) says each of its faults once; the reader still
// gives its reason every time, and a new fault in the file is said.
TEST_F(TableScan, ATableFilesWarningsAreGivenOncePerRun) {
  // A missing id and a bad version make two faults.
  data_.write("NoId/meta/table.cfg", "name=No Id\nversion=x\n");
  JyTest::LogCapture log(log_data);
  // Two scans and one direct read all see the same file, and the log must still hold only two
  // warnings.
  processDir(Jy::PureString(data_.path.c_str()));
  processDir(Jy::PureString(data_.path.c_str()));
  const std::string root = data_.path + "/NoId/";
  TableInfo record;
  Jy::String why;
  EXPECT_FALSE(readTableInfo(Jy::PureString(root.c_str()), record, nullptr, &why));
  // The caller still gets the reason, even though its warning has already been given.
  EXPECT_EQ(str(why).rfind(root + "meta/table.cfg: contextId: missing", 0), 0u) << str(why);
  ASSERT_EQ(log.messages.size(), 2u);
  EXPECT_NE(log.messages[0].find("version: \"x\""), std::string::npos) << log.messages[0];
  EXPECT_NE(log.messages[1].find("contextId: missing"), std::string::npos) << log.messages[1];

  // The file now holds a different bad version value. Only this new fault is logged, because the
  // missing id was reported before.
  data_.write("NoId/meta/table.cfg", "name=No Id\nversion=y\n");
  processDir(Jy::PureString(data_.path.c_str()));
  ASSERT_EQ(log.messages.size(), 3u);
  EXPECT_NE(log.messages[2].find("version: \"y\""), std::string::npos) << log.messages[2];

  // A new run says them again.
  initializeTableInfo();
  forgetDataWarnings();
  processDir(Jy::PureString(data_.path.c_str()));
  // After forgetting, the rescan logs both faults again, so 3 + 2 = 5.
  EXPECT_EQ(log.messages.size(), 5u);
}

TEST_F(TableScan, RefreshPublishesAndARequestedEnumerationRescansOnce) {
  library_.write("Gamma/meta/table.cfg", "name=Gamma\ncontextId=3\n");
  // refreshFsTableInfo scans and publishes, moving the stamp by one, and the library table becomes
  // index 0 of tableInfo.
  const std::int32_t stamp = tableInfoStamp;
  refreshFsTableInfo();
  EXPECT_EQ(tableInfoStamp, stamp + 1);
  ASSERT_EQ(findTableInfoByContextId(3), 0);
  EXPECT_EQ(findTableInfoByContextId(4), -1);

  // With no request pending, the call does nothing and returns false.
  EXPECT_FALSE(enumerateTables_process());
  caches_.write("Delta/meta/table.cfg", "name=Delta\ncontextId=4\n");
  // One request leads to exactly one rescan. This call returns true, publishes Delta and moves the
  // stamp; the next call returns false and leaves the stamp alone.
  requestTableEnumeration();
  EXPECT_TRUE(enumerateTables_process());
  EXPECT_EQ(tableInfoStamp, stamp + 2);
  EXPECT_NE(findTableInfoByContextId(4), -1);
  EXPECT_FALSE(enumerateTables_process());
  EXPECT_EQ(tableInfoStamp, stamp + 2);
}

}  // namespace

namespace {

TEST(TableCfg, SystemAchievementsTakeTheirTwoDigitSlot) {
  // Slots take two digits, 00 to 14. 15 is out of range, 5 has only one digit, and 03 has no
  // number, so only slots 0 and 14 are set.
  const TableInfo record = parse(
      "systemachievement00=501\nsystemachievement14=515\nsystemachievement15=999\n"
      "systemachievement5=777\nsystemachievement03=x\n");
  EXPECT_EQ(record.systemAchievements[0], 501);
  EXPECT_EQ(record.systemAchievements[14], 515);
  EXPECT_EQ(record.systemAchievements[3], -1) << "not a number";
  EXPECT_EQ(record.systemAchievements[5], -1) << "one digit is no slot";
  // Slots 1 to 13, including 3 and 5, keep -1.
  for (int slot = 1; slot < 14; ++slot) EXPECT_EQ(record.systemAchievements[slot], -1) << slot;
}

}  // namespace

namespace {

// A table package whose meta folder holds a table.cfg and a small icon.
bool writeIconPackage(const std::string& path, std::int32_t contextId) {
  const std::string cfg = "name=Packed\ncontextId=" + std::to_string(contextId) + "\n";
  // The entry stored after table.cfg must not be read as part of it.
  const std::string after = "\nname=Wrong\ncontextId=99\n";
  // The three entries are table.cfg, a notes file whose text would change name and contextId if it
  // were read, and the icon.
  std::vector<JypTool::Entry> entries(3);
  entries[0].name = "meta/table.cfg";
  entries[0].data.assign(cfg.begin(), cfg.end());
  entries[1].name = "meta/notes.txt";
  entries[1].data.assign(after.begin(), after.end());
  entries[2].name = "meta/icon.jyt";
  // A 2 by 2 icon of one colour, so the scan loads a real texture instead of the missing one.
  entries[2].data = JyTool::solidPlaneJyt(2, 2, Jy::PixelFormat::R8G8B8A8, {10, 20, 30, 255});
  std::string error;
  // Returns whether the package was written; the error text is dropped.
  return JypTool::writeJypFile(path, entries, JypTool::Options(), error);
}

// Parses with language as the current language and "eng" as the fallback for description lines.
TableInfo parseIn(const std::string& text, const char* language) {
  TableInfo record;
  record.parseTableCfg(Jy::PureString(text.data(), static_cast<std::int32_t>(text.size())),
                       Jy::PureString(language), Jy::PureString("eng"));
  return record;
}

TEST(TableCfg, DescriptionsFollowTheLanguageThenTheFallback) {
  struct Case {
    const char* text;
    const char* language;
    const char* description;
  };
  const Case cases[] = {
      {"name=N\ndescription_eng=English\ndescription_hun=Magyar\n", "hun", "Magyar"},
      {"name=N\ndescription_hun=Magyar\ndescription_eng=English\n", "hun", "Magyar"},
      {"name=N\ndescription_eng=English\ndescription_hun=Magyar\n", "deu", "English"},
      // Of two fallback lines the first wins; a later current-language line
      // still wins over both.
      {"name=N\ndescription_eng=First\ndescription_eng=Second\n", "deu", "First"},
      {"name=N\ndescription_eng=First\ndescription_eng=Second\ndescription_deu=Deutsch\n", "deu", "Deutsch"},
      // Other languages and lines without "=" are ignored; the name stands in.
      {"name=Named\ndescription_fra=Francais\ndescription_deu\n", "deu", "Named"},
      // The value keeps everything after the first "=".
      {"description_deu=a=b\n", "deu", "a=b"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(str(parseIn(c.text, c.language).description), c.description) << c.text << " in " << c.language;
  }
}

TEST(TableCfg, ColoursPlungersScoresAndRepeatedKeys) {
  const TableInfo record = parse(
      "skinColor1=0x80FF00\nskinColor2=255\nhideForMirror=Glass\nhideForMirror=Apron\n"
      "achievementNFriends02=42\nachievementNFriends15=43\nhighScore=ABC:1000000\n"
      "plunger=Main:0.8:0.25:0.5:0.75\nplunger=Short:1:2:3\nplunger=Extra:1:2:3:4:5\n"
      "leaderboardId_multi=9\n");
  // 0x80FF00 splits into red 0x80, green 0xFF and blue 0x00, each divided by 255, which gives
  // 128/255, 1 and 0.
  EXPECT_FLOAT_EQ(record.skinColor1[0], 128.0f / 255.0f);
  EXPECT_FLOAT_EQ(record.skinColor1[1], 1.0f);
  EXPECT_FLOAT_EQ(record.skinColor1[2], 0.0f);
  // skinColor2=255 is read as 0x0000FF, which gives red 0 and blue 1.
  EXPECT_FLOAT_EQ(record.skinColor2[0], 0.0f);
  EXPECT_FLOAT_EQ(record.skinColor2[2], 1.0f);
  ASSERT_EQ(record.hideForMirror.count, 2);
  EXPECT_EQ(str(record.hideForMirror.items[0]), "Glass");
  EXPECT_EQ(str(record.hideForMirror.items[1]), "Apron");
  // Only slot 02 is set; achievementNFriends15 names no slot and is dropped.
  EXPECT_EQ(record.friendsAchievements[2], 42);
  for (int slot = 0; slot < TableInfo::kAchievementSlots; ++slot) {
    if (slot != 2) {
      EXPECT_EQ(record.friendsAchievements[slot], -1) << slot;
    }
  }
  ASSERT_EQ(record.defaultHighScoreCount, 1);
  // The initials are stored with a separate length.
  EXPECT_EQ(std::string(record.defaultHighScores[0].initials, 3), "ABC");
  EXPECT_EQ(record.defaultHighScores[0].length, 3);
  EXPECT_EQ(record.defaultHighScores[0].score, 1000000);
  // A name and four numbers make a plunger (fields after the fourth are not
  // read); fewer fields are no plunger.
  ASSERT_EQ(record.plungerCount, 2);
  EXPECT_EQ(std::string(record.plungers[1].name, 5), "Extra");
  EXPECT_FLOAT_EQ(record.plungers[1].values[3], 4.0f);
  EXPECT_EQ(std::string(record.plungers[0].name, 4), "Main");
  EXPECT_EQ(record.plungers[0].length, 4);
  const float expected[4] = {0.8f, 0.25f, 0.5f, 0.75f};
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(record.plungers[0].values[i], expected[i]);
  // Untouched colours stay white.
  EXPECT_FLOAT_EQ(parse("contextId=1").skinColor1[1], 1.0f);
}

TEST(TableCfg, BoundsOfScoresAndPlungersCutOnACharacterAndDropSurplus) {
  std::string text;
  // Twelve high scores and twelve plungers are offered. Only the first kMaxDefaultHighScores and
  // kMaxPlungers are kept, in file order, so index 9 holds score 9 and plunger P9.
  for (int i = 0; i < 12; ++i) text += "highScore=A" + std::to_string(i) + ":" + std::to_string(i) + "\n";
  for (int i = 0; i < 12; ++i) text += "plunger=P" + std::to_string(i) + ":1:2:3:4\n";
  TableInfo record = parse(text);
  EXPECT_EQ(record.defaultHighScoreCount, TableInfo::kMaxDefaultHighScores);
  EXPECT_EQ(record.defaultHighScores[9].score, 9);
  EXPECT_EQ(record.plungerCount, TableInfo::kMaxPlungers);
  EXPECT_EQ(std::string(record.plungers[9].name, static_cast<std::size_t>(record.plungers[9].length)), "P9");

  // "ABC" then a two-byte character across the fourth byte: the cut keeps
  // three bytes; a long plunger name keeps 128 bytes, fewer where a
  // character would be split.
  const std::string longName = std::string(127, 'x') + "\xC3\xA9" + "tail";
  record =
      parse("highScore=ABC\xC3\xA9:5\nhighScore=:7\nhighScore=NOCOLON\nplunger=" + longName + ":1:2:3:4\n");
  ASSERT_EQ(record.defaultHighScoreCount, 2);
  EXPECT_EQ(record.defaultHighScores[0].length, 3);
  EXPECT_EQ(record.defaultHighScores[1].length, 0);
  EXPECT_EQ(record.defaultHighScores[1].score, 7);
  ASSERT_EQ(record.plungerCount, 1);
  // 127 'x' bytes come before a two-byte character, and keeping 128 bytes would split it, so the
  // name ends at 127.
  EXPECT_EQ(record.plungers[0].length, 127);
}

TEST(TableCfg, NextTokenSplitsAtTheFirstSeparator) {
  struct Case {
    const char* text;
    const char* token;
    const char* rest;
  };
  const Case cases[] = {
      {"a:b:c", "a", "b:c"}, {"abc", "abc", ""}, {":x", "", "x"}, {"x:", "x", ""}, {"", "", ""}};
  for (const Case& c : cases) {
    Jy::PureString cursor(c.text);
    EXPECT_EQ(str(NextToken(cursor, ':')), c.token) << c.text;
    EXPECT_EQ(str(cursor), c.rest) << c.text;
  }
}

// A path the player names: packages open with "|", whether given with it or
// not; everything else is a folder, closed with one "/".
TEST(TableRoot, PackagesOpenWithTheBarAndFoldersEndInOneSlash) {
  const std::pair<const char*, const char*> cases[] = {
      {"/home/p/Library/NightShift.jyp|", "/home/p/Library/NightShift.jyp|"},
      {"/home/p/Library/NightShift.jyp", "/home/p/Library/NightShift.jyp|"},
      {"NightShift.jyp", "NightShift.jyp|"},
      {"/tables/demo", "/tables/demo/"},
      {"/tables/demo/", "/tables/demo/"},
      {"/tables/v1.jyp.d", "/tables/v1.jyp.d/"},
      {".jyp", ".jyp/"},
      {"", "/"},
  };
  for (const auto& [path, root] : cases) EXPECT_EQ(tableRootOf(path), root) << path;
}

TEST_F(TableScan, TheDemoTableIsABaseTableOfTwoPlayableSkins) {
  std::string error;
  // The writer makes one base folder and two skin folders, which the scan reads as three records.
  ASSERT_TRUE(DemoTable::writeDemoTable(data_.path, error)) << error;
  processDir(Jy::PureString(data_.path.c_str()));
  ASSERT_EQ(fsTableInfo.count, 3);
  std::map<std::int32_t, const TableInfo*> byId;
  for (const TableInfo& record : fsTableInfo) byId[record.contextId] = &record;
  ASSERT_EQ(byId.count(DemoTable::kDemoTableContextId), 1u);
  ASSERT_EQ(byId.count(DemoTable::kClassicSkinContextId), 1u);
  ASSERT_EQ(byId.count(DemoTable::kNightSkinContextId), 1u);
  const TableInfo& base = *byId[DemoTable::kDemoTableContextId];
  const TableInfo& classic = *byId[DemoTable::kClassicSkinContextId];
  const TableInfo& night = *byId[DemoTable::kNightSkinContextId];
  EXPECT_TRUE(base.baseTable);
  EXPECT_EQ(base.skinOfTable, -1);
  // The base's skin folder is the skin2 folder inside its own table folder.
  EXPECT_EQ(str(base.skinPath), data_.path + "/table/meta/skin2/");
  // Both skins are the table's (its name, boards, trophies, texts) in their
  // own colours and folders, each a whole table to play.
  for (const TableInfo* skin : {&classic, &night}) {
    EXPECT_FALSE(skin->baseTable);
    EXPECT_EQ(skin->skinOfTable, DemoTable::kDemoTableContextId);
    EXPECT_EQ(skin->pltId, DemoTable::kDemoTableContextId);
    EXPECT_EQ(skin->leaderboardIdAllTime, -9000);
    EXPECT_EQ(str(skin->shortName), str(base.shortName));
    EXPECT_TRUE(std::filesystem::exists(str(skin->dataPath) + "gfx/table.jym")) << str(skin->dataPath);
    EXPECT_TRUE(std::filesystem::exists(str(skin->dataPath) + "game/VX/skeleton_00.py"));
  }
  EXPECT_EQ(str(classic.name), "Demo Table");
  EXPECT_EQ(str(night.name), "Demo Table Night");
  EXPECT_FLOAT_EQ(classic.skinColor1[0], base.skinColor1[0]);
  EXPECT_FLOAT_EQ(classic.skinColor2[2], base.skinColor2[2]);
  // The channels come from the colour constants just as parsing takes them: bits 16 to 23 for red
  // and bits 8 to 15 for green, each divided by 255.
  EXPECT_FLOAT_EQ(night.skinColor1[0], ((DemoTable::kNightSkinColor1 >> 16) & 0xFF) / 255.0f);
  EXPECT_FLOAT_EQ(night.skinColor2[1], ((DemoTable::kNightSkinColor2 >> 8) & 0xFF) / 255.0f);
  EXPECT_EQ(str(night.skinPath), data_.path + "/" + DemoTable::kNightSkinFolder + "/meta/skin2/");
  EXPECT_TRUE(std::filesystem::exists(data_.path + "/skin_night/meta/skin2/gui_skin_pattern.jyt"));
  EXPECT_FALSE(std::filesystem::exists(data_.path + "/table/meta/skin2/gui_skin_pattern.jyt"));
  // The folders are read in name order: the classic skin comes first.
  EXPECT_LT(&classic, &night);
}

TEST_F(TableScan, FillSetsPathsNamesSkinFolderAndADefaultIcon) {
  // Plain has only meta/skin, Skinned has a non-empty meta/skin2, and Empty2 has an empty
  // meta/skin2.
  data_.write("Plain/meta/table.cfg", "name=Plain\ncontextId=1\n");
  data_.write("Plain/meta/skin/look.cfg", "x");
  data_.write("Skinned/meta/table.cfg", "name=Skinned\ncontextId=2\n");
  data_.write("Skinned/meta/skin2/look.cfg", "x");
  data_.write("Empty2/meta/table.cfg", "name=Empty2\ncontextId=3\n");
  std::filesystem::create_directories(data_.path + "/Empty2/meta/skin2");
  processDir(Jy::PureString(data_.path.c_str()));
  ASSERT_EQ(fsTableInfo.count, 3);
  std::map<std::int32_t, const TableInfo*> byId;
  for (const TableInfo& record : fsTableInfo) byId[record.contextId] = &record;
  EXPECT_EQ(str(byId[1]->skinPath), data_.path + "/Plain/meta/skin/");
  EXPECT_EQ(str(byId[2]->skinPath), data_.path + "/Skinned/meta/skin2/");
  // Empty2 has no meta/skin folder on disk, yet that is the path it gets.
  EXPECT_EQ(str(byId[3]->skinPath), data_.path + "/Empty2/meta/skin/")
      << "an empty skin2 folder does not count";
  // The name gets the same three-byte mark and a space before it in one form, and after it in the
  // other.
  EXPECT_EQ(str(byId[1]->nameWithLeadingIcon), "\xEF\x80\x80 Plain");
  EXPECT_EQ(str(byId[1]->nameWithTrailingIcon), "Plain \xEF\x80\x80");
  EXPECT_EQ(str(byId[1]->sfxPath), data_.path + "/Plain/sfx/");
  // Without icon.jyt the table is listed with the missing texture's look,
  // and both icon references hold the same texture.
  EXPECT_TRUE(byId[1]->iconsLoaded);
  EXPECT_EQ(byId[1]->icon.get(), static_cast<Jy::Texture*>(Jy::bitmapRepository.missingTexture));
  EXPECT_EQ(byId[1]->iconUnlocked.get(), byId[1]->icon.get());
  EXPECT_EQ(byId[1]->nameVoiceOver, -1) << "no spoken name file";

  // Erasing drops every icon and empties the list.
  eraseTableInfo(fsTableInfo);
  EXPECT_EQ(fsTableInfo.count, 0);
}

TEST_F(TableScan, ABaseRecordHasTheBaseMetaFolderAndNoSkinFolder) {
  data_.write("Skin/meta/table.cfg", "name=Skin\ncontextId=11\nskinOfTable=10\n");
  data_.write("Skin/meta/skin/a", "x");
  data_.write("Skin/meta/base/table.cfg", "name=Base\ncontextId=10\nbaseTable=1\n");
  // The base is installed already: the skin does not add a second one.
  library_.write("Other/meta/table.cfg", "name=Other\ncontextId=12\nskinOfTable=10\n");
  library_.write("Other/meta/base/table.cfg", "name=Second base\ncontextId=10\nbaseTable=1\n");
  processDir(Jy::PureString(data_.path.c_str()));
  processDir(Jy::PureString(library_.path.c_str()));
  // There are three records: skin 11, its base 10 and skin 12. The second base 10 in Other is not
  // added.
  ASSERT_EQ(fsTableInfo.count, 3);
  // The base follows its skin at index 1.
  const TableInfo& base = fsTableInfo.items[1];
  EXPECT_EQ(base.contextId, 10);
  EXPECT_EQ(str(base.name), "Base");
  // The base record takes the skin's folder for its data and gfx paths, and its skin path is
  // empty.
  EXPECT_EQ(str(base.dataPath), data_.path + "/Skin/");
  EXPECT_EQ(str(base.gfxPath), data_.path + "/Skin/gfx/");
  EXPECT_EQ(str(base.skinPath), "");
  EXPECT_TRUE(base.iconsLoaded);
  EXPECT_EQ(fsTableInfo.items[2].contextId, 12);
}

TEST_F(TableScan, PackagesAndTheirIconsAreShared) {
  // A table package with a real icon: the icon is one registry texture,
  // shared by every record that names it.
  const std::string package = data_.file("Packed.jyp");
  // Context id 15 is read from the package's table.cfg and from nothing stored after it.
  ASSERT_TRUE(writeIconPackage(package, 15));
  processDir(Jy::PureString(data_.path.c_str()));
  ASSERT_EQ(fsTableInfo.count, 1);
  const TableInfo& record = fsTableInfo.items[0];
  // A package's data path is its file path followed by "|".
  EXPECT_EQ(str(record.dataPath), package + "|");
  EXPECT_EQ(str(record.name), "Packed");
  EXPECT_EQ(record.contextId, 15);
  ASSERT_NE(record.icon.get(), nullptr);
  EXPECT_NE(record.icon.get(), static_cast<Jy::Texture*>(Jy::bitmapRepository.missingTexture));
  EXPECT_EQ(str(record.icon->name), package + "|meta/icon.jyt");
  // A copied record shares the icon instead of loading it again.
  TableInfo copy = record;
  EXPECT_EQ(copy.icon.get(), record.icon.get());
  Jy::FileSystem_General files;
  Jy::String name;
  name.format("%n|meta/icon.jyt", Jy::PureString(package.c_str()));
  // Loading the icon's path again returns the texture already registered for it.
  EXPECT_EQ(loadTexture(name, files).get(), record.icon.get()) << "the registry's texture is taken";
}

TEST_F(TableScan, AScannedTableAddsItsHowToPlayTexts) {
  StringTable texts;
  StringTable* previous = StringTable::sInstance;
  // The scan adds How-to-Play texts to the current StringTable, so a local table is installed for
  // the length of the scan.
  StringTable::sInstance = &texts;
  data_.write("Rules/meta/table.cfg", "name=Rules\ncontextId=3\n");
  data_.write("Rules/HTP_eng.lst", "<UTF-8>\n[HTP_RULES_1]{Hit the ramps.}\n");
  processDir(Jy::PureString(data_.path.c_str()));
  // The old table is restored before any ASSERT, so an early return cannot leave sInstance
  // pointing at the local table once it is destroyed.
  StringTable::sInstance = previous;
  ASSERT_EQ(fsTableInfo.count, 1);
  // The key from HTP_eng.lst is now in the local table.
  EXPECT_GE(texts.getIndex("HTP_RULES_1"), 0);
}

}  // namespace
