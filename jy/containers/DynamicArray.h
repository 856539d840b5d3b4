#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

#include "jy/base/Fatal.h"
#include "jy/containers/ObjectLifetimeManager.h"
#include "jy/containers/StaticArray.h"

namespace Jy {

// Growth policy of every growable array: the capacity doubles, from 1. The
// number is part of the type's name only; no rule reads it.
template <int unusedStep>
struct ExponentialGrowth {};

// Raw storage as arrays of bytes: the allocation constructs nothing and the
// release destroys nothing, the lifetime policy does both.
struct DefaultMemoryAllocator {
  static void* allocate(std::int64_t bytes) { return new unsigned char[static_cast<std::size_t>(bytes)]; }
  static void release(void* storage) { delete[] static_cast<unsigned char*>(storage); }

  // Storage for n elements of T; the size is computed in 64 bits.
  template <class T>
  static T* allocateArray(std::int32_t n) {
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "byte storage is not aligned enough for T");
    return static_cast<T*>(allocate(std::int64_t{n} * static_cast<std::int64_t>(sizeof(T))));
  }
};

// The growable array: contiguous elements in one heap block, amortised
// constant appends by doubling, insertion by shifting, deep copies. Removal,
// sorting and searching come from StaticArrayBase. Indexes, counts and
// capacities are not checked; callers keep them in range.
template <class T, class Growth = ExponentialGrowth<512>, class Allocator = DefaultMemoryAllocator>
class DynamicArray : public StaticArrayBase<T> {
  using Lifetime = ObjectLifetimeManager<T>;

 public:
  using StaticArrayBase<T>::items;
  using StaticArrayBase<T>::count;

  std::int32_t capacity = 0;

  DynamicArray() = default;

  DynamicArray(const DynamicArray& other) { copyFrom(other); }

  ~DynamicArray() { release(); }

  DynamicArray& operator=(const DynamicArray& other) { return assign(other); }
  DynamicArray& operator=(const StaticArrayBase<T>& other) { return assign(other); }

  // Releases everything; the array can be filled again afterwards.
  void destroy() {
    release();
    items = nullptr;
    count = 0;
    capacity = 0;
  }

  T& add(const T& value) {
    if (count >= capacity) grow();
    Lifetime::construct(items + count, value);
    return items[count++];
  }

  // Constructs the element from another type (text for a string, a raw
  // object pointer for a counted reference).
  template <class U>
  T& add(const U& value) {
    if (count >= capacity) grow();
    Lifetime::construct(items + count, value);
    return items[count++];
  }

  // Appends a default-initialised element (a type without a constructor is
  // left unset).
  T& add() {
    if (count >= capacity) grow();
    Lifetime::constructDefault(items + count);
    return items[count++];
  }

  template <class U>
  std::int32_t addI(const U& value) {
    const std::int32_t index = count;
    add(value);
    return index;
  }

  T& addAt(std::int32_t index, const T& value) {
    openSlot(index);
    Lifetime::construct(items + index, value);
    ++count;
    return items[index];
  }

  // Opens the slot at index and leaves it for the caller to fill.
  T& addAt(std::int32_t index) requires(elementKindOf<T> == elementPlain) {
    openSlot(index);
    ++count;
    return items[index];
  }

  // Appends a copy of each source element, growing one doubling at a time.
  // Returns the index of the first appended element.
  std::int32_t addArray(const StaticArrayBase<T>& source) {
    const std::int32_t first = count;
    for (std::int32_t i = 0; i < source.count; ++i) add(source.items[i]);
    return first;
  }

  void grow() {
    if (items == nullptr) {
      capacity = 1;
      items = Allocator::template allocateArray<T>(1);
      return;
    }
    const std::int64_t doubled = capacity == 0 ? 1 : std::int64_t{capacity} * 2;
    if (doubled > std::numeric_limits<std::int32_t>::max()) JY_FATAL("DynamicArray: capacity overflow");
    resizeTo(static_cast<std::int32_t>(doubled));
  }

  // New storage of exactly newCapacity (at least count) elements.
  void resizeTo(std::int32_t newCapacity) {
    T* storage = Allocator::template allocateArray<T>(newCapacity);
    Lifetime::moveArray(items, storage, count);
    if (items != nullptr) Allocator::release(items);
    items = storage;
    capacity = newCapacity;
  }

  void reserve(std::int32_t n) {
    if (capacity >= n) return;
    if (items != nullptr) {
      resizeTo(n);
      return;
    }
    items = Allocator::template allocateArray<T>(n);
    capacity = n;
  }

  void resize(std::int32_t n) {
    if (n > count) {
      while (count < n) add();
      return;
    }
    Lifetime::destructArray(items + n, count - n);
    count = n;
  }

  // As resize, but growth past the capacity reallocates once to exactly n.
  void resize_tight(std::int32_t n) {
    if (count >= n) {
      resize(n);
      return;
    }
    if (capacity < n) resizeTo(n);
    while (count < n) add();
  }

 private:
  // Makes room at index by relocating the elements from index up one place.
  void openSlot(std::int32_t index) {
    if (count >= capacity) grow();
    Lifetime::moveArray_overlap(items + index, items + index + 1, count - index);
  }

  // Exactly the source's count, or no storage when the source has none.
  void copyFrom(const StaticArrayBase<T>& source) {
    if (source.items == nullptr) return;
    items = Allocator::template allocateArray<T>(source.count);
    Lifetime::constructArray(items, source.items, source.count);
    count = source.count;
    capacity = source.count;
  }

  DynamicArray& assign(const StaticArrayBase<T>& source) {
    // Assigning an array to itself would free the source before copying it.
    if (&source == this) return *this;
    destroy();
    copyFrom(source);
    return *this;
  }

  void release() {
    if (items == nullptr) return;
    Lifetime::destructArray(items, count);
    Allocator::release(items);
  }
};

}  // namespace Jy
