#pragma once

#include "jy/containers/ObjectLifetimeManager.h"

#include <cstdint>
#include <cstring>

#include "jy/core/FormatParameter.h"
#include "jy/core/String.h"
#include "jy/core/Utf8Util.h"

namespace Jy {

class OutputStream;
class BufferedOutputStream;
class PureUcs2;
class Ucs2;

namespace Private {
// Formats into an owned text, replacing it; the result is never the null text.
// An 8-bit pattern is decoded as UTF-8 first; when it is not valid UTF-8 the
// result is empty.
void formatUcs2(Ucs2& target, const PureUcs2& pattern, std::int32_t count,
                const FormatParameter_Ucs2* parameters);
void formatUcs2(Ucs2& target, const PureString& pattern, std::int32_t count,
                const FormatParameter_Ucs2* parameters);
// Formats into a caller's buffer of `capacity` units, stopping there; answers
// the units written. An 8-bit pattern is widened byte by byte as signed values.
std::int32_t formatUcs2Buffer(std::uint16_t* buffer, std::int32_t capacity, const PureUcs2& pattern,
                              std::int32_t count, const FormatParameter_Ucs2* parameters);
std::int32_t formatUcs2Buffer(std::uint16_t* buffer, std::int32_t capacity, const PureString& pattern,
                              std::int32_t count, const FormatParameter_Ucs2* parameters);
}  // namespace Private

// UTF-16 text held as UCS-2: one 16-bit unit per character, lengths in units.
// A null data pointer is the null text; equality tells it from the empty text,
// order does not.
class PureUcs2 {
 public:
  const std::uint16_t* data = nullptr;
  std::int32_t length = 0;

  constexpr PureUcs2() = default;
  constexpr PureUcs2(const std::uint16_t* d, std::int32_t n) : data(d), length(d != nullptr ? n : 0) {}

  bool isNull() const { return data == nullptr; }
  std::uint16_t operator[](std::int32_t index) const { return data[index]; }

  bool operator==(const PureUcs2& other) const;
  bool operator!=(const PureUcs2& other) const { return !(*this == other); }
  // Units compared unsigned, the shorter of two equal runs first; no pointer test.
  std::int32_t compare(const PureUcs2& other) const;
  bool operator<(const PureUcs2& other) const { return compare(other) < 0; }
  bool operator>(const PureUcs2& other) const { return compare(other) > 0; }

  // Base 0 integer / decimal float of ASCII text consumed whole; the empty text
  // gives 0. A unit of 0x80 or above, text not wholly a number, or a number
  // outside the type's range (a float too large, not one too small) stops the
  // program.
  std::int32_t asS32() const;
  float asFloat() const;
};

class ConstUcs2 : public PureUcs2 {
 public:
  using PureUcs2::PureUcs2;
  constexpr ConstUcs2() = default;
  constexpr ConstUcs2(const PureUcs2& view) : PureUcs2(view) {}  // NOLINT(google-explicit-constructor)
};

// A view whose units may be changed in place.
class PureStaticUcs2 {
 public:
  std::uint16_t* data;
  std::int32_t length;

  PureStaticUcs2(std::uint16_t* d, std::int32_t n) : data(d), length(d != nullptr && n > 0 ? n : 0) {}
  PureUcs2 view() const { return PureUcs2(data, length); }
  operator PureUcs2() const { return view(); }  // NOLINT(google-explicit-constructor)

  // "a" to "z" become "A" to "Z" (the C locale's toupper); nothing else changes.
  void toUpperCase();
};

// A view over a caller's buffer; `length` starts as its capacity in units and
// becomes the number of units written by formatting. The capacity is kept so
// that formatting never writes past the buffer.
class StaticUcs2 {
 public:
  std::uint16_t* data;
  std::int32_t length;
  std::int32_t capacity;

  StaticUcs2(std::uint16_t* buffer, std::int32_t size)
      : data(buffer), length(buffer != nullptr && size > 0 ? size : 0), capacity(length) {}
  PureUcs2 view() const { return PureUcs2(data, length); }
  operator PureUcs2() const { return view(); }  // NOLINT(google-explicit-constructor)

