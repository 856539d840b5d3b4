#pragma once

// The result screen's kit in gui.jyp (GUI units, laid out within the
// menus' camera's -2.25..2.25 each way; four buttons across):
//
//   gui_result_root.jym   root "result_root": the camera "Cam_GUI", the
//                         panel's "PanelAt" (left of the info pane) and the
//                         buttons' "Button1At" .. "Button4At" (the
//                         publishing screen uses the same);
//   gui_result.jym        root "result": the painted panel quad "panel"
//                         behind it all, the table's icon quad "icon", the
//                         text rectangles "ScoreArea", "MsgArea", the rows'
//                         "Caption1" .. "Caption8" and "Value1" .. "Value8",
//                         "WizardMsgArea", "LBMsgArea" and the list's dummy
//                         "ListAt";
//   gui_result_list.jym   the friends list: its "Area", the title's "Title",
//                         the row dummies "Row1At" .. "Row6At" and "DividerAt";
//   gui_result_row.jym    a list row: the rectangles "RankArea", "NameArea"
//                         and "ScoreArea";
//   gui_result_divider.jym  the thin divider line;
//   gui_result_button.jym  a button of the row (the menus' painted face,
//                         "Area" and "Dummy01"), kResultButtonWidth x
//                         kResultButtonHeight, and gui_result_focus.jym
//                         the focus around it (plane "icon");
//   gui_publish.jym       the publishing panel: "MsgArea", "StoryArea" and
//                         the button dummies "Button0At" .. "Button2At".

#include <vector>

#include "tools/guipack/GuiInfoPaneKit.h"
#include "tools/guipack/GuiPack.h"

namespace GuiPack {

inline constexpr int kResultRows = 8;
inline constexpr int kResultListRows = 6;
// Four across, kResultButtonStep apart with a small gap between them, wide
// enough for the longest caption at a readable size and inside the
// camera's -4..4 across.
inline constexpr float kResultButtonsY = -3.45f;
inline constexpr float kResultButtonStep = 1.9f;
inline constexpr float kResultButtonWidth = 1.8f;
inline constexpr float kResultButtonHeight = 0.7f;
// The panel's column of lines (centred on kResultPanelX) and the friends
// list's rows, kResultRowHeight each, centred on kResultListY.
inline constexpr float kResultLineWidth = 3.8f;
inline constexpr float kResultListY = -1.65f;
inline constexpr float kResultRowHeight = 0.34f;
// The count-up rows from this height down, this far apart; the sign-in
// messages' rectangles two lines high at the panel's reading size, the
// wizard's in the place of a ninth row, the friends list's across its
// middle.
inline constexpr float kResultRowsY = 2.85f;
inline constexpr float kResultRowStep = 0.34f;
inline constexpr float kResultMsgHeight = 0.64f;
inline constexpr float kResultWizardMsgY = kResultRowsY - kResultRowStep * static_cast<float>(kResultRows);
// The panel (the lines and a margin each side, wider than its painted rim
// and rounded corners, so that no text or the icon stands on them) stands
// left of the info pane the screen shows beside it, clear of its edge by a
// small gap, so that the totals never run under it.
inline constexpr float kResultPanelMargin = 0.3f;
inline constexpr float kResultPanelMarginY = 0.2f;
inline constexpr float kResultPanelWidth = kResultLineWidth + 2.0f * kResultPanelMargin;
inline constexpr float kResultPanelX = kInfoPaneX - kInfoPaneWidth / 2.0f - 0.25f - kResultPanelWidth / 2.0f;
// The score's line at the panel's top, and the panel's top and bottom.
inline constexpr float kResultTopY = 3.6f;
inline constexpr float kResultLineHeight = 0.3f;
inline constexpr float kResultPanelTop = kResultTopY + kResultLineHeight / 2.0f + kResultPanelMarginY;
inline constexpr float kResultPanelBottom =
    kResultListY - kResultRowHeight * static_cast<float>(kResultListRows) / 2.0f - kResultPanelMarginY;

// Appends the result kit's entries.
void addResultKitFiles(std::vector<PackageFile>& files);

}  // namespace GuiPack
