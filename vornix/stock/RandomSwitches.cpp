#include "vornix/stock/RandomSwitches.h"

#include "vornix/VXArrayPVP.h"
#include "vornix/VXEngine.h"

void CircularRandomSwitchBase::DescribeType(VXTypeBuilder<CircularRandomSwitchBase>& type) {
  type.Name("CircularRandomSwitchBase").BaseType(true);
  type.Property<&CircularRandomSwitchBase::pool>(
      "Cases", VX_PROVIDER(VXInt64ArrayPVP, Jy::DynamicArray<std::int64_t>()), 3);
  type.Property<&CircularRandomSwitchBase::lastPicks>(
      "LastCases", VX_PROVIDER(VXInt64ArrayPVP, Jy::DynamicArray<std::int64_t>()), 3);
  type.Property<&CircularRandomSwitchBase::minDistance>("minDistance", VX_PROVIDER(VXInt64PVP, 0));
  type.Slot<&CircularRandomSwitchBase::Reset>("reset");
}

void CircularRandomSwitchBase::Initialize() {
  const std::int32_t outputs = GetSize() < kOutputs ? GetSize() : kOutputs;
  for (std::int32_t i = 0; i < outputs; ++i) {
    if (GetConnection(static_cast<std::uint32_t>(i)).target != nullptr) mConnected.add(i);
  }
  Reset();
}

void CircularRandomSwitchBase::Reset() {
  pool.removeAll();
  pool.addArray(mConnected);
}

bool CircularRandomSwitchBase::IsLastPick(std::int64_t output) const {
  for (const std::int64_t pick : lastPicks) {
    if (pick == output) return true;
  }
  return false;
}

std::int32_t CircularRandomSwitchBase::DrawPosition() {
  Jy::GoodRandom& random = GetEngine()->GetRandom();
  const auto limit = static_cast<std::uint32_t>(pool.count - 1);
  bool avoidable = false;
  for (std::int32_t i = 0; i < pool.count && !avoidable; ++i) avoidable = !IsLastPick(pool[i]);
  std::int32_t position = static_cast<std::int32_t>(random.getU32(limit));
  // Draw again over the whole pool while the pick is a recent one; when the
  // last picks cover the whole pool that would never end, so the first
  // draw stands.
  while (avoidable && IsLastPick(pool[position])) position = static_cast<std::int32_t>(random.getU32(limit));
  return position;
}

void CircularRandomSwitchBase::HandleInput(const void* value) {
  if (pool.count == 0) Reset();
  if (pool.count == 0) return;
  const std::int32_t position = DrawPosition();
  const std::int64_t output = pool[position];
  lastPicks.add(output);
  if (lastPicks.count > minDistance) lastPicks.removeAt(0);
  pool.removeAt(position);
  // Entries from a saved state or the table data may name no output.
  if (output >= 0 && output < kOutputs) CallSignal(static_cast<std::int32_t>(output), value);
}
