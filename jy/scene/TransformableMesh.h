#pragma once

// The node that places a mesh of the model's mesh collection: the mesh is
// the node's renderable.

#include <cstdint>

#include "jy/scene/Space.h"

namespace Jy::Fp {

class Mesh;

class Transformable_Mesh : public TypeInfoableDerived<0x1002, Transformable, Transformable_Mesh,
                                                      Node_creator<Transformable_Mesh>> {
 public:
  static constexpr const char* typeInfoName = "Fp::Transformable_Mesh";
  // Copy flag: the copy gets its own copy of the mesh instead of sharing it.
  static constexpr std::uint32_t cloneCopyMesh = 1u << 1;

  Transformable_Mesh() = default;

  Mesh* mesh() const;
  void setMesh(Mesh* mesh);

  // A u32 position in the meta's mesh collection. False when the model has
  // no collection or the position names no mesh there.
  bool loadOwn_(InputStream& stream, ModelMeta& meta);

  Space* clone(std::uint32_t flags, const ModelMeta& source, ModelMeta& target) const override;
};

}  // namespace Jy::Fp
