#pragma once

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "vornix/VXObjectPVP.h"
#include "vornix/VXTargetClass.h"
#include "vornix/stock/Arrays.h"
#include "vornix/stock/Switches.h"

class VXObjectPVPArrayBase : public VXObjectPVP<ArrayBase> {
 public:
  VXStr GetSignature() override { return VXStr::Ref("ArrayBase"); }
  VXStr GetDefinition(std::int32_t) override { return VXStr::Ref("ObjectSelector(ArrayBase,True)"); }
};
class VXObjectPVPSwitchBase : public VXObjectPVP<SwitchBase> {
 public:
  VXStr GetSignature() override { return VXStr::Ref("SwitchBase"); }
  VXStr GetDefinition(std::int32_t) override { return VXStr::Ref("ObjectSelector(SwitchBase,True)"); }
};

// Picks an index at random with probabilities proportional to the weights
// of an array ("field"); a negative weight is never picked. The last
// "memoryLength" picks are kept in a second array ("memory", newest first)
// and are not picked again while they are there. Draws come from the
// process-wide generator, not the engine's.
class WeightedChoice : public VXTargetClass<WeightedChoice, VXTarget> {
 public:
  // Tables up to this engine version give a remembered index the weight of
  // the index before it (still never counted as eligible).
  static constexpr std::int32_t kOldWeightsVersion = 19;

  ArrayBase* weights = nullptr;
  std::int64_t memoryLength = 0;
  ArrayBase* memory = nullptr;

  static inline std::int32_t sOption = -1;
  static inline std::int32_t sNoOtherOption = -1;

  static void DescribeType(VXTypeBuilder<WeightedChoice>& type);
  void Initialize() override {}
  // Without weights nothing is picked.
  void OnsetDifferentRandom();

 private:
  void Setup();
  bool Remembered(std::int32_t index);
  std::int32_t GetRandom();

  Jy::DynamicArray<float> mTotals;
  float mTotal = 0.0f;
  std::int32_t mEligible = 0;
};

// Copies the limits of a switch into an array ("copy", and at every engine
// reset while "autoCopy" is set). Without either object nothing is copied;
// limits past the array's items are left out.
class SetupArrayFromSwitchForLooter : public VXTargetClass<SetupArrayFromSwitchForLooter, VXTarget> {
 public:
  bool autoCopy = true;
  SwitchBase* limits = nullptr;
  ArrayBase* array = nullptr;

  static void DescribeType(VXTypeBuilder<SetupArrayFromSwitchForLooter>& type);
  void Initialize() override {}
  void Reset() override {
    if (autoCopy) Oncopy();
  }
  void Oncopy();
};
