/*
 * Makes a physics collider on a named model node and lets the script set its report threshold and
 * debug color. ColliderInterface is a resource interface of a table mode. While processing, it
 * turns the collider body's contacts into contact signals after reduction. Onset switches it only
 * while its owner runs; otherwise the wish waits for Continue. The collider body exists only after
 * InitializeGeometry on a loaded table with a host, and until then the interface reports nothing.
 */
#include "rvn/button/Collider.h"

#include "rvn/lights/LampProviders.h"
#include "rvn/runtime/VXTable.h"
#include "table/PlayTable.h"

// ---- the collider -------------------------------------------------------------

void VXCollider::DescribeType(VXTypeBuilder<VXCollider>& type) {
  type.Name("Collider");
  type.Property<&VXCollider::include_StickChecking>("include_StickChecking", VX_PROVIDER(VXBoolPVP, false),
                                                    0);
  type.Property<&VXCollider::debugColor>("debugColor",
                                         VX_PROVIDER(VXDebugColorPVP, DebugColorList::GetValue(0)));
  type.Property<&VXCollider::geometry>("geometry", VX_PROVIDER(VXGeometryPVPTable, ""), 0);
  type.Property<&VXCollider::ContactRegistrationVelocity, &VXCollider::SetContactRegistrationVelocity>(
      "ContactRegistrationVelocity", VX_PROVIDER(VXFloatPVP, 0.0f), 0);
  type.Slot<&VXCollider::OnsetDebugRenderColor>("setDebugRenderColor");
}

VXCollider::VXCollider() = default;
VXCollider::~VXCollider() = default;

void VXCollider::InitializeGeometry() {
  VXTable* table = dynamic_cast<VXTable*>(GetEngine());
  PlayTable* host = table != nullptr ? table->GetHost() : nullptr;
  // Nothing is built before the table is loaded or without a host; mBody then stays null.
  if (host == nullptr || !table->IsLoaded()) return;
  DuplicateCheck(geometry);
  auto body = std::make_unique<Physics::Collider>();
  // On a refused node the local body is destroyed on return, and mBody keeps its earlier value.
  if (!host->add(Jy::PureString(geometry.data, geometry.length), *body)) {
    RefuseObject(this, "the collider \"%n\" has no node \"%n\" in the table model", geometry);
    return;
  }
  mBody = std::move(body);
  // The threshold is set on the same object that host->add was given, because moving the
  // unique_ptr does not move the body.
  mBody->reportThreshold = ContactRegistrationVelocity;
}

void VXCollider::SetContactRegistrationVelocity(const float& velocity) {
  ContactRegistrationVelocity = velocity;
  // Before the body exists, only the property changes; InitializeGeometry later copies it onto the
  // body.
  if (mBody != nullptr) mBody->reportThreshold = velocity;
}

void VXCollider::OnsetDebugRenderColor(const VXUcs2& label) {
  Jy::String text;
  // The label is formatted into a plain string to compare it with each entry. The first equal
  // label sets the color, and an unknown label leaves debugColor unchanged.
  text.format("%n", label);
  for (std::uint32_t i = 0; i < DebugColorList::kCount; ++i) {
    const VXStr candidate = DebugColorList::GetLabel(i);
    if (Jy::PureString(candidate.data, candidate.length) == Jy::PureString(text.data, text.length)) {
      debugColor = DebugColorList::GetValue(i);
      return;
    }
  }
}

// ---- the collider interface ---------------------------------------------------

void ColliderInterface::DescribeType(VXTypeBuilder<ColliderInterface>& type) {
  type.Name("ColliderInterface");
  type.Property<&ColliderInterface::originalProcessEnabled>("originalProcessEnabled",
                                                            VX_PROVIDER(VXBoolPVP, false));
  type.Property<&ColliderInterface::processEnabled>("processEnabled", VX_PROVIDER(VXBoolPVP, false));
  type.Property<&ColliderInterface::LastProcessEnabled>("LastProcessEnabled", VX_PROVIDER(VXBoolPVP, false));
  type.Property<&ColliderInterface::Owner>("Owner", VX_PROVIDER(VXObjectPVPResourceOwnerBase, nullptr), 0);
  type.Property<&ColliderInterface::Exclusive>("Exclusive", VX_PROVIDER(VXBoolPVP, false), 0);
  type.Property<&ColliderInterface::Resource>("Resource", VX_PROVIDER(VXObjectPVPCollider, nullptr), 0);
  type.Property<&ColliderInterface::AutoOn>("AutoOn", VX_PROVIDER(VXBoolPVP, false));
  type.Property<&ColliderInterface::AutoOff>("AutoOff", VX_PROVIDER(VXBoolPVP, false));
  type.Slot<&ColliderInterface::OnEnableProcess>("enableProcess");
  type.Slot<&ColliderInterface::OnDisableProcess>("disableProcess");
  type.Slot<&ColliderInterface::OnsetOn>("setOn");
  type.Slot<&ColliderInterface::OnsetOff>("setOff");
  type.Slot<&ColliderInterface::Onset>("set");
  sContact = type.Signal<Physics::Contact>("contact");
}

void ColliderInterface::PreInitialize() {
  // Without them the interface would report nothing or never be switched.
  if (Owner == nullptr || Resource == nullptr) {
    // When both are missing only "Owner" is named, and InitializeResources is skipped.
    RefuseObject(this, "the collider interface \"%n\" has no %n",
                 VXStr::Ref(Owner == nullptr ? "Owner" : "Resource"));
    return;
  }
  InitializeResources();
}

void ColliderInterface::Onset(const bool& on) {
  if (Owner == nullptr || !Owner->IsRunning()) {
    LastProcessEnabled = on;
    return;
  }
  // Does nothing more when the owner is stopped; the wish waits in LastProcessEnabled for
  // Continue.
  on ? EnableProcess() : DisableProcess();
}

void ColliderInterface::Pause(bool) {
  // Remembers whether it was active so that Continue switches it back through Onset.
  LastProcessEnabled = IsActive();
  DisableProcess();
}

void ColliderInterface::Process(float) {
  const Physics::Collider* body = Resource != nullptr ? Resource->GetBody() : nullptr;
  if (body != nullptr && body->contacts.count > 0) Contacted();
}

void ColliderInterface::Contacted() {
  const Physics::Collider* body = Resource != nullptr ? Resource->GetBody() : nullptr;
  if (body == nullptr) return;
  // The reduction indexes into the body's own contact list, so Get reads the same list that Reduce
  // saw; each reduced entry raises one contact signal.
  mReduction.Reduce(body->contacts);
  for (std::int32_t i = 0; i < mReduction.Count(); ++i) {
    Physics::Contact contact = mReduction.Get(body->contacts, i);
    Raise(sContact, contact);
  }
}