  // Formats from the start of the buffer (an 8-bit pattern is widened byte by
  // byte); text beyond the capacity is cut.
  template <class... V>
  requires(sizeof...(V) > 0) StaticUcs2& format(const PureUcs2& pattern, const V&... values) {
    const FormatParameter_Ucs2 parameters[] = {FormatParameter_Ucs2(values)...};
    length = Private::formatUcs2Buffer(data, capacity, pattern, static_cast<std::int32_t>(sizeof...(V)),
                                       parameters);
    return *this;
  }
  template <class... V>
  requires(sizeof...(V) > 0) StaticUcs2& format(const PureString& pattern, const V&... values) {
    const FormatParameter_Ucs2 parameters[] = {FormatParameter_Ucs2(values)...};
    length = Private::formatUcs2Buffer(data, capacity, pattern, static_cast<std::int32_t>(sizeof...(V)),
                                       parameters);
    return *this;
  }
};

// Owns an exact-size heap copy of its units.
class Ucs2 : public PureUcs2 {
 public:
  Ucs2() = default;
  Ucs2(const PureUcs2& text);  // NOLINT(google-explicit-constructor)
  Ucs2(const Ucs2& other);
  Ucs2(Ucs2&& other) noexcept;
  ~Ucs2();

  Ucs2& operator=(const Ucs2& other);
  Ucs2& operator=(Ucs2&& other) noexcept;
  Ucs2& operator=(const PureUcs2& text);

  // Copies the units; a null pointer gives the null text.
  void set(const std::uint16_t* units, std::int32_t count);
  // Decodes UTF-8; false, with the text unchanged, on a malformed sequence or
  // a character above U+FFFF. A null pointer gives the null text.
  bool set(const char* utf8, std::int32_t byteCount);
  // Replaces the text by `count` units of undefined contents.
  void allocate(std::int32_t count);

  std::uint16_t* writableData() { return const_cast<std::uint16_t*>(data); }

  // Replaces the text by the formatted UTF-16 pattern.
  template <class... V>
  requires(sizeof...(V) > 0) Ucs2& format(const PureUcs2& pattern, const V&... values) {
    const FormatParameter_Ucs2 parameters[] = {FormatParameter_Ucs2(values)...};
    Private::formatUcs2(*this, pattern, static_cast<std::int32_t>(sizeof...(V)), parameters);
    return *this;
  }
  // The same with a UTF-8 pattern; a pattern that is not valid UTF-8 gives
  // the empty text.
  template <class... V>
  requires(sizeof...(V) > 0) Ucs2& format(const PureString& pattern, const V&... values) {
    const FormatParameter_Ucs2 parameters[] = {FormatParameter_Ucs2(values)...};
    Private::formatUcs2(*this, pattern, static_cast<std::int32_t>(sizeof...(V)), parameters);
    return *this;
  }

 private:
  void adopt(std::uint16_t* units, std::int32_t count);
};

namespace Private {
// Decodes at most `capacity` characters of UTF-8 into `out`, one unit each
// (the low 16 bits of the code point); never reads past `byteCount` bytes.
std::int32_t decodeUtf8Cut(const char* utf8, std::int32_t byteCount, std::uint16_t* out,
                           std::int32_t capacity);
}  // namespace Private

// UTF-16 text in N inline units; nothing is stored past the N-th unit.
template <int N>
class EmbeddedUcs2 {
  static_assert(N > 0, "an embedded text holds at least one unit");

 public:
  std::int32_t length = 0;
  std::uint16_t data[N];

  EmbeddedUcs2() = default;
  EmbeddedUcs2(const EmbeddedUcs2& other) { set(other.view()); }
  EmbeddedUcs2& operator=(const EmbeddedUcs2& other) {
    if (this != &other) set(other.view());
    return *this;
  }

  // Copies at most N units.
  void set(const PureUcs2& text) {
    std::int32_t n = text.length < 0 ? 0 : text.length;
    if (n > N) n = N;
    if (n > 0) std::memmove(data, text.data, static_cast<std::size_t>(n) * sizeof(std::uint16_t));
    length = n;
  }

  // Decodes UTF-8 leniently, cutting the text at N units; a character above
  // U+FFFF leaves its low 16 bits, a sequence cut off by the end of the bytes
  // leaves U+FFFD.
  void setAsUtf8(const char* utf8, std::int32_t byteCount) {
    length = Private::decodeUtf8Cut(utf8, byteCount, data, N);
  }

  // Formats into the N units (an 8-bit pattern is widened byte by byte);
  // longer text is cut.
  template <class... V>
  requires(sizeof...(V) > 0) EmbeddedUcs2& format(const PureUcs2& pattern, const V&... values) {
    const FormatParameter_Ucs2 parameters[] = {FormatParameter_Ucs2(values)...};
    length = Private::formatUcs2Buffer(data, N, pattern, static_cast<std::int32_t>(sizeof...(V)), parameters);
    return *this;
  }
  template <class... V>
  requires(sizeof...(V) > 0) EmbeddedUcs2& format(const PureString& pattern, const V&... values) {
    const FormatParameter_Ucs2 parameters[] = {FormatParameter_Ucs2(values)...};
    length = Private::formatUcs2Buffer(data, N, pattern, static_cast<std::int32_t>(sizeof...(V)), parameters);
    return *this;
  }

