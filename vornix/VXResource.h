#pragma once

// Table modes: resource owners with a priority, the resources (playfield
// parts) they hold and the resource interfaces through which they drive
// them. An owner that starts pauses every lower owner sharing a resource with
// one of its exclusive interfaces; when it stops, those continue if nothing
// else holds them.

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "vornix/VXEngine.h"
#include "vornix/VXMap.h"
#include "vornix/VXObjectPVP.h"
#include "vornix/VXTargetClass.h"

class VXResourceInterfaceBase;
class VXResourceOwnerBase;

// The holdable part of a table object.
class VXResource : public Interface<VXResource> {
 public:
  VXStr name;
  // Every interface that refers to this resource, in registration order.
  Jy::DynamicArray<VXResourceInterfaceBase*> interfaces;

  virtual ~VXResource();
  virtual std::int32_t GetInterfaceID() { return StaticGetInterfaceID(); }
  virtual VXTarget* GetVXTarget() = 0;
};

// A table object that is a resource.
class VXResourceTarget : public VXTargetClass<VXResourceTarget, VXTarget>, public VXResource {
 public:
  static void DescribeType(VXTypeBuilder<VXResourceTarget>& type);
  void AutoDump() override;
  VXTarget* GetVXTarget() override { return this; }
};

// One resource an interface brings to its owner (the resource may be null for
// objects that only want the owner's calls).
struct VXResourceEntry {
  VXResource* resource = nullptr;
  VXResourceInterfaceBase* interface = nullptr;
};
template <>
struct Jy::IsRelocatable<VXResourceEntry> : std::true_type {};

// References to owners: "ResourceOwnerBase" and every type derived from it.
class VXObjectPVPResourceOwnerBase : public VXObjectPVP<VXResourceOwnerBase> {
 public:
  VXStr GetSignature() override { return VXStr::Ref("ResourceOwnerBase"); }
  VXStr GetDefinition(std::int32_t) override { return VXStr::Ref("ObjectSelector(ResourceOwnerBase,True)"); }
};

// The side of a table object through which its owner drives its resources;
// processed in the resource-interface queue, and only while the owner runs.
class VXResourceInterfaceBase : public VXProcessable<kProcessResourceInterfaces> {
 public:
  ~VXResourceInterfaceBase() override;
  // Enables processing only while the owner runs (never without an owner).
  void EnableProcess() override;
  void Process(float) override {}

  virtual VXTarget* GetVXTarget() = 0;
  // Registration in the pre-initialisation pass: joins the queue disabled,
  // then enters itself with every resource its object refers to and each
  // (resource, interface) entry with its owner. An interface without an
  // owner enters nothing.
  virtual void InitializeResources();
  virtual void Allocate(VXResource*) {}
  virtual void Deallocate(VXResource*) {}
  virtual bool IsExclusive() { return true; }
  virtual void Pause(bool) {}
  virtual void Continue() {}

  // The last owner-typed property set, found once.
  VXResourceOwnerBase* GetCachedOwner();
  // Whether that owner runs (false without one).
  bool CachedOwnerRuns();

 private:
  VXResourceOwnerBase* mCachedOwner = nullptr;
};

// "ResourceInterface": a plain (exclusive) interface.
class VXResourceInterface : public VXTargetClass<VXResourceInterface, VXTarget>,
                            public VXResourceInterfaceBase {
 public:
  bool originalProcessEnabled = false;
  bool processEnabled = false;
  VXResourceOwnerBase* owner = nullptr;
  bool autoOn = false;
  bool autoOff = false;

  static void DescribeType(VXTypeBuilder<VXResourceInterface>& type);
  void PreInitialize() override { InitializeResources(); }
  void Reset() override { ResetProcess(); }
  VXEngine* GetProcessEngine() override { return VXTarget::GetEngine(); }
  bool& GetOriginalProcessEnabledRef() override { return originalProcessEnabled; }
  bool& GetProcessEnabledRef() override { return processEnabled; }
  VXTarget* GetVXTarget() override { return this; }
  VXTarget* GetProcessableTarget() override { return this; }

 private:
  void OnEnableProcess() { EnableProcess(); }
  void OnDisableProcess() { DisableProcess(); }
};

// "ResourceInterfaceRo": exclusive only when "Exclusive" is set.
class VXResourceInterfaceRo : public VXTargetClass<VXResourceInterfaceRo, VXResourceInterface> {
 public:
  bool exclusive = false;
  static void DescribeType(VXTypeBuilder<VXResourceInterfaceRo>& type);
  bool IsExclusive() override { return exclusive; }
};

