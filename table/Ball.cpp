/*
 * Binds a ball to its borrowed model: it looks up the "ball", "shadow" and "center" nodes by name
 * and wraps particle emitters found by a depth-first walk into the ball's particle slots.
 */
#include "table/Ball.h"

#include "jy/base/Fatal.h"
#include "table/ModelRepository.h"
#include "table/NodeCasts.h"
#include "table/physics/PhysicsLog.h"

bool Ball::setModel(RModel& ballModel, bool required) {
  Jy::Fp::Transformable* ball = asTransformable(ballModel.findSpaceByName(Jy::PureString("ball")));
  if (ball == nullptr) {
    if (required) JY_FATAL("ball model without a \"ball\" node");
    JY_LOG(Physics::log_physics, Jy::logError, "ball model \"%n\" has no \"ball\" node", ballModel.name());
    return false;
  }
  // The model is kept only once "ball" is found, so a refused model leaves the earlier binding in
  // place.
  model = &ballModel;
  ballNode = ball;
  shadowNode = asTransformable(ballModel.findSpaceByName(Jy::PureString("shadow")));
  centerNode = asTransformable(ballModel.findSpaceByName(Jy::PureString("center")));
  std::int32_t filled = 0;
  // Stops at the end of the walk or once all `particleSlotCount` slots are filled.
  for (Jy::Fp::Space* node = ballModel.root; node != nullptr && filled < particleSlotCount;
       node = node->depthWalkNext()) {
    if (node->typeInfo().id() != emitterTypeId) continue;
    auto& emitterNode = static_cast<Jy::Fp::EffectElement_ParticleEmitter&>(*node);
    // `emitters_` owns the wrapper; the slot keeps only a raw pointer, valid while that entry is
    // not replaced.
    emitters_[filled] = std::make_unique<NodeEmitter>(emitterNode);
    particleSlots[filled].emitter = emitters_[filled].get();
    particleSlots[filled].threshold = 1.0e15f;
    ++filled;
  }
  return true;
}
