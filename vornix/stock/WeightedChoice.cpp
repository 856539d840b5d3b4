/*
 * Registers WeightedChoice's properties and signals and implements a draw. Setup rebuilds running
 * weight totals that leave out remembered indices, GetRandom maps a uniform fraction onto those
 * totals, and OnsetDifferentRandom remembers the pick and raises "option". The second class copies
 * a switch's limits into an array.
 */
#include "vornix/stock/WeightedChoice.h"

#include <bit>

#include "jy/core/Random.h"
#include "vornix/VXEngine.h"

void WeightedChoice::DescribeType(VXTypeBuilder<WeightedChoice>& type) {
  type.Name("WeightedChoice");
  type.Property<&WeightedChoice::weights>("field", VX_PROVIDER(VXObjectPVPArrayBase, nullptr));
  type.Property<&WeightedChoice::memoryLength>("memoryLength", VX_PROVIDER(VXInt64PVP, 0));
  type.Property<&WeightedChoice::memory>("memory", VX_PROVIDER(VXObjectPVPArrayBase, nullptr));
  type.Slot<&WeightedChoice::OnsetDifferentRandom>("setDifferentRandom");
  sOption = type.Signal<std::int64_t>("option");
  sNoOtherOption = type.Signal<VXVoid>("noOtherOption");
}

// Linear scan that compares each memory item, read as an int, with the index.
bool WeightedChoice::Remembered(std::int32_t index) {
  if (memory == nullptr) return false;
  for (std::int32_t j = 0; j < memory->ItemCount(); ++j) {
    if (memory->GetItemAsInt(static_cast<std::uint32_t>(j)) == index) return true;
  }
  return false;
}

void WeightedChoice::Setup() {
  // Rebuilt on every draw, so changes to the weights or the memory take effect at once.
  mTotals.removeAll();
  mTotal = 0.0f;
  mEligible = 0;
  const bool oldWeights = GetEngine()->GetEngineVersion() <= kOldWeightsVersion;
  // Only OnsetDifferentRandom calls Setup, and it has already checked weights for null.
  for (std::int32_t i = 0; i < weights->ItemCount(); ++i) {
    float weight = 0.0f;
    if (Remembered(i)) {
      // Example: weights [2,5,1] with index 1 remembered, old version: totals [2,4,5], and only
      // indices 0 and 2 count as eligible.
      if (oldWeights && i > 0) weight = weights->GetItemAsFloat(static_cast<std::uint32_t>(i - 1));
    } else {
      const float w = weights->GetItemAsFloat(static_cast<std::uint32_t>(i));
      // A zero weight counts as eligible but adds nothing. With all weights zero, mEligible is
      // positive, mTotal is 0 and GetRandom returns 0.
      if (w >= 0.0f) {
        weight = w;
        ++mEligible;
      }
    }
    mTotal = mTotal + weight;
    // Index i owns the span from the previous total up to mTotals[i].
    mTotals.add(mTotal);
  }
}

// The top 23 bits of one draw as a fraction of 1, scaled to the total.
std::int32_t WeightedChoice::GetRandom() {
  const float fraction = std::bit_cast<float>(0x3F800000u | (Jy::goodRandom.getU32() >> 9)) - 1.0f;
  // The fraction lies in [0,1), so x stays below mTotal unless mTotal is 0.
  const float x = mTotal * fraction + 0.0f;
  for (std::int32_t i = 0; i < mTotals.count; ++i) {
    // Example: totals [2,4,5] and fraction 0.5 give x 2.5, which picks index 1. A zero-weight
    // index shares its predecessor's total and loses to it.
    if (mTotals[i] >= x) return i;
  }
  // Only a total that is not a number compares with nothing.
  return 0;
}

void WeightedChoice::OnsetDifferentRandom() {
  if (weights == nullptr) return;
  Setup();
  if (mEligible == 0) {
    Raise(sNoOtherOption);
    return;
  }
  const std::int32_t k = GetRandom();
  if (memory != nullptr) {
    memory->OnshiftUp();
    memory->SetItemAsInt(0, k);
    // A length past the memory's items forgets nothing.
    if (memoryLength >= 0 && memoryLength < memory->ItemCount()) memory->OndeleteItem(memoryLength);
  }
  // Raised after the memory update, so a slot on "option" already sees the pick remembered.
  Raise(sOption, static_cast<std::int64_t>(k));
}

void SetupArrayFromSwitchForLooter::DescribeType(VXTypeBuilder<SetupArrayFromSwitchForLooter>& type) {
  type.Name("SetupArrayFromSwitchForLooter");
  type.Property<&SetupArrayFromSwitchForLooter::autoCopy>("autoCopy", VX_PROVIDER(VXBoolPVP, true));
  type.Property<&SetupArrayFromSwitchForLooter::limits>("switch",
                                                        VX_PROVIDER(VXObjectPVPSwitchBase, nullptr));
  type.Property<&SetupArrayFromSwitchForLooter::array>("array", VX_PROVIDER(VXObjectPVPArrayBase, nullptr));
  type.Slot<&SetupArrayFromSwitchForLooter::Oncopy>("copy");
}

void SetupArrayFromSwitchForLooter::Oncopy() {
  if (limits == nullptr || array == nullptr) return;
  // Copies as many entries as the smaller of the switch's size and the array's item count.
  for (std::int32_t i = 0; i < limits->GetSize() && i < array->ItemCount(); ++i) {
    array->SetItemAsFloat(static_cast<std::uint32_t>(i), limits->GetLimit(static_cast<std::uint32_t>(i)));
  }
}
