#pragma once

#include <cstdint>
#include <type_traits>

#include "vornix/VXEnumPVP.h"
#include "vornix/stock/StateHolder.h"

// How a counter filter compares its limit with the occurrence count; the
// labels read with the limit on the left.
struct VXExpressionList : VXIndexList {
  static constexpr std::uint32_t kCount = 6;
  static VXStr GetLabel(std::uint32_t index);
};
using VXExpressionPVP = VXEnumPVP<VXExpressionList, std::int32_t>;

// Counts the occurrences of its input and routes each to "true" or "false"
// by the chosen comparison of limit and count; its state is that comparison.
class CounterFilterBase : public VXTargetClass<CounterFilterBase, StateHolder> {
 public:
  enum Expression : std::int32_t { kFirst = 0, kEvery, kAtMost, kBefore, kAfter, kFrom };

  std::int32_t counter = 0;
  std::int32_t expression = kFirst;
  std::int64_t limit = 1;
  std::int32_t initialLimit = 1;  // kept at Initialize, brought back by Reset

  static inline std::int32_t sCount = -1;

  static void DescribeType(VXTypeBuilder<CounterFilterBase>& type);
  void OnresetCounter() { counter = 0; }
  void OnsetLimit(const std::int64_t& value) { limit = value; }
  void Onreset() { Reset(); }
  bool Evaluate() const;
  std::int32_t GetState() override { return Evaluate() ? 1 : 0; }
  float GetStateF() override { return Evaluate() ? 1.0f : 0.0f; }
  void Initialize() override { initialLimit = static_cast<std::int32_t>(limit); }
  void Reset() override {
    counter = 0;
    limit = initialLimit;
  }

 protected:
  // Counts one occurrence and answers whether it passes.
  bool Count();
};

// The typed members: "input" passes its value on to "true" or "false".
template <class C, class T>
class VXCounterFilter : public VXTargetClass<C, CounterFilterBase> {
 public:
  static inline std::int32_t sTrue = -1;
  static inline std::int32_t sFalse = -1;

  void Oninput(const T& value) {
    const std::int32_t out = this->Count() ? sTrue : sFalse;
    if constexpr (std::is_same_v<T, VXVoid>) {
      this->Raise(out);  // the zeros every port without a value passes
    } else {
      this->Raise(out, value);
    }
  }

 protected:
  static void Describe(VXTypeBuilder<C>& type, const char* typeName) {
    type.Name(typeName);
    type.template Slot<&C::Oninput>("input");
    sTrue = type.template Signal<T>("true");
    sFalse = type.template Signal<T>("false");
  }
};

class CounterFilterVOID : public VXCounterFilter<CounterFilterVOID, VXVoid> {
 public:
  static void DescribeType(VXTypeBuilder<CounterFilterVOID>& type) { Describe(type, "CounterFilterVOID"); }
};
class CounterFilterBOOL : public VXCounterFilter<CounterFilterBOOL, bool> {
 public:
  static void DescribeType(VXTypeBuilder<CounterFilterBOOL>& type) { Describe(type, "CounterFilterBOOL"); }
};
class CounterFilterINT : public VXCounterFilter<CounterFilterINT, std::int64_t> {
 public:
  static void DescribeType(VXTypeBuilder<CounterFilterINT>& type) { Describe(type, "CounterFilterINT"); }
};
class CounterFilterFLOAT : public VXCounterFilter<CounterFilterFLOAT, float> {
 public:
  static void DescribeType(VXTypeBuilder<CounterFilterFLOAT>& type) { Describe(type, "CounterFilterFLOAT"); }
};
class CounterFilterSTRING : public VXCounterFilter<CounterFilterSTRING, VXUcs2> {
 public:
  static void DescribeType(VXTypeBuilder<CounterFilterSTRING>& type) {
    Describe(type, "CounterFilterSTRING");
  }
};
