#pragma once

// What the loading screen shows, in gui.jyp (GUI units, the camera's -4..4
// across):
//
//   gui_loading.jym  root "loading": the painted panel "quad"
//                    (gui_menu_panel.jyt) in the middle; on it, from the
//                    top, the rectangle "LoadingArea" of the "Loading..."
//                    label, the plane "picture" that shows the table's
//                    loading picture, the progress bar's trough "bar"
//                    (gui_progress_trough.jyt) with its fill "fill"
//                    (gui_progress_fill.jyt) under the space "fill_anchor"
//                    at the trough's inner left edge, so that scaling the
//                    anchor across grows the fill to the right, and the
//                    rectangle "TipArea" of the tips; the orthographic
//                    camera "Cam_GUI".

#include <vector>

#include "tools/guipack/GuiPack.h"

namespace GuiPack {

inline constexpr float kLoadingPanelWidth = 7.4f;
inline constexpr float kLoadingPanelHeight = 9.6f;
inline constexpr float kLoadingLabelY = 3.95f;
inline constexpr float kLoadingLabelHeight = 1.0f;
inline constexpr float kLoadingPictureY = 1.45f;
inline constexpr float kLoadingPictureWidth = 6.4f;
inline constexpr float kLoadingPictureHeight = 3.6f;
inline constexpr float kLoadingBarY = -1.05f;
inline constexpr float kLoadingBarWidth = 6.4f;
inline constexpr float kLoadingBarHeight = 0.8f;
// The fill inside the trough's rim.
inline constexpr float kLoadingFillWidth = 6.08f;
inline constexpr float kLoadingFillHeight = 0.5f;
inline constexpr float kLoadingTipY = -3.0f;
inline constexpr float kLoadingTipHeight = 2.6f;
inline constexpr float kLoadingTextWidth = 6.4f;

JyTool::ModelFile loadingModel();
void addLoadingKitFiles(std::vector<PackageFile>& files);

}  // namespace GuiPack
