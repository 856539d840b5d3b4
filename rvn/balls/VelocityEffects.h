#pragma once

#include <cstdint>
#include <memory>

#include "table/physics/Collider.h"
#include "vornix/VXObjectPVP.h"
#include "vornix/VXTargetClass.h"

class VXController;
class VXTable;
namespace Jy::Fp {
class Transformable;
}

// A static piece of the playfield whose surface moves in contacts: balls
// touching it are carried or thrown along its X axis while the piece itself
// stays where it is.
class RawVelocityController : public VXTargetClass<RawVelocityController, VXTarget> {
 public:
  VXStr geometry;
  // The speed a setVelocity value of 1 stands for (m/s).
  float maxVelocity = 0.0f;

  static void DescribeType(VXTypeBuilder<RawVelocityController>& type);
  RawVelocityController();
  ~RawVelocityController() override;

  // Makes the body from the node, registering every contact with it.
  void InitializeGeometry() override;
  void DestroyGeometry() override { mBody.reset(); }
  // The surface stops and follows its node again.
  void Reset() override;

  // The surface's velocity becomes value × maxVelocity along the body's X
  // axis, and stays until the next setVelocity or reset, whatever its node
  // does meanwhile.
  void OnsetVelocity(const float& value);
  void Onreset() { Reset(); }
  // Null before the geometry is made and after it is destroyed.
  Physics::Collider* GetBody() const { return mBody.get(); }

 private:
  std::unique_ptr<Physics::Collider> mBody;
};

// Pushes every ball near a node of the table away from it, once per
// explode: the push grows from nothing at the rim to Radius × Power at the
// centre; balls farther than MaxZ_distance along Z are left alone.
class Explosion : public VXTargetClass<Explosion, VXTarget> {
 public:
  VXStr Geometry;
  float MaxZ_distance = 999.0f;
  float Power = 1.0f;
  float Radius = 1.0f;

  static void DescribeType(VXTypeBuilder<Explosion>& type);

  void PreInitialize() override;
  void InitializeGeometry() override;
  // Every pushed ball vibrates the left motor once, 0.1 s at full strength.
  void Onexplode();

 private:
  VXTable* mTable = nullptr;
  VXController* mController = nullptr;
  Jy::Fp::Transformable* mNode = nullptr;
};

// A set of damping coefficients a ball takes on request (setup) or on its
// reset (its defaultSlow): the physics takes a + b·s + c·s² per second off
// the speed s, the angular ones likewise off the spin.
class SlowBox : public VXTargetClass<SlowBox, VXTarget> {
 public:
  float v0 = 0.0f;
  float v1 = 0.0f;
  float v2 = 0.0f;
  float angular_v0 = 0.0f;
  float angular_v1 = 0.0f;
  float angular_v2 = 0.025f;

  static void DescribeType(VXTypeBuilder<SlowBox>& type);
  // Copies the six coefficients into the ball of that index; an index that
  // names no ball is ignored.
  void Onsetup(const std::int64_t& ball);
};

class VXObjectPVPSlowBox : public VXObjectPVP<SlowBox> {
 public:
  VXStr GetSignature() override { return VXStr::Ref("SlowBox"); }
  VXStr GetDefinition(std::int32_t) override { return VXStr::Ref("ObjectSelector(SlowBox,True)"); }
};
