/*
 * Turns "%" patterns and type-erased parameters into text. formatPattern is one placeholder
 * scanner shared by the 8-bit and 16-bit patterns, and each FormatParameter supplies a print
 * function and the object it prints. The fs32, fu32, fs64, fu64, ffloat, fchar, fbool and fpointer
 * wrappers render their values as narrow text. Their UCS-2 forms reach the same code through
 * printWidened, which wraps the stream in a char-to-UCS-2 adapter. formatString and formatUcs2
 * print into a TextOutputStream first and overwrite the target only at the end, while the buffer
 * forms print straight into caller storage.
 */
#include "jy/core/Format.h"

#include <locale.h>
#include <climits>
#include <cstdio>

#include "jy/core/CLocale.h"
#include "jy/core/EmbeddedOrAllocatedBuffer.h"

namespace Jy {

// ---------------------------------------------------------------- the formatter

namespace {

// Takes 32 bits, so 8-bit and 16-bit units compare the same way.
bool isDigit(std::uint32_t c) { return c >= '0' && c <= '9'; }

// Reads the number of a "%" k placeholder starting at `at`; a run too long
// for an s32 saturates, which names no parameter.
template <class Unit>
std::int32_t readPlaceholderNumber(const Unit* pattern, std::int32_t length, std::int32_t& at) {
  std::int64_t number = 0;
  while (at < length && isDigit(pattern[at])) {
    // Multiplying only while the value is at most INT32_MAX keeps it far below the 64-bit limit.
    // For example, "%99999999999" saturates to INT32_MAX, which no count reaches, so it prints
    // nothing.
    if (number <= INT32_MAX) number = number * 10 + (pattern[at] - '0');
    ++at;
  }
  return number > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(number);
}

// Both formatters: Algorithm of "%" placeholders over 8-bit or 16-bit units.
// `literal` writes a run of pattern units, `percent` one percent sign, and
// `parameter` prints parameter j (1-based, already checked against the count).
template <class Unit, class Literal, class Percent, class Parameter>
void formatPattern(const Unit* pattern, std::int32_t length, std::int32_t count, Literal&& literal,
                   Percent&& percent, Parameter&& parameter) {
  if (pattern == nullptr || length <= 0) return;
  // Numbers out of range, including 0, print nothing and consume no parameter.
  const auto emit = [&](std::int32_t j) {
    if (j >= 1 && j <= count) parameter(j);
  };
  // k is the last parameter number used, and "%n" takes the one after it. For example, "%2 %n"
  // prints parameter 2, a space, then parameter 3.
  std::int32_t k = 0;
  std::int32_t at = 0;
  while (at < length) {
    std::int32_t sign = at;
    while (sign < length && pattern[sign] != '%') ++sign;
    // Text before the next "%" goes out as one run.
    if (sign > at) literal(pattern + at, sign - at);
    if (sign >= length) return;
    at = sign + 1;
    if (at >= length) return;  // a lone "%" at the end prints nothing
    const std::uint32_t c = pattern[at];
    if (c == '%') {
      percent();
      ++at;
    } else if (c == 'n') {
      // Saturates instead of overflowing after INT32_MAX "%n" placeholders.
      if (k < INT32_MAX) ++k;
      ++at;
      emit(k);
    } else if (isDigit(c)) {
      k = readPlaceholderNumber(pattern, length, at);
      // An optional closing "%" ends the number. So "%1%0" prints parameter 1 and then the text
      // "0", where "%10" would name parameter 10.
      if (at < length && pattern[at] == '%') ++at;
      emit(k);
    }
    // Any other character after "%": the "%" prints nothing and the character
    // is printed as text in its turn.
  }
}

}  // namespace

void print(OutputStream& out, const PureString& text) {
  // A null or empty text writes nothing.
  if (text.data != nullptr && text.length > 0) out.writeSafe(text.data, text.length);
}

void print(OutputStream& out, const PureString& pattern, std::int32_t count,
           const FormatParameter* parameters) {
  // With no parameters every placeholder prints nothing, while the literal text still prints.
  if (parameters == nullptr || count < 0) count = 0;
  const char* const p = pattern.data;
  const std::int32_t length = pattern.length;
  if (p == nullptr || length <= 0) return;
  // The common case of a pattern without placeholders: one write.
  const void* first = std::memchr(p, '%', static_cast<std::size_t>(length));
  if (first == nullptr) {
    out.writeSafe(p, length);
    return;
  }
  formatPattern(
      p, length, count, [&](const char* run, std::int32_t n) { out.writeSafe(run, n); },
      [&] { out.writeSafe("%", 1); },
      [&](std::int32_t j) {
        // emit has already checked j against count, so j - 1 indexes a real entry.
        const FormatParameter& q = parameters[j - 1];
        // An entry without a print function prints nothing.
        if (q.print != nullptr) q.print(out, q.object);
      });
}

void print(OutputStream& out, const PureUcs2& pattern, std::int32_t count,
           const FormatParameter_Ucs2* parameters) {
  // This overload has no placeholder-free shortcut; formatPattern itself returns on a null or
  // empty pattern.
  if (parameters == nullptr || count < 0) count = 0;
  formatPattern(
      pattern.data, pattern.length, count,
      [&](const std::uint16_t* run, std::int32_t n) {
        // Literal units go out one at a time.
        for (std::int32_t i = 0; i < n; ++i) out.writeSafe(run + i, 2);
      },
      [&] {
        // The percent sign as one UCS-2 unit, written in host byte order like every unit here.
        const std::uint16_t unit = 0x25;
        out.writeSafe(&unit, 2);
      },
      [&](std::int32_t j) {
        const FormatParameter_Ucs2& q = parameters[j - 1];
        if (q.print != nullptr) q.print(out, q.object);
      });
}

// ---------------------------------------------------------------- integers

namespace {

// Lowercase digits, indexed by remainder or masked bits.
constexpr char kDigits[] = "0123456789abcdef";

// Writes the digits of `magnitude` backwards ending at `end`; answers the
// first digit. `bits` is 0 for decimal, 4 for hexadecimal, 1 for binary.
template <class U>
char* renderDigits(char* end, U magnitude, int bits) {
  // Fills from the end backwards. The do-while makes zero print as "0", and 255 in hexadecimal
  // gives "ff".
  char* p = end;
  if (bits == 0) {
    do {
      *--p = kDigits[magnitude % 10];
      magnitude /= 10;
    } while (magnitude != 0);
  } else {
    // The mask is 15 for hexadecimal and 1 for binary.
    const U mask = (U{1} << bits) - 1;
    do {
      *--p = kDigits[magnitude & mask];
      magnitude >>= bits;
    } while (magnitude != 0);
  }
  return p;
}

// Pads the rendering (sign and digits) to the width and writes it at once.
// Zero fill goes between the sign and the digits, so a zero-filled negative
// number still reads as that number.
void writeNumber(OutputStream& out, bool negative, const char* digits, std::int32_t digitCount,
                 std::int32_t width, std::int32_t alignment) {
  const std::int32_t rendered = digitCount + (negative ? 1 : 0);
  // No padding when the width is negative or already reached, and the at most 64 digits plus a
  // sign fit the stack buffer.
  if (width < 0 || width <= rendered) {
    char text[72];
    char* p = text;
    if (negative) *p++ = '-';
    std::memcpy(p, digits, static_cast<std::size_t>(digitCount));
    out.writeSafe(text, rendered);
    return;
  }
  // The padded text is exactly width bytes, so it goes to the embedded storage or a heap
  // allocation of that size.
  EmbeddedOrAllocatedBuffer<char, 1024> storage;
  storage.allocate(width);
  char* const text = storage.buffer;
  const std::int32_t pad = width - rendered;
  char* p = text;
  // With -42 and width 6, right alignment gives "   -42", zero fill gives "-00042", and any other
  // alignment gives "-42   ".
  if (alignment == alignRight) {
    std::memset(p, ' ', static_cast<std::size_t>(pad));
    p += pad;
    if (negative) *p++ = '-';
  } else if (alignment == alignZero) {
    if (negative) *p++ = '-';
    std::memset(p, '0', static_cast<std::size_t>(pad));
    p += pad;
  } else if (negative) {
    *p++ = '-';
  }
  std::memcpy(p, digits, static_cast<std::size_t>(digitCount));
  p += digitCount;
  // The pad goes after the digits for left and any other alignment.
  if (alignment != alignRight && alignment != alignZero) std::memset(p, ' ', static_cast<std::size_t>(pad));
  out.writeSafe(text, width);
}

template <class U>
void printUnsigned(OutputStream& out, bool negative, U magnitude, int bits, std::int32_t width,
                   std::int32_t alignment) {
  // Large enough for 64 binary digits, the longest rendering.
  char buffer[72];
  char* const end = buffer + sizeof buffer;
  const char* first = renderDigits(end, magnitude, bits);
  writeNumber(out, negative, first, static_cast<std::int32_t>(end - first), width, alignment);
}

}  // namespace

void fs32::print(OutputStream& out) const {
  // The magnitude is taken in unsigned arithmetic, so the most negative value
  // needs no negation of its own.
  const bool negative = value < 0;
  const std::uint32_t magnitude =
      negative ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  // Any base other than 10 prints hexadecimal here. For example, -2147483648 gets the magnitude
  // 2147483648.
  printUnsigned(out, negative, magnitude, base == 10 ? 0 : 4, width, alignment);
}

void fu32::print(OutputStream& out) const {
  // 10 is decimal, 16 is hexadecimal, and any other base is binary.
  const int bits = base == 10 ? 0 : (base == 16 ? 4 : 1);
  printUnsigned(out, false, value, bits, width, alignment);
}

void fs64::print(OutputStream& out) const {
  const bool negative = value < 0;
  const std::uint64_t magnitude =
      negative ? 0u - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  printUnsigned(out, negative, magnitude, base == 10 ? 0 : 4, width, alignment);
}

void fu64::print(OutputStream& out) const {
  // Any base other than 10 prints hexadecimal; only fu32 has binary.
  printUnsigned(out, false, value, base == 10 ? 0 : 4, width, alignment);
}

// Each UCS-2 form runs the narrow print through a widening wrapper on the given stream.
void fs32::printUcs2(OutputStream& out) const { detail::printWidened(out, &PrintObject<fs32>::print, this); }
void fs32::printUcs2(BufferedOutputStream& out) const {
  detail::printWidened(out, &PrintObject<fs32>::print, this);
}
void fu32::printUcs2(OutputStream& out) const { detail::printWidened(out, &PrintObject<fu32>::print, this); }
void fu32::printUcs2(BufferedOutputStream& out) const {
  detail::printWidened(out, &PrintObject<fu32>::print, this);
}
void fs64::printUcs2(OutputStream& out) const { detail::printWidened(out, &PrintObject<fs64>::print, this); }
void fs64::printUcs2(BufferedOutputStream& out) const {
  detail::printWidened(out, &PrintObject<fs64>::print, this);
}
void fu64::printUcs2(OutputStream& out) const { detail::printWidened(out, &PrintObject<fu64>::print, this); }
void fu64::printUcs2(BufferedOutputStream& out) const {
  detail::printWidened(out, &PrintObject<fu64>::print, this);
}

// ---------------------------------------------------------------- floats

namespace {

constexpr char kDefaultConversion[] = "%f";

bool isFlag(char c) { return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0'; }

bool isFloatConversion(char c) {
  return c == 'f' || c == 'F' || c == 'e' || c == 'E' || c == 'g' || c == 'G' || c == 'a' || c == 'A';
}

}  // namespace

// Accepts flags, at most two width digits, and an optional "." with at most two precision digits,
// followed by exactly one float conversion letter as the last character. "08.3f" passes, while
// "123f", "5d" and "*f" fail, so snprintf is only ever asked for one double.
bool ffloat::isValidConversion(const char* conversionText, std::int32_t length) {
  if (conversionText == nullptr || length < 1 || length > kMaxConversion) return false;
  std::int32_t at = 0;
  while (at < length && isFlag(conversionText[at])) ++at;
  std::int32_t digits = 0;
  while (at < length && isDigit(static_cast<unsigned char>(conversionText[at]))) {
    ++at;
    ++digits;
  }
  if (digits > 2) return false;
  if (at < length && conversionText[at] == '.') {
    ++at;
    digits = 0;
    while (at < length && isDigit(static_cast<unsigned char>(conversionText[at]))) {
      ++at;
      ++digits;
    }
    if (digits > 2) return false;
  }
  // The letter must be the final character, so length modifiers and trailing text are refused.
  return at == length - 1 && isFloatConversion(conversionText[at]);
}

void ffloat::setConversion(const char* conversionText, std::int32_t length) {
  // Rejected text falls back to "%f" rather than leaving the conversion empty.
  if (!isValidConversion(conversionText, length)) {
    std::memcpy(conversion, kDefaultConversion, sizeof kDefaultConversion);
    return;
  }
  // Stored with a leading "%" and a terminating zero, ready to pass to snprintf.
  conversion[0] = '%';
  std::memcpy(conversion + 1, conversionText, static_cast<std::size_t>(length));
  conversion[length + 1] = 0;
}

// conversion{} zero-fills before the default is copied in.
ffloat::ffloat(float v) : value(v), conversion{} {
  std::memcpy(conversion, kDefaultConversion, sizeof kDefaultConversion);
}

ffloat::ffloat(float v, const char* conversionText) : value(v), conversion{} {
  // One byte more than the longest conversion text is enough to reject a longer one.
  const std::size_t n = conversionText != nullptr ? strnlen(conversionText, kMaxConversion + 1) : 0;
  setConversion(conversionText, static_cast<std::int32_t>(n));
}

ffloat::ffloat(float v, const PureString& conversionText) : value(v), conversion{} {
  setConversion(conversionText.data, conversionText.length);
}

void ffloat::print(OutputStream& out) const {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  if (bits == 0x7F800001u) {
    out.writeSafe("specNaN", 7);
    return;
  }
  // The conversion is one we checked (or the default), never text as given.
  const char* format =
      isValidConversion(conversion + 1, static_cast<std::int32_t>(strnlen(conversion + 1, 11)))
          ? conversion
          : kDefaultConversion;
  char text[128];
  // Switches this thread to cLocale for the call, so the output doesn't depend on the process
  // locale, then restores the previous locale.
  const locale_t previous = uselocale(cLocale());
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  const int n = std::snprintf(text, sizeof text, format, static_cast<double>(value));
#pragma GCC diagnostic pop
  uselocale(previous);
  // Nothing is written when snprintf fails or yields no text.
  if (n <= 0) return;
  // snprintf answers the untruncated length; at 128 or more, only the 127 bytes it stored go out.
  out.writeSafe(text, n < static_cast<int>(sizeof text) ? n : static_cast<std::int32_t>(sizeof text) - 1);
}

void ffloat::printUcs2(OutputStream& out) const {
  detail::printWidened(out, &PrintObject<ffloat>::print, this);
}
void ffloat::printUcs2(BufferedOutputStream& out) const {
  detail::printWidened(out, &PrintObject<ffloat>::print, this);
}

// ---------------------------------------------------------------- characters, truth values, pointers

void fchar::print(OutputStream& out) const { out.writeSafe(&value, 1); }
void fchar::printUcs2(OutputStream& out) const {
  detail::printWidened(out, &PrintObject<fchar>::print, this);
}
void fchar::printUcs2(BufferedOutputStream& out) const {
  detail::printWidened(out, &PrintObject<fchar>::print, this);
}

// Written as the words true and false, not as digits.
void fbool::print(OutputStream& out) const {
  if (value) {
    out.writeSafe("true", 4);
  } else {
    out.writeSafe("false", 5);
  }
}

void fpointer::print(OutputStream& out) const {
  // Always 18 bytes: "0x" and 16 hex digits with leading zeros, so 0x1234 prints as
  // 0x0000000000001234. No terminator is written.
  char text[18] = {'0', 'x'};
  auto address = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(value));
  for (int i = 17; i >= 2; --i) {
    text[i] = kDigits[address & 0xF];
    address >>= 4;
  }
  out.writeSafe(text, 18);
}

// ---------------------------------------------------------------- texts

namespace detail {

// The wrapper lives only for this call and forwards to out.
void printWidened(OutputStream& out, PrintFunction print, const void* object) {
  CharToUcs2_OutputStream_OutputStreamWrapper wide(&out);
  print(wide, object);
}

void printWidened(BufferedOutputStream& out, PrintFunction print, const void* object) {
  CharToUcs2_BufferedOutputStream_OutputStreamWrapper wide(&out);
  print(wide, object);
}

namespace {

std::int32_t cStringLength(const char* text, std::size_t maxLength) {
  // strnlen stops at maxLength, so an unterminated text within that bound is still safe to
  // measure.
  const std::size_t n = strnlen(text, maxLength);
  // A text is measured in s32, so a longer C string stops the program.
  if (n > static_cast<std::size_t>(INT32_MAX)) JY_FATAL("C string longer than a text can be");
  return static_cast<std::int32_t>(n);
}

}  // namespace

void printCString(OutputStream& out, const char* text, std::size_t maxLength) {
  // A null C string prints nothing.
  if (text == nullptr) return;
  fstring(PureString(text, cStringLength(text, maxLength))).print(out);
}

void printCStringUcs2(OutputStream& out, const char* text, std::size_t maxLength) {
  if (text == nullptr) return;
  fstring(PureString(text, cStringLength(text, maxLength))).printUcs2(out);
}

void printCStringUcs2(BufferedOutputStream& out, const char* text, std::size_t maxLength) {
  if (text == nullptr) return;
  fstring(PureString(text, cStringLength(text, maxLength))).printUcs2(out);
}

void printText(OutputStream& out, const char* text, std::int32_t length) {
  fstring(PureString(text, length)).print(out);
}

void printTextUcs2(OutputStream& out, const char* text, std::int32_t length) {
  fstring(PureString(text, length)).printUcs2(out);
}

void printTextUcs2(BufferedOutputStream& out, const char* text, std::int32_t length) {
  fstring(PureString(text, length)).printUcs2(out);
}

void printUnits(OutputStream& out, const std::uint16_t* text, std::int32_t length) {
  fucs2(PureUcs2(text, length)).print(out);
}

void printUnitsUcs2(OutputStream& out, const std::uint16_t* text, std::int32_t length) {
  fucs2(PureUcs2(text, length)).printUcs2(out);
}

void printUnitsUcs2(BufferedOutputStream& out, const std::uint16_t* text, std::int32_t length) {
  fucs2(PureUcs2(text, length)).printUcs2(out);
}

std::int32_t ArrayOutputStreamBase::writeRaw(const void*, std::int32_t) {
  // Array streams are filled through writeSafe only; a raw write stops the program.
  JY_FATAL("array output stream has no raw write");
}

}  // namespace detail

// ---------------------------------------------------------------- formatting into strings

namespace {

// Copies the first `bytes` bytes of the stream's text (inline part first).
void copyPrefix(const TextOutputStream& stream, void* destination, std::int32_t bytes) {
  auto* out = static_cast<char*>(destination);
  // The inline part comes first, then the heap part; bytes past both counts are not copied.
  const std::int32_t inlineBytes = std::min(bytes, stream.array.inlinePart.count);
  if (inlineBytes > 0)
    std::memcpy(out, stream.array.inlinePart.items(), static_cast<std::size_t>(inlineBytes));
  const std::int32_t heapBytes = std::min(bytes - inlineBytes, stream.array.heapPart.count);
  if (heapBytes > 0) {
    std::memcpy(out + inlineBytes, stream.array.heapPart.items, static_cast<std::size_t>(heapBytes));
  }
}

}  // namespace

namespace Private {

void formatString(String& target, const PureString& pattern, std::int32_t count,
                  const FormatParameter* parameters) {
  TextOutputStream stream;
  print(stream, pattern, count, parameters);
  // The parameters may show the target itself: it is replaced only now.
  const std::int32_t total = stream.array.count();
  target.allocate(total);
  copyPrefix(stream, target.writableData(), total);
}

std::int32_t formatBuffer(char* buffer, std::int32_t capacity, const PureString& pattern, std::int32_t count,
                          const FormatParameter* parameters) {
  // Prints straight into the caller's buffer and answers the number of chars the stream holds.
  ArrayOutputStream<StaticArray<char>, char> stream(buffer, capacity);
  print(stream, pattern, count, parameters);
  return stream.array.count;
}

void formatUcs2(Ucs2& target, const PureUcs2& pattern, std::int32_t count,
                const FormatParameter_Ucs2* parameters) {
  TextOutputStream stream;
  print(stream, pattern, count, parameters);
  // Each unit takes 2 bytes in the stream, so the byte count is halved.
  const std::int32_t units = stream.array.count() / 2;
  target.allocate(units);
  copyPrefix(stream, target.writableData(), units * 2);
}

void formatUcs2(Ucs2& target, const PureString& pattern, std::int32_t count,
                const FormatParameter_Ucs2* parameters) {
  Ucs2 decoded;
  // Not UTF-8: the pattern stays null and the result is empty.
  (void)decoded.set(pattern.data, pattern.length);
  formatUcs2(target, decoded, count, parameters);
}

std::int32_t formatUcs2Buffer(std::uint16_t* buffer, std::int32_t capacity, const PureUcs2& pattern,
                              std::int32_t count, const FormatParameter_Ucs2* parameters) {
  ArrayOutputStream<StaticArray<unsigned short>, unsigned short> stream(buffer, capacity);
  print(stream, pattern, count, parameters);
  return stream.array.count;
}

std::int32_t formatUcs2Buffer(std::uint16_t* buffer, std::int32_t capacity, const PureString& pattern,
                              std::int32_t count, const FormatParameter_Ucs2* parameters) {
  // A null pattern is treated as an empty one.
  const std::int32_t n = pattern.data != nullptr && pattern.length > 0 ? pattern.length : 0;
  EmbeddedOrAllocatedBuffer<std::uint16_t, 1024> widened;
  widened.allocate(n);
  // Each byte as a signed 8-bit value: ASCII is unchanged.
  for (std::int32_t i = 0; i < n; ++i) {
    // Byte 0x41 becomes 0x0041, and byte 0xC3 becomes the signed value -61 and so the unit 0xFFC3.
    widened.buffer[i] =
        static_cast<std::uint16_t>(static_cast<std::int16_t>(static_cast<signed char>(pattern.data[i])));
  }
  return formatUcs2Buffer(buffer, capacity, PureUcs2(widened.buffer, n), count, parameters);
}

}  // namespace Private

}  // namespace Jy
