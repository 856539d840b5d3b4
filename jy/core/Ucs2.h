#pragma once

#include "jy/containers/ObjectLifetimeManager.h"

#include <cstdint>
#include <cstring>

#include "jy/core/Utf8Util.h"

namespace Jy {

class OutputStream;
class BufferedOutputStream;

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
  // gives 0. A unit of 0x80 or above, or text not wholly a number, stops the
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
// becomes the number of units written by formatting.
class StaticUcs2 {
 public:
  std::uint16_t* data;
  std::int32_t length;

  StaticUcs2(std::uint16_t* buffer, std::int32_t capacity)
      : data(buffer), length(capacity > 0 ? capacity : 0) {}
  PureUcs2 view() const { return PureUcs2(data, length); }
  operator PureUcs2() const { return view(); }  // NOLINT(google-explicit-constructor)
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

// Owns only a pointer to its heap text: moving its bytes keeps it valid.
template <>
struct IsRelocatable<Ucs2> : std::true_type {};

}  // namespace Jy
