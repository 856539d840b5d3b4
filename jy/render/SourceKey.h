#pragma once

#include <cstdint>

#include "jy/core/String.h"

namespace Jy {

// The key under which compiled source text is shared: the three words of the
// engine's Jenkins hash of the text (after its final mix) and its CRC-32. The
// text itself is not kept; equal keys are taken for equal texts.
struct SourceKey {
  std::uint32_t a = 0;
  std::uint32_t b = 0;
  std::uint32_t c = 0;
  std::uint32_t crc = 0;

  static SourceKey of(PureString text);

  bool operator==(const SourceKey& other) const {
    return a == other.a && b == other.b && c == other.c && crc == other.crc;
  }
  bool operator!=(const SourceKey& other) const { return !(*this == other); }
};

}  // namespace Jy
