/*
 * Registers the drain handler types and implements OwnedBallout, which takes both its activation
 * and its sort priority from its owner, a table mode resource.
 */
#include "rvn/balls/DrainHandlers.h"

#include "rvn/runtime/VXTable.h"
#include "vornix/VXResource.h"

void Ballout::DescribeType(VXTypeBuilder<Ballout>& type) {
  type.Name("Ballout");
  type.Property<&Ballout::Priority>("Priority", VX_PROVIDER(VXInt64PVP, 0));
  sBallout = type.Signal<VXVoid>("ballout");
}

void OwnedBallout::DescribeType(VXTypeBuilder<OwnedBallout>& type) {
  type.Name("OwnedBallout");
  type.Property<&OwnedBallout::owner>("owner", VX_PROVIDER(VXObjectPVPResourceOwnerBase, nullptr));
  // This signal is "Ballout" with a capital B, unlike the plain handler's "ballout".
  sBallout = type.Signal<VXVoid>("Ballout");
}

// A handler without its mode could neither sort nor know when to speak.
void OwnedBallout::PreInitialize() {
  if (owner != nullptr) return;
  Jy::String reason;
  reason.format("the drain handler \"%n\" has no owner", GetName());
  // Nothing is refused when the engine is not a VXTable, which is why the later methods still test
  // owner.
  if (auto* table = dynamic_cast<VXTable*>(GetEngine())) table->RefuseTable(reason);
}

void OwnedBallout::TriggerBallout() {
  if (owner != nullptr && owner->IsActivated()) Raise(sBallout);
}

std::int32_t OwnedBallout::GetBPriority() {
  // The mode's priority is cut to 32 bits. Without an owner the result is -1, the same as the
  // base, so the handler sorts last.
  return owner != nullptr ? static_cast<std::int32_t>(owner->priority) : -1;
}
