#pragma once

// The node that places a mesh of the model's mesh collection: the mesh is
// the node's renderable (counted), registered in the collection after the
// node itself. Copies share the mesh, or get their own copy of it.

#include <cstdint>

#include "jy/scene/Space.h"

namespace Jy::Fp {

class Mesh;
class Transformable_Mesh;

// The visitor interfaces of mesh nodes (Jy::AcyclicVisitor).
class Transformable_Mesh_avisitor {
 public:
  virtual ~Transformable_Mesh_avisitor() = default;
  virtual bool visit(Transformable_Mesh& node) = 0;
};

class Transformable_Mesh_acvisitor {
 public:
  virtual ~Transformable_Mesh_acvisitor() = default;
  virtual bool visit(const Transformable_Mesh& node) = 0;
};

class Transformable_Mesh_loadVisitor {
 public:
  virtual ~Transformable_Mesh_loadVisitor() = default;
  virtual void load(Transformable_Mesh& node, int version, InputStream& stream) = 0;
};

class Transformable_Mesh_saveVisitor {
 public:
  virtual ~Transformable_Mesh_saveVisitor() = default;
  virtual void saveSize(const Transformable_Mesh& node, int& size) = 0;
  virtual void save(const Transformable_Mesh& node, BufferedOutputStream& stream) = 0;
};

class Transformable_Mesh : public TypeInfoableDerived<0x1002, Transformable, Transformable_Mesh,
                                                      Node_creator<Transformable_Mesh>> {
 public:
  static constexpr const char* typeInfoName = "Fp::Transformable_Mesh";
  // Type id of the mesh collection component.
  static constexpr unsigned int meshCollectionTypeId = 0xB001;
  // Copy flag: the copy gets its own copy of the mesh instead of sharing it.
  static constexpr std::uint32_t cloneCopyMesh = 1u << 1;

  Transformable_Mesh() = default;

  Mesh* mesh() const;
  void setMesh(Mesh* mesh);

  // A u32 position in the model's mesh collection. False when the model has
  // no collection or the position names no mesh there.
  bool loadOwn_(InputStream& stream, ModelMeta& meta);

  // The transform node's registration, then the mesh in the mesh collection
  // (made when the meta has none).
  void addTo(ModelMeta& meta) override;
  using Transformable::addTo;
  // A mesh node takes no part in bounding-sphere calculations: fatal stops.
  void addTo(BoundingSphereCalculator_Fast_float& calculator) override;
  void addTo_pass1(BoundingSphereCalculator_Simple_float& calculator) override;
  void addTo_pass2(BoundingSphereCalculator_Simple_float& calculator) override;

  bool accept(AcyclicVisitor& visitor) override;
  bool accept(AcyclicVisitor& visitor) const override;
  bool load(int version, InputStream& stream, AcyclicVisitor& visitor) override;
  bool saveSize(int& size, AcyclicVisitor& visitor) const override;
  bool save(BufferedOutputStream& stream, AcyclicVisitor& visitor) const override;

  Space* clone(std::uint32_t flags, const ModelMeta& source, ModelMeta& target) const override;
};

}  // namespace Jy::Fp
