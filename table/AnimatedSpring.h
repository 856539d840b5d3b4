#pragma once

// A spring-driven mechanism shown by an animation (a plunger): its position
// jumps up to a raised target at once and falls back to a lowered target
// under constant acceleration. The body's node follows the animation at that
// position, and while the mechanism falls the body reports a velocity along
// the spring node's X axis, so balls touching it are thrown by the ordinary
// static response. Position 0 is the animation's start, 1 its end.
//
// It lives with the host because it drives the host's animation player.

#include "table/physics/RigidBody.h"

class AnimationPlayer;

namespace Jy {
class AnimationChannel_float;
}

class AnimatedSpring : public Physics::ProcessableRigidBody {
 public:
  AnimationPlayer* player = nullptr;
  // Scales the reported speed.
  float strength = 0.0f;
  float acceleration = 0.0f;
  float targetPosition = 0.0f;
  // Its world X axis is the direction of the reported velocity.
  Jy::Fp::Transformable* springNode = nullptr;
  float position = 0.0f;
  float springSpeed = 0.0f;
  float fallSpeed = 0.0f;
  // The player's channel that moves the body's node; null when none.
  Jy::AnimationChannel_float* channel = nullptr;

  void setAnimationPlayer(AnimationPlayer& animationPlayer) { player = &animationPlayer; }
  void initialize();
  // Raising is instant and throws nothing; lowering starts a fall.
  void setTargetPosition(float p);

  // Finds the channel of the body's node (slot 0) in the player.
  void postInitialize() override;
  void reset() override {}
  void process(float h) override;
  // Shows the player at the position (once a frame).
  void actualize() override;

  // Six big-endian floats: strength, acceleration, target, position, spring
  // speed, fall speed; the loaded position is shown at once.
  bool loadState(Physics::Scene& world, Physics::StateReader& in) override;
  void saveState(const Physics::Scene& world, Physics::StateWriter& out) const override;

 private:
  // Seconds of the player's animation at the position.
  float animationTime() const;
};
