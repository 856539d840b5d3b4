#pragma once

#include <cstdint>

#include "jy/core/FormatParameter.h"
#include "jy/core/Ucs2.h"

// The table-scripting UTF-16 string handle. The engine's formatter reads only
// its first two fields, the data pointer and the length in code units.
class VXUcs2 {
 public:
  const std::uint16_t* data = nullptr;
  std::int32_t length = 0;

  constexpr VXUcs2() = default;
  constexpr VXUcs2(const std::uint16_t* units, std::int32_t count)
      : data(units), length(units != nullptr ? count : 0) {}

  Jy::PureUcs2 view() const { return Jy::PureUcs2(data, length); }
};

template <>
struct Jy::PrintObject<VXUcs2> : Jy::PrintUnits<VXUcs2> {};
