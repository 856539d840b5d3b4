#pragma once

#include <cstddef>
#include <cstdint>

#include "jy/containers/DynamicArray.h"

// Memory for short-lived objects that all die together: allocations are
// carved from big blocks one after the other and nothing is returned one by
// one; destroy() gives back everything at once. Allocations above the
// large-allocation threshold get heap memory of their own, also released by
// destroy(). Main thread only.
class BlockObstackAllocator {
 public:
  static constexpr std::int32_t kDefaultBlockSize = 262144;
  static constexpr std::int32_t kDefaultLargeThreshold = 16384;

  std::int32_t mBlockSize = kDefaultBlockSize;
  std::int32_t mLargeThreshold = kDefaultLargeThreshold;

  constexpr BlockObstackAllocator() = default;
  ~BlockObstackAllocator() { destroy(); }
  BlockObstackAllocator(const BlockObstackAllocator&) = delete;
  BlockObstackAllocator& operator=(const BlockObstackAllocator&) = delete;

  // Memory for `bytes` bytes aligned to the smallest power of two not below
  // the size, at most 16. A negative size stops the program.
  void* allocate(std::int32_t bytes);
  // Nothing comes back before destroy().
  void free(void*) {}
  // Frees every block and every large allocation.
  void destroy();

  // Blocks and large allocations held (tests and diagnostics).
  std::int32_t blockCount() const;
  std::int32_t largeCount() const { return mLarge.count; }

 private:
  // A block starts with the link to the next block; the memory follows it.
  struct Block {
    Block* next;
  };

  Block* mFirst = nullptr;
  Block* mCurrent = nullptr;
  std::int32_t mOffset = 0;
  Jy::DynamicArray<void*> mLarge;
};

extern BlockObstackAllocator gameAllocator;
