#pragma once

#include <cstdint>
#include <type_traits>

#include "jy/base/Fatal.h"
#include "jy/containers/ObjectLifetimeManager.h"

// The array view every array derives from: removal, equality, an in-place
// quick sort over an inclusive index range and the binary searches. Nothing
// here checks an index against the count; callers keep their ranges inside the
// live elements.

namespace Jy {

// Orders by the operands' own == and <: 0 equal, -1 first before second, 1 otherwise.
struct DefaultFunctor {
  template <class A, class B>
  std::int32_t compare(const A& a, const B& b) const {
    if (a == b) return 0;
    if (a < b) return -1;
    return 1;
  }
};

// Exchanges two elements by value through a temporary copy; the sort moves
// elements only through this. A function object rather than a function
// template so that argument-dependent lookup never finds it beside std::swap
// (std algorithms on engine types would otherwise be ambiguous).
struct SwapFunction {
  template <class T>
  void operator()(T& a, T& b) const {
    T temporary(a);
    a = b;
    b = temporary;
  }
};
inline constexpr SwapFunction swap{};

namespace detail {
// Index midpoints in 64 bits: the same value as the 32-bit form wherever that
// does not overflow, and still inside the range where it would.
inline std::int32_t shiftedSum(std::int64_t sum, int shift) {
  return static_cast<std::int32_t>(sum >> shift);
}
}  // namespace detail

template <class T>
class StaticArrayBase {
 public:
  using ValueType = T;

  T* items = nullptr;
  std::int32_t count = 0;

  T& operator[](std::int32_t index) { return items[index]; }
  const T& operator[](std::int32_t index) const { return items[index]; }
  T* begin() { return items; }
  T* end() { return items + count; }
  const T* begin() const { return items; }
  const T* end() const { return items + count; }

  // Removal ----------------------------------------------------------------

  void removeAt(std::int32_t index) {
    ObjectLifetimeManager<T>::destructArray(items + index, 1);
    ObjectLifetimeManager<T>::moveArray_overlap(items + index + 1, items + index, count - index - 1);
    --count;
  }

  void removeArrayAt(std::int32_t index, std::int32_t n) {
    ObjectLifetimeManager<T>::destructArray(items + index, n);
    ObjectLifetimeManager<T>::moveArray_overlap(items + index + n, items + index, count - index - n);
    count -= n;
  }

  // Removes the last n elements.
  void removeArray(std::int32_t n) {
    ObjectLifetimeManager<T>::destructArray(items + (count - n), n);
    count -= n;
  }

  // Storage stays; a view without storage is left as it is.
  void removeAll() {
    if (items == nullptr) return;
    ObjectLifetimeManager<T>::destructArray(items, count);
    count = 0;
  }

  // Deletes the object behind every non-null pointer; the pointers and the
  // count stay, so callers follow this with removeAll or drop the array.
  void deleteAll() requires std::is_pointer_v<T> {
    for (std::int32_t i = 0; i < count; ++i) {
      if (items[i] != nullptr) delete items[i];
    }
  }

  bool operator==(const StaticArrayBase& other) const {
    if (count != other.count) return false;
    for (std::int32_t i = 0; i < count; ++i) {
      if (!(items[i] == other.items[i])) return false;
    }
    return true;
  }

  // Sorting ------------------------------------------------------------------

  // Sorts [first, last] ascending under functor.compare (negative: first
  // operand orders first). Not stable. Pivot: median of three medians over
  // five sampled positions; ranges of at most 7 elements finish by selection.
  //
  // Each partition step recurses into the smaller part and loops on the
  // larger, so the stack depth stays below log2 of the range size whatever the
  // input. The two parts are disjoint and sorted independently, so the order of
  // handling them does not change the result.
  template <class F>
  void quickSort(std::int32_t first, std::int32_t last, F&& functor) {
    while (last - first > 6) {
      const std::int32_t q1 = detail::shiftedSum(3 * std::int64_t{first} + last + 1, 2);
      const std::int32_t q3 = detail::shiftedSum(std::int64_t{first} + 3 * std::int64_t{last} + 3, 2);
      medianOfThreeInto(first, q1, q3, functor);
      medianOfThreeInto(last, q1, q3, functor);

      const std::int32_t m = detail::shiftedSum(std::int64_t{first} + last + 1, 1);
      if (less(items[last], items[m], functor)) Jy::swap(items[m], items[last]);
      if (less(items[last], items[first], functor)) Jy::swap(items[first], items[last]);
      if (less(items[first], items[m], functor)) Jy::swap(items[m], items[first]);
      // items[m] <= pivot = items[first] <= items[last]: the element moved to
      // first + 1 stops the downward scan and items[last] the upward one.
      Jy::swap(items[first + 1], items[m]);

      std::int32_t i = first + 1;
      std::int32_t j = last;
      for (;;) {
        do {
          ++i;
        } while (less(items[i], items[first], functor));
        do {
          --j;
        } while (less(items[first], items[j], functor));
        if (j < i) break;
        Jy::swap(items[i], items[j]);
      }
      Jy::swap(items[first], items[j]);

      if (j - first < last - j) {
        quickSort(first, j - 1, functor);
        first = j + 1;
      } else {
        quickSort(j + 1, last, functor);
        last = j - 1;
      }
    }
    if (last - first < 1) return;
    for (std::int32_t k = first; k < last; ++k) {
      std::int32_t s = k;
      for (std::int32_t t = k + 1; t <= last; ++t) {
        if (less(items[t], items[s], functor)) s = t;
      }
      Jy::swap(items[s], items[k]);
    }
  }

