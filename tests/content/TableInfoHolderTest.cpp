/*
 * Tests the global table list gTableInfoHolder, which merges the tables a scan publishes into
 * tableInfo with the catalogue entries in gGameConfig.previewTables into shared cTableInfoBase
 * records kept in menu order. Init merges the published tables and starts following catalogue
 * changes. Update merges again only when tableInfoStamp has moved, and Destroy empties the list
 * and stops the following. Each test rebuilds these globals through reset, publishes records
 * through the fixture, and then queries records by index or by context id. The catalogue tests
 * also check each record's state, its skins and base, and which source answers each question.
 */
#include "content/TableInfoHolder.h"

#include "content/GameConfig.h"
#include "content/PreviewTableInfo.h"
#include "content/UserProfile.h"
#include "content/VODHandler.h"
#include "jy/render/BitmapRepository.h"
#include "shell/Applet.h"

#include <vector>

#include <gtest/gtest.h>

#include "tests/content/ContentTestSupport.h"
#include "tests/support/FatalCatcher.h"

namespace {

using ContentTest::str;

// Builds a record as a scan would read it. A guiIndex of -1 leaves the menu position to the
// context id, skinOf names the base table's id (-1 for none), and base marks a base table. The
// name "table <id>" lets tests see which source a name came from.
TableInfo installed(std::int32_t contextId, std::int32_t guiIndex = -1, std::int8_t skinOf = -1,
                    bool base = false) {
  TableInfo record;
  record.contextId = contextId;
  record.guiIndex = guiIndex;
  record.skinOfTable = skinOf;
  record.baseTable = base;
  record.name.format("table %n", contextId);
  return record;
}

class TableList : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }
  // Destroying the holder and reinitialising the scanned tables on both sides of each test keeps
  // the global list, its change count and the published records from carrying over between tests.
  static void reset() {
    gTableInfoHolder.Destroy();
    initializeTableInfo();
  }
  // Publishes the records as a scan would.
  static void publish(const std::vector<TableInfo>& records) {
    tableInfo.destroy();
    for (const TableInfo& record : records) tableInfo.add(record);
    // Bumping the stamp is what makes the next Update see a new scan; Update merges nothing while
    // the stamp is one the list has already merged.
    ++tableInfoStamp;
  }
  // Lists the context ids in the list's own order; the menu-order checks compare against this.
  static std::vector<std::int32_t> order() {
    std::vector<std::int32_t> ids;
    for (std::int32_t i = 0; i < gTableInfoHolder.GetTableCount(); ++i) {
      ids.push_back(gTableInfoHolder.GetTableInfo(i)->contextId);
    }
    return ids;
  }
};

TEST_F(TableList, InitMergesThePublishedTablesInMenuOrder) {
  // Menu order goes by index: 9 has 1, 3 takes its id 3, and 7 has 30, so the list reads 9, 3, 7
  // whatever the publish order.
  publish({installed(7, 30), installed(3), installed(9, 1)});
  int notified = 0;
  // Counts the notifications that tablesChanged delivers to the handler below.
  struct Counter {
    int* count;
    void onChanged() { ++*count; }
  } counter{&notified};
  PlatformLib::EventHandler<void()> handler(
      gTableInfoHolder.tablesChanged, Jy::Delegate<void()>::create<Counter, &Counter::onChanged>(counter));
  gTableInfoHolder.Init();
  // guiIndex -1 takes the context id.
  EXPECT_EQ(order(), (std::vector<std::int32_t>{9, 3, 7}));
  // Init sends exactly one notification and counts exactly one change.
  EXPECT_EQ(notified, 1);
  EXPECT_EQ(gTableInfoHolder.tablesChangedCount, 1);

  const Jy::SharedPointer<cTableInfoBase> record = gTableInfoHolder.FindTableInfoPtrByContextID(3);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->referenceCount, 2);  // the list and this caller
  EXPECT_TRUE(record->IsStartable());
  EXPECT_EQ(str(record->GetName()), "table 3");
  // The index form gives the list position (3 sits at 1) or -1, and the pointer form gives an
  // empty pointer for an unknown id.
  EXPECT_EQ(gTableInfoHolder.FindTableInfoByContextID(3), 1);
  EXPECT_EQ(gTableInfoHolder.FindTableInfoByContextID(4), -1);
  EXPECT_FALSE(gTableInfoHolder.FindTableInfoPtrByContextID(4));
}

