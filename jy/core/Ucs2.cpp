/*
 * Holds UCS-2 text, one 16-bit unit per character: PureUcs2 is a view of data and length, and Ucs2
 * owns a new[] buffer. Every Ucs2 setter goes through adopt, which frees the old buffer and takes
 * the new one, so null text (data null) stays distinct from empty text (zero-length buffer).
 * Number parsing narrows the units to an ASCII copy and parses it under cLocale(); bad text is a
 * fatal stop. UTF-8 input is decoded in two passes, counting and checking first, then filling.
 * fucs2 writes text to streams as padded 8-bit text or as raw UTF-16, and toUtf8 sizes the result
 * before encoding it.
 */
#include "jy/core/Ucs2.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "jy/base/Fatal.h"
#include "jy/core/CLocale.h"
#include "jy/core/EmbeddedOrAllocatedBuffer.h"
#include "jy/core/OutputStream.h"

namespace Jy {

// ---------------------------------------------------------------- PureUcs2

bool PureUcs2::operator==(const PureUcs2& other) const {
  // Lengths are checked first, so a prefix never compares equal.
  if (length != other.length) return false;
  // Two null views of equal length are equal, but a null view never equals a non-null one, not
  // even at length 0.
  if (data == nullptr && other.data == nullptr) return true;
  if (data == nullptr || other.data == nullptr) return false;
  // A length of 0 or less is equal without reading either buffer.
  return length <= 0 || std::memcmp(data, other.data, static_cast<std::size_t>(length) * sizeof *data) == 0;
}

std::int32_t PureUcs2::compare(const PureUcs2& other) const {
  // Clamped at 0, so a negative length reads nothing.
  const std::int32_t n = std::max(0, std::min(length, other.length));
  for (std::int32_t i = 0; i < n; ++i) {
    // Units compare as plain numbers, not in locale order; "ab" against "abc" matches on the
    // prefix and returns -1 below.
    if (data[i] != other.data[i]) return data[i] < other.data[i] ? -1 : 1;
  }
  if (length == other.length) return 0;
  return length < other.length ? -1 : 1;
}

namespace {

// The text narrowed to a terminated 8-bit copy; only ASCII may be narrowed.
class NarrowCopy {
 public:
  explicit NarrowCopy(const PureUcs2& text) {
    const std::int32_t n = std::max(0, text.length);
    // At INT32_MAX the terminator slot n + 1 would overflow.
    if (n == INT32_MAX) JY_FATAL("text too long to convert");
    storage_.allocate(n + 1);
    for (std::int32_t i = 0; i < n; ++i) {
      // Rejecting units of 0x80 and up makes the char narrowing below exact.
      if (text.data[i] >= 0x80) JY_FATAL("number text holds a non-ASCII unit");
      storage_.buffer[i] = static_cast<char>(text.data[i]);
    }
    storage_.buffer[n] = 0;
    // end() marks the terminator; the parsers require the whole text to be consumed.
    length_ = n;
  }
  const char* text() const { return storage_.buffer; }
  const char* end() const { return storage_.buffer + length_; }

