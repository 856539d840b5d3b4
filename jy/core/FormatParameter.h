#pragma once

#include <cstddef>
#include <cstdint>

// The typed references that carry values into the "%n" formatter, and the
// parameter objects that decide how a number, a float, a character, a truth
// value or a pointer looks. The formatter itself and the array-backed output
// streams are in jy/core/Format.h.

namespace Jy {

class OutputStream;
class BufferedOutputStream;
class PureString;

// Specialised for every printable type: a static print for 8-bit output and
// two static printUcs2 for UTF-16 output, each taking the address of the
// value. A type without a specialisation cannot be formatted.
template <class T>
struct PrintObject;

using PrintFunction = void (*)(OutputStream&, const void*);
using PrintBufferedFunction = void (*)(BufferedOutputStream&, const void*);

// A reference to one value and the function that prints it. Built in the
// calling expression; the value must outlive the formatting call.
struct FormatParameter {
  const void* object;
  PrintFunction print;

  FormatParameter(const void* o, PrintFunction p) : object(o), print(p) {}
  template <class T>
  FormatParameter(const T& value)  // NOLINT(google-explicit-constructor): values pass as parameters
      : object(&value), print(&PrintObject<T>::print) {}
  // A parameter keeps only the address: one made from a temporary would point
  // at a dead value once its full expression ends.
  template <class T>
  FormatParameter(const T&& value) = delete;
};

// The same for UTF-16 output; printBuffered travels with the record for
// writers that print straight into a buffered stream.
struct FormatParameter_Ucs2 {
  const void* object;
  PrintFunction print;
  PrintBufferedFunction printBuffered;

  FormatParameter_Ucs2(const void* o, PrintFunction p, PrintBufferedFunction b)
      : object(o), print(p), printBuffered(b) {}
  template <class T>
  FormatParameter_Ucs2(const T& value)  // NOLINT(google-explicit-constructor)
      : object(&value), print(&PrintObject<T>::printUcs2), printBuffered(&PrintObject<T>::printUcs2) {}
  template <class T>
  FormatParameter_Ucs2(const T&& value) = delete;
};

// Alignment of padded numbers: 0 number then spaces, 1 spaces then number,
// 2 zeros in front. Other values behave as 0.
inline constexpr std::int32_t alignLeft = 0;
inline constexpr std::int32_t alignRight = 1;
inline constexpr std::int32_t alignZero = 2;

// Integer parameters. A negative width means no padding; a rendering longer
// than the width is never cut. Base 10 is decimal; fs32, fs64 and fu64 print
// every other base in lower-case hexadecimal, fu32 prints 16 as hexadecimal
// and every other base in binary.
struct fs32 {
  std::int32_t width;
  std::int32_t alignment;
  std::int32_t value;
  std::int32_t base;

  constexpr fs32(std::int32_t v, std::int32_t w = -1, std::int32_t a = alignRight,  // NOLINT
                 std::int32_t b = 10)
      : width(w), alignment(a), value(v), base(b) {}
  void print(OutputStream& out) const;
  void printUcs2(OutputStream& out) const;
  void printUcs2(BufferedOutputStream& out) const;
};

struct fu32 {
  std::int32_t width;
  std::int32_t alignment;
  std::uint32_t value;
  std::int32_t base;

  constexpr fu32(std::uint32_t v, std::int32_t w = -1, std::int32_t a = alignRight,  // NOLINT
                 std::int32_t b = 10)
      : width(w), alignment(a), value(v), base(b) {}
  void print(OutputStream& out) const;
  void printUcs2(OutputStream& out) const;
  void printUcs2(BufferedOutputStream& out) const;
};

struct fs64 {
  std::int32_t width;
  std::int32_t alignment;
  std::int64_t value;
  std::int32_t base;

  constexpr fs64(std::int64_t v, std::int32_t w = -1, std::int32_t a = alignRight,  // NOLINT
                 std::int32_t b = 10)
      : width(w), alignment(a), value(v), base(b) {}
  void print(OutputStream& out) const;
  void printUcs2(OutputStream& out) const;
  void printUcs2(BufferedOutputStream& out) const;
};

struct fu64 {
  std::int32_t width;
  std::int32_t alignment;
  std::uint64_t value;
  std::int32_t base;

  constexpr fu64(std::uint64_t v, std::int32_t w = -1, std::int32_t a = alignRight,  // NOLINT
                 std::int32_t b = 10)
      : width(w), alignment(a), value(v), base(b) {}
  void print(OutputStream& out) const;
  void printUcs2(OutputStream& out) const;
  void printUcs2(BufferedOutputStream& out) const;
};

// A float and the C-library conversion that prints it: "%", at most ten
// characters of the conversion text, a 0 byte. Conversion texts come from localised
// format texts too, so only a well-formed single float conversion (flags,
// up to two width digits, up to two precision digits, one of f F e E g G a A)
// is kept; anything else prints with the default "%f".
struct ffloat {
  static constexpr std::int32_t kMaxConversion = 10;

  float value;
  char conversion[12];

  explicit ffloat(float v);
  // The conversion text without its "%", up to its 0 byte (".3f", "05.2f").
  ffloat(float v, const char* conversionText);
  // The conversion text as a view of its characters.
  ffloat(float v, const PureString& conversionText);

  // True when the conversion text would be kept.
  static bool isValidConversion(const char* conversionText, std::int32_t length);

  void print(OutputStream& out) const;
  void printUcs2(OutputStream& out) const;
  void printUcs2(BufferedOutputStream& out) const;

 private:
  void setConversion(const char* conversionText, std::int32_t length);
};

struct fchar {
  char value;

