#pragma once

#include <cstdint>

#include "jy/containers/ObjectLifetimeManager.h"
#include "jy/containers/StaticArray.h"

namespace Jy {

// Exactly N elements inside the owning object, all alive for its whole life:
// constructed first to last, destroyed last to first.
template <class T, int N>
class EmbeddedArray {
  static_assert(N > 0, "an embedded array holds at least one element");

 public:
  static constexpr std::int32_t capacity = N;

  T items[N];

  T& operator[](std::int32_t index) { return items[index]; }
  const T& operator[](std::int32_t index) const { return items[index]; }
  T* begin() { return items; }
  T* end() { return items + N; }
  const T* begin() const { return items; }
  const T* end() const { return items + N; }
};

// Room for N elements inside the owning object and a count of the live ones.
// Appends are not checked against N: callers bound their additions. To sort
// or search the live elements, wrap them in a StaticArray (view()).
template <class T, int N>
class EmbeddedFenceArray {
  static_assert(N > 0, "an embedded array holds at least one element");
  using Lifetime = ObjectLifetimeManager<T>;

 public:
  using ValueType = T;
  static constexpr std::int32_t capacity = N;

  EmbeddedFenceArray() = default;
  // For tables with static storage that must already be empty when the first
  // static initialiser appends to them: zeroed storage makes the empty array a
  // constant, so it is never constructed again after those appends.
  struct ConstantInit {};
  constexpr explicit EmbeddedFenceArray(ConstantInit) : storage{}, count(0) {}
  EmbeddedFenceArray(const EmbeddedFenceArray& other) { *this = other; }
  ~EmbeddedFenceArray() { Lifetime::destructArray(items(), count); }

  EmbeddedFenceArray& operator=(const EmbeddedFenceArray& other) {
    // Destroying before copying would lose the source when it is this array.
    if (&other == this) return *this;
    Lifetime::destructArray(items(), count);
    count = other.count;
    Lifetime::constructArray(items(), other.items(), count);
    return *this;
  }

  T* items() { return reinterpret_cast<T*>(storage); }
  const T* items() const { return reinterpret_cast<const T*>(storage); }
  T& operator[](std::int32_t index) { return items()[index]; }
  const T& operator[](std::int32_t index) const { return items()[index]; }
  T* begin() { return items(); }
  T* end() { return items() + count; }
  const T* begin() const { return items(); }
  const T* end() const { return items() + count; }
  StaticArray<T> view() { return StaticArray<T>(items(), count); }

  // Constructs a copy in slot count; no test against N.
  T& add(const T& value) {
    Lifetime::construct(items() + count, value);
    return items()[count++];
  }

  // Copies n source elements behind the live ones and returns the index of
  // the first of them.
  std::int32_t addArray(const T* source, std::int32_t n) {
    const std::int32_t first = count;
    Lifetime::constructArray(items() + count, source, n);
    count += n;
    return first;
  }

  void removeAll() {
    Lifetime::destructArray(items(), count);
    count = 0;
  }

  void removeArrayAt(std::int32_t index, std::int32_t n) {
    Lifetime::destructArray(items() + index, n);
    Lifetime::moveArray_overlap(items() + index + n, items() + index, count - index - n);
    count -= n;
  }

  alignas(T) unsigned char storage[sizeof(T) * N];
  std::int32_t count = 0;
};

}  // namespace Jy
