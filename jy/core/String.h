#pragma once

#include "jy/containers/ObjectLifetimeManager.h"

#include <cstdint>
#include <cstring>

#include "jy/core/EmbeddedOrAllocatedBuffer.h"
#include "jy/core/FormatParameter.h"

namespace Jy {

class OutputStream;
class BufferedOutputStream;
class ConstString;
class String;

namespace Private {
// Formats into an owned string: the old text is replaced, the result is never
// the null text.
void formatString(String& target, const PureString& pattern, std::int32_t count,
                  const FormatParameter* parameters);
// Formats into a caller's buffer, stopping at its capacity; answers the bytes written.
std::int32_t formatBuffer(char* buffer, std::int32_t capacity, const PureString& pattern, std::int32_t count,
                          const FormatParameter* parameters);
}  // namespace Private

// Text is a run of bytes with a signed 32-bit length and no terminator. A null
// data pointer is the null text, which differs from the empty text (a non-null
// pointer with length 0) in equality and order.
//
// Number tests and conversions read with base 0 (decimal, "0x" hexadecimal,
// leading-"0" octal) in the C locale and must consume the whole text. A
// number outside its type's range is not of that kind: it never wraps or
// saturates, and an unsigned kind refuses a negative number other than zero.
class PureString {
 public:
  const char* data = nullptr;
  std::int32_t length = 0;

  constexpr PureString() = default;
  constexpr PureString(const char* d, std::int32_t n) : data(d), length(d != nullptr ? n : 0) {}
  // The bytes up to the NUL; a null pointer gives the null text.
  PureString(const char* cstring);  // NOLINT(google-explicit-constructor): texts pass as views

  bool isNull() const { return data == nullptr; }
  char operator[](std::int32_t index) const { return data[index]; }

  bool operator==(const PureString& other) const;
  bool operator!=(const PureString& other) const { return !(*this == other); }
  // A null C string counts as the null text.
  bool operator==(const char* cstring) const { return *this == PureString(cstring); }
  bool operator!=(const char* cstring) const { return !(*this == cstring); }

  // -1, 0 or 1; the null text first, bytes compared as signed values, the
  // shorter of two equal runs first.
  std::int32_t compare(const PureString& other) const;
  bool operator<(const PureString& other) const { return compare(other) < 0; }
  // compare with "a" to "z" folded to upper case on both sides.
  std::int32_t compareIgnoreCase(const char* cstring) const;

  bool endsWith(const PureString& suffix) const;
  std::int32_t firstIndexOf(const PureString& needle) const;

  bool isS32() const;
  bool isU32() const;
  bool isS64() const;
  bool isU64() const;
  // A float may be too small to tell from zero (it reads as the nearest
  // float); one too large for a float is refused, spelt-out infinity is not.
  bool isFloat() const;
  // Stop the program on any text that the matching test refuses.
  std::int32_t asS32() const;
  std::uint32_t asU32() const;
  std::int64_t asS64() const;
  std::uint64_t asU64() const;
  float asFloat() const;
  // Parses a leading number (after white space); `rest` receives the text after
  // it and may be this object itself. Stops the program when no number starts
  // the text or it does not fit 32 signed bits.
  std::int32_t chopS32(ConstString& rest) const;
  // The same reading for outside text: false, with `rest` and `value` left
  // alone, when no number starts the text or it does not fit 32 signed bits.
  bool echopS32(ConstString& rest, std::int32_t& value) const;

  std::uint32_t hashcode_fast() const;
};

// The same view used as a parse cursor: its operations consume from the front.
class ConstString : public PureString {
 public:
  using PureString::PureString;
  constexpr ConstString() = default;
  constexpr ConstString(const PureString& view) : PureString(view) {}  // NOLINT(google-explicit-constructor)

  // Consumes tabs, carriage returns, spaces, line feeds and "#" comments up to
  // their line feed; `line` grows by one per line feed consumed.
  void removeLeading_wsnlhc(std::int32_t& line);
};

// Owns an exact-size heap copy of its text. Null, empty (a real zero-length
// allocation) and text are three different states.
class String : public PureString {
 public:
  String() = default;
  String(const char* cstring);     // NOLINT(google-explicit-constructor)
  String(const PureString& text);  // NOLINT(google-explicit-constructor)
  String(const String& other);
  String(String&& other) noexcept;
  ~String();

  String& operator=(const String& other);
  String& operator=(String&& other) noexcept;
  String& operator=(const PureString& text);
  String& operator=(const char* cstring);

