// Display formats of the casts: any format text and value, integer and
// float, for old and new engine versions. The output never exceeds its
// bound, and a text without "%" comes back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "vornix/stock/Casts.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 9 || size > 8192) return 0;
  const std::int32_t version = (data[0] & 1) != 0 ? 7 : 8;
  std::int64_t integer = 0;
  std::memcpy(&integer, data + 1, sizeof integer);
  float number = 0.0f;
  std::memcpy(&number, data + 1, sizeof number);
  std::vector<std::uint16_t> units((size - 9) / 2);
  if (!units.empty()) std::memcpy(units.data(), data + 9, units.size() * 2);
  const Jy::PureUcs2 format(units.data(), static_cast<std::int32_t>(units.size()));
  bool hasDirective = false;
  for (const std::uint16_t unit : units) hasDirective = hasDirective || unit == '%';

  for (const VXUcs2& text :
       {FormatCastInteger(format, integer, version), FormatCastFloat(format, number, version)}) {
    const bool unchanged =
        text.length == format.length &&
        (units.empty() || std::memcmp(text.data, units.data(), units.size() * sizeof(std::uint16_t)) == 0);
    if (hasDirective ? text.length > kMaxCastText : !unchanged) std::abort();
  }
  return 0;
}
