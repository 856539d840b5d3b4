#pragma once

// Exact conversion of IEEE 754 half-precision values (mesh vertex data).

#include <cstdint>

namespace Jy {

// Every half value converts exactly: zeros keep their sign, denormals become
// normal floats, infinities stay infinite and a NaN keeps its fraction bits.
float halfToFloat(std::uint16_t h);

}  // namespace Jy
