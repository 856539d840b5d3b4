#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace VXTest {

// A digest's eight words in the usual SHA-256 notation; memory holds each
// word least significant byte first.
inline std::string WordHex(const std::uint8_t* digest) {
  std::string out;
  char two[3];
  for (int w = 0; w < 8; ++w) {
    for (int b = 3; b >= 0; --b) {
      std::snprintf(two, sizeof two, "%02x", digest[4 * w + b]);
      out += two;
    }
  }
  return out;
}

}  // namespace VXTest
