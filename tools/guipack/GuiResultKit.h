#pragma once

// The result screen's kit in gui.jyp (GUI units, laid out within the
// menus' camera's -2.25..2.25 each way; the buttons shrunk to fit four
// across):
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
//   gui_publish.jym       the publishing panel: "MsgArea", "StoryArea" and
//                         the button dummies "Button0At" .. "Button2At".

#include <vector>

#include "tools/guipack/GuiPack.h"

namespace GuiPack {

inline constexpr int kResultRows = 8;
inline constexpr int kResultListRows = 6;

// Appends the result kit's entries.
void addResultKitFiles(std::vector<PackageFile>& files);

}  // namespace GuiPack
