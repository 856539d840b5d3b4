#pragma once

// The table screen's kit in gui.jyp (GUI units). The screen shares its
// place with the info pane, which stands from kTableScreenRightEdge to the
// right, so the panel and its rows keep to the left of that line:
//
//   gui_table_screen.jym  root "table_screen": the painted panel "quad"
//                         (gui_menu_panel.jyt) in the space "plate" at
//                         kTableScreenX, the rectangle "Area" over it,
//                         the row dummies "Row01" .. "Row05" top to bottom,
//                         the camera "Cam_GUI" and the menu's sparkle;
//   gui_table_button.jym  a row's button (gui_menu_button.jyt,
//                         kTableButtonWidth x kTableButtonHeight) with its
//                         caption rectangle "Area" and focus dummy
//                         "Dummy01";
//   gui_table_focus.jym   the focus glow around one row's button (plane
//                         "icon").

#include <vector>

#include "tools/guipack/GuiPack.h"

namespace GuiPack {

inline constexpr int kTableScreenRows = 5;
inline constexpr float kTableScreenRightEdge = 0.65f;
inline constexpr float kTableScreenWidth = 3.6f;
inline constexpr float kTableScreenX = kTableScreenRightEdge - kTableScreenWidth / 2.0f;
inline constexpr float kTableRowStep = 0.95f;
inline constexpr float kTableScreenHeight = kTableRowStep * kTableScreenRows + 0.25f;
inline constexpr float kTableButtonWidth = 3.3f;
inline constexpr float kTableButtonHeight = 0.8f;
inline constexpr float kTableFocusMargin = 0.25f;

// The y of row `index` (0 the top one).
inline constexpr float tableRowY(int index) {
  return kTableRowStep * (static_cast<float>(kTableScreenRows - 1) / 2.0f - static_cast<float>(index));
}

void addTableScreenKitFiles(std::vector<PackageFile>& files);

}  // namespace GuiPack
