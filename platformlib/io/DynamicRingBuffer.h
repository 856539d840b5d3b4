#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include "jy/base/Fatal.h"
#include "platformlib/core/PLock.h"
#include "platformlib/core/PPtr.h"
#include "platformlib/io/DataBuffer.h"

// A paged ring buffer of write buffers: blocks of a requested size are cut
// from large pages and handed out as ordinary counted WriteBuffers, so event
// data and network messages are written straight into page storage without a
// heap block each. Blocks are taken back strictly oldest first, once nobody
// but the ring buffer holds them: one block still held (a packet waiting for
// its acknowledgement) keeps every younger block counted. A request larger
// than a page gets a stand-alone buffer of its own, outside the count.
//
// A block's capacity is its requested size; a holder that writes past it
// moves that block to storage of its own (WriteBuffer's rule), so nothing is
// ever written outside the block's range of the page.

namespace PlatformLib {

// One page: PageSize bytes of storage of its own. It lives while a block's
// entry or the ring's current-page field refers to it.
template <std::int32_t PageSize>
class DynamicRingBufferPage : public DataBuffer {
 public:
  DynamicRingBufferPage() : DataBuffer(PageSize) {}
};

// One handed-out block, the page it was cut from and the capacity it was
// handed out with (a block written past it moves to storage of its own).
template <std::int32_t PageSize>
struct RBufferEntry {
  PPtr<DynamicRingBufferPage<PageSize>> page;
  PPtr<WriteBuffer> block;
  std::int32_t capacity = 0;
};

template <std::int32_t PageSize>
class DynamicRingBufferBase {
  static_assert(PageSize > 0, "a page holds at least one byte");

 public:
  static constexpr std::int32_t kPageSize = PageSize;
  using Page = DynamicRingBufferPage<PageSize>;
  using Entry = RBufferEntry<PageSize>;

  DynamicRingBufferBase() = default;
  DynamicRingBufferBase(const DynamicRingBufferBase&) = delete;
  DynamicRingBufferBase& operator=(const DynamicRingBufferBase&) = delete;
  virtual ~DynamicRingBufferBase() { ClearNoLock(); }

  // Capacities of the blocks handed out from pages and not yet taken back.
  std::uint64_t GetHeldBytes() const { return mHeldBytes; }
  std::int32_t GetEntryCount() const { return static_cast<std::int32_t>(mEntries.size()); }
  // The page new blocks are cut from (null before the first), and the first
  // free byte in it.
  const DataBuffer* GetCurrentPage() const { return mCurrentPage.Get(); }
  std::int32_t GetOffset() const { return mOffset; }
  // Pages alive for their blocks or as the current one.
  std::int32_t GetPageCount() const {
    std::int32_t pages = 0;
    const Page* last = nullptr;
    for (const Entry& entry : mEntries) {
      if (entry.page.Get() == last) continue;
      last = entry.page.Get();
      ++pages;
    }
    if (mCurrentPage && mCurrentPage.Get() != last) ++pages;
    return pages;
  }

 protected:
  // An empty write buffer of capacity size whose storage starts at a
  // multiple of alignment (below 1 counts as 1). A negative size is a broken
  // precondition.
  PPtr<WriteBuffer> GetBufferNoLock(std::int32_t size, std::int32_t alignment) {
    if (size < 0) JY_FATAL("DynamicRingBuffer: negative size");
    if (alignment < 1) alignment = 1;
    CollectGarbageNoLock();
    if (size > PageSize) return PPtr<WriteBuffer>(new WriteBuffer(size));

    std::int32_t offset = mCurrentPage ? AlignedOffset(*mCurrentPage, mOffset, alignment) : -1;
    if (offset < 0 || PageSize - offset < size) {
      PPtr<Page> page(new Page);
      offset = AlignedOffset(*page, 0, alignment);
      // An alignment beyond the page leaves no room on any page.
      if (offset < 0 || PageSize - offset < size) return PPtr<WriteBuffer>(new WriteBuffer(size));
      // The previous page lives on through its blocks' entries.
      mCurrentPage = page;
    }
    PPtr<WriteBuffer> block = WriteBuffer::Attach(mCurrentPage->GetData() + offset, size);
    mEntries.push_back(Entry{mCurrentPage, block, size});
    mOffset = offset + size;
    mHeldBytes += static_cast<std::uint64_t>(size);
    return block;
  }

  void CollectGarbageNoLock() {
    while (!mEntries.empty()) {
      const Entry& oldest = mEntries.front();
      // The entry's own reference is the only one left: nobody holds it.
      if (oldest.block->GetReferenceCount() > 1) break;
      mHeldBytes -= static_cast<std::uint64_t>(oldest.capacity);
      mEntries.pop_front();
    }
  }

  // Every block is cut loose from its page (a holder then sees an empty
  // buffer, never freed page storage) and every page dropped.
  void ClearNoLock() {
    for (Entry& entry : mEntries) {
      WriteBuffer* block = entry.block.Get();
      if (!block->OwnsStorage()) {
        block->Set(nullptr, 0);
        block->SetWritePosition(0);
      }
    }
    mEntries.clear();
    mCurrentPage.Set(nullptr);
    mOffset = 0;
    mHeldBytes = 0;
  }

 private:
  // The first offset at or after `from` whose address in the page is a
  // multiple of alignment; -1 when there is none inside the page.
  static std::int32_t AlignedOffset(const DataBuffer& page, std::int32_t from, std::int32_t alignment) {
    const auto address = reinterpret_cast<std::uintptr_t>(page.GetData()) + static_cast<std::uintptr_t>(from);
    const auto remainder = static_cast<std::int64_t>(address % static_cast<std::uintptr_t>(alignment));
    const std::int64_t offset = from + (remainder == 0 ? 0 : alignment - remainder);
    return offset <= PageSize ? static_cast<std::int32_t>(offset) : -1;
  }

  // Oldest first.
  std::deque<Entry> mEntries;
  PPtr<Page> mCurrentPage;
  std::int32_t mOffset = 0;
  std::uint64_t mHeldBytes = 0;
};

// The ring buffer's operations inside a scope lock of the policy (NoLock
// locks nothing; PLock is a recursive mutex).
template <class LockPolicy, std::int32_t PageSize>
class DynamicRingBufferBaseLock : public DynamicRingBufferBase<PageSize> {
 public:
  PPtr<WriteBuffer> GetBuffer(std::int32_t size, std::int32_t alignment) {
    ScopeLock guard(mLock.GetLock());
    return this->GetBufferNoLock(size, alignment);
  }
  void CollectGarbage() {
    ScopeLock guard(mLock.GetLock());
    this->CollectGarbageNoLock();
  }
  void Clear() {
    ScopeLock guard(mLock.GetLock());
    this->ClearNoLock();
  }

 private:
  LockPolicy mLock;
};

// The form kept under its owner's lock (the telemetry service).
template <std::int32_t PageSize = 65536>
class DynamicRingBuffer : public DynamicRingBufferBaseLock<NoLock, PageSize> {};

// The form shared between threads (the network channel's send and receive
// buffers).
template <std::int32_t PageSize = 65536>
class ThreadSafeDynamicRingBuffer : public DynamicRingBufferBaseLock<PLock, PageSize> {};

}  // namespace PlatformLib
