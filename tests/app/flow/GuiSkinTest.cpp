#include "app/flow/GuiSkin.h"

#include <gtest/gtest.h>

#include "content/TableInfoHolder.h"
#include "menu/GUISkinHandler.h"
#include "shell/Applet.h"

namespace {

// A table list of: a plain table (context 10), a base table (context 20)
// whose selected skin is context 21 beside context 22, and a base table
// (context 30) with no skin selected. Menu skins are named by context id.
class GuiSkinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gTableInfoHolder.Destroy();
    gApplet.mLimitedDevice = false;
    gTableInfoHolder.GetCreateTableInfo(10);
    cTableInfoBase& base = gTableInfoHolder.GetCreateTableInfo(20);
    base.hasTableInfo = true;
    base.tableInfo.baseTable = true;
    for (std::int32_t id : {21, 22}) {
      cTableInfoBase& skin = gTableInfoHolder.GetCreateTableInfo(id);
      skin.parent = &base;
      base.skins.add(&skin);
    }
    base.activeSkin = 21;
    cTableInfoBase& bare = gTableInfoHolder.GetCreateTableInfo(30);
    bare.hasTableInfo = true;
    bare.tableInfo.baseTable = true;
  }
  void TearDown() override {
    gTableInfoHolder.Destroy();
    gGUISkinHandler.SetGuiSkin(0);
  }

  static std::int32_t indexOf(std::int32_t contextId) {
    return gTableInfoHolder.FindTableInfoByContextID(contextId);
  }
};

TEST_F(GuiSkinTest, TablesGiveTheirSkinNumberAndBaseTablesTheirSelectedSkins) {
  struct Case {
    std::int32_t contextId;
    std::int32_t skin;
  };
  const Case cases[] = {{10, 10}, {20, 21}, {21, 21}, {22, 22}, {30, -1}, {99, -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(guiSkinNumberForContextId(c.contextId), c.skin) << c.contextId;
    ActivateGUISkin(c.contextId);
    EXPECT_EQ(gGUISkinHandler.GetRequestedSkin(), c.skin) << c.contextId;
    if (c.contextId == 99) continue;
    EXPECT_EQ(guiSkinNumberForIndex(indexOf(c.contextId)), c.skin) << c.contextId;
    gGUISkinHandler.SetGuiSkin(100);
    ActivateGUISkinByIndex(indexOf(c.contextId));
    EXPECT_EQ(gGUISkinHandler.GetRequestedSkin(), c.skin) << c.contextId;
  }
  // Selecting the other skin of the base table changes its number.
  ASSERT_TRUE(gTableInfoHolder.FindTableInfoPtrByContextID(20)->SetActiveSkin(22));
  EXPECT_EQ(guiSkinNumberForContextId(20), 22);
}

TEST_F(GuiSkinTest, IndexMinusOneAndIndicesOutsideTheListSelectTheDefaultLook) {
  for (std::int32_t index : {-1, -2, gTableInfoHolder.GetTableCount(), 1000}) {
    gGUISkinHandler.SetGuiSkin(100);
    ActivateGUISkinByIndex(index);
    EXPECT_EQ(gGUISkinHandler.GetRequestedSkin(), -1) << index;
  }
  // Index -1 does not need a table list at all.
  gTableInfoHolder.Destroy();
  ActivateGUISkinByIndex(-1);
  EXPECT_EQ(gGUISkinHandler.GetRequestedSkin(), -1);
}

TEST_F(GuiSkinTest, RefreshAppliesTheSkinOfTheContextAgain) {
  RefreshGUISkin(20);
  EXPECT_EQ(gGUISkinHandler.GetRequestedSkin(), 21);
  RefreshGUISkin(99);
  EXPECT_EQ(gGUISkinHandler.GetRequestedSkin(), -1);
}

}  // namespace
