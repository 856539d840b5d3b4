/*
 * Implements the slingshot kicker and the interface machinery that kickers share: interfaces that
 * switch processing with their mode, a callback list on each kicker, and helpers that add physics
 * bodies and find animation clips. A kicker's Process checks its bodies for a hit, plays its clip
 * and tells each registered interface through Activated, then hands every contact to each
 * interface. Interfaces join a kicker's Callbacks when processing is enabled while the owner runs,
 * and leave when it is disabled. RegisterBumperTypes registers every type of the bumper group.
 */
#include "rvn/bumper/SlingShot.h"

#include "rvn/bumper/Bumper.h"
#include "rvn/bumper/ObjectMover.h"
#include "rvn/bumper/PointMagnet.h"
#include "rvn/bumper/VariTarget.h"
#include "rvn/lights/LampProviders.h"
#include "rvn/runtime/VXTable.h"
#include "table/PlayTable.h"

// ---- interfaces -------------------------------------------------------------

void SBInterfaceBase::DescribeType(VXTypeBuilder<SBInterfaceBase>& type) {
  type.Name("SBInterfaceBase");
  type.Property<&SBInterfaceBase::LastProcessEnabled>("LastProcessEnabled", VX_PROVIDER(VXBoolPVP, false));
  type.Slot<&SBInterfaceBase::OnsetOn>("setOn");
  type.Slot<&SBInterfaceBase::OnsetOff>("setOff");
  type.Slot<&SBInterfaceBase::Onset>("set");
  sHit = type.Signal<VXVoid>("hit");
}

bool SBInterfaceBase::OwnerRunning() {
  VXResourceOwnerBase* mode = GetCachedOwner();
  return mode != nullptr && mode->IsRunning();
}

void SBInterfaceBase::Onset(const bool& on) {
  if (!OwnerRunning()) {
    // While the owner is not running, set only records the wish in LastProcessEnabled; nothing is
    // enabled or disabled.
    LastProcessEnabled = on;
    return;
  }
  on ? EnableProcess() : DisableProcess();
}

void SBInterfaceBase::Pause(bool) {
  // Stores whether processing was on, then switches it off.
  LastProcessEnabled = processEnabled;
  DisableProcess();
}

void SBInterfaceBase::PreInitialize() {
  // Both are required: without them the interface would call into nothing
  // or never be switched by its mode.
  const char* missing =
      GetResourceObject() == nullptr ? "Resource" : (GetCachedOwner() == nullptr ? "Owner" : nullptr);
  if (missing != nullptr) {
    // The refusal names the resource before the owner.
    RefuseObject(KickerCallbacks::TableOf(this), "the interface \"%n\" has no %n", this, VXStr::Ref(missing));
    return;
  }
  // The base pre-initialization runs only for an interface that has both.
  VXResourceInterfaceRo::PreInitialize();
}

void SlingShotInterface::DescribeType(VXTypeBuilder<SlingShotInterface>& type) {
  type.Name("SlingShotInterface");
  type.Property<&SlingShotInterface::Resource>("Resource", VX_PROVIDER(VXObjectPVPSlingShot, nullptr));
  sContact = type.Signal<Physics::Contact>("contact");
}

void SlingShotInterface::EnableProcess() {
  // Enabling needs a running owner; otherwise nothing happens, not even the base enable.
  if (!OwnerRunning()) return;
  SBInterfaceBase::EnableProcess();
  // RegisterInterface removes duplicates, so enabling twice registers once.
  if (Resource != nullptr) Resource->RegisterInterface(this);
}

void SlingShotInterface::DisableProcess() {
  // Disabling always unregisters, whether or not the owner is running.
  SBInterfaceBase::DisableProcess();
  if (Resource != nullptr) Resource->UnregisterInterface(this);
}

// ---- what the kickers share -------------------------------------------------

VXTable* KickerCallbacks::TableOf(VXTarget* object) { return dynamic_cast<VXTable*>(object->GetEngine()); }

void KickerCallbacks::RegisterInterface(SBInterfaceBase* interface) {
  // The linear duplicate check keeps each interface in the list at most once.
  for (SBInterfaceBase* registered : Callbacks) {
    if (registered == interface) return;
  }
  Callbacks.add(interface);
}

void KickerCallbacks::UnregisterInterface(SBInterfaceBase* interface) {
  // Compacts in place, keeps the order and drops the tail, removing every copy. Example: [A,B,A,C]
  // minus A leaves [B,C] and removes 2 entries.
  std::int32_t kept = 0;
  for (std::int32_t i = 0; i < Callbacks.count; ++i) {
    if (Callbacks[i] != interface) Callbacks[kept++] = Callbacks[i];
  }
  Callbacks.removeArray(Callbacks.count - kept);
}

