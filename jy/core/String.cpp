/*
 * Text handling in three layers: PureString views bytes it does not own (data, length), with
 * comparison, search, number parsing and hashing; ConstString is consumed from the front; String
 * owns heap bytes made by allocateText, whose header stores the capacity that lets appends grow in
 * place. Every owned buffer passes through adopt, which frees the previous one. fstring writes
 * padded text to output streams, and directoryExtensionFilenameCompare orders paths by directory,
 * then extension, then name.
 */
#include "jy/core/String.h"

#include <locale.h>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "jy/base/Fatal.h"
#include "jy/core/CLocale.h"
#include "jy/core/OutputStream.h"

namespace Jy {

namespace {

// Clamps a length below zero to zero, so a negative count acts as empty wherever it is used.
std::int32_t positive(std::int32_t n) { return n > 0 ? n : 0; }

std::int32_t lengthOfCString(const char* cstring) {
  const std::size_t n = std::strlen(cstring);
  // strlen gives a size_t, which must fit the 32-bit signed length used by every text.
  if (n > static_cast<std::size_t>(INT32_MAX)) JY_FATAL("C string longer than a text can be");
  return static_cast<std::int32_t>(n);
}

// Order of two runs by Algorithm "compare" without the pointer tests: signed
// bytes, then the shorter first.
std::int32_t compareBytes(const char* a, std::int32_t an, const char* b, std::int32_t bn) {
  // Bytes compare as signed, so a byte of 0x80 or above sorts before plain ASCII; for example "ab"
  // against "abc" matches for two bytes and then the shorter comes first.
  const std::int32_t n = std::min(positive(an), positive(bn));
  for (std::int32_t i = 0; i < n; ++i) {
    const auto x = static_cast<signed char>(a[i]);
    const auto y = static_cast<signed char>(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (an == bn) return 0;
  return an < bn ? -1 : 1;
}

std::int32_t compareViews(const PureString& a, const PureString& b) {
  // The same view is equal even when null; otherwise a null view sorts before any non-null one,
  // including an empty one.
  if (a.data == b.data && a.length == b.length) return 0;
  if (a.data == nullptr) return -1;
  if (b.data == nullptr) return 1;
  return compareBytes(a.data, a.length, b.data, b.length);
}

// Heap text keeps its capacity in a header just before its bytes, so that
// appending can grow the buffer geometrically (amortised constant time per
// byte) without a field of its own in every string. The header's size keeps
// the bytes as aligned as the allocation.
constexpr std::size_t kTextHeader = alignof(std::max_align_t);

// Capacity is the clamped count, for example 10 gives a block of kTextHeader + 10 bytes with 10
// recorded in the header.
char* allocateText(std::int32_t count) {
  const std::int32_t n = positive(count);
  // An empty text still owns one byte past the header, so its pointer stays
  // inside the block (leak checkers do not count a pointer one past the end).
  char* block = new char[kTextHeader + static_cast<std::size_t>(n > 0 ? n : 1)];
  // memcpy stores the capacity without an int access into the char block.
  std::memcpy(block, &n, sizeof n);
  return block + kTextHeader;
}

// Steps back over the header to reach the block new[] returned; only pointers from allocateText
// may be passed.
void freeText(const char* bytes) {
  if (bytes != nullptr) delete[](bytes - kTextHeader);
}

// Reads the header that allocateText wrote; bytes must come from allocateText.
std::int32_t capacityOf(const char* bytes) {
  std::int32_t n = 0;
  std::memcpy(&n, bytes - kTextHeader, sizeof n);
  return n;
}

}  // namespace

// ---------------------------------------------------------------- PureString

PureString::PureString(const char* cstring)
    : data(cstring), length(cstring != nullptr ? lengthOfCString(cstring) : 0) {}

bool PureString::operator==(const PureString& other) const {
  if (length != other.length) return false;
  // Two null views with equal length are equal, while null against a non-null empty view is not.
  if (data == nullptr && other.data == nullptr) return true;
  if (data == nullptr || other.data == nullptr) return false;
  return length <= 0 || std::memcmp(data, other.data, static_cast<std::size_t>(length)) == 0;
}

std::int32_t PureString::compare(const PureString& other) const { return compareViews(*this, other); }

std::int32_t PureString::compareIgnoreCase(const char* cstring) const {
  const PureString other(cstring);
  if (data == other.data && length == other.length) return 0;
  if (data == nullptr) return -1;
  if (other.data == nullptr) return 1;
  // Only ASCII a to z fold, to upper case; every other byte compares as itself, as a signed value.
  const auto fold = [](char c) -> signed char {
    return static_cast<signed char>(c >= 'a' && c <= 'z' ? c - 0x20 : c);
  };
  // other.length is never negative, since it comes from strlen.
  const std::int32_t n = std::min(positive(length), other.length);
  for (std::int32_t i = 0; i < n; ++i) {
    const signed char x = fold(data[i]);
    const signed char y = fold(other.data[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (length == other.length) return 0;
  return length < other.length ? -1 : 1;
}

bool PureString::endsWith(const PureString& suffix) const {
  // A null text ends only with an empty suffix, while a non-null text ends with every empty one.
  if (data == nullptr) return suffix.length == 0;
  if (length < suffix.length) return false;
  if (suffix.length <= 0) return true;
  return std::memcmp(data + (length - suffix.length), suffix.data, static_cast<std::size_t>(suffix.length)) ==
         0;
}

std::int32_t PureString::firstIndexOf(const PureString& needle) const {
  // An empty needle is found at 0 in any non-null text.
  if (data == nullptr || length < needle.length) return -1;
  if (needle.length <= 0) return 0;
  const std::int32_t last = length - needle.length;
  // Candidates are the places of the needle's first byte.
  std::int32_t i = 0;
  // For example "hello" and "lo": last is 3; memchr finds 'l' at 2, but "ll" fails; from 3 it
  // finds 'l' again and "lo" matches, giving 3.
  while (i <= last) {
    // The range ends at last, so a candidate never leaves room for less than the whole needle.
    const void* hit = std::memchr(data + i, needle.data[0], static_cast<std::size_t>(last - i + 1));
    if (hit == nullptr) return -1;
    i = static_cast<std::int32_t>(static_cast<const char*>(hit) - data);
    if (std::memcmp(data + i, needle.data, static_cast<std::size_t>(needle.length)) == 0) return i;
    ++i;
  }
  return -1;
}

namespace {

// One number read by the C library over a terminated copy of the text:
// `whole` when the text is non-empty and was consumed whole, `overflow` when
// the library reported ERANGE. errno is left as the caller had it.
template <class T, class Parse>
T parseWhole(const PureString& text, bool& whole, bool& overflow, Parse parse) {
  whole = false;
  overflow = false;
  // An empty or null text is never a number.
  if (text.length <= 0 || text.data == nullptr) return T{};
  // z.result is the terminated copy the C conversions need.
  StringZeroTerminator<512> z(text);
  char* end = nullptr;
  // errno is cleared so that ERANGE reflects this call alone, then restored.
  const int saved = errno;
  errno = 0;
  const T value = parse(z.result, &end);
  overflow = errno == ERANGE;
  errno = saved;
  // Trailing bytes make the text not whole, for example "12x"; leading white space is consumed by
  // the library and allowed.
  whole = end == z.result + text.length;
  return value;
}

// Whether the number starts with a minus sign after the white space the C
// library skips: the unsigned conversions negate such a number instead of
// refusing it.
bool hasMinus(const PureString& text) {
  std::int32_t i = 0;
  while (i < text.length && (text.data[i] == ' ' || (text.data[i] >= '\t' && text.data[i] <= '\r'))) ++i;
  // This scan uses the same white space as the C library: space, then tab through carriage return.
  return i < text.length && text.data[i] == '-';
}

// A signed number with `ok` only when it fits [low, high].
long long parseSigned(const PureString& t, bool& ok, long long low, long long high) {
  bool whole, overflow;
  const long long value = parseWhole<long long>(
      t, whole, overflow, [](const char* s, char** e) { return strtoll_l(s, e, 0, cLocale()); });
  // The 64-bit value is range-checked afterwards, so "3000000000" reads without overflow but is
  // not a valid S32.
  ok = whole && !overflow && value >= low && value <= high;
  return value;
}

// An unsigned number with `ok` only when it is at most `high`; a negative
// number other than zero is outside every unsigned range.
unsigned long long parseUnsigned(const PureString& t, bool& ok, unsigned long long high) {
  bool whole, overflow;
  const unsigned long long value = parseWhole<unsigned long long>(
      t, whole, overflow, [](const char* s, char** e) { return strtoull_l(s, e, 0, cLocale()); });
  // strtoull accepts "-1" and returns it negated; the minus test refuses it, while "-0" reads as 0
  // and passes.
  ok = whole && !overflow && value <= high && (value == 0 || !hasMinus(t));
  return value;
}

// A float with `ok` unless it overflowed to infinity; a number too small
// for a float reads as the nearest one (a denormal or zero) and is kept.
float parseFloat(const PureString& t, bool& ok) {
  bool whole, overflow;
  const float value = parseWhole<float>(t, whole, overflow,
                                        [](const char* s, char** e) { return strtof_l(s, e, cLocale()); });
  // ERANGE with a finite result is an underflow and is accepted: "1e-50" gives a denormal or zero,
  // while "1e50" gives infinity and fails. Text such as "inf" sets no ERANGE and passes.
  ok = whole && !(overflow && std::isinf(value));
  return value;
}

std::int32_t parseS32(const PureString& t, bool& ok) {
  return static_cast<std::int32_t>(parseSigned(t, ok, INT32_MIN, INT32_MAX));
}
std::uint32_t parseU32(const PureString& t, bool& ok) {
  return static_cast<std::uint32_t>(parseUnsigned(t, ok, UINT32_MAX));
}
std::int64_t parseS64(const PureString& t, bool& ok) {
  return static_cast<std::int64_t>(parseSigned(t, ok, INT64_MIN, INT64_MAX));
}
std::uint64_t parseU64(const PureString& t, bool& ok) {
  return static_cast<std::uint64_t>(parseUnsigned(t, ok, UINT64_MAX));
}

template <class T>
T required(T value, bool ok) {
  // The as functions expect numeric text; the matching is functions test it without stopping the
  // program.
  if (!ok) JY_FATAL("text is not a number of the kind asked for");
  return value;
}

}  // namespace

// Each is function runs the same parse as its as partner and drops the value.
bool PureString::isS32() const {
  bool ok;
  parseS32(*this, ok);
  return ok;
}
bool PureString::isU32() const {
  bool ok;
  parseU32(*this, ok);
  return ok;
}
bool PureString::isS64() const {
  bool ok;
  parseS64(*this, ok);
  return ok;
}
bool PureString::isU64() const {
  bool ok;
  parseU64(*this, ok);
  return ok;
}
bool PureString::isFloat() const {
  bool ok;
  parseFloat(*this, ok);
  return ok;
}

std::int32_t PureString::asS32() const {
  bool ok;
  const std::int32_t v = parseS32(*this, ok);
  return required(v, ok);
}
std::uint32_t PureString::asU32() const {
  bool ok;
  const std::uint32_t v = parseU32(*this, ok);
  return required(v, ok);
}
std::int64_t PureString::asS64() const {
  bool ok;
  const std::int64_t v = parseS64(*this, ok);
  return required(v, ok);
}
std::uint64_t PureString::asU64() const {
  bool ok;
  const std::uint64_t v = parseU64(*this, ok);
  return required(v, ok);
}
float PureString::asFloat() const {
  bool ok;
  const float v = parseFloat(*this, ok);
  return required(v, ok);
}

namespace {

// The leading number of a non-empty text (after white space), read with
// strtol's rules: the bytes consumed (0 when no number starts the text) and
// whether it fits 32 signed bits.
bool leadingS32(const PureString& text, std::int32_t& consumed, std::int32_t& value) {
  StringZeroTerminator<512> z(text);
  char* end = nullptr;
  const int saved = errno;
  errno = 0;
  // Base 0 as in parseSigned; the parse runs in 64 bits, then range-checks against 32.
  const long long parsed = strtoll_l(z.result, &end, 0, cLocale());
  const bool overflow = errno == ERANGE;
  errno = saved;
  // With no number at the start, strtoll leaves end at the beginning, so consumed is 0; skipped
  // white space counts as consumed.
  consumed = static_cast<std::int32_t>(end - z.result);
  // value is written only on success.
  if (consumed <= 0 || overflow || parsed < INT32_MIN || parsed > INT32_MAX) return false;
  value = static_cast<std::int32_t>(parsed);
  return true;
}

}  // namespace

std::int32_t PureString::chopS32(ConstString& rest) const {
  const char* const start = data;
  const std::int32_t n = length;
  // For example "42,7" returns 42 and leaves rest as ",7"; empty text, text with no leading
  // number, and a number outside 32 bits each stop the program.
  if (n <= 0 || start == nullptr) JY_FATAL("no number to chop from empty text");
  std::int32_t consumed = 0;
  std::int32_t value = 0;
  const bool fits = leadingS32(*this, consumed, value);
  if (consumed <= 0) JY_FATAL("text does not start with a number");
  if (!fits) JY_FATAL("number does not fit 32 signed bits");
  rest.data = start + consumed;
  rest.length = n - consumed;
  return value;
}

// Like chopS32, but every failure returns false and leaves value and rest unchanged.
bool PureString::echopS32(ConstString& rest, std::int32_t& value) const {
  if (length <= 0 || data == nullptr) return false;
  const char* const start = data;
  const std::int32_t n = length;
  std::int32_t consumed = 0;
  std::int32_t parsed = 0;
  if (!leadingS32(*this, consumed, parsed)) return false;
  value = parsed;
  rest.data = start + consumed;
  rest.length = n - consumed;
  return true;
}

// Each byte is added and then stirred by a shift-xor and a shift-add, starting from a fixed seed;
// a negative length hashes no bytes.
std::uint32_t PureString::hashcode_fast() const {
  std::uint32_t h = 0x7F45A324u;
  for (std::int32_t i = 0; i < length; ++i) {
    h += static_cast<unsigned char>(data[i]);
    h ^= h << 13;
    h += h >> 2;
  }
  // The length is mixed in, then six shift steps spread the bits over the whole word.
  h += static_cast<std::uint32_t>(positive(length));
  h ^= h << 3;
  h += h >> 7;
  h ^= h << 2;
  h += h >> 17;
  h ^= h << 23;
  h += h >> 4;
  return h;
}

// ---------------------------------------------------------------- ConstString

void ConstString::removeLeading_wsnlhc(std::int32_t& line) {
  while (length > 0) {
    const char c = *data;
    if (c == '\t' || c == '\r' || c == ' ') {
      ++data;
      --length;
    } else if (c == '\n') {
      ++data;
      --length;
      ++line;
    } else if (c == '#') {
      // A comment with no newline after it takes the rest of the text and adds no line.
      const void* lf = std::memchr(data, '\n', static_cast<std::size_t>(length));
      if (lf == nullptr) {
        data += length;
        length = 0;
        return;
      }
      const auto skipped = static_cast<std::int32_t>(static_cast<const char*>(lf) - data) + 1;
      data += skipped;
      length -= skipped;
      ++line;
    } else {
      return;
    }
  }
}

// ---------------------------------------------------------------- String

String::String(const char* cstring) { set(cstring); }

String::String(const PureString& text) { set(text.data, text.length); }

// The base starts null, so set has no previous bytes to free.
String::String(const String& other) : PureString() { set(other.data, other.length); }

// The source is left null, so its destructor frees nothing.
String::String(String&& other) noexcept : PureString(other) {
  other.data = nullptr;
  other.length = 0;
}

String::~String() { freeText(data); }

// set copies before adopt frees the old bytes, so assigning a string to itself keeps its text.
String& String::operator=(const String& other) {
  set(other.data, other.length);
  return *this;
}

String& String::operator=(String&& other) noexcept {
  // Without this test, a move into itself would free the bytes it is about to keep.
  if (this != &other) {
    freeText(data);
    data = other.data;
    length = other.length;
    other.data = nullptr;
    other.length = 0;
  }
  return *this;
}

String& String::operator=(const PureString& text) {
  set(text.data, text.length);
  return *this;
}

String& String::operator=(const char* cstring) {
  set(cstring);
  return *this;
}

// Takes ownership of bytes, which must come from allocateText; null forces length 0.
void String::adopt(char* bytes, std::int32_t count) {
  freeText(data);
  data = bytes;
  length = bytes != nullptr ? count : 0;
}

void String::set(const char* text, std::int32_t count) {
  if (text == nullptr) {
    // A null text has no bytes, whatever count the caller passed.
    adopt(nullptr, 0);
    return;
  }
  // A negative count makes an empty text that is not null, for example set("abc", -1).
  const std::int32_t n = positive(count);
  char* copy = allocateText(n);
  if (n > 0) std::memcpy(copy, text, static_cast<std::size_t>(n));
  adopt(copy, n);
}

void String::set(const char* cstring) {
  if (cstring == nullptr) {
    adopt(nullptr, 0);
    return;
  }
  set(cstring, lengthOfCString(cstring));
}

// The new bytes are left uninitialised; the caller fills all count of them.
void String::allocate(std::int32_t count) {
  if (count < 0) JY_FATAL("negative text size");
  adopt(allocateText(count), count);
}

void String::setTerminated(const PureString& text) {
  const std::int32_t n = text.data != nullptr ? positive(text.length) : 0;
  // n + 1 would overflow at INT32_MAX.
  if (n == INT32_MAX) JY_FATAL("text too long to terminate");
  // One extra byte holds the zero terminator, which length leaves out, so data can be passed as a
  // C string.
  char* copy = allocateText(n + 1);
  if (n > 0) std::memcpy(copy, text.data, static_cast<std::size_t>(n));
  copy[n] = 0;
  adopt(copy, n);
}

String& String::operator+=(const PureString& text) {
  const std::int32_t extra = text.data != nullptr ? positive(text.length) : 0;
  // Appending nothing never allocates, even to a null string.
  if (extra == 0) return *this;
  const std::int32_t have = positive(length);
  if (have > INT32_MAX - extra) JY_FATAL("text too long");
  const std::int32_t needed = have + extra;
  // A buffer from set or a first append has capacity equal to its length, so only a doubled buffer
  // takes this path.
  if (data != nullptr && capacityOf(data) >= needed) {
    std::memcpy(writableData() + have, text.data, static_cast<std::size_t>(extra));
    length = needed;
    return *this;
  }
  // A first append copies exactly; a text that keeps growing doubles.
  const std::int32_t capacity =
      have == 0 ? needed : std::max(needed, have > INT32_MAX / 2 ? INT32_MAX : 2 * have);
  // For example 10 bytes plus 3 needs 13 and gets capacity 20, so the next appends of up to 7
  // bytes fit in place.
  char* joined = allocateText(capacity);
  if (have > 0) std::memcpy(joined, data, static_cast<std::size_t>(have));
  std::memcpy(joined + have, text.data, static_cast<std::size_t>(extra));
  // The old bytes were copied before adopt frees them, so text may point into this string itself.
  adopt(joined, needed);
  return *this;
}

// The char is appended as a one-byte view.
String& String::operator+=(char c) { return *this += PureString(&c, 1); }

// ---------------------------------------------------------------- fstring

namespace {

template <class Out>
void printPadded(const fstring& p, OutputStream& filler, Out&& writeText) {
  // A negative width writes the text without padding.
  if (p.width < 0) {
    writeText();
    return;
  }
  // For example width 6 and length 2 pad with 4 spaces; text at or over the width gets none.
  const std::int32_t pad = std::max(0, p.width - p.length);
  // Alignment 0 writes text then spaces, and 1 writes spaces then text.
  if (p.alignment == 0) {
    writeText();
    filler.fill(' ', pad);
  } else if (p.alignment == 1) {
    filler.fill(' ', pad);
    writeText();
  }
}

}  // namespace

void fstring::print(OutputStream& out) const {
  printPadded(*this, out, [&] {
    if (length > 0) out.writeSafe(text, length);
  });
}

void fstring::printUcs2(OutputStream& out) const {
  // Spaces and text both go through the same wrapper around out, so padding is emitted in the same
  // form as the text.
  CharToUcs2_OutputStream_OutputStreamWrapper wide(&out);
  printPadded(*this, wide, [&] {
    if (length > 0) wide.writeSafe(text, length);
  });
}

void fstring::printUcs2(BufferedOutputStream& out) const {
  CharToUcs2_BufferedOutputStream_OutputStreamWrapper wide(&out);
  printPadded(*this, wide, [&] {
    if (length > 0) wide.writeSafe(text, length);
  });
}

// ---------------------------------------------------------------- path order

namespace {

// Scans from the end for either byte and returns -1 if neither occurs; passing the same byte twice
// searches for one.
std::int32_t lastIndexOf(const PureString& s, char a, char b) {
  for (std::int32_t i = s.length - 1; i >= 0; --i) {
    if (s.data[i] == a || s.data[i] == b) return i;
  }
  return -1;
}

}  // namespace

std::int32_t directoryExtensionFilenameCompare(ConstString a, ConstString b) {
  // With no separator the directory part is empty, as it is for a path such as "/x".
  const std::int32_t da = std::max(0, lastIndexOf(a, '/', '\\'));
  const std::int32_t db = std::max(0, lastIndexOf(b, '/', '\\'));
  if (const std::int32_t r = compareViews(PureString(a.data, da), PureString(b.data, db)); r != 0) return r;
  // The rest keeps its leading separator, for example "/b.txt" from "a/b.txt".
  const PureString ra(a.data == nullptr ? nullptr : a.data + da, a.length - da);
  const PureString rb(b.data == nullptr ? nullptr : b.data + db, b.length - db);
  // Without a dot the index is 0, so the whole rest compares as the extension and the name part is
  // empty.
  const std::int32_t ea = std::max(0, lastIndexOf(ra, '.', '.'));
  const std::int32_t eb = std::max(0, lastIndexOf(rb, '.', '.'));
  // For example "a/b.txt" against "a/c.png": directories are both "a", and ".png" sorts before
  // ".txt", so the second path comes first.
  const PureString extA(ra.data == nullptr ? nullptr : ra.data + ea, ra.length - ea);
  const PureString extB(rb.data == nullptr ? nullptr : rb.data + eb, rb.length - eb);
  if (const std::int32_t r = compareViews(extA, extB); r != 0) return r;
  // Only when directory and extension match does the part between separator and dot decide.
  return compareViews(PureString(ra.data, ea), PureString(rb.data, eb));
}

}  // namespace Jy
