#include "gui/graphics/GUIOpaqueQuads.h"

#include <cstring>
#include <string_view>

#include "jy/scene/EffectMaterial.h"

namespace {

// The lines of the GUI kit's effect that make its alpha: one texel of the
// sampler at the quad's coordinates, times the rest.
constexpr std::string_view kTexelLine = "vec4 texel = texture2D(textureSampler, o_tex);";
constexpr std::string_view kAlphaLine =
    "gl_FragColor = vec4(rgb, texel.a * alpha * ramps(fadeHorizontal, o_pos.x) * ramps(fadeVertical, "
    "o_pos.y));";
// The plain GUI effect's (no saturations, outline or fades).
constexpr std::string_view kPlainAlphaLine = "gl_FragColor = vec4(texel.rgb * color, texel.a * alpha);";

const Jy::EffectMaterial::Parameter* parameterOf(const Jy::EffectMaterial& material, const char* name,
                                                 std::int32_t type) {
  const std::int32_t index = material.findParameterIndexByName(Jy::PureString(name));
  if (index < 0 || index >= material.parameters.count) return nullptr;
  const Jy::EffectMaterial::Parameter& parameter = material.parameters[index];
  return parameter.type == type ? &parameter : nullptr;
}

float wordOf(const Jy::EffectMaterial::Parameter& parameter, std::int32_t word) {
  float value = 0.0f;
  std::memcpy(&value, &parameter.value[word], sizeof value);
  return value;
}

// A ramp of zeros is 1 everywhere.
bool fadeOff(const Jy::EffectMaterial::Parameter* fade) {
  if (fade == nullptr) return false;
  for (std::int32_t word = 0; word < 4; ++word)
    if (wordOf(*fade, word) != 0.0f) return false;
  return true;
}

bool hasGuiTechnique(const Jy::EffectMaterial& material) {
  // The whole effect, alone or with the plain one beside it (both make
  // their alpha alike), drawn at every level code.
  const std::int32_t count = material.techniques.count;
  if (count < 1 || count > 2 || material.techniqueIndex != 0) return false;
  const Jy::EffectMaterial::Technique& technique = material.techniques[0];
  for (const std::uint8_t level : technique.lod)
    if (level != 0) return false;
  if (count == 2 && (material.techniques[1].name.view() != Jy::PureString("GuiPlain") ||
                     material.techniques[1].passes.count != 1))
    return false;
  return technique.name.view() == Jy::PureString("Gui") && technique.passes.count == 1;
}

bool hasGuiAlphaLines(const Jy::EffectMaterial& material) {
  const Jy::PureString source = material.effectHeader.view();
  if (source.data == nullptr || source.length <= 0) return false;
  const std::string_view text(source.data, static_cast<std::size_t>(source.length));
  return text.find(kTexelLine) != std::string_view::npos &&
         (text.find(kAlphaLine) != std::string_view::npos || text.find(kPlainAlphaLine) != std::string_view::npos);
}

}  // namespace

bool GUIQuadDrawsOpaque(const Jy::EffectMaterial& material) {
  // Asked at every blended pass: the cheap refusals (most quads' textures
  // have see-through texels) come before the search of the effect's text.
  if (!hasGuiTechnique(material)) return false;
  const auto* texture = parameterOf(material, "textureSampler", Jy::EffectMaterial::typeTexture);
  if (texture == nullptr || !texture->texture || !texture->texture->opaqueTexels) return false;
  const auto* alpha = parameterOf(material, "alpha", Jy::EffectMaterial::typeFloat);
  if (alpha == nullptr || !(wordOf(*alpha, 0) >= 1.0f)) return false;
  return fadeOff(parameterOf(material, "fadeHorizontal", Jy::EffectMaterial::typeFloat4)) &&
         fadeOff(parameterOf(material, "fadeVertical", Jy::EffectMaterial::typeFloat4)) &&
         hasGuiAlphaLines(material);
}

void UseOpaqueGUIQuads(bool on) { Jy::EffectMaterial::opaqueDrawTest = on ? &GUIQuadDrawsOpaque : nullptr; }
