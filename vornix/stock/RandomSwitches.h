#pragma once

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "vornix/VXTargetClass.h"
#include "vornix/stock/StockSupport.h"

// Routes each input to one of its connected outputs at random, every
// connected output once per cycle ("Cases" holds those not yet used), and
// avoids the last "minDistance" picks ("LastCases") across the start of a
// new cycle. Draws come from the engine's generator, so a fixed seed
// repeats the choices.
//
// Other subsystems derive their own switches: an "input" slot calling
// HandleInput with a pointer to its value (or null), numbered output
// signals from index 0, and CallSignal emitting output i.
class CircularRandomSwitchBase : public VXTargetClass<CircularRandomSwitchBase, VXTarget> {
 public:
  static constexpr std::int32_t kOutputs = 32;

  Jy::DynamicArray<std::int64_t> pool;
  Jy::DynamicArray<std::int64_t> lastPicks;
  std::int64_t minDistance = 0;

  static void DescribeType(VXTypeBuilder<CircularRandomSwitchBase>& type);

  // Lists the connected outputs below the size, then refills the pool.
  void Initialize() override;
  // Refills the pool with every connected output; the last picks stay.
  void Reset() override;
  // Emits output `output` with the value (zeros for none).
  virtual void CallSignal(std::int32_t output, const void* value) {
    RaiseSignal(output, value != nullptr ? value : ZeroValue());
  }
  void HandleInput(const void* value);

 private:
  bool IsLastPick(std::int64_t output) const;
  // A position of the pool to draw: one whose entry is not among the last
  // picks, unless every entry is (then any).
  std::int32_t DrawPosition();

  Jy::DynamicArray<std::int64_t> mConnected;
};

template <class C, class T>
class CircularRandomSwitchOf : public VXTargetClass<C, CircularRandomSwitchBase> {
 public:
  static inline std::int32_t sSignal1 = -1;

  static void DescribeType(VXTypeBuilder<C>& type) {
    type.Name(C::kTypeName).Sizes(2, 4, 8, 12, 16, 32).SizeLimit(CircularRandomSwitchBase::kOutputs);
    type.template Slot<&C::Oninput>("input");
    sSignal1 = type.template SignalFamily<T>("Signal", CircularRandomSwitchBase::kOutputs, 1);
  }
  void Oninput(const T& value) {
    if constexpr (std::is_same_v<T, VXVoid>) {
      this->HandleInput(nullptr);
    } else {
      this->HandleInput(&value);
    }
  }
};

class CircularRandomSwitchVOID : public CircularRandomSwitchOf<CircularRandomSwitchVOID, VXVoid> {
 public:
  static constexpr const char* kTypeName = "CircularRandomSwitchVOID";
};
// The chosen output carries the input.
class CircularRandomSwitchINT : public CircularRandomSwitchOf<CircularRandomSwitchINT, std::int64_t> {
 public:
  static constexpr const char* kTypeName = "CircularRandomSwitchINT";
};
