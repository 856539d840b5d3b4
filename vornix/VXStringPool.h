#pragma once

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "jy/core/Mutex.h"
#include "platformlib/core/MemoryShutdown.h"
#include "vornix/VXBlockAllocator.h"

// The process-wide pool behind every owned script string. Buffers of up to
// 128 bytes (text plus terminator) come from four size classes of 16, 32, 64
// and 128 bytes, recycled last in first out and carved from 64 KiB blocks;
// larger ones come from the heap. Every operation takes the pool's mutex, so
// handles may be made and cleared on the loader thread and the main thread.
// Its cleanup is registered with the global memory holder manager.
//
//     char* text = static_cast<char*>(VXStringPool::Get().Alloc(5, 1));
//     ...
//     VXStringPool::Get().Free(text, 5, 1);
class VXStringPool : public Shutdownable {
 public:
  static constexpr std::uint32_t kClassCount = 4;
  static constexpr std::uint32_t kLargestClass = 128;
  static constexpr std::uint32_t kBlockSize = 64 * 1024;

  static VXStringPool& Get();

  // A buffer of at least size + terminator bytes; size 0 answers a shared
  // static empty buffer and counts nothing.
  void* Alloc(std::uint32_t size, std::uint32_t terminator);
  // Hands back a buffer with the size and terminator it was taken with; a null
  // buffer or size 0 does nothing.
  void Free(void* buffer, std::uint32_t size, std::uint32_t terminator);

  // Drops the free lists and every block and zeroes the counts. Buffers still
  // held become invalid; the pool stays usable.
  void Shutdown() override;
  static void CleanupGlobalMemory();

  // Buffers handed out and not returned, and those among them from the heap.
  std::int32_t GetAllocatedCount();
  std::int32_t GetHeapCount();
  // Buffers waiting on the free list of a class (0 to 3).
  std::int32_t GetFreeCount(std::uint32_t sizeClass);

  // The class (0 to 3) of a request, or kClassCount for a heap buffer.
  static std::uint32_t ClassOf(std::uint32_t size, std::uint32_t terminator);
  static std::uint32_t ClassBytes(std::uint32_t sizeClass) { return 16u << sizeClass; }

  ~VXStringPool() override;

 private:
  VXStringPool() = default;

  Jy::Mutex mMutex;
  VXBlockAllocator mBlocks{kBlockSize, true};
  Jy::DynamicArray<void*> mFree[kClassCount];
  std::int32_t mAllocated = 0;
  std::int32_t mHeap = 0;
};
