#include "content/TableInfoHolder.h"

#include "content/VODHandler.h"

#include <vector>

#include <gtest/gtest.h>

#include "tests/content/ContentTestSupport.h"
#include "tests/support/FatalCatcher.h"

namespace {

using ContentTest::str;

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
  static void reset() {
    gTableInfoHolder.Destroy();
    initializeTableInfo();
  }
  // Publishes the records as a scan would.
  static void publish(const std::vector<TableInfo>& records) {
    tableInfo.destroy();
    for (const TableInfo& record : records) tableInfo.add(record);
    ++tableInfoStamp;
  }
  static std::vector<std::int32_t> order() {
    std::vector<std::int32_t> ids;
    for (std::int32_t i = 0; i < gTableInfoHolder.GetTableCount(); ++i) {
      ids.push_back(gTableInfoHolder.GetTableInfo(i)->contextId);
    }
    return ids;
  }
};

TEST_F(TableList, InitMergesThePublishedTablesInMenuOrder) {
  publish({installed(7, 30), installed(3), installed(9, 1)});
  int notified = 0;
  struct Counter {
    int* count;
    void onChanged() { ++*count; }
  } counter{&notified};
  PlatformLib::EventHandler<void()> handler(
      gTableInfoHolder.tablesChanged, Jy::Delegate<void()>::create<Counter, &Counter::onChanged>(counter));
  gTableInfoHolder.Init();
  // guiIndex -1 takes the context id.
  EXPECT_EQ(order(), (std::vector<std::int32_t>{9, 3, 7}));
  EXPECT_EQ(notified, 1);
  EXPECT_EQ(gTableInfoHolder.tablesChangedCount, 1);

  const Jy::SharedPointer<cTableInfoBase> record = gTableInfoHolder.FindTableInfoPtrByContextID(3);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->referenceCount, 2);  // the list and this caller
  EXPECT_TRUE(record->IsStartable());
  EXPECT_EQ(str(record->GetName()), "table 3");
  EXPECT_EQ(gTableInfoHolder.FindTableInfoByContextID(3), 1);
  EXPECT_EQ(gTableInfoHolder.FindTableInfoByContextID(4), -1);
  EXPECT_FALSE(gTableInfoHolder.FindTableInfoPtrByContextID(4));
}

TEST_F(TableList, UpdateMergesOnlyANewScanAndARemovedTableIsNoLongerStartable) {
  publish({installed(1), installed(2)});
  gTableInfoHolder.Init();
  gTableInfoHolder.Update();  // the scan was new to the list's stamp
  const std::int32_t changes = gTableInfoHolder.tablesChangedCount;
  gTableInfoHolder.Update();
  EXPECT_EQ(gTableInfoHolder.tablesChangedCount, changes);

  publish({installed(2), installed(5)});
  gTableInfoHolder.Update();
  EXPECT_EQ(gTableInfoHolder.tablesChangedCount, changes + 1);
  EXPECT_EQ(order(), (std::vector<std::int32_t>{2, 5, 1}));  // the lost table follows the installed ones
  const Jy::SharedPointer<cTableInfoBase> gone = gTableInfoHolder.FindTableInfoPtrByContextID(1);
  ASSERT_TRUE(gone);
  EXPECT_FALSE(gone->IsStartable());
  EXPECT_FALSE(gone->IsVisible());
  EXPECT_FALSE(gone->hasTableInfo);
}

TEST_F(TableList, ABaseTableSelectsItsFirstSkinAndTakesItsState) {
  publish({installed(20, 5, -1, true), installed(22, 2, 20), installed(21, 1, 20), installed(30, 3)});
  gTableInfoHolder.Init();
  const Jy::SharedPointer<cTableInfoBase> base = gTableInfoHolder.FindTableInfoPtrByContextID(20);
  ASSERT_TRUE(base);
  EXPECT_TRUE(base->IsBaseTable());
  ASSERT_EQ(base->skins.count, 2);
  EXPECT_EQ(base->skins.items[0]->contextId, 21);  // menu order
  Jy::SharedPointer<cTableInfoBase> active = base->GetActiveSkin();
  ASSERT_TRUE(active);
  EXPECT_EQ(active->contextId, 21);
  EXPECT_EQ(active->parent, base.get());

  EXPECT_FALSE(base->SetActiveSkin(30));  // not one of its skins
  EXPECT_EQ(base->GetActiveSkin()->contextId, 21);
  EXPECT_TRUE(base->SetActiveSkin(22));
  EXPECT_TRUE(base->skinChosen);
  EXPECT_EQ(base->GetActiveSkin()->contextId, 22);

  const Jy::SharedPointer<cTableInfoBase> plain = gTableInfoHolder.FindTableInfoPtrByContextID(30);
  EXPECT_FALSE(plain->IsBaseTable());
  EXPECT_FALSE(plain->GetActiveSkin());
}

TEST_F(TableList, ASkinWhoseBaseIsNotInstalledMakesAnEmptyBaseRecordThatTakesItsState) {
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
  gVODHandler.changed.Trigger();  // not followed before Init
  EXPECT_EQ(gTableInfoHolder.tablesChangedCount, before);
  gTableInfoHolder.Init();
  const std::int32_t afterInit = gTableInfoHolder.tablesChangedCount;
  gVODHandler.changed.Trigger();
  EXPECT_EQ(gTableInfoHolder.tablesChangedCount, afterInit + 1);
  gTableInfoHolder.Destroy();
  gVODHandler.changed.Trigger();
  EXPECT_EQ(gTableInfoHolder.tablesChangedCount, 0);
}

TEST_F(TableList, TrailerAndComingSoonKey) {
  cTableInfoBase record(3);
  EXPECT_FALSE(record.HasTrailer());
  EXPECT_EQ(str(record.GetComingSoonMsgKey()), "COMING_SOON_MESSAGE");
  record.comingSoonMessageKey = "SOON_3";
  record.trailer = "https://video.invalid/3";
  EXPECT_TRUE(record.HasTrailer());
  EXPECT_EQ(str(record.GetComingSoonMsgKey()), "SOON_3");
  EXPECT_EQ(record.GetGUISkinNumber(), -1);
}

TEST_F(TableList, AnIndexOutsideTheListStops) {
  publish({installed(1)});
  gTableInfoHolder.Init();
  EXPECT_FATAL(gTableInfoHolder.GetTableInfo(1));
  EXPECT_FATAL(gTableInfoHolder.GetTableInfo(-1));
  EXPECT_EQ(gTableInfoHolder.GetTableInfo(0)->contextId, 1);
}

}  // namespace
