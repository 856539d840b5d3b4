// The chrome of both menus read back from the gui.jyp the build wrote: the
// screen's title stands between Home and Back in the top corners, and the
// trophy screen's panel, with its table strip along its top, below them.
#include <gtest/gtest.h>

#include <string>

#include "jy/scene/GuideShapes.h"
#include "jy/scene/Model.h"
#include "jy/scene/Space.h"
#include "tests/tools/guipack/KitBoxes.h"
#include "tools/guipack/GuiLBKit.h"
#include "tools/guipack/GuiPack.h"
#include "tools/guipack/GuiStartKit.h"
#include "tools/guipack/GuiTrophyKit.h"

namespace {

using KitBoxes::Box;
using KitBoxes::boxOf;
using KitBoxes::overlap;
using KitBoxes::rectangleOf;
using KitBoxes::scaleOf;
using KitBoxes::xOf;
using KitBoxes::yOf;

// Builds a Box of the given width and height centred on (x, y), filling left, right, bottom, top
// in that order; centred(1, 2, 4, 2) gives left -1, right 3, bottom 1, top 3.
Box centred(float x, float y, float width, float height) {
  return {x - width / 2.0f, x + width / 2.0f, y - height / 2.0f, y + height / 2.0f};
}

// Each test gets a fresh fixture whose SetUp loads the four models the chrome and trophy panel are
// built from.
class GuiChromeLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed load is a fatal failure in SetUp, so gtest skips the test body instead of measuring
    // empty models.
    ASSERT_TRUE(KitBoxes::loadGuiModels({
        {"gui_menu_bg.jym", &menuBackground_},
        {"gui_pause_bg.jym", &pauseBackground_},
        {"gui_menu_button.jym", &chromeButton_},
        {"gui_trophy_panel.jym", &panel_},
    }));
  }

  Jy::Fp::Model menuBackground_, pauseBackground_, chromeButton_, panel_;
};

TEST_F(GuiChromeLayout, ThePanelAndItsStripStayClearOfTheChromesCorners) {
  // One chrome button rectangle serves for both Home and Back; each is placed by moving it to a
  // corner dummy's position and scale.
  const Jy::Fp::Transformable_MaxRectangle* chrome = rectangleOf(chromeButton_, "Area");
  const Jy::Fp::Space* quad = panel_.findSpaceByName(Jy::PureString("panel"));
  const Jy::Fp::Space* switchAt = panel_.findSpaceByName(Jy::PureString("SwitchAt"));
  ASSERT_TRUE(chrome != nullptr && quad != nullptr && switchAt != nullptr);
  // The panel's box comes from the panel node's position plus the pack's width and height
  // constants, not from a rectangle stored in the model.
  const Box panel = centred(xOf(*quad), yOf(*quad), GuiPack::kTrophyPanelWidth, GuiPack::kTrophyPanelHeight);
  const Box strip =
      centred(xOf(*switchAt), yOf(*switchAt), GuiPack::kLBStripWidth, GuiPack::kLBStripHeight);
  // The strip lies on the panel, and the panel inside the camera's width.
  EXPECT_GE(strip.bottom, panel.bottom);
  // Together with the check above, this keeps the strip's vertical span within the panel's.
  EXPECT_LE(strip.top, panel.top);
  // The panel's top is not checked against the camera here; the corner buttons below bound it
  // instead.
  EXPECT_GE(panel.left, -GuiPack::kCameraExtent);
  EXPECT_LE(panel.right, GuiPack::kCameraExtent);
  EXPECT_GE(panel.bottom, -GuiPack::kCameraExtent) << "off a landscape screen's foot";
  // Both the main menu and the pause menu carry their own corner dummies and title, so each is
  // checked.
  for (Jy::Fp::Model* background : {&menuBackground_, &pauseBackground_}) {
    const Jy::Fp::Transformable_MaxRectangle* title = rectangleOf(*background, "TitleArea");
    ASSERT_NE(title, nullptr);
    // The title rectangle is taken at (0, 0), where its own placement in the background model
    // already puts it.
    EXPECT_FALSE(overlap(strip, boxOf(*title, 0.0f, 0.0f))) << "the strip runs under the screen's title";
    for (const char* name : {"HomeDummy", "BackDummy"}) {
      SCOPED_TRACE(name);
      const Jy::Fp::Space* corner = background->findSpaceByName(Jy::PureString(name));
      ASSERT_NE(corner, nullptr);
      // The corner dummy's scale is applied, so a scaled-down button gives a smaller box.
      const Box button = boxOf(*chrome, xOf(*corner), yOf(*corner), scaleOf(*corner));
      // A gap a player sees between the button's foot and the panel's top.
      EXPECT_GE(button.bottom - panel.top, 0.05f) << "the panel runs under a corner button";
      EXPECT_FALSE(overlap(strip, button)) << "the strip runs under a corner button";
    }
  }
}

// The title checks run for both backgrounds and both corners, and need only the shared chrome
// button rectangle.
TEST_F(GuiChromeLayout, TheTitleStandsBetweenHomeAndBackAtTheirHeight) {
  const Jy::Fp::Transformable_MaxRectangle* chrome = rectangleOf(chromeButton_, "Area");
  ASSERT_NE(chrome, nullptr);
  for (Jy::Fp::Model* background : {&menuBackground_, &pauseBackground_}) {
    const Jy::Fp::Transformable_MaxRectangle* title = rectangleOf(*background, "TitleArea");
    ASSERT_NE(title, nullptr);
    const Box box = boxOf(*title, 0.0f, 0.0f);
    // The title's width must match the pack's title width constant within 0.01.
    EXPECT_NEAR(box.right - box.left, GuiPack::kChromeTitleWidth, 0.01f);
    // The minimum height is 0.5, with no upper bound.
    EXPECT_GE(box.top - box.bottom, 0.5f) << "too low for a readable line";
    for (const char* name : {"HomeDummy", "BackDummy"}) {
      SCOPED_TRACE(name);
      const Jy::Fp::Space* corner = background->findSpaceByName(Jy::PureString(name));
      ASSERT_NE(corner, nullptr);
      const Box button = boxOf(*chrome, xOf(*corner), yOf(*corner), scaleOf(*corner));
      EXPECT_FALSE(overlap(box, button)) << "the title runs under a corner button";
      // At the buttons' height: its middle level with theirs.
      EXPECT_NEAR((box.top + box.bottom) / 2.0f, (button.top + button.bottom) / 2.0f, 0.05f);
    }
  }
}

}  // namespace
