/*
 * Ties table objects to resource owners and decides which owners run. In the pre-initialisation
 * pass each interface finds its owner among its object's references, then records every referenced
 * resource with that owner. Next, each owner joins the engine's list and links itself as pauser of
 * every lower-priority owner that shares a resource with one of its exclusive interfaces.
 * Activation then allocates resources and pauses those lower owners, while deactivation or pausing
 * releases them and lets them continue if no other pauser still runs. The engine also gets a
 * checksum of owner priorities and a bitmap of owners that were ever activated.
 */
#include "vornix/VXResource.h"

#include "jy/core/Crc32.h"
#include "jy/core/Log.h"
#include "vornix/VXGameModeSwitch.h"
#include "vornix/VXGlobalMemoryHolderManager.h"
#include "vornix/VXPauser.h"

extern Jy::Log vornixLog;

namespace {

// Matched with IsInstanceOf, so derived owner types such as ResourceOwner and FakeResourceOwner
// also count as owners.
const VXStr kOwnerBaseType = VXStr::Ref("ResourceOwnerBase");

}  // namespace

// Sorts ascending by priority, so priorities 3 and 7 give -1; equal priorities give 0, and the
// comparator alone cannot tell two such owners apart.
std::int32_t VXResourceOwnerOrder::compare(VXResourceOwner* a, VXResourceOwner* b) {
  return a->priority < b->priority ? -1 : (a->priority > b->priority ? 1 : 0);
}

// --- resources -------------------------------------------------------------

VXResource::~VXResource() = default;

// Implements<VXResource> is what lets GetInterface<VXResource> in InitializeResources see this
// object as a resource.
void VXResourceTarget::DescribeType(VXTypeBuilder<VXResourceTarget>& type) {
  type.Name("ResourceTarget").InterfaceName("VXResource").Implements<VXResource>();
}

void VXResourceTarget::AutoDump() {
  for (VXResourceInterfaceBase* interface : interfaces) {
    VXResourceOwnerBase* owner = interface->GetCachedOwner();
    // Interfaces whose object refers to no owner are skipped.
    if (owner == nullptr) continue;
    owner->GetInterfaceForResource(this);
    if (!owner->IsRunning()) owner->IsPausedAndActivated();
  }
}

// --- interfaces ------------------------------------------------------------

VXResourceInterfaceBase::~VXResourceInterfaceBase() = default;

namespace {

// Calls f with each object the object's reference properties hold, in
// declaration order.
template <class F>
void ForEachReferencedObject(VXTarget* object, F f) {
  const std::int32_t count = object->GetDesc()->properties.count;
  for (std::int32_t i = 0; i < count; ++i) {
    VXPropertyValueProviderBase* provider = object->GetProperty(static_cast<std::uint32_t>(i)).provider;
    // Properties without a provider or of a non-object kind are passed over, as are object
    // properties holding null.
    if (provider == nullptr || !provider->IsObject()) continue;
    VXTarget* value = provider->GetObjectValue(object->GetPropertyPointer(static_cast<std::uint32_t>(i)));
    if (value != nullptr) f(value);
  }
}

}  // namespace

VXResourceOwnerBase* VXResourceInterfaceBase::GetCachedOwner() {
  // A found owner is kept for good; when none is found the cache stays null and every later call
  // scans the properties again.
  if (mCachedOwner != nullptr) return mCachedOwner;
  // Every match is taken: the last owner-typed property set wins.
  ForEachReferencedObject(GetVXTarget(), [this](VXTarget* value) {
    if (VXTarget::IsInstanceOf(value->GetDesc(), kOwnerBaseType)) {
      mCachedOwner = static_cast<VXResourceOwnerBase*>(value);
    }
  });
  return mCachedOwner;
}

bool VXResourceInterfaceBase::CachedOwnerRuns() {
  VXResourceOwnerBase* mode = GetCachedOwner();
  return mode != nullptr && mode->IsRunning();
}

