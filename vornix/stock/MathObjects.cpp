/*
 * Implements the arithmetic behind the math objects. Two ComputeMath overloads, one for 64-bit
 * integers and one for floats, apply one MathOp to the value v and the operand k, write the result
 * through the reference and report Output, DivisionByZero or UnknownOperation. Integer sums,
 * differences, products, quotients and remainders go through StockMath, while integer powers go
 * through float pow saturated to the 32-bit range. The type descriptions give the Base variants a
 * "const" operand that starts unset, and the plain variants a "number" object reference.
 */
#include "vornix/stock/MathObjects.h"

#include <cmath>

#include "vornix/VXEngine.h"
#include "vornix/stock/NumberMath.h"
#include "vornix/stock/VariableInterfaces.h"

namespace {

std::int64_t IntPower(std::int64_t base, std::int64_t exponent) {
  // The power is taken in float, then 0.5 is added and the result is saturated and truncated: 2^10
  // gives 1024, and 2^40 gives 2147483647.
  return SaturateToS32(std::pow(static_cast<float>(base), static_cast<float>(exponent)) + 0.5f);
}

}  // namespace

std::int32_t SaturateToS32(float value) {
  // NaN maps to INT32_MIN; the bounds are exactly 2^31, so -2147483648.0f itself converts, and
  // in-range values truncate towards zero, 3.9 giving 3.
  if (std::isnan(value)) return INT32_MIN;
  if (value >= 2147483648.0f) return INT32_MAX;
  if (value < -2147483648.0f) return INT32_MIN;
  return static_cast<std::int32_t>(value);
}

MathOutcome ComputeMath(MathOp op, std::int64_t v, std::int64_t k, std::int64_t& result) {
  switch (op) {
    case MathOp::Add:
      result = StockMath::Add(v, k);
      break;
    case MathOp::Sub:
      result = StockMath::Sub(v, k);
      break;
    case MathOp::InvSub:
      result = StockMath::Sub(k, v);
      break;
    case MathOp::Mul:
      result = StockMath::Mul(v, k);
      break;
    case MathOp::Div:
      // On a zero divisor the result is left unwritten; the inverse operations swap v and k, so
      // their guard checks v.
      if (k == 0) return MathOutcome::DivisionByZero;
      result = StockMath::Div(v, k);
      break;
    case MathOp::InvDiv:
      if (v == 0) return MathOutcome::DivisionByZero;
      result = StockMath::Div(k, v);
      break;
    case MathOp::Pow:
      result = IntPower(v, k);
      break;
    case MathOp::InvPow:
      result = IntPower(k, v);
      break;
    case MathOp::Mod:
      if (k == 0) return MathOutcome::DivisionByZero;
      result = StockMath::Rem(v, k);
      break;
    case MathOp::InvMod:
      if (v == 0) return MathOutcome::DivisionByZero;
      result = StockMath::Rem(k, v);
      break;
    case MathOp::Abs:
      // Absolute value goes through StockMath::Sub like the other integer arithmetic.
      result = v < 0 ? StockMath::Sub(0, v) : v;
      break;
    case MathOp::LogConst:
      // The logarithm is defined only for floats; the integer form reports the operation as
      // unknown.
      return MathOutcome::UnknownOperation;
  }
  return MathOutcome::Output;
}

MathOutcome ComputeMath(MathOp op, float v, float k, float& result) {
  switch (op) {
    case MathOp::Add:
      result = v + k;
      break;
    case MathOp::Sub:
      result = v - k;
      break;
    case MathOp::InvSub:
      result = k - v;
      break;
    case MathOp::Mul:
      result = v * k;
      break;
    case MathOp::Div:
      if (k == 0.0f) return MathOutcome::DivisionByZero;
      result = v / k;
      break;
    case MathOp::InvDiv:
      if (v == 0.0f) return MathOutcome::DivisionByZero;
      result = k / v;
      break;
    case MathOp::Pow:
      result = std::pow(v, k);
      break;
    case MathOp::InvPow:
      result = std::pow(k, v);
      break;
    case MathOp::LogConst:
      // Written so that a NaN operand fails too.
      if (!(k > 0.0f) || !(v > 0.0f)) return MathOutcome::UnknownOperation;
      // The logarithm of v to base k: v 8 and k 2 give 3.
      result = std::log(v) / std::log(k);
      break;
    case MathOp::Mod:
      if (k == 0.0f) return MathOutcome::DivisionByZero;
      // fmod keeps the sign of the dividend: v -7 and k 3 give -1.
      result = std::fmod(v, k);
      break;
    case MathOp::InvMod:
      if (v == 0.0f) return MathOutcome::DivisionByZero;
      result = std::fmod(k, v);
      break;
    case MathOp::Abs:
      result = std::fabs(v);
      break;
  }
  return MathOutcome::Output;
}

void BaseMathINT::DescribeType(VXTypeBuilder<BaseMathINT>& type) {
  type.Name("BaseMathINT");
  // The operand starts at kUnset so Initialize and PostLoad can tell a value never set from a real
  // one.
  type.Property<&BaseMathINT::constant>("const", VX_PROVIDER(VXInt64PVP, kUnset));
  DescribeOperations(type, true);
}

void BaseMathINT::Initialize() {
  // Only engine versions up to kLastZeroingVersion start with a zero operand; newer ones keep
  // kUnset until a load, whose PostLoad zeroes it.
  if (constant == kUnset && GetEngine()->GetEngineVersion() <= kLastZeroingVersion) constant = 0;
}

bool BaseMathINT::PostLoad() {
  if (constant == kUnset) constant = 0;
  return false;
}

void BaseMathFLOAT::DescribeType(VXTypeBuilder<BaseMathFLOAT>& type) {
  type.Name("BaseMathFLOAT");
  type.Property<&BaseMathFLOAT::constant>("const", VX_PROVIDER(VXFloatPVP, kUnset));
  DescribeOperations(type, true);
}

void BaseMathFLOAT::Initialize() {
  // The same rule as the integer form, using the integer form's version limit.
  if (constant == kUnset && GetEngine()->GetEngineVersion() <= BaseMathINT::kLastZeroingVersion)
    constant = 0.0f;
}

void MathINT::DescribeType(VXTypeBuilder<MathINT>& type) {
  type.Name("MathINT");
  type.Property<&MathINT::number>("number", VX_PROVIDER(VXObjectPVPIntNumber, nullptr));
  DescribeOperations(type, false);
}

void MathFLOAT::DescribeType(VXTypeBuilder<MathFLOAT>& type) {
  type.Name("MathFLOAT");
  type.Property<&MathFLOAT::number>("number", VX_PROVIDER(VXObjectPVPFloatNumber, nullptr));
  DescribeOperations(type, false);
}
