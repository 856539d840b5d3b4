/*
 * Binds a table bumper to its physics body and lets interface objects drive it. VXBumper keeps its
 * velocity, strength and randomness properties in step with the body, snapshots them at
 * PreInitialize as the originals, and gates every change on mActive, which tilt clears.
 * BumperInterface sits between an owner and the bumper: it fills unset values from the bumper,
 * pushes its own while the owner runs and the bumper is active, and on release hands the bumper
 * back its originals.
 */
#include "rvn/bumper/Bumper.h"

#include "rvn/lights/LampProviders.h"
#include "rvn/runtime/VXTable.h"
#include "table/PlayTable.h"

void VXBumper::DescribeType(VXTypeBuilder<VXBumper>& type) {
  type.Name("Bumper").InterfaceName("VXResource").Implements<VXResource>();
  type.InterfaceName("Tiltable").Implements<Tiltable>();
  type.Property<&VXBumper::Callbacks>(
      "Callbacks", VX_PROVIDER(VXArrayPVPSBInterfaceBase, Jy::DynamicArray<SBInterfaceBase*>()));
  type.Property<&VXBumper::origVelocity>("origVelocity", VX_PROVIDER(VXFloatPVP, 0.0f));
  type.Property<&VXBumper::origStrength>("origStrength", VX_PROVIDER(VXFloatPVP, 0.0f));
  type.Property<&VXBumper::origRandomness>("origRandomness", VX_PROVIDER(VXFloatPVP, 0.0f));
  type.Property<&VXBumper::tiltAutoDisable>("tiltAutoDisable", VX_PROVIDER(VXBoolPVP, true));
  type.Property<&VXBumper::geometry>("geometry", VX_PROVIDER(VXGeometryPVPTable, ""));
  type.Property<&VXBumper::velocity, &VXBumper::SetVelocity>("velocity", VX_PROVIDER(VXFloatPVP, 0.01f));
  type.Property<&VXBumper::strength, &VXBumper::SetStrength>("strength", VX_PROVIDER(VXFloatPVP, 0.3f));
  type.Property<&VXBumper::randomness, &VXBumper::SetRandomness>("randomness", VX_PROVIDER(VXFloatPVP, 6.0f));
  type.Property<&VXBumper::Animation>("Animation", VX_PROVIDER(VXAnimationPVP, ""));
  type.Property<&VXBumper::Clipname>("Clipname", VX_PROVIDER(VXClipSelectorPVPAnimation, ""));
  sHit = type.Signal<VXVoid>("hit");
}

VXBumper::VXBumper() = default;
VXBumper::~VXBumper() = default;

void VXBumper::AddToLoadRepository() { AddPlayer(TableOf(this), this, Animation); }

void VXBumper::PreInitialize() {
  RegisterProcessable();
  // The loaded property values become the originals that RestoreOriginalSettings, and so every
  // interface release, return to.
  origVelocity = velocity;
  origStrength = strength;
  origRandomness = randomness;
}

void VXBumper::InitializeGeometry() {
  VXTable* table = TableOf(this);
  // No table or no host means no body: Process then returns at once, and the setters ignore
  // changes until TiltEnable sets mActive.
  if (table == nullptr || table->GetHost() == nullptr) return;
  // Without an animation the bumper kicks and reports but never hits.
  if (Animation.length > 0 && !FindClip(table, this, Animation, Clipname)) return;
  // The body is kept only if the kicker body was added; a failed add leaves mActive false and
  // mBody null.
  auto body = std::make_unique<Physics::Bumper>();
  if (!AddKickerBody(table, this, geometry, *body)) return;
  mActive = true;
  // Kick and report share a single threshold, velocity.
  body->kickThreshold = velocity;
  body->reportThreshold = velocity;
  body->strength = strength;
  body->randomness = randomness;
  body->initialize();
  mBody = std::move(body);
}

void VXBumper::SetVelocity(const float& value) {
  // While mActive is false the new value is dropped rather than kept, so it is not applied after
  // TiltEnable either.
  if (!mActive) return;
  velocity = value;
  if (mBody != nullptr) mBody->kickThreshold = mBody->reportThreshold = value;
}

void VXBumper::SetStrength(const float& value) {
  if (!mActive) return;
  strength = value;
  if (mBody != nullptr) mBody->strength = value;
}

void VXBumper::SetRandomness(const float& value) {
  if (!mActive) return;
  randomness = value;
  if (mBody != nullptr) mBody->randomness = value;
}

void VXBumper::TiltDisable() {
  // Both thresholds go up to kTiltedThreshold only with tiltAutoDisable; mActive goes false in any
  // case, which stops the setters and the activation callback.
  if (tiltAutoDisable && mBody != nullptr) mBody->kickThreshold = mBody->reportThreshold = kTiltedThreshold;
  mActive = false;
}

void VXBumper::TiltEnable() {
  mActive = true;
  // velocity cannot change during the tilt, as the setters refuse it, so this restores the
  // threshold from before the tilt.
  if (tiltAutoDisable && mBody != nullptr) mBody->kickThreshold = mBody->reportThreshold = velocity;
}

