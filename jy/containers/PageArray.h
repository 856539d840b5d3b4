#pragma once

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "jy/containers/ObjectLifetimeManager.h"

namespace Jy {

// An append-only array whose elements never move: pages of 2^pageBits
// elements are allocated one at a time and never reallocated, so an element's
// address stays valid from its add until destroy. Elements are
// default-constructed in place and never copied, moved or removed one by one.
template <class T, int pageBits = 6, class TableAllocator = DefaultMemoryAllocator,
          class PageAllocator = DefaultMemoryAllocator>
class PageArray {
  static_assert(pageBits >= 0 && pageBits < 30, "page size out of range");
  using Lifetime = ObjectLifetimeManager<T>;

 public:
  static constexpr std::int32_t pageSize = std::int32_t{1} << pageBits;
  static constexpr std::int32_t pageMask = pageSize - 1;

  T** pages = nullptr;
  T* next = nullptr;
  T* pageEnd = nullptr;
  std::int32_t count = 0;

  PageArray() = default;
  // Copies would share and twice release the pages.
  PageArray(const PageArray&) = delete;
  PageArray& operator=(const PageArray&) = delete;

  ~PageArray() { destroy(); }

  T* add() {
    if (next == pageEnd) allocateNewPage();
    Lifetime::constructDefault(next);
    ++count;
    return next++;
  }

  std::int32_t addI() {
    const std::int32_t index = count;
    add();
    return index;
  }

  T& operator[](std::int32_t index) { return pages[index >> pageBits][index & pageMask]; }
  const T& operator[](std::int32_t index) const { return pages[index >> pageBits][index & pageMask]; }

  // The page table grows by exactly one entry per page and is copied whole.
  void allocateNewPage() {
    const std::int32_t k = count >> pageBits;
    T** table = TableAllocator::template allocateArray<T*>(k + 1);
    if (pages != nullptr) {
      for (std::int32_t i = 0; i < k; ++i) table[i] = pages[i];
      TableAllocator::release(pages);
    }
    pages = table;
    T* page = PageAllocator::template allocateArray<T>(pageSize);
    pages[k] = page;
    next = page;
    pageEnd = page + pageSize;
  }

  void destroy() {
    if (pages == nullptr) return;
    const std::int32_t fullPages = count >> pageBits;
    for (std::int32_t p = 0; p < fullPages; ++p) {
      Lifetime::destructArray(pages[p], pageSize);
      PageAllocator::release(pages[p]);
    }
    const std::int32_t rest = count & pageMask;
    if (rest != 0) {
      T* last = pages[(count - 1) >> pageBits];
      Lifetime::destructArray(last, rest);
      PageAllocator::release(last);
    }
    TableAllocator::release(pages);
    pages = nullptr;
    next = nullptr;
    pageEnd = nullptr;
    count = 0;
  }
};

}  // namespace Jy
