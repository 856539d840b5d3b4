#pragma once

// The menu widgets' kit in gui.jyp, beside the widget kit (GUI units):
//
//   gui_choser.jym   a switch side: root "choser" with the quads
//                    "gui_choser_on" (gui_highlight.jyt) and
//                    "gui_choser_off" (gui_white.jyt), kChoserSize across,
//                    one over the other;
//   gui_prompt.jym   a shortcut prompt: root "prompt" with the rectangle
//                    "Area" (kPromptWidth x kPromptHeight), the plane
//                    "icon" (kPromptHeight square) centred on its left end
//                    and the dummy "Dummy01" in front;
//   gui_plane_button.jym  a button drawn on model spaces: root
//                    "plane_button" with the quads "plane"
//                    (gui_button.jyt) and "highlight" (gui_highlight.jyt,
//                    in front of it) and the rectangle "touch", all
//                    kWidgetSize across.

#include <vector>

#include "tools/guipack/GuiPack.h"

namespace GuiPack {

inline constexpr float kChoserSize = 0.8f;
inline constexpr float kPromptWidth = 2.4f;
inline constexpr float kPromptHeight = 0.5f;

JyTool::ModelFile choserModel();
JyTool::ModelFile promptModel();
JyTool::ModelFile planeButtonModel();
// Appends the menu kit's entries.
void addMenuKitFiles(std::vector<PackageFile>& files);

}  // namespace GuiPack
