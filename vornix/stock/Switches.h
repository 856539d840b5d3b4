#pragma once

#include <cstdint>
#include <limits>

#include "vornix/VXTargetClass.h"
#include "vornix/stock/StateHolder.h"
#include "vornix/stock/StockSupport.h"

// The default of a float threshold: never set.
inline constexpr float kUnsetThreshold = std::numeric_limits<float>::lowest();

// --- switches ----------------------------------------------------------------------

// A position ("Value") routing each input to the highest-numbered output
// whose threshold it has reached; nothing fires below every threshold. A
// reset returns the position to where it stood at initialisation.
class SwitchBase : public VXTargetClass<SwitchBase, VXTarget> {
 public:
  static constexpr std::int32_t kOutputs = 32;
  // Thresholds below half the lowest float count as unset.
  static constexpr float kSetBound = std::numeric_limits<float>::lowest() / 2.0f;
  float position = 0.0f;

  static void DescribeType(VXTypeBuilder<SwitchBase>& type);
  void OnsetValue(const float& value) { position = value; }
  void OnintSetValue(const std::int64_t& value) { position = static_cast<float>(value); }
  void Initialize() override { mStartPosition = position; }
  void Reset() override { position = mStartPosition; }

  // Emits output index + 1 (the outputs are the first signals).
  virtual void CallSignal(std::int32_t index, const void* value) { RaiseSignal(index, value); }
  // Threshold index + 1; a switch without thresholds has none set.
  virtual float GetLimit(std::uint32_t) { return kUnsetThreshold; }
  void HandleInput(const void* value);

 private:
  float mStartPosition = 0.0f;
};

template <class C, class T>
class SwitchOf : public VXTargetClass<C, SwitchBase> {
 public:
  float limits[SwitchBase::kOutputs] = {};

  static void DescribeType(VXTypeBuilder<C>& type) {
    type.Name(C::kTypeName);
    type.template PropertyFamily<&C::limits>("limit_", 1, VX_PROVIDER(VXFloatPVP, kUnsetThreshold), 0);
    type.template Slot<&C::Oninput>("input");
    type.template SignalFamily<T>("Signal", SwitchBase::kOutputs, 1);
  }
  void Oninput(const T& value) { this->HandleInput(StockPortValue(value)); }
  float GetLimit(std::uint32_t index) override {
    return index < SwitchBase::kOutputs ? limits[index] : kUnsetThreshold;
  }
};

class SwitchVOID : public SwitchOf<SwitchVOID, VXVoid> {
 public:
  static constexpr const char* kTypeName = "SwitchVOID";
};
class SwitchINT : public SwitchOf<SwitchINT, std::int64_t> {
 public:
  static constexpr const char* kTypeName = "SwitchINT";
};
class SwitchFLOAT : public SwitchOf<SwitchFLOAT, float> {
 public:
  static constexpr const char* kTypeName = "SwitchFLOAT";
};
class SwitchSTRING : public SwitchOf<SwitchSTRING, VXUcs2> {
 public:
  static constexpr const char* kTypeName = "SwitchSTRING";
};
// The typed switches under their second names.
class SwitchInt : public VXTargetClass<SwitchInt, SwitchINT> {
 public:
  static void DescribeType(VXTypeBuilder<SwitchInt>& type) { type.Name("SwitchInt"); }
};
class SwitchFloat : public VXTargetClass<SwitchFloat, SwitchFLOAT> {
 public:
  static void DescribeType(VXTypeBuilder<SwitchFloat>& type) { type.Name("SwitchFloat").BaseType(true); }
};
class SwitchString : public VXTargetClass<SwitchString, SwitchSTRING> {
 public:
  static void DescribeType(VXTypeBuilder<SwitchString>& type) { type.Name("SwitchString").BaseType(true); }
};

// --- const switches and diverters ----------------------------------------------------

// Classifies each input against fixed thresholds, scanning from the top
// port: a switch fires the first threshold the input reaches, a diverter
// the first it equals; "Else" when none does. The numbered outputs carry no
// value, "Else" the input (Else = VXVoid: nothing).
template <class C, class Threshold, class Else, bool kEquals>
class ConstRouter : public VXTargetClass<C, VXTarget> {
 public:
  static constexpr std::int32_t kOutputs = 32;
  static constexpr Threshold kUnset = std::numeric_limits<Threshold>::lowest();
  Threshold limits[kOutputs] = {};
  static inline std::int32_t sElse = -1;
  static inline std::int32_t sSignal1 = -1;

  void Oninput(const Threshold& input) {
    for (std::int32_t k = this->GetSize(); k >= 1; --k) {
      const Threshold limit = limits[k - 1];
      if (limit > kUnset && (kEquals ? input == limit : input >= limit)) {
        this->Raise(sSignal1 + k - 1);
        return;
      }
    }
    if constexpr (std::is_same_v<Else, VXVoid>) {
      this->Raise(sElse);
    } else {
      this->Raise(sElse, input);
    }
  }
  void Initialize() override {}

 protected:
  template <class P>
  static void Describe(VXTypeBuilder<C>& type, const char* typeName, P* provider, std::uint32_t lastVersion) {
    type.Name(typeName).SizeLimit(kOutputs);
    type.template PropertyFamily<&C::limits>("limit_", 1, provider, VXPropertyDesc::kSaved, 0, lastVersion);
    type.template Slot<&C::Oninput>("input");
    sElse = type.template Signal<Else>("Else");
    sSignal1 = type.template SignalFamily<VXVoid>("Signal", kOutputs, 1);
  }
};

