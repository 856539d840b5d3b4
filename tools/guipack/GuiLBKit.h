#pragma once

// The leaderboard screen's kit in gui.jyp (GUI units; the camera spans
// -4..4 across):
//
//   gui_lb_root.jym    root "lb_root": the board's anchor "quad" (a speck)
//                      that "gui_button.jya" slides in and out, the camera
//                      "Cam_GUI" and the place "DashboardAt";
//   gui_lb_board.jym   the board placed on that quad: its painted window
//                      "board" (gui_lb_back.jyt), the carousel's place
//                      "TableSwitchAt" (kLBSwitchY), the
//                      category caption's rectangle "CategoryArea", the
//                      dial's place "CategorySwitchAt", the panel places
//                      "dummy_list_left", "dummy_list" and "dummy_list_right"
//                      (kLBPanelY, kLBPanelTravel apart), the rectangles
//                      "ClipArea" and "LBScrollArea" over the panels and
//                      "CategoryNameClipArea" over their captions, the
//                      filter's caption "FilterArea" and button "FilterBtnAt",
//                      the arrows' places and the indicator line "line";
//   gui_lb_dial.jym    the category dial: the rectangle "Area", one panel
//                      wide (kLBPanelWidth);
//   gui_lb_switch.jym  the carousel (the leaderboard's and the trophy
//                      screen's): its painted strip "band", its rectangle
//                      "Area" (kLBSwitchWidth x kLBSwitchHeight), the clip
//                      rectangle "Clip" and the slots' place "IconsAt";
//   gui_lb_slot1.jym .. gui_lb_slot7.jym  one carousel slot each: the
//                      table's icon "icon" (a material of its own per slot)
//                      whole inside the focus glow "frame" (gui_focus.jyt)
//                      and the rectangle "Area" (kLBSlotSize square);
//   gui_lb_slot.jya    the slot's clips "default", "select", "focus_on" and
//                      "focus_off": the frame shows on the selected table;
//   gui_lb_panel.jym   one category panel (kLBPanelWidth x kLBPanelHeight,
//                      gui_lb_panel.jyt): the row places "Row01At" to
//                      "Row07At" kLBRowStep apart, the caption rectangles
//                      "CategoryArea" and "FilterArea", "EmptyArea", the
//                      social overlay "overlay" and its button's place
//                      "ConnectAt";
//   gui_lb_row.jym     one row: the painted bars "bg_on" (gui_lb_row_on.jyt)
//                      and "bg_off" (gui_lb_row.jyt), the flags "flag_f"
//                      and "flag_b", and the text rectangles "RankArea",
//                      "NameArea", "TeamArea" and "ScoreArea".

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/guipack/GuiPack.h"

namespace GuiPack {

inline constexpr float kLBSwitchY = 3.35f;
// The strip stands between the chrome's Home and Back in the top corners
// (they reach in to x = +-2.9 down to y = 2.8).
inline constexpr float kLBSwitchWidth = 5.2f;
inline constexpr float kLBSwitchHeight = 1.0f;
inline constexpr float kLBStripWidth = kLBSwitchWidth + 0.3f;
inline constexpr float kLBStripHeight = kLBSwitchHeight + 0.3f;
inline constexpr const char* kLBStripTexture = "gui_lb_strip.jyt";
inline constexpr std::array<std::uint8_t, 4> kLBStripColour = {30, 45, 100, 255};
inline constexpr float kLBSlotSize = 1.0f;
inline constexpr int kLBSlots = 7;
// The icon inside the slot, and the focus glow around it: the glow's
// frame runs along its quad's inner 85 %, just outside the icon.
inline constexpr float kLBSlotIcon = 0.76f;
inline constexpr float kLBSlotFrame = 0.98f;
inline constexpr float kLBCategoryY = 2.35f;
inline constexpr float kLBPanelY = -0.35f;
inline constexpr float kLBPanelWidth = 6.0f;
inline constexpr float kLBPanelHeight = 4.6f;
inline constexpr float kLBPanelTravel = 7.5f;
inline constexpr float kLBFirstRowY = 1.55f;
inline constexpr float kLBRowStep = 0.55f;
inline constexpr int kLBRows = 7;
inline constexpr float kLBRowWidth = 5.6f;
inline constexpr float kLBRowHeight = 0.5f;
inline constexpr float kLBFilterY = -3.05f;
inline constexpr float kLBArrowX = 3.42f;
// The board: the menus' painted window under the strip, from kLBBoardTop
// down to kLBBoardBottom; along its foot the filter in force and, side by
// side, the Filter and Dashboard buttons (the pause column's painted
// buttons, kLBButtonWidth x kLBButtonHeight), their focus glows apart.
inline constexpr float kLBBoardWidth = 7.6f;
inline constexpr float kLBBoardTop = 2.65f;
inline constexpr float kLBBoardBottom = -4.45f;
inline constexpr float kLBButtonWidth = 3.2f;
inline constexpr float kLBButtonHeight = 0.7f;
inline constexpr float kLBButtonFocusMargin = 0.2f;
inline constexpr float kLBButtonX = 1.75f;
inline constexpr float kLBButtonY = -3.85f;
static_assert(kLBSwitchY - kLBStripHeight / 2.0f >= kLBBoardTop, "the strip runs over the board");
static_assert(kLBButtonX - (kLBButtonWidth + kLBButtonFocusMargin) / 2.0f >= 0.0f, "the buttons' glows meet");
static_assert(kLBButtonX + kLBButtonWidth / 2.0f <= kLBBoardWidth / 2.0f - 0.15f,
              "a button runs over the board's side");
static_assert(kLBButtonY - (kLBButtonHeight + kLBButtonFocusMargin) / 2.0f >= kLBBoardBottom + 0.1f,
              "the buttons hang over the board's foot");
static_assert(kLBButtonY + (kLBButtonHeight + kLBButtonFocusMargin) / 2.0f <= kLBFilterY - 0.2f,
              "the buttons reach the filter's caption");
static_assert(kLBFilterY + 0.2f <= kLBPanelY - kLBPanelHeight / 2.0f,
              "the filter's caption runs into the panel");
// The arrows: round buttons right and left of the panel, clear of it.
inline constexpr float kLBArrowSize = 0.6f;
static_assert(kLBArrowX - kLBArrowSize / 2.0f >= kLBPanelWidth / 2.0f + 0.1f, "an arrow covers the panel");
static_assert(kLBArrowX + kLBArrowSize / 2.0f <= kLBBoardWidth / 2.0f - 0.05f, "an arrow runs off the board");
inline constexpr KitTexture kLBBoardTexture = {"gui_lb_back.jyt", {15, 20, 45, 255}};
inline constexpr KitTexture kLBPanelTexture = {"gui_lb_panel.jyt", {35, 55, 110, 255}};
inline constexpr KitTexture kLBRowTexture = {"gui_lb_row.jyt", {20, 30, 70, 255}};
inline constexpr KitTexture kLBRowOnTexture = {"gui_lb_row_on.jyt", {255, 214, 40, 255}};

JyTool::ModelFile lbRootModel();
JyTool::ModelFile lbBoardModel();
JyTool::ModelFile lbDialModel();
JyTool::ModelFile lbSwitchModel();
JyTool::ModelFile lbSlotModel(int slot);
// The file of slot `slot` (1 .. kLBSlots).
std::string lbSlotFile(int slot);
JyaWriter::Animation lbSlotAnimation();
JyTool::ModelFile lbPanelModel();
JyTool::ModelFile lbRowModel();
// Appends the leaderboard screen's entries.
void addLBKitFiles(std::vector<PackageFile>& files);

}  // namespace GuiPack
