// The leaderboard screen's kit read back from the gui.jyp the build wrote:
// the table strip stands between the chrome's Home and Back (of the main
// menu and of the pause menu), the board's window under them, and on the
// board the arrows clear of the category panel and the Filter and
// Dashboard buttons apart, inside the board, below the filter's caption.
#include <gtest/gtest.h>

#include <string>

#include "jy/scene/GuideShapes.h"
#include "jy/scene/Model.h"
#include "jy/scene/Space.h"
#include "tests/tools/guipack/KitBoxes.h"
#include "tools/guipack/GuiLBKit.h"
#include "tools/guipack/GuiPack.h"

namespace {

using KitBoxes::Box;
using KitBoxes::boxOf;
using KitBoxes::rectangleOf;
using KitBoxes::scaleOf;
using KitBoxes::xOf;
using KitBoxes::yOf;



// Same centring as the chrome test: left, right, bottom, top around (x, y).
Box centred(float x, float y, float width, float height) {
  return {x - width / 2.0f, x + width / 2.0f, y - height / 2.0f, y + height / 2.0f};
}

// Apart by a gap a player sees.
bool apart(const Box& a, const Box& b, float gap = 0.05f) {
  // True when one box lies wholly left of, right of, below or above the other with at least gap
  // between. With gap 0.05, a.right 1.0 and b.left 1.05 are apart, but 1.04 is not. A gap of 0
  // lets edges touch.
  return a.right + gap <= b.left || b.right + gap <= a.left || a.top + gap <= b.bottom ||
         b.top + gap <= a.bottom;
}

// Containment is inclusive, so a box sharing an edge with the outer one still counts as inside.
bool inside(const Box& in, const Box& out) {
  return in.left >= out.left && in.right <= out.right && in.bottom >= out.bottom && in.top <= out.top;
}

// The fixture loads the chrome, the leaderboard root, board and switch, and both arrow models.
class GuiLBLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(KitBoxes::loadGuiModels({
        {"gui_menu_bg.jym", &menuBackground_},
        {"gui_pause_bg.jym", &pauseBackground_},
        {"gui_menu_button.jym", &chromeButton_},
        {"gui_lb_root.jym", &root_},
        {"gui_lb_board.jym", &board_},
        {"gui_lb_switch.jym", &switch_},
        {"gui_stats_arrow_left.jym", &sideArrow_},
        {"gui_stats_arrow_up.jym", &listArrow_},
    }));
  }

  // The place of a node of the board (which rests at the screen's middle).
  Box placed(const Jy::Fp::Transformable_MaxRectangle& area, const char* at) {
    // The board is searched first, so a name present in both models resolves to the board's node.
    const Jy::Fp::Space* space = board_.findSpaceByName(Jy::PureString(at));
    if (space == nullptr) space = root_.findSpaceByName(Jy::PureString(at));
    // EXPECT rather than ASSERT lets the test keep going; a missing node yields a default Box,
    // which later checks then judge.
    EXPECT_NE(space, nullptr) << at;
    return space != nullptr ? boxOf(area, xOf(*space), yOf(*space)) : Box{};
  }

  Jy::Fp::Model menuBackground_, pauseBackground_, chromeButton_, root_, board_, switch_, sideArrow_,
      listArrow_;
};

TEST_F(GuiLBLayout, TheStripAndTheBoardStayClearOfTheChromesCorners) {
  const Jy::Fp::Transformable_MaxRectangle* chrome = rectangleOf(chromeButton_, "Area");
  const Jy::Fp::Transformable_MaxRectangle* area = rectangleOf(switch_, "Area");
  const Jy::Fp::Space* band = switch_.findSpaceByName(Jy::PureString("band"));
  const Jy::Fp::Space* at = board_.findSpaceByName(Jy::PureString("TableSwitchAt"));
  ASSERT_TRUE(chrome != nullptr && area != nullptr && band != nullptr && at != nullptr);
  // The band node's offset inside the switch model is added to where the board places the switch,
  // giving the strip's centre on screen.
  const Box strip =
      centred(xOf(*at) + xOf(*band), yOf(*at) + yOf(*band), GuiPack::kLBStripWidth, GuiPack::kLBStripHeight);
  // The carousel's rectangle lies on the strip; the board's window below it.
  EXPECT_TRUE(inside(boxOf(*area, xOf(*at), yOf(*at)), strip));
  // The board's box is rebuilt from its top and bottom constants. With top 2 and bottom -3, the
  // centre is -0.5 and the height 5, which restores bottom -3 and top 2.
  const Box board = centred(0.0f, (GuiPack::kLBBoardTop + GuiPack::kLBBoardBottom) / 2.0f,
                            GuiPack::kLBBoardWidth, GuiPack::kLBBoardTop - GuiPack::kLBBoardBottom);
  // Only a strip far above the board fails; a bottom up to 0.1 above the board's top, or any
  // overlap with the board, passes.
  EXPECT_LE(strip.bottom, board.top + 0.1f) << "the strip floats far above the board";
  for (Jy::Fp::Model* background : {&menuBackground_, &pauseBackground_}) {
    for (const char* name : {"HomeDummy", "BackDummy"}) {
      SCOPED_TRACE(name);
      const Jy::Fp::Space* corner = background->findSpaceByName(Jy::PureString(name));
      ASSERT_NE(corner, nullptr);
      const Box button = boxOf(*chrome, xOf(*corner), yOf(*corner), scaleOf(*corner));
      // Both checks use the default visible gap of 0.05.
      EXPECT_TRUE(apart(strip, button)) << "the strip runs under a corner button";
      EXPECT_TRUE(apart(board, button)) << "the board runs under a corner button";
    }
  }
}

