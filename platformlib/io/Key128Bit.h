#pragma once

#include <cstdint>

#include "jy/core/String.h"

namespace PlatformLib {

// A 16-byte AES-128 key, passed by value.
class Key128Bit {
 public:
  static constexpr std::int32_t kSize = 16;

  // All zero.
  constexpr Key128Bit() = default;
  // From exactly 32 hexadecimal digits (either case), two per byte, high
  // nibble first. Keys are written into the program, so any other text is a
  // broken precondition; text from outside goes through FromHex.
  explicit Key128Bit(const Jy::PureString& hex);
  explicit Key128Bit(const char* hex) : Key128Bit(Jy::PureString(hex)) {}

  // The same conversion for text that may be malformed: false (and key left
  // as it was) unless it is exactly 32 hexadecimal digits.
  static bool FromHex(const Jy::PureString& hex, Key128Bit& key);

  const std::uint8_t* GetBytes() const { return mBytes; }
  std::uint8_t* GetBytes() { return mBytes; }

  friend bool operator==(const Key128Bit& a, const Key128Bit& b);

 private:
  std::uint8_t mBytes[kSize] = {};
};

}  // namespace PlatformLib
