#pragma once

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "platformlib/core/MemoryShutdown.h"
#include "vornix/VXStr.h"
#include "vornix/VXUcs2.h"

// Memory for what a table makes at load time and drops all at once: requests
// are carved from large blocks, rounded up to 16 bytes so that everything
// stays aligned, and nothing is freed one by one; DeleteAll releases every
// block together. Every engine is one, so its objects, their connection
// arrays and the names read from skeletons die with it.
//
// Not guarded: an allocator is used by the thread that owns it.
//
//     VXBlockAllocator names(VXBlockAllocator::kBlockSize, true);
//     VXStr name = names.Allocate("LeftFlipper", 11);   // a reference into a block
//     void* object = names.AllocateMemory(sizeof(Counter));
class VXBlockAllocator : public Shutdownable {
 public:
  static constexpr std::uint32_t kBlockSize = 64 * 1024;
  static constexpr std::uint32_t kAlignment = 16;

  // What the allocator has done since it was made or last emptied.
  struct Statistics {
    std::uint32_t requests = 0;
    std::uint32_t blockBytes = 0;  // bytes of all blocks taken
    std::uint32_t requestedBytes = 0;
    std::uint32_t roundingBytes = 0;  // lost to the 16-byte rounding
  };

  // Takes no block yet. With terminateTexts, texts copied in get one more
  // character (or unit) holding 0.
  VXBlockAllocator(std::uint32_t blockSize, bool terminateTexts);
  ~VXBlockAllocator() override;
  VXBlockAllocator(const VXBlockAllocator&) = delete;
  VXBlockAllocator& operator=(const VXBlockAllocator&) = delete;

  // n bytes (not cleared), 16-byte aligned, from the current block when they
  // fit, else from a new block that becomes current; what was left of the
  // old block is never handed out. A request larger than the block size gets
  // a block of its own and the current block stays current.
  void* AllocateMemory(std::uint32_t n) {
    const std::uint64_t rounded = (std::uint64_t{n} + (kAlignment - 1)) & ~std::uint64_t{kAlignment - 1};
    ++mStatistics.requests;
    mStatistics.requestedBytes += n;
    mStatistics.roundingBytes += static_cast<std::uint32_t>(rounded - n);
    if (mCurrent != nullptr && std::uint64_t{mUsed} + n <= mBlockSize) {
      void* place = mCurrent + mUsed;
      mUsed += static_cast<std::uint32_t>(rounded);
      return place;
    }
    return AllocateFromNewBlock(n, rounded);
  }
  // A copy of n bytes of text in block memory (the text may be null: the
  // bytes are then left for the caller to fill), as a reference handle.
  VXStr Allocate(const char* text, std::uint32_t n);
  // A copy of n units; null units give the empty handle.
  VXUcs2 AllocateUcs2(const std::uint16_t* units, std::uint32_t n);
  // Each byte of the text widened to one unit (no UTF-8 decoding); a null
  // text gives the empty handle.
  VXUcs2 AllocateUcs2(const char* text, std::uint32_t n);

  // Frees every block and zeroes the statistics. Everything handed out
  // becomes invalid.
  void DeleteAll();
  // DeleteAll, and the list of blocks is released too.
  void Shutdown() override;

  const Statistics& GetStatistics() const { return mStatistics; }
  std::uint32_t GetBlockSize() const { return mBlockSize; }
  std::int32_t GetBlockCount() const { return mBlocks.count; }
  // Bytes handed out from the current block (rounded).
  std::uint32_t GetUsed() const { return mUsed; }

  // The process-wide allocator: 64 KiB blocks, terminated texts, made on
  // first use and destroyed at the end of the process.
  static VXBlockAllocator& GetGlobalAllocator();

 private:
  unsigned char* NewBlock(std::uint64_t bytes);
  // A request the current block cannot take.
  void* AllocateFromNewBlock(std::uint32_t n, std::uint64_t rounded);
  // Block memory for n units of a text, plus the terminator when set.
  template <class Unit>
  Unit* TextMemory(std::uint32_t n);

  bool mTerminateTexts;
  Jy::DynamicArray<unsigned char*> mBlocks;
  unsigned char* mCurrent = nullptr;
  std::uint32_t mUsed = 0;
  std::uint32_t mBlockSize;
  Statistics mStatistics;
};
