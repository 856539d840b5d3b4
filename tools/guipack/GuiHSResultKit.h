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
//                            "dummy_pos01" .. "dummy_pos07", top to bottom
//                            (at hsResultSlotY);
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
// The slots from the panel's middle, the first the highest. Upright, four
// players take the odd slots and two the middle two of them, a pair step
// apart; three take the even ones, a trio step apart. Lying, four take
// slots 1, 2, 6 and 7 and three 1, 2 and 6: neighbouring slots still hold
// whole rows. So the pair step is as short as that allows, and two
// players' rows stand close, not a row's height or more apart.
inline constexpr float kHSResultRowGap = 0.1f;
inline constexpr float kHSResultTrioStep = kHSResultRowHeight + 0.12f;
inline constexpr float kHSResultPairStep = (kHSResultTrioStep + kHSResultRowHeight + kHSResultRowGap) / 1.5f;
inline constexpr float kHSResultSlotTop = 1.5f * kHSResultPairStep;
// The y of slot `slot` (1 .. kHSResultSlots) from the panel's middle.
inline constexpr float hsResultSlotY(int slot) {
  constexpr float ys[kHSResultSlots] = {kHSResultSlotTop,         kHSResultTrioStep, kHSResultPairStep / 2.0f, 0.0f,
                                        -kHSResultPairStep / 2.0f, -kHSResultTrioStep, -kHSResultSlotTop};
  return slot >= 1 && slot <= kHSResultSlots ? ys[slot - 1] : 0.0f;
}
static_assert(kHSResultSlotTop - kHSResultTrioStep >= kHSResultRowHeight + kHSResultRowGap - 1e-4f,
              "the rows of slots 1 and 2 overlap");
static_assert(kHSResultTrioStep - kHSResultPairStep / 2.0f > 0.0f, "the slots are out of order");
static_assert(kHSResultPairStep - kHSResultRowHeight < kHSResultRowHeight, "two players' rows stand far apart");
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
