#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

// Small helpers of the table-scripting framework.

// The length of a 0-terminated text.
inline std::uint32_t StrLen(const char* text) { return static_cast<std::uint32_t>(std::strlen(text)); }

// True for the digits "0" to "9".
inline bool IsNumeric(char c) { return c >= '0' && c <= '9'; }

// Rounds half away from zero: adds 0.5 (-0.5 for a negative value) and
// truncates. A value outside the 64-bit range (or NaN) gives the nearest
// end of the range (0 for NaN) instead of an undefined conversion.
inline std::int64_t Round(float value) {
  const double shifted = static_cast<double>(value) + (value < 0.0f ? -0.5 : 0.5);
  if (!(shifted == shifted)) return 0;
  if (shifted >= 9223372036854775808.0) return INT64_MAX;
  if (shifted <= -9223372036854775808.0) return INT64_MIN;
  return static_cast<std::int64_t>(shifted);
}
inline std::int64_t Round(long long value) { return value; }

// The index (0 to 31) of the lowest set bit; -1 for 0.
inline std::int32_t GetFirstBit(std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  return bits == 0 ? -1 : std::countr_zero(bits);
}

// The number of set bits.
inline std::int32_t GetBitNum(std::int32_t value) { return std::popcount(static_cast<std::uint32_t>(value)); }
