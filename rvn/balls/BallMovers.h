#pragma once

// Ball movers: script objects that put a ball at a place and send it off in
// a direction by writing its physics record directly when a slot is called.
// The node movers take place and direction (the node's X axis, normalised)
// from a node of the table model; the debug mover takes coordinates in
// centimetres. A slot whose index names no ball does nothing.

#include <cstdint>

#include "jy/core/Matrix.h"
#include "rvn/sound/SampleBase.h"
#include "vornix/VXTargetClass.h"

class VXBall;
class VXTable;
namespace Jy::Fp {
class Transformable;
}
namespace Physics {
class Ball;
}

// What every mover does: find the ball, vibrate, and for the node movers
// find the node, place the ball there and play the sound at it.
class BallMoverCommon {
 protected:
  // The script ball of that index with a physics ball, or null.
  VXBall* FindBall(VXEngine* engine, std::int64_t index) const;
  static Physics::Ball& PhysicsOf(VXBall& ball);
  // The left motor at full strength for 0.1 s.
  static void Vibrate(VXEngine* engine);
  // The node named `name`; a node the model lacks refuses the table.
  void FindNode(VXTarget* owner, const VXStr& name);
  void PlaceAtNode(VXBall& ball) const;
  // The node's X axis divided by its length.
  Jy::Vector3_float Direction() const;
  void PlaySound(SampleBase* sound) const;

  Jy::Fp::Transformable* mNode = nullptr;
};

class BallMoverNG : public VXTargetClass<BallMoverNG, VXTarget>, public BallMoverCommon {
 public:
  SampleBase* sound = nullptr;
  VXStr Geometry;
  bool autoMoveBeforeLaunch = true;
  bool autoStopVelocity = true;
  bool autoStopAngularVelocity = true;
  bool launchVibration = true;
  float launchPower = 1.0f;

  static void DescribeType(VXTypeBuilder<BallMoverNG>& type);
  void InitializeGeometry() override { FindNode(this, Geometry); }
  void Initialize() override { mInitialLaunchPower = launchPower; }
  void Reset() override { launchPower = mInitialLaunchPower; }

  void Onmove(const std::int64_t& index);
  void OnstopVelocity(const std::int64_t& index);
  void OnstopAngularVelocity(const std::int64_t& index);
  void Onlaunch(const std::int64_t& index);
  void OnsetLaunchPower(const float& power) { launchPower = power; }

 private:
  float mInitialLaunchPower = 1.0f;
};

class BallMover : public VXTargetClass<BallMover, VXTarget>, public BallMoverCommon {
 public:
  SampleBase* sound = nullptr;
  VXStr Geometry;
  bool justLaunch = false;
  float Power = 0.0f;

  static void DescribeType(VXTypeBuilder<BallMover>& type);
  void InitializeGeometry() override { FindNode(this, Geometry); }

  // Places the ball at the node unless justLaunch with a non-zero power,
  // stops its spin and gives it power along the node's X axis.
  void Move(std::int64_t index, float power);
  void Onmove(const std::int64_t& index) { Move(index, 0.0f); }
  void Onlaunch(const std::int64_t& index);
};

class DBG_BallMover : public VXTargetClass<DBG_BallMover, VXTarget>, public BallMoverCommon {
 public:
  float Pos_X = 0.0f;
  float Pos_Y = 0.0f;
  float Pos_Z = 0.0f;
  bool justLaunch = false;
  float Power = 0.0f;

  static void DescribeType(VXTypeBuilder<DBG_BallMover>& type);
  void Onmove(const std::int64_t& index);
  void Onlaunch(const std::int64_t& index);
};

// "BallMoverNG", "BallMover", "DBG_BallMover".
void RegisterBallMoverTypes();