  // Copies the bytes; a null pointer gives the null text.
  void set(const char* text, std::int32_t count);
  void set(const char* cstring);
  // Copies the text into a buffer one byte longer with a NUL after it, so the
  // data can be handed to C calls; the length does not count the NUL.
  void setTerminated(const PureString& text);

  // Replaces the text by `count` bytes of undefined contents, to be filled
  // through writableData().
  void allocate(std::int32_t count);

  // Appending nothing changes nothing (a null string stays null).
  String& operator+=(const PureString& text);
  String& operator+=(char c);

  // The owned bytes, for filling in place.
  char* writableData() { return const_cast<char*>(data); }

  // Replaces the text by the formatted pattern ("%n" placeholders, Format.h);
  // the values are printable values or ready parameters.
  template <class... V>
  requires(sizeof...(V) > 0) String& format(const PureString& pattern, const V&... values) {
    const FormatParameter parameters[] = {FormatParameter(values)...};
    Private::formatString(*this, pattern, static_cast<std::int32_t>(sizeof...(V)), parameters);
    return *this;
  }
  String& formatArray(const PureString& pattern, std::int32_t count, const FormatParameter* parameters) {
    Private::formatString(*this, pattern, count, parameters);
    return *this;
  }

 private:
  void adopt(char* bytes, std::int32_t count);
};

// A view over a caller's writable buffer; `length` starts as the capacity and
// becomes the number of bytes written by formatting. The capacity is kept
// beside it, so formatting never writes past the buffer, however often the
// view is reused.
class StaticString {
 public:
  char* data;
  std::int32_t length;
  std::int32_t capacity;

  StaticString(char* buffer, std::int32_t size)
      : data(buffer), length(buffer != nullptr && size > 0 ? size : 0), capacity(length) {}

  // Formats from the start of the buffer; text beyond the capacity is cut.
  template <class... V>
  requires(sizeof...(V) > 0) StaticString& format(const PureString& pattern, const V&... values) {
    const FormatParameter parameters[] = {FormatParameter(values)...};
    length =
        Private::formatBuffer(data, capacity, pattern, static_cast<std::int32_t>(sizeof...(V)), parameters);
    return *this;
  }

  PureString view() const { return PureString(data, length); }
  operator PureString() const { return view(); }  // NOLINT(google-explicit-constructor)
  bool operator==(const PureString& other) const { return view() == other; }
};

// Text in N inline characters. Nothing is ever stored past the N-th character:
// longer text is cut.
template <int N>
class EmbeddedString {
  static_assert(N > 0, "an embedded string holds at least one character");

 public:
  std::int32_t length = 0;
  char data[N];

  EmbeddedString() = default;
  explicit EmbeddedString(const PureString& text) { set(text); }
  EmbeddedString(const EmbeddedString& other) { set(other.view()); }
  EmbeddedString& operator=(const EmbeddedString& other) {
    if (this != &other) set(other.view());
    return *this;
  }

  // Copies at most N bytes of the text.
  void set(const PureString& text) {
    std::int32_t n = text.length < 0 ? 0 : text.length;
    if (n > N) n = N;
    if (n > 0) std::memmove(data, text.data, static_cast<std::size_t>(n));
    length = n;
  }

  // Formats into the N characters; longer text is cut.
  template <class... V>
  requires(sizeof...(V) > 0) EmbeddedString& format(const PureString& pattern, const V&... values) {
    const FormatParameter parameters[] = {FormatParameter(values)...};
    length = Private::formatBuffer(data, N, pattern, static_cast<std::int32_t>(sizeof...(V)), parameters);
    return *this;
  }

  static constexpr std::int32_t capacity() { return N; }
  PureString view() const { return PureString(data, length < 0 ? 0 : (length > N ? N : length)); }
  operator PureString() const { return view(); }  // NOLINT(google-explicit-constructor)
  bool operator==(const PureString& other) const { return view() == other; }
  bool operator!=(const PureString& other) const { return view() != other; }
};

// A NUL-terminated copy of a view for C calls. `result` may be the view's own
// data (when its last byte is already 0), so the view must outlive this.
template <int N>
class StringZeroTerminator {
 public:
  EmbeddedOrAllocatedBuffer<char, N> storage;
  const char* result;

