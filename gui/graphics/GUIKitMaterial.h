#pragma once

#include <cstdint>
#include <string_view>

#include "jy/scene/EffectMaterial.h"

// What the GUI kit's effect materials are, read from a material alone: the
// effect's techniques, its lines of source, and its parameters' values. The
// quads drawn opaque, with the plain technique or left out under a cover
// all rest on these facts.
namespace GUIKitMaterial {

// The lines of the kit's effect that make a quad's alpha: one texel of the
// sampler at the vertex's own coordinates, times the rest (the whole
// effect's, with its fades, and the plain technique's).
inline constexpr std::string_view kTexelLine = "vec4 texel = texture2D(textureSampler, o_tex);";
inline constexpr std::string_view kAlphaLine =
    "gl_FragColor = vec4(rgb, texel.a * alpha * ramps(fadeHorizontal, o_pos.x) * ramps(fadeVertical, "
    "o_pos.y));";
inline constexpr std::string_view kPlainAlphaLine = "gl_FragColor = vec4(texel.rgb * color, texel.a * alpha);";

// The index of the whole effect's technique and of the plain one beside it.
inline constexpr std::int32_t kWholeTechnique = 0;
inline constexpr std::int32_t kPlainTechnique = 1;

// The technique "Gui" drawn at every level code with one pass, alone or
// with "GuiPlain" beside it (one pass, the same flags and pass states), so
// that whichever of the two draws, the draw's state is the same.
bool hasKitTechniques(const Jy::EffectMaterial& material);
// Whether the plain technique stands beside the whole one.
bool hasPlainTechnique(const Jy::EffectMaterial& material);
// Whether the effect's source holds the line.
bool hasLine(const Jy::EffectMaterial& material, std::string_view line);
// Whether the quad's alpha is its texel's alpha times the rest.
bool hasKitAlphaLines(const Jy::EffectMaterial& material);

// The parameter of that name and type, or null.
const Jy::EffectMaterial::Parameter* parameterOf(const Jy::EffectMaterial& material, const char* name,
                                                 std::int32_t type);
// A parameter's word as a float.
float wordOf(const Jy::EffectMaterial::Parameter& parameter, std::int32_t word);
// Whether the float parameter's word holds exactly `wanted`; a missing
// parameter does not.
bool equals(const Jy::EffectMaterial& material, const char* name, std::int32_t type, std::int32_t word,
            float wanted);
// Both fade ramps all zeros (a ramp of zeros is 1 everywhere); a missing
// ramp is not off.
bool fadesOff(const Jy::EffectMaterial& material);
// Alpha 1 or more and no fade: the quad's alpha is its texel's.
bool drawnAtTexelAlpha(const Jy::EffectMaterial& material);

}  // namespace GUIKitMaterial