void VXResourceInterfaceBase::InitializeResources() {
  // The interface joins the process queue but starts disabled; only EnableProcess, while the owner
  // runs, turns processing on.
  RegisterProcessable();
  DisableProcess();
  VXResourceOwnerBase* owner = GetCachedOwner();
  VXTarget* object = GetVXTarget();
  ForEachReferencedObject(object, [this, owner, object](VXTarget* value) {
    // Referenced objects that do not expose VXResource, including the owner itself, are ignored.
    VXResource* resource = value->GetInterface<VXResource>();
    if (resource == nullptr) return;
    if (owner == nullptr) {
      // Nobody could pause or release what it would hold: left out.
      JY_LOG(vornixLog, Jy::logWarning, "resource interface %n refers to %n but has no owner; it is left out",
             object->GetName(), value->GetName());
      return;
    }
    // No duplicate check: a resource referenced by two properties of one object is entered twice
    // on both lists.
    resource->interfaces.add(this);
    owner->resources.add(VXResourceEntry{resource, this});
  });
}

void VXResourceInterfaceBase::EnableProcess() {
  VXResourceOwnerBase* owner = GetCachedOwner();
  // A FakeResourceOwner always counts as running, so its interfaces process whenever they are
  // enabled.
  if (owner != nullptr && owner->IsRunning()) EnableProcessInternal();
}

void VXResourceInterface::DescribeType(VXTypeBuilder<VXResourceInterface>& type) {
  type.Name("ResourceInterface");
  type.Property<&VXResourceInterface::originalProcessEnabled>("originalProcessEnabled",
                                                              VX_PROVIDER(VXBoolPVP, false), 3);
  type.Property<&VXResourceInterface::processEnabled>("processEnabled", VX_PROVIDER(VXBoolPVP, false));
  type.Slot<&VXResourceInterface::OnEnableProcess>("enableProcess");
  type.Slot<&VXResourceInterface::OnDisableProcess>("disableProcess");
  type.Property<&VXResourceInterface::owner>("Owner", VX_PROVIDER(VXObjectPVPResourceOwnerBase, nullptr), 0);
  type.Property<&VXResourceInterface::autoOn>("AutoOn", VX_PROVIDER(VXBoolPVP, false), 0);
  type.Property<&VXResourceInterface::autoOff>("AutoOff", VX_PROVIDER(VXBoolPVP, false), 0);
}

void VXResourceInterfaceRo::DescribeType(VXTypeBuilder<VXResourceInterfaceRo>& type) {
  type.Name("ResourceInterfaceRo");
  // Defaults to false, so a ResourceInterfaceRo causes no pausing unless the flag is set.
  type.Property<&VXResourceInterfaceRo::exclusive>("Exclusive", VX_PROVIDER(VXBoolPVP, false));
}

// --- owners ----------------------------------------------------------------

void VXResourceOwnerBase::DescribeType(VXTypeBuilder<VXResourceOwnerBase>& type) {
  type.Name("ResourceOwnerBase");
}

VXResourceOwnerBase::~VXResourceOwnerBase() = default;

Jy::String VXResourceOwnerBase::Dump(bool) {
  Jy::String text;
  text.format("%n::%n", GetDesc()->typeName, GetName());
  return text;
}

void FakeResourceOwner::DescribeType(VXTypeBuilder<FakeResourceOwner>& type) {
  type.Name("FakeResourceOwner");
}

void VXResourceOwner::DescribeType(VXTypeBuilder<VXResourceOwner>& type) {
  type.Name("ResourceOwner");
  type.Property<&VXResourceOwner::priority>("priority", VX_PROVIDER(VXInt64PVP, 0), 0);
  type.Property<&VXResourceOwner::paused>("Paused", VX_PROVIDER(VXBoolPVP, false));
  type.Property<&VXResourceOwner::activated>("Activated", VX_PROVIDER(VXBoolPVP, false));
  type.Property<&VXResourceOwner::startSignalEmited>("StartSignalEmited", VX_PROVIDER(VXBoolPVP, false));
  type.Property<&VXResourceOwner::allocated>("Allocated", VX_PROVIDER(VXBoolPVP, false));
  type.Property<&VXResourceOwner::godModeSaveChance>("godModeSaveChance", VX_PROVIDER(VXFloatPVP, 99.5f));
  type.Slot<&VXResourceOwner::Onactivate>("activate");
  type.Slot<&VXResourceOwner::Ondeactivate>("deactivate");
  // Signal ids stay -1 until this runs; Emit passes them straight to Raise.
  sStarted = type.Signal<VXVoid>("started");
  sDelayedStart = type.Signal<VXVoid>("delayedStart");
  sBeforeStopped = type.Signal<VXVoid>("beforeStopped");
  sStoped = type.Signal<VXVoid>("stoped");
  sBeforePause = type.Signal<VXVoid>("beforePause");
  sPaused = type.Signal<VXVoid>("Paused");
  sContinued = type.Signal<VXVoid>("continued");
}

