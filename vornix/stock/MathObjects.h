#pragma once

#include <cstdint>

#include "vornix/VXTargetClass.h"
#include "vornix/stock/Numbers.h"

// The arithmetic boxes: a value arrives on the slot naming the operation, is
// combined with the box's second operand and leaves on "output"; a zero
// divisor or a logarithm out of its domain leaves on its own signal instead.
enum class MathOp : std::uint8_t {
  Add,
  Sub,
  InvSub,
  Mul,
  Div,
  InvDiv,
  Pow,
  InvPow,
  LogConst,
  Mod,
  InvMod,
  Abs
};
enum class MathOutcome : std::uint8_t { Output, DivisionByZero, UnknownOperation };

// v is the slot's value, k the operand. Integers wrap in two's complement
// and never trap; the power goes through single-precision floats, rounded by
// +0.5 and truncation, saturating at 32 bits.
MathOutcome ComputeMath(MathOp op, std::int64_t v, std::int64_t k, std::int64_t& result);
MathOutcome ComputeMath(MathOp op, float v, float k, float& result);
// A float truncated toward zero into 32 bits, saturating; NaN gives the
// lowest value.
std::int32_t SaturateToS32(float value);

// The slots and signals of a math box of value type T (std::int64_t or
// float). C answers ReadOperand(k), false when it has no operand to offer,
// and the call then emits nothing.
template <class C, class T>
class VXMathBox : public VXTargetClass<C, VXTarget> {
 public:
  static inline std::int32_t sOutput = -1;
  static inline std::int32_t sDivisionByZero = -1;
  static inline std::int32_t sUnknownOperation = -1;

  template <MathOp Op>
  void On(const T& v) {
    T k{};
    if (!static_cast<C*>(this)->ReadOperand(k)) return;
    T result{};
    switch (ComputeMath(Op, v, k, result)) {
      case MathOutcome::Output:
        this->Raise(sOutput, result);
        break;
      case MathOutcome::DivisionByZero:
        this->Raise(sDivisionByZero);
        break;
      case MathOutcome::UnknownOperation:
        this->Raise(sUnknownOperation);
        break;
    }
  }

 protected:
  // The constant boxes have the powers (and, for floats, the logarithm and
  // "unknownOperation"); the boxes over a number object have neither.
  static void DescribeOperations(VXTypeBuilder<C>& type, bool powers) {
    constexpr bool kFloat = sizeof(T) == sizeof(float);
    type.template Slot<&C::template On<MathOp::Add>>("add");
    type.template Slot<&C::template On<MathOp::Sub>>("sub");
    type.template Slot<&C::template On<MathOp::InvSub>>("inv_sub");
    type.template Slot<&C::template On<MathOp::Mul>>("mul");
    type.template Slot<&C::template On<MathOp::Div>>("div");
    type.template Slot<&C::template On<MathOp::InvDiv>>("inv_div");
    if (powers) {
      type.template Slot<&C::template On<MathOp::Pow>>("pow");
      if constexpr (kFloat) type.template Slot<&C::template On<MathOp::LogConst>>("log_const");
      type.template Slot<&C::template On<MathOp::InvPow>>("inv_pow");
    }
    type.template Slot<&C::template On<MathOp::Mod>>("mod");
    type.template Slot<&C::template On<MathOp::InvMod>>("inv_mod");
    type.template Slot<&C::template On<MathOp::Abs>>("abs");
    sOutput = type.template Signal<T>("output");
    sDivisionByZero = type.template Signal<VXVoid>("divisionByZero");
    if (kFloat && powers) sUnknownOperation = type.template Signal<VXVoid>("unknownOperation");
  }
};

// The operand is the box's own "const". Until a table sets it, "const" holds
// the unset marker, which tables of engine version 6 and older read as 0.
class BaseMathINT : public VXMathBox<BaseMathINT, std::int64_t> {
 public:
  static constexpr std::int64_t kUnset = INT64_MIN;
  static constexpr std::int32_t kLastZeroingVersion = 6;

  std::int64_t constant = 0;

  static void DescribeType(VXTypeBuilder<BaseMathINT>& type);
  bool ReadOperand(std::int64_t& k) const {
    k = constant;
    return true;
  }
  void Initialize() override;
  // A loaded state never leaves the marker in force.
  bool PostLoad() override;
};

class BaseMathFLOAT : public VXMathBox<BaseMathFLOAT, float> {
 public:
  static constexpr float kUnset = -3.4028235e38f;

  float constant = 0.0f;

  static void DescribeType(VXTypeBuilder<BaseMathFLOAT>& type);
  bool ReadOperand(float& k) const {
    k = constant;
    return true;
  }
  void Initialize() override;
};

// The same boxes under other type names.
class ConstMathINT : public VXTargetClass<ConstMathINT, BaseMathINT> {
 public:
  static void DescribeType(VXTypeBuilder<ConstMathINT>& type) { type.Name("ConstMathINT"); }
};
class ConstMathFLOAT : public VXTargetClass<ConstMathFLOAT, BaseMathFLOAT> {
 public:
  static void DescribeType(VXTypeBuilder<ConstMathFLOAT>& type) { type.Name("ConstMathFLOAT"); }
};

// The operand is the "Number" of a number object, read at each call; with
// no number the call emits nothing. No powers and no logarithm.
class MathINT : public VXMathBox<MathINT, std::int64_t> {
 public:
  IntNumber* number = nullptr;

  static void DescribeType(VXTypeBuilder<MathINT>& type);
  bool ReadOperand(std::int64_t& k) const {
    if (number == nullptr) return false;
    k = number->number;
    return true;
  }
};

class MathFLOAT : public VXMathBox<MathFLOAT, float> {
 public:
  FloatNumber* number = nullptr;

  static void DescribeType(VXTypeBuilder<MathFLOAT>& type);
  bool ReadOperand(float& k) const {
    if (number == nullptr) return false;
    k = number->number;
    return true;
  }
};