  // Sorts [first, last] ascending under functor.compare, keeping equal
  // elements in the order they had: each element moves down past the ones
  // it orders before. Linear on an already sorted range, so it suits lists
  // kept sorted that take one element at a time.
  template <class F>
  void insertionSort(std::int32_t first, std::int32_t last, F&& functor) {
    for (std::int32_t k = first + 1; k <= last; ++k) {
      for (std::int32_t j = k; j > first && less(items[j], items[j - 1], functor); --j)
        Jy::swap(items[j], items[j - 1]);
    }
  }

  // Searching ------------------------------------------------------------------
  // The range must be sorted under the same functor. The key is passed first,
  // the element second, so a key of another type than the element works.

  // Whichever equal element the bisection meets first, or -1.
  template <class K, class F>
  std::int32_t lazyBinarySearch(const K& key, F&& functor) const {
    if (count <= 0) return -1;
    return lazyBinarySearch(key, 0, count - 1, functor);
  }

  template <class K, class F>
  std::int32_t lazyBinarySearch(const K& key, std::int32_t lo, std::int32_t hi, F&& functor) const {
    while (lo <= hi) {
      const std::int32_t mid = detail::shiftedSum(std::int64_t{lo} + hi, 1);
      const std::int32_t c = functor.compare(key, items[mid]);
      if (c == 0) return mid;
      if (c < 0) {
        hi = mid - 1;
      } else {
        lo = mid + 1;
      }
    }
    return -1;
  }

  // As lazyBinarySearch, with the element's own == and <.
  template <class K>
  std::int32_t lazyBinarySearch_nf(const K& key, std::int32_t lo, std::int32_t hi) const {
    while (lo <= hi) {
      const std::int32_t mid = detail::shiftedSum(std::int64_t{lo} + hi, 1);
      if (items[mid] == key) return mid;
      if (items[mid] < key) {
        lo = mid + 1;
      } else {
        hi = mid - 1;
      }
    }
    return -1;
  }

  // For keys whose absence is fatal. A missing key ends in the fatal stop
  // instead of bisecting past the ends of the array.
  template <class K, class F>
  std::int32_t binarySearch(const K& key, F&& functor) const {
    std::int32_t lo = 0;
    std::int32_t hi = count - 1;
    while (lo <= hi) {
      const std::int32_t mid = detail::shiftedSum(std::int64_t{lo} + hi, 1);
      const std::int32_t c = functor.compare(key, items[mid]);
      if (c == 0) return mid;
      if (c < 0) {
        hi = mid - 1;
      } else {
        lo = mid + 1;
      }
    }
    JY_FATAL("binarySearch: key not present");
  }

  // The lowest index among equal elements. When the key is absent: -1, or the
  // index where the range shrank to one element, whose element differs from
  // the key; callers compare the element at the result before using it.
  template <class K, class F>
  std::int32_t binarySearchFirst(const K& key, F&& functor) const {
    if (count <= 0) return -1;
    return binarySearchFirst(key, 0, count - 1, functor);
  }

  template <class K, class F>
  std::int32_t binarySearchFirst(const K& key, std::int32_t lo, std::int32_t hi, F&& functor) const {
    if (hi < lo) return -1;
    for (;;) {
      const std::int32_t mid = detail::shiftedSum(std::int64_t{lo} + hi, 1);
      const std::int32_t c = functor.compare(key, items[mid]);
      if (c == 0) {
        hi = mid;  // keep the equal element inside the range
      } else if (c > 0) {
        lo = mid + 1;
      } else {
        hi = mid - 1;
      }
      if (lo == hi) return lo;
      if (hi < lo) return -1;
    }
  }

  // Insertion point in a sorted set: an equal element's index, else the index
  // of the first greater element; up to count when all are less. The range
  // must not be empty; the final scan is bounded by count, not by hi.
  template <class K, class F>
  std::int32_t binarySearch_nearestGreaterOrEqual(const K& key, std::int32_t lo, std::int32_t hi,
                                                  F&& functor) const {
    std::int32_t mid;
    for (;;) {
      mid = detail::shiftedSum(std::int64_t{lo} + hi, 1);
      const std::int32_t c = functor.compare(key, items[mid]);
      if (c == 0) return mid;
      if (c < 0) {
        if (mid <= lo) return lo;
        hi = mid - 1;
      } else {
        if (mid >= hi) break;
        lo = mid + 1;
      }
    }
    std::int32_t i = mid;
    while (i < count) {
      if (functor.compare(key, items[i]) <= 0) return i;
      ++i;
    }
    return i;
  }

 private:
  template <class F>
  static bool less(const T& a, const T& b, F& functor) {
    return functor.compare(a, b) < 0;
  }

  // Moves the median of items[target], items[q1] and items[q3] into target.
  template <class F>
  void medianOfThreeInto(std::int32_t target, std::int32_t q1, std::int32_t q3, F& functor) {
    if (less(items[target], items[q1], functor) && less(items[target], items[q3], functor)) {
      Jy::swap(items[target], less(items[q1], items[q3], functor) ? items[q1] : items[q3]);
    } else if (less(items[q1], items[target], functor) && less(items[q3], items[target], functor)) {
      Jy::swap(items[target], less(items[q3], items[q1], functor) ? items[q1] : items[q3]);
    }
  }
};

// A pointer-and-count view over storage owned elsewhere, passed by value.
template <class T>
class StaticArray : public StaticArrayBase<T> {
 public:
  StaticArray() = default;
  StaticArray(T* first, std::int32_t n) {
    this->items = first;
    this->count = n;
  }
};

}  // namespace Jy