  explicit constexpr fchar(char v) : value(v) {}
  void print(OutputStream& out) const;
  void printUcs2(OutputStream& out) const;
  void printUcs2(BufferedOutputStream& out) const;
};

struct fbool {
  bool value;

  explicit constexpr fbool(bool v) : value(v) {}
  // "true" or "false".
  void print(OutputStream& out) const;
};

struct fpointer {
  const void* value;

  explicit constexpr fpointer(const void* v) : value(v) {}
  // "0x" and sixteen lower-case hexadecimal digits.
  void print(OutputStream& out) const;
};

namespace detail {

// Runs an 8-bit print function through the adapter that widens each byte to
// one UTF-16 unit.
void printWidened(OutputStream& out, PrintFunction print, const void* object);
void printWidened(BufferedOutputStream& out, PrintFunction print, const void* object);

// A C string of at most maxLength bytes, as text with no width.
void printCString(OutputStream& out, const char* text, std::size_t maxLength);
void printCStringUcs2(OutputStream& out, const char* text, std::size_t maxLength);
void printCStringUcs2(BufferedOutputStream& out, const char* text, std::size_t maxLength);

}  // namespace detail

// Prints a value of type T as the parameter object P built from it; UTF-16
// output gets the same characters widened.
template <class T, class P>
struct PrintAs {
  static void print(OutputStream& out, const void* value) { P(*static_cast<const T*>(value)).print(out); }
  static void printUcs2(OutputStream& out, const void* value) { detail::printWidened(out, &print, value); }
  static void printUcs2(BufferedOutputStream& out, const void* value) {
    detail::printWidened(out, &print, value);
  }
};

// Parameter objects print themselves.
template <class P>
struct PrintSelf {
  static void print(OutputStream& out, const void* value) { static_cast<const P*>(value)->print(out); }
  static void printUcs2(OutputStream& out, const void* value) { detail::printWidened(out, &print, value); }
  static void printUcs2(BufferedOutputStream& out, const void* value) {
    detail::printWidened(out, &print, value);
  }
};

template <>
struct PrintObject<bool> : PrintAs<bool, fbool> {};
template <>
struct PrintObject<char> : PrintAs<char, fchar> {};
template <>
struct PrintObject<signed char> : PrintAs<signed char, fs32> {};
template <>
struct PrintObject<short> : PrintAs<short, fs32> {};
template <>
struct PrintObject<int> : PrintAs<int, fs32> {};
template <>
struct PrintObject<unsigned char> : PrintAs<unsigned char, fu32> {};
template <>
struct PrintObject<unsigned short> : PrintAs<unsigned short, fu32> {};
template <>
struct PrintObject<unsigned int> : PrintAs<unsigned int, fu32> {};
// long is the 64-bit integer of this platform (std::int64_t).
template <>
struct PrintObject<long> : PrintAs<long, fs64> {};
template <>
struct PrintObject<long long> : PrintAs<long long, fs64> {};
template <>
struct PrintObject<unsigned long> : PrintAs<unsigned long, fu64> {};
template <>
struct PrintObject<unsigned long long> : PrintAs<unsigned long long, fu64> {};
template <>
struct PrintObject<float> : PrintAs<float, ffloat> {};

template <>
struct PrintObject<fs32> : PrintSelf<fs32> {};
template <>
struct PrintObject<fu32> : PrintSelf<fu32> {};
template <>
struct PrintObject<fs64> : PrintSelf<fs64> {};
template <>
struct PrintObject<fu64> : PrintSelf<fu64> {};
template <>
struct PrintObject<ffloat> : PrintSelf<ffloat> {};
template <>
struct PrintObject<fchar> : PrintSelf<fchar> {};
template <>
struct PrintObject<fbool> : PrintSelf<fbool> {};
template <>
struct PrintObject<fpointer> : PrintSelf<fpointer> {};

// Any other pointer prints its address.
template <class T>
struct PrintObject<T*> {
  static void print(OutputStream& out, const void* value) {
    fpointer(static_cast<const void*>(*static_cast<T* const*>(value))).print(out);
  }
  static void printUcs2(OutputStream& out, const void* value) { detail::printWidened(out, &print, value); }
  static void printUcs2(BufferedOutputStream& out, const void* value) {
    detail::printWidened(out, &print, value);
  }
};

// C strings print their text up to the 0 byte; a null pointer prints nothing.
template <>
struct PrintObject<const char*> {
  static void print(OutputStream& out, const void* value) {
    detail::printCString(out, *static_cast<const char* const*>(value), SIZE_MAX);
  }
  static void printUcs2(OutputStream& out, const void* value) {
    detail::printCStringUcs2(out, *static_cast<const char* const*>(value), SIZE_MAX);
  }
  static void printUcs2(BufferedOutputStream& out, const void* value) {
    detail::printCStringUcs2(out, *static_cast<const char* const*>(value), SIZE_MAX);
  }
};
template <>
struct PrintObject<char*> : PrintObject<const char*> {};

// A character array prints up to its first 0 byte, and never past its end
// when it holds none.
template <std::size_t N>
struct PrintObject<char[N]> {
  static void print(OutputStream& out, const void* value) {
    detail::printCString(out, static_cast<const char*>(value), N);
  }
  static void printUcs2(OutputStream& out, const void* value) {
    detail::printCStringUcs2(out, static_cast<const char*>(value), N);
  }
  static void printUcs2(BufferedOutputStream& out, const void* value) {
    detail::printCStringUcs2(out, static_cast<const char*>(value), N);
  }
};

}  // namespace Jy
