#pragma once

#include <bit>
#include <cstdint>
#include <limits>

#include "vornix/VXHotseat.h"
#include "vornix/VXObjectPVP.h"
#include "vornix/VXTargetClass.h"
#include "vornix/VXUtil.h"
#include "vornix/stock/NumberMath.h"
#include "vornix/stock/StateHolder.h"

// The script's variables: one number (T is a 64-bit integer or a float)
// changed through arithmetic slots, compared with an argument, every change
// reported. Every slot that changes the number goes through the virtual
// Onset, so a subclass (the ranged numbers) governs them all. "setted",
// "changed" and "number" hand over the stored number itself: a receiver sees
// it as it stands when the receiver runs.
template <class C, class Base, class T>
class VXNumber : public VXTargetClass<C, Base> {
 public:
  // The default of "Number": a number holding it has never been given a
  // value, so its first set reports no "old".
  static constexpr T kUnset = std::numeric_limits<T>::lowest();
  // From this engine version "test" compares copies taken when it starts.
  static constexpr std::int32_t kTestCopiesVersion = 14;

  T number = kUnset;
  bool skipHotseat = false;
  T initialNumber = kUnset;

  static inline std::int32_t sEquals = -1;
  static inline std::int32_t sNotEquals = -1;
  static inline std::int32_t sSetted = -1;
  static inline std::int32_t sOld = -1;
  static inline std::int32_t sChanged = -1;
  static inline std::int32_t sNumber = -1;
  static inline std::int32_t sNumberAboveN = -1;
  static inline std::int32_t sNAboveNumber = -1;
  static inline std::int32_t sMax = -1;
  static inline std::int32_t sMin = -1;

  // A plain store, as other subsystems write "Number": no signal, no check.
  void SetNumber(const T& value) { number = value; }

  virtual void Onset(const T& x) { Store(x); }
  void Ontest(const T& n) {
    if (this->GetEngine()->GetEngineVersion() >= kTestCopiesVersion) {
      const T argument = n;
      const T value = number;
      Compare(argument, value);
    } else {
      // Older tables see what slots on the earlier signals did.
      Compare(n, number);
    }
  }
  void Onadd(const T& n) { Onset(StockMath::Add(number, n)); }
  void Onsub(const T& n) { Onset(StockMath::Sub(number, n)); }
  void Onmul(const T& n) { Onset(StockMath::Mul(number, n)); }
  void Onpow(const T& n) { Onset(StockMath::Pow(number, n)); }
  void Ondiv(const T& n) {
    if (n != T(0)) Onset(StockMath::Div(number, n));
  }
  void Onmod(const T& n) {
    if (n != T(0)) Onset(StockMath::Mod(number, n));
  }
  void SlotHandlerinc1() { Onset(StockMath::Add(number, T(1))); }
  void SlotHandlerdec1() { Onset(StockMath::Sub(number, T(1))); }
  void SlotHandlerget() { this->Raise(sNumber, number); }

  void PostInitialize() override { initialNumber = number; }
  void Reset() override { number = initialNumber; }
  bool IsPropertySerializable(const VXPropertyDesc& property) override {
    return SavedUnlessHotseatSkipped(*this, property, skipHotseat);
  }

 protected:
  // The number's own set, unclamped.
  void Store(const T& x) {
    const T previous = number;
    const T value = x;  // x may be the stored number itself
    number = value;
    if (previous != kUnset && value != previous) this->Raise(sOld, previous);
    this->Raise(sSetted, number);
    if (number != previous) this->Raise(sChanged, number);
  }

  template <class P>
  static void Describe(VXTypeBuilder<C>& type, const char* typeName, P* numberProvider) {
    type.Name(typeName);
    type.template Property<&C::number>("Number", numberProvider);
    type.template Property<&C::skipHotseat>("skipHotseat", VX_PROVIDER(VXBoolPVP, false));
    type.template Slot<&C::Onset>("set");
    type.template Slot<&C::Ontest>("test");
    type.template Slot<&C::Onadd>("add");
    type.template Slot<&C::Onsub>("sub");
    type.template Slot<&C::Onmul>("mul");
    type.template Slot<&C::Onpow>("pow");
    type.template Slot<&C::Ondiv>("div");
    type.template Slot<&C::Onmod>("mod");
    type.template Slot<&C::SlotHandlerinc1>("inc1");
    type.template Slot<&C::SlotHandlerdec1>("dec1");
    type.template Slot<&C::SlotHandlerget>("get");
    sEquals = type.template Signal<VXVoid>("equals");
    sNotEquals = type.template Signal<VXVoid>("notEquals");
    sSetted = type.template Signal<T>("setted");
    sOld = type.template Signal<T>("old");
    sChanged = type.template Signal<T>("changed");
    sNumber = type.template Signal<T>("number");
    sNumberAboveN = type.template Signal<VXVoid>("Number_above_N");
    sNAboveNumber = type.template Signal<VXVoid>("N_above_Number");
    sMax = type.template Signal<T>("max");
    sMin = type.template Signal<T>("min");
  }

 private:
  // The four steps of "test" over n and v, read at each step. With a NaN on
  // either side nothing orders them, and "max" and "min" carry v.
  void Compare(const T& n, const T& v) {
    if (n == v) {
      this->Raise(sEquals);
    } else {
      this->Raise(sNotEquals);
    }
    if (n < v) {
      this->Raise(sNumberAboveN);
    } else if (n > v) {
      this->Raise(sNAboveNumber);
    }
    this->Raise(sMax, n > v ? n : v);
    this->Raise(sMin, n < v ? n : v);
  }
};