TEST_F(TableList, UpdateMergesOnlyANewScanAndARemovedTableIsNoLongerStartable) {
  publish({installed(1), installed(2)});
  gTableInfoHolder.Init();
  gTableInfoHolder.Update();  // the scan was new to the list's stamp
  // The count is taken after the first Update, so only the second Update, with nothing newly
  // published, is measured.
  const std::int32_t changes = gTableInfoHolder.tablesChangedCount;
  gTableInfoHolder.Update();
  EXPECT_EQ(gTableInfoHolder.tablesChangedCount, changes);

  // Table 1 is dropped and 5 is added; the stamp bump from publish makes this Update merge them
  // and count one change.
  publish({installed(2), installed(5)});
  gTableInfoHolder.Update();
  EXPECT_EQ(gTableInfoHolder.tablesChangedCount, changes + 1);
  EXPECT_EQ(order(), (std::vector<std::int32_t>{2, 5, 1}));  // the lost table follows the installed ones
  // The record of a table that is no longer published stays in the list, but it has no table info
  // and can neither start nor show.
  const Jy::SharedPointer<cTableInfoBase> gone = gTableInfoHolder.FindTableInfoPtrByContextID(1);
  ASSERT_TRUE(gone);
  EXPECT_FALSE(gone->IsStartable());
  EXPECT_FALSE(gone->IsVisible());
  EXPECT_FALSE(gone->hasTableInfo);
}

TEST_F(TableList, ABaseTableSelectsItsFirstSkinAndTakesItsState) {
  // Base 20 has two skins published in the order 22 then 21, plus an unrelated table 30; the
  // skins' indices 2 and 1 put 21 first in the base's skin list.
  publish({installed(20, 5, -1, true), installed(22, 2, 20), installed(21, 1, 20), installed(30, 3)});
  gTableInfoHolder.Init();
  const Jy::SharedPointer<cTableInfoBase> base = gTableInfoHolder.FindTableInfoPtrByContextID(20);
  ASSERT_TRUE(base);
  EXPECT_TRUE(base->IsBaseTable());
  ASSERT_EQ(base->skins.count, 2);
  EXPECT_EQ(base->skins.items[0]->contextId, 21);  // menu order
  // The first skin merged is selected before the skins are put in order.
  Jy::SharedPointer<cTableInfoBase> active = base->GetActiveSkin();
  ASSERT_TRUE(active);
  EXPECT_EQ(active->contextId, 22);
  EXPECT_EQ(active->parent, base.get());

  // 30 is no skin of 20, so the call fails and the active skin stays as it was.
  EXPECT_FALSE(base->SetActiveSkin(30));  // not one of its skins
  EXPECT_EQ(base->GetActiveSkin()->contextId, 22);
  EXPECT_TRUE(base->SetActiveSkin(21));
  EXPECT_TRUE(base->skinChosen);
  EXPECT_EQ(base->GetActiveSkin()->contextId, 21);
  // Clears the selected-skin mark that SetActiveSkin(21) left on that skin's profile node.
  userProfile.tableNodeAlt(21)->flags &= ~sTableNodeBase::kSelectedSkinFlag;

  const Jy::SharedPointer<cTableInfoBase> plain = gTableInfoHolder.FindTableInfoPtrByContextID(30);
  EXPECT_FALSE(plain->IsBaseTable());
  // A table that is no base has no active skin, so the pointer is empty.
  EXPECT_FALSE(plain->GetActiveSkin());
}

