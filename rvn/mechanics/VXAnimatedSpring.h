#pragma once

// A spring the script moves by a target position, shown through an
// "Animation" object's player (position 0 the animation's start, 1 its
// end). Raising the target jumps there; lowering it lets the spring fall
// back under constant acceleration, and while it falls it throws the balls
// it touches along its node's X axis, harder the longer it has fallen. The
// body does the motion in the physics substeps; a table reset leaves the
// spring where it is.

#include <memory>

#include "vornix/VXObjectPVP.h"
#include "vornix/VXResource.h"

class AnimatedSpring;
class VXAnimation;

class VXObjectPVPVXAnimation : public VXObjectPVP<VXAnimation> {
 public:
  VXStr GetSignature() override { return VXStr::Ref("Animation"); }
  VXStr GetDefinition(std::int32_t) override { return VXStr::Ref("ObjectSelector(Animation,True)"); }
};

// "AnimatedSpring".
class VXAnimatedSpring : public VXTargetClass<VXAnimatedSpring, VXResourceTarget> {
 public:
  VXStr geometry;
  float strength = 4.0f;
  // Position units per second squared (the script name is spelled so).
  float accleration = 16.0f;
  VXAnimation* mecha = nullptr;

  static void DescribeType(VXTypeBuilder<VXAnimatedSpring>& type);
  VXAnimatedSpring();
  ~VXAnimatedSpring() override;

  // Makes the body on the node `geometry`, bound to the player of `mecha`;
  // a missing node, `mecha` or player refuses the table.
  void InitializeGeometry() override;
  void DestroyGeometry() override;
  // Once the host has bound the players: an animation that does not move
  // the spring's own node refuses the table (the spring could not show
  // where it is).
  void PostInitialize() override;

  void OnsetTargetPosition(const float& target);
  void OnsetStrength(const float& value);
  void OnsetAcceleration(const float& value);

  // Null before InitializeGeometry and without a table host.
  AnimatedSpring* GetBody() const { return mBody.get(); }

 private:
  std::unique_ptr<AnimatedSpring> mBody;
};

// "AnimatedSpring" (a playfield mechanism beside the animated toys).
void RegisterAnimatedSpringTypes();