// mListed is set only by Initialize, so an owner that never entered the list is not removed from
// it.
VXResourceOwner::~VXResourceOwner() {
  // By identity: owners of equal priority must not take each other's place.
  if (mListed) GetEngine()->GetResourceOwners().Remove(this);
}

void VXResourceOwner::Initialize() {
  GetEngine()->GetResourceOwners().AddBeforeEqual(this);
  mListed = true;
  // Reads the entries InitializeResources filled in the pre-initialisation pass; entries added
  // later get no pausing links. Only this owner's interface must be exclusive, and the other owner
  // must have a strictly lower priority. For example, with priority 10, an owner of priority 5
  // sharing the resource is paused, while one of priority 10 is not.
  for (const VXResourceEntry& entry : resources) {
    if (entry.resource == nullptr || !entry.interface->IsExclusive()) continue;
    for (VXResourceInterfaceBase* interface : entry.resource->interfaces) {
      VXResourceOwnerBase* other = interface->GetCachedOwner();
      if (other != nullptr && other != this && other->priority < priority) RegisterPause(other);
    }
  }
}

void VXResourceOwner::Reset() {
  // The pausing links and mActivationCount survive, so the usage report still counts this owner.
  paused = false;
  activated = false;
  startSignalEmited = false;
  allocated = false;
}

void VXResourceOwner::RegisterPause(VXResourceOwnerBase* other) {
  // Both sides are recorded: this owner pauses other, and other lists this owner among its
  // pausers.
  AddToPausing(other);
  other->AddToPausers(this);
}

void VXResourceOwner::AddToPausers(VXResourceOwnerBase* owner) {
  for (VXResourceOwnerBase* known : mPausers) {
    if (known == owner) return;
  }
  mPausers.add(owner);
}

// Keeps mPausing ordered by descending priority, with a new owner placed before existing entries
// of equal priority. For example, priorities [9,5,2] plus a new 5 become [9,new 5,5,2]. A match is
// looked for only at the insertion point.
void VXResourceOwner::AddToPausing(VXResourceOwnerBase* owner) {
  for (std::int32_t i = 0; i < mPausing.count; ++i) {
    if (mPausing[i]->priority <= owner->priority) {
      if (mPausing[i] != owner) mPausing.addAt(i, owner);
      return;
    }
  }
  mPausing.add(owner);
}

// An owner with no pausers is always available.
bool VXResourceOwner::IsAvailable() {
  for (VXResourceOwnerBase* pauser : mPausers) {
    if (pauser->IsRunning()) return false;
  }
  return true;
}

void VXResourceOwner::Allocate() {
  allocated = true;
  // Lower owners are paused with deallocation before this owner allocates, so they release what
  // they hold first.
  for (std::int32_t i = 0; i < mPausing.count; ++i) mPausing[i]->Pause(true);
  for (std::int32_t i = 0; i < resources.count; ++i) resources[i].interface->Allocate(resources[i].resource);
}

void VXResourceOwner::Deallocate() {
  for (std::int32_t i = 0; i < resources.count; ++i) {
    resources[i].interface->Deallocate(resources[i].resource);
    resources[i].interface->DisableProcess();
  }
  // Callers clear activated or set paused before getting here, so this owner no longer counts as
  // running when its lower owners check. Given A(10) pausing B(5) pausing C(1), A's Allocate
  // pauses B, and B's Deallocate lets C continue unless another pauser of C runs.
  for (std::int32_t i = 0; i < mPausing.count; ++i) mPausing[i]->ContinueIfAvailable();
}

void VXResourceOwner::Emit(std::int32_t signal) { Raise(signal); }

