/*
 * Alloc reuses the most recently freed block or asks the heap for a full block, Free only lists
 * blocks, and Shutdown, also run by the destructor, deletes the listed ones.
 */
#include "platformlib/core/ObjectPool.h"

#include <new>

#include "jy/base/Fatal.h"

void* ObjectPool::HeapBlock(std::size_t size) {
  // A zero size asks for one byte, so the result is still a distinct block.
  void* block = ::operator new(size == 0 ? 1 : size, std::nothrow);
  if (block == nullptr) JY_FATAL("ObjectPool: out of memory");
  return block;
}

ObjectPool::ObjectPool(std::int32_t blockSize, std::int32_t reserve) : mBlockSize(blockSize) {
  if (blockSize < 0 || reserve < 0) JY_FATAL("ObjectPool: negative block size or reserve");
  if (reserve > 0) mFree.reserve(reserve);
}

ObjectPool::~ObjectPool() { Shutdown(); }

void* ObjectPool::Alloc(std::int32_t n) {
  if (n > mBlockSize) JY_FATAL("ObjectPool: request larger than the block size");
  // Counted for heap blocks too, so the count tracks blocks out, not blocks made.
  ++mAllocated;
  if (mFree.count > 0) return mFree.items[--mFree.count];
  return HeapBlock(static_cast<std::size_t>(mBlockSize));
}

void ObjectPool::Free(void* block) {
  if (block == nullptr) return;
  --mAllocated;
  mFree.add(block);
}

void ObjectPool::Shutdown() {
  for (std::int32_t i = 0; i < mFree.count; ++i) ::operator delete(mFree.items[i]);
  mFree.destroy();
}
