#pragma once

#include <cstdint>
#include <limits>
#include <type_traits>

#include "vornix/VXTargetClass.h"
#include "vornix/stock/NumberMath.h"
#include "vornix/stock/StateHolder.h"

// Compares the state of a value source with a limit of its own on "test":
// "under" or "over" when they differ, then "equals" or "notEquals" against
// the limit read again (a slot on the first signal may move it). L is the
// limit's type (the state is read as a whole number or a float), S the
// signals' value type (VXVoid for none). With no source "test" does nothing.
template <class C, class L, class S>
class VXVariableTester : public VXTargetClass<C, VXTarget> {
 public:
  // The default of "limit": a limit never set.
  static constexpr L kUnset = std::numeric_limits<L>::lowest();
  // Up to this engine version a limit never set counts as 0.
  static constexpr std::int32_t kZeroLimitVersion = 8;

  StateHolder* number = nullptr;
  L limit = kUnset;
  L initialLimit = kUnset;

  static inline std::int32_t sUnder = -1;
  static inline std::int32_t sOver = -1;
  static inline std::int32_t sEquals = -1;
  static inline std::int32_t sNotEquals = -1;

  void OnsetLimit(const L& value) { limit = value; }
  void SlotHandlertest() { Ontest(); }
  void Ontest() {
    if (number == nullptr) return;
    L state;
    if constexpr (std::is_same_v<L, float>) {
      state = number->GetStateF();
    } else {
      state = number->GetState();
    }
    S value{};
    if constexpr (std::is_same_v<S, std::int64_t>) {
      if constexpr (std::is_same_v<L, float>) {
        value = StockMath::TruncateToS64(state);
      } else {
        value = state;
      }
    }
    if (limit > state) {
      Emit(sUnder, value);
    } else if (limit < state) {
      Emit(sOver, value);
    }
    Emit(limit == state ? sEquals : sNotEquals, value);
  }

  void Initialize() override {
    RepairLimit();
    initialLimit = limit;
  }
  bool PostLoad() override {
    RepairLimit();
    return VXTarget::PostLoad();
  }
  void Reset() override { limit = initialLimit; }

 protected:
  template <class P>
  static void Describe(VXTypeBuilder<C>& type, const char* typeName, P* limitProvider) {
    type.Name(typeName);
    type.template Property<&C::number>("Number", VX_PROVIDER(VXObjectPVPStateHolder, nullptr));
    type.template Property<&C::limit>("limit", limitProvider);
    type.template Slot<&C::OnsetLimit>("setLimit");
    type.template Slot<&C::SlotHandlertest>("test");
    sUnder = type.template Signal<S>("under");
    sOver = type.template Signal<S>("over");
    sEquals = type.template Signal<S>("equals");
    sNotEquals = type.template Signal<S>("notEquals");
  }

 private:
  void RepairLimit() {
    if (limit == kUnset && this->GetEngine()->GetEngineVersion() <= kZeroLimitVersion) limit = L(0);
  }
  void Emit(std::int32_t signal, const S& value) {
    if constexpr (std::is_same_v<S, VXVoid>) {
      this->Raise(signal);
    } else {
      this->Raise(signal, value);
    }
  }
};

class VariableTesterINT_INT : public VXVariableTester<VariableTesterINT_INT, std::int64_t, std::int64_t> {
 public:
  static void DescribeType(VXTypeBuilder<VariableTesterINT_INT>& type) {
    Describe(type, "VariableTesterINT_INT", VX_PROVIDER(VXInt64PVP, kUnset));
  }
};
class VariableTesterINT_VOID : public VXVariableTester<VariableTesterINT_VOID, std::int64_t, VXVoid> {
 public:
  static void DescribeType(VXTypeBuilder<VariableTesterINT_VOID>& type) {
    Describe(type, "VariableTesterINT_VOID", VX_PROVIDER(VXInt64PVP, kUnset));
  }
};
class VariableTesterFLOAT_INT : public VXVariableTester<VariableTesterFLOAT_INT, float, std::int64_t> {
 public:
  static void DescribeType(VXTypeBuilder<VariableTesterFLOAT_INT>& type) {
    Describe(type, "VariableTesterFLOAT_INT", VX_PROVIDER(VXFloatPVP, kUnset));
  }
};
class VariableTesterFLOAT_VOID : public VXVariableTester<VariableTesterFLOAT_VOID, float, VXVoid> {
 public:
  static void DescribeType(VXTypeBuilder<VariableTesterFLOAT_VOID>& type) {
    Describe(type, "VariableTesterFLOAT_VOID", VX_PROVIDER(VXFloatPVP, kUnset));
  }
};
