#pragma once

#include <bit>
#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "jy/core/String.h"

// Small free functions of the platform library: text splitting, hexadecimal
// parsing, wire byte order, rounding and sleeping.

namespace PlatformLib {

// Splits text at any character of separators, outside quotes; the quote
// character toggles quoting. Empty tokens are dropped, and a token longer than
// one character that begins and ends with the quote loses both. The tokens are
// views into text; out is cleared first.
void Tokenize(const Jy::PureString& text, const Jy::PureString& separators, char quote,
              Jy::DynamicArray<Jy::PureString>& out);

// Replaces every from by to in the bytes themselves; answers how many.
std::int32_t Replace(char* text, std::int32_t length, char from, char to);
inline std::int32_t Replace(Jy::String& text, char from, char to) {
  return Replace(text.writableData(), text.length, from, to);
}

// "A"-"F" and "a"-"f" give 10-15; any other character (c - '0') mod 256,
// unchecked.
std::uint8_t ParseHexChr(char c);
// Skips a leading "0x" (lower-case x), then reads every remaining character
// as a digit, modulo 2^64.
std::uint64_t ParseHex(const Jy::PureString& text);

// Sleeps the calling thread through the engine clock.
void PSleep(std::uint32_t milliseconds);

// Halves round away from zero; NaN gives 0 and values beyond the range
// saturate.
std::int64_t Round(double value);

// The first n characters, or the whole text when it is shorter.
Jy::PureString StrLeft(const Jy::PureString& text, std::int32_t n);

// Network byte order is big-endian. Floating-point values keep the host's
// little-endian order on the wire, and the LE forms change nothing.
namespace detail {
template <class T>
constexpr T SwapToBig(T value) {
  if constexpr (std::endian::native == std::endian::big || sizeof(T) == 1) {
    return value;
  } else {
    using U = std::make_unsigned_t<T>;
    U u = static_cast<U>(value);
    U r = 0;
    for (unsigned i = 0; i < sizeof(T); ++i) {
      r = static_cast<U>((r << 8) | (u & 0xFF));
      u = static_cast<U>(u >> 8);
    }
    return static_cast<T>(r);
  }
}
}  // namespace detail

constexpr std::int16_t ToNBOI16(std::int16_t v) { return detail::SwapToBig(v); }
constexpr std::uint16_t ToNBOUI16(std::uint16_t v) { return detail::SwapToBig(v); }
constexpr std::int32_t ToNBOI32(std::int32_t v) { return detail::SwapToBig(v); }
constexpr std::uint32_t ToNBOUI32(std::uint32_t v) { return detail::SwapToBig(v); }
constexpr std::int64_t ToNBOI64(std::int64_t v) { return detail::SwapToBig(v); }
constexpr std::uint64_t ToNBOUI64(std::uint64_t v) { return detail::SwapToBig(v); }
constexpr std::int16_t FromNBOI16(std::int16_t v) { return detail::SwapToBig(v); }
constexpr std::uint16_t FromNBOUI16(std::uint16_t v) { return detail::SwapToBig(v); }
constexpr std::int32_t FromNBOI32(std::int32_t v) { return detail::SwapToBig(v); }
constexpr std::uint32_t FromNBOUI32(std::uint32_t v) { return detail::SwapToBig(v); }
constexpr std::int64_t FromNBOI64(std::int64_t v) { return detail::SwapToBig(v); }
constexpr std::uint64_t FromNBOUI64(std::uint64_t v) { return detail::SwapToBig(v); }

constexpr float ToNBOF32(float v) { return v; }
constexpr float FromNBOF32(float v) { return v; }
constexpr double FromNBOF64(double v) { return v; }

constexpr std::uint16_t ToLEUI16(std::uint16_t v) { return v; }
constexpr std::uint32_t ToLEUI32(std::uint32_t v) { return v; }
constexpr std::uint64_t ToLEUI64(std::uint64_t v) { return v; }
constexpr std::uint16_t FromLEUI16(std::uint16_t v) { return v; }
constexpr std::uint32_t FromLEUI32(std::uint32_t v) { return v; }
constexpr std::uint64_t FromLEUI64(std::uint64_t v) { return v; }

}  // namespace PlatformLib
