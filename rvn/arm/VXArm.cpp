/*
 * Connects a script flipper to a physics arm body. DescribeType exposes the swing parameters, the
 * power slots and two power signals. InitializeGeometry builds the body from a node of the table
 * model and sets its parameters once; after that, the slots only change its power level. Tilting
 * switches Enabled and the power together, and Reset returns the arm to the enabled, unpowered
 * state.
 */
#include "rvn/arm/VXArm.h"

#include "rvn/lights/LampProviders.h"
#include "rvn/runtime/VXTable.h"
#include "table/PlayTable.h"

void VXArm::DescribeType(VXTypeBuilder<VXArm>& type) {
  // Implements Tiltable, so tilt handling reaches the flipper through TiltEnable and TiltDisable.
  type.Name("Arm").InterfaceName("Tiltable").Implements<Tiltable>();
  type.Property<&VXArm::Enabled>("Enabled", VX_PROVIDER(VXBoolPVP, false));
  type.Property<&VXArm::geometry>("geometry", VX_PROVIDER(VXGeometryPVPTable, ""));
  // kDefaultAngle is 55 degrees in radians and becomes the body's maxAngle.
  type.Property<&VXArm::angle>("angle", VX_PROVIDER(VXFloatPVP, kDefaultAngle));
  type.Property<&VXArm::velocityMax>("velocityMax", VX_PROVIDER(VXFloatPVP, 120.0f));
  type.Property<&VXArm::accelerationUp>("accelerationUp", VX_PROVIDER(VXFloatPVP, 9000.0f));
  type.Property<&VXArm::accelerationUpRandomness>("accelerationUpRandomness", VX_PROVIDER(VXFloatPVP, 0.1f));
  type.Property<&VXArm::accelerationUpDelta>("accelerationUpDelta", VX_PROVIDER(VXFloatPVP, 6000.0f));
  type.Property<&VXArm::accelerationDown>("accelerationDown", VX_PROVIDER(VXFloatPVP, 150.0f));
  type.Property<&VXArm::MomentOfInertiaInverse>("MomentOfInertiaInverse", VX_PROVIDER(VXFloatPVP, 6000.0f));
  type.Property<&VXArm::MomentOfInertiaInverseRandomness>("MomentOfInertiaInverseRandomness",
                                                          VX_PROVIDER(VXFloatPVP, 0.0f));
  type.Property<&VXArm::moveUpOnTilt>("moveUpOnTilt", VX_PROVIDER(VXBoolPVP, false));
  type.Slot<&VXArm::OnPowerOn>("PowerOn");
  type.Slot<&VXArm::OnPowerOff>("PowerOff");
  type.Slot<&VXArm::OnsetPower>("setPower");
  type.Slot<&VXArm::OnforceSetPower>("forceSetPower");
  type.Slot<&VXArm::OndisableRandom>("disableRandom");
  sPowerOn = type.Signal<VXVoid>("PowerOn__");
  sPowerOff = type.Signal<VXVoid>("PowerOff__");
}

VXArm::VXArm() = default;
VXArm::~VXArm() = default;

void VXArm::InitializeGeometry() {
  // Without a VXTable engine or a host play table, no body is made and GetBody stays null.
  auto* table = dynamic_cast<VXTable*>(GetEngine());
  PlayTable* host = table != nullptr ? table->GetHost() : nullptr;
  if (host == nullptr) return;
  DuplicateCheck(geometry);
  auto body = std::make_unique<Physics::Arm>();
  // The body is kept only when the model has the named node; otherwise the table is refused and
  // the local body is discarded when it goes out of scope.
  if (!host->add(Jy::PureString(geometry.data, geometry.length), *body)) {
    Jy::String reason;
    reason.format("the flipper \"%n\" has no node \"%n\" in the table model", GetName(), geometry);
    table->RefuseTable(reason);
    return;
  }
  body->maxAngle = angle;
  body->accelerationUp = accelerationUp;
  body->accelerationUpRandomness = accelerationUpRandomness;
  body->accelerationUpDelta = accelerationUpDelta;
  body->accelerationDown = accelerationDown;
  body->velocityMax = velocityMax;
  body->momentOfInertiaInverse = MomentOfInertiaInverse;
  body->setInertiaTensorInverse();
  body->momentOfInertiaInverseRandomness = MomentOfInertiaInverseRandomness;
  // Every contact with the flipper is recorded on the body.
  body->reportThreshold = 0.0f;
  // The body is initialised once every parameter is set; later property changes are not copied to
  // it.
  body->initialize();
  // Ownership passes to mBody only after the body was added and initialised.
  mBody = std::move(body);
}

void VXArm::SetPower(float level) {
  mPower = level;
  if (mBody != nullptr) mBody->setPower(level);
}

void VXArm::OnPowerOn() {
  // A disabled (tilted) flipper ignores PowerOn and PowerOff; forceSetPower still reaches
  // SetPower.
  if (!Enabled) return;
  // The signal is raised only on a change: a second PowerOn with power already at 1 raises nothing
  // but still sets the power.
  if (mPower < 1.0f) Raise(sPowerOn);
  SetPower(1.0f);
}

void VXArm::OnPowerOff() {
  if (!Enabled) return;
  if (mPower > 0.0f) Raise(sPowerOff);
  SetPower(0.0f);
}

void VXArm::TiltEnable() {
  Enabled = true;
  // Re-enabling always drops the power to 0, so a flipper held up by a tilt falls back.
  SetPower(0.0f);
}

void VXArm::TiltDisable() {
  Enabled = false;
  // While tilted, the flipper is held up if moveUpOnTilt is set and dropped otherwise.
  SetPower(moveUpOnTilt ? 1.0f : 0.0f);
}
