/*
 * Loads, steps and copies the node that owns a particle emitter. The emitter is held as the node's
 * renderable, so loading, resetting, resolving and copying all reach it through emitter(), which
 * may be null. Once the force fields are resolved, each frame's process steps it under the node's
 * world matrix.
 */
#include "jy/scene/EffectElementParticleEmitter.h"

#include "jy/base/Fatal.h"
#include "jy/scene/ForceLink.h"
#include "jy/scene/GeneralMesh.h"
#include "jy/scene/ModelMeta.h"
#include "jy/scene/TransformableMesh.h"

// Named by the link aggregators (ForceLink.h).
namespace Jy::ForceLink::Fp {
// The particle emitter's link flag in the Fp namespace.
const std::uint8_t particleEmitters = 1;
}  // namespace Jy::ForceLink::Fp

namespace Jy::Fp {

namespace {

// Calls staticTypeInfo while static objects are initialised, before any record of this type is
// read.
[[maybe_unused]] const TypeInfo* const registered[] = {&EffectElement_ParticleEmitter::staticTypeInfo()};

}  // namespace

bool EffectElement_ParticleEmitter::loadOwn_(InputStream& stream, ModelMeta& meta) {
  // The emitter becomes the renderable before its body is read, so a failed load still leaves it
  // owned by the node.
  auto* fresh = new ParticleEmitter;
  renderable = fresh;
  return fresh->load(stream, meta);
}

void EffectElement_ParticleEmitter::process(float dt) {
  if (ParticleEmitter* e = emitter()) e->process(dt, worldMatrix());
}

// The pre-warm after the reset uses the node's current world matrix.
void EffectElement_ParticleEmitter::reset() {
  if (ParticleEmitter* e = emitter()) {
    e->reset();
    e->prewarm(worldMatrix());
  }
}

void EffectElement_ParticleEmitter::addTo(ModelMeta& meta) {
  Transformable::addTo(meta);
  Processable::addTo(meta);
  if (ParticleEmitter* e = emitter()) e->addTo(meta);
}

// The transform node's references come first; with no emitter there is nothing else to bind. The
// pre-warm waits until the force fields are bound, because it steps particles under them.
bool EffectElement_ParticleEmitter::resolveReferences(ModelMeta& meta) {
  if (!Transformable::resolveReferences(meta)) return false;
  ParticleEmitter* e = emitter();
  if (e == nullptr) return true;
  if (!e->resolveForceFields(meta)) return false;
  e->prewarm(worldMatrix());
  return true;
}

Space* EffectElement_ParticleEmitter::clone(std::uint32_t flags, const ModelMeta& source,
                                            ModelMeta& target) const {
  auto* copy = new EffectElement_ParticleEmitter;
  copyTransformTo_(*copy, flags);
  copyTo_(*copy, flags, source, target);
  return copy;
}

void EffectElement_ParticleEmitter::copyTo_(EffectElement_ParticleEmitter& target, std::uint32_t flags,
                                            const ModelMeta& source, ModelMeta& targetMeta) const {
  ParticleEmitter* mine = emitter();
  // Without an emitter, or without cloneOwnEmitter, the copy shares the source's renderable.
  if (mine == nullptr || (flags & cloneOwnEmitter) == 0) {
    target.renderable = renderable;
    return;
  }
  auto* fresh = new ParticleEmitter;
  target.renderable = fresh;
  // Only cloneDeep, with every bit set, counts as deep; any other mix that includes
  // cloneOwnEmitter is shallow here.
  const bool deep = flags == cloneDeep;
  mine->cloneInto(deep, *fresh);
  // In a shallow copy the material is not cloned: the target model's counterpart of the source
  // material takes its place.
  if (!deep && mine->material() != nullptr) fresh->setMaterial(targetMeta.mapped(source, *mine->material()));
  if (deep || (flags & Transformable_Mesh::cloneCopyMesh) != 0) {
    // Each shared mesh pointer in the fresh emitter is swapped for a clone made under the same
    // flags.
    for (SharedPointer<Mesh>& mesh : fresh->meshes) mesh = mesh->clone(flags, source, targetMeta);
  }
}

}  // namespace Jy::Fp
