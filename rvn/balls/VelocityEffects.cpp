/*
 * Implements the moving surface and the explosion declared beside it. RawVelocityController makes
 * its collider when geometry is built and registers it under its node. setVelocity then cuts the
 * surface loose from that node and gives it a fixed velocity along the collider's X axis, and
 * reset stops it and ties it back to the node. Explosion looks up its table and controller in
 * PreInitialize and finds its centre node in InitializeGeometry. Each explode walks the table's
 * balls by index and pushes every physics ball within Radius away from that centre. A missing
 * centre refuses the table and leaves mNode null, so explode does nothing.
 */
#include "rvn/balls/VelocityEffects.h"

#include <cmath>

#include "jy/scene/Space.h"
#include "rvn/balls/VXBall.h"
#include "rvn/controller/VXController.h"
#include "rvn/runtime/VXTable.h"
#include "table/PlayTable.h"
#include "table/physics/Ball.h"

// ---------------------------------------------------------------- RawVelocityController

void RawVelocityController::DescribeType(VXTypeBuilder<RawVelocityController>& type) {
  using R = RawVelocityController;
  type.Name("RawVelocityController");
  type.Property<&R::geometry>("geometry", VX_PROVIDER(VXGeometryPVPTable, ""));
  type.Property<&R::maxVelocity>("maxVelocity", VX_PROVIDER(VXFloatPVP, 0.0f));
  type.Slot<&R::OnsetVelocity>("setVelocity");
  type.Slot<&R::Onreset>("reset");
}

RawVelocityController::RawVelocityController() = default;
RawVelocityController::~RawVelocityController() = default;

void RawVelocityController::InitializeGeometry() {
  mBody = std::make_unique<Physics::Collider>();
  auto* table = dynamic_cast<VXTable*>(GetEngine());
  PlayTable* host = table != nullptr ? table->GetHost() : nullptr;
  // A table without a host skips registration and still reports every contact. A node the model
  // lacks refuses the table and returns before the threshold is set, while mBody stays allocated,
  // so setVelocity and reset still act on it.
  if (host != nullptr && !host->add(Jy::PureString(geometry.data, geometry.length), *mBody)) {
    Jy::String reason;
    reason.format("the moving surface \"%n\" has no node \"%n\" in the table model", GetName(), geometry);
    table->RefuseTable(reason);
    return;
  }
  // Every contact with the surface is registered.
  mBody->reportThreshold = 0.0f;
}

void RawVelocityController::Reset() {
  if (mBody == nullptr) return;
  mBody->velocity = Jy::Vector3_float(0.0f, 0.0f, 0.0f);
  mBody->followsNode = true;
}

void RawVelocityController::OnsetVelocity(const float& value) {
  if (mBody == nullptr) return;
  const Jy::Vector3_float x = mBody->axisX();
  const float length = x.length();
  // A degenerate node has no direction to move along.
  if (!(length > 0.0f)) return;
  // Cleared first so the node's motion no longer overrides the velocity set next.
  mBody->followsNode = false;
  // Dividing by the axis length keeps node scale out of the speed: value 0.5, maxVelocity 2 and an
  // axis of length 2 give x × 0.5, which is 1 m/s along that axis.
  mBody->velocity = x * (value * maxVelocity / length);
}

// ---------------------------------------------------------------- Explosion

void Explosion::DescribeType(VXTypeBuilder<Explosion>& type) {
  type.Name("Explosion");
  type.Property<&Explosion::Geometry>("Geometry", VX_PROVIDER(VXGeometryPVPTable, ""));
  type.Property<&Explosion::MaxZ_distance>("MaxZ_distance", VX_PROVIDER(VXFloatPVP, 999.0f));
  type.Property<&Explosion::Power>("Power", VX_PROVIDER(VXFloatPVP, 1.0f));
  type.Property<&Explosion::Radius>("Radius", VX_PROVIDER(VXFloatPVP, 1.0f));
  type.Slot<&Explosion::Onexplode>("explode");
}

void Explosion::PreInitialize() {
  mTable = dynamic_cast<VXTable*>(GetEngine());
  // A table without a controller leaves this null, and explode then pushes balls without
  // vibrating.
  mController = mTable != nullptr ? mTable->GetController() : nullptr;
}

void Explosion::InitializeGeometry() {
  PlayTable* host = mTable != nullptr ? mTable->GetHost() : nullptr;
  if (host == nullptr) return;
  // Stays null when the engine is not a VXTable or has no host, which also makes explode do
  // nothing.
  mNode = TableNode(*host, Geometry);
  if (mNode == nullptr) {
    Jy::String reason;
    reason.format("the explosion \"%n\" has no centre \"%n\" in the table model", GetName(), Geometry);
    mTable->RefuseTable(reason);
  }
}

void Explosion::Onexplode() {
  if (mNode == nullptr) return;
  const Jy::Point3_float c = mNode->worldMatrix().translation();
  // Indices run from 0 to the ball count; empty slots and balls with no physics ball yet are
  // skipped.
  for (std::int32_t i = 0; i < mTable->GetBallCount(); ++i) {
    VXBall* ball = mTable->GetBall(i);
    Physics::Ball* physics = ball != nullptr ? ball->GetPhysicsBall() : nullptr;
    if (physics == nullptr) continue;
    const Jy::Vector3_float d = physics->position - c;
    const float r = d.length();
    // r > 0 skips a ball exactly at the centre, which has no direction to be pushed. The negated
    // tests also reject NaN. Example: Radius 1, Power 1 and a ball 0.25 m away get 0.75 m/s added,
    // pointing away from the centre.
    if (!(r > 0.0f) || !(r < Radius) || !(std::fabs(d.z) < MaxZ_distance)) continue;
    physics->velocity += (d / r) * ((Radius - r) * Power);
    // Runs once for each pushed ball, so several balls repeat the same call.
    if (mController != nullptr) mController->SetLeftVibration(0.1f, 1.0f);
  }
}