void VXResourceOwner::Onactivate() {
  if (activated) return;
  ++mActivationCount;
  activated = true;
  startSignalEmited = false;
  // When a pauser runs, the start is delayed: paused is set and allocated left false, so a later
  // Continue restarts through Onactivate.
  if (IsAvailable()) {
    Allocate();
    Emit(sStarted);
    startSignalEmited = true;
    CallAutoSlots("AutoOn", "setOn");
  } else {
    allocated = false;
    paused = true;
    Emit(sDelayedStart);
  }
}

void VXResourceOwner::Ondeactivate() {
  // Guards against re-entry: a beforeStopped or stoped handler that calls deactivate returns at
  // once.
  if (mDeactivationCount != 0) return;
  mDeactivationCount = 1;
  if (activated) {
    Emit(sBeforeStopped);
    // Cleared before AutoOff and Deallocate, so paused owners asked to continue already see this
    // one as stopped.
    activated = false;
    CallAutoSlots("AutoOff", "setOff");
    Deallocate();
    Emit(sStoped);
  }
  mDeactivationCount = 0;
}

const Jy::DynamicArray<VXResourceInterfaceBase*>& VXResourceOwner::DistinctInterfaces() {
  // mDistinctScanned marks the next entry not yet scanned, so each call scans only entries added
  // since the previous call.
  for (; mDistinctScanned < resources.count; ++mDistinctScanned) {
    VXResourceInterfaceBase* interface = resources[mDistinctScanned].interface;
    bool known = false;
    for (VXResourceInterfaceBase* seen : mDistinct) {
      if (seen == interface) {
        known = true;
        break;
      }
    }
    if (!known) mDistinct.add(interface);
  }
  return mDistinct;
}

void VXResourceOwner::Pause(bool deallocate) {
  if (paused) return;
  // An inactive owner is only marked paused; nothing is emitted or released.
  if (!activated) {
    paused = true;
    return;
  }
  Emit(sBeforePause);
  paused = true;
  if (!activated) return;  // a "beforePause" handler stopped the owner
  const Jy::DynamicArray<VXResourceInterfaceBase*>& distinct = DistinctInterfaces();
  for (std::int32_t i = 0; i < distinct.count; ++i) distinct[i]->Pause(deallocate);
  // A pause from a higher owner's Allocate passes true, which releases this owner's resources and
  // offers its own lower owners a chance to continue.
  if (deallocate) Deallocate();
  Emit(sPaused);
}

void VXResourceOwner::Continue() {
  if (!paused) return;
  paused = false;
  if (!activated) return;
  // allocated is false only after a delayed start or a Reset, so clearing activated lets
  // Onactivate run again.
  if (!allocated) {
    // Waiting for a delayed start: start over.
    activated = false;
    Onactivate();
    return;
  }
  // The lower owners are paused and the resources allocated again, whether or not the pause
  // deallocated them.
  Allocate();
  // started is emitted at most once per activation, even across several pause and continue cycles.
  if (!startSignalEmited) {
    Emit(sStarted);
    startSignalEmited = true;
    CallAutoSlots("AutoOn", "setOn");
  }
  const Jy::DynamicArray<VXResourceInterfaceBase*>& distinct = DistinctInterfaces();
  for (std::int32_t i = 0; i < distinct.count; ++i) distinct[i]->Continue();
  Emit(sContinued);
}

void VXResourceOwner::ContinueIfAvailable() {
  if (IsAvailable()) Continue();
}

Jy::String VXResourceOwner::Dump(bool full) {
  for (VXResourceOwnerBase* pauser : mPausers) pauser->IsRunning();
  return VXResourceOwnerBase::Dump(full);
}

VXResourceInterfaceBase* VXResourceOwner::GetInterfaceResource(VXResource* resource) {
  for (const VXResourceEntry& entry : resources) {
    if (entry.resource == resource) return entry.interface;
  }
  return nullptr;
}

