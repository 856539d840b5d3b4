#pragma once

// What the in-game HUD draws from gui.jyp:
//
//   gui_icon_not_ok.jyt   the launch button's look for a disabled button
//                         without an icon of its own: a red cross on a dark
//                         plate, kHudIconSize pixels square;
//   gui_icon_launch.jyt   the launch button's own icon: an arrow pointing up
//                         on the HUD's orange plate.

#include <cstdint>
#include <vector>

#include "tools/guipack/GuiPack.h"

namespace GuiPack {

inline constexpr std::int32_t kHudIconSize = 32;

// RGBA rows from the top of the two icons.
std::vector<std::uint8_t> notOkIconPixels();
std::vector<std::uint8_t> launchIconPixels();
// Appends the HUD kit's entries.
void addHudKitFiles(std::vector<PackageFile>& files);

}  // namespace GuiPack
