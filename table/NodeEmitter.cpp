/*
 * Wraps a particle-emitter node so that its emitter produces particles only inside emitFor and
 * emitAt, or after restartAt. Each of these clears the stopped flag, and emitFor and emitAt set it
 * again once they have processed. With no emitter on the node, the emitting calls do nothing and
 * the count reads 0.
 */
#include "table/NodeEmitter.h"

using Jy::Fp::ParticleEmitter;

// Starts stopped, so the node emits nothing until the ball asks.
NodeEmitter::NodeEmitter(Jy::Fp::EffectElement_ParticleEmitter& node) : node_(node) { setEmitting(false); }

void NodeEmitter::setEmitting(bool on) {
  ParticleEmitter* e = node_.emitter();
  if (e == nullptr) return;
  if (on) {
    e->flags &= ~ParticleEmitter::flagEmissionStopped;
  } else {
    e->flags |= ParticleEmitter::flagEmissionStopped;
  }
}

void NodeEmitter::emitFor(float dt) {
  ParticleEmitter* e = node_.emitter();
  if (e == nullptr) return;
  setEmitting(true);
  e->process(dt, node_.worldMatrix());
  setEmitting(false);
}

void NodeEmitter::reset() {
  if (ParticleEmitter* e = node_.emitter()) e->reset();
}

void NodeEmitter::emitAt(float dt, const Jy::Matrix_float& frame) {
  ParticleEmitter* e = node_.emitter();
  if (e == nullptr) return;
  setEmitting(true);
  e->process(dt, frame);
  setEmitting(false);
}

std::int32_t NodeEmitter::liveParticleCount() const {
  const ParticleEmitter* e = node_.emitter();
  return e != nullptr ? e->count : 0;
}

void NodeEmitter::restartAt(const Jy::Matrix_float& local) {
  node_.localMatrix = local;
  node_.setDirty(Jy::Fp::Space::dirtyTransform);
  reset();
  setEmitting(true);
}
