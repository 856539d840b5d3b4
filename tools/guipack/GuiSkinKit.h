#pragma once

// The skin kit in gui.jyp: what of the menus takes the selected table's
// skin (GUI units).
//
//   gui_skin_accent.jym    the tablet backdrop's accents, drawn with the
//                          skin effect: the strip "accent" (material
//                          "skin_accent" on gui_white.jyt), shaded from
//                          "skinColor2" at its bottom to "skinColor1" at its
//                          top, and the square "pattern" (material
//                          "skin_pattern" on gui_skin_pattern.jyt), whose
//                          texture a table's menu-skin folder may replace
//                          (the three-texture blend cross-fades to it);
//   gui_skin_pattern.jyt   the pattern's own texture.
//
// The skin effect's parameters, in the order the skin changers read them:
// "color", "alpha", "texture2Sampler", "texture3Sampler", "textureSampler"
// (the material's own texture), the weights "tw1", "tw2", "tw3", then
// "skinColor1" and "skinColor2" (white: no tint).

#include <array>
#include <string>
#include <vector>

#include "tools/guipack/GuiPack.h"
#include "tools/jym/EffectMaterialWriter.h"

namespace GuiPack {

inline constexpr float kSkinAccentWidth = 8.0f;
inline constexpr float kSkinAccentHeight = 0.4f;
inline constexpr float kSkinAccentY = -3.7f;
inline constexpr float kSkinPatternSize = 1.0f;
inline constexpr std::array<float, 2> kSkinPatternAt = {3.3f, 3.3f};
inline constexpr KitTexture kSkinPatternTexture = {"gui_skin_pattern.jyt", {90, 90, 90, 255}};

const std::string& skinEffectSource();
// A material of the skin effect on the texture file (all three blend
// slots start on it).
JyTool::EffectMaterialRecord skinEffectMaterial(const std::string& name, const std::string& texture);
JyTool::ModelFile skinAccentModel();
// Appends the skin kit's entries.
void addSkinKitFiles(std::vector<PackageFile>& files);

}  // namespace GuiPack
