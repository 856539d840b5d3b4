/*
 * Tests a ring buffer that carves WriteBuffer blocks out of 65536-byte pages. Blocks sit back to
 * back in the current page, a request that does not fit after the current offset starts a new
 * page, and a request that no page can hold gets a stand-alone buffer that the ring does not
 * count. Freed blocks come back only oldest first, through CollectGarbage, which GetBuffer also
 * runs before it allocates. A page lives while any of its blocks does, and the current page stays
 * even when empty. Clear detaches every block from its page.
 */
#include "platformlib/io/DynamicRingBuffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "tests/support/FatalCatcher.h"

namespace {

using PlatformLib::PPtr;
using PlatformLib::WriteBuffer;
using Ring = PlatformLib::ThreadSafeDynamicRingBuffer<65536>;

// The block's start as an integer, so tests can compare positions and check alignment with a
// remainder.
std::uintptr_t Address(const WriteBuffer& buffer) {
  return reinterpret_cast<std::uintptr_t>(buffer.GetData());
}

// A page block has room but no content: length and write position start at 0, it does not own its
// storage, and its capacity counts toward GetHeldBytes.
TEST(DynamicRingBuffer, BlocksAreEmptyWriteBuffersOfTheRequestedCapacity) {
  Ring ring;
  PPtr<WriteBuffer> block = ring.GetBuffer(100, 4);
  ASSERT_TRUE(block);
  EXPECT_EQ(block->GetLength(), 0);
  EXPECT_EQ(block->GetMaxLength(), 100);
  EXPECT_EQ(block->GetWritePosition(), 0);
  EXPECT_FALSE(block->OwnsStorage());
  EXPECT_EQ(ring.GetHeldBytes(), 100u);
  ASSERT_NE(ring.GetCurrentPage(), nullptr);
  // The block is page storage.
  const std::uintptr_t page = reinterpret_cast<std::uintptr_t>(ring.GetCurrentPage()->GetData());
  // Both bounds together place all 100 bytes inside the current page's 65536.
  EXPECT_GE(Address(*block), page);
  EXPECT_LE(Address(*block) + 100, page + 65536);
}

// After 10 bytes, a 65536 request cannot fit, so it starts a fresh page at offset 0 and fills it;
// held bytes are 10 + 65536 = 65546.
TEST(DynamicRingBuffer, AWholePageRequestUsesAFreshPageAndABiggerOneStandsAlone) {
  Ring ring;
  PPtr<WriteBuffer> small = ring.GetBuffer(10, 1);
  const PlatformLib::DataBuffer* firstPage = ring.GetCurrentPage();
  PPtr<WriteBuffer> whole = ring.GetBuffer(65536, 1);
  EXPECT_NE(ring.GetCurrentPage(), firstPage);
  EXPECT_EQ(Address(*whole), reinterpret_cast<std::uintptr_t>(ring.GetCurrentPage()->GetData()));
  EXPECT_EQ(ring.GetOffset(), 65536);
  EXPECT_EQ(ring.GetHeldBytes(), 65546u);

  // 65537 exceeds a page, so the block owns its storage and adds neither held bytes nor an entry:
  // the count stays at the two page blocks.
  PPtr<WriteBuffer> big = ring.GetBuffer(65537, 1);
  EXPECT_EQ(big->GetMaxLength(), 65537);
  EXPECT_TRUE(big->OwnsStorage());
  EXPECT_EQ(ring.GetHeldBytes(), 65546u);
  EXPECT_EQ(ring.GetEntryCount(), 2);
}

// Six 10240-byte blocks use 61440 bytes and leave 4096, too few for a seventh, which starts a new
// page at offset 10240.
TEST(DynamicRingBuffer, SixBlocksFillAPageAndTheSeventhRollsOver) {
  Ring ring;
  std::vector<PPtr<WriteBuffer>> blocks;
  for (int i = 0; i < 6; ++i) blocks.push_back(ring.GetBuffer(10240, 1));
  const PlatformLib::DataBuffer* firstPage = ring.GetCurrentPage();
  for (int i = 1; i < 6; ++i) EXPECT_EQ(Address(*blocks[i]), Address(*blocks[i - 1]) + 10240);
  EXPECT_EQ(ring.GetOffset(), 61440);
  blocks.push_back(ring.GetBuffer(10240, 1));
  EXPECT_NE(ring.GetCurrentPage(), firstPage);
  EXPECT_EQ(ring.GetOffset(), 10240);
  // The first page lives on for its blocks: their bytes stay usable.
  std::memset(blocks[0]->GetData(), 0xAB, 10240);
  blocks[0]->SetLength(10240);
  EXPECT_EQ(blocks[0]->GetData()[10239], 0xAB);
  EXPECT_EQ(ring.GetHeldBytes(), 7u * 10240u);
  EXPECT_EQ(ring.GetPageCount(), 2);
  // Five of the first page's blocks gone: it stays for the sixth.
  for (int i = 0; i < 5; ++i) blocks[i].Set(nullptr);
  ring.CollectGarbage();
  EXPECT_EQ(ring.GetPageCount(), 2);
  EXPECT_EQ(ring.GetEntryCount(), 2);
  // Once the first page's last block goes, the page itself goes.
  blocks[5].Set(nullptr);
  ring.CollectGarbage();
  EXPECT_EQ(ring.GetPageCount(), 1);
  // The current page stays even without blocks.
  blocks[6].Set(nullptr);
  ring.CollectGarbage();
  EXPECT_EQ(ring.GetEntryCount(), 0);
  EXPECT_EQ(ring.GetPageCount(), 1);
  EXPECT_EQ(ring.GetHeldBytes(), 0u);
}

// Collection only advances from the oldest entry, so freed blocks behind a held one stay counted.
TEST(DynamicRingBuffer, BlocksComeBackOnlyOldestFirst) {
  Ring ring;
  std::vector<PPtr<WriteBuffer>> blocks;
  for (int i = 0; i < 5; ++i) blocks.push_back(ring.GetBuffer(1000, 1));
  // Everything but the oldest let go: nothing comes back.
  for (int i = 1; i < 5; ++i) blocks[i].Set(nullptr);
  ring.CollectGarbage();
  EXPECT_EQ(ring.GetEntryCount(), 5);
  EXPECT_EQ(ring.GetHeldBytes(), 5000u);
  // Once the oldest goes, it and every free block after it come back.
  blocks.push_back(ring.GetBuffer(1000, 1));  // held
  blocks.push_back(ring.GetBuffer(1000, 1));  // freed below
  blocks[6].Set(nullptr);
  // Releasing block 0 lets collection sweep blocks 0 to 4 and stop at held block 5; entries 5 and
  // 6 remain, 2000 bytes.
  blocks[0].Set(nullptr);
  ring.CollectGarbage();
  EXPECT_EQ(ring.GetEntryCount(), 2);
  EXPECT_EQ(ring.GetHeldBytes(), 2000u);
  // Block 5 is released without a collection, so only GetBuffer's own collection can clear entries
  // 5 and 6.
  blocks[5].Set(nullptr);
  // GetBuffer collects first.
  PPtr<WriteBuffer> next = ring.GetBuffer(1, 1);
  EXPECT_EQ(ring.GetEntryCount(), 1);
  EXPECT_EQ(ring.GetHeldBytes(), 1u);
}

// Each alignment gets a fresh ring, and the odd sizes push later starts off alignment so padding
// is needed.
TEST(DynamicRingBuffer, BlockStartsAreAlignedAndPaddingCanForceANewPage) {
  const std::int32_t alignments[] = {1, 2, 4, 8, 16, 64, 4096};
  for (const std::int32_t alignment : alignments) {
    SCOPED_TRACE(alignment);
    Ring ring;
    for (const std::int32_t size : {1, 3, 7, 100, 4097}) {
      PPtr<WriteBuffer> block = ring.GetBuffer(size, alignment);
      EXPECT_EQ(Address(*block) % static_cast<std::uintptr_t>(alignment), 0u);
      EXPECT_EQ(block->GetMaxLength(), size);
    }
  }
  Ring ring;
  // Leaves the offset at 65516; padding to 16 gives (65516 + 15) / 16 * 16 = 65520, and 65520 + 16
  // = 65536 still fits the page.
  PPtr<WriteBuffer> first = ring.GetBuffer(65536 - 20, 1);
  const PlatformLib::DataBuffer* page = ring.GetCurrentPage();
  const std::int32_t aligned = (ring.GetOffset() + 15) / 16 * 16;
  // 16 bytes would fit after the padding only when the padded offset allows.
  PPtr<WriteBuffer> second = ring.GetBuffer(16, 16);
  EXPECT_EQ(ring.GetCurrentPage() == page, aligned + 16 <= 65536);
  EXPECT_EQ(Address(*second) % 16u, 0u);
  // Alignment below 1 counts as 1.
  PPtr<WriteBuffer> third = ring.GetBuffer(5, 0);
  PPtr<WriteBuffer> fourth = ring.GetBuffer(5, -8);
  EXPECT_EQ(Address(*fourth), Address(*third) + 5);
}

// An alignment of 1 << 20 is beyond a 65536-byte page, so the block is stand-alone and held bytes
// stay 0.
TEST(DynamicRingBuffer, AnAlignmentNoPageCanMeetGetsAStandAloneBuffer) {
  Ring ring;
  PPtr<WriteBuffer> block = ring.GetBuffer(65536, 1 << 20);
  EXPECT_EQ(block->GetMaxLength(), 65536);
  EXPECT_EQ(ring.GetHeldBytes(), 0u);
}

// The neighbour is written first so any spill from the 32-byte write into its 8-byte block would
// show.
TEST(DynamicRingBuffer, WritingPastABlockNeverTouchesItsNeighbour) {
  Ring ring;
  PPtr<WriteBuffer> first = ring.GetBuffer(8, 1);
  PPtr<WriteBuffer> second = ring.GetBuffer(8, 1);
  second->Write("ABCDEFGH", 8);
  const std::uint8_t pattern[32] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                                    17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};
  first->Write(pattern, 32);
  EXPECT_EQ(first->GetLength(), 32);
  EXPECT_EQ(std::memcmp(first->GetData(), pattern, 32), 0);
  EXPECT_EQ(std::memcmp(second->GetData(), "ABCDEFGH", 8), 0);
}