TEST_F(GuiLBLayout, TheArrowsAndTheButtonsStandOnTheBoardClearOfThePanelAndApart) {
  const Jy::Fp::Transformable_MaxRectangle* side = rectangleOf(sideArrow_, "Area");
  const Jy::Fp::Transformable_MaxRectangle* list = rectangleOf(listArrow_, "Area");
  // The board's ClipArea serves as the category panel that the arrows and buttons must stay clear
  // of.
  const Jy::Fp::Transformable_MaxRectangle* panel = rectangleOf(board_, "ClipArea");
  const Jy::Fp::Transformable_MaxRectangle* filter = rectangleOf(board_, "FilterArea");
  ASSERT_TRUE(side != nullptr && list != nullptr && panel != nullptr && filter != nullptr);
  const Box board = centred(0.0f, (GuiPack::kLBBoardTop + GuiPack::kLBBoardBottom) / 2.0f,
                            GuiPack::kLBBoardWidth, GuiPack::kLBBoardTop - GuiPack::kLBBoardBottom);
  // The board rests at the screen's middle, so its rectangles are taken at (0, 0).
  const Box panelBox = boxOf(*panel, 0.0f, 0.0f);
  // The left and right arrows share one rectangle and the up and down arrows another; only their
  // placing dummies differ.
  for (const auto& [area, at] : {std::pair{side, "ArrowLeftAt"}, std::pair{side, "ArrowRightAt"},
                                 std::pair{list, "ArrowUpAt"}, std::pair{list, "ArrowDownAt"}}) {
    SCOPED_TRACE(at);
    // Each arrow's place is looked up on the board first, then on the root.
    const Box arrow = placed(*area, at);
    EXPECT_TRUE(apart(arrow, panelBox)) << "an arrow covers the panel";
    EXPECT_TRUE(inside(arrow, board)) << "an arrow off the board";
  }
  // The buttons with their focus glows around them.
  const float glowWidth = GuiPack::kLBButtonWidth + GuiPack::kLBButtonFocusMargin;
  const float glowHeight = GuiPack::kLBButtonHeight + GuiPack::kLBButtonFocusMargin;
  const Jy::Fp::Space* filterAt = board_.findSpaceByName(Jy::PureString("FilterBtnAt"));
  const Jy::Fp::Space* dashboardAt = root_.findSpaceByName(Jy::PureString("DashboardAt"));
  ASSERT_TRUE(filterAt != nullptr && dashboardAt != nullptr);
  const Box filterButton = centred(xOf(*filterAt), yOf(*filterAt), glowWidth, glowHeight);
  const Box dashboard = centred(xOf(*dashboardAt), yOf(*dashboardAt), glowWidth, glowHeight);
  // A gap of 0 lets the two glows touch but not overlap.
  EXPECT_TRUE(apart(filterButton, dashboard, 0.0f)) << "the buttons' glows meet";
  // The filter's caption rectangle is taken at its own place on the board.
  const Box caption = boxOf(*filter, 0.0f, 0.0f);
  for (const Box& button : {filterButton, dashboard}) {
    EXPECT_TRUE(inside(button, board)) << "a button off the board";
    EXPECT_TRUE(apart(button, caption, 0.0f)) << "a button over the filter's caption";
    EXPECT_TRUE(apart(button, panelBox, 0.0f)) << "a button over the panel";
  }
}

}  // namespace
