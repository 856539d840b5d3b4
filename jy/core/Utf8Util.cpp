/*
 * Reads and writes UTF-8 for the text types. The lenient walker trusts each lead byte's announced
 * length. The validating decoder checks continuation bytes, over-long forms and range, and never
 * steps past an end pointer. The encoder writes each 16-bit unit on its own as 1 to 3 bytes. The
 * encoder and the size counter share unitSize, so encodedSize gives exactly the byte count encode
 * writes for the same units.
 */
#include "jy/core/Utf8Util.h"

#include <climits>

#include "jy/base/Fatal.h"

namespace Jy {

namespace {

// The top two bits 10 mark a continuation byte; for example 0xA9 & 0xC0 gives 0x80.
bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// For example 0x41 takes 1 byte, 0xE9 takes 2 and 0x20AC takes 3; a surrogate such as 0xD800 also
// takes 3, since units are never paired.
std::int32_t unitSize(std::uint16_t u) { return u <= 0x7F ? 1 : u <= 0x7FF ? 2 : 3; }

}  // namespace

std::int32_t Utf8Util::sequenceLength(unsigned char first) {
  // By ranges: a continuation byte met first counts as a 2-byte lead, and
  // 0xF8 to 0xFF as 4-byte leads.
  if (first < 0x80) return 1;
  if (first < 0xE0) return 2;
  if (first < 0xF0) return 3;
  return 4;
}

const char* Utf8Util::advance(const char* p) { return p + sequenceLength(static_cast<unsigned char>(*p)); }

const char* Utf8Util::advance(const char* p, std::int32_t n) {
  // Each step trusts the lead byte and tests no end, so n must not exceed the characters actually
  // present.
  for (std::int32_t i = 0; i < n; ++i) p = advance(p);
  return p;
}

std::uint32_t Utf8Util::getAndAdvance(const char*& p) {
  const auto* s = reinterpret_cast<const unsigned char*>(p);
  const std::uint32_t b = s[0];
  // Masks the payload bits by the announced length and ignores the continuation bytes' top bits;
  // for example E2 82 AC gives 0x2000 | 0x80 | 0x2C = 0x20AC.
  switch (sequenceLength(static_cast<unsigned char>(b))) {
    case 1:
      p += 1;
      return b;
    case 2:
      p += 2;
      return (b & 0x1F) << 6 | (s[1] & 0x3Fu);
    case 3:
      p += 3;
      return (b & 0x0F) << 12 | (s[1] & 0x3Fu) << 6 | (s[2] & 0x3Fu);
    default:
      p += 4;
      return (b & 0x07) << 18 | (s[1] & 0x3Fu) << 12 | (s[2] & 0x3Fu) << 6 | (s[3] & 0x3Fu);
  }
}

std::uint32_t Utf8Util::getAndAdvance(const char*& p, const char* end) {
  // Nothing is read and the pointer stays where it is.
  if (p >= end) return kInvalid;
  const auto* s = reinterpret_cast<const unsigned char*>(p);
  const std::uint32_t b = s[0];
  if (b < 0x80) {
    p += 1;
    return b;
  }
  // Continuation bytes met first, bytes that announce five or more, and a lead
  // byte with nothing after it.
  if (b < 0xC0 || b >= 0xF8 || p + 1 == end) {
    // Stepping one byte lets a caller's loop move past the bad byte and resynchronise.
    p += 1;
    return kInvalid;
  }
  const std::uint32_t c1 = s[1];
  if (b < 0xE0) {
    p += 2;
    // Both bytes are consumed even when the second is not a continuation byte.
    if (!isContinuation(static_cast<unsigned char>(c1))) return kInvalid;
    const std::uint32_t v = (b & 0x1F) << 6 | (c1 & 0x3F);
    // Rejects over-long forms: C0 80 decodes to 0, which is 0x7F or below.
    return v <= 0x7F ? kInvalid : v;
  }
  // The end is tested before the third byte is read, so the pointer stops exactly at end.
  if (p + 2 == end || !isContinuation(static_cast<unsigned char>(c1))) {
    p += 2;
    return kInvalid;
  }
  const std::uint32_t c2 = s[2];
  if (b < 0xF0) {
    p += 3;
    if (!isContinuation(static_cast<unsigned char>(c2))) return kInvalid;
    const std::uint32_t v = (b & 0x0F) << 12 | (c1 & 0x3F) << 6 | (c2 & 0x3F);
    // Rejects over-long 3-byte forms such as E0 80 80, which decodes to 0.
    return v < 0x800 ? kInvalid : v;
  }
  if (p + 3 == end || !isContinuation(static_cast<unsigned char>(c2))) {
    p += 3;
    return kInvalid;
  }
  const std::uint32_t c3 = s[3];
  p += 4;
  if (!isContinuation(static_cast<unsigned char>(c3))) return kInvalid;
  const std::uint32_t v = (b & 0x07) << 18 | (c1 & 0x3F) << 12 | (c2 & 0x3F) << 6 | (c3 & 0x3F);
  // For example F4 90 80 80 gives 0x100000 | 0x10000 = 0x110000, above U+10FFFF, so it is
  // rejected.
  return v < 0x10000 || v > 0x10FFFF ? kInvalid : v;
}

std::int32_t Utf8Util::encode(const std::uint16_t* units, std::int32_t count, std::uint8_t* out,
                              std::int32_t capacity) {
  std::int32_t written = 0;
  for (std::int32_t i = 0; i < count; ++i) {
    const std::uint16_t u = units[i];
    const std::int32_t size = unitSize(u);
    // Comparing against capacity - written avoids overflowing written + size.
    if (size > capacity - written) return -1;
    std::uint8_t* o = out + written;
    if (size == 1) {
      o[0] = static_cast<std::uint8_t>(u);
    } else if (size == 2) {
      o[0] = static_cast<std::uint8_t>(0xC0 | u >> 6);
      o[1] = static_cast<std::uint8_t>(0x80 | (u & 0x3F));
    } else {
      o[0] = static_cast<std::uint8_t>(0xE0 | u >> 12);
      o[1] = static_cast<std::uint8_t>(0x80 | (u >> 6 & 0x3F));
      o[2] = static_cast<std::uint8_t>(0x80 | (u & 0x3F));
    }
    written += size;
  }
  return written;
}

std::int32_t Utf8Util::encodedSize(const std::uint16_t* units, std::int32_t count) {
  // Summed in 64 bits because up to INT32_MAX units at 3 bytes each can exceed the 32-bit range.
  std::int64_t total = 0;
  for (std::int32_t i = 0; i < count; ++i) total += unitSize(units[i]);
  if (total > INT32_MAX) JY_FATAL("UTF-8 text too long");
  return static_cast<std::int32_t>(total);
}

}  // namespace Jy
