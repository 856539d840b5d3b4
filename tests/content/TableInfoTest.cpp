#include "content/TableInfo.h"

#include <map>
#include <string>

#include <gtest/gtest.h>

#include "jy/io/FileSystem_General.h"
#include "tests/content/ContentTestSupport.h"
#include "tests/support/FakePlatformServices.h"

namespace {

using ContentTest::str;
using ContentTest::TempFolder;

TableInfo parse(const std::string& text) {
  TableInfo record;
  record.parseTableCfg(Jy::PureString(text.data(), static_cast<std::int32_t>(text.size())));
  return record;
}

TEST(TableCfg, AFileWithOnlyTheContextIdHasTheFileDefaults) {
  const TableInfo record = parse("contextId=5\n");
  EXPECT_EQ(record.contextId, 5);
  EXPECT_EQ(str(record.shortName), "TABLE");
  EXPECT_EQ(record.version, 0);
  EXPECT_EQ(record.appVersion, 1);
  EXPECT_EQ(record.vornixVersion, 1u);
  EXPECT_EQ(str(record.name), "");
  EXPECT_EQ(str(record.packName), "");
  EXPECT_FALSE(record.baseTable);
  EXPECT_EQ(record.skinOfTable, -1);
  EXPECT_EQ(record.groupId, -1);
}

TEST(TableCfg, KeysSetTheirFields) {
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
  for (const Case& c : cases) {
    const TableInfo record = parse(c.text);
    EXPECT_EQ(str(record.name), c.name) << c.text;
    EXPECT_EQ(record.contextId, c.contextId) << c.text;
  }
}

TEST(TableCfg, LongLinesKeepTheirFirstBytesAndTheNextLineStillCounts) {
  const std::string longName(3000, 'n');
  const TableInfo record = parse("name=" + longName + "\ncontextId=8\n");
  EXPECT_EQ(record.name.length, TableInfo::kMaxLineBytes - 5);
  EXPECT_EQ(record.contextId, 8);
}

TEST(TableCfg, SkinOfTableKeepsTheLowByteAndNamesDefaultToTheName) {
  const std::pair<const char*, std::int8_t> cases[] = {{"skinOfTable=300", 44},
                                                       {"skinOfTable=5", 5},
                                                       {"skinOfTable=-1", -1},
                                                       {"skinOfTable=255", -1},
                                                       {"skinOfTable=x7", -1}};
  for (const auto& [line, expected] : cases) EXPECT_EQ(parse(line).skinOfTable, expected) << line;
  const TableInfo named = parse("name=Only\n");
  EXPECT_EQ(str(named.packName), "Only");
}

class TableScan : public ::testing::Test {
 protected:
  void SetUp() override {
    services_.library = library_.path;
    services_.caches = caches_.path;
    initializeTableInfo();
  }
  void TearDown() override { initializeTableInfo(); }

  AppTest::FakePlatformServices services_;
  TempFolder data_;
  TempFolder library_;
  TempFolder caches_;
};

TEST_F(TableScan, FoldersWithATableCfgAreTablesAndTheFirstContextIdWins) {
  data_.write("Alpha/meta/table.cfg", "name=Alpha\ncontextId=1\n");
  data_.write("NotATable/readme.txt", "nothing here");
  data_.write("Beta/meta/table.cfg", "name=Beta\ncontextId=2\n");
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
  EXPECT_EQ(str(fsTableInfo.items[alpha].dataPath), data_.path + "/Alpha/");
  EXPECT_EQ(str(fsTableInfo.items[alpha].metaPath), data_.path + "/Alpha/meta/");
  EXPECT_EQ(str(fsTableInfo.items[alpha].gfxPath), data_.path + "/Alpha/gfx/");
}

TEST_F(TableScan, ASkinCarriesItsBaseTableWhenTheBaseIsNotInstalled) {
  data_.write("Skin/meta/table.cfg", "name=Skin\ncontextId=11\nskinOfTable=10\n");
  data_.write("Skin/meta/base/table.cfg", "name=Base\ncontextId=10\nbaseTable=1\n");
  processDir(Jy::PureString(data_.path.c_str()));
  ASSERT_EQ(fsTableInfo.count, 2);
  EXPECT_EQ(fsTableInfo.items[0].contextId, 11);
  EXPECT_EQ(fsTableInfo.items[1].contextId, 10);
  EXPECT_TRUE(fsTableInfo.items[1].baseTable);
  EXPECT_EQ(str(fsTableInfo.items[1].metaPath), data_.path + "/Skin/meta/base/");
}

TEST_F(TableScan, AnUnlistableFolderOrAHugeTableCfgHoldsNoTable) {
  processDir(Jy::PureString((data_.path + "/missing").c_str()));
  EXPECT_EQ(fsTableInfo.count, 0);
  data_.write("Huge/meta/table.cfg", "contextId=1\n" + std::string(TableInfo::kMaxFileBytes, '#'));
  processDir(Jy::PureString(data_.path.c_str()));
  EXPECT_EQ(fsTableInfo.count, 0);
}

TEST_F(TableScan, RefreshPublishesAndARequestedEnumerationRescansOnce) {
  library_.write("Gamma/meta/table.cfg", "name=Gamma\ncontextId=3\n");
  const std::int32_t stamp = tableInfoStamp;
  refreshFsTableInfo();
  EXPECT_EQ(tableInfoStamp, stamp + 1);
  ASSERT_EQ(findTableInfoByContextId(3), 0);
  EXPECT_EQ(findTableInfoByContextId(4), -1);

  EXPECT_FALSE(enumerateTables_process());
  caches_.write("Delta/meta/table.cfg", "name=Delta\ncontextId=4\n");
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
  const TableInfo record = parse(
      "systemachievement00=501\nsystemachievement14=515\nsystemachievement15=999\n"
      "systemachievement5=777\nsystemachievement03=x\n");
  EXPECT_EQ(record.systemAchievements[0], 501);
  EXPECT_EQ(record.systemAchievements[14], 515);
  EXPECT_EQ(record.systemAchievements[3], -1) << "not a number";
  EXPECT_EQ(record.systemAchievements[5], -1) << "one digit is no slot";
  for (int slot = 1; slot < 14; ++slot) EXPECT_EQ(record.systemAchievements[slot], -1) << slot;
}

}  // namespace
