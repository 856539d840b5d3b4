#pragma once

// The hot-seat result screen's kit in gui.jyp (GUI units):
//
//   gui_hs_result_root.jym   root "hs_result_root": the camera "Cam_GUI",
//                            the panel's "PanelAt" (at kHSResultPanelX,
//                            left of the info pane) and the buttons'
//                            "RestartAt" and "HomeAt";
//   gui_hs_result_panel.jym  root "hs_result_panel": the rows' clip
//                            rectangle "ContentClip" and the row slots
//                            "dummy_pos01" .. "dummy_pos07", top to bottom;
//   gui_hs_row01.jym .. gui_hs_row04.jym
//                            one player's row each: below the space "slide" the
//                            bar "plate" (material "hs_row", recoloured per
//                            player), the rank icon plane "rank" and the
//                            text rectangles "NameArea" and "ScoreArea";
//   gui_hs_row.jya           the row's "slide": "in" from the left, "out"
//                            to the right;
//   gui_rank_gold.jyt, gui_rank_silver.jyt, gui_rank_bronze.jyt
//                            the rank icons.

#include <vector>

#include "tools/guipack/GuiInfoPaneKit.h"
#include "tools/guipack/GuiPack.h"

namespace GuiPack {

inline constexpr int kHSResultSlots = 7;
// A player's row, and the x of the panel holding the rows: left of the
// info pane the screen shows beside it, clear of its edge by a small gap,
// so that no row's score runs under the pane.
inline constexpr float kHSResultRowWidth = 4.0f;
inline constexpr float kHSResultRowHeight = 0.6f;
inline constexpr float kHSResultPanelX =
    kInfoPaneX - kInfoPaneWidth / 2.0f - 0.25f - kHSResultRowWidth / 2.0f;
inline constexpr float kHSResultPanelY = 0.6f;
inline constexpr float kHSResultSlotTop = 2.1f;
inline constexpr float kHSResultSlotStep = 0.7f;

// Appends the hot-seat result kit's entries.
void addHSResultKitFiles(std::vector<PackageFile>& files);

}  // namespace GuiPack
