/*
 * Builds the physics point magnet at a model node and switches its force and ball mask from a
 * table mode's interface, and a tilt can suspend the force. The magnet tracks whether it is
 * enabled and the strength last applied; interface calls go through Apply and Release, which
 * change the strength only while it is enabled. The interface keeps the script's on state,
 * strength and ball bits, resets them to the values it captured at Initialize, and applies them
 * again whenever one changes while it is on.
 */
#include "rvn/bumper/PointMagnet.h"

#include "rvn/bumper/SlingShot.h"
#include "rvn/runtime/VXTable.h"
#include "table/PlayTable.h"

namespace {

// A script mask: its low 32 bits, sign-extended.
std::int64_t Low32(std::int64_t bits) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(bits)); }

}  // namespace

// ---------------------------------------------------------------- PointMagnet

void VXPointMagnet::DescribeType(VXTypeBuilder<VXPointMagnet>& type) {
  type.Name("PointMagnet").InterfaceName("VXResource").Implements<VXResource>();
  type.InterfaceName("Tiltable").Implements<Tiltable>();
  type.Property<&VXPointMagnet::BallAttractBitsSave>("BallAttractBitsSave", VX_PROVIDER(VXInt64PVP, 0),
                                                     VXPropertyDesc::kSaved, 12, 16);
  type.Property<&VXPointMagnet::tiltAutoDisable>("tiltAutoDisable", VX_PROVIDER(VXBoolPVP, true));
  type.Property<&VXPointMagnet::tiltAutoEnable>("tiltAutoEnable", VX_PROVIDER(VXBoolPVP, false));
  type.Property<&VXPointMagnet::geometry>("geometry", VX_PROVIDER(VXGeometryPVPTable, ""));
}

VXPointMagnet::VXPointMagnet() = default;
VXPointMagnet::~VXPointMagnet() = default;

void VXPointMagnet::InitializeGeometry() {
  auto* table = dynamic_cast<VXTable*>(GetEngine());
  // Without a VXTable engine or a host nothing is built, and GetBody stays null.
  PlayTable* host = table != nullptr ? table->GetHost() : nullptr;
  if (host == nullptr) return;
  auto body = std::make_unique<Physics::PointMagnet>();
  body->positionFactor = 0.5f;
  // All 32 balls are selected until Reset narrows the mask to kResetMask.
  body->ballMask = 0xFFFFFFFFu;
  if (!host->add(Jy::PureString(geometry.data, geometry.length), *body)) {
    RefuseObject(table, "the magnet \"%n\" has no node \"%n\" in the table model", this, geometry);
    return;
  }
  // Strength is zeroed and the magnet is marked enabled only after add succeeds; a refused magnet
  // is not marked enabled here.
  body->strength = 0.0f;
  mEnabled = true;
  mBody = std::move(body);
}

void VXPointMagnet::DestroyGeometry() { mBody.reset(); }

void VXPointMagnet::SetStrength(float strength) {
  // mApplied is recorded even without a body, so GetState follows the requested strength.
  mApplied = strength;
  if (mBody != nullptr) mBody->strength = strength;
}

void VXPointMagnet::Reset() {
  mEnabled = true;
  SetStrength(0.0f);
  if (mBody != nullptr) mBody->ballMask = kResetMask;
}

void VXPointMagnet::TiltDisable() {
  // With tiltAutoDisable off, a tilt leaves the magnet untouched.
  if (!tiltAutoDisable) return;
  if (mEnabled) SetStrength(0.0f);
  mEnabled = false;
}

void VXPointMagnet::TiltEnable() {
  mEnabled = true;
  // Writes mApplied straight to the body without going through SetStrength.
  if (tiltAutoEnable && mBody != nullptr) mBody->strength = mApplied;
}

void VXPointMagnet::Apply(float strength, std::uint32_t mask) {
  if (mEnabled) SetStrength(strength);
  // The mask is set even while disabled, so the choice of balls is kept through a tilt.
  if (mBody != nullptr) mBody->ballMask = mask;
}

void VXPointMagnet::Release() {
  if (mEnabled) SetStrength(0.0f);
}

