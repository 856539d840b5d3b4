#pragma once

#include <cstddef>
#include <cstdint>

#include "jy/core/Mutex.h"

// Recycled memory for small objects that are made and dropped per message and
// per record (the byte buffers). Freed blocks go onto a free list of their size
// class instead of back to the heap. Buffers are made and released on job and
// recorder threads as well as on the main thread, so every list is guarded by
// its own lock.

namespace PlatformLib {

class RecyclingPool {
 public:
  // Blocks of up to kLargestBlock bytes are pooled, in classes of kGranule
  // bytes; larger requests go straight to the heap.
  static constexpr std::size_t kGranule = 16;
  static constexpr std::size_t kLargestBlock = 256;
  static constexpr int kClassCount = static_cast<int>(kLargestBlock / kGranule);
  // Free blocks kept per class; blocks beyond go back to the heap so a burst
  // of buffers does not pin its memory for the rest of the run.
  static constexpr std::int32_t kMaxFreePerClass = 256;

  // Memory for an object of size bytes (never null: running out of memory is
  // the fatal stop).
  static void* Alloc(std::size_t size);
  // Gives back a block that Alloc handed out for the same size.
  static void Free(void* block, std::size_t size);

  // Free blocks currently held for objects of that size (for tests).
  static std::int32_t GetFreeCount(std::size_t size);
  // Returns every free block to the heap.
  static void Trim();

 private:
  struct FreeBlock {
    FreeBlock* next;
  };
  struct SizeClass {
    Jy::Mutex lock;
    FreeBlock* head = nullptr;
    std::int32_t freeCount = 0;
  };

  static int ClassOf(std::size_t size) { return static_cast<int>((size + kGranule - 1) / kGranule) - 1; }
  static SizeClass sClasses[kClassCount];
};

}  // namespace PlatformLib
