#pragma once

// Variable targets: a target the ball pushes back along its X axis, which
// holds at its furthest point for a lock time and then springs back; and the
// interface through which a table mode hears how far it went.

#include <memory>

#include "table/physics/VariTarget.h"
#include "vornix/VXObjectPVP.h"
#include "vornix/VXResource.h"

class VXVariTarget : public VXTargetClass<VXVariTarget, VXResourceTarget> {
 public:
  VXStr geometry;
  float strength = 200.0f;
  float massInverse = 2.0f;
  float maxDistance = 1.0f;
  float friction0 = 0.0f;
  float friction1 = 0.0f;
  float friction2 = 0.0f;
  float velocity = 0.1f;
  float lockTime = 1.0f;

  static void DescribeType(VXTypeBuilder<VXVariTarget>& type);
  VXVariTarget();
  ~VXVariTarget() override;

  // Makes the body on the node named by geometry (a missing node refuses
  // the table) with the script's values; later changes to the properties
  // never reach it.
  void InitializeGeometry() override;
  void DestroyGeometry() override;
  // Releases a held target; it springs back by itself.
  void Reset() override;

  // Null before InitializeGeometry and without a table host.
  Physics::VariTarget* GetBody() const { return mBody.get(); }

 private:
  std::unique_ptr<Physics::VariTarget> mBody;
};

class VXObjectPVPVXVariTarget : public VXObjectPVP<VXVariTarget> {
 public:
  VXStr GetSignature() override { return VXStr::Ref("VariTarget"); }
  VXStr GetDefinition(std::int32_t) override { return VXStr::Ref("ObjectSelector(VariTarget,True)"); }
};

// "VariTargetInterface": while processing, reports hits, the furthest point
// of a push (targetLocked, then peek), its end (targetUnlocked) and the
// displacement of every frame the target is out.
class VariTargetInterface : public VXTargetClass<VariTargetInterface, VXResourceInterface> {
 public:
  bool LastProcessEnabled = false;
  bool Locked = false;
  bool Hitted = false;
  VXVariTarget* Resource = nullptr;

  static inline std::int32_t sPosUpTo0 = -1;
  static inline std::int32_t sPeek = -1;
  static inline std::int32_t sTargetLocked = -1;
  static inline std::int32_t sTargetUnlocked = -1;
  static inline std::int32_t sHit = -1;

  static void DescribeType(VXTypeBuilder<VariTargetInterface>& type);
  // Refuses the table without a target or an owner.
  void PreInitialize() override;
  void Pause(bool) override;
  void Continue() override { Onset(LastProcessEnabled); }
  void Process(float) override;
  void EnableProcess() override;
  void DisableProcess() override;
  void Deallocate(VXResource*) override { DisableProcess(); }
  void Reset() override;

  // Processing on or off while the owner runs; otherwise only remembered.
  void Onset(const bool& on);
  void OnsetOn() { Onset(true); }
  void OnsetOff() { Onset(false); }
  // These act on the body only while the owner runs.
  void Onunlock();
  void OnsetStrength(const float& value);
  void OnsetLockTime(const float& value);

 private:
  // The body while the owner runs, else null.
  Physics::VariTarget* Controlled();
};
