/*
 * Checks that the table HUD layout puts the launch button at set coordinates on a 1024 by 768
 * display for each of four button positions.
 */
#include "menu/LaunchButton.h"

#include <gtest/gtest.h>

#include "shell/DisplayManager.h"
#include "table/TableHudLayout.h"

namespace {

TEST(LaunchButtonTest, TheHudLayoutPlacesTheButtonWhereTheHudPutsIt) {
  // The layout reads the position through this pointer, so writing launchButtonPos in the loop
  // changes what each get call sees.
  ASSERT_EQ(TableHudLayout::launchButtonPosition, &launchButtonPos);
  displayManager.mWidth = 1024;
  displayManager.mHeight = 768;
  TableHudLayout layout;
  layout.set(0x6010);
  TableHudLayoutData data;
  const struct {
    std::int32_t position;
    std::int32_t x, y;
  } cases[] = {{0, 930, 394}, {1, 94, 394}, {3, 512, 74}, {4, 512, 694}};
  for (const auto& c : cases) {
    launchButtonPos = c.position;
    layout.get(data, TableRenderTarget::screen, true, false, true, false, 1, 0, false, 0, false);
    EXPECT_EQ(data[TableHudLayoutData::launchButtonX], c.x) << c.position;
    EXPECT_EQ(data[TableHudLayoutData::launchButtonY], c.y) << c.position;
  }
  // Puts the globals back so the position and display size set here do not reach later tests.
  launchButtonPos = 0;
  displayManager.mWidth = 0;
  displayManager.mHeight = 0;
}

}  // namespace
