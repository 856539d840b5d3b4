#pragma once

// Slingshots and the base of the kickers' resource interfaces. A slingshot's
// two halves are physics bodies that kick inside the physics step; once a
// frame the slingshot turns what they recorded into a hit signal, a
// vibration, its clip and calls to the interfaces registered on it. An
// interface is registered exactly while it is switched on and its owner (a
// table mode) runs.

#include <cstdint>
#include <memory>

#include "jy/containers/DynamicArray.h"
#include "rvn/balls/VXBall.h"
#include "rvn/runtime/AnimationProviders.h"
#include "table/physics/Kickers.h"
#include "vornix/Tiltable.h"
#include "vornix/VXArrayPVP.h"
#include "vornix/VXResource.h"

class AnimationPlayer;
class PlayTable;
class VXTable;

class SBInterfaceBase : public VXTargetClass<SBInterfaceBase, VXResourceInterfaceRo> {
 public:
  bool LastProcessEnabled = false;

  static inline std::int32_t sHit = -1;

  static void DescribeType(VXTypeBuilder<SBInterfaceBase>& type);

  // Switches on or off while the owner runs; otherwise only remembers the
  // wish for the owner's continue.
  virtual void Onset(const bool& on);
  // The owner pauses: the state is kept, then the interface switches off.
  void Pause(bool) override;
  void Continue() override { Onset(LastProcessEnabled); }
  virtual void Activated() {}
  virtual void Contact(Physics::Contact&) {}

  // Registers with the owner and the resource; an interface without
  // `Resource` or `Owner` refuses the table.
  void PreInitialize() override;
  void Reset() override { DisableProcess(); }

 protected:
  // The mechanism this interface listens to, or null.
  virtual VXTarget* GetResourceObject() const = 0;
  bool OwnerRunning();

 private:
  void OnsetOn() { Onset(true); }
  void OnsetOff() { Onset(false); }
};

class VXObjectPVPSBInterfaceBase : public VXObjectPVP<SBInterfaceBase> {
 public:
  VXStr GetSignature() override { return VXStr::Ref("SBInterfaceBase"); }
  VXStr GetDefinition(std::int32_t) override { return VXStr::Ref("ObjectSelector(SBInterfaceBase,True)"); }
};
using VXArrayPVPSBInterfaceBase = VXArrayPVP<SBInterfaceBase*, VXObjectPVPSBInterfaceBase>;

// What a slingshot and a bumper share: the registered interfaces, the
// animation player with its clip, and the calls into the interfaces.
class KickerCallbacks {
 public:
  // Each interface at most once, in registration order.
  Jy::DynamicArray<SBInterfaceBase*> Callbacks;

  void RegisterInterface(SBInterfaceBase* interface);
  // Removes every occurrence; the rest keep their order.
  void UnregisterInterface(SBInterfaceBase* interface);
  // The player of the kicker's animation (null without one) and its clip.
  AnimationPlayer* GetPlayer() const { return mPlayer; }
  std::int32_t GetClip() const { return mClip; }
  // The running table of the object's engine, or null.
  static VXTable* TableOf(VXTarget* object);

 protected:
  // Drops what a saved state may hold but the list never does: none,
  // repeats (the first stays).
  void CleanCallbacks();
  // From a copy, so that an interface may switch itself or another off
  // inside its call.
  void CallActivated();
  void CallContacts(Jy::DynamicArray<Physics::Contact>& contacts);
  // The player's clip, when it is not playing: vibration, then true (the
  // caller raises its hit and its interfaces hear of it).
  bool StartClip(VXTable* table);
  // Asks for the player of `animation`; null name, null player.
  void AddPlayer(VXTable* table, VXTarget* owner, const VXStr& animation);
  // The clip's index in the player's animation; false (the table refused,
  // naming the object) for a missing animation or clip.
  bool FindClip(VXTable* table, VXTarget* owner, const VXStr& animation, const VXStr& clip);

  AnimationPlayer* mPlayer = nullptr;
  std::int32_t mClip = -1;

 private:
  Jy::DynamicArray<SBInterfaceBase*> mScratch;
};

class SlingShot : public VXTargetClass<SlingShot, VXProcessableTarget<kProcessMechanisms>>,
                  public VXResource,
                  public Tiltable,
                  public KickerCallbacks {
 public:
  // Kick and report thresholds of a disabled slingshot.
  static constexpr float kDisabledKick = 9999.0f;

  float ActVelocity = 0.0f;
  VXStr geometry1;
  VXStr geometry2;
  float velocity = 0.001f;
  float strength = 0.8f;
  float base_strength = 0.8f;
  float randomness = 3.0f;
  VXStr Animation;
  VXStr Clipname;

  static inline std::int32_t sHit = -1;

  static void DescribeType(VXTypeBuilder<SlingShot>& type);
  SlingShot();
  ~SlingShot() override;

  VXTarget* GetVXTarget() override { return this; }
  void AddToLoadRepository() override;
  void InitializeGeometry() override;
  void Initialize() override;
  void DestroyGeometry() override;
  void Reset() override;
  bool PostLoad() override;
  void Process(float dt) override;

  void TiltEnable() override { Enable(); }
  void TiltDisable() override { Disable(); }
  void Enable();
  void Disable();

  Physics::HalfSlingShot* GetHalf(std::int32_t i) const { return mHalves[i].get(); }

 private:
  void SetThresholds(float kick, float report);

  std::unique_ptr<Physics::HalfSlingShot> mHalves[2];
};

class VXObjectPVPSlingShot : public VXObjectPVP<SlingShot> {
 public:
  VXStr GetSignature() override { return VXStr::Ref("SlingShot"); }
  VXStr GetDefinition(std::int32_t) override { return VXStr::Ref("ObjectSelector(SlingShot,True)"); }
};

class SlingShotInterface : public VXTargetClass<SlingShotInterface, SBInterfaceBase> {
 public:
  SlingShot* Resource = nullptr;

  static inline std::int32_t sContact = -1;

  static void DescribeType(VXTypeBuilder<SlingShotInterface>& type);
  void EnableProcess() override;
  void DisableProcess() override;
  void Activated() override { Raise(sHit); }
  void Contact(Physics::Contact& contact) override { Raise(sContact, contact); }

 protected:
  VXTarget* GetResourceObject() const override { return Resource; }
};

// The host table's physics body factory for the kickers: registers the body
// under the node name, refusing the table (naming the object) for a node
// the model lacks. False without a host or after a refusal.
bool AddKickerBody(VXTable* table, VXTarget* owner, const VXStr& node, Physics::Kicker& body);

// "SBInterfaceBase", "SlingShot", "Bumper", "BumperInterface",
// "SlingShotInterface", "VariTarget", "VariTargetInterface", "PointMagnet",
// "PointMagnetInterface", "ObjectMoverBase", "ObjectMover",
// "ObjectMoverInterface", "ObjectShower", "ObjectShowerInterdace".
void RegisterBumperTypes();
