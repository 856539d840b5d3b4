#pragma once

// Colliders: passive bodies made from a node of the table model that record
// which balls touch them and how fast. A collider interface reports those
// contacts, one per ball, while the table mode that owns it runs; buttons
// turn them into hits of a target.

#include <cstdint>
#include <memory>

#include "rvn/button/DebugColorList.h"
#include "rvn/balls/VXBall.h"  // the contact port type
#include "rvn/button/ContactReduction.h"
#include "table/physics/Collider.h"
#include "vornix/VXEngine.h"
#include "vornix/VXResource.h"
#include "vornix/VXUcs2.h"
#include "vornix/stock/StateHolder.h"

class VXTable;

// "Collider".
class VXCollider : public VXTargetClass<VXCollider, VXResourceTarget> {
 public:
  bool include_StickChecking = false;
  Jy::ColorRgb3f debugColor{0.0f, 0.0f, 0.0f};
  VXStr geometry;
  // A contact is recorded only when its normal velocity is strictly greater.
  float ContactRegistrationVelocity = 0.0f;

  static void DescribeType(VXTypeBuilder<VXCollider>& type);
  VXCollider();
  ~VXCollider() override;

  // Makes the body and registers it under `geometry`; a node the model
  // lacks refuses the table.
  void InitializeGeometry() override;
  void DestroyGeometry() override { mBody.reset(); }

  void SetContactRegistrationVelocity(const float& velocity);
  // The colour of the first label equal to the text; others are ignored.
  void OnsetDebugRenderColor(const VXUcs2& label);

  // Null before the geometry is made.
  Physics::Collider* GetBody() const { return mBody.get(); }

 private:
  std::unique_ptr<Physics::Collider> mBody;
};

class VXObjectPVPCollider : public VXObjectPVP<VXCollider> {
 public:
  VXStr GetSignature() override { return VXStr::Ref("Collider"); }
  VXStr GetDefinition(std::int32_t) override { return VXStr::Ref("ObjectSelector(Collider,True)"); }
};

// "ColliderInterface".
class ColliderInterface : public VXTargetClass<ColliderInterface, StateHolder>,
                          public VXResourceInterfaceBase {
 public:
  bool originalProcessEnabled = false;
  bool processEnabled = false;
  bool LastProcessEnabled = false;
  VXResourceOwnerBase* Owner = nullptr;
  bool Exclusive = false;
  VXCollider* Resource = nullptr;
  bool AutoOn = false;
  bool AutoOff = false;

  static inline std::int32_t sContact = -1;

  static void DescribeType(VXTypeBuilder<ColliderInterface>& type);

  // Registers with the owner and the collider; an interface without
  // `Owner` or `Resource` refuses the table.
  void PreInitialize() override;
  // Off; it comes on only when switched (never back to `processEnabled`).
  void Reset() override { DisableProcess(); }
  // On or off while the owner runs; otherwise only remembered for the
  // owner's continue.
  virtual void Onset(const bool& on);
  void Pause(bool) override;
  void Continue() override { Onset(LastProcessEnabled); }
  bool IsExclusive() override { return Exclusive; }
  virtual void Contacted();
  void Process(float) override;

  VXEngine* GetProcessEngine() override { return VXTarget::GetEngine(); }
  bool& GetOriginalProcessEnabledRef() override { return originalProcessEnabled; }
  bool& GetProcessEnabledRef() override { return processEnabled; }
  VXTarget* GetVXTarget() override { return this; }
  VXTarget* GetProcessableTarget() override { return this; }

 private:
  void OnEnableProcess() { EnableProcess(); }
  void OnDisableProcess() { DisableProcess(); }
  void OnsetOn() { Onset(true); }
  void OnsetOff() { Onset(false); }

  ContactReduction mReduction;
};
