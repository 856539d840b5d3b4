/*
 * Serves small blocks from one free list per 16-byte size class, each list under its own mutex. A
 * request is rounded up to its class size even when it goes to the heap, so any block freed later
 * can serve any request of that class. Larger requests, and frees that find their list full, go
 * straight to the heap.
 */
#include "platformlib/io/RecyclingPool.h"

#include <new>

#include "jy/base/Fatal.h"

namespace PlatformLib {

RecyclingPool::SizeClass RecyclingPool::sClasses[RecyclingPool::kClassCount];

void* RecyclingPool::Alloc(std::size_t size) {
  // A zero-byte request uses class 0, and Free maps size 0 the same way.
  if (size == 0) size = 1;
  if (size <= kLargestBlock) {
    SizeClass& sizeClass = sClasses[ClassOf(size)];
    Jy::MutexLock hold(sizeClass.lock);
    if (FreeBlock* block = sizeClass.head) {
      sizeClass.head = block->next;
      --sizeClass.freeCount;
      return block;
    }
    // The class size is used, not the requested size: 17 bytes is class (17 + 15) / 16 - 1 = 1, so
    // 32 bytes are allocated.
    size = static_cast<std::size_t>(ClassOf(size) + 1) * kGranule;
  }
  void* memory = ::operator new(size, std::nothrow);
  if (memory == nullptr) JY_FATAL("RecyclingPool: out of memory");
  return memory;
}

void RecyclingPool::Free(void* block, std::size_t size) {
  if (block == nullptr) return;
  if (size == 0) size = 1;
  if (size <= kLargestBlock) {
    SizeClass& sizeClass = sClasses[ClassOf(size)];
    Jy::MutexLock hold(sizeClass.lock);
    // A freed block keeps its list link inside its own memory, so the caller must pass the size it
    // allocated with for the block to land in the right class.
    if (sizeClass.freeCount < kMaxFreePerClass) {
      auto* freed = static_cast<FreeBlock*>(block);
      freed->next = sizeClass.head;
      sizeClass.head = freed;
      ++sizeClass.freeCount;
      return;
    }
  }
  ::operator delete(block);
}

std::int32_t RecyclingPool::GetFreeCount(std::size_t size) {
  if (size == 0) size = 1;
  if (size > kLargestBlock) return 0;
  SizeClass& sizeClass = sClasses[ClassOf(size)];
  Jy::MutexLock hold(sizeClass.lock);
  return sizeClass.freeCount;
}

void RecyclingPool::Trim() {
  for (SizeClass& sizeClass : sClasses) {
    FreeBlock* list;
    {
      Jy::MutexLock hold(sizeClass.lock);
      list = sizeClass.head;
      sizeClass.head = nullptr;
      sizeClass.freeCount = 0;
    }
    while (list != nullptr) {
      FreeBlock* next = list->next;
      ::operator delete(list);
      list = next;
    }
  }
}

}  // namespace PlatformLib
