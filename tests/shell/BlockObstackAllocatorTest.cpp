/*
 * Tests BlockObstackAllocator, which places small requests one after another inside linked
 * fixed-size blocks and gives requests above a threshold their own separate allocation. blockCount
 * and largeCount expose how many of each it holds. free gives nothing back, while destroy releases
 * everything and leaves the allocator usable again.
 */
#include "shell/BlockObstackAllocator.h"

#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

#include "tests/support/FatalCatcher.h"

namespace {

std::uintptr_t address(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

TEST(BlockObstackAllocator, SmallAllocationsFollowEachOtherAtTheirAlignment) {
  BlockObstackAllocator allocator;
  auto* first = static_cast<unsigned char*>(allocator.allocate(1));
  EXPECT_EQ(address(first) % 8, 0u);  // right after the block's link word
  struct Case {
    std::int32_t bytes;
    std::uintptr_t alignment;
  };
  // The expected alignment grows with size: 1 byte gets 1, 2 bytes 2, 3 bytes 4, 5 bytes 8, and 9
  // bytes or more 16. A zero-size request is only checked at alignment 1.
  const Case cases[] = {{3, 4}, {1, 1}, {2, 2}, {5, 8}, {100, 16}, {16, 16}, {9, 16}, {0, 1}};
  const unsigned char* previousEnd = first + 1;
  for (const Case& c : cases) {
    auto* p = static_cast<unsigned char*>(allocator.allocate(c.bytes));
    EXPECT_EQ(address(p) % c.alignment, 0u) << c.bytes;
    EXPECT_GE(p, previousEnd) << c.bytes;
    EXPECT_LT(p, previousEnd + c.alignment) << c.bytes;  // no more padding than the alignment needs
    previousEnd = p + c.bytes;
  }
  EXPECT_EQ(allocator.blockCount(), 1);
  EXPECT_EQ(allocator.largeCount(), 0);
}

TEST(BlockObstackAllocator, LargeAllocationsAreSeparate) {
  BlockObstackAllocator allocator;
  void* big = allocator.allocate(20000);
  EXPECT_NE(big, nullptr);
  EXPECT_EQ(allocator.largeCount(), 1);
  EXPECT_EQ(allocator.blockCount(), 0);
  allocator.allocate(16384);  // the threshold itself still comes from a block
  EXPECT_EQ(allocator.largeCount(), 1);
  EXPECT_EQ(allocator.blockCount(), 1);
}

TEST(BlockObstackAllocator, AFullBlockLinksANewOneWhoseFirstAllocationIsAligned) {
  BlockObstackAllocator allocator;
  // A 256-byte block and a 200-byte threshold let one request nearly fill a block: after 200
  // bytes, less than 100 of the 256 remain.
  allocator.mBlockSize = 256;
  allocator.mLargeThreshold = 200;
  void* a = allocator.allocate(200);
  void* b = allocator.allocate(100);  // does not fit behind a
  EXPECT_EQ(allocator.blockCount(), 2);
  EXPECT_EQ(address(b) % 16, 0u);
  EXPECT_NE(a, b);
  // Memory handed out is writable up to its size.
  std::memset(a, 0xAB, 200);
  std::memset(b, 0xCD, 100);
  // destroy frees both the blocks and the large allocations and brings both counts to zero.
  allocator.destroy();
  EXPECT_EQ(allocator.blockCount(), 0);
  EXPECT_EQ(allocator.largeCount(), 0);
  // Usable again after destroy.
  EXPECT_NE(allocator.allocate(8), nullptr);
  EXPECT_EQ(allocator.blockCount(), 1);
}

TEST(BlockObstackAllocator, FreeReturnsNothing) {
  BlockObstackAllocator allocator;
  void* a = allocator.allocate(32);
  allocator.free(a);
  void* b = allocator.allocate(32);
  // free leaves a in place, so the next 32 bytes come after it instead of reusing it.
  EXPECT_NE(a, b);
}

TEST(BlockObstackAllocator, ANegativeSizeStops) {
  BlockObstackAllocator allocator;
  // A negative size is a fatal error, caught by EXPECT_FATAL, rather than a null result.
  EXPECT_FATAL(allocator.allocate(-1));
}

}  // namespace
