#pragma once

// The hot-seat result screen's kit in gui.jyp (GUI units):
//
//   gui_hs_result_root.jym   root "hs_result_root": the camera "Cam_GUI",
//                            the panel's "PanelAt" (at kHSResultPanelX,
//                            left of the info pane) and the buttons'
//                            "RestartAt" and "HomeAt";
//   gui_hs_result_panel.jym  root "hs_result_panel": the menus' painted
//                            panel quad "panel" behind it all, the title's
//                            rectangle "TitleArea", the rows' clip
//                            rectangle "ContentClip" and the row slots
//                            "dummy_pos01" .. "dummy_pos07", top to bottom;
//   gui_hs_row01.jym .. gui_hs_row04.jym
//                            one player's row each: below the space "slide" the
//                            painted bar "plate" (material "hs_row" on
//                            gui_hs_row.jyt, tinted per player), the rank
//                            icon plane "rank" and the text rectangles
//                            "NameArea" and "ScoreArea";
//   gui_hs_row.jya           the row's "slide": "in" from the left, "out"
//                            to the right;
//   gui_rank_gold.jyt, gui_rank_silver.jyt, gui_rank_bronze.jyt
//                            the rank icons: medals struck with 1, 2 and 3.

#include <vector>

#include "tools/guipack/GuiInfoPaneKit.h"
#include "tools/guipack/GuiPack.h"

namespace GuiPack {

inline constexpr int kHSResultSlots = 7;
// A player's row; the panel holding the rows, a margin wider than its
// painted rim around them and the title over them, stands left of the info
// pane the screen shows beside it, clear of its edge by a small gap, so
// that no row's score runs under the pane; its top stays below the
// chrome's buttons in the top corners, its bottom above the screen's own.
inline constexpr float kHSResultRowWidth = 3.6f;
inline constexpr float kHSResultRowHeight = 0.56f;
inline constexpr float kHSResultPanelMargin = 0.3f;
inline constexpr float kHSResultPanelWidth = kHSResultRowWidth + 2.0f * kHSResultPanelMargin;
inline constexpr float kHSResultPanelX =
    kInfoPaneX - kInfoPaneWidth / 2.0f - 0.25f - kHSResultPanelWidth / 2.0f;
inline constexpr float kHSResultPanelY = -0.1f;
// The slots from the panel's middle, the first the highest.
inline constexpr float kHSResultSlotStep = 0.66f;
inline constexpr float kHSResultSlotTop = kHSResultSlotStep * static_cast<float>(kHSResultSlots - 1) / 2.0f;
// The title's line above the slots, and the panel's top and bottom, from
// the panel's middle.
inline constexpr float kHSResultTitleHeight = 0.4f;
inline constexpr float kHSResultTitleY =
    kHSResultSlotTop + kHSResultRowHeight / 2.0f + 0.05f + kHSResultTitleHeight / 2.0f;
inline constexpr float kHSResultPanelTop = kHSResultTitleY + kHSResultTitleHeight / 2.0f + 0.15f;
inline constexpr float kHSResultPanelBottom = -kHSResultSlotTop - kHSResultRowHeight / 2.0f - 0.2f;
// The medal at the row's left, the name beside it and the score, ending
// at the row's right.
inline constexpr float kHSResultRankSize = 0.5f;
inline constexpr float kHSResultRankX = -kHSResultRowWidth / 2.0f + 0.15f + kHSResultRankSize / 2.0f;

// Appends the hot-seat result kit's entries.
void addHSResultKitFiles(std::vector<PackageFile>& files);

}  // namespace GuiPack
