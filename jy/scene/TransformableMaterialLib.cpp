#include "jy/scene/TransformableMaterialLib.h"

#include "jy/base/Fatal.h"
#include "jy/scene/ForceLink.h"
#include "jy/scene/ModelMeta.h"

// Named by the link aggregators (ForceLink.h).
namespace Jy::ForceLink::Fp {
const std::uint8_t materialLibNodes = 1;
}  // namespace Jy::ForceLink::Fp

namespace Jy::Fp {

namespace {

[[maybe_unused]] const TypeInfo* const registered[] = {&Transformable_MaterialLib::staticTypeInfo()};

}  // namespace

bool Transformable_MaterialLib::loadOwn_(InputStream& stream, ModelMeta& meta) {
  return library.load(stream, meta);
}

void Transformable_MaterialLib::addTo(ModelMeta& meta) {
  Transformable::addTo(meta);
  library.addTo(meta);
}

Space* Transformable_MaterialLib::clone(std::uint32_t flags, const ModelMeta& source,
                                        ModelMeta& target) const {
  auto* copy = new Transformable_MaterialLib;
  copyTransformTo_(*copy, flags);
  copy->library.materials.reserve(library.materials.count);
  for (const SharedPointer<Material>& material : library.materials) {
    const std::int32_t position = source.index(*material);
    // The copy's table is built from the source's, so a position it lacks
    // is a broken pairing of metas.
    if (position >= target.materials.count) JY_FATAL("copied material library's material has no place");
    copy->library.materials.add(target.materials.items[position]);
  }
  return copy;
}

}  // namespace Jy::Fp
