/*
 * Builds a variable target's physics body from its script properties and turns that body's state
 * into script signals through an interface. VXVariTarget copies its values into the body once, at
 * InitializeGeometry, so later property changes never reach it. Each processed frame,
 * VariTargetInterface reads the body's contacts, lock timer, speed and displacement. Two flags
 * persist between frames: Hitted is set by a hit and cleared by a lock, by enabling, disabling and
 * unlocking, and Locked makes the lock and unlock signals fire only on a change. The slots that
 * change the body act only while the owning mode runs.
 */
#include "rvn/bumper/VariTarget.h"

#include "rvn/bumper/SlingShot.h"
#include "rvn/runtime/VXTable.h"
#include "table/PlayTable.h"

// ---------------------------------------------------------------- VariTarget

void VXVariTarget::DescribeType(VXTypeBuilder<VXVariTarget>& type) {
  type.Name("VariTarget");
  type.Property<&VXVariTarget::geometry>("geometry", VX_PROVIDER(VXGeometryPVPTable, ""));
  type.Property<&VXVariTarget::strength>("strength", VX_PROVIDER(VXFloatPVP, 200.0f));
  type.Property<&VXVariTarget::massInverse>("massInverse", VX_PROVIDER(VXFloatPVP, 2.0f));
  type.Property<&VXVariTarget::maxDistance>("maxDistance", VX_PROVIDER(VXFloatPVP, 1.0f));
  type.Property<&VXVariTarget::friction0>("friction0", VX_PROVIDER(VXFloatPVP, 0.0f));
  type.Property<&VXVariTarget::friction1>("friction1", VX_PROVIDER(VXFloatPVP, 0.0f));
  type.Property<&VXVariTarget::friction2>("friction2", VX_PROVIDER(VXFloatPVP, 0.0f));
  type.Property<&VXVariTarget::velocity>("velocity", VX_PROVIDER(VXFloatPVP, 0.1f));
  type.Property<&VXVariTarget::lockTime>("lockTime", VX_PROVIDER(VXFloatPVP, 1.0f));
}

VXVariTarget::VXVariTarget() = default;
VXVariTarget::~VXVariTarget() = default;

// Without a host the body is never made and GetBody stays null. On a refused node the local body
// is destroyed on return, leaving mBody as it was. Every value is set before initialize() runs.
void VXVariTarget::InitializeGeometry() {
  auto* table = dynamic_cast<VXTable*>(GetEngine());
  PlayTable* host = table != nullptr ? table->GetHost() : nullptr;
  if (host == nullptr) return;
  auto body = std::make_unique<Physics::VariTarget>();
  if (!host->add(Jy::PureString(geometry.data, geometry.length), *body)) {
    RefuseObject(table, "the variable target \"%n\" has no node \"%n\" in the table model", this, geometry);
    return;
  }
  body->strength = strength;
  body->massInverse = massInverse;
  body->maxDistance = maxDistance;
  body->friction0 = friction0;
  body->friction1 = friction1;
  body->friction2 = friction2;
  // The hit list: contacts strictly faster than the threshold.
  body->reportThreshold = velocity;
  body->lockTime = lockTime;
  body->initialize();
  mBody = std::move(body);
}

void VXVariTarget::DestroyGeometry() { mBody.reset(); }

void VXVariTarget::Reset() {
  // A negative lock timer means the target is not held. The next Process sees holds false and
  // raises targetUnlocked if it was locked.
  if (mBody != nullptr) mBody->lockTimer = -1.0f;
}

// ---------------------------------------------------------------- interface

