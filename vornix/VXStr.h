#pragma once

#include <cstdint>

#include "jy/core/FormatParameter.h"
#include "jy/core/String.h"

// The table-scripting 8-bit string handle. The engine's formatter reads only
// its first two fields, the data pointer and the byte length, and prints them
// as text with no width.
class VXStr {
 public:
  const char* data = nullptr;  // null for no text
  std::int32_t length = 0;

  constexpr VXStr() = default;
  constexpr VXStr(const char* text, std::int32_t bytes) : data(text), length(text != nullptr ? bytes : 0) {}

  Jy::PureString view() const { return Jy::PureString(data, length); }
};

template <>
struct Jy::PrintObject<VXStr> : Jy::PrintText<VXStr> {};
