/*
 * Forwards "set", arithmetic and test slots to a number object that another object owns, and
 * raises signals with the number's resulting value. Every arithmetic slot computes a new value
 * from the current one and passes it through Onset, so each path reports the same way. Describe
 * registers the property, slots and signals and stores the signal ids in static fields. Each
 * concrete class gets its own copy of those fields, and they stay -1 until Describe runs. The Int
 * and Float classes differ only in the number type, the value type and the provider for the
 * "Number" property.
 */
#pragma once

#include <cstdint>

#include "vornix/VXTargetClass.h"
#include "vornix/stock/Numbers.h"

// Drives a number that lives elsewhere in the table: arithmetic goes through
// the number's own (virtual) set, so a ranged number clamps, and the
// interface reports after the number has. With no number the slots do
// nothing.
template <class C, class N, class T>
class VXVariableInterface : public VXTargetClass<C, VXTarget> {
 public:
  // Assigned through the "Number" property registered in Describe; every slot checks it for null
  // before use.
  N* number = nullptr;

  static inline std::int32_t sChanged = -1;
  static inline std::int32_t sSetted = -1;
  static inline std::int32_t sEquals = -1;
  static inline std::int32_t sNumberAboveN = -1;
  static inline std::int32_t sNAboveNumber = -1;
  static inline std::int32_t sNumber = -1;

  void Onset(const T& x) {
    if (number == nullptr) return;
    // Taken before the set so "changed" compares with the old value. A ranged number may store
    // something other than x, and both signals carry the stored value.
    const T previous = number->number;
    number->Onset(x);
    this->Raise(sSetted, number->number);
    if (number->number != previous) this->Raise(sChanged, number->number);
  }
  void Ontest(const T& n) {
    if (number == nullptr) return;
    const T value = number->number;
    // Signal names put the larger side first. For example, a stored 3 tested with 5 raises
    // "N_above_Number".
    if (value < n) {
      this->Raise(sNAboveNumber);
    } else if (value > n) {
      this->Raise(sNumberAboveN);
    } else {
      this->Raise(sEquals);
    }
  }
  void Onadd(const T& n) { Forward(&StockMath::Add, n); }
  void Onsub(const T& n) { Forward(&StockMath::Sub, n); }
  void Onmul(const T& n) { Forward(&StockMath::Mul, n); }
  void Ondiv(const T& n) {
    // A zero divisor is ignored entirely and raises no signal. For floats, -0.0 also compares
    // equal to zero and is skipped.
    if (n != T(0)) Forward(&StockMath::Div, n);
  }
  // Going through Forward, the step is clamped and reported exactly like "set".
  void SlotHandlerinc1() { Forward(&StockMath::Add, T(1)); }
  void SlotHandlerdec1() { Forward(&StockMath::Sub, T(1)); }
  void SlotHandlerget() {
    if (number != nullptr) this->Raise(sNumber, number->number);
  }

  void Initialize() override {}

 protected:
  template <class P>
  static void Describe(VXTypeBuilder<C>& type, const char* typeName, P* numberProvider) {
    type.Name(typeName);
    type.template Property<&C::number>("Number", numberProvider, 0);
    type.template Slot<&C::Onset>("set");
    type.template Slot<&C::Ontest>("test");
    type.template Slot<&C::Onadd>("add");
    type.template Slot<&C::Onsub>("sub");
    type.template Slot<&C::Onmul>("mul");
    type.template Slot<&C::Ondiv>("div");
    type.template Slot<&C::SlotHandlerinc1>("inc1");
    type.template Slot<&C::SlotHandlerdec1>("dec1");
    type.template Slot<&C::SlotHandlerget>("get");
    // Signals are registered after the slots, and their ids are kept for Raise.
    sChanged = type.template Signal<T>("changed");
    sSetted = type.template Signal<T>("setted");
    sEquals = type.template Signal<VXVoid>("equals");
    sNumberAboveN = type.template Signal<VXVoid>("Number_above_N");
    sNAboveNumber = type.template Signal<VXVoid>("N_above_Number");
    sNumber = type.template Signal<T>("number");
  }

 private:
  // Reads the current value, applies the operation and routes the result through Onset, so
  // arithmetic gets the number's clamping and the "setted"/"changed" signals.
  void Forward(T (*operation)(T, T), const T& n) {
    if (number != nullptr) Onset(operation(number->number, n));
  }
};

// Binds IntNumber with 64-bit values; the float class below does the same with FloatNumber and
// float.
class VariableInterfaceInt : public VXVariableInterface<VariableInterfaceInt, IntNumber, std::int64_t> {
 public:
  static void DescribeType(VXTypeBuilder<VariableInterfaceInt>& type) {
    Describe(type, "VariableInterfaceInt", VX_PROVIDER(VXObjectPVPIntNumber, nullptr));
  }
};
class VariableInterfaceFloat : public VXVariableInterface<VariableInterfaceFloat, FloatNumber, float> {
 public:
  static void DescribeType(VXTypeBuilder<VariableInterfaceFloat>& type) {
    Describe(type, "VariableInterfaceFloat", VX_PROVIDER(VXObjectPVPFloatNumber, nullptr));
  }
};
// The integer interface under a second type name.
class VariableInterface : public VXTargetClass<VariableInterface, VariableInterfaceInt> {
 public:
  static void DescribeType(VXTypeBuilder<VariableInterface>& type) { type.Name("VariableInterface"); }
};
