#pragma once

// The trophy screen's kit in gui.jyp (GUI units; the kit's camera spans
// -4..4 across and up):
//
//   gui_trophy_panel.jym  root "trophy_panel": "Cam_GUI", the panel quad
//                         "panel" (gui_trophy_panel.jyt), the sunken shelf
//                         "shelf" the icons stand on and the framed box
//                         "info" behind the chosen trophy's texts; the row's
//                         rectangle "RowArea", the icon dummies "Trophy1At"
//                         .. "Trophy5At" across it, the table switch's
//                         "SwitchAt" above and the text rectangles
//                         "NameArea" and "DescArea" inside the box;
//   gui_trophy_icon.jym   one trophy: its raised tile "card", the focus glow
//                         "glow" around it (shown while the trophy is the
//                         chosen one), the mesh "quad" (material "trophy",
//                         the plane the picture goes on, a golden cup of its
//                         own), the rectangle "Area" and "Dummy01";
//   gui_trophy_icon.jya   the icon's clips "in", "out", "select" and
//                         "default": the whole icon slides in and out, and
//                         lifts with its glow on when selected;
//   gui_trophy_locked.jyt the placeholder of a locked trophy: the cup
//                         greyed, with a padlock over its foot.

#include <array>
#include <cstdint>
#include <vector>

#include "tools/guipack/GuiPack.h"

namespace GuiPack {

inline constexpr int kTrophySlots = 5;
inline constexpr float kTrophyIconSize = 1.3f;
// The panel, the table switch along its top, the row of icons across it
// and the box of texts below. The panel's top stays under the chrome's
// Home and Back in the top corners (they reach down to y = 2.8).
inline constexpr float kTrophyPanelWidth = 7.6f;
inline constexpr float kTrophyPanelHeight = 6.0f;
inline constexpr float kTrophyPanelY = -0.35f;
inline constexpr float kTrophySwitchY = kTrophyPanelY + 2.2f;
inline constexpr float kTrophyRowY = kTrophyPanelY + 0.55f;
inline constexpr float kTrophyInfoY = kTrophyPanelY - 1.65f;
inline constexpr float kTrophyInfoHeight = 2.3f;
inline constexpr float kTrophyInnerWidth = 7.1f;
inline constexpr const char* kTrophyCupTexture = "gui_trophy_cup.jyt";
inline constexpr const char* kTrophyLockedTexture = "gui_trophy_locked.jyt";
// The screen's painted faces, in their kit colours: the panel, the shelf
// under the row, the box behind the texts and an icon's tile.
inline constexpr std::array<KitTexture, 4> kTrophyTextures = {{
    {"gui_trophy_panel.jyt", {26, 34, 104, 240}},
    {"gui_trophy_shelf.jyt", {12, 16, 52, 255}},
    {"gui_trophy_info.jyt", {16, 22, 66, 255}},
    {"gui_trophy_card.jyt", {44, 60, 150, 255}},
}};
// The cup's metal, unlocked and locked.
inline constexpr std::array<std::uint8_t, 3> kTrophyGold = {236, 184, 40};
inline constexpr std::array<std::uint8_t, 3> kTrophyGrey = {118, 124, 140};

// A cup on a clear square: golden, or greyed with a padlock.
std::vector<std::uint8_t> trophyCup(bool locked);
// Appends the trophy kit's entries.
void addTrophyKitFiles(std::vector<PackageFile>& files);

}  // namespace GuiPack