TEST_F(TableList, ASkinWhoseBaseIsNotInstalledMakesAnEmptyBaseRecordThatTakesItsState) {
  // Only skin 41 of base 40 is published. The holder still makes a record for 40, with no table
  // info, the installed state taken from its skin, and 41 as its one skin.
  publish({installed(41, 1, 40)});
  gTableInfoHolder.Init();
  const Jy::SharedPointer<cTableInfoBase> base = gTableInfoHolder.FindTableInfoPtrByContextID(40);
  ASSERT_TRUE(base);
  EXPECT_FALSE(base->hasTableInfo);
  EXPECT_EQ(base->state, cTableInfoBase::kStateInstalled);
  EXPECT_EQ(base->skins.count, 1);
}

TEST_F(TableList, ACatalogueChangeAfterInitIsAChangeOfTheList) {
  publish({installed(1)});
  const std::int32_t before = gTableInfoHolder.tablesChangedCount;
  // Catalogue changes from gVODHandler are followed only between Init and Destroy.
  gVODHandler.changed.Trigger();  // not followed before Init
  EXPECT_EQ(gTableInfoHolder.tablesChangedCount, before);
  gTableInfoHolder.Init();
  const std::int32_t afterInit = gTableInfoHolder.tablesChangedCount;
  gVODHandler.changed.Trigger();
  EXPECT_EQ(gTableInfoHolder.tablesChangedCount, afterInit + 1);
  // Destroy resets the change count to 0 and stops the following, so the trigger after it counts
  // nothing.
  gTableInfoHolder.Destroy();
  gVODHandler.changed.Trigger();
  EXPECT_EQ(gTableInfoHolder.tablesChangedCount, 0);
}

TEST_F(TableList, TrailerComingSoonKeyAndFileNameComeFromTheCatalogue) {
  // A record built from a context id alone has no source: no trailer, the default coming-soon key
  // and an empty file name.
  cTableInfoBase record(3);
  EXPECT_FALSE(record.HasTrailer());
  EXPECT_EQ(str(record.GetComingSoonMsgKey()), "COMING_SOON_MESSAGE");
  EXPECT_EQ(str(record.GetFileName(true)), "");
  cPreviewTableInfo entry;
  entry.contextId = 3;
  entry.comingSoonPopupKey = "SOON_3";
  entry.trailerURL = "https://video.invalid/3";
  entry.fileName = "pack.v2.jyp";
  // From here the record answers from the catalogue entry. Because the record reads the entry when
  // asked, the later edits to entry change its answers.
  record.AddDataSource(entry);
  EXPECT_TRUE(record.HasTrailer());
  EXPECT_EQ(str(record.GetComingSoonMsgKey()), "SOON_3");
  EXPECT_EQ(str(record.GetFileName(true)), "pack.v2.jyp");
  EXPECT_EQ(str(record.GetFileName(false)), "pack") << "the part before the first dot";
  // With no file name, the package name plus ".jyp" is used; false drops the extension.
  entry.fileName = "";
  entry.packageName = "Pack3";
  EXPECT_EQ(str(record.GetFileName(true)), "Pack3.jyp");
  EXPECT_EQ(str(record.GetFileName(false)), "Pack3");
  EXPECT_EQ(record.GetGUISkinNumber(), record.contextId) << "menu skins are named by context id";
  // The entry sets no weekly leaderboard, so the answer is -1.
  EXPECT_EQ(record.GetWeeklyLeaderboardID(), -1);
  record.InvalidatePreviewSource();
}

TEST_F(TableList, AnIndexOutsideTheListStops) {
  publish({installed(1)});
  gTableInfoHolder.Init();
  // Both indices fall outside a list of one, and EXPECT_FATAL checks that each call stops instead
  // of returning a record.
  EXPECT_FATAL(gTableInfoHolder.GetTableInfo(1));
  EXPECT_FATAL(gTableInfoHolder.GetTableInfo(-1));
  EXPECT_EQ(gTableInfoHolder.GetTableInfo(0)->contextId, 1);
}

