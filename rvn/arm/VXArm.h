#pragma once

#include <memory>

#include "table/physics/Arm.h"
#include "vornix/Tiltable.h"
#include "vornix/VXObjectPVP.h"
#include "vornix/VXTargetClass.h"

// A flipper: makes its physics body from a node of the table model, hands it
// the swing parameters once, then only switches its power. Player input
// reaches it through the script's connections to PowerOn/PowerOff/setPower.
class VXArm : public VXTargetClass<VXArm, VXTarget>, public Tiltable {
 public:
  static constexpr float kDefaultAngle = 0.9599311f;  // 55 degrees

  bool Enabled = false;
  VXStr geometry;
  float angle = kDefaultAngle;
  float velocityMax = 120.0f;
  float accelerationUp = 9000.0f;
  float accelerationUpRandomness = 0.1f;
  float accelerationUpDelta = 6000.0f;
  float accelerationDown = 150.0f;
  float MomentOfInertiaInverse = 6000.0f;
  float MomentOfInertiaInverseRandomness = 0.0f;
  bool moveUpOnTilt = false;

  static inline std::int32_t sPowerOn = -1;
  static inline std::int32_t sPowerOff = -1;

  static void DescribeType(VXTypeBuilder<VXArm>& type);
  VXArm();
  ~VXArm() override;

  // Registers the body under `geometry`; a node the model lacks refuses the
  // table. Property changes afterwards do not reach the body.
  void InitializeGeometry() override;
  void Initialize() override { Enabled = true; }
  void Reset() override { TiltEnable(); }
  void DestroyGeometry() override { mBody.reset(); }

  // Keeps the level; the body's power flag follows level > 0.5 and such a
  // level also latches a full stroke. Without a body only the level is kept.
  virtual void SetPower(float level);
  void TiltEnable() override;
  void TiltDisable() override;

  void OnPowerOn();
  void OnPowerOff();
  void OnsetPower(const bool& on) { on ? OnPowerOn() : OnPowerOff(); }
  void OnforceSetPower(const bool& on) { SetPower(on ? 1.0f : 0.0f); }
  void OndisableRandom(const bool&) {}

  float GetPower() const { return mPower; }
  // Null before geometry set-up and after its destruction.
  Physics::Arm* GetBody() const { return mBody.get(); }

 private:
  std::unique_ptr<Physics::Arm> mBody;
  float mPower = 0.0f;
};

class VXObjectPVPVXArm : public VXObjectPVP<VXArm> {
 public:
  VXStr GetSignature() override { return VXStr::Ref("Arm"); }
  VXStr GetDefinition(std::int32_t) override { return VXStr::Ref("ObjectSelector(Arm,True)"); }
};