  static constexpr std::int32_t capacity() { return N; }
  PureUcs2 view() const { return PureUcs2(data, length < 0 ? 0 : (length > N ? N : length)); }
  operator PureUcs2() const { return view(); }  // NOLINT(google-explicit-constructor)
  bool operator==(const PureUcs2& other) const { return view() == other; }
};

// Format parameter of UTF-16 text: optional minimum width, spaces after the
// text (alignment 0) or before it (alignment 1).
class fucs2 {
 public:
  const std::uint16_t* text;
  std::int32_t length;
  std::int32_t width;
  std::int32_t alignment;

  fucs2(const PureUcs2& t, std::int32_t w = -1, std::int32_t a = 1)  // NOLINT(google-explicit-constructor)
      : text(t.data), length(t.length > 0 ? t.length : 0), width(w), alignment(a) {}
  template <int N>
  fucs2(const EmbeddedUcs2<N>& t, std::int32_t w = -1,
        std::int32_t a = 1)  // NOLINT(google-explicit-constructor)
      : fucs2(t.view(), w, a) {}

  // To 8-bit output: without a width non-ASCII units print as "*"; with one,
  // each unit prints as its low byte.
  void print(OutputStream& out) const;
  // To UTF-16 output; a width stops the program (UTF-16 output is never padded).
  void printUcs2(OutputStream& out) const;
  void printUcs2(BufferedOutputStream& out) const;
};

namespace detail {
// UTF-16 text with no width: to 8-bit output with "*" for every unit of 0x80
// or above, to UTF-16 output unchanged.
void printUnits(OutputStream& out, const std::uint16_t* text, std::int32_t length);
void printUnitsUcs2(OutputStream& out, const std::uint16_t* text, std::int32_t length);
void printUnitsUcs2(BufferedOutputStream& out, const std::uint16_t* text, std::int32_t length);
}  // namespace detail

// Every UTF-16 text type prints as its units, with no width.
template <class T>
struct PrintUnits {
  static PureUcs2 viewOf(const void* value) {
    const T& text = *static_cast<const T*>(value);
    return PureUcs2(text.data, text.length);
  }
  static void print(OutputStream& out, const void* value) {
    const PureUcs2 v = viewOf(value);
    detail::printUnits(out, v.data, v.length);
  }
  static void printUcs2(OutputStream& out, const void* value) {
    const PureUcs2 v = viewOf(value);
    detail::printUnitsUcs2(out, v.data, v.length);
  }
  static void printUcs2(BufferedOutputStream& out, const void* value) {
    const PureUcs2 v = viewOf(value);
    detail::printUnitsUcs2(out, v.data, v.length);
  }
};

template <>
struct PrintObject<PureUcs2> : PrintUnits<PureUcs2> {};
template <>
struct PrintObject<ConstUcs2> : PrintUnits<ConstUcs2> {};
template <>
struct PrintObject<Ucs2> : PrintUnits<Ucs2> {};
template <>
struct PrintObject<StaticUcs2> : PrintUnits<StaticUcs2> {};
template <>
struct PrintObject<PureStaticUcs2> : PrintUnits<PureStaticUcs2> {};
template <int N>
struct PrintObject<EmbeddedUcs2<N>> {
  static void print(OutputStream& out, const void* value) {
    const PureUcs2 v = static_cast<const EmbeddedUcs2<N>*>(value)->view();
    detail::printUnits(out, v.data, v.length);
  }
  static void printUcs2(OutputStream& out, const void* value) {
    const PureUcs2 v = static_cast<const EmbeddedUcs2<N>*>(value)->view();
    detail::printUnitsUcs2(out, v.data, v.length);
  }
  static void printUcs2(BufferedOutputStream& out, const void* value) {
    const PureUcs2 v = static_cast<const EmbeddedUcs2<N>*>(value)->view();
    detail::printUnitsUcs2(out, v.data, v.length);
  }
};
// A UTF-16 text parameter with its own width (8-bit output only: UTF-16
// output is never padded).
template <>
struct PrintObject<fucs2> {
  static void print(OutputStream& out, const void* value) { static_cast<const fucs2*>(value)->print(out); }
  static void printUcs2(OutputStream& out, const void* value) {
    static_cast<const fucs2*>(value)->printUcs2(out);
  }
  static void printUcs2(BufferedOutputStream& out, const void* value) {
    static_cast<const fucs2*>(value)->printUcs2(out);
  }
};

// Owns only a pointer to its heap text: moving its bytes keeps it valid.
template <>
struct IsRelocatable<Ucs2> : std::true_type {};

// The UTF-8 form of the units as an owned text (empty, not null, for none).
String toUtf8(const std::uint16_t* units, std::int32_t count);

}  // namespace Jy
