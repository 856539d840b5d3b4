#pragma once

#include <cstdint>
#include <type_traits>

#include "jy/containers/DynamicArray.h"
#include "vornix/VXStr.h"

// The order of sorted-map keys: compare answers -1, 0 or 1. Pointers order by
// address, integers (and enumerations) by value, VXStr by VXCompareStr.
template <class K>
struct VXDefaultCompare {
  static std::int32_t compare(const K& lhs, const K& rhs) {
    static_assert(std::is_pointer_v<K> || std::is_integral_v<K> || std::is_enum_v<K>,
                  "VXDefaultCompare: no order for this key type");
    if constexpr (std::is_pointer_v<K>) {
      const auto a = reinterpret_cast<std::uintptr_t>(lhs);
      const auto b = reinterpret_cast<std::uintptr_t>(rhs);
      return a == b ? 0 : (a < b ? -1 : 1);
    } else {
      return lhs == rhs ? 0 : (lhs < rhs ? -1 : 1);
    }
  }
};

template <>
struct VXDefaultCompare<VXStr> {
  static std::int32_t compare(const VXStr& lhs, const VXStr& rhs) { return VXCompareStr(lhs, rhs); }
};

template <class K, class V>
struct VXMapEntry {
  K key;
  V value;

  VXMapEntry(const K& k, const V& v) : key(k), value(v) {}
};

template <class K, class V>
struct Jy::IsRelocatable<VXMapEntry<K, V>> : std::bool_constant<Jy::elementKindOf<K> != Jy::elementGeneral &&
                                                                Jy::elementKindOf<V> != Jy::elementGeneral> {
};

// The framework's map from key to value: entries in one growable array,
// appended unsorted and sorted only when a lookup needs it, then found by
// binary search. Adding never looks for an existing key, so a key added twice
// has two entries and Find answers one of them.
//
// An index or value reference handed out stays valid only until the next Find
// (directly or through GetRef or Replace), which may reorder the entries, or
// the next Add, which may move them.
//
//     VXMap<VXStr, int> counts;
//     counts.Add(VXStr::Ref("settings"), 1);
//     counts.GetRef(VXStr::Ref("camera")) += 2;
//     std::int32_t i = counts.Find(VXStr::Ref("settings"));   // -1 when absent
template <class K, class V, class C = VXDefaultCompare<K>>
class VXMap {
 public:
  using Entry = VXMapEntry<K, V>;

  Jy::DynamicArray<Entry> entries;
  bool unsorted = false;

  VXMap() = default;
  VXMap(const VXMap& other) : entries(other.entries), unsorted(other.unsorted) {}
  VXMap& operator=(const VXMap& other) {
    entries = other.entries;
    unsorted = other.unsorted;
    return *this;
  }
  ~VXMap() { entries.destroy(); }

  std::int32_t Add(const K& key, const V& value) {
    unsorted = true;
    return entries.addI(Entry(key, value));
  }

  // Orders the entries by key if something was added since the last sort.
  void Sort() {
    if (!unsorted) return;
    if (entries.count > 1) entries.quickSort(0, entries.count - 1, EntryOrder());
    unsorted = false;
  }

  std::int32_t Find(const K& key) {
    if (entries.count <= 0) return -1;
    Sort();
    std::int32_t low = 0;
    std::int32_t high = entries.count - 1;
    while (high >= low) {
      const std::int32_t middle = static_cast<std::int32_t>((std::int64_t{low} + high) / 2);
      const std::int32_t c = C::compare(entries[middle].key, key);
      if (c == 0) return middle;
      if (c > 0) {
        high = middle - 1;
      } else {
        low = middle + 1;
      }
    }
    return -1;
  }

  V& GetRef(const K& key) {
    std::int32_t index = Find(key);
    if (index < 0) index = Add(key, V());
    unsorted = true;
    return entries[index].value;
  }

  std::int32_t Replace(const K& key, const V& value) {
    std::int32_t index = Find(key);
    if (index < 0) {
      index = Add(key, value);
    } else {
      entries[index].value = value;
    }
    unsorted = true;
    return index;
  }

  // Removes the entry at an index from Find; the order of the others stays.
  // An index outside the entries is the fatal stop.
  void RemoveAt(std::int32_t index) {
    if (index < 0 || index >= entries.count) JY_FATAL("VXMap: index out of range");
    entries.removeAt(index);
  }

  void RemoveAll() {
    entries.removeAll();
    unsorted = false;
  }

  std::int32_t Count() const { return entries.count; }
  // The entry at an index; an index outside the entries is the fatal stop.
  const Entry& At(std::int32_t index) const {
    if (index < 0 || index >= entries.count) JY_FATAL("VXMap: index out of range");
    return entries[index];
  }
  Entry& At(std::int32_t index) {
    if (index < 0 || index >= entries.count) JY_FATAL("VXMap: index out of range");
    return entries[index];
  }

 private:
  struct EntryOrder {
    std::int32_t compare(const Entry& a, const Entry& b) const { return C::compare(a.key, b.key); }
  };
};