void KickerCallbacks::CleanCallbacks() {
  // Drops nulls and later duplicates and keeps first occurrences in order. Example: [A,null,B,A]
  // becomes [A,B].
  std::int32_t kept = 0;
  for (std::int32_t i = 0; i < Callbacks.count; ++i) {
    SBInterfaceBase* interface = Callbacks[i];
    bool seen = interface == nullptr;
    for (std::int32_t j = 0; j < kept && !seen; ++j) seen = Callbacks[j] == interface;
    if (!seen) Callbacks[kept++] = interface;
  }
  Callbacks.removeArray(Callbacks.count - kept);
}

void KickerCallbacks::CallActivated() {
  // Callbacks is copied into mScratch first, so an interface that registers or unregisters inside
  // Activated does not disturb the iteration.
  mScratch.removeAll();
  for (SBInterfaceBase* interface : Callbacks) mScratch.add(interface);
  for (SBInterfaceBase* interface : mScratch) interface->Activated();
  mScratch.removeAll();
}

void KickerCallbacks::CallContacts(Jy::DynamicArray<Physics::Contact>& contacts) {
  for (Physics::Contact& contact : contacts) {
    // The copy is remade for each contact, so a change made during one contact's calls holds for
    // the next contact.
    mScratch.removeAll();
    for (SBInterfaceBase* interface : Callbacks) mScratch.add(interface);
    for (SBInterfaceBase* interface : mScratch) interface->Contact(contact);
  }
  mScratch.removeAll();
}

bool KickerCallbacks::StartClip(VXTable* table) {
  // No clip starts without a player or while one is playing; the false return keeps Process from
  // raising hit again during the clip.
  if (mPlayer == nullptr || mPlayer->playing) return false;
  // With a controller present, a hit also starts its left vibration.
  if (table != nullptr && table->GetController() != nullptr)
    table->GetController()->SetLeftVibration(0.1f, 1.0f);
  return true;
}

void KickerCallbacks::AddPlayer(VXTable* table, VXTarget* owner, const VXStr& animation) {
  // Cleared first, so an empty animation name or a missing table leaves no player from before.
  mPlayer = nullptr;
  if (table != nullptr && animation.length > 0)
    mPlayer = table->AddAnimationPlayer(owner, Jy::PureString(animation.data, animation.length));
}

bool KickerCallbacks::FindClip(VXTable* table, VXTarget* owner, const VXStr& animation, const VXStr& clip) {
  if (mPlayer == nullptr || mPlayer->animation == nullptr) {
    RefuseObject(table, "the kicker \"%n\" has no animation \"%n\"", owner, animation);
    return false;
  }
  mClip = mPlayer->animation->findClipIndexByName(Jy::PureString(clip.data, clip.length));
  if (mClip < 0) {
    RefuseObject(table, "the kicker \"%n\" has no clip \"%n\" in its animation", owner, clip);
    return false;
  }
  return true;
}

bool AddKickerBody(VXTable* table, VXTarget* owner, const VXStr& node, Physics::Kicker& body) {
  PlayTable* host = table != nullptr ? table->GetHost() : nullptr;
  // A body is added only once the table has a host and is loaded; without that, this returns false
  // and refuses nothing.
  if (host == nullptr || !table->IsLoaded()) return false;
  owner->DuplicateCheck(node);
  if (host->add(Jy::PureString(node.data, node.length), body)) return true;
  RefuseObject(table, "the kicker \"%n\" has no node \"%n\" in the table model", owner, node);
  return false;
}

// ---- the slingshot ----------------------------------------------------------

