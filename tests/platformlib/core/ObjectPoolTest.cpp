#include "platformlib/core/ObjectPool.h"

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/FatalCatcher.h"

namespace {

TEST(ObjectPool, HandsReturnedBlocksOutAgainLastReturnedFirstBeforeTheHeap) {
  ObjectPool pool(48, 4);
  void* a = pool.Alloc(48);
  void* b = pool.Alloc(48);
  void* c = pool.Alloc(48);
  EXPECT_EQ(pool.GetAllocatedCount(), 3);
  pool.Free(a);
  pool.Free(c);
  EXPECT_EQ(pool.GetAllocatedCount(), 1);
  EXPECT_EQ(pool.GetFreeCount(), 2);
  EXPECT_EQ(pool.Alloc(48), c);
  EXPECT_EQ(pool.Alloc(48), a);
  void* fresh = pool.Alloc(48);
  EXPECT_NE(fresh, a);
  EXPECT_NE(fresh, b);
  EXPECT_NE(fresh, c);
  for (void* block : {a, b, c, fresh}) pool.Free(block);
  pool.Free(nullptr);
  EXPECT_EQ(pool.GetAllocatedCount(), 0);
  EXPECT_EQ(pool.GetFreeCount(), 4);
}

TEST(ObjectPool, EveryBlockHoldsTheBlockSizeWhateverWasAsked) {
  ObjectPool pool(64, 0);
  // A small request first: the block it gets may later serve a full one.
  void* small = pool.Alloc(8);
  pool.Free(small);
  void* full = pool.Alloc(64);
  EXPECT_EQ(full, small);
  std::memset(full, 0xAB, 64);  // a sanitizer sees any block shorter than that
  pool.Free(full);
  EXPECT_FATAL(pool.Alloc(65));
  EXPECT_EQ(pool.GetAllocatedCount(), 0);
  EXPECT_FATAL(ObjectPool(-1, 0));
}

TEST(ObjectPool, ShutdownReturnsFreeBlocksAndLeavesHandedOutOnesValid) {
  ObjectPool pool(32, 16);
  void* kept = pool.Alloc(32);
  pool.Free(pool.Alloc(32));
  ASSERT_EQ(pool.GetFreeCount(), 1);
  pool.Shutdown();
  EXPECT_EQ(pool.GetFreeCount(), 0);
  EXPECT_EQ(pool.GetAllocatedCount(), 1);
  std::memset(kept, 1, 32);
  pool.Free(kept);  // comes back as usual and is reused
  EXPECT_EQ(pool.GetAllocatedCount(), 0);
  EXPECT_EQ(pool.Alloc(32), kept);
  pool.Free(kept);
}

TEST(ObjectPool, IsAMemoryHolderWhileItLives) {
  ShutdownHandler* holders = ShutdownHandler::Get();
  ASSERT_NE(holders, nullptr);
  const ObjectPool* address = nullptr;
  {
    ObjectPool pool(16, 0);
    address = &pool;
    EXPECT_TRUE(holders->Contains(address));
  }
  EXPECT_FALSE(holders->Contains(address));
}

int gTimerDestroyed = 0;

class Timer : public PooledObject<Timer> {
 public:
  virtual ~Timer() { ++gTimerDestroyed; }
  double due = 0;
};

// Larger than the pooled class: its memory must not come from (or go back
// to) the pool of smaller blocks.
class TimerWithPayload : public Timer {
 public:
  char payload[256] = {};
};

TEST(PooledObject, ObjectsOfAClassComeFromTheClassPool) {
  ObjectPool* pool = Timer::GetObjectPool();
  ASSERT_NE(pool, nullptr);
  EXPECT_EQ(pool->GetBlockSize(), static_cast<std::int32_t>(sizeof(Timer)));
  EXPECT_EQ(Timer::GetObjectPool(), pool);

  Timer* first = new Timer;
  const std::int32_t out = pool->GetAllocatedCount();
  delete first;
  EXPECT_EQ(pool->GetAllocatedCount(), out - 1);
  Timer* second = new Timer;
  EXPECT_EQ(second, first);
  delete second;

  Timer::CleanupGlobalMemory();
  EXPECT_EQ(pool->GetFreeCount(), 0);
}

TEST(PooledObject, ALargerDerivedClassTakesHeapMemoryAndGivesItBack) {
  ObjectPool* pool = Timer::GetObjectPool();
  ASSERT_NE(pool, nullptr);
  delete new Timer;  // one block waiting on the free list
  const std::int32_t freeBefore = pool->GetFreeCount();
  const std::int32_t outBefore = pool->GetAllocatedCount();
  gTimerDestroyed = 0;
  Timer* big = new TimerWithPayload;
  std::memset(static_cast<TimerWithPayload*>(big)->payload, 7, 256);
  EXPECT_EQ(pool->GetFreeCount(), freeBefore);
  delete big;  // through the base: the virtual destructor passes the real size
  EXPECT_EQ(gTimerDestroyed, 1);
  EXPECT_EQ(pool->GetFreeCount(), freeBefore);
  EXPECT_EQ(pool->GetAllocatedCount(), outBefore);
}

}  // namespace