  explicit StringZeroTerminator(const PureString& text) {
    const std::int32_t n = text.length > 0 && text.data != nullptr ? text.length : 0;
    if (n >= 1 && text.data[n - 1] == 0) {
      result = text.data;
      return;
    }
    if (n == INT32_MAX) JY_FATAL("text too long to terminate");
    storage.allocate(n + 1);
    if (n > 0) std::memcpy(storage.buffer, text.data, static_cast<std::size_t>(n));
    storage.buffer[n] = 0;
    result = storage.buffer;
  }
  StringZeroTerminator(const StringZeroTerminator&) = delete;
  StringZeroTerminator& operator=(const StringZeroTerminator&) = delete;
};

// Format parameter of 8-bit text: optional minimum width, padded with spaces
// after the text (alignment 0) or before it (alignment 1).
class fstring {
 public:
  const char* text;
  std::int32_t length;
  std::int32_t width;
  std::int32_t alignment;

  fstring(const PureString& t, std::int32_t w = -1,
          std::int32_t a = 1)  // NOLINT(google-explicit-constructor)
      : text(t.data), length(t.length > 0 ? t.length : 0), width(w), alignment(a) {}
  fstring(const char* cstring, std::int32_t w = -1,
          std::int32_t a = 1)  // NOLINT(google-explicit-constructor)
      : fstring(PureString(cstring), w, a) {}
  template <int N>
  fstring(const EmbeddedString<N>& t, std::int32_t w = -1,
          std::int32_t a = 1)  // NOLINT(google-explicit-constructor)
      : fstring(t.view(), w, a) {}

  void print(OutputStream& out) const;
  // The bytes widened to one UTF-16 unit each, the padding too.
  void printUcs2(OutputStream& out) const;
  void printUcs2(BufferedOutputStream& out) const;
};

namespace detail {
void printText(OutputStream& out, const char* text, std::int32_t length);
void printTextUcs2(OutputStream& out, const char* text, std::int32_t length);
void printTextUcs2(BufferedOutputStream& out, const char* text, std::int32_t length);
}  // namespace detail

// Every 8-bit text type prints as its bytes, with no width.
template <class T>
struct PrintText {
  static PureString viewOf(const void* value) {
    const T& text = *static_cast<const T*>(value);
    return PureString(text.data, text.length);
  }
  static void print(OutputStream& out, const void* value) {
    const PureString v = viewOf(value);
    detail::printText(out, v.data, v.length);
  }
  static void printUcs2(OutputStream& out, const void* value) {
    const PureString v = viewOf(value);
    detail::printTextUcs2(out, v.data, v.length);
  }
  static void printUcs2(BufferedOutputStream& out, const void* value) {
    const PureString v = viewOf(value);
    detail::printTextUcs2(out, v.data, v.length);
  }
};

template <>
struct PrintObject<PureString> : PrintText<PureString> {};
template <>
struct PrintObject<ConstString> : PrintText<ConstString> {};
template <>
struct PrintObject<String> : PrintText<String> {};
template <>
struct PrintObject<StaticString> : PrintText<StaticString> {};
template <int N>
struct PrintObject<EmbeddedString<N>> {
  static void print(OutputStream& out, const void* value) {
    const PureString v = static_cast<const EmbeddedString<N>*>(value)->view();
    detail::printText(out, v.data, v.length);
  }
  static void printUcs2(OutputStream& out, const void* value) {
    const PureString v = static_cast<const EmbeddedString<N>*>(value)->view();
    detail::printTextUcs2(out, v.data, v.length);
  }
  static void printUcs2(BufferedOutputStream& out, const void* value) {
    const PureString v = static_cast<const EmbeddedString<N>*>(value)->view();
    detail::printTextUcs2(out, v.data, v.length);
  }
};
// A text parameter with its own width and alignment.
template <>
struct PrintObject<fstring> {
  static void print(OutputStream& out, const void* value) { static_cast<const fstring*>(value)->print(out); }
  static void printUcs2(OutputStream& out, const void* value) {
    static_cast<const fstring*>(value)->printUcs2(out);
  }
  static void printUcs2(BufferedOutputStream& out, const void* value) {
    static_cast<const fstring*>(value)->printUcs2(out);
  }
};

// Path order: by directory, then by extension, then by name.
std::int32_t directoryExtensionFilenameCompare(ConstString a, ConstString b);

// Owns only a pointer to its heap text: moving its bytes keeps it valid.
template <>
struct IsRelocatable<String> : std::true_type {};

}  // namespace Jy
