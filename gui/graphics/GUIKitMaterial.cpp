/*
 * Reads what a GUI kit material is from the material alone: how its techniques are laid out, what
 * lines its effect header's source text holds, and what its parameters hold. hasKitTechniques
 * checks the technique count, the active index, the names, the pass counts and every level code.
 * When a plain technique is present, it also requires that technique's flags and first-pass
 * compiled states to equal the whole one's. parameterOf finds a parameter by name and type, and
 * wordOf reads one of its words as a float; equals, fadesOff and drawnAtTexelAlpha are built on
 * these two.
 */
#include "gui/graphics/GUIKitMaterial.h"

#include <cstring>

namespace GUIKitMaterial {

namespace {

// Only the first pass is compared, because callers have already required exactly one pass each.
// States are matched id and value in order, so the same states listed in another order count as
// different.
bool sameStates(const Jy::EffectMaterial::Technique& a, const Jy::EffectMaterial::Technique& b) {
  const auto& first = a.passes[0].compiledStates;
  const auto& second = b.passes[0].compiledStates;
  if (first.count != second.count) return false;
  for (std::int32_t i = 0; i < first.count; ++i)
    if (first[i].id != second[i].id || first[i].value != second[i].value) return false;
  return true;
}

// A null parameter counts as a fade that is on, so a material missing a ramp is never taken as
// unfaded. All four words must compare equal to 0.0f.
bool fadeOff(const Jy::EffectMaterial::Parameter* fade) {
  if (fade == nullptr) return false;
  for (std::int32_t word = 0; word < 4; ++word)
    if (wordOf(*fade, word) != 0.0f) return false;
  return true;
}

}  // namespace

bool hasKitTechniques(const Jy::EffectMaterial& material) {
  const std::int32_t count = material.techniques.count;
  // Three or more techniques fail even if the first two match, as does a material currently set to
  // any index other than the whole technique.
  if (count < 1 || count > 2 || material.techniqueIndex != kWholeTechnique) return false;
  const Jy::EffectMaterial::Technique& whole = material.techniques[kWholeTechnique];
  if (whole.name.view() != Jy::PureString("Gui") || whole.passes.count != 1) return false;
  // Every level code must pick the whole technique, so no level can switch the draw to another
  // one.
  for (const std::uint8_t level : whole.lod)
    if (level != kWholeTechnique) return false;
  if (count == 1) return true;
  const Jy::EffectMaterial::Technique& plain = material.techniques[kPlainTechnique];
  return plain.name.view() == Jy::PureString("GuiPlain") && plain.passes.count == 1 && plain.flags == whole.flags &&
         sameStates(whole, plain);
}

bool hasPlainTechnique(const Jy::EffectMaterial& material) {
  return material.techniques.count == 2 && hasKitTechniques(material);
}

bool hasLine(const Jy::EffectMaterial& material, std::string_view line) {
  const Jy::PureString source = material.effectHeader.view();
  // A null or empty header holds no line, so the search is never run on it.
  if (source.data == nullptr || source.length <= 0) return false;
  return std::string_view(source.data, static_cast<std::size_t>(source.length)).find(line) != std::string_view::npos;
}

bool hasKitAlphaLines(const Jy::EffectMaterial& material) {
  return hasLine(material, kTexelLine) && (hasLine(material, kAlphaLine) || hasLine(material, kPlainAlphaLine));
}

const Jy::EffectMaterial::Parameter* parameterOf(const Jy::EffectMaterial& material, const char* name,
                                                 std::int32_t type) {
  const std::int32_t index = material.findParameterIndexByName(Jy::PureString(name));
  // The index is bounds-checked as well as checked for a negative not-found result.
  if (index < 0 || index >= material.parameters.count) return nullptr;
  const Jy::EffectMaterial::Parameter& parameter = material.parameters[index];
  return parameter.type == type ? &parameter : nullptr;
}

float wordOf(const Jy::EffectMaterial::Parameter& parameter, std::int32_t word) {
  float value = 0.0f;
  // memcpy takes the word's bits as a float without casting the pointer.
  std::memcpy(&value, &parameter.value[word], sizeof value);
  return value;
}

bool equals(const Jy::EffectMaterial& material, const char* name, std::int32_t type, std::int32_t word,
            float wanted) {
  const Jy::EffectMaterial::Parameter* parameter = parameterOf(material, name, type);
  return parameter != nullptr && wordOf(*parameter, word) == wanted;
}

bool fadesOff(const Jy::EffectMaterial& material) {
  return fadeOff(parameterOf(material, "fadeHorizontal", Jy::EffectMaterial::typeFloat4)) &&
         fadeOff(parameterOf(material, "fadeVertical", Jy::EffectMaterial::typeFloat4));
}

bool drawnAtTexelAlpha(const Jy::EffectMaterial& material) {
  const Jy::EffectMaterial::Parameter* alpha = parameterOf(material, "alpha", Jy::EffectMaterial::typeFloat);
  // For example, alpha 1.5 with both ramps all zeros passes, while alpha 0.99 or a missing alpha
  // parameter fails.
  return alpha != nullptr && wordOf(*alpha, 0) >= 1.0f && fadesOff(material);
}

}  // namespace GUIKitMaterial
