#pragma once

#include <cstdint>

#include "vornix/VXHotseat.h"
#include "vornix/VXTargetClass.h"
#include "vornix/stock/StateHolder.h"
#include "vornix/stock/StockSupport.h"

// Many trigger inputs into one number: Select_NN emits "Output" NN.
class Collector : public VXTargetClass<Collector, VXTarget> {
 public:
  static constexpr std::int32_t kInputs = 128;
  static inline std::int32_t sOutput = -1;

  static void DescribeType(VXTypeBuilder<Collector>& type);
  void OnSelect(std::int32_t port, const VXVoid&) { Raise(sOutput, static_cast<std::int64_t>(port)); }
};

// One number into many triggers: "select" n fires Value_n, or "Else" when
// the object has no such output within its size.
class DiverterX : public VXTargetClass<DiverterX, VXTarget> {
 public:
  static constexpr std::int32_t kOutputs = 256;
  static inline std::int32_t sValue0 = -1;
  static inline std::int32_t sElse = -1;

  static void DescribeType(VXTypeBuilder<DiverterX>& type);
  void Onselect(const std::int64_t& value);
};

// The case family's base ("Case"): a current case that selects the output an
// input leaves on. Other subsystems derive their own cases from it: an
// "input" slot, numbered slots case1..caseN storing k - 1, and the outputs
// Signal1..SignalN as the first signals, routed through EmitCase.
class CaseBase : public VXTargetClass<CaseBase, VXTarget> {
 public:
  std::int32_t currentCase = 0;
  bool skipHotseat = false;

  static void DescribeType(VXTypeBuilder<CaseBase>& type);
  // Takes a value only within the object's size.
  void Oncase(const std::int64_t& value);
  void Reset() override { currentCase = 0; }
  // Kept out of the per-player states when the case skips them.
  bool IsPropertySerializable(const VXPropertyDesc& property) override {
    return SavedUnlessHotseatSkipped(*this, property, skipHotseat);
  }

 protected:
  // Emits the value on the output of the current case, the first signals
  // being the outputs; a case outside them emits nothing.
  void EmitCase(const void* value, std::int32_t outputs) {
    if (currentCase >= 0 && currentCase < outputs) RaiseSignal(currentCase, value);
  }
};

// A case over value type T with N outputs; the size (from the type name)
// bounds what "case" accepts.
template <class C, class T, std::int32_t N>
class CaseOf : public VXTargetClass<C, CaseBase> {
 public:
  static constexpr std::int32_t kOutputs = N;

  static void DescribeType(VXTypeBuilder<C>& type) {
    type.Name(C::kTypeName).SizeLimit(N);
    if constexpr (!std::is_same_v<T, VXVoid>) type.Sizes(2, 4, 8, 16, 24, 32);
    type.template Slot<&C::Oninput>("input");
    type.template SlotFamily<&C::OnCaseNumber>("case", N, 1);
    type.template SignalFamily<T>("Signal", N, 1);
  }
  void Oninput(const T& value) { this->EmitCase(StockPortValue(value), N); }
  // caseK selects output K whatever the size.
  void OnCaseNumber(std::int32_t port, const VXVoid&) { this->currentCase = port; }
};

class CaseVOID : public CaseOf<CaseVOID, VXVoid, 16> {
 public:
  static constexpr const char* kTypeName = "CaseVOID";
};
class CaseINT : public CaseOf<CaseINT, std::int64_t, 32> {
 public:
  static constexpr const char* kTypeName = "CaseINT";
};
class CaseFLOAT : public CaseOf<CaseFLOAT, float, 32> {
 public:
  static constexpr const char* kTypeName = "CaseFLOAT";
};
class CaseSTRING : public CaseOf<CaseSTRING, VXUcs2, 32> {
 public:
  static constexpr const char* kTypeName = "CaseSTRING";
};

// The state cases' base: the output an input leaves on is the state of a
// value source, read at each input and held to 0..size - 1 (or refused on
// "outOfRange" with the range check). Other subsystems derive their own:
// an "input" slot passing its value to HandleInput, numbered outputs, and
// CallSignalSignals emitting output `index` with the value.
class StateCaseBase : public VXTargetClass<StateCaseBase, VXTarget> {
 public:
  static constexpr std::int32_t kOutputs = 256;
  StateHolder* stateHolder = nullptr;
  bool rangeCheck = false;
  bool onlyWarningInRangeCheck = false;  // kept for the table data; routing ignores it
  static inline std::int32_t sOutOfRange = -1;

  static void DescribeType(VXTypeBuilder<StateCaseBase>& type);
  void Initialize() override {}
  virtual void CallSignalSignals(std::int32_t, const void*) {}

  // Without a state holder the input is dropped.
  template <class T>
  void HandleInput(const T& value) {
    Select(StockPortValue(value));
  }

 private:
  void Select(const void* value);
};

// N outputs, Signal0 .. Signal(N - 1).
template <class C, class T, std::int32_t N = StateCaseBase::kOutputs>
class StateCaseOf : public VXTargetClass<C, StateCaseBase> {
 public:
  static inline std::int32_t sSignal0 = -1;

  static void DescribeType(VXTypeBuilder<C>& type) {
    type.Name(C::kTypeName).SizeLimit(N);
    type.template Slot<&C::Oninput>("input");
    sSignal0 = type.template SignalFamily<T>("Signal", N, 0);
  }
  void Oninput(const T& value) { this->HandleInput(value); }
  void CallSignalSignals(std::int32_t index, const void* value) override {
    if (index >= 0 && index < N) this->RaiseSignal(sSignal0 + index, value);
  }
};

class StateCaseVOID : public StateCaseOf<StateCaseVOID, VXVoid> {
 public:
  static constexpr const char* kTypeName = "StateCaseVOID";
};
class StateCaseINT : public StateCaseOf<StateCaseINT, std::int64_t> {
 public:
  static constexpr const char* kTypeName = "StateCaseINT";
};
class StateCaseFLOAT : public StateCaseOf<StateCaseFLOAT, float> {
 public:
  static constexpr const char* kTypeName = "StateCaseFLOAT";
};
class StateCaseSTRING : public StateCaseOf<StateCaseSTRING, VXUcs2> {
 public:
  static constexpr const char* kTypeName = "StateCaseSTRING";
};