// The grown block left page storage during its write, so Clear leaves its 14 bytes alone, while
// the page block is emptied to null data.
TEST(DynamicRingBuffer, ClearCutsEveryBlockLooseFromItsPage) {
  Ring ring;
  PPtr<WriteBuffer> held = ring.GetBuffer(64, 4);
  held->Write("payload", 7);
  PPtr<WriteBuffer> grown = ring.GetBuffer(4, 4);
  grown->Write("more than four", 14);  // has storage of its own now
  ring.Clear();
  EXPECT_EQ(held->GetLength(), 0);
  EXPECT_EQ(held->GetData(), nullptr);
  EXPECT_EQ(held->GetWritePosition(), 0);
  EXPECT_EQ(grown->GetLength(), 14);
  EXPECT_EQ(ring.GetHeldBytes(), 0u);
  EXPECT_EQ(ring.GetEntryCount(), 0);
  EXPECT_EQ(ring.GetCurrentPage(), nullptr);
  EXPECT_EQ(ring.GetPageCount(), 0);
  // A cut-loose block still takes writes, into storage of its own.
  held->Write("again", 5);
  EXPECT_EQ(std::memcmp(held->GetData(), "again", 5), 0);
  // A ring emptied by Clear still serves requests, here a zero-size one.
  EXPECT_EQ(ring.GetBuffer(0, 1)->GetMaxLength(), 0);
}