class ConstSwitchINT : public ConstRouter<ConstSwitchINT, std::int64_t, std::int64_t, false> {
 public:
  static void DescribeType(VXTypeBuilder<ConstSwitchINT>& type);
};
class ConstSwitchFLOAT : public ConstRouter<ConstSwitchFLOAT, float, float, false> {
 public:
  static void DescribeType(VXTypeBuilder<ConstSwitchFLOAT>& type);
};
class ConstDiverterVOID : public ConstRouter<ConstDiverterVOID, std::int64_t, VXVoid, true> {
 public:
  static void DescribeType(VXTypeBuilder<ConstDiverterVOID>& type);
};
class ConstDiverterINT : public ConstRouter<ConstDiverterINT, std::int64_t, std::int64_t, true> {
 public:
  static void DescribeType(VXTypeBuilder<ConstDiverterINT>& type);
};

// --- state diverters and state switches --------------------------------------------

// Routes each input by a value source's state: to the highest-numbered
// output whose threshold equals it, else "Else". Other subsystems derive
// their own diverters: an "input" slot passing a pointer to its value to
// HandleInput, "Else" and Signal1..Signal32 emitted by the two overrides.
class StateDiverterBase : public VXTargetClass<StateDiverterBase, VXTarget> {
 public:
  static constexpr std::int32_t kOutputs = 32;
  // Tables of engine version 7 and before count thresholds up to this as unset.
  static constexpr float kOldUnsetBound = -0.000001f;
  StateHolder* stateHolder = nullptr;
  float limits[kOutputs] = {};

  static void DescribeType(VXTypeBuilder<StateDiverterBase>& type);
  void Initialize() override {}
  virtual void CallSignalSignals(std::int32_t, const void*) {}
  virtual void CallElseSignal(const void*) {}
  // Without a state holder the input is dropped.
  void HandleInput(const void* value);
};

// Routes each input by a value source's state: to the highest-numbered
// output whose threshold the state has reached, else "Else". Derived the
// same way as the state diverter, with 16 outputs.
class StateSwitchBase : public VXTargetClass<StateSwitchBase, VXTarget> {
 public:
  static constexpr std::int32_t kOutputs = 16;
  StateHolder* stateHolder = nullptr;
  float limits[kOutputs] = {};

  static void DescribeType(VXTypeBuilder<StateSwitchBase>& type);
  void Initialize() override {}
  virtual void CallSignal(std::int32_t, const void*) {}
  virtual void CallElse(const void*) {}
  // Without a state holder the input is dropped.
  void HandleInput(const void* value);
};

// The typed members: "input", "Else" and the numbered outputs of type T.
template <class C, class Base, class T>
class StateRouterOf : public VXTargetClass<C, Base> {
 public:
  static inline std::int32_t sElse = -1;
  static inline std::int32_t sSignal1 = -1;

  static void DescribeType(VXTypeBuilder<C>& type) {
    type.Name(C::kTypeName);
    type.template Slot<&C::Oninput>("input");
    sElse = type.template Signal<T>("Else");
    sSignal1 = type.template SignalFamily<T>("Signal", Base::kOutputs, 1);
  }
  void Oninput(const T& value) { this->HandleInput(StockPortValue(value)); }

 protected:
  void EmitOutput(std::int32_t index, const void* value) {
    if (index >= 0 && index < Base::kOutputs) this->RaiseSignal(sSignal1 + index, value);
  }
  void EmitElse(const void* value) { this->RaiseSignal(sElse, value); }
};

template <class C, class T>
class StateDiverterOf : public StateRouterOf<C, StateDiverterBase, T> {
 public:
  void CallSignalSignals(std::int32_t index, const void* value) override { this->EmitOutput(index, value); }
  void CallElseSignal(const void* value) override { this->EmitElse(value); }
};
template <class C, class T>
class StateSwitchOf : public StateRouterOf<C, StateSwitchBase, T> {
 public:
  void CallSignal(std::int32_t index, const void* value) override { this->EmitOutput(index, value); }
  void CallElse(const void* value) override { this->EmitElse(value); }
};

class StateDiverterVOID : public StateDiverterOf<StateDiverterVOID, VXVoid> {
 public:
  static constexpr const char* kTypeName = "StateDiverterVOID";
};
class StateDiverterINT : public StateDiverterOf<StateDiverterINT, std::int64_t> {
 public:
  static constexpr const char* kTypeName = "StateDiverterINT";
};
class StateDiverterFLOAT : public StateDiverterOf<StateDiverterFLOAT, float> {
 public:
  static constexpr const char* kTypeName = "StateDiverterFLOAT";
};
class StateDiverterSTRING : public StateDiverterOf<StateDiverterSTRING, VXUcs2> {
 public:
  static constexpr const char* kTypeName = "StateDiverterSTRING";
};
class StateDiverterInt : public VXTargetClass<StateDiverterInt, StateDiverterINT> {
 public:
  static void DescribeType(VXTypeBuilder<StateDiverterInt>& type) { type.Name("StateDiverterInt"); }
};

class StateSwitchVOID : public StateSwitchOf<StateSwitchVOID, VXVoid> {
 public:
  static constexpr const char* kTypeName = "StateSwitchVOID";
};
class StateSwitchINT : public StateSwitchOf<StateSwitchINT, std::int64_t> {
 public:
  static constexpr const char* kTypeName = "StateSwitchINT";
};
class StateSwitchFLOAT : public StateSwitchOf<StateSwitchFLOAT, float> {
 public:
  static constexpr const char* kTypeName = "StateSwitchFLOAT";
};
class StateSwitchSTRING : public StateSwitchOf<StateSwitchSTRING, VXUcs2> {
 public:
  static constexpr const char* kTypeName = "StateSwitchSTRING";
};
class StateSwitchInt : public VXTargetClass<StateSwitchInt, StateSwitchINT> {
 public:
  static void DescribeType(VXTypeBuilder<StateSwitchInt>& type) { type.Name("StateSwitchInt"); }
};
