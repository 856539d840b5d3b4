#pragma once

// What the operator-menu icons draw from gui.jyp:
//
//   gui_opmenu.jym        root "opmenu": for each of left, right, OK and
//                         cancel the icon plane "icon_<x>", its selection
//                         plane "icon_<x>_select" (behind it, on the kit's
//                         highlight) and its touch area "rectangle_icon_<x>",
//                         in a row along the bottom; the camera "Cam_GUI".
//                         The in-game HUD's model takes these twelve spaces;
//   gui_icon_left.jyt, gui_icon_right.jyt
//                         white arrows on a dark plate;
//   gui_icon_ok.jyt       a green tick on a dark plate;
//   gui_icon_cancel.jyt   the HUD kit's red cross.

#include <array>
#include <cstdint>
#include <vector>

#include "tools/guipack/GuiPack.h"

namespace GuiPack {

// The icons in the layer's order, with where they lie (GUI units).
struct OpMenuIcon {
  const char* name;
  const char* texture;
  float x;
};
inline constexpr std::array<OpMenuIcon, 4> kOpMenuIcons = {{
    {"left", "gui_icon_left.jyt", -3.0f},
    {"right", "gui_icon_right.jyt", -1.0f},
    {"ok", "gui_icon_ok.jyt", 1.0f},
    {"cancel", "gui_icon_cancel.jyt", 3.0f},
}};
inline constexpr float kOpMenuIconY = -3.0f;
inline constexpr float kOpMenuIconSize = 1.6f;

JyTool::ModelFile opMenuModel();
// The eight icon and selection quads of size `size`, in the layer's order,
// for a model's quad list; placeOpMenuSpaces then puts the model's children
// from `first` on in a row at height y (each icon at its x times `spread`)
// and adds the four touch rectangles.
void appendOpMenuQuads(std::vector<Quad>& quads, float size);
void placeOpMenuSpaces(JyTool::ModelFile& model, std::size_t first, float size, float y, float spread);
// RGBA rows from the top (kHudIconSize square).
std::vector<std::uint8_t> arrowIconPixels(bool right);
std::vector<std::uint8_t> okIconPixels();
// Appends the operator-menu kit's entries.
void addOpMenuKitFiles(std::vector<PackageFile>& files);

}  // namespace GuiPack
