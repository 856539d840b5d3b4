#include "gui/graphics/GUIOpaqueQuads.h"

#include "gui/graphics/GUIKitMaterial.h"
#include "jy/scene/EffectMaterial.h"

bool GUIQuadDrawsOpaque(const Jy::EffectMaterial& material) {
  using namespace GUIKitMaterial;
  // Asked at every blended pass: the cheap refusals (most quads' textures
  // have see-through texels) come before the search of the effect's text.
  if (!hasKitTechniques(material)) return false;
  const auto* texture = parameterOf(material, "textureSampler", Jy::EffectMaterial::typeTexture);
  if (texture == nullptr || !texture->texture || !texture->texture->opaqueTexels) return false;
  return drawnAtTexelAlpha(material) && hasKitAlphaLines(material);
}

void UseOpaqueGUIQuads(bool on) { Jy::EffectMaterial::opaqueDrawTest = on ? &GUIQuadDrawsOpaque : nullptr; }
