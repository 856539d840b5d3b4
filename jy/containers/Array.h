#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "jy/containers/DynamicArray.h"
#include "jy/containers/ObjectLifetimeManager.h"
#include "jy/containers/StaticArray.h"

namespace Jy {

// A heap array whose element count is set as a whole (allocate, copyFrom,
// copy, assignment) and never grows element by element: loaded tables.
// Numbers, enumerations and pointers are never constructed or destroyed and
// copy as bytes; class types are default-constructed, copied and destroyed one
// at a time.
template <class T, class Allocator = DefaultMemoryAllocator>
class Array : public StaticArrayBase<T> {
  using Lifetime = ObjectLifetimeManager<T>;
  static constexpr bool scalar = std::is_scalar_v<T>;

 public:
  using StaticArrayBase<T>::items;
  using StaticArrayBase<T>::count;

  Array() = default;

  Array(const Array& other) {
    if (other.items == nullptr) return;
    items = Allocator::template allocateArray<T>(other.count);
    copyElements(other.items, other.count);
    count = other.count;
  }

  ~Array() { release(); }

  Array& operator=(const Array& other) {
    // Copying onto itself would release the source first.
    if (&other == this) return *this;
    if (other.items != nullptr) {
      copyFrom(other.items, other.count);
    } else if (items != nullptr) {
      release();
      items = nullptr;
      count = 0;
    }
    return *this;
  }

  // Makes the array hold n elements, discarding the old ones. Numbers keep
  // their storage and values when n is the current count; class elements are
  // always re-initialised.
  void allocate(std::int32_t n) {
    if constexpr (scalar) {
      if (n == count) return;
      release();
      items = Allocator::template allocateArray<T>(n);
      count = n;
    } else {
      if (n == count) {
        Lifetime::destructArray(items, count);
        Lifetime::constructDefaultArray(items, count);
        return;
      }
      release();
      items = Allocator::template allocateArray<T>(n);
      Lifetime::constructDefaultArray(items, n);
      count = n;
    }
  }

  // Makes the array a copy of n consecutive source elements. Numbers reuse the
  // storage when n is the current count; class elements always get new storage.
  void copyFrom(const T* source, std::int32_t n) {
    if constexpr (scalar) {
      if (n != count) {
        release();
        items = Allocator::template allocateArray<T>(n);
        count = n;
      }
      if (n > 0) std::memcpy(static_cast<void*>(items), static_cast<const void*>(source), sizeof(T) * n);
    } else {
      release();
      items = Allocator::template allocateArray<T>(n);
      Lifetime::constructArray(items, source, n);
      count = n;
    }
  }

 private:
  void copyElements(const T* source, std::int32_t n) {
    if constexpr (scalar) {
      if (n > 0) std::memcpy(static_cast<void*>(items), static_cast<const void*>(source), sizeof(T) * n);
    } else {
      Lifetime::constructArray(items, source, n);
    }
  }

  // Destroys the elements and frees the storage; fields are left to the caller.
  void release() {
    if (items == nullptr) return;
    if constexpr (!scalar) Lifetime::destructArray(items, count);
    Allocator::release(items);
  }
};

// A heap buffer of fixed capacity filled from 0 upwards. Appends do not test
// the capacity: callers size it with allocate to the most they will append.
template <class T, class Allocator = DefaultMemoryAllocator>
class FenceArray {
  using Lifetime = ObjectLifetimeManager<T>;

 public:
  T* items = nullptr;
  std::int32_t count = 0;
  std::int32_t capacity = 0;

  FenceArray() = default;
  // Copies would share and twice release one buffer.
  FenceArray(const FenceArray&) = delete;
  FenceArray& operator=(const FenceArray&) = delete;

  ~FenceArray() { release(); }

  // Discards the content and starts again at count 0 with room for n.
  void allocate(std::int32_t n) {
    release();
    items = Allocator::template allocateArray<T>(n);
    count = 0;
    capacity = n;
  }

  // Stores at items[count]; no test against capacity.
  T& add(const T& value) {
    Lifetime::construct(items + count, value);
    return items[count++];
  }

  // Empties the array; the storage stays.
  void removeAll() {
    if (items == nullptr) return;
    Lifetime::destructArray(items, count);
    count = 0;
  }

  T& operator[](std::int32_t index) { return items[index]; }
  const T& operator[](std::int32_t index) const { return items[index]; }
  StaticArray<T> view() { return StaticArray<T>(items, count); }

 private:
  void release() {
    if (items == nullptr) return;
    Lifetime::destructArray(items, count);
    Allocator::release(items);
    items = nullptr;
    count = 0;
    capacity = 0;
  }
};

}  // namespace Jy
