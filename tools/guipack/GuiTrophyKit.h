#pragma once

// The trophy screen's kit in gui.jyp (GUI units; the kit's camera spans
// -4..4 across and up):
//
//   gui_trophy_panel.jym  root "trophy_panel": "Cam_GUI", the panel quad
//                         "panel", the row's rectangle "RowArea", the icon
//                         dummies "Trophy1At" .. "Trophy5At" across it, the
//                         table switch's "SwitchAt" above and the text
//                         rectangles "NameArea" and "DescArea" below;
//   gui_trophy_icon.jym   one trophy: the mesh "quad" (material "trophy",
//                         the plane the picture goes on), the rectangle
//                         "Area", "Dummy01".

#include <vector>

#include "tools/guipack/GuiPack.h"

namespace GuiPack {

inline constexpr int kTrophySlots = 5;

// Appends the trophy kit's entries.
void addTrophyKitFiles(std::vector<PackageFile>& files);

}  // namespace GuiPack