// A catalogue entry of the game configuration; with an icon unless told.
cPreviewTableInfo* entry(std::int32_t contextId, std::int32_t guiIndex, bool withIcon = true) {
  // The entry goes into the catalogue list, and the returned pointer lets tests set more fields
  // before Init or Update.
  auto* preview = new cPreviewTableInfo();
  preview->contextId = contextId;
  preview->guiIndex = guiIndex;
  // An entry without an icon is not shown: its record's state is 0.
  if (withIcon) preview->icon.CreateRef(Jy::bitmapRepository.missingTexture);
  gGameConfig.previewTables.add(preview);
  return preview;
}

class CatalogueList : public TableList {
 protected:
  void SetUp() override {
    TableList::SetUp();
    // Each test then starts from the default catalogue.
    gGameConfig.ResetToDefault();
  }
  void TearDown() override {
    // The list is destroyed before the catalogue is reset, and the base fixture then clears the
    // published tables.
    gTableInfoHolder.Destroy();
    gGameConfig.ResetToDefault();
    TableList::TearDown();
  }
  // Gives the state of the record with this id, or -2 when there is no record, a value no test
  // expects of a real record.
  static std::int8_t stateOf(std::int32_t contextId) {
    const Jy::SharedPointer<cTableInfoBase> record = gTableInfoHolder.FindTableInfoPtrByContextID(contextId);
    return record ? record->state : std::int8_t(-2);
  }
};

TEST_F(CatalogueList, InstalledAndCatalogueTablesMergeInTheCataloguesOrder) {
  // Table 6 is both installed and listed in the catalogue. The catalogue's index 40, group 4 and
  // category 2 win over the installed 1, 9 and 9, while the installed name wins over nameKey.
  TableInfo both = installed(6, 1);
  both.groupId = 9;
  both.guiCategory = 9;
  publish({both, installed(2, 2000), installed(3, 2060)});
  cPreviewTableInfo* six = entry(6, 40);
  six->groupId = 4;
  six->guiCategory = 2;
  six->nameKey = "NOT_SHOWN";
  entry(5, 5);         // catalogue only: sorts as 2053
  entry(7, 1, false);  // without its icon: not shown
  cPreviewTableInfo* soon = entry(8, 6);
  // A coming-soon entry takes state 2.
  soon->comingSoon = true;
  entry(9, 7)->announced = false;
  gTableInfoHolder.Init();
  gTableInfoHolder.Update();

  const Jy::SharedPointer<cTableInfoBase> record = gTableInfoHolder.FindTableInfoPtrByContextID(6);
  ASSERT_TRUE(record);
  // State 6 marks a table that is installed and also listed.
  EXPECT_EQ(record->state, 6);
  EXPECT_EQ(record->GetGUIIndex(), 40);
  EXPECT_EQ(record->groupId, 4);
  EXPECT_EQ(record->guiCategory, 2);
  EXPECT_EQ(str(record->GetName()), "table 6");
  // Catalogue only: table 5 is offered at state 3, and its index 5 is moved to 2053, behind
  // installed indices such as 2000.
  EXPECT_EQ(stateOf(5), 3);
  EXPECT_EQ(gTableInfoHolder.FindTableInfoPtrByContextID(5)->GetGUIIndex(), 2053);
  EXPECT_EQ(stateOf(7), 0);
  EXPECT_EQ(stateOf(8), 2);
  // An entry that is not announced takes state 1.
  EXPECT_EQ(stateOf(9), 1);
  // 2000 < 2053 < 2060; the hidden entry sorts by its index too.
  EXPECT_EQ(order(), (std::vector<std::int32_t>{6, 2, 7, 5, 8, 9, 3}));
  // Three of the seven are installed (6, 2 and 3), and that is the count for true.
  EXPECT_EQ(gTableInfoHolder.GetStartableTableNum(true), 3);
  // The tableCount field must agree with the count the accessor reports.
  EXPECT_EQ(gTableInfoHolder.tableCount, gTableInfoHolder.GetTableCount());
}