 private:
  EmbeddedOrAllocatedBuffer<char, 512> storage_;
  std::int32_t length_ = 0;
};

}  // namespace

std::int32_t PureUcs2::asS32() const {
  const NarrowCopy copy(*this);
  char* end = nullptr;
  // The caller's errno is kept; clearing it means an ERANGE seen below came from this call.
  const int saved = errno;
  errno = 0;
  // Base 0 accepts decimal, 0x hex and leading-0 octal; leading whitespace is skipped, trailing
  // characters fail the end test.
  const long long value = strtoll_l(copy.text(), &end, 0, cLocale());
  const bool overflow = errno == ERANGE;
  errno = saved;
  if (end != copy.end()) JY_FATAL("text is not a number");
  // With ERANGE strtoll gives a saturated value, so overflow is tested on its own as well as the
  // 32-bit range.
  if (overflow || value < INT32_MIN || value > INT32_MAX) JY_FATAL("number does not fit 32 signed bits");
  return static_cast<std::int32_t>(value);
}

float PureUcs2::asFloat() const {
  const NarrowCopy copy(*this);
  char* end = nullptr;
  const int saved = errno;
  errno = 0;
  const double value = strtod_l(copy.text(), &end, cLocale());
  // ERANGE with a finite value is underflow, which is kept; only an infinite result counts as
  // overflow.
  const bool overflow = errno == ERANGE && std::isinf(value);
  errno = saved;
  if (end != copy.end()) JY_FATAL("text is not a number");
  // Too small for a float is kept (it narrows to the nearest); too large
  // has no float to narrow to.
  if (overflow || (std::isfinite(value) && std::fabs(value) > FLT_MAX))
    JY_FATAL("number too large for a float");
  return static_cast<float>(value);
}

void PureStaticUcs2::toUpperCase() {
  for (std::int32_t i = 0; i < length; ++i) {
    // The C locale folds only "a" to "z"; testing the range directly keeps
    // units above 0xFF away from toupper, which is not defined for them.
    if (data[i] >= 'a' && data[i] <= 'z') data[i] = static_cast<std::uint16_t>(data[i] - 0x20);
  }
}

// ---------------------------------------------------------------- Ucs2

namespace {

std::uint16_t* allocateUnits(std::int32_t count) {
  // A count of 0 still yields a non-null pointer, which marks empty text as distinct from null
  // text.
  return new std::uint16_t[static_cast<std::size_t>(count)];
}

}  // namespace

Ucs2::Ucs2(const PureUcs2& text) { set(text.data, text.length); }

// A null source leaves this object null; any other source is copied into a fresh buffer.
Ucs2::Ucs2(const Ucs2& other) : PureUcs2() { set(other.data, other.length); }

// The source is left null with length 0, so its destructor frees nothing.
Ucs2::Ucs2(Ucs2&& other) noexcept : PureUcs2(other) {
  other.data = nullptr;
  other.length = 0;
}

Ucs2::~Ucs2() { delete[] data; }

// Self-assignment keeps the text because set copies from the old buffer before adopt frees it.
Ucs2& Ucs2::operator=(const Ucs2& other) {
  set(other.data, other.length);
  return *this;
}

Ucs2& Ucs2::operator=(Ucs2&& other) noexcept {
  if (this != &other) {
    delete[] data;
    data = other.data;
    length = other.length;
    other.data = nullptr;
    other.length = 0;
  }
  return *this;
}

Ucs2& Ucs2::operator=(const PureUcs2& text) {
  set(text.data, text.length);
  return *this;
}

// Takes ownership of units; null units give length 0 whatever the count.
void Ucs2::adopt(std::uint16_t* units, std::int32_t count) {
  delete[] data;
  data = units;
  length = units != nullptr ? count : 0;
}

void Ucs2::set(const std::uint16_t* units, std::int32_t count) {
  if (units == nullptr) {
    adopt(nullptr, 0);
    return;
  }
  // A negative count is treated as 0.
  const std::int32_t n = std::max(0, count);
  std::uint16_t* copy = allocateUnits(n);
  if (n > 0) std::memcpy(copy, units, static_cast<std::size_t>(n) * sizeof *copy);
  adopt(copy, n);
}

bool Ucs2::set(const char* utf8, std::int32_t byteCount) {
  if (utf8 == nullptr) {
    adopt(nullptr, 0);
    return true;
  }
  const char* const end = utf8 + std::max(0, byteCount);
  std::int32_t count = 0;
  // This first pass only counts and checks, so returning false for a code point above 0xFFFF
  // leaves the object unchanged.
  for (const char* p = utf8; p < end; ++count) {
    // ASCII needs no decoder call.
    if (static_cast<unsigned char>(*p) < 0x80) {
      ++p;
    } else if (Utf8Util::getAndAdvance(p, end) > 0xFFFF) {
      return false;
    }
  }
  std::uint16_t* units = allocateUnits(count);
  // Every sequence was validated above, so the lenient decoder stays inside.
  const char* p = utf8;
  for (std::int32_t i = 0; i < count; ++i) {
    const auto b = static_cast<unsigned char>(*p);
    if (b < 0x80) {
      units[i] = b;
      ++p;
    } else {
      // The unbounded decoder form is used because the first pass has already checked every
      // sequence against end.
      units[i] = static_cast<std::uint16_t>(Utf8Util::getAndAdvance(p));
    }
  }
  adopt(units, count);
  return true;
}

void Ucs2::allocate(std::int32_t count) {
  if (count < 0) JY_FATAL("negative text size");
  adopt(allocateUnits(count), count);
}

namespace Private {

std::int32_t decodeUtf8Cut(const char* utf8, std::int32_t byteCount, std::uint16_t* out,
                           std::int32_t capacity) {
  // Null input or a byte count below 1 writes nothing.
  if (utf8 == nullptr || byteCount < 1) return 0;
  const char* p = utf8;
  const char* const end = utf8 + byteCount;
  std::int32_t n = 0;
  while (n < capacity && p < end) {
    // If the lead byte announces more bytes than remain, one U+FFFD is written and decoding stops.
    if (Utf8Util::sequenceLength(static_cast<unsigned char>(*p)) > end - p) {
      // The bytes end inside this character.
      out[n++] = 0xFFFD;
      break;
    }
    out[n++] = static_cast<std::uint16_t>(Utf8Util::getAndAdvance(p));
  }
  // Returns the number of units written, never more than capacity.
  return n;
}

}  // namespace Private

// ---------------------------------------------------------------- fucs2

void fucs2::print(OutputStream& out) const {
  // A negative width means no padding; each non-ASCII unit prints as '*'.
  if (width < 0) {
    char block[128];
    for (std::int32_t at = 0; at < length;) {
      // Text goes out in chunks through a 128-byte stack block.
      const std::int32_t n = std::min<std::int32_t>(length - at, sizeof block);
      for (std::int32_t i = 0; i < n; ++i) {
        const std::uint16_t u = text[at + i];
        block[i] = u < 0x80 ? static_cast<char>(u) : '*';
      }
      out.writeSafe(block, n);
      at += n;
    }
    return;
  }
  // Alignment 0 pads after the text and 1 pads before it; any other value writes nothing.
  if (alignment != 0 && alignment != 1) return;
  const std::int32_t pad = std::max(0, width - length);
  if (alignment == 1) out.fill(' ', pad);
  char block[128];
  for (std::int32_t at = 0; at < length;) {
    const std::int32_t n = std::min<std::int32_t>(length - at, sizeof block);
    // Only the low byte of each unit is kept, so units above 0xFF lose their high byte.
    for (std::int32_t i = 0; i < n; ++i) block[i] = static_cast<char>(text[at + i] & 0xFF);
    out.writeSafe(block, n);
    at += n;
  }
  if (alignment == 0) out.fill(' ', pad);
}

namespace {

// Units per write, so that the byte count always fits an s32.
constexpr std::int32_t kUnitsPerWrite = 1 << 20;

}  // namespace

void fucs2::printUcs2(OutputStream& out) const {
  if (width >= 0) JY_FATAL("UTF-16 output is never padded");
  for (std::int32_t at = 0; at < length;) {
    const std::int32_t n = std::min(length - at, kUnitsPerWrite);
    // Each chunk is at most 2^20 units, or 2^21 bytes.
    out.writeSafe(text + at, n * 2);
    at += n;
  }
}

void fucs2::printUcs2(BufferedOutputStream& out) const {
  if (width >= 0) JY_FATAL("UTF-16 output is never padded");
  for (std::int32_t at = 0; at < length;) {
    const std::int32_t n = std::min(length - at, kUnitsPerWrite);
    out.write(text + at, n * 2);
    at += n;
  }
}

String toUtf8(const std::uint16_t* units, std::int32_t count) {
  // The encoded size is computed first so that the String is allocated once, at exactly that size.
  const std::int32_t size = Utf8Util::encodedSize(units, count);
  String text;
  text.allocate(size);
  Utf8Util::encode(units, count, reinterpret_cast<std::uint8_t*>(text.writableData()), size);
  return text;
}

}  // namespace Jy
