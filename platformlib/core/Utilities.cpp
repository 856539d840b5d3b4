/*
 * Small helpers over engine strings and arrays: splitting, character replacement, hex parsing,
 * sleeping, rounding and prefixes.
 */
#include "platformlib/core/Utilities.h"

#include <cmath>

#include "jy/core/Time.h"

namespace PlatformLib {

void Tokenize(const Jy::PureString& text, const Jy::PureString& separators, char quote,
              Jy::DynamicArray<Jy::PureString>& out) {
  out.removeAll();
  if (text.data == nullptr || text.length <= 0) return;
  const auto isSeparator = [&separators](char c) {
    for (std::int32_t i = 0; i < separators.length; ++i) {
      if (separators.data[i] == c) return true;
    }
    return false;
  };
  bool inQuotes = false;
  std::int32_t start = 0;
  for (std::int32_t i = 0; i < text.length; ++i) {
    const char c = text.data[i];
    // A quote toggles quoting and stays in the token, so separators inside quotes do not split;
    // with separator "," and quote '"', a,"b,c",,d gives a, b,c and d.
    if (c == quote) {
      inQuotes = !inQuotes;
    } else if (!inQuotes && isSeparator(c)) {
      // Empty pieces between adjacent separators are skipped.
      if (i > start) out.add(Jy::PureString(text.data + start, i - start));
      start = i + 1;
    }
  }
  if (text.length > start) out.add(Jy::PureString(text.data + start, text.length - start));
  for (Jy::PureString& token : out) {
    // Only a token that both opens and closes with the quote loses the two quote characters.
    if (token.length > 1 && token.data[0] == quote && token.data[token.length - 1] == quote) {
      token = Jy::PureString(token.data + 1, token.length - 2);
    }
  }
}

std::int32_t Replace(char* text, std::int32_t length, char from, char to) {
  if (text == nullptr) return 0;
  std::int32_t replaced = 0;
  for (std::int32_t i = 0; i < length; ++i) {
    if (text[i] == from) {
      text[i] = to;
      ++replaced;
    }
  }
  return replaced;
}

std::uint8_t ParseHexChr(char c) {
  if (c >= 'A' && c <= 'F') return static_cast<std::uint8_t>(c - 55);
  if (c >= 'a' && c <= 'f') return static_cast<std::uint8_t>(c - 87);
  return static_cast<std::uint8_t>(static_cast<unsigned char>(c) - 48u);
}

std::uint64_t ParseHex(const Jy::PureString& text) {
  if (text.data == nullptr) return 0;
  std::int32_t i = 0;
  // Only the lowercase 0x prefix is skipped; more than 16 digits wrap modulo 2^64.
  if (text.length >= 2 && text.data[0] == '0' && text.data[1] == 'x') i = 2;
  std::uint64_t value = 0;
  for (; i < text.length; ++i) value = value * 16 + ParseHexChr(text.data[i]);
  return value;
}

void PSleep(std::uint32_t milliseconds) {
  // Multiplied in 64 bits before dividing, so 250 ms becomes a quarter of kUnitsPerSecond.
  Jy::sleep(Jy::BigTime(static_cast<std::int64_t>(milliseconds) * Jy::BigTime::kUnitsPerSecond / 1000));
}

std::int64_t Round(double value) {
  if (std::isnan(value)) return 0;
  // Halves round away from zero once the cast truncates: 2.5 gives 3 and -2.5 gives -3.
  const double shifted = value > 0.0 ? value + 0.5 : value - 0.5;
  constexpr double kLimit = 9223372036854775808.0;  // 2^63
  // Values outside the int64 range clamp, since casting them would be undefined.
  if (shifted >= kLimit) return INT64_MAX;
  if (shifted <= -kLimit) return INT64_MIN;
  return static_cast<std::int64_t>(shifted);
}

Jy::PureString StrLeft(const Jy::PureString& text, std::int32_t n) {
  // A negative n gives an empty prefix; n at or past the length gives the text itself.
  if (n < 0) n = 0;
  if (n >= text.length) return text;
  return Jy::PureString(text.data, n);
}

}  // namespace PlatformLib