// ---------------------------------------------------------------- interface

void PointMagnetInterface::DescribeType(VXTypeBuilder<PointMagnetInterface>& type) {
  type.Name("PointMagnetInterface");
  type.Property<&PointMagnetInterface::State>("State", VX_PROVIDER(VXBoolPVP, false), VXPropertyDesc::kSaved,
                                              12);
  type.Property<&PointMagnetInterface::ballAttractBits>("ballAttractBits", VX_PROVIDER(VXInt64PVP, 255));
  type.Property<&PointMagnetInterface::Resource>("Resource", VX_PROVIDER(VXObjectPVPVXPointMagnet, nullptr));
  type.Property<&PointMagnetInterface::strength>("strength", VX_PROVIDER(VXFloatPVP, 1.0f));
  type.Slot<&PointMagnetInterface::OnsetBallAttractBits>("setBallAttractBits");
  type.Slot<&PointMagnetInterface::OnsetAttractOnBall>("setAttractOnBall");
  type.Slot<&PointMagnetInterface::OnunsetAttractOnBall>("unsetAttractOnBall");
  type.Slot<&PointMagnetInterface::OnsetStrength>("setStrength");
  type.Slot<&PointMagnetInterface::Onon>("on");
  type.Slot<&PointMagnetInterface::Onoff>("off");
  // setOn and setOff are aliases of on and off.
  type.Slot<&PointMagnetInterface::Onon>("setOn");
  type.Slot<&PointMagnetInterface::Onoff>("setOff");
}

void PointMagnetInterface::PreInitialize() {
  InitializeResources();
  const char* missing = GetCachedOwner() == nullptr ? "Owner" : (Resource == nullptr ? "Resource" : nullptr);
  if (missing != nullptr) {
    RefuseObject(dynamic_cast<VXTable*>(GetEngine()), "the magnet interface \"%n\" has no \"%n\"", this,
                 VXStr::Ref(missing));
  }
}

void PointMagnetInterface::Initialize() {
  State = false;
  // Captured once, so later setStrength calls do not change what Reset restores.
  mInitialStrength = strength;
  mInitialBits = ballAttractBits;
}

void PointMagnetInterface::Reset() {
  State = false;
  strength = mInitialStrength;
  ballAttractBits = Low32(mInitialBits);
  VXResourceInterface::Reset();
}

void PointMagnetInterface::Onon() {
  State = true;
  // State is set even when the owner is not running, so a later Continue or Reapply uses it.
  if (!CachedOwnerRuns() || Resource == nullptr) return;
  // The cast keeps the low 32 bits of the mask.
  Resource->Apply(strength, static_cast<std::uint32_t>(ballAttractBits));
}

void PointMagnetInterface::Onoff() {
  State = false;
  if (CachedOwnerRuns() && Resource != nullptr) Resource->Release();
}

void PointMagnetInterface::Deallocate(VXResource*) {
  // Releases even when the owner is not running.
  if (Resource != nullptr) Resource->Release();
}

void PointMagnetInterface::Pause(bool) {
  // Onoff clears State, so State is stored and put back here; Continue then applies the earlier
  // state again.
  const bool state = State;
  Onoff();
  State = state;
}

void PointMagnetInterface::Continue() {
  if (State) {
    Onon();
  } else {
    Onoff();
  }
}

void PointMagnetInterface::OnsetBallAttractBits(const std::int64_t& bits) {
  ballAttractBits = Low32(bits);
  Reapply();
}

void PointMagnetInterface::OnsetAttractOnBall(const std::int64_t& index) {
  // index & 31 wraps the index, so ball 33 sets bit 1; Low32 keeps a set bit 31 negative.
  ballAttractBits = Low32(ballAttractBits | (std::int64_t{1} << (index & 31)));
  Reapply();
}

void PointMagnetInterface::OnunsetAttractOnBall(const std::int64_t& index) {
  ballAttractBits = Low32(ballAttractBits & ~(std::int64_t{1} << (index & 31)));
  Reapply();
}

void PointMagnetInterface::OnsetStrength(const float& value) {
  // Reapply acts only while State is on.
  strength = value;
  Reapply();
}
