/*
 * A transform node that places one mesh of the model's mesh collection, held as the node's
 * renderable. loadOwn_ binds the mesh from a u32 collection position, and addTo registers the node
 * and then the mesh. clone copies the transform and either shares the mesh or copies it. Visitor
 * calls go through the mesh-node interfaces; load and save fall back to the transform node's
 * handling when the visitor lacks them.
 */
#include "jy/scene/TransformableMesh.h"

#include "jy/base/Fatal.h"
#include "jy/core/AcyclicVisitor.h"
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
  // Short data, no mesh collection in the meta, or a position at which the collection gives no
  // mesh each yield false, and the node is left without a mesh.
  if (!stream.mayHold_(4)) return false;
  const std::uint32_t position = stream.fread_u32();
  const auto* collection = static_cast<const ModelComponentCollection_Mesh*>(
      meta.findModelComponentByTypeId(meshCollectionTypeId));
  Mesh* m = collection != nullptr ? collection->at(position) : nullptr;
  if (m == nullptr) return false;
  setMesh(m);
  return true;
}

void Transformable_Mesh::addTo(ModelMeta& meta) {
  Transformable::addTo(meta);
  // A node without a mesh registers only itself.
  if (Mesh* m = mesh())
    static_cast<ModelComponentCollection_Mesh&>(meta.addModelComponent(meshCollectionTypeId)).add(*m);
}

void Transformable_Mesh::addTo(BoundingSphereCalculator_Fast_float&) {
  JY_FATAL("a mesh node takes no part in bounding-sphere calculations");
}

void Transformable_Mesh::addTo_pass1(BoundingSphereCalculator_Simple_float&) {
  JY_FATAL("a mesh node takes no part in bounding-sphere calculations");
}

void Transformable_Mesh::addTo_pass2(BoundingSphereCalculator_Simple_float&) {
  JY_FATAL("a mesh node takes no part in bounding-sphere calculations");
}

bool Transformable_Mesh::accept(AcyclicVisitor& visitor) {
  // A visitor that does not implement the mesh interface is not handled here, and the call gives
  // false.
  auto* v = dynamic_cast<Transformable_Mesh_avisitor*>(&visitor);
  return v != nullptr && v->visit(*this);
}

bool Transformable_Mesh::accept(AcyclicVisitor& visitor) const {
  auto* v = dynamic_cast<Transformable_Mesh_acvisitor*>(&visitor);
  return v != nullptr && v->visit(*this);
}

bool Transformable_Mesh::load(int version, InputStream& stream, AcyclicVisitor& visitor) {
  if (auto* v = dynamic_cast<Transformable_Mesh_loadVisitor*>(&visitor)) {
    v->load(*this, version, stream);
    return true;
  }
  // Other visitors still get the transform node's part.
  return Transformable::load(version, stream, visitor);
}

bool Transformable_Mesh::saveSize(int& size, AcyclicVisitor& visitor) const {
  if (auto* v = dynamic_cast<Transformable_Mesh_saveVisitor*>(&visitor)) {
    v->saveSize(*this, size);
    return true;
  }
  return Transformable::saveSize(size, visitor);
}

bool Transformable_Mesh::save(BufferedOutputStream& stream, AcyclicVisitor& visitor) const {
  if (auto* v = dynamic_cast<Transformable_Mesh_saveVisitor*>(&visitor)) {
    v->save(*this, stream);
    return true;
  }
  return Transformable::save(stream, visitor);
}

Space* Transformable_Mesh::clone(std::uint32_t flags, const ModelMeta& source, ModelMeta& target) const {
  auto* copy = new Transformable_Mesh;
  copyTransformTo_(*copy, flags);
  Mesh* m = mesh();
  // Without cloneCopyMesh the copy shares the same mesh; a node with no mesh gives a copy with
  // none.
  if (m != nullptr) copy->setMesh((flags & cloneCopyMesh) != 0 ? m->clone(flags, source, target) : m);
  return copy;
}

}  // namespace Jy::Fp
