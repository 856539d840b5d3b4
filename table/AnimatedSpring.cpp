#include "table/AnimatedSpring.h"

#include <bit>
#include <cmath>

#include "jy/scene/AnimationChannel.h"
#include "jy/scene/Space.h"
#include "table/AnimationPlayer.h"
#include "table/physics/StateStream.h"

void AnimatedSpring::initialize() {
  position = 0.0f;
  springSpeed = 0.0f;
  fallSpeed = 0.0f;
  targetPosition = 0.0f;
}

void AnimatedSpring::setTargetPosition(float p) {
  targetPosition = p;
  if (position < p) {
    position = p;
    springSpeed = 0.0f;
    fallSpeed = 0.0f;
    velocity = Jy::Vector3_float(0.0f, 0.0f, 0.0f);
  }
}

void AnimatedSpring::postInitialize() {
  channel = nullptr;
  if (player == nullptr || node == nullptr) return;
  for (const Jy::Fp::AnimationInstance::Node& binding : player->instance.nodes) {
    if (binding.animatable == node && binding.slot == 0) {
      channel = binding.channel.get();
      return;
    }
  }
}

float AnimatedSpring::animationTime() const {
  const Jy::Fp::AnimationInstance& instance = player->instance;
  return instance.rate != 0.0f ? position * instance.length / instance.rate : 0.0f;
}

void AnimatedSpring::process(float h) {
  // A negative acceleration (a script's or a damaged state's) would take
  // square roots of negative numbers into the balls' speeds: it falls as
  // with none, reaching the target at once.
  const float a = acceleration > 0.0f ? acceleration : 0.0f;
  if (targetPosition < position) {
    // The time to the target: solving d = v t + a t² / 2 for t.
    const float toTarget =
        a > 0.0f ? (std::sqrt(fallSpeed * fallSpeed + 2.0f * a * (position - targetPosition)) - fallSpeed) / a
                 : 0.0f;
    if (toTarget <= h) {
      position = targetPosition;
      fallSpeed = 0.0f;
      springSpeed += std::sqrt(a) * strength * toTarget;
    } else {
      position -= fallSpeed * h + 0.5f * a * h * h;
      fallSpeed += a * h;
      springSpeed += std::sqrt(a) * strength * h;
    }
  } else {
    position = targetPosition;
    springSpeed = 0.0f;
    fallSpeed = 0.0f;
  }
  if (springNode != nullptr) {
    const Jy::Matrix_float& world = springNode->worldMatrix();
    velocity = Jy::Vector3_float(world.m[0], world.m[1], world.m[2]) * springSpeed;
  }
  // A node the animation does not move has nothing to show here.
  if (channel != nullptr && node != nullptr) channel->apply(position * player->instance.length, *node, 0);
  setMatrixAccordingToTransformable_();
}

void AnimatedSpring::actualize() {
  if (player == nullptr) return;
  player->currentClip = -1;
  player->finishedClip = -1;
  player->iterator.setToAndApply(animationTime());
  if (player->timeStamps != nullptr) player->timeStamp = (*player->timeStamps)++;
}

namespace {

void bigEndian(Physics::StateWriter& out, float v) {
  out.u32(__builtin_bswap32(std::bit_cast<std::uint32_t>(v)));
}

float bigEndian(Physics::StateReader& in) {
  const float v = std::bit_cast<float>(__builtin_bswap32(in.u32()));
  if (!std::isfinite(v)) in.fail("a number in the state is not finite");
  return v;
}

}  // namespace

void AnimatedSpring::saveState(const Physics::Scene&, Physics::StateWriter& out) const {
  for (const float v : {strength, acceleration, targetPosition, position, springSpeed, fallSpeed})
    bigEndian(out, v);
}

bool AnimatedSpring::loadState(Physics::Scene&, Physics::StateReader& in) {
  float values[6];
  for (float& v : values) v = bigEndian(in);
  if (!in.ok()) return false;
  strength = values[0];
  acceleration = values[1];
  targetPosition = values[2];
  position = values[3];
  springSpeed = values[4];
  fallSpeed = values[5];
  actualize();
  // The world puts every body's pose back on its node after a load: the
  // pose must be the loaded position's, not the one before.
  if (node != nullptr) setMatrixAccordingToTransformable_();
  return true;
}
