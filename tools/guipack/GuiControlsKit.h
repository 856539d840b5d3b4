#pragma once

// The controls screen's kit in gui.jyp (GUI units, the kit's camera):
//
//   gui_controls.jym          root "controls": the camera "Cam_GUI", the
//                             settings screens' painted panel "panel" (the
//                             menu set lays its rows on it from
//                             "gui_settings_rows.jym"), the fixed screen's
//                             places "Dummy01".."Dummy06" down the middle,
//                             kControlsRowStep apart from
//                             kControlsFirstRowY, their rectangle
//                             "ControlsArea", and the warning plate
//                             "warning" (hidden until shown) at the panel's
//                             bottom, under its rows;
//   gui_controls_warning.jya  clip 0 shows the plate, clip 1 hides it;
//   gui_controls_warning.jyt  the plate: an exclamation mark on red.

#include <vector>

#include "tools/guipack/GuiPack.h"

namespace GuiPack {

inline constexpr int kControlsRows = 6;
inline constexpr float kControlsFirstRowY = 2.6f;
inline constexpr float kControlsRowStep = 0.95f;

// Appends the controls kit's entries.
void addControlsKitFiles(std::vector<PackageFile>& files);

}  // namespace GuiPack
