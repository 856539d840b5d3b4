/*
 * Tests a growable ring-buffer queue and a stack that can run as a frame on top of a shared
 * dynamic array. The queue tests push past capacity after the head has moved, pop from an empty
 * queue, copy a wrapped queue, and feed a PLock-guarded queue from three threads. The stack tests
 * check that frames cut the array back to their base and that an owning stack releases its
 * elements.
 */
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platformlib/core/Queue.h"
#include "platformlib/core/Stack.h"
#include "tests/support/FatalCatcher.h"

namespace {

TEST(Queue, SeventeenthElementDoublesTheRingAndKeepsOrder) {
  PlatformLib::Queue<std::string> queue(16);
  // Move the head off slot 0 first so the elements wrap around the ring.
  for (int i = 0; i < 5; ++i) queue.Push("x");
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(queue.Pop());
  // The head sits at slot 5, so items 0 to 10 fill slots 5 to 15 and items 11 to 15 wrap to slots
  // 0 to 4. Item 16 finds the ring full and doubles it to 32.
  for (int i = 0; i < 17; ++i) queue.Push(std::to_string(i));
  EXPECT_EQ(queue.GetCapacity(), 32u);
  EXPECT_EQ(queue.GetCount(), 17);
  for (int i = 0; i < 17; ++i) {
    std::string value;
    ASSERT_TRUE(queue.Pop(value));
    EXPECT_EQ(value, std::to_string(i));
  }
}

TEST(Queue, PopFromEmptyLeavesTheValueUntouched) {
  PlatformLib::Queue<int> queue(4);
  int value = 42;
  EXPECT_FALSE(queue.Pop(value));
  EXPECT_EQ(value, 42);
  EXPECT_FALSE(queue.Pop());
}

TEST(Queue, LongRunsKeepTheIndicesSmallAndTheOrder) {
  PlatformLib::Queue<int> queue(3);
  int next = 0;
  int expected = 0;
  for (int round = 0; round < 10000; ++round) {
    const int pushes = round % 3 + 1;
    for (int i = 0; i < pushes; ++i) queue.Push(next++);
    // At most two items stay queued and a round adds at most three, so no more than five are ever
    // held at once.
    while (queue.GetCount() > 2) {
      int value = -1;
      ASSERT_TRUE(queue.Pop(value));
      ASSERT_EQ(value, expected++);
    }
  }
  EXPECT_LE(queue.GetCapacity(), 8u);
}

TEST(Queue, CopyHoldsTheSameElementsInOrder) {
  PlatformLib::Queue<std::string> queue(4);
  for (const char* text : {"a0", "a1", "a2"}) queue.Push(text);
  queue.Pop();
  queue.Push("b");
  queue.Push("c");
  // The source has wrapped: a0 was popped and c landed in slot 0, so the copy must unroll the ring
  // in order.
  PlatformLib::Queue<std::string> copy(queue);
  for (const char* expected : {"a1", "a2", "b", "c"}) {
    std::string value;
    ASSERT_TRUE(copy.Pop(value));
    EXPECT_EQ(value, expected);
  }
  EXPECT_EQ(queue.GetCount(), 4);
}

TEST(Queue, CreateWithNoRoomIsTheFatalStop) {
  PlatformLib::Queue<int> queue(1);
  EXPECT_FATAL(queue.Create(0));
}

TEST(Queue, LockedQueueTakesProducersOnOtherThreads) {
  // A capacity of 2 forces many resizes while three producers push at the same time.
  PlatformLib::QueueBase<int, PlatformLib::PLock> queue(2);
  constexpr int kPerThread = 5000;
  std::vector<std::thread> producers;
  for (int t = 0; t < 3; ++t) {
    producers.emplace_back([&queue, t] {
      for (int i = 0; i < kPerThread; ++i) queue.Push(t * kPerThread + i);
    });
  }
  std::vector<int> lastSeen(3, -1);
  int received = 0;
  while (received < 3 * kPerThread) {
    int value = 0;
    if (!queue.Pop(value)) continue;
    // Values are t × 5000 + i, so division recovers the producer, for example 7342 / 5000 = 1.
    const int producer = value / kPerThread;
    // Each producer's elements arrive in its order.
    EXPECT_GT(value, lastSeen[static_cast<size_t>(producer)]);
    lastSeen[static_cast<size_t>(producer)] = value;
    ++received;
  }
  for (auto& t : producers) t.join();
  EXPECT_TRUE(queue.IsEmpty());
}

TEST(Stack, FrameOnAnArrayPopsBackToItsBase) {
  Jy::DynamicArray<int> array;
  for (int i = 0; i < 3; ++i) array.add(i);
  {
    // The frame's base is array.count at construction, which is 3, so its index 0 is array[3].
    PlatformLib::Stack<int> frame(array);
    frame.Push(10);
    frame.Push(11);
    EXPECT_EQ(array.count, 5);
    EXPECT_EQ(frame.GetCount(), 2);
    EXPECT_EQ(frame[0], 10);
    {
      PlatformLib::Stack<int> inner(array);
      inner.Push(20);
      int top = 0;
      EXPECT_TRUE(inner.Pop(top));
      EXPECT_EQ(top, 20);
      EXPECT_FALSE(inner.Pop(top));  // never below its own base
      inner.Push(21);
    }
    // Leaving the inner frame cut the array back to that frame's base of 5, dropping 21.
    EXPECT_EQ(array.count, 5);
  }
  EXPECT_EQ(array.count, 3);
  EXPECT_EQ(array[2], 2);
}

TEST(Stack, OwnStackReleasesItsElements) {
  auto shared = std::make_shared<int>(1);
  {
    PlatformLib::Stack<std::shared_ptr<int>> stack;
    stack.Push(shared);
    stack.Push(shared);
    // The count is one for shared plus one for each pushed copy.
    EXPECT_EQ(shared.use_count(), 3);
  }
  EXPECT_EQ(shared.use_count(), 1);
}

}  // namespace