TEST(DynamicRingBuffer, ANegativeSizeIsABrokenPrecondition) {
  Ring ring;
  // A size below zero is expected to end in a fatal error rather than a result.
  EXPECT_FATAL(ring.GetBuffer(-1, 4));
}

// Four threads take 2000 blocks each, fill each with a thread- and index-dependent byte, and drop
// their oldest kept block every third step, so blocks are released while other threads allocate.
TEST(DynamicRingBuffer, ThreadsShareOneBufferWithoutOverlappingBlocks) {
  Ring ring;
  constexpr int kThreads = 4;
  constexpr int kBlocks = 2000;
  std::atomic<int> bad{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&ring, &bad, t] {
      std::vector<PPtr<WriteBuffer>> mine;
      for (int i = 0; i < kBlocks; ++i) {
        PPtr<WriteBuffer> block = ring.GetBuffer(37 + (i % 50), 4);
        // 86 is the largest size asked for: 37 + 49.
        std::uint8_t bytes[86];
        std::memset(bytes, t * 31 + i % 7, sizeof(bytes));
        block->Write(bytes, block->GetMaxLength());
        mine.push_back(block);
        if (i % 3 == 0) mine.erase(mine.begin());
      }
      for (std::size_t i = 0; i < mine.size(); ++i) {
        // Removal always takes the front, so the kept blocks are the last mine.size() allocated,
        // in order; 667 removals leave 1333, the first being index 667.
        const int index = kBlocks - static_cast<int>(mine.size()) + static_cast<int>(i);
        const std::uint8_t expected = static_cast<std::uint8_t>(t * 31 + index % 7);
        for (std::int32_t b = 0; b < mine[i]->GetLength(); ++b)
          if (mine[i]->GetData()[b] != expected) ++bad;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(bad.load(), 0);
}

TEST(DynamicRingBuffer, TheUnlockedFormBehavesAlike) {
  // Same rules with 1024-byte pages: the second 600 bytes cannot follow the first (1200 > 1024),
  // so it opens a page and the offset is 600; 1025 is stand-alone.
  PlatformLib::DynamicRingBuffer<1024> ring;
  PPtr<WriteBuffer> a = ring.GetBuffer(600, 8);
  PPtr<WriteBuffer> b = ring.GetBuffer(600, 8);
  EXPECT_EQ(ring.GetOffset(), 600);
  EXPECT_EQ(ring.GetHeldBytes(), 1200u);
  PPtr<WriteBuffer> c = ring.GetBuffer(1025, 8);
  EXPECT_EQ(ring.GetHeldBytes(), 1200u);
}

}  // namespace