TEST_F(CatalogueList, ADeletedTableFallsBackToItsCatalogueEntryOrIsHidden) {
  // Both tables are installed but only 1 is also in the catalogue, so the two fare differently
  // once the scan loses them.
  publish({installed(1), installed(2)});
  entry(1, 10);
  gTableInfoHolder.Init();
  gTableInfoHolder.Update();
  EXPECT_EQ(stateOf(1), 6);
  EXPECT_EQ(stateOf(2), 6);
  // An empty publish removes both installed tables, and the stamp bump makes the next Update merge
  // that.
  publish({});
  gTableInfoHolder.Update();
  EXPECT_EQ(stateOf(1), 3) << "the catalogue offers it for download";
  EXPECT_EQ(stateOf(2), 0) << "no source is left";
  EXPECT_FALSE(gTableInfoHolder.FindTableInfoPtrByContextID(2)->IsVisible());
  // The record falls back to catalogue placement: index 10 becomes 2058, just as 5 became 2053.
  EXPECT_EQ(gTableInfoHolder.FindTableInfoPtrByContextID(1)->GetGUIIndex(), 2058);
  // Installed again: 6 once more.
  publish({installed(1)});
  // The test checks that ValidateTables followed by Update brings the reinstalled table back to
  // state 6.
  gTableInfoHolder.ValidateTables();
  gTableInfoHolder.Update();
  EXPECT_EQ(stateOf(1), 6);
}

TEST_F(CatalogueList, ASkinLinksToItsCatalogueBaseWhichTakesItsState) {
  // Catalogue base 30 has catalogue skin 32. With nothing installed yet, the base is offered at
  // state 3.
  cPreviewTableInfo* base = entry(30, 30);
  base->baseTable = true;
  cPreviewTableInfo* other = entry(32, 32);
  other->skinOfTable = 30;
  gTableInfoHolder.Init();
  EXPECT_EQ(stateOf(30), 3);
  // Installing skin 31 of base 30 makes the base startable.
  publish({installed(31, 31, 30)});
  gTableInfoHolder.Update();
  const Jy::SharedPointer<cTableInfoBase> record = gTableInfoHolder.FindTableInfoPtrByContextID(30);
  ASSERT_TRUE(record);
  EXPECT_TRUE(record->IsBaseTable());
  EXPECT_EQ(record->state, 6) << "one installed skin makes the base startable";
  ASSERT_EQ(record->skins.count, 2);
  EXPECT_EQ(record->skins[0]->contextId, 31) << "installed skins first in menu order";
  EXPECT_EQ(record->skins[0]->parent, record.get());
  // An argument of 4 gives the installed skin's TableInfo, and 7 gives null.
  const TableInfo* start = record->GetTableInfo(4);
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(start->contextId, 31);
  EXPECT_EQ(record->GetTableInfo(7), nullptr);
  // The merge stores the skin's base in the profile and gives the base a weight of at least 1.
  EXPECT_EQ(userProfile.tableNodeAlt(31)->baseIndex, 30);
  EXPECT_GE(userProfile.tableNodeAlt(30)->weight, 1);

  // Selecting twice leaves one selected mark, on the second skin.
  ASSERT_TRUE(record->SetActiveSkin(31));
  ASSERT_TRUE(record->SetActiveSkin(32));
  std::int32_t marked = 0;
  for (std::int32_t id : {30, 31, 32}) {
    if (userProfile.tablesSection().NodeAt(id).flags & sTableNodeBase::kSelectedSkinFlag) ++marked;
  }
  EXPECT_EQ(marked, 1);
  EXPECT_NE(userProfile.tablesSection().NodeAt(32).flags & sTableNodeBase::kSelectedSkinFlag, 0u);
  EXPECT_EQ(record->GetTableInfo(4)->contextId, 31) << "the selected skin is not installed: the last that is";
  // Clears the mark on 32 that the selection above left there.
  userProfile.tableNodeAlt(32)->flags &= ~sTableNodeBase::kSelectedSkinFlag;
}