void VXBumper::RestoreOriginalSettings() {
  SetVelocity(origVelocity);
  SetStrength(origStrength);
  SetRandomness(origRandomness);
}

void VXBumper::Reset() {
  Callbacks.removeAll();
  // TiltEnable comes before RestoreOriginalSettings so that mActive is true and the original
  // values are actually applied.
  TiltEnable();
  ResetProcess();
  RestoreOriginalSettings();
}

bool VXBumper::PostLoad() {
  CleanCallbacks();
  return false;
}

void VXBumper::Process(float) {
  if (mBody == nullptr) return;
  // The hit signal, clip and activation callback need both a body hit and a clip that StartClip
  // could start; a tilted bumper still plays the clip but skips CallActivated.
  if (mBody->hit && StartClip(TableOf(this))) {
    Raise(sHit);
    mPlayer->playClip(mClip);
    if (mActive) CallActivated();
  }
  // Contacts are forwarded every frame, whether or not the bumper hit.
  CallContacts(mBody->contacts);
}

// ---- the interface ----------------------------------------------------------

void BumperInterface::DescribeType(VXTypeBuilder<BumperInterface>& type) {
  type.Name("BumperInterface");
  type.Property<&BumperInterface::velocity>("velocity", VX_PROVIDER(VXFloatPVP, kNotSet));
  type.Property<&BumperInterface::strength>("strength", VX_PROVIDER(VXFloatPVP, kNotSet));
  type.Property<&BumperInterface::randomness>("randomness", VX_PROVIDER(VXFloatPVP, kNotSet));
  type.Property<&BumperInterface::Locked>("Locked", VX_PROVIDER(VXBoolPVP, false));
  type.Property<&BumperInterface::Resource>("Resource", VX_PROVIDER(VXObjectPVPVXBumper, nullptr));
  type.Slot<&BumperInterface::OnsetVelocity>("setVelocity");
  type.Slot<&BumperInterface::OnsetStrength>("setStrength");
  type.Slot<&BumperInterface::OnsetRandomness>("setRandomness");
  sContact = type.Signal<Physics::Contact>("contact");
}

void BumperInterface::PreInitialize() {
  if (Resource != nullptr) {
    // kNotSet marks a value left unset; it is filled from the bumper's current setting, and
    // mInitial records the result for Reset.
    if (velocity == kNotSet) velocity = Resource->velocity;
    if (strength == kNotSet) strength = Resource->strength;
    if (randomness == kNotSet) randomness = Resource->randomness;
  }
  mInitial[0] = velocity;
  mInitial[1] = strength;
  mInitial[2] = randomness;
  SBInterfaceBase::PreInitialize();
}

VXBumper* BumperInterface::Controlled() {
  // Changes reach the bumper only while the owner runs and the bumper is active; otherwise they
  // are only stored here.
  return OwnerRunning() && Resource != nullptr && Resource->IsActive() ? Resource : nullptr;
}

void BumperInterface::EnableProcess() {
  SBInterfaceBase::EnableProcess();
  // Registration and pushing need a running owner; the values are pushed only if the bumper is
  // also active.
  if (!OwnerRunning() || Resource == nullptr) return;
  Resource->RegisterInterface(this);
  if (VXBumper* bumper = Controlled()) {
    bumper->SetVelocity(velocity);
    bumper->SetStrength(strength);
    bumper->SetRandomness(randomness);
  }
}

void BumperInterface::Release() {
  if (Resource == nullptr) return;
  Resource->UnregisterInterface(this);
  // The originals are restored only once this interface has been initialized.
  if ((GetLifeFlags() & kInitialized) != 0) Resource->RestoreOriginalSettings();
}

void BumperInterface::DisableProcess() {
  SBInterfaceBase::DisableProcess();
  // A paused owner's interface stays registered until the owner lets go.
  if (OwnerRunning()) Release();
}

// When the bumper goes away, the interface unregisters from it and restores its originals in the
// same way.
void BumperInterface::Deallocate(VXResource*) { Release(); }

void BumperInterface::Reset() {
  // Release runs first and may restore the originals; the OnSet calls then store the initial
  // values and, since Controlled does not look at this interface's own process state, also push
  // them to the bumper while the owner runs and it is active.
  DisableProcess();
  OnsetVelocity(mInitial[0]);
  OnsetStrength(mInitial[1]);
  OnsetRandomness(mInitial[2]);
}

void BumperInterface::OnsetVelocity(const float& value) {
  velocity = value;
  if (VXBumper* bumper = Controlled()) bumper->SetVelocity(value);
}

void BumperInterface::OnsetStrength(const float& value) {
  strength = value;
  if (VXBumper* bumper = Controlled()) bumper->SetStrength(value);
}

void BumperInterface::OnsetRandomness(const float& value) {
  randomness = value;
  if (VXBumper* bumper = Controlled()) bumper->SetRandomness(value);
}