class IntNumber : public VXNumber<IntNumber, NumberBaseINT, std::int64_t> {
 public:
  static void DescribeType(VXTypeBuilder<IntNumber>& type);
  // The low 32 bits.
  std::int32_t GetState() override { return static_cast<std::int32_t>(static_cast<std::uint32_t>(number)); }
  float GetStateF() override { return static_cast<float>(number); }
};

class FloatNumber : public VXNumber<FloatNumber, NumberBaseFLOAT, float> {
 public:
  static void DescribeType(VXTypeBuilder<FloatNumber>& type);
  // Rounded half away from zero, then the low 32 bits.
  std::int32_t GetState() override {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(Round(number))));
  }
  float GetStateF() override { return number; }
};

// The providers of properties that refer to a number object.
class VXObjectPVPIntNumber : public VXObjectPVP<IntNumber> {
 public:
  VXStr GetSignature() override { return VXStr::Ref("IntNumber"); }
  VXStr GetDefinition(std::int32_t) override { return VXStr::Ref("ObjectSelector(IntNumber,True)"); }
};
class VXObjectPVPFloatNumber : public VXObjectPVP<FloatNumber> {
 public:
  VXStr GetSignature() override { return VXStr::Ref("FloatNumber"); }
  VXStr GetDefinition(std::int32_t) override { return VXStr::Ref("ObjectSelector(FloatNumber,True)"); }
};

// A number kept inside Min ... Max: a set beyond a bound stores the bound
// and reports "overflow" or "underflow"; the bounds move without crossing
// and the number can take a random value of the range from the engine's
// generator.
template <class C, class Base, class T>
class VXRangedNumber : public VXTargetClass<C, Base> {
 public:
  // Draws of "setDifferentRandom" that may all meet the number before it
  // gives up: a range too narrow for the float arithmetic to leave the value.
  static constexpr std::int32_t kMaxDifferentDraws = 4096;

  T min = 0;
  T max = 0;
  T initialMin = 0;
  T initialMax = 0;

  static inline std::int32_t sOverflow = -1;
  static inline std::int32_t sUnderflow = -1;

  void Onset(const T& x) override {
    const T value = x;
    if (value > max) {
      if (this->number != max) this->Store(max);
      this->Raise(sOverflow);
    } else if (value < min) {
      if (this->number != min) this->Store(min);
      this->Raise(sUnderflow);
    } else {
      this->Store(value);
    }
  }
  void OnsetMinValue(const T& v) {
    const T value = v;
    min = value;
    if (value > max) OnsetMaxValue(value);
    if (this->number < min) this->Onset(this->number);
  }
  void OnsetMaxValue(const T& v) {
    const T value = v;
    max = value;
    if (value < min) OnsetMinValue(value);
    if (this->number > max) this->Onset(this->number);
  }
  void SlotHandlersetMin() { this->Onset(min); }
  void SlotHandlersetMax() { this->Onset(max); }
  void SlotHandlersetRandom() { this->Onset(Draw()); }
  void SlotHandlersetDifferentRandom() {
    if (min == max) return;
    for (std::int32_t i = 0; i < kMaxDifferentDraws; ++i) {
      const T r = Draw();
      if (r != this->number) {
        this->Onset(r);
        return;
      }
    }
  }

  void Initialize() override;
  void Reset() override {
    min = initialMin;
    max = initialMax;
    Base::Reset();
  }

 protected:
  static void DescribeRange(VXTypeBuilder<C>& type, const char* typeName,
                            VXPropertyValueProviderBase* minimum, VXPropertyValueProviderBase* maximum) {
    type.Name(typeName);
    type.template Property<&C::min>("Min", minimum);
    type.template Property<&C::max>("Max", maximum);
    type.template Slot<&C::OnsetMinValue>("setMinValue");
    type.template Slot<&C::OnsetMaxValue>("setMaxValue");
    type.template Slot<&C::SlotHandlersetMin>("setMin");
    type.template Slot<&C::SlotHandlersetMax>("setMax");
    type.template Slot<&C::SlotHandlersetRandom>("setRandom");
    type.template Slot<&C::SlotHandlersetDifferentRandom>("setDifferentRandom");
    sOverflow = type.template Signal<VXVoid>("overflow");
    sUnderflow = type.template Signal<VXVoid>("underflow");
  }

 private:
  // A value of the range: integers uniform over Min ... Max (both bounds,
  // in unsigned arithmetic); floats Min + (Max - Min) * f with f the top 23
  // bits of one draw as a fraction of 1.
  T Draw() {
    Jy::GoodRandom& random = this->GetEngine()->GetRandom();
    if constexpr (std::is_same_v<T, float>) {
      const float fraction = std::bit_cast<float>(0x3F800000u | (random.getU32() >> 9)) - 1.0f;
      return min + (max - min) * fraction;
    } else {
      const auto low = static_cast<std::uint64_t>(min);
      return static_cast<T>(low + random.getU64(static_cast<std::uint64_t>(max) - low));
    }
  }
};

class IntRangedNumber : public VXRangedNumber<IntRangedNumber, IntNumber, std::int64_t> {
 public:
  static void DescribeType(VXTypeBuilder<IntRangedNumber>& type);
};

class FloatRangedNumber : public VXRangedNumber<FloatRangedNumber, FloatNumber, float> {
 public:
  static void DescribeType(VXTypeBuilder<FloatRangedNumber>& type);
};
