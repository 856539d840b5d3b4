#pragma once

// The node that carries a material library: materials that several of the
// model's surfaces share. It draws nothing; its materials register in the
// model's materials table right after the node itself.

#include <cstdint>

#include "jy/render/MaterialLib.h"
#include "jy/scene/Space.h"

namespace Jy::Fp {

class Transformable_MaterialLib : public TypeInfoableDerived<0x1005, Transformable, Transformable_MaterialLib,
                                                             Node_creator<Transformable_MaterialLib>> {
 public:
  static constexpr const char* typeInfoName = "Fp::Transformable_MaterialLib";

  MaterialLib library;

  Transformable_MaterialLib() = default;

  // The library record (positions in the model's materials table); false
  // when it names no material of the table.
  bool loadOwn_(InputStream& stream, ModelMeta& meta);
  // The transform node's registration, then the library's materials.
  void addTo(ModelMeta& meta) override;
  using Transformable::addTo;
  // The copy's library holds, for each material, the material at the same
  // position of the target's materials table.
  Space* clone(std::uint32_t flags, const ModelMeta& source, ModelMeta& target) const override;
};

}  // namespace Jy::Fp
