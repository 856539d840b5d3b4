#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "jy/base/Fatal.h"
#include "jy/containers/Array.h"
#include "jy/containers/CompoundArray.h"
#include "jy/containers/DynamicArray.h"
#include "jy/containers/EmbeddedArray.h"
#include "jy/containers/StaticArray.h"
#include "jy/core/FormatParameter.h"
#include "jy/core/IString.h"
#include "jy/core/OutputStream.h"
#include "jy/core/String.h"
#include "jy/core/Ucs2.h"

// The "%n" formatter. A pattern is copied to the output with its placeholders
// replaced by parameters:
//   "%n"         the next parameter (one after the last one printed);
//   "%" k        parameter k, counted from 1, for a run of decimal digits k;
//   "%" k "%"    the same, closed explicitly so that text can follow;
//   "%%"         a percent sign.
// How a value looks is decided by the parameter, never by the pattern.
//
// Patterns also come from localised string tables, so a placeholder that names
// no parameter (0, beyond the count, or a digit run too long for any count), a
// "%" before any other character and a "%" at the very end print nothing.

namespace Jy {

// Writes the text unchanged.
void print(OutputStream& out, const PureString& text);
// The 8-bit formatter: `count` parameters at `parameters`.
void print(OutputStream& out, const PureString& pattern, std::int32_t count,
           const FormatParameter* parameters);
// The UTF-16 formatter: UTF-16 pattern and output in the machine's byte order.
void print(OutputStream& out, const PureUcs2& pattern, std::int32_t count,
           const FormatParameter_Ucs2* parameters);

// Formats with the values given directly.
template <class... V>
requires(sizeof...(V) > 0) void printValues(OutputStream& out, const PureString& pattern,
                                            const V&... values) {
  const FormatParameter parameters[] = {FormatParameter(values)...};
  print(out, pattern, static_cast<std::int32_t>(sizeof...(V)), parameters);
}

// Array output streams: formatted text collected in an array. The primary
// template is not defined; the kinds below are.
template <class A, class T>
class ArrayOutputStream;

namespace detail {

// Shared by the array streams: raw writes and seeking are not theirs to do.
class ArrayOutputStreamBase : public OutputStream {
 public:
  void close() override {}
  std::int32_t writeRaw(const void* data, std::int32_t count) override;
};

inline std::int32_t roomFor(std::int32_t count, std::int32_t used, std::int32_t capacity) {
  if (count <= 0 || used >= capacity) return 0;
  return std::min(count, capacity - used);
}

}  // namespace detail

// Unlimited: the first bytes go to the inline part, the rest to the heap.
template <class First, class Second, class T>
class ArrayOutputStream<CompoundArray<First, Second>, T> final : public detail::ArrayOutputStreamBase {
  static_assert(sizeof(T) == 1, "a compound stream holds bytes");

 public:
  CompoundArray<First, Second> array;

  void writeSafe(const void* data, std::int32_t count) override {
    if (count <= 0) return;
    array.addArray(static_cast<const T*>(data), count);
  }
  std::int32_t position() override { return array.count(); }
};

namespace detail {

// A view over a caller's buffer of `capacity` elements, filled from index 0:
// bytes for char, units (the byte count halved, an odd last byte dropped)
// for unsigned short. Writing stops at the capacity.
template <class A, class T>
class ViewArrayOutputStream : public ArrayOutputStreamBase {
  static_assert(sizeof(T) == 1 || sizeof(T) == 2, "a view stream holds bytes or UTF-16 units");

 public:
  A array;
  std::int32_t capacity;

  ViewArrayOutputStream(T* buffer, std::int32_t size) : capacity(buffer != nullptr && size > 0 ? size : 0) {
    array.items = buffer;
    array.count = 0;
  }

  void writeSafe(const void* data, std::int32_t count) override {
    const std::int32_t n = roomFor(count / static_cast<std::int32_t>(sizeof(T)), array.count, capacity);
    if (n == 0) return;
    // A parameter may show the very buffer being written.
    std::memmove(array.items + array.count, data, static_cast<std::size_t>(n) * sizeof(T));
    array.count += n;
  }
  std::int32_t position() override { return array.count; }
};

}  // namespace detail

template <>
class ArrayOutputStream<StaticArray<char>, char> final
    : public detail::ViewArrayOutputStream<StaticArray<char>, char> {
 public:
  using ViewArrayOutputStream::ViewArrayOutputStream;
};
template <>
class ArrayOutputStream<StaticArrayBase<char>, char> final
    : public detail::ViewArrayOutputStream<StaticArrayBase<char>, char> {
 public:
  using ViewArrayOutputStream::ViewArrayOutputStream;
};
template <>
class ArrayOutputStream<StaticArray<unsigned short>, unsigned short> final
    : public detail::ViewArrayOutputStream<StaticArray<unsigned short>, unsigned short> {
 public:
  using ViewArrayOutputStream::ViewArrayOutputStream;
};
template <>
class ArrayOutputStream<StaticArrayBase<unsigned short>, unsigned short> final
    : public detail::ViewArrayOutputStream<StaticArrayBase<unsigned short>, unsigned short> {
 public:
  using ViewArrayOutputStream::ViewArrayOutputStream;
};

// Bytes kept inside the stream, at most N of them.
template <class E, int N>
class ArrayOutputStream<EmbeddedFenceArray<E, N>, E> final : public detail::ArrayOutputStreamBase {
  static_assert(sizeof(E) == 1, "an inline stream holds bytes");

 public:
  EmbeddedFenceArray<E, N> array;

  void writeSafe(const void* data, std::int32_t count) override {
    const std::int32_t n = detail::roomFor(count, array.count, N);
    if (n == 0) return;
    array.addArray(static_cast<const E*>(data), n);
  }
  std::int32_t position() override { return array.count; }
};

// A heap buffer of fixed size: bytes are stored while there is room, the rest
// of a write is dropped without notice.
template <class A, class T>
class FixedArrayOutputStream;

template <class T>
class FixedArrayOutputStream<FenceArray<T>, T> final : public detail::ArrayOutputStreamBase {
  static_assert(sizeof(T) == 1, "a fixed stream holds bytes");

 public:
  FenceArray<T> array;

  FixedArrayOutputStream() = default;
  explicit FixedArrayOutputStream(std::int32_t size) { array.allocate(size > 0 ? size : 0); }

  void writeSafe(const void* data, std::int32_t count) override {
    const std::int32_t n = detail::roomFor(count, array.count, array.capacity);
    if (n == 0) return;
    std::memcpy(array.items + array.count, data, static_cast<std::size_t>(n));
    array.count += n;
  }
  std::int32_t position() override { return array.count; }
};

// The stream of owned texts and log messages: 1024 bytes inline, then the heap.
using TextOutputStream =
    ArrayOutputStream<CompoundArray<EmbeddedFenceArray<char, 1024>, DynamicArray<char>>, char>;

}  // namespace Jy
