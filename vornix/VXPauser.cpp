#include "vornix/VXPauser.h"

namespace {

// An owner that paused itself would wait after every "activate" until it is
// deactivated: such a relation is not entered.
void RegisterRelation(VXResourceOwnerBase* game, VXResourceOwnerBase* paused) {
  if (game != nullptr && paused != nullptr && game != paused) game->RegisterPause(paused);
}

}  // namespace

void Pauser::DescribeType(VXTypeBuilder<Pauser>& type) {
  type.Name("Pauser");
  type.Property<&Pauser::game>("Game", VX_PROVIDER(VXObjectPVPResourceOwnerBase, nullptr));
  type.Property<&Pauser::pause>("Pause", VX_PROVIDER(VXObjectPVPResourceOwnerBase, nullptr));
}

void Pauser::Initialize() { RegisterRelation(game, pause); }

void PauserX::DescribeType(VXTypeBuilder<PauserX>& type) {
  // Sizes above 16 find no type, so no object walks past the array.
  type.Name("PauserX").Sizes(kMaxPaused);
  type.Property<&PauserX::game>("Game", VX_PROVIDER(VXObjectPVPResourceOwnerBase, nullptr));
  type.PropertyFamily<&PauserX::pause>("Pause", 1, VX_PROVIDER(VXObjectPVPResourceOwnerBase, nullptr));
}

void PauserX::Initialize() {
  const std::int32_t size = GetSize() < kMaxPaused ? GetSize() : kMaxPaused;
  for (std::int32_t i = 0; i < size; ++i) RegisterRelation(game, pause[i]);
}
