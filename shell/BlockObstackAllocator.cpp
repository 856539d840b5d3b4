/*
 * Bump allocation behind gameAllocator. allocate() carves each request from the current block by
 * rounding the offset up to the request's alignment. When the rest of the block is too small, it
 * chains a new block from operator new. Requests above mLargeThreshold get their own heap memory,
 * recorded in mLarge. destroy() walks the chain from mFirst, frees every block and every recorded
 * large allocation, and resets the cursor, so the next allocate() starts a new chain.
 */
#include "shell/BlockObstackAllocator.h"

#include <new>

#include "jy/base/Fatal.h"

constinit BlockObstackAllocator gameAllocator;

namespace {

// Blocks and large allocations come from plain operator new, which aligns
// to at least 16 bytes.
static_assert(__STDCPP_DEFAULT_NEW_ALIGNMENT__ >= 16, "blocks must be 16-byte aligned");

// Smallest power of two not below bytes, capped at 16: 5 bytes gives 8, 100 gives 16, and 0 or 1
// give 1.
std::int32_t alignmentFor(std::int32_t bytes) {
  std::int32_t alignment = 1;
  while (alignment < bytes && alignment < 16) alignment <<= 1;
  return alignment;
}

std::int32_t roundUp(std::int32_t offset, std::int32_t alignment) {
  // Needs a power-of-two alignment: offset 13 with alignment 8 gives (13 + 7) & ~7 = 16.
  return (offset + alignment - 1) & ~(alignment - 1);
}

}  // namespace

void* BlockObstackAllocator::allocate(std::int32_t bytes) {
  if (bytes < 0) JY_FATAL("BlockObstackAllocator: negative size");
  if (bytes > mLargeThreshold) {
    void* memory = ::operator new(static_cast<std::size_t>(bytes));
    mLarge.add(memory);
    return memory;
  }
  const std::int32_t alignment = alignmentFor(bytes);
  if (mCurrent != nullptr) {
    const std::int32_t start = roundUp(mOffset, alignment);
    // Compared in 64 bits so that start + bytes cannot wrap near the 32-bit limit.
    if (std::int64_t{mBlockSize} >= std::int64_t{start} + bytes) {
      mOffset = start + bytes;
      return reinterpret_cast<unsigned char*>(mCurrent) + start;
    }
  }
  // The first allocation of a block sits after the link word, rounded up to
  // its alignment like every other one (16-byte data must not land on 8).
  const std::int32_t start = roundUp(static_cast<std::int32_t>(sizeof(Block)), alignment);
  if (std::int64_t{mBlockSize} < std::int64_t{start} + bytes)
    JY_FATAL("BlockObstackAllocator: block too small");
  auto* block = static_cast<Block*>(::operator new(static_cast<std::size_t>(mBlockSize)));
  block->next = nullptr;
  // Appending keeps the chain in allocation order so destroy() reaches every block from mFirst;
  // the unused tail of the previous block is simply left behind.
  if (mCurrent != nullptr) {
    mCurrent->next = block;
  } else {
    mFirst = block;
  }
  mCurrent = block;
  mOffset = start + bytes;
  return reinterpret_cast<unsigned char*>(block) + start;
}

void BlockObstackAllocator::destroy() {
  Block* block = mFirst;
  while (block != nullptr) {
    Block* next = block->next;
    ::operator delete(block);
    block = next;
  }
  mFirst = nullptr;
  mCurrent = nullptr;
  mOffset = 0;
  for (void* memory : mLarge) ::operator delete(memory);
  mLarge.destroy();
}

std::int32_t BlockObstackAllocator::blockCount() const {
  std::int32_t n = 0;
  for (const Block* block = mFirst; block != nullptr; block = block->next) ++n;
  return n;
}
