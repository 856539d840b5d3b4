#include "rvn/system/LegalState.h"

#include "rvn/runtime/VXTable.h"
#include "table/PlayTable.h"

namespace {

// Split screen or online multiplay.
bool MatchGame(const VXTable& table) {
  const std::int32_t kind = table.GetMultiplayerKind();
  return kind == -1 || kind == 1;
}

bool SinglePlay(const VXTable& table) { return !MatchGame(table) && table.GetNumberOfPlayers() == 1; }

// Whether the game still counts: the operator settings are the factory ones
// (unless the game is a special one), the legal state is valid, the game is
// of the checker's kind and the table is not tilted. The settings come
// first, so changed ones fail before the legal state rises.
bool Passes(const VXTable& table, bool kindFits) {
  // A table without an operator menu keeps the factory settings.
  if (!table.IsSpecialGame() && !table.IsFactorySettings()) return false;
  if (table.GetLegalState() != kLegalValid) return false;
  if (!kindFits) return false;
  return !table.IsTilted();
}

}  // namespace

void LegalStateChecker::DescribeType(VXTypeBuilder<LegalStateChecker>& type) {
  type.Name("LegalStateChecker");
  type.Slot<&LegalStateChecker::OngetAvailabilityStatus>("getAvailabilityStatus");
  sStatus = type.Signal<bool>("availailityStatus");
}

void LegalStateChecker::OngetAvailabilityStatus() {
  const auto* table = dynamic_cast<VXTable*>(GetEngine());
  const bool status = table != nullptr && Passes(*table, MatchGame(*table));
  Raise(sStatus, status);
}

void AchievementAndTrophyBox::DescribeType(VXTypeBuilder<AchievementAndTrophyBox>& type) {
  using A = AchievementAndTrophyBox;
  type.Name("AchievementAndTrophyBox");
  type.Property<&A::index>("index", VX_PROVIDER(VXInt64PVP, std::numeric_limits<std::int64_t>::min()));
  type.Slot<&A::Onearned>("earned");
  type.Slot<&A::OngetAvailabilityStatus>("getAvailabilityStatus");
  sStatus = type.Signal<bool>("availailityStatus");
}

bool AchievementAndTrophyBox::Available() {
  const auto* table = dynamic_cast<VXTable*>(GetEngine());
  return table != nullptr && Passes(*table, SinglePlay(*table));
}

void AchievementAndTrophyBox::OngetAvailabilityStatus() { Raise(sStatus, Available()); }

void AchievementAndTrophyBox::Onearned() {
  if (!Available()) return;
  PlayTable* host = static_cast<VXTable*>(GetEngine())->GetHost();
  // The position is the index's low 32 bits.
  if (host != nullptr) host->achievementEarned(static_cast<std::int32_t>(static_cast<std::uint32_t>(index)));
}
