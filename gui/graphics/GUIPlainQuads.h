#pragma once

#include <cstdint>

namespace Jy {
class EffectMaterial;
}

// Which GUI quads draw with the kit's plain technique. The GUI kit's
// materials carry two techniques: "Gui", the whole effect (the texel's and
// the tint's saturations, the outline, the two fade ramps), and
// "GuiPlain", the texel times the tint and the alpha. While a material
// holds the whole effect's defaults (both saturations 1, an outline of
// alpha 0, both fades zero) the two give the same pixels, and the plain one
// costs the rasterizer a small part of the work. A material the GUI greys,
// outlines or clips draws the whole effect for as long as it does.
//
// Answers the technique a draw of `material` uses in place of `technique`
// (the one its draw code names): the plain one where the above holds,
// `technique` itself otherwise and for any other effect.
std::int32_t GUIQuadTechnique(const Jy::EffectMaterial& material, std::int32_t technique);

// Whether effect materials ask GUIQuadTechnique at each draw (on) or draw
// the technique their draw code names (off: to compare the pictures).
void UsePlainGUIQuads(bool on);