// "ResourceOwnerBase": an owner that always counts as running and does
// nothing.
class VXResourceOwnerBase : public VXTargetClass<VXResourceOwnerBase, VXTarget> {
 public:
  std::int64_t priority = 0;
  Jy::DynamicArray<VXResourceEntry> resources;

  static void DescribeType(VXTypeBuilder<VXResourceOwnerBase>& type);
  ~VXResourceOwnerBase() override;

  virtual void RegisterPause(VXResourceOwnerBase*) {}
  virtual bool IsRunning() { return true; }
  virtual bool IsAvailable() { return false; }
  virtual bool IsActivated() { return false; }
  virtual bool IsPaused() { return false; }
  virtual void AddToPausers(VXResourceOwnerBase*) {}
  virtual void AddToPausing(VXResourceOwnerBase*) {}
  virtual void Pause(bool) {}
  virtual void ContinueIfAvailable() {}
  virtual void Continue() {}
  virtual bool IsPausedAndActivated() { return false; }
  virtual VXResourceInterfaceBase* GetInterfaceForResource(VXResource*) { return nullptr; }
  // "Type::name", for diagnostics.
  virtual Jy::String Dump(bool);
};

// "FakeResourceOwner": its interfaces process whenever enabled and are never
// paused.
class FakeResourceOwner : public VXTargetClass<FakeResourceOwner, VXResourceOwnerBase> {
 public:
  static void DescribeType(VXTypeBuilder<FakeResourceOwner>& type);
};

// The per-engine record of the owners; its flag is only ever cleared.
struct EngineData {
  bool flag = false;
};

// "ResourceOwner": a game mode.
class VXResourceOwner : public VXTargetClass<VXResourceOwner, VXResourceOwnerBase> {
 public:
  bool paused = false;
  bool activated = false;
  bool startSignalEmited = false;
  bool allocated = false;
  float godModeSaveChance = 99.5f;

  static inline std::int32_t sStarted = -1;
  static inline std::int32_t sDelayedStart = -1;
  static inline std::int32_t sBeforeStopped = -1;
  static inline std::int32_t sStoped = -1;
  static inline std::int32_t sBeforePause = -1;
  static inline std::int32_t sPaused = -1;
  static inline std::int32_t sContinued = -1;

  static void DescribeType(VXTypeBuilder<VXResourceOwner>& type);
  ~VXResourceOwner() override;

  // Enters the engine's list and builds the pausing graph.
  void Initialize() override;
  // Inactive, no signal; the graph and the activation count stay.
  void Reset() override;

  void RegisterPause(VXResourceOwnerBase* other) override;
  bool IsRunning() override { return activated && !paused; }
  bool IsAvailable() override;
  bool IsActivated() override { return activated; }
  bool IsPaused() override { return paused; }
  void AddToPausers(VXResourceOwnerBase* owner) override;
  void AddToPausing(VXResourceOwnerBase* owner) override;
  void Pause(bool deallocate) override;
  void ContinueIfAvailable() override;
  void Continue() override;
  bool IsPausedAndActivated() override { return paused && activated; }
  Jy::String Dump(bool full) override;
  // The interface of the first entry holding the resource, or null.
  virtual VXResourceInterfaceBase* GetInterfaceResource(VXResource* resource);

  void Onactivate();
  void Ondeactivate();
  void Allocate();
  void Deallocate();

  const Jy::DynamicArray<VXResourceOwnerBase*>& GetPausers() const { return mPausers; }
  const Jy::DynamicArray<VXResourceOwnerBase*>& GetPausing() const { return mPausing; }
  std::int32_t GetActivationCount() const { return mActivationCount; }

  static VXMap<VXEngine*, EngineData>& GetEngineMap();
  static void CleanupGlobalMemory();

 private:
  // Owner signals carry no value (zeros to a slot of any type).
  void Emit(std::int32_t signal);
  // "setOn"/"setOff" on each entry's object whose "AutoOn"/"AutoOff" is true.
  void CallAutoSlots(const char* property, const char* slot);
  // The distinct interfaces of the resource list in order of first
  // appearance; grown when entries were added since.
  const Jy::DynamicArray<VXResourceInterfaceBase*>& DistinctInterfaces();

  Jy::DynamicArray<VXResourceOwnerBase*> mPausers;
  Jy::DynamicArray<VXResourceOwnerBase*> mPausing;
  Jy::DynamicArray<VXResourceInterfaceBase*> mDistinct;
  std::int32_t mDistinctScanned = 0;
  std::int32_t mDeactivationCount = 0;
  std::int32_t mActivationCount = 0;
  bool mListed = false;
};

// Registers the resource, owner, pauser and game-mode switch types in their
// order.
void VXRegisterResourceTypes();
