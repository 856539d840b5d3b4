#pragma once

// The node that carries a particle emitter: the emitter is its renderable
// (counted), and the node is a processable of its model that steps the
// emitter under its world matrix every frame.
//
// A copy without cloneOwnEmitter shares the source's emitter, and then each
// node steps that one emitter every frame, so it runs twice as fast. That is
// kept as designed; callers that want independent emitters copy with
// cloneOwnEmitter.

#include <cstdint>

#include "jy/scene/ForceField.h"
#include "jy/scene/ParticleEmitter.h"
#include "jy/scene/Processable.h"

namespace Jy::Fp {

class EffectElement_ParticleEmitter
    : public TypeInfoableDerived<0x4001, EffectElement, EffectElement_ParticleEmitter,
                                 Node_creator<EffectElement_ParticleEmitter>>,
      public Processable {
 public:
  static constexpr const char* typeInfoName = "Fp::EffectElement_ParticleEmitter";
  // Copy flags: the copy owns a copy of the emitter instead of sharing it;
  // with Transformable_Mesh::cloneCopyMesh its meshes are copied too. All
  // bits set make a deep copy (the material cloned as well).
  static constexpr std::uint32_t cloneOwnEmitter = 1u << 2;
  static constexpr std::uint32_t cloneDeep = 0xFFFFFFFFu;

  EffectElement_ParticleEmitter() = default;

  ParticleEmitter* emitter() const { return static_cast<ParticleEmitter*>(renderable.get()); }

  // A new emitter read from the rest of the record.
  bool loadOwn_(InputStream& stream, ModelMeta& meta);

  // One step of the emitter under the node's world matrix.
  void process(float dt) override;
  // The emitter's reset, then its pre-warm.
  void reset() override;

  // The transform node's registration, the processable entry, then the
  // emitter's.
  void addTo(ModelMeta& meta) override;
  using Transformable::addTo;
  // The transform node's, then the force fields; with the fields bound and
  // the node in its tree, the load's pre-warm runs.
  bool resolveReferences(ModelMeta& meta) override;

  Space* clone(std::uint32_t flags, const ModelMeta& source, ModelMeta& target) const override;

 protected:
  // The emitter part of a copy (the transform part is copied already).
  void copyTo_(EffectElement_ParticleEmitter& target, std::uint32_t flags, const ModelMeta& source,
               ModelMeta& targetMeta) const;
};

}  // namespace Jy::Fp
