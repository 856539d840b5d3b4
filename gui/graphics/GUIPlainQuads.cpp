#include "gui/graphics/GUIPlainQuads.h"

#include <cstring>

#include "jy/scene/EffectMaterial.h"

namespace {

constexpr std::int32_t kWhole = 0;
constexpr std::int32_t kPlain = 1;

// Whether the material has the parameter, of that type, with `wanted` in
// that word; a material without it is not known at its default.
bool equals(const Jy::EffectMaterial& material, const char* name, std::int32_t type, std::int32_t word,
            float wanted) {
  const std::int32_t index = material.findParameterIndexByName(Jy::PureString(name));
  if (index < 0 || index >= material.parameters.count) return false;
  const Jy::EffectMaterial::Parameter& parameter = material.parameters[index];
  if (parameter.type != type) return false;
  float value = 0.0f;
  std::memcpy(&value, &parameter.value[word], sizeof value);
  return value == wanted;
}

// A ramp of zeros is 1 everywhere.
bool fadeOff(const Jy::EffectMaterial& material, const char* name) {
  for (std::int32_t word = 0; word < 4; ++word)
    if (!equals(material, name, Jy::EffectMaterial::typeFloat4, word, 0.0f)) return false;
  return true;
}

bool hasKitTechniques(const Jy::EffectMaterial& material) {
  if (material.techniques.count != 2) return false;
  const Jy::EffectMaterial::Technique& whole = material.techniques[kWhole];
  const Jy::EffectMaterial::Technique& plain = material.techniques[kPlain];
  return whole.name.view() == Jy::PureString("Gui") && plain.name.view() == Jy::PureString("GuiPlain") &&
         whole.passes.count == 1 && plain.passes.count == 1 && whole.flags == plain.flags;
}

}  // namespace

std::int32_t GUIQuadTechnique(const Jy::EffectMaterial& material, std::int32_t technique) {
  if (technique != kWhole || !hasKitTechniques(material)) return technique;
  // At these values the whole effect's mixes keep the tinted texel (the
  // saturations weigh it 1, the outline 0) and its ramps are 1.
  const bool defaults = equals(material, "saturation", Jy::EffectMaterial::typeFloat, 0, 1.0f) &&
                        equals(material, "textureSaturation", Jy::EffectMaterial::typeFloat, 0, 1.0f) &&
                        equals(material, "outlineColor", Jy::EffectMaterial::typeFloat4, 3, 0.0f) &&
                        fadeOff(material, "fadeHorizontal") && fadeOff(material, "fadeVertical");
  return defaults ? kPlain : technique;
}

void UsePlainGUIQuads(bool on) { Jy::EffectMaterial::techniqueChoice = on ? &GUIQuadTechnique : nullptr; }
