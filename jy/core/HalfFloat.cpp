#include "jy/core/HalfFloat.h"

#include <bit>

namespace Jy {

float halfToFloat(std::uint16_t h) {
  const std::uint32_t sign = (static_cast<std::uint32_t>(h) << 16) & 0x80000000u;
  std::uint32_t exponent = (h >> 10) & 31u;
  std::uint32_t fraction = h & 1023u;
  if (exponent == 31) {
    exponent = 255;
  } else if (exponent != 0) {
    exponent += 112;
  } else if (fraction != 0) {
    // Denormal: normalise until the hidden bit (bit 10) is set, then drop it.
    exponent = 113;
    do {
      fraction <<= 1;
      --exponent;
    } while ((fraction & 0x400u) == 0);
    fraction &= 0x3FFu;
  }
  return std::bit_cast<float>(sign | (fraction << 13) | (exponent << 23));
}

}  // namespace Jy
