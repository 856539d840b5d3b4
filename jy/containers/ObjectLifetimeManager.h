#pragma once

#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

// How the containers bring elements to life in raw storage, copy them into it,
// relocate them within or between blocks and end them. Every container goes
// through here so that the choice of relocation (bytes or copy-and-destroy) is
// made in one place.

namespace Jy {

// An empty type carrying an integer, used to pick an overload at compile time.
template <int v>
struct Int2Type {
  enum { value = v };
};

// A class type whose objects stay valid when their bytes move to another
// address (it keeps no pointer into itself and nothing points at it by
// address). Declare it by specialising this right after the type's definition,
// before any container of it is instantiated:
//   template <> struct IsRelocatable<String> : std::true_type {};
template <class T>
struct IsRelocatable : std::false_type {};

enum ElementKind : int {
  // Byte copies, nothing to destroy: numbers, pointers, plain records.
  elementPlain = 0,
  // Own constructors and destructor, but relocated as bytes.
  elementRelocatable = 1,
  // Relocated by copy construction at the new place and destruction at the old.
  elementGeneral = 2,
};

template <class T>
inline constexpr int elementKindOf = (std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>)
                                         ? elementPlain
                                     : IsRelocatable<T>::value ? elementRelocatable
                                                               : elementGeneral;

template <class T>
class ObjectLifetimeManager {
 public:
  using Kind = Int2Type<elementKindOf<T>>;
  static constexpr int kind = elementKindOf<T>;

  // One T in the raw slot at place, copied from source (or converted when U is
  // another type).
  template <class U>
  static void construct(T* place, const U& source) {
    ::new (static_cast<void*>(place)) T(source);
  }

  // One default-initialised T: a type without a constructor is left unset.
  static void constructDefault(T* place) { ::new (static_cast<void*>(place)) T; }

  // Default-initialises n raw slots, ascending.
  static void constructDefaultArray(T* first, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i) constructDefault(first + i);
  }

  // Copy-constructs destination[i] from source[i], ascending.
  static void constructArray(T* destination, const T* source, std::int32_t n) {
    if (n <= 0) return;
    constructArray(destination, source, n, Kind());
  }

  // Destroys first[0] .. first[n - 1], ascending.
  static void destructArray(T* first, std::int32_t n) {
    if (n <= 0) return;
    destructArray(first, n, Kind());
  }

  // Relocates n elements to a range that does not overlap the source.
  static void moveArray(T* from, T* to, std::int32_t n) {
    if (n <= 0) return;
    moveArray(from, to, n, Kind());
  }

  // Relocates n elements between ranges that may overlap: ascending when the
  // destination lies below the source, descending otherwise, so that every
  // destination slot is raw or already vacated when it is written.
  static void moveArray_overlap(T* from, T* to, std::int32_t n) {
    if (n <= 0) return;
    moveArray_overlap(from, to, n, Kind());
  }

 private:
  static std::size_t bytes(std::int32_t n) { return static_cast<std::size_t>(n) * sizeof(T); }

  static void relocateOne(T* from, T* to) {
    ::new (static_cast<void*>(to)) T(*from);
    from->~T();
  }

  // Plain and relocatable elements copy as bytes.
  template <int k>
  static void constructArray(T* destination, const T* source, std::int32_t n, Int2Type<k>) {
    for (std::int32_t i = 0; i < n; ++i) construct(destination + i, source[i]);
  }
  static void constructArray(T* destination, const T* source, std::int32_t n, Int2Type<elementPlain>) {
    std::memcpy(static_cast<void*>(destination), static_cast<const void*>(source), bytes(n));
  }

  static void destructArray(T*, std::int32_t, Int2Type<elementPlain>) {}
  template <int k>
  static void destructArray(T* first, std::int32_t n, Int2Type<k>) {
    for (std::int32_t i = 0; i < n; ++i) first[i].~T();
  }

  // A whole run moves as one block: same bytes as moving element by element.
  static void moveArray(T* from, T* to, std::int32_t n, Int2Type<elementPlain>) {
    std::memcpy(static_cast<void*>(to), static_cast<const void*>(from), bytes(n));
  }
  static void moveArray(T* from, T* to, std::int32_t n, Int2Type<elementRelocatable>) {
    std::memcpy(static_cast<void*>(to), static_cast<const void*>(from), bytes(n));
  }
  static void moveArray(T* from, T* to, std::int32_t n, Int2Type<elementGeneral>) {
    for (std::int32_t i = 0; i < n; ++i) relocateOne(from + i, to + i);
  }

  // memmove walks in the safe direction itself.
  static void moveArray_overlap(T* from, T* to, std::int32_t n, Int2Type<elementPlain>) {
    std::memmove(static_cast<void*>(to), static_cast<const void*>(from), bytes(n));
  }
  static void moveArray_overlap(T* from, T* to, std::int32_t n, Int2Type<elementRelocatable>) {
    std::memmove(static_cast<void*>(to), static_cast<const void*>(from), bytes(n));
  }
  static void moveArray_overlap(T* from, T* to, std::int32_t n, Int2Type<elementGeneral>) {
    if (to < from) {
      for (std::int32_t i = 0; i < n; ++i) relocateOne(from + i, to + i);
    } else {
      for (std::int32_t i = n - 1; i >= 0; --i) relocateOne(from + i, to + i);
    }
  }
};

}  // namespace Jy
