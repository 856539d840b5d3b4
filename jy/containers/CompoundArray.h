#pragma once

#include <cstdint>
#include <cstring>

#include "jy/containers/DynamicArray.h"
#include "jy/containers/EmbeddedArray.h"

namespace Jy {

// An inline fence array filled first and a growable array that takes what
// does not fit: formatted text up to the inline capacity never touches the
// heap. The elements in order are the inline ones followed by the heap ones.
template <class First = EmbeddedFenceArray<char, 1024>, class Second = DynamicArray<char>>
class CompoundArray {
 public:
  using ValueType = typename First::ValueType;
  static constexpr std::int32_t inlineCapacity = First::capacity;

  First inlinePart;
  Second heapPart;

  // Returns the position of the first new element within the part that
  // received it.
  std::int32_t addArray(const ValueType* source, std::int32_t n) {
    const std::int32_t p = inlinePart.count;
    if (std::int64_t{p} + n <= inlineCapacity) {
      inlinePart.addArray(source, n);
      return p;
    }
    if (p == inlineCapacity) {
      const std::int32_t first = heapPart.count;
      appendToHeap(source, n);
      return first;
    }
    const std::int32_t fits = inlineCapacity - p;
    inlinePart.addArray(source, fits);
    appendToHeap(source + fits, n - fits);
    return p;
  }

  std::int32_t count() const { return inlinePart.count + heapPart.count; }

  // Copies all elements in order; the destination must have room for count().
  void copyTo(ValueType* destination) const {
    copyRun(inlinePart.items(), inlinePart.count, destination);
    copyRun(heapPart.items, heapPart.count, destination + inlinePart.count);
  }

 private:
  static void copyRun(const ValueType* source, std::int32_t n, ValueType* destination) {
    if (n <= 0) return;
    if constexpr (elementKindOf<ValueType> == elementPlain) {
      std::memcpy(static_cast<void*>(destination), static_cast<const void*>(source), sizeof(ValueType) * n);
    } else {
      for (std::int32_t i = 0; i < n; ++i) destination[i] = source[i];
    }
  }

  void appendToHeap(const ValueType* source, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i) heapPart.add(source[i]);
  }
};

}  // namespace Jy