void VXResourceOwner::CallAutoSlots(const char* property, const char* slot) {
  const VXStr propertyName = VXStr::Ref(property);
  const VXStr slotName = VXStr::Ref(slot);
  const VXStr boolType = VXStr::Ref("bool");
  // By index: a slot handler may add entries.
  for (std::int32_t i = 0; i < resources.count; ++i) {
    VXTarget* object = resources[i].interface->GetVXTarget();
    const std::int32_t p = object->FindProperty(propertyName);
    if (p < 0) continue;
    const VXPropertyDesc& desc = object->GetProperty(static_cast<std::uint32_t>(p));
    // The provider's signature must be "bool" before the raw pointer is read as a bool.
    if (desc.provider == nullptr || VXCompareStr(desc.provider->GetSignature(), boolType) != 0) continue;
    if (!*static_cast<const bool*>(object->GetPropertyPointer(static_cast<std::uint32_t>(p)))) continue;
    const std::int32_t s = object->FindSlot(slotName);
    if (s < 0) continue;  // an object without the slot is skipped
    // Runs once per entry, so an interface entered with three resources gets setOn three times.
    object->GetSlot(static_cast<std::uint32_t>(s)).setter.Call(object, ZeroValue());
  }
}

VXMap<VXEngine*, EngineData>& VXResourceOwner::GetEngineMap() {
  // One map per process, shared by all engines; CleanupGlobalMemory frees its storage.
  static VXMap<VXEngine*, EngineData> map;
  return map;
}

void VXResourceOwner::CleanupGlobalMemory() { GetEngineMap().entries.destroy(); }

// --- the engine's owner reports ----------------------------------------------

std::uint32_t VXEngine::GetResourceOwnerCRC() const {
  // An empty list gives 0 instead of the checksum of no bytes.
  if (mResourceOwners.Count() == 0) return 0;
  Jy::Crc32 crc;
  for (std::int32_t i = 0; i < mResourceOwners.Count(); ++i) {
    const auto priority = static_cast<std::uint64_t>(mResourceOwners[i]->priority);
    // Only the low 16 bits of each priority count, low byte first: 0x1234 adds 0x34, then 0x12.
    // The list order changes the result.
    crc.add_u8(static_cast<unsigned char>(priority & 0xFF));
    crc.add_u8(static_cast<unsigned char>((priority >> 8) & 0xFF));
  }
  return crc.getValue();
}

Jy::DynamicArray<std::uint8_t> VXEngine::GetResourceOwnerUsageReport() const {
  static constexpr std::int32_t kMaxBytes = 128;
  Jy::DynamicArray<std::uint8_t> report;
  // One bit per owner, rounded up to whole bytes, so 9 owners take 2 bytes. The cap of 128 bytes
  // leaves owners past index 1023 out.
  std::int32_t bytes = (mResourceOwners.Count() + 7) / 8;
  if (bytes > kMaxBytes) bytes = kMaxBytes;
  report.resize(bytes);
  for (std::int32_t i = 0; i < bytes; ++i) report[i] = 0;
  for (std::int32_t i = 0; i < mResourceOwners.Count() && i < kMaxBytes * 8; ++i) {
    if (mResourceOwners[i]->GetActivationCount() >= 1) {
      // Owner i sets bit i%8 of byte i/8, so owner 10 sets bit 2 of byte 1.
      report[i / 8] = static_cast<std::uint8_t>(report[i / 8] | (1u << (i % 8)));
    }
  }
  return report;
}

// --- registration ------------------------------------------------------------

namespace {

void RegisterCleanup() { VXGlobalMemoryHolderManager::Get().Register(&VXResourceOwner::CleanupGlobalMemory); }

}  // namespace

void VXRegisterResourceTypes() {
  VXRegisterTypes<VXResourceTarget, VXResourceInterface, VXResourceInterfaceRo, VXResourceOwnerBase,
                  FakeResourceOwner>();
  // A function-local static initialiser runs once per process, so repeated calls register the
  // cleanup only once.
  static const bool cleanupRegistered = (RegisterCleanup(), true);
  (void)cleanupRegistered;
  // VXResourceOwner is registered after VXResourceOwnerBase, the type it derives from.
  VXRegisterTypes<VXResourceOwner, Pauser, PauserX, GameModeSwitchNG_VOID, GameModeSwitchNG_INT,
                  GameModeSwitchNG_FLOAT, GameModeSwitchNG_STRING, GameModeSwitchVOID, GameModeSwitchINT,
                  GameModeSwitchFLOAT, GameModeSwitchSTRING, GameModeMultiSwitchBase, GameModeMultiSwitchVOID,
                  GameModeMultiSwitchBOOL, GameModeMultiSwitchINT, GameModeMultiSwitchFLOAT,
                  GameModeMultiSwitchSTRING>();
}