TEST_F(CatalogueList, GroupQueriesAndDownloadSets) {
  // A group entry: 3 << 24 is 50331648, far from the table ids. Its index 0 is not moved the way
  // other catalogue indices are, so it sorts first.
  cPreviewTableInfo* group = entry(3 << 24, 0);
  group->isGroup = true;
  group->guiCategory = 3;
  TableInfo old = installed(11, 11);
  // Installed version 1 against the catalogue's updateToVersion 2 makes an update available in
  // category 3.
  old.version = 1;
  publish({old});
  cPreviewTableInfo* eleven = entry(11, 11);
  eleven->groupId = 5;
  eleven->guiCategory = 3;
  eleven->updateToVersion = 2;
  cPreviewTableInfo* twelve = entry(12, 12);
  twelve->groupId = 5;
  twelve->guiCategory = 3;
  // 13 is alone in category 4 and has no group id.
  entry(13, 1)->guiCategory = 4;
  gTableInfoHolder.Init();
  gTableInfoHolder.Update();
  EXPECT_EQ(order().front(), 3 << 24) << "a group entry keeps its own index";
  // List order is the group at 0, 11 at 11, 13 at 2049 and 12 at 2060; -1 asks for the first entry
  // that is not a group.
  EXPECT_EQ(gTableInfoHolder.GetFirstTableContextIDFromThisGroup(-1), 11) << "the first that is no group";
  EXPECT_EQ(gTableInfoHolder.GetFirstTableContextIDFromThisGroup(3), 11);
  EXPECT_EQ(gTableInfoHolder.GetFirstTableContextIDFromThisGroup(4), 13);
  EXPECT_EQ(gTableInfoHolder.GetFirstTableContextIDFromThisGroup(7), 11) << "no such category: the first";
  EXPECT_TRUE(gTableInfoHolder.IsUpdateAvailableInThisGroup(3));
  EXPECT_FALSE(gTableInfoHolder.IsUpdateAvailableInThisGroup(4));
  // 11 shares group 5 with 12, while 13 has no group.
  EXPECT_TRUE(gTableInfoHolder.FindTableInfoPtrByContextID(11)->IsRealGroup());
  EXPECT_FALSE(gTableInfoHolder.FindTableInfoPtrByContextID(13)->IsRealGroup());
  Jy::DynamicArray<std::int32_t> ids;
  gTableInfoHolder.SetupSameGroupTableContextIDsForTable(11, ids);
  ASSERT_EQ(ids.count, 2);
  EXPECT_EQ(ids[0], 11);
  EXPECT_EQ(ids[1], 12) << "the group's table that is not installed";
  // Slots 15 and -1 both lie outside the slots 0 to 14, so each gives -1.
  EXPECT_EQ(gTableInfoHolder.FindTableInfoPtrByContextID(11)->GetAchivementId(15), -1);
  EXPECT_EQ(gTableInfoHolder.FindTableInfoPtrByContextID(11)->GetAchivementId(-1), -1);
}

TEST_F(CatalogueList, OnALimitedDeviceIconsGoWhileATableLoadsAndComeBack) {
  publish({installed(1), installed(2)});
  // Gives both published records the missing texture as loaded icons, so the icon handling has
  // something to release.
  for (TableInfo& record : tableInfo) {
    record.icon = Jy::bitmapRepository.missingTexture;
    record.iconUnlocked = record.icon;
    record.iconsLoaded = true;
  }
  gTableInfoHolder.Init();
  // Table 1 is the active one. On a limited device, the first call drops the icons of every other
  // table and keeps table 1's.
  gActiveTableID = 1;
  gApplet.mLimitedDevice = true;
  gTableInfoHolder.HandleTableIconsForLimitedDevice();
  EXPECT_NE(gTableInfoHolder.FindTableInfoPtrByContextID(1)->GetIconTexture(), nullptr);
  EXPECT_EQ(gTableInfoHolder.FindTableInfoPtrByContextID(2)->GetIconTexture(), nullptr);
  EXPECT_FALSE(tableInfo[findTableInfoByContextId(2)].iconsLoaded);
  EXPECT_TRUE(tableInfo[findTableInfoByContextId(1)].iconsLoaded);
  // A second call with the same settings loads table 2's icons again.
  gTableInfoHolder.HandleTableIconsForLimitedDevice();
  EXPECT_TRUE(tableInfo[findTableInfoByContextId(2)].iconsLoaded);
  EXPECT_NE(gTableInfoHolder.FindTableInfoPtrByContextID(2)->GetIconTexture(), nullptr);
  // Returns to a normal device with no active table.
  gApplet.mLimitedDevice = false;
  gActiveTableID = -1;
  // Elsewhere nothing happens.
  gTableInfoHolder.HandleTableIconsForLimitedDevice();
  EXPECT_NE(gTableInfoHolder.FindTableInfoPtrByContextID(2)->GetIconTexture(), nullptr);
}

