/*
 * Hands out and takes back the buffers of owned script strings. Alloc and Free map a request to a
 * size class by its size plus terminator; a class buffer is reused from that class's free list or
 * carved from the block allocator, and anything above the largest class comes from the heap. Free
 * must be called with the size and terminator given to Alloc, since the class decides whether the
 * buffer goes on a list or to delete[]. Counters track buffers still out and those from the heap,
 * under the mutex.
 */
#include "vornix/VXStringPool.h"

#include <cstddef>
#include <new>

#include "jy/base/Fatal.h"
#include "vornix/VXGlobalMemoryHolderManager.h"

namespace {
// What a zero-length request gets: two zero bytes serve both handle widths.
alignas(2) unsigned char gEmptyBuffer[2] = {0, 0};

// Registered during static initialization, so the pool's Shutdown is run by the global memory
// cleanup.
[[maybe_unused]] const bool gCleanupRegistered =
    VXGlobalMemoryHolderManager::Get().Register(&VXStringPool::CleanupGlobalMemory);
}  // namespace

VXStringPool& VXStringPool::Get() {
  static VXStringPool* pool = new VXStringPool();  // lives to the end: handles in statics free late
  return *pool;
}

VXStringPool::~VXStringPool() { Shutdown(); }

// The sum is taken in 64 bits so it cannot wrap. Example: size 20 with terminator 1 is 21 bytes,
// above 16 and within 32, so class 1; 200 bytes fit no class and give kClassCount.
std::uint32_t VXStringPool::ClassOf(std::uint32_t size, std::uint32_t terminator) {
  const std::uint64_t bytes = std::uint64_t{size} + terminator;
  for (std::uint32_t c = 0; c < kClassCount; ++c) {
    if (bytes <= ClassBytes(c)) return c;
  }
  return kClassCount;
}

void* VXStringPool::Alloc(std::uint32_t size, std::uint32_t terminator) {
  // Zero-size requests are never counted, and Free ignores size 0, so the counts stay balanced.
  if (size == 0) return gEmptyBuffer;
  Jy::MutexLock lock(mMutex);
  ++mAllocated;
  const std::uint32_t c = ClassOf(size, terminator);
  if (c == kClassCount) {
    const std::uint64_t bytes = std::uint64_t{size} + terminator;
    if (bytes > 0x7FFFFFFFu) JY_FATAL("VXStringPool: text too long");
    ++mHeap;
    return new unsigned char[static_cast<std::size_t>(bytes)];
  }
  Jy::DynamicArray<void*>& list = mFree[c];
  if (list.count > 0) {
    void* buffer = list[list.count - 1];
    list.removeArray(1);
    return buffer;
  }
  // An empty free list means a new slot of the class's full size from the blocks.
  return mBlocks.AllocateMemory(ClassBytes(c));
}

void VXStringPool::Free(void* buffer, std::uint32_t size, std::uint32_t terminator) {
  if (buffer == nullptr || size == 0) return;
  Jy::MutexLock lock(mMutex);
  --mAllocated;
  const std::uint32_t c = ClassOf(size, terminator);
  if (c == kClassCount) {
    --mHeap;
    delete[] static_cast<unsigned char*>(buffer);
    return;
  }
  mFree[c].add(buffer);
}

// Free-list entries point into the blocks, so the lists are dropped together with the blocks they
// point into.
void VXStringPool::Shutdown() {
  Jy::MutexLock lock(mMutex);
  for (Jy::DynamicArray<void*>& list : mFree) list.destroy();
  mBlocks.DeleteAll();
  mAllocated = 0;
  mHeap = 0;
}

void VXStringPool::CleanupGlobalMemory() { Get().Shutdown(); }

std::int32_t VXStringPool::GetAllocatedCount() {
  Jy::MutexLock lock(mMutex);
  return mAllocated;
}

std::int32_t VXStringPool::GetHeapCount() {
  Jy::MutexLock lock(mMutex);
  return mHeap;
}

std::int32_t VXStringPool::GetFreeCount(std::uint32_t sizeClass) {
  Jy::MutexLock lock(mMutex);
  if (sizeClass >= kClassCount) return 0;
  return mFree[sizeClass].count;
}
