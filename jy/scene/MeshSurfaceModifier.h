#pragma once

// Surface modifiers (morph, skin) stacked on a mesh surface. This is the
// family root that loaders resolve stored ids under; the kinds register
// beneath it.

#include "jy/core/TypeInfo.h"

namespace Jy {
class InputStream;
class ModelMeta;
}  // namespace Jy

namespace Jy::Fp {

class MeshSurfaceModifier;

class MeshSurfaceModifier_creator {
 public:
  MeshSurfaceModifier_creator() = default;
  virtual ~MeshSurfaceModifier_creator() = default;
  // Null when the record is unusable.
  virtual MeshSurfaceModifier* create(InputStream& stream, ModelMeta& meta) const;

 protected:
  MeshSurfaceModifier_creator(const MeshSurfaceModifier_creator&) = default;
  MeshSurfaceModifier_creator& operator=(const MeshSurfaceModifier_creator&) = default;
};

class MeshSurfaceModifier
    : public TypeInfoableRoot<0x9000, MeshSurfaceModifier, MeshSurfaceModifier_creator> {
 public:
  static constexpr const char* typeInfoName = "Fp::MeshSurfaceModifier";

  MeshSurfaceModifier() = default;
  virtual ~MeshSurfaceModifier() = default;
  MeshSurfaceModifier(const MeshSurfaceModifier&) = delete;
  MeshSurfaceModifier& operator=(const MeshSurfaceModifier&) = delete;

  virtual MeshSurfaceModifier* clone(const ModelMeta& source, ModelMeta& target) const = 0;
  // True for kinds that move vertices into world space (skins).
  virtual bool transformsToWorldSpace() const { return false; }
  virtual void addTo(ModelMeta& meta) = 0;
  virtual void resolveReferences(ModelMeta& meta) = 0;
};

}  // namespace Jy::Fp
