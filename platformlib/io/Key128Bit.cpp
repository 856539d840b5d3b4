/*
 * Turns key text into the 16 key bytes: the constructor stops the program on bad text, while
 * FromHex reports false for text that may be malformed.
 */
#include "platformlib/io/Key128Bit.h"

#include <cstring>

#include "jy/base/Fatal.h"

namespace PlatformLib {

namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

Key128Bit::Key128Bit(const Jy::PureString& hex) {
  if (!FromHex(hex, *this)) JY_FATAL("Key128Bit: a key is 32 hexadecimal digits");
}

bool Key128Bit::FromHex(const Jy::PureString& hex, Key128Bit& key) {
  if (hex.data == nullptr || hex.length != 2 * kSize) return false;
  // Digits are decoded into a scratch array first, so a failure partway through leaves the
  // caller's key unchanged.
  std::uint8_t bytes[kSize];
  for (int i = 0; i < kSize; ++i) {
    const int high = hexDigit(hex.data[2 * i]);
    const int low = hexDigit(hex.data[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    // The high digit comes first, so "A7" gives 10 * 16 + 7 = 167.
    bytes[i] = static_cast<std::uint8_t>((high << 4) | low);
  }
  std::memcpy(key.mBytes, bytes, kSize);
  return true;
}

bool operator==(const Key128Bit& a, const Key128Bit& b) {
  return std::memcmp(a.mBytes, b.mBytes, Key128Bit::kSize) == 0;
}

}  // namespace PlatformLib
