#pragma once

// A particle-emitter node of a ball's model as the ball physics drives it.
// The node's emitter runs only when the ball asks: its emission-off flag is
// set between the ball's calls.

#include "jy/scene/EffectElementParticleEmitter.h"
#include "table/physics/Ball.h"

class NodeEmitter final : public Physics::Emitter {
 public:
  explicit NodeEmitter(Jy::Fp::EffectElement_ParticleEmitter& node);

  Jy::PureString name() const override { return node_.name.view(); }
  void emitFor(float dt) override;
  void reset() override;
  void emitAt(float dt, const Jy::Matrix_float& frame) override;
  std::int32_t liveParticleCount() const override;
  const Jy::Matrix_float& localMatrix() const override { return node_.localMatrix; }
  void restartAt(const Jy::Matrix_float& local) override;

  Jy::Fp::EffectElement_ParticleEmitter& node() const { return node_; }

 private:
  void setEmitting(bool on);

  Jy::Fp::EffectElement_ParticleEmitter& node_;
};
