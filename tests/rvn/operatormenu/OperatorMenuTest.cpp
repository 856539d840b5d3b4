// The table script's operator menu and settings handler as the running
// table reaches them: installed by the script's objects, opened large on the
// display, closed by the "end" slot (which resets the table), by a restart
// or when nothing of the menu has the focus.

#include <cstdint>

#include <gtest/gtest.h>

#include "rvn/operatormenu/OperatorMenu.h"
#include "rvn/operatormenu/SettingsHandler.h"
#include "tests/rvn/runtime/HostedTable.h"

namespace {

using HostedTableTest::HostedTable;

class OperatorMenuTest : public HostedTable {
 protected:
  void SetUp() override {
    HostedTable::SetUp();
    RegisterOperatorMenuTypes();
    ASSERT_TRUE(Build({{"later", "Timer"}}, {})) << LoadError();
    menu_ = Find<OperatorMenu>("theOperatorMenu");
    settings_ = Find<SettingsHandler>("theSettingsHandler");
    ASSERT_NE(menu_, nullptr);
    ASSERT_NE(settings_, nullptr);
  }
  PlayTable& Host() { return *table_->GetHost(); }

  OperatorMenu* menu_ = nullptr;
  SettingsHandler* settings_ = nullptr;
};

TEST_F(OperatorMenuTest, TheScriptsObjectsAreTheOnesTheTableAsks) {
  EXPECT_EQ(table_->GetOperatorMenu(), static_cast<TableOperatorMenu*>(menu_));
  EXPECT_EQ(table_->GetSettingsHandler(), static_cast<TableSettingsHandler*>(settings_));
  EXPECT_EQ(menu_->GetSettingsHandler(), settings_);
  // No setting can differ from the factory's, and no booking is ranked.
  EXPECT_TRUE(table_->IsFactorySettings());
  EXPECT_EQ(table_->GetStatsNum(), 0);
  EXPECT_FALSE(menu_->IsOpen());
  // The menu's buttons are the ones screens borrow from the table.
  EXPECT_EQ(&OperatorMenuButtons::Of(table_.get()), static_cast<const OperatorMenuButtons*>(menu_));
}

TEST_F(OperatorMenuTest, OpeningShowsTheDisplayLargeAndTheSlotsPlaceItUntilTheEndSlotResets) {
  menu_->SetForceFactory();
  table_->OpenOperatorMenu();
  EXPECT_TRUE(menu_->IsOpen());
  EXPECT_FALSE(menu_->IsForcingFactorySettings());
  EXPECT_EQ(Host().operatorMenuMode, operatorMenuOpen);
  EXPECT_EQ(Host().operatorMenuDisplaySize, 3);
  EXPECT_EQ(Host().operatorMenuDisplayPosition, -1);

  menu_->OnDMD_size_Small();
  menu_->OnDMD_Position_topRight();
  EXPECT_EQ(Host().operatorMenuDisplaySize, 1);
  EXPECT_EQ(Host().operatorMenuDisplayPosition, 2);
  menu_->OnDMD_OperatorMenuMode(false);
  EXPECT_EQ(Host().operatorMenuMode, operatorMenuNone);
  menu_->OnDMD_OperatorMenuMode(true);
  EXPECT_EQ(Host().operatorMenuMode, operatorMenuOpen);

  // "end" closes the menu and resets the table, whose display is its own
  // again.
  const std::int32_t end = menu_->FindSlot(VXStr::Ref("end"));
  ASSERT_GE(end, 0);
  const VXVoid none{};
  menu_->GetSlot(static_cast<std::uint32_t>(end)).setter.Call(menu_, &none);
  EXPECT_FALSE(menu_->IsOpen());
  EXPECT_EQ(Host().operatorMenuMode, operatorMenuNone);
  // Closed, the slots place nothing.
  const std::int32_t size = Host().operatorMenuDisplaySize;
  const std::int32_t position = Host().operatorMenuDisplayPosition;
  menu_->OnDMD_size_OFF();
  menu_->OnDMD_Position_bottomLeft();
  menu_->OnDMD_OperatorMenuMode(true);
  EXPECT_EQ(Host().operatorMenuDisplaySize, size);
  EXPECT_EQ(Host().operatorMenuDisplayPosition, position);
  EXPECT_EQ(Host().operatorMenuMode, operatorMenuNone);
}

TEST_F(OperatorMenuTest, RestartOrAFrameWithNothingFocusedClosesTheMenu) {
  table_->OpenOperatorMenu();
  ASSERT_TRUE(menu_->IsOpen());
  EXPECT_FALSE(table_->IsActive());
  table_->Restart();
  EXPECT_FALSE(menu_->IsOpen());
  EXPECT_EQ(Host().operatorMenuMode, operatorMenuNone);

  table_->OpenOperatorMenu();
  ASSERT_TRUE(menu_->IsOpen());
  Host().operatorMenuMode = operatorMenuNone;  // the host steps its physics
  Frame();
  EXPECT_FALSE(menu_->IsOpen());
}

}  // namespace
