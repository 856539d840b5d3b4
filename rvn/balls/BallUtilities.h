#pragma once

// Small script objects that act on one ball, given by its index, at the
// moment a slot is called: measure its distance from a node, capture it,
// put it on a ball spline, move its shadow plane, switch its vapour trail.
// A slot whose index names no ball does nothing.

#include <cstdint>

#include "rvn/runtime/ArcadeFX.h"
#include "vornix/VXTargetClass.h"

namespace Jy::Fp {
class Transformable;
}

class DistanceMeter : public VXTargetClass<DistanceMeter, VXTarget> {
 public:
  VXStr geometry;
  static inline std::int32_t sDistance = -1;
  static inline std::int32_t sDistanceSquared = -1;

  static void DescribeType(VXTypeBuilder<DistanceMeter>& type);
  void InitializeGeometry() override;
  // From the ball's centre to the node's world position, metres.
  void OngetDistance(const std::int64_t& ball);
  void OngetDistanceSquared(const std::int64_t& ball);

 private:
  // False when there is no such ball or no node.
  bool Offset(std::int64_t ball, float& squared) const;
  Jy::Fp::Transformable* mNode = nullptr;
};

class BallCaptureInterface : public VXTargetClass<BallCaptureInterface, VXTarget> {
 public:
  static inline std::int32_t sBallCaptured = -1;

  static void DescribeType(VXTypeBuilder<BallCaptureInterface>& type);
  void OnsetCaptured(const std::int64_t& ball);
  void OnunSetCaptured(const std::int64_t& ball);
  void OngetCaptured(const std::int64_t& ball);
};

class AttachBallToSpline : public VXTargetClass<AttachBallToSpline, VXTarget> {
 public:
  VXStr spline;
  bool setCaptured = false;

  static void DescribeType(VXTypeBuilder<AttachBallToSpline>& type);
  // The ball follows the spline from the next physics step on, captured
  // when setCaptured is on. The host refuses a spline it lacks.
  void Onattach(const std::int64_t& ball);
  void Ondetach(const std::int64_t& ball);
};

class ShadowBox : public VXTargetClass<ShadowBox, VXTarget> {
 public:
  VXStr geometry;

  static void DescribeType(VXTypeBuilder<ShadowBox>& type);
  void InitializeGeometry() override;
  // The ball's shadow falls at the node's world height.
  void OnsetShadowLevel(const std::int64_t& ball);
  // Back to the height of the ball's defaultShadowLevel; a ball without one
  // keeps what it has.
  void OnresetShadowLevel(const std::int64_t& ball);

 private:
  Jy::Fp::Transformable* mNode = nullptr;
};

// "VapourTail": the balls whose bit of States is set show the particle
// effect fxname above thresholdVelocity while the profile's ball trails are
// on; every other ball's slot is held at a speed no ball reaches.
class VapourTrail : public VXTargetClass<VapourTrail, ArcadeFX> {
 public:
  static constexpr float kOffThreshold = 1000.0f;

  std::int32_t States = 0;
  VXStr fxname;
  float thresholdVelocity = 1.0f;

  static void DescribeType(VXTypeBuilder<VapourTrail>& type);
  // No ball wears the trail.
  void Reset() override;
  void SetArcadeFXs(std::uint32_t flags) override;
  void OnapplyToBall(const std::int64_t& ball);
  void OnremoveFromBall(const std::int64_t& ball);

 private:
  void Update(std::int64_t ball, std::uint32_t flags);
  // The table's current flags as the player's profile asks for them.
  std::uint32_t CurrentFlags() const;
};
