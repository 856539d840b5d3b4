/*
 * VXDiverter builds a Physics::Diverter body on a table model node when its geometry initialises
 * and copies its tuning properties into that body. SetBlocked keeps the body's side flags and the
 * saved State0/State1 in step. DiverterInterface is the script's side: its slots block and open
 * sides through SetBlocked, but only while its owner runs, and it records them in
 * Blocked0/Blocked1. Continue replays Blocked0/Blocked1 onto the diverter, and Reset opens both
 * sides. Process turns the body's contact list into "contact" signals after ContactReduction has
 * thinned it. PostLoad can pass the loaded states on only when a body already exists.
 */
#include "rvn/diverter/VXDiverter.h"

#include "rvn/button/Collider.h"
#include "rvn/runtime/VXTable.h"
#include "table/PlayTable.h"

// ---------------------------------------------------------------- Diverter

void VXDiverter::DescribeType(VXTypeBuilder<VXDiverter>& type) {
  type.Name("Diverter");
  type.Property<&VXDiverter::State0>("State0", VX_PROVIDER(VXBoolPVP, false), 3);
  type.Property<&VXDiverter::State1>("State1", VX_PROVIDER(VXBoolPVP, false), 3);
  type.Property<&VXDiverter::geometry>("geometry", VX_PROVIDER(VXGeometryPVPTable, ""));
  type.Property<&VXDiverter::mass>("mass", VX_PROVIDER(VXFloatPVP, 10.0f));
  type.Property<&VXDiverter::friction0>("friction0", VX_PROVIDER(VXFloatPVP, 0.0f));
  type.Property<&VXDiverter::friction1>("friction1", VX_PROVIDER(VXFloatPVP, 3.0f));
  type.Property<&VXDiverter::friction2>("friction2", VX_PROVIDER(VXFloatPVP, 0.1f));
  type.Property<&VXDiverter::MomentOfInertiaInverse>("MomentOfInertiaInverse",
                                                     VX_PROVIDER(VXFloatPVP, 200000.0f));
  type.Property<&VXDiverter::CenterOfMass>("CenterOfMass", VX_PROVIDER(VXFloatPVP, 0.005f));
  type.Property<&VXDiverter::ContactRegistrationVelocity>("ContactRegistrationVelocity",
                                                          VX_PROVIDER(VXFloatPVP, 0.0f));
}

VXDiverter::VXDiverter() = default;
VXDiverter::~VXDiverter() = default;

void VXDiverter::InitializeGeometry() {
  // A body is built only when the engine is a VXTable with a host. Otherwise GetBody stays null,
  // and SetBlocked then changes only State0/State1.
  auto* table = dynamic_cast<VXTable*>(GetEngine());
  PlayTable* host = table != nullptr ? table->GetHost() : nullptr;
  if (host == nullptr) return;
  // The body is built locally and moved into mBody only after add succeeds, so a failed add leaves
  // mBody as it was.
  auto body = std::make_unique<Physics::Diverter>();
  if (!host->add(Jy::PureString(geometry.data, geometry.length), *body)) {
    RefuseObject(this, "the diverter \"%n\" has no node \"%n\" in the table model", geometry);
    return;
  }
  // The mass property is divided by 1000, so the default 10 reaches the body as 0.01.
  body->mass = mass / 1000.0f;
  body->momentOfInertiaInverse = MomentOfInertiaInverse;
  body->centerOfMass = CenterOfMass;
  body->friction0 = friction0;
  body->friction1 = friction1;
  body->friction2 = friction2;
  // initialize runs only after every property has been copied in, so changes made to these fields
  // later do not reach this body.
  body->reportThreshold = ContactRegistrationVelocity;
  body->initialize();
  mBody = std::move(body);
}

void VXDiverter::DestroyGeometry() { mBody.reset(); }

bool VXDiverter::PostLoad() {
  if (mBody != nullptr) {
    // The saved sides are applied after loading, because InitializeGeometry leaves both sides open
    // whatever State0/State1 hold.
    mBody->side0Blocked = State0;
    mBody->side1Blocked = State1;
  }
  return false;
}

void VXDiverter::SetBlocked(int side, bool blocked) {
  // Side 0 selects side 0, and any other value selects side 1. The saved state changes even when
  // there is no body.
  if (mBody != nullptr) (side == 0 ? mBody->side0Blocked : mBody->side1Blocked) = blocked;
  (side == 0 ? State0 : State1) = blocked;
}

// ---------------------------------------------------------------- interface

void DiverterInterface::DescribeType(VXTypeBuilder<DiverterInterface>& type) {
  type.Name("DiverterInterface");
  type.Property<&DiverterInterface::Blocked0>("Blocked0", VX_PROVIDER(VXBoolPVP, false));
  type.Property<&DiverterInterface::Blocked1>("Blocked1", VX_PROVIDER(VXBoolPVP, false));
  type.Property<&DiverterInterface::Resource>("Resource", VX_PROVIDER(VXObjectPVPVXDiverter, nullptr));
  type.Slot<&DiverterInterface::Onside0_Open>("side0_Open");
  type.Slot<&DiverterInterface::Onside0_Block>("side0_Block");
  type.Slot<&DiverterInterface::Onside1_Open>("side1_Open");
  type.Slot<&DiverterInterface::Onside1_Block>("side1_Block");
  type.Slot<&DiverterInterface::OnsetOn>("setOn");
  type.Slot<&DiverterInterface::OnsetOff>("setOff");
  sContact = type.Signal<Physics::Contact>("contact");
}

void DiverterInterface::PreInitialize() {
  InitializeResources();
  // The owner is checked first, so the message names only the first thing missing.
  const char* missing = GetCachedOwner() == nullptr ? "Owner" : (Resource == nullptr ? "Resource" : nullptr);
  if (missing != nullptr)
    RefuseObject(this, "the diverter interface \"%n\" has no \"%n\"", VXStr::Ref(missing));
}

void DiverterInterface::SetSide(int side, bool blocked) {
  // While the owner does not run, the request is dropped, not deferred, and Blocked0/Blocked1 keep
  // their previous values.
  if (!CachedOwnerRuns() || Resource == nullptr) return;
  Resource->SetBlocked(side, blocked);
  (side == 0 ? Blocked0 : Blocked1) = blocked;
}

void DiverterInterface::Continue() {
  // Continue pushes both of this interface's sides, overwriting whatever another interface on the
  // same diverter set.
  if (Resource == nullptr) return;
  Resource->SetBlocked(0, Blocked0);
  Resource->SetBlocked(1, Blocked1);
}

void DiverterInterface::Reset() {
  // Reset clears the interface's sides, the diverter's saved states and the body's flags together.
  Blocked0 = Blocked1 = false;
  if (Resource != nullptr) {
    Resource->SetBlocked(0, false);
    Resource->SetBlocked(1, false);
  }
  ResetProcess();
}

void DiverterInterface::Process(float) {
  const Physics::Diverter* body = Resource != nullptr ? Resource->GetBody() : nullptr;
  // Nothing is raised without a body or without contacts in this process.
  if (body == nullptr || body->contacts.count == 0) return;
  mReduction.Reduce(body->contacts);
  // The reduction keeps indices into body->contacts, so Get must be given the same list that
  // Reduce was given.
  for (std::int32_t i = 0; i < mReduction.Count(); ++i) Raise(sContact, mReduction.Get(body->contacts, i));
}

void RegisterDiverterTypes() { VXRegisterTypes<VXDiverter, DiverterInterface>(); }
