#pragma once

#include <cstddef>
#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "platformlib/core/ExitSafeStatic.h"
#include "platformlib/core/MemoryShutdown.h"

// Fixed-size blocks for objects that come and go during play: a freed block
// goes onto a free list and is handed out again, last freed first, before the
// heap is asked. A pool is not guarded: each is used from one thread at a
// time (a class whose objects cross threads keeps a locked pool instead).
//
//     ObjectPool pool(sizeof(Timer), 16);
//     void* block = pool.Alloc(sizeof(Timer));
//     pool.Free(block);
class ObjectPool : public Shutdownable {
 public:
  // Blocks of blockSize bytes, with room for reserve free blocks listed
  // before the list grows. A negative size or reserve is the fatal stop.
  ObjectPool(std::int32_t blockSize, std::int32_t reserve);
  ~ObjectPool() override;
  ObjectPool(const ObjectPool&) = delete;
  ObjectPool& operator=(const ObjectPool&) = delete;

  // A block for an object of n bytes: the most recently freed one, else a new
  // one from the heap. Every block holds blockSize bytes, so any freed block
  // serves any request; a request larger than the block size is the fatal
  // stop (a larger class needs its own pool).
  void* Alloc(std::int32_t n);
  // Memory from the heap for what the pool does not serve (never null: running
  // out of memory is the fatal stop); it goes back with ::operator delete.
  static void* HeapBlock(std::size_t size);

  // Puts the block on the free list (null does nothing). Blocks go back to
  // the heap only through Shutdown.
  void Free(void* block);

  // Returns every free block to the heap and releases the list. Blocks still
  // handed out stay valid and come back through Free as usual.
  void Shutdown() override;

  std::int32_t GetBlockSize() const { return mBlockSize; }
  // Blocks handed out and not returned.
  std::int32_t GetAllocatedCount() const { return mAllocated; }
  // Blocks waiting on the free list.
  std::int32_t GetFreeCount() const { return mFree.count; }

 private:
  Jy::DynamicArray<void*> mFree;
  std::int32_t mBlockSize;
  std::int32_t mAllocated = 0;
};

// A base that gives class T its own allocation from one ObjectPool per class,
// with blocks of sizeof(T) and room for 16 free blocks, made on first use.
// An object of a derived class larger than T takes its memory from the heap;
// deleting through a T pointer finds it again only when T's destructor is
// virtual (the deleting destructor then passes the real size).
//
//     class Timer : public PooledObject<Timer> { ... };
template <class T>
class PooledObject {
 public:
  static constexpr std::int32_t kReserve = 16;

  static void* operator new(std::size_t size) {
    ObjectPool* pool = GetObjectPool();
    if (pool == nullptr || size > sizeof(T)) return ObjectPool::HeapBlock(size);
    return pool->Alloc(static_cast<std::int32_t>(size));
  }
  static void operator delete(void* block, std::size_t size) {
    if (block == nullptr) return;
    ObjectPool* pool = GetObjectPool();
    if (pool == nullptr || size > sizeof(T)) {
      ::operator delete(block);
      return;
    }
    pool->Free(block);
  }

  // The class's pool; null once the program's exit released it (objects
  // freed after that go straight back to the heap).
  static ObjectPool* GetObjectPool() { return PlatformLib::ExitSafeStatic<ClassPool>::Get(); }
  // Returns the pool's free blocks to the heap.
  static void CleanupGlobalMemory() {
    if (ObjectPool* pool = GetObjectPool()) pool->Shutdown();
  }

 private:
  struct ClassPool : ObjectPool {
    ClassPool() : ObjectPool(static_cast<std::int32_t>(sizeof(T)), kReserve) {}
  };
};
