#include "jy/scene/TransformableMesh.h"

#include "jy/io/InputStream.h"
#include "jy/scene/ForceLink.h"
#include "jy/scene/GeneralMesh.h"
#include "jy/scene/ModelMeta.h"

// Named by the link aggregators (ForceLink.h).
namespace Jy::ForceLink::Fp {
const std::uint8_t meshNodes = 1;
}  // namespace Jy::ForceLink::Fp

namespace Jy::Fp {

namespace {

[[maybe_unused]] const TypeInfo* const registered[] = {&Transformable_Mesh::staticTypeInfo()};

}  // namespace

Mesh* Transformable_Mesh::mesh() const { return static_cast<Mesh*>(renderable.get()); }

void Transformable_Mesh::setMesh(Mesh* m) { renderable = m; }

bool Transformable_Mesh::loadOwn_(InputStream& stream, ModelMeta& meta) {
  const std::uint32_t position = stream.fread_u32();
  const MeshCollection* collection = meta.meshCollection;
  if (collection == nullptr || position >= static_cast<std::uint32_t>(collection->meshes.count)) return false;
  Mesh* m = collection->meshes.items[position];
  if (m == nullptr) return false;
  setMesh(m);
  return true;
}

Space* Transformable_Mesh::clone(std::uint32_t flags, const ModelMeta& source, ModelMeta& target) const {
  auto* copy = new Transformable_Mesh;
  copyTransformTo_(*copy, flags);
  Mesh* m = mesh();
  if (m != nullptr) copy->setMesh((flags & cloneCopyMesh) != 0 ? m->clone(flags, source, target) : m);
  return copy;
}

}  // namespace Jy::Fp