void VariTargetInterface::DescribeType(VXTypeBuilder<VariTargetInterface>& type) {
  type.Name("VariTargetInterface");
  type.Property<&VariTargetInterface::LastProcessEnabled>("LastProcessEnabled",
                                                          VX_PROVIDER(VXBoolPVP, false));
  type.Property<&VariTargetInterface::Locked>("Locked", VX_PROVIDER(VXBoolPVP, false));
  type.Property<&VariTargetInterface::Hitted>("Hitted", VX_PROVIDER(VXBoolPVP, false));
  type.Property<&VariTargetInterface::Resource>("Resource", VX_PROVIDER(VXObjectPVPVXVariTarget, nullptr));
  type.Slot<&VariTargetInterface::OnsetOn>("setOn");
  type.Slot<&VariTargetInterface::OnsetOff>("setOff");
  type.Slot<&VariTargetInterface::Onset>("set");
  type.Slot<&VariTargetInterface::Onunlock>("unlock");
  type.Slot<&VariTargetInterface::OnsetStrength>("setStrength");
  type.Slot<&VariTargetInterface::OnsetLockTime>("setLockTime");
  // Each Signal call returns an index, which is kept in a static for the Raise calls below.
  sPosUpTo0 = type.Signal<float>("posUpTo0");
  sPeek = type.Signal<float>("peek");
  sTargetLocked = type.Signal<VXVoid>("targetLocked");
  sTargetUnlocked = type.Signal<VXVoid>("targetUnlocked");
  sHit = type.Signal<VXVoid>("hit");
}

void VariTargetInterface::PreInitialize() {
  InitializeResources();
  // Owner is checked first, so when both are missing only "Owner" is named. InitializeResources
  // has already run either way.
  const char* missing = GetCachedOwner() == nullptr ? "Owner" : (Resource == nullptr ? "Resource" : nullptr);
  if (missing != nullptr) {
    RefuseObject(dynamic_cast<VXTable*>(GetEngine()), "the variable target interface \"%n\" has no \"%n\"",
                 this, VXStr::Ref(missing));
  }
}

Physics::VariTarget* VariTargetInterface::Controlled() {
  return CachedOwnerRuns() && Resource != nullptr ? Resource->GetBody() : nullptr;
}

// Reports no error when the owner is stopped; the wish waits in LastProcessEnabled for Continue.
void VariTargetInterface::Onset(const bool& on) {
  if (!CachedOwnerRuns()) {
    LastProcessEnabled = on;
  } else if (on) {
    EnableProcess();
  } else {
    DisableProcess();
  }
}

void VariTargetInterface::EnableProcess() {
  // Clearing Hitted means a lock needs a hit seen after this switch.
  Hitted = false;
  VXResourceInterface::EnableProcess();
}

void VariTargetInterface::DisableProcess() {
  Hitted = false;
  VXResourceInterface::DisableProcess();
}

void VariTargetInterface::Pause(bool) {
  // Saves the processing state so that Continue restores it through Onset.
  LastProcessEnabled = processEnabled;
  DisableProcess();
}

void VariTargetInterface::Reset() {
  DisableProcess();
  // Locked is cleared without raising targetUnlocked.
  Locked = false;
}

void VariTargetInterface::Process(float) {
  const Physics::VariTarget* body = Resource != nullptr ? Resource->GetBody() : nullptr;
  if (body == nullptr) return;
  if (body->contacts.count > 0) {
    Raise(sHit);
    Hitted = true;
  }
  // Example: a frame with contacts raises hit and sets Hitted. A later frame with lockTimer 0.4
  // and speed 0 makes holds true, so Locked is set, Hitted is cleared, targetLocked is raised and
  // peek carries that frame's displacement.
  const bool holds = body->lockTimer >= 0.0f && body->speed == 0.0f && Hitted;
  if (holds && !Locked) {
    Locked = true;
    Hitted = false;
    Raise(sTargetLocked);
    Raise(sPeek, body->displacement);
  } else if (!holds && Locked) {
    Locked = false;
    Raise(sTargetUnlocked);
  }
  // A displacement of 0 or less raises nothing, so posUpTo0 stops once the target is back home.
  if (body->displacement > 0.0f) Raise(sPosUpTo0, body->displacement);
}

void VariTargetInterface::Onunlock() {
  // Controlled yields null while the owner is stopped, so unlocking then does nothing.
  if (Physics::VariTarget* body = Controlled()) {
    body->lockTimer = -1.0f;
    Hitted = false;
  }
}

void VariTargetInterface::OnsetStrength(const float& value) {
  if (Physics::VariTarget* body = Controlled()) body->strength = value;
}

void VariTargetInterface::OnsetLockTime(const float& value) {
  if (Physics::VariTarget* body = Controlled()) body->lockTime = value;
}
