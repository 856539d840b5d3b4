/*
 * Tests a block allocator that rounds each request up to 16 bytes and serves it from the current
 * block. It starts a new block when a request does not fit and gives a request above the block
 * size a block of its own. The tests check placement, block counts and statistics, text copies
 * with and without terminators, emptying by DeleteAll and Shutdown, and the shared global
 * allocator.
 */
#include "vornix/VXBlockAllocator.h"

#include <cstdint>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace {

std::uintptr_t address(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

// usedAfter counts the bytes used in the current block after the request, so it restarts when a
// new block begins.
struct PlacementCase {
  const char* what;
  std::uint32_t usedBefore;  // bytes taken from the current block first (0: fresh allocator)
  std::uint32_t request;
  bool newBlock;  // the request starts a new current block
  std::uint32_t usedAfter;
};

TEST(VXBlockAllocator, PlacesRoundedRequestsInTheCurrentBlockOrANewOne) {
  // In the fourth case, 65000 rounds to 65008 and 1000 to 1008; 65008 + 1008 passes 65536, so a
  // new block holds just 1008 bytes. A full 65536-byte request after 16 used also starts a new
  // current block. 65520 + 16 fits exactly, and a zero request changes nothing.
  const PlacementCase cases[] = {
      {"first request", 0, 1, true, 16},
      {"1 byte after 16", 16, 1, false, 32},
      {"exactly the rest", 65520, 16, false, 65536},
      {"1000 bytes at 65000 used", 65008, 1000, true, 1008},
      {"a whole block", 16, 65536, true, 65536},
      {"nothing", 32, 0, false, 32},
  };
  for (const PlacementCase& c : cases) {
    VXBlockAllocator allocator(VXBlockAllocator::kBlockSize, false);
    unsigned char* previous = nullptr;
    if (c.usedBefore > 0) previous = static_cast<unsigned char*>(allocator.AllocateMemory(c.usedBefore));
    const std::int32_t blocksBefore = allocator.GetBlockCount();
    auto* p = static_cast<unsigned char*>(allocator.AllocateMemory(c.request));
    EXPECT_EQ(address(p) % 16, 0u) << c.what;
    EXPECT_EQ(allocator.GetBlockCount(), blocksBefore + (c.newBlock ? 1 : 0)) << c.what;
    EXPECT_EQ(allocator.GetUsed(), c.usedAfter) << c.what;
    if (previous != nullptr && !c.newBlock) {
      EXPECT_EQ(p, previous + c.usedBefore) << c.what;
    }
    if (c.request > 0) std::memset(p, 0x5A, c.request);  // all of it is usable
  }
}

TEST(VXBlockAllocator, TwoOneByteRequestsLie16BytesApartInOneBlock) {
  VXBlockAllocator allocator(VXBlockAllocator::kBlockSize, true);
  void* a = allocator.AllocateMemory(1);
  void* b = allocator.AllocateMemory(1);
  EXPECT_EQ(address(b) - address(a), 16u);
  EXPECT_EQ(allocator.GetBlockCount(), 1);
  const VXBlockAllocator::Statistics& stats = allocator.GetStatistics();
  EXPECT_EQ(stats.requests, 2u);
  EXPECT_EQ(stats.blockBytes, 65536u);
  EXPECT_EQ(stats.requestedBytes, 2u);
  // Each 1-byte request rounds to 16 and wastes 15, so two requests waste 30.
  EXPECT_EQ(stats.roundingBytes, 30u);
}

TEST(VXBlockAllocator, ARequestAboveTheBlockSizeGetsABlockOfItsOwn) {
  VXBlockAllocator allocator(1024, false);
  auto* small = static_cast<unsigned char*>(allocator.AllocateMemory(100));
  auto* big = static_cast<unsigned char*>(allocator.AllocateMemory(5000));
  std::memset(big, 1, 5000);
  EXPECT_EQ(allocator.GetBlockCount(), 2);
  // 5000 rounds to 5008 and gets its own block, which does not replace the 1024-byte current
  // block.
  EXPECT_EQ(allocator.GetStatistics().blockBytes, 1024u + 5008u);
  // The current block goes on after it.
  auto* next = static_cast<unsigned char*>(allocator.AllocateMemory(10));
  // The 100-byte request rounded to 112, so the next one follows it in the first block.
  EXPECT_EQ(next, small + 112);
  EXPECT_EQ(allocator.GetBlockCount(), 2);
}

TEST(VXBlockAllocator, CopiesTextsWithOrWithoutTerminators) {
  VXBlockAllocator terminated(VXBlockAllocator::kBlockSize, true);
  const VXStr name = terminated.Allocate("LeftFlipper", 11);
  EXPECT_EQ(name.kind, VXStr::kReference);
  EXPECT_EQ(std::string(name.data, 11), "LeftFlipper");
  EXPECT_EQ(name.data[11], '\0');

  // With terminators on, copied UTF-16 units end in a 0 unit just past the length.
  const std::uint16_t units[] = {'R', 0x00E9, 'p'};
  const VXUcs2 wide = terminated.AllocateUcs2(units, 3);
  EXPECT_EQ(wide.kind, VXUcs2::kReference);
  ASSERT_EQ(wide.length, 3);
  EXPECT_EQ(wide.data[1], 0x00E9);
  EXPECT_EQ(wide.data[3], 0);

  const VXUcs2 widened = terminated.AllocateUcs2("\xC3\xA9", 2);  // bytes, not UTF-8
  ASSERT_EQ(widened.length, 2);
  EXPECT_EQ(widened.data[0], 0xC3);
  EXPECT_EQ(widened.data[1], 0xA9);
  EXPECT_EQ(widened.data[2], 0);

  // A null source gives an empty text whatever the length asked for.
  EXPECT_EQ(terminated.AllocateUcs2(static_cast<const std::uint16_t*>(nullptr), 4).kind, VXUcs2::kEmpty);
  EXPECT_EQ(terminated.AllocateUcs2(static_cast<const char*>(nullptr), 4).kind, VXUcs2::kEmpty);

  // Without terminators a text takes exactly its bytes (rounded).
  VXBlockAllocator plain(VXBlockAllocator::kBlockSize, false);
  plain.Allocate("0123456789abcdef", 16);
  EXPECT_EQ(plain.GetUsed(), 16u);
  const VXStr filled = plain.Allocate(nullptr, 5);  // left for the caller to fill
  EXPECT_EQ(filled.length, 5);
  // The five reserved bytes still round to 16.
  EXPECT_EQ(plain.GetUsed(), 32u);
}

TEST(VXBlockAllocator, DeleteAllAndShutdownEmptyItAndLeaveItUsable) {
  VXBlockAllocator allocator(VXBlockAllocator::kBlockSize, true);
  allocator.AllocateMemory(40000);
  allocator.AllocateMemory(40000);
  ASSERT_EQ(allocator.GetBlockCount(), 2);
  // DeleteAll frees the blocks and resets the statistics; the next request starts a new block.
  allocator.DeleteAll();
  EXPECT_EQ(allocator.GetBlockCount(), 0);
  EXPECT_EQ(allocator.GetUsed(), 0u);
  EXPECT_EQ(allocator.GetStatistics().requests, 0u);
  EXPECT_EQ(allocator.GetStatistics().blockBytes, 0u);
  allocator.AllocateMemory(8);
  EXPECT_EQ(allocator.GetBlockCount(), 1);
  allocator.Shutdown();
  EXPECT_EQ(allocator.GetBlockCount(), 0);
  // After Shutdown the allocator still serves requests and still terminates texts.
  EXPECT_EQ(allocator.Allocate("again", 5).data[5], '\0');
}

TEST(VXBlockAllocator, TheGlobalAllocatorTerminatesTextsIn64KiBBlocksAndIsAMemoryHolder) {
  VXBlockAllocator& global = VXBlockAllocator::GetGlobalAllocator();
  EXPECT_EQ(&VXBlockAllocator::GetGlobalAllocator(), &global);
  EXPECT_EQ(global.GetBlockSize(), 65536u);
  EXPECT_EQ(global.Allocate("x", 1).data[1], '\0');
  // The global allocator must be among the holders that the shutdown handler lists.
  ShutdownHandler* holders = ShutdownHandler::Get();
  ASSERT_NE(holders, nullptr);
  EXPECT_TRUE(holders->Contains(&global));
}

}  // namespace
