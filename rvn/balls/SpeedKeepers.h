#pragma once

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "vornix/VXArrayPVP.h"
#include "vornix/VXEngine.h"
#include "vornix/VXTargetClass.h"

namespace Jy::Fp {
class Transformable;
}

// Keeps the attached balls' speeds inside [min_speed, max_speed]: a ball
// found outside gets s × smooth_change + speed × (1 − smooth_change) along
// its own direction (a resting one diagonally in X and Y). It is in queue 4
// only while a ball is attached. Entries of Balls that name no ball are
// skipped.
class WackySpeedKeeper : public VXTargetClass<WackySpeedKeeper, VXProcessableTarget<kProcessMechanisms>> {
 public:
  Jy::DynamicArray<std::int64_t> Balls;
  float min_speed = 0.2f;
  float speed = 0.3f;
  float max_speed = 5.0f;
  float smooth_change = 0.0f;

  static void DescribeType(VXTypeBuilder<WackySpeedKeeper>& type);

  void Initialize() override { RegisterProcessable(); }
  // Idle, with no ball; the correction speed is taken from the properties
  // here only.
  void Reset() override;
  bool PostLoad() override;
  // Into the queue only with a ball attached.
  void EnableProcess() override;
  // Detaches every ball first.
  void DisableProcess() override;
  void Process(float dt) override;

  void Onattach(const std::int64_t& ball);
  void Ondetach(const std::int64_t& ball);

  float GetBaseSpeed() const { return mBaseSpeed; }

 private:
  // speed × (1 − smooth_change) at the last reset; 0 before the first.
  float mBaseSpeed = 0.0f;
};

// Answers a ball's speed.
class BallInformator : public VXTargetClass<BallInformator, VXTarget> {
 public:
  static inline std::int32_t sBallSpeed = -1;
  static void DescribeType(VXTypeBuilder<BallInformator>& type);
  // Nothing for an index that names no ball.
  void OngetSpeed(const std::int64_t& ball);
};

// Answers a ball's velocity along a node's X axis, the axis taken as it is
// (a scaled node scales the answer).
class DirectionalSpeed : public VXTargetClass<DirectionalSpeed, VXTarget> {
 public:
  VXStr geometry;
  static inline std::int32_t sSpeed = -1;

  static void DescribeType(VXTypeBuilder<DirectionalSpeed>& type);
  void PostInitialize() override;
  // Nothing for an index that names no ball.
  void OngetSpeed(const std::int64_t& ball);

 private:
  Jy::Fp::Transformable* mNode = nullptr;
};
