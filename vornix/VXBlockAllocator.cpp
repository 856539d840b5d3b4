/*
 * Carves memory for load-time data out of blocks taken from the global operator new, and records
 * each block so DeleteAll can free them together. Texts pass through TextMemory, which counts the
 * units plus an optional terminator, and then through AllocateMemory's 16-byte rounding. A request
 * larger than the block size gets a block of its own.
 */
#include "vornix/VXBlockAllocator.h"

#include <cstring>
#include <new>

#include "jy/base/Fatal.h"

// Block starts come straight from operator new, and offsets inside a block are multiples of 16.
// Every address handed out is therefore 16-byte aligned only if operator new's default alignment
// is at least that.
static_assert(__STDCPP_DEFAULT_NEW_ALIGNMENT__ >= VXBlockAllocator::kAlignment,
              "blocks must start on a 16-byte boundary");

VXBlockAllocator::VXBlockAllocator(std::uint32_t blockSize, bool terminateTexts)
    : mTerminateTexts(terminateTexts), mBlockSize(blockSize) {}

VXBlockAllocator::~VXBlockAllocator() { Shutdown(); }

unsigned char* VXBlockAllocator::NewBlock(std::uint64_t bytes) {
  // A zero-byte block is taken as one byte, and failure is fatal, so callers never get null back.
  void* block = ::operator new(static_cast<std::size_t>(bytes == 0 ? 1 : bytes), std::nothrow);
  if (block == nullptr) JY_FATAL("VXBlockAllocator: out of memory");
  auto* start = static_cast<unsigned char*>(block);
  mBlocks.add(start);
  mStatistics.blockBytes += static_cast<std::uint32_t>(bytes);
  return start;
}

void* VXBlockAllocator::AllocateFromNewBlock(std::uint32_t n, std::uint64_t rounded) {
  // With 65536-byte blocks, n = 70001 takes a private block of 70016 bytes, and mCurrent and mUsed
  // stay as they were.
  if (n > mBlockSize) return NewBlock(rounded);  // the current block goes on
  mCurrent = NewBlock(mBlockSize);
  mUsed = static_cast<std::uint32_t>(rounded);
  return mCurrent;
}

template <class Unit>
Unit* VXBlockAllocator::TextMemory(std::uint32_t n) {
  // A handle's length is a signed 32-bit count.
  if (n > 0x3FFFFFFFu) JY_FATAL("VXBlockAllocator: text too long");
  const std::uint32_t units = n + (mTerminateTexts ? 1 : 0);
  return static_cast<Unit*>(AllocateMemory(units * static_cast<std::uint32_t>(sizeof(Unit))));
}

VXStr VXBlockAllocator::Allocate(const char* text, std::uint32_t n) {
  char* copy = TextMemory<char>(n);
  if (text != nullptr && n > 0) std::memcpy(copy, text, n);
  if (mTerminateTexts) copy[n] = 0;
  return VXStr(copy, static_cast<std::int32_t>(n));
}

VXUcs2 VXBlockAllocator::AllocateUcs2(const std::uint16_t* units, std::uint32_t n) {
  if (units == nullptr) return VXUcs2();
  auto* copy = TextMemory<std::uint16_t>(n);
  if (n > 0) std::memcpy(copy, units, std::size_t{n} * 2);
  if (mTerminateTexts) copy[n] = 0;
  return VXUcs2(copy, static_cast<std::int32_t>(n));
}

VXUcs2 VXBlockAllocator::AllocateUcs2(const char* text, std::uint32_t n) {
  if (text == nullptr) return VXUcs2();
  auto* copy = TextMemory<std::uint16_t>(n);
  // Going through unsigned char keeps bytes 0x80 to 0xFF as units 0x0080 to 0x00FF instead of
  // sign-extending them.
  for (std::uint32_t i = 0; i < n; ++i) copy[i] = static_cast<unsigned char>(text[i]);
  if (mTerminateTexts) copy[n] = 0;
  return VXUcs2(copy, static_cast<std::int32_t>(n));
}

void VXBlockAllocator::DeleteAll() {
  for (std::int32_t i = 0; i < mBlocks.count; ++i) ::operator delete(mBlocks.items[i]);
  // Only the count is reset, so the block list keeps its storage for the next load; Shutdown
  // releases that storage.
  mBlocks.count = 0;
  mCurrent = nullptr;
  mUsed = 0;
  mStatistics = Statistics();
}

void VXBlockAllocator::Shutdown() {
  DeleteAll();
  mBlocks.destroy();
}

VXBlockAllocator& VXBlockAllocator::GetGlobalAllocator() {
  static VXBlockAllocator allocator(kBlockSize, true);
  return allocator;
}
