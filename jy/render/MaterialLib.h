#pragma once

// A small list of materials that a model node names for surfaces that share
// them. Its record holds positions in the model's materials table; the
// library keeps one counted reference per entry.

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "jy/core/SharedPointer.h"
#include "jy/render/Material.h"

namespace Jy {

class InputStream;

class MaterialLib {
 public:
  DynamicArray<SharedPointer<Material>> materials;

  // Reads the library record: a u32 count, then that many s32 positions in
  // the model's materials table (a model meta, or its table itself). The
  // library takes the count's size, each entry referring to the material at
  // its position. False when the count cannot fit the data left or a
  // position names no material of the table; the library is then empty.
  template <class Meta>
  bool load(InputStream& stream, const Meta& meta) {
    return load(stream, meta.materials);
  }
  bool load(InputStream& stream, const DynamicArray<SharedPointer<Material>>& table);

  // Registers every material of the library with a model's table, in order.
  void addTo(MaterialTable& table) const {
    for (const SharedPointer<Material>& material : materials) table.add(*material);
  }
};

}  // namespace Jy
