#pragma once

// "Diverter": a hinged flap made from a model node of the table, a one-way
// or two-way gate whose sides the table's rules block and open through
// "DiverterInterface". The blocking lives in three places that move
// together: the body's flags (what the physics obeys), the diverter's
// State0/State1 (what is saved) and each interface's Blocked0/Blocked1 (what
// that interface puts back when its owner continues).

#include <memory>

#include "rvn/button/ContactReduction.h"
#include "table/physics/Diverter.h"
#include "vornix/VXObjectPVP.h"
#include "vornix/VXResource.h"

class VXDiverter : public VXTargetClass<VXDiverter, VXResourceTarget> {
 public:
  bool State0 = false;
  bool State1 = false;
  VXStr geometry;
  float mass = 10.0f;
  float friction0 = 0.0f;
  float friction1 = 3.0f;
  float friction2 = 0.1f;
  float MomentOfInertiaInverse = 200000.0f;
  float CenterOfMass = 0.005f;
  float ContactRegistrationVelocity = 0.0f;

  static void DescribeType(VXTypeBuilder<VXDiverter>& type);
  VXDiverter();
  ~VXDiverter() override;

  // Makes the body on the node named by geometry (a missing node refuses
  // the table), both sides open whatever State0/State1 hold.
  void InitializeGeometry() override;
  void DestroyGeometry() override;
  // The loaded sides reach the body.
  bool PostLoad() override;

  // Side 0 (negative turns) or 1: the body's flag and the saved state.
  void SetBlocked(int side, bool blocked);
  // Null before InitializeGeometry and without a table host.
  Physics::Diverter* GetBody() const { return mBody.get(); }

 private:
  std::unique_ptr<Physics::Diverter> mBody;
};

class VXObjectPVPVXDiverter : public VXObjectPVP<VXDiverter> {
 public:
  VXStr GetSignature() override { return VXStr::Ref("Diverter"); }
  VXStr GetDefinition(std::int32_t) override { return VXStr::Ref("ObjectSelector(Diverter,True)"); }
};

class DiverterInterface : public VXTargetClass<DiverterInterface, VXResourceInterface> {
 public:
  bool Blocked0 = false;
  bool Blocked1 = false;
  VXDiverter* Resource = nullptr;

  static inline std::int32_t sContact = -1;

  static void DescribeType(VXTypeBuilder<DiverterInterface>& type);
  // Refuses the table without a diverter or an owner.
  void PreInitialize() override;
  // Puts back this interface's sides.
  void Continue() override;
  // Both sides open, processing back to its original state.
  void Reset() override;
  // One contact signal per ball that touched the flap, its fastest.
  void Process(float) override;

  void Onside0_Open() { SetSide(0, false); }
  void Onside0_Block() { SetSide(0, true); }
  void Onside1_Open() { SetSide(1, false); }
  void Onside1_Block() { SetSide(1, true); }
  void OnsetOn() { EnableProcess(); }
  void OnsetOff() { DisableProcess(); }

 private:
  // Only while the owner runs.
  void SetSide(int side, bool blocked);

  ContactReduction mReduction;
};

// "Diverter", "DiverterInterface".
void RegisterDiverterTypes();