void SlingShot::DescribeType(VXTypeBuilder<SlingShot>& type) {
  type.Name("SlingShot").InterfaceName("VXResource").Implements<VXResource>();
  type.InterfaceName("Tiltable").Implements<Tiltable>();
  type.Property<&SlingShot::Callbacks>(
      "Callbacks", VX_PROVIDER(VXArrayPVPSBInterfaceBase, Jy::DynamicArray<SBInterfaceBase*>()));
  type.Property<&SlingShot::ActVelocity>("ActVelocity", VX_PROVIDER(VXFloatPVP, 0.0f));
  type.Property<&SlingShot::geometry1>("geometry1", VX_PROVIDER(VXGeometryPVPTable, ""));
  type.Property<&SlingShot::geometry2>("geometry2", VX_PROVIDER(VXGeometryPVPTable, ""));
  type.Property<&SlingShot::velocity>("velocity", VX_PROVIDER(VXFloatPVP, 0.001f));
  type.Property<&SlingShot::strength>("strength", VX_PROVIDER(VXFloatPVP, 0.8f));
  type.Property<&SlingShot::base_strength>("base_strength", VX_PROVIDER(VXFloatPVP, 0.8f));
  type.Property<&SlingShot::randomness>("randomness", VX_PROVIDER(VXFloatPVP, 3.0f));
  type.Property<&SlingShot::Animation>("Animation", VX_PROVIDER(VXAnimationPVP, ""));
  type.Property<&SlingShot::Clipname>("Clipname", VX_PROVIDER(VXClipSelectorPVPAnimation, ""));
  type.Slot<&SlingShot::Disable>("disable");
  type.Slot<&SlingShot::Enable>("enable");
  sHit = type.Signal<VXVoid>("hit");
}

SlingShot::SlingShot() = default;
SlingShot::~SlingShot() = default;

void SlingShot::AddToLoadRepository() { AddPlayer(TableOf(this), this, Animation); }

void SlingShot::InitializeGeometry() {
  VXTable* table = TableOf(this);
  // Without a host nothing is built, and both halves stay null.
  if (table == nullptr || table->GetHost() == nullptr) return;
  // A missing animation or clip refuses the slingshot before any body is made.
  if (!FindClip(table, this, Animation, Clipname)) return;
  const VXStr* names[2] = {&geometry1, &geometry2};
  for (std::int32_t i = 0; i < 2; ++i) {
    auto half = std::make_unique<Physics::HalfSlingShot>();
    // If the second node is missing, the loop stops and the first half stays built.
    if (!AddKickerBody(table, this, *names[i], *half)) return;
    // Both thresholds start at velocity, as Enable sets them.
    half->kickThreshold = velocity;
    half->reportThreshold = velocity;
    half->baseStrength = base_strength;
    half->strength = strength;
    half->randomness = randomness;
    half->initialize();
    mHalves[i] = std::move(half);
  }
}

void SlingShot::Initialize() {
  // Registers with processing first, then enables it at once if processing is on.
  RegisterProcessable();
  if (processEnabled) EnableProcess();
}

void SlingShot::DestroyGeometry() {
  mHalves[0].reset();
  mHalves[1].reset();
}

void SlingShot::SetThresholds(float kick, float report) {
  for (const std::unique_ptr<Physics::HalfSlingShot>& half : mHalves) {
    if (half == nullptr) continue;
    half->kickThreshold = kick;
    half->reportThreshold = report;
  }
}

void SlingShot::Enable() {
  SetThresholds(velocity, velocity);
  ActVelocity = velocity;
}

void SlingShot::Disable() {
  // A passive wall that still reports every approaching contact.
  SetThresholds(kDisabledKick, 0.0f);
  ActVelocity = kDisabledKick;
}

void SlingShot::Reset() {
  // Reset empties Callbacks, so interfaces must register again through EnableProcess.
  Callbacks.removeAll();
  Enable();
  ResetProcess();
  // Puts the animation back at the named clip.
  if (mPlayer != nullptr) mPlayer->seek(Jy::PureString(Clipname.data, Clipname.length));
}

bool SlingShot::PostLoad() {
  // Removes the nulls and duplicates that a loaded Callbacks list may hold.
  CleanCallbacks();
  return false;
}

void SlingShot::Process(float) {
  // A hit flag on either half fires the slingshot once per process.
  const bool fired = (mHalves[0] != nullptr && mHalves[0]->hit) || (mHalves[1] != nullptr && mHalves[1]->hit);
  if (fired && StartClip(TableOf(this))) {
    Raise(sHit);
    mPlayer->playClip(mClip);
    CallActivated();
  }
  // The second half's contacts come first.
  for (std::int32_t i = 1; i >= 0; --i) {
    // Contacts are delivered even in a process where no clip started.
    if (mHalves[i] != nullptr) CallContacts(mHalves[i]->contacts);
  }
}

void RegisterBumperTypes() {
  // Registers all the kicker, magnet, target, mover and shower types together.
  VXRegisterTypes<SBInterfaceBase, SlingShot, VXBumper, BumperInterface, SlingShotInterface>();
  VXRegisterTypes<VXVariTarget, VariTargetInterface, VXPointMagnet, PointMagnetInterface>();
  VXRegisterTypes<ObjectMoverBase, ObjectMover, ObjectMoverInterface, ObjectShower, ObjectShowerInterface>();
}
