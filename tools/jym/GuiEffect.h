#pragma once

// The GUI's effect: one GLSL ES 1.00 effect that every GUI surface draws
// with, textured, tinted and faded, blended over what lies beneath. Its
// parameters, which the GUI writes:
//   "textureSampler"     the surface's texture
//   "color"              tint (red, green, blue), white by default
//   "alpha"              opacity; near 0 the surface is not drawn at all
//   "textureSaturation"  the texture's saturation before the tint (1 full)
//   "saturation"         the saturation of the tinted colour (1 full)
//   "outlineColor"       laid over the texture's dark texels by its alpha
//                        (a glyph's baked outline takes the colour); none
//                        by default
//   "fadeHorizontal", "fadeVertical"  (p.x, p.y, p.z, p.w): the alpha is
//                        multiplied by the ramps clamp(1 - p.x + p.y * c)
//                        and clamp(1 - p.w + p.z * c), c the model-space x
//                        (or y) of the fragment; zeros fade nothing.
// Two techniques: "Gui", the whole effect, and "GuiPlain", the same vertex
// shader with a pixel shader of the texture times the tint and the alpha
// only. At the saturations', the outline's and the fades' defaults the two
// give the same pixels; the GUI picks the plain one per draw while a
// material holds those defaults (gui/graphics/GUIPlainQuads.h).

#include <string>

#include "tools/jym/EffectMaterialWriter.h"

namespace JyTool {

const std::string& guiEffectSource();
// The same effect with one parameter more, "texelWindow" (w, h, tw, th): a
// surface's texture coordinate (u, v) becomes the texel position (u * w,
// v * h) from the texture's corner. With tw and th (the texture's size in
// texels) set, the fragment reads the centre of the texel it lies on, so
// each texel keeps its exact colour whatever the texture's filter and
// however large the surface is drawn; with tw 0 the position is read as a
// plain texture coordinate. The default (1, 1, 0, 0) shows the whole
// texture as the plain effect does.
const std::string& guiDotsEffectSource();
// The same effect with both techniques drawing the plain pixel shader, for
// a surface the GUI never greys, outlines or fades by region (the menus'
// backdrop): it stays plain whatever its values.
const std::string& guiPlainEffectSource();
// A material of the GUI effect showing the texture file (none when empty),
// drawn after the opaque surfaces, with the effect's two techniques (the
// whole one drawn at every level); the effect source is the raw-data
// entry at `sourceIndex`.
EffectMaterialRecord guiEffectMaterial(const std::string& name, const std::string& texture,
                                       std::int32_t sourceIndex = 1);
// A material of the texel effect (source entry `sourceIndex`) with an
// empty sampler and the default window.
EffectMaterialRecord guiDotsEffectMaterial(const std::string& name, std::int32_t sourceIndex);
// A GUI panel: a root "panel" with a mesh node "quad", a width x height
// rectangle in the plane z = 0 centred on the origin and facing +z, drawn
// with one GUI material named `material` on the texture file, and the
// effect's source.
ModelFile guiPanelModel(float width, float height, const std::string& texture,
                        const std::string& material = "panel");

}  // namespace JyTool
