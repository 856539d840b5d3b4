/*
 * Registers the script-facing types for values the application grants: upgrades, upgrade-progress
 * reporters, the table preset and boosters. Each DescribeType names its type, saved properties,
 * slots and signals, and keeps the signal indices in statics that the OnGet handlers later raise.
 * Upgrade answers "Get" with its float value in four forms. UpgradeProgress passes enable, disable
 * and increments to a counter it looks up on the host at every call, so without a host or counter
 * those slots only update Disabled.
 */
#include "rvn/system/Upgrades.h"

#include <cmath>
#include <limits>

namespace {

// Looked up on every call rather than cached, so a counter registered after the object initialises
// is still reached; null when there is no host instance or no registered counter.
UpgradeProgressInterface* Counter() {
  VXInterface* host = VXInterface::m_Instance;
  return host != nullptr ? host->GetComponentInterface<UpgradeProgressInterface>() : nullptr;
}

}  // namespace

VXStr UpgradeTypeEnum::GetLabel(std::uint32_t index) {
  static const char* const kLabels[kCount] = {"Invalid",
                                              "StartingKickback",
                                              "ComboTimerMultiplier",
                                              "SkillshotScoreMultiplier",
                                              "SlingshotScoreMultiplier",
                                              "BumperScoreMultiplier",
                                              "BalloutBonusMultiplier",
                                              "BallSaveMultiplier",
                                              "MultiballScoreMultiplier"};
  // An index at or past kCount yields an empty VXStr instead of reading past the table.
  return index < kCount ? VXStr::Ref(kLabels[index]) : VXStr();
}

// --- Upgrade ------------------------------------------------------------------

void Upgrade::DescribeType(VXTypeBuilder<Upgrade>& type) {
  type.Name("Upgrade").SaveVersions(20, 0xFFFFFFFF);
  type.Property<&Upgrade::UpgradeID>("UpgradeID", VX_PROVIDER(VXInt64PVP, 0), 3, 0, 25);
  type.Property<&Upgrade::UpgradeStringID>(
      "UpgradeStringID", VX_PROVIDER(VXStringPVP, static_cast<const char*>(nullptr)), 3, 26, 27);
  type.Property<&Upgrade::UpgradeType>("UpgradeType", VX_PROVIDER(VXUpgradeTypePVP, 0), 0, 28);
  type.Slot<&Upgrade::OnGet>("Get");
  // The indices stored here are shared by all Upgrade objects and stay -1 until DescribeType has
  // run, so OnGet depends on registration coming first.
  sIntValue = type.Signal<std::int64_t>("IntValue");
  sFloatValue = type.Signal<float>("FloatValue");
  sBoolValue = type.Signal<bool>("BoolValue");
  sValue = type.Signal<std::int64_t>("Value");
}

// Half up by adding 0.5 and truncating toward zero: 2.5 becomes 3.0 and gives 3, and 2.4 becomes
// 2.9 and gives 2.
std::int64_t Upgrade::RoundValue(float value) {
  const float shifted = value + 0.5f;
  // A NaN input stays NaN and gives 0, because casting NaN to an integer is undefined behaviour.
  if (std::isnan(shifted)) return 0;
  // 2^63, the first float past the range.
  constexpr float kLimit = 9223372036854775808.0f;
  // Checked before the cast because converting a float at or past 2^63 to int64 is undefined;
  // +infinity also lands here and gives the maximum.
  if (shifted >= kLimit) return std::numeric_limits<std::int64_t>::max();
  if (shifted < -kLimit) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(shifted);
}

void Upgrade::OnGet() {
  // Rounded once and reused, so "IntValue" and "Value" always carry the same number.
  const std::int64_t rounded = RoundValue(mValue);
  Raise(sIntValue, rounded);
  Raise(sValue, rounded);
  Raise(sFloatValue, mValue);
  // Any nonzero value, negatives included, reads as true.
  Raise(sBoolValue, mValue != 0.0f);
}

// --- UpgradeProgress ----------------------------------------------------------

void UpgradeProgress::DescribeType(VXTypeBuilder<UpgradeProgress>& type) {
  type.Name("UpgradeProgress").SaveVersions(43, 0xFFFFFFFF);
  type.Property<&UpgradeProgress::UpgradeType>("UpgradeType", VX_PROVIDER(VXUpgradeTypePVP, 0), 0);
  type.Property<&UpgradeProgress::Disabled>("Disabled", VX_PROVIDER(VXBoolPVP, false));
  type.Slot<&UpgradeProgress::OnEnable>("Enable");
  type.Slot<&UpgradeProgress::OnDisable>("Disable");
  type.Slot<&UpgradeProgress::OnInc>("Inc");
}

void UpgradeProgress::OnEnable() {
  // Returns early when already enabled, so the counter hears each change only once. Disabled flips
  // even without a counter, so a later repeat will not reach one either.
  if (!Disabled) return;
  Disabled = false;
  if (UpgradeProgressInterface* counter = Counter()) counter->Enable(UpgradeType);
}

void UpgradeProgress::OnDisable() {
  if (Disabled) return;
  Disabled = true;
  if (UpgradeProgressInterface* counter = Counter()) counter->Disable(UpgradeType);
}

void UpgradeProgress::OnInc(const std::int64_t& amount) {
  if (UpgradeProgressInterface* counter = Counter()) counter->Inc(UpgradeType, amount);
}

// --- PreSet, Booster ----------------------------------------------------------

void VXTablePreSet::DescribeType(VXTypeBuilder<VXTablePreSet>& type) {
  type.Name("PreSet");
  type.Slot<&VXTablePreSet::OnGet>("Get");
  sValue = type.Signal<std::int64_t>("Value");
}

void Booster::DescribeType(VXTypeBuilder<Booster>& type) {
  type.Name("Booster").SaveVersions(20, 0xFFFFFFFF);
  type.Property<&Booster::BoosterID>("BoosterID", VX_PROVIDER(VXInt64PVP, 0));
  type.Slot<&Booster::OnGet>("Get");
  // This sValue is Booster's own static, separate from Upgrade::sValue and VXTablePreSet::sValue.
  sValue = type.Signal<std::int64_t>("Value");
}
