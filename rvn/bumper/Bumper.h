#pragma once

// Pop bumpers: a body that kicks a ball away from its centre in the table
// plane, and the interfaces through which table modes change its kick while
// they run and hear of its hits and contacts.

#include <cstdint>
#include <limits>
#include <memory>

#include "rvn/bumper/SlingShot.h"

class VXBumper : public VXTargetClass<VXBumper, VXProcessableTarget<kProcessMechanisms>>,
                 public VXResource,
                 public Tiltable,
                 public KickerCallbacks {
 public:
  // Thresholds of a bumper tilted with tiltAutoDisable: no kick, no report.
  static constexpr float kTiltedThreshold = 99999.0f;

  float origVelocity = 0.0f;
  float origStrength = 0.0f;
  float origRandomness = 0.0f;
  bool tiltAutoDisable = true;
  VXStr geometry;
  float velocity = 0.01f;
  float strength = 0.3f;
  float randomness = 6.0f;
  VXStr Animation;
  VXStr Clipname;

  static inline std::int32_t sHit = -1;

  static void DescribeType(VXTypeBuilder<VXBumper>& type);
  VXBumper();
  ~VXBumper() override;

  VXTarget* GetVXTarget() override { return this; }
  void AddToLoadRepository() override;
  // Registers for processing and keeps the skeleton's kick as the original.
  void PreInitialize() override;
  void InitializeGeometry() override;
  void DestroyGeometry() override { mBody.reset(); }
  void Reset() override;
  bool PostLoad() override;
  void Process(float dt) override;

  void TiltEnable() override;
  void TiltDisable() override;
  // Only while active: the original kick, on the body too.
  void RestoreOriginalSettings();

  // Kick settings change only while the bumper is active (not tilted).
  void SetVelocity(const float& value);
  void SetStrength(const float& value);
  void SetRandomness(const float& value);

  bool IsActive() const { return mActive; }
  Physics::Bumper* GetBody() const { return mBody.get(); }

 private:
  std::unique_ptr<Physics::Bumper> mBody;
  bool mActive = true;
};

class VXObjectPVPVXBumper : public VXObjectPVP<VXBumper> {
 public:
  VXStr GetSignature() override { return VXStr::Ref("Bumper"); }
  VXStr GetDefinition(std::int32_t) override { return VXStr::Ref("ObjectSelector(Bumper,True)"); }
};

class BumperInterface : public VXTargetClass<BumperInterface, SBInterfaceBase> {
 public:
  // The lowest float: take the bumper's own value.
  static constexpr float kNotSet = std::numeric_limits<float>::lowest();

  float velocity = kNotSet;
  float strength = kNotSet;
  float randomness = kNotSet;
  bool Locked = false;
  VXBumper* Resource = nullptr;

  static inline std::int32_t sContact = -1;

  static void DescribeType(VXTypeBuilder<BumperInterface>& type);
  void PreInitialize() override;
  void Reset() override;
  void EnableProcess() override;
  void DisableProcess() override;
  void Deallocate(VXResource*) override;
  void Activated() override { Raise(sHit); }
  void Contact(Physics::Contact& contact) override { Raise(sContact, contact); }

  void OnsetVelocity(const float& value);
  void OnsetStrength(const float& value);
  void OnsetRandomness(const float& value);

 protected:
  VXTarget* GetResourceObject() const override { return Resource; }

 private:
  // The bumper while the owner runs and the bumper is active, else null.
  VXBumper* Controlled();
  void Release();

  float mInitial[3] = {kNotSet, kNotSet, kNotSet};
};
