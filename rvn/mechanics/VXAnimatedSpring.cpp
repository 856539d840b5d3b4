/*
 * Binds the script-facing spring to its physics body. DescribeType exposes the properties and
 * three slots. InitializeGeometry builds an AnimatedSpring on the named table node with the
 * animation's player and copies strength and acceleration into it. PostInitialize checks that
 * binding afterwards. The strength and acceleration slots store the value and also forward it to
 * the body once one exists, while the target slot only forwards.
 */
#include "rvn/mechanics/VXAnimatedSpring.h"

#include "rvn/lights/LampProviders.h"
#include "rvn/mechanics/ManualAnimationController.h"
#include "rvn/runtime/VXTable.h"
#include "table/AnimatedSpring.h"
#include "table/PlayTable.h"

void VXAnimatedSpring::DescribeType(VXTypeBuilder<VXAnimatedSpring>& type) {
  type.Name("AnimatedSpring");
  type.Property<&VXAnimatedSpring::geometry>("geometry", VX_PROVIDER(VXGeometryPVPTable, ""));
  type.Property<&VXAnimatedSpring::strength>("strength", VX_PROVIDER(VXFloatPVP, 4.0f));
  type.Property<&VXAnimatedSpring::accleration>("accleration", VX_PROVIDER(VXFloatPVP, 16.0f));
  type.Property<&VXAnimatedSpring::mecha>("mecha", VX_PROVIDER(VXObjectPVPVXAnimation, nullptr));
  type.Slot<&VXAnimatedSpring::OnsetTargetPosition>("setTargetPosition");
  type.Slot<&VXAnimatedSpring::OnsetStrength>("setStrength");
  type.Slot<&VXAnimatedSpring::OnsetAcceleration>("setAcceleration");
}

VXAnimatedSpring::VXAnimatedSpring() = default;
VXAnimatedSpring::~VXAnimatedSpring() = default;

void VXAnimatedSpring::InitializeGeometry() {
  // Without a VXTable engine or a host it returns quietly, with no refusal and no body, so GetBody
  // stays null.
  auto* table = dynamic_cast<VXTable*>(GetEngine());
  PlayTable* host = table != nullptr ? table->GetHost() : nullptr;
  if (host == nullptr) return;
  if (mecha == nullptr) {
    RefuseObject(table, "the animated spring \"%n\" has no \"%n\"", this, VXStr::Ref("mecha"));
    return;
  }
  AnimationPlayer* player = mecha->GetPlayer();
  if (player == nullptr) {
    RefuseObject(table, "the animated spring \"%n\" has no player of \"%n\"", this, mecha->GetName());
    return;
  }
  // The body is built locally and moved into mBody only after every check passes, so any refusal
  // above or below leaves mBody null.
  auto body = std::make_unique<AnimatedSpring>();
  if (!host->add(geometry.view(), *body)) {
    RefuseObject(table, "the animated spring \"%n\" has no node \"%n\" in the table model", this, geometry);
    return;
  }
  // The kick runs along the X axis of the spring's own node.
  body->springNode = body->node;
  body->setAnimationPlayer(*player);
  body->strength = strength;
  body->acceleration = accleration;
  body->initialize();
  mBody = std::move(body);
}

void VXAnimatedSpring::DestroyGeometry() { mBody.reset(); }

void VXAnimatedSpring::PostInitialize() {
  // Without a body there is nothing to check, because that case was either refused already or had
  // no host.
  if (mBody == nullptr || mBody->channel != nullptr) return;
  RefuseObject(this, "the animation of the animated spring \"%n\" does not move its node \"%n\"", geometry);
}

void VXAnimatedSpring::OnsetTargetPosition(const float& target) {
  if (mBody != nullptr) mBody->setTargetPosition(target);
}

void VXAnimatedSpring::OnsetStrength(const float& value) {
  // The value is kept even without a body, so a later InitializeGeometry copies the script's value
  // rather than the default.
  strength = value;
  if (mBody != nullptr) mBody->strength = value;
}

void VXAnimatedSpring::OnsetAcceleration(const float& value) {
  accleration = value;
  if (mBody != nullptr) mBody->acceleration = value;
}

void RegisterAnimatedSpringTypes() { VXRegisterTypes<VXAnimatedSpring>(); }
