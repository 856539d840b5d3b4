#pragma once

// The texture a plane shows: its mesh's first surface's effect material's
// "textureSampler"; null for anything else.

#include "jy/scene/EffectMaterial.h"
#include "jy/scene/GeneralMesh.h"
#include "jy/scene/Space.h"
#include "jy/scene/TransformableMesh.h"

namespace MenuTest {

inline const Jy::Texture* ShownTexture(Jy::Fp::Space* plane) {
  if (plane == nullptr || !plane->isInstanceOf(Jy::Fp::Transformable_Mesh::staticTypeInfo())) return nullptr;
  Jy::Fp::Mesh* mesh = static_cast<Jy::Fp::Transformable_Mesh*>(plane)->mesh();
  Jy::Material* material = mesh != nullptr ? mesh->surface(0).material() : nullptr;
  if (material == nullptr || !material->isInstanceOf(Jy::EffectMaterial::staticTypeInfo())) return nullptr;
  const auto* effect = static_cast<const Jy::EffectMaterial*>(material);
  const std::int32_t index = effect->findParameterIndexByName(Jy::PureString("textureSampler"));
  return index >= 0 ? effect->parameters[index].texture.get() : nullptr;
}

}  // namespace MenuTest
