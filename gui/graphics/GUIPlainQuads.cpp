#include "gui/graphics/GUIPlainQuads.h"

#include "gui/graphics/GUIKitMaterial.h"
#include "jy/scene/EffectMaterial.h"

std::int32_t GUIQuadTechnique(const Jy::EffectMaterial& material, std::int32_t technique) {
  using namespace GUIKitMaterial;
  if (technique != kWholeTechnique || !hasPlainTechnique(material)) return technique;
  // At these values the whole effect's mixes keep the tinted texel (the
  // saturations weigh it 1, the outline 0) and its ramps are 1.
  const bool defaults = equals(material, "saturation", Jy::EffectMaterial::typeFloat, 0, 1.0f) &&
                        equals(material, "textureSaturation", Jy::EffectMaterial::typeFloat, 0, 1.0f) &&
                        equals(material, "outlineColor", Jy::EffectMaterial::typeFloat4, 3, 0.0f) &&
                        fadesOff(material);
  return defaults ? kPlainTechnique : technique;
}

void UsePlainGUIQuads(bool on) { Jy::EffectMaterial::techniqueChoice = on ? &GUIQuadTechnique : nullptr; }