TEST_F(CatalogueList, EachQuestionTakesTheInstalledRecordThenTheCatalogueThenItsDefault) {
  // Table 1 is installed and listed, table 2 is listed only, and none has neither source, so each
  // getter's order of sources can be checked.
  TableInfo both = installed(1, 1);
  both.appVersion = 60;
  both.version = 2;
  both.pltId = -1;
  both.skinColor1[0] = 0.5f;
  both.systemAchievements[0] = 100;
  both.systemAchievements[1] = 101;
  both.shortName = "ONE";
  publish({both});
  cPreviewTableInfo* one = entry(1, 1);
  one->updateToVersion = 3;
  one->pltId = 77;
  one->requiredAppVersion = 70;
  cPreviewTableInfo* two = entry(2, 2);
  two->requiredAppVersion = 70;
  two->shortName = "TWO";
  two->skinColor1[0] = 0.25f;
  two->pltId = 88;
  gTableInfoHolder.Init();
  gTableInfoHolder.Update();
  const Jy::SharedPointer<cTableInfoBase> a = gTableInfoHolder.FindTableInfoPtrByContextID(1);
  const Jy::SharedPointer<cTableInfoBase> b = gTableInfoHolder.FindTableInfoPtrByContextID(2);
  cTableInfoBase none(3);
  ASSERT_TRUE(a && b);
  // The installed appVersion 60 wins over the catalogue's 70. With no source the answer is
  // 2147483647, the largest int32 value.
  EXPECT_EQ(a->GetRequiredAppVersion(), 60);
  EXPECT_EQ(b->GetRequiredAppVersion(), 70);
  EXPECT_EQ(none.GetRequiredAppVersion(), 2147483647);
  // Table a's installed version 2 is below the catalogue's updateToVersion 3; table b is not
  // installed and has no update.
  EXPECT_TRUE(a->IsUpdateAvailable());
  EXPECT_FALSE(b->IsUpdateAvailable());
  EXPECT_EQ(a->GetPLTID(), 77) << "the installed id is -1: the catalogue's";
  EXPECT_EQ(b->GetPLTID(), 88);
  EXPECT_EQ(none.GetPLTID(), -1);
  EXPECT_EQ(str(a->GetShortName()), "ONE");
  EXPECT_EQ(str(b->GetShortName()), "TWO");
  EXPECT_FLOAT_EQ(a->GetSkinColor1()[0], 0.5f);
  EXPECT_FLOAT_EQ(b->GetSkinColor1()[0], 0.25f);
  EXPECT_FLOAT_EQ(none.GetSkinColor1()[0], 1.0f);
  // Two system achievement slots set on the installed record give a count of 2, and slot 1 holds
  // 101.
  EXPECT_EQ(a->GetAchivementNum(), 2);
  EXPECT_EQ(a->GetAchivementId(1), 101);
  EXPECT_EQ(b->GetAchivementNum(), 0);
  EXPECT_EQ(b->GetAchivementId(0), -1);
  EXPECT_EQ(a->GetNameVO(), -1);
  EXPECT_FALSE(a->IsNewTable());
  // For false, only the installed table 1 is counted.
  EXPECT_EQ(gTableInfoHolder.GetStartableTableNum(false), 1);
}

}  // namespace
