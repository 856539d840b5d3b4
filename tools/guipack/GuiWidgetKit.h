#pragma once

// The menu widgets' kit in gui.jyp, beside the button and list kits (GUI
// units; the kit's camera spans -4..4 across and up):
//
//   gui_chooser.jym   root "chooser": the one-line rectangle "Area"
//                     (kChooserWidth x kChooserHeight) and, on it, the mesh
//                     "picture" (kPictureSize square) a texture chooser
//                     shows its pictures on, the dummy "Dummy01" a
//                     little in front, and "PrevAt" and "NextAt" where the
//                     arrow buttons stand left and right of the line;
//   gui_slider.jya    "picture" moving across the chooser's line over
//                     kSliderFrames frames: a slider's value;
//   gui_arrow.jym     an arrow button: a quad kArrowSize square on
//                     gui_highlight.jyt and its rectangle "Area".

#include <vector>

#include "tools/guipack/GuiPack.h"

namespace GuiPack {

inline constexpr float kChooserWidth = 4.0f;
inline constexpr float kChooserHeight = 0.8f;
inline constexpr float kPictureSize = 0.64f;
inline constexpr float kArrowSize = 0.5f;
inline constexpr int kSliderFrames = 30;

JyTool::ModelFile chooserModel();
JyaWriter::Animation sliderAnimation();
// Appends the widget kit's entries.
void addWidgetKitFiles(std::vector<PackageFile>& files);

}  // namespace GuiPack
