#pragma once

#include <cmath>
#include <cstdint>

// The arithmetic of the script's numbers. Integers wrap in two's complement
// and never trap: the one quotient that does not fit (the smallest value
// divided by -1) is the smallest value again, and its remainder 0.
namespace StockMath {

inline std::int64_t Add(std::int64_t a, std::int64_t b) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}
inline std::int64_t Sub(std::int64_t a, std::int64_t b) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b));
}
inline std::int64_t Mul(std::int64_t a, std::int64_t b) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(b));
}
// b must not be 0.
inline std::int64_t Div(std::int64_t a, std::int64_t b) { return b == -1 ? Sub(0, a) : a / b; }
inline std::int64_t Rem(std::int64_t a, std::int64_t b) { return b == -1 ? 0 : a % b; }
inline float Add(float a, float b) { return a + b; }
inline float Sub(float a, float b) { return a - b; }
inline float Mul(float a, float b) { return a * b; }
inline float Div(float a, float b) { return a / b; }

// A float truncated toward zero, saturating at the 64-bit limits; NaN is 0.
inline std::int64_t TruncateToS64(float value) {
  if (value != value) return 0;
  if (value >= 9223372036854775808.0f) return INT64_MAX;
  if (value < -9223372036854775808.0f) return INT64_MIN;
  return static_cast<std::int64_t>(value);
}

// The power in single precision; an integer result is truncated.
inline std::int64_t Pow(std::int64_t a, std::int64_t b) {
  return TruncateToS64(std::pow(static_cast<float>(a), static_cast<float>(b)));
}
inline float Pow(float a, float b) { return std::pow(a, b); }

// The floored remainder: its sign is the divisor's (b not 0).
inline std::int64_t Mod(std::int64_t a, std::int64_t b) { return Rem(Add(Rem(a, b), b), b); }
inline float Mod(float a, float b) { return std::fmod(std::fmod(a, b) + b, b); }

}  // namespace StockMath
