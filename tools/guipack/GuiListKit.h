#pragma once

// The list screen's kit in gui.jyp, beside the widget kit (GUI units; the
// kit's camera spans -4..4 across and up):
//
//   gui_list.jym      root "list" (draws nothing): the list window "Area"
//                     and its "Clip" (kListWidth x kListRows rows, centred
//                     on kListCentre), the space "rows" holding the row
//                     dummies "Row0".."Row5" one row apart from
//                     kListCentre.y + 2.5 down (a row above and below the
//                     window), the scroll bar's "Bar" beside the window,
//                     and the dummies "TextAt", "LayoutAt" and "DialAt" of
//                     the screen's other parts;
//   gui_list.jya      "rows" rising by one row over the animation;
//   gui_row.jym       a row: the rectangle "Area" and the dummy "Dummy01"
//                     (draws nothing of its own);
//   gui_swatch_*.jym  quads of one row filling a row in a solid colour;
//   gui_thumb.jym     the scroll bar's thumb;
//   gui_box.jym       the rectangle "Area" of a text box or a dial;
//   gui_option.jym    a dial option, kOptionSize across.

#include <array>
#include <vector>

#include "tools/guipack/GuiPack.h"

namespace GuiPack {

inline constexpr int kListRows = 4;
inline constexpr float kRowHeight = 1.0f;
inline constexpr float kListWidth = 3.6f;
inline constexpr std::array<float, 2> kListCentre = {-1.5f, 0.0f};
inline constexpr std::array<float, 2> kBarCentre = {0.6f, 0.0f};
inline constexpr float kBarWidth = 0.4f;
inline constexpr float kBoxWidth = 3.0f;
inline constexpr float kBoxHeight = 1.6f;
inline constexpr std::array<float, 2> kTextAt = {2.4f, 2.0f};
inline constexpr std::array<float, 2> kLayoutAt = {2.4f, 0.0f};
inline constexpr std::array<float, 2> kDialAt = {2.4f, -2.0f};
inline constexpr float kOptionSize = 0.8f;
// The swatches' textures, by the colour's name.
inline constexpr std::array<const char*, 3> kSwatchTextures = {"gui_white.jyt", "gui_highlight.jyt",
                                                               "gui_table_icon.jyt"};

JyTool::ModelFile listModel();
JyaWriter::Animation listAnimation();
// Appends the list kit's entries.
void addListKitFiles(std::vector<PackageFile>& files);

}  // namespace GuiPack
