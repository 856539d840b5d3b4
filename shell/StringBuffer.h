#pragma once

#include <cstdint>

#include "jy/containers/DynamicArray.h"

// Pooled character buffers for texts that are built and dropped every frame.
// Buffers come in 17 size classes, 64 bytes to 4 MiB (64 << class); a freed
// buffer waits in its class's free list for the next request of that class.
// Main thread only: nothing here is locked.

class cStringBuffer {
 public:
  // Holders sharing the buffer. A buffer with a count of 1 or less belongs to
  // one holder, which may write into it.
  std::int32_t mShareCount = 0;
  // Bytes the characters hold.
  std::int32_t mCapacity = 0;
  // Allocated in whole 4-byte words, so UTF-16 units are aligned.
  std::uint32_t* mCharacters = nullptr;

  explicit cStringBuffer(std::int32_t capacity);
  ~cStringBuffer();
  cStringBuffer(const cStringBuffer&) = delete;
  cStringBuffer& operator=(const cStringBuffer&) = delete;

  char* Bytes() { return reinterpret_cast<char*>(mCharacters); }
  std::uint16_t* Units() { return reinterpret_cast<std::uint16_t*>(mCharacters); }
  bool IsShared() const { return mShareCount > 1; }

  void Grip() { ++mShareCount; }
  // The last holder gives the buffer back to the pool.
  void Drop();
};

class cStringBufferHolder {
 public:
  static constexpr std::int32_t kClassCount = 17;
  static constexpr std::int32_t kSmallestCapacity = 64;
  static constexpr std::int32_t kLargestPooledCapacity = kSmallestCapacity << (kClassCount - 1);

  constexpr cStringBufferHolder() = default;
  // Pooling ends; the pooled buffers are freed with the lists.
  ~cStringBufferHolder();
  cStringBufferHolder(const cStringBufferHolder&) = delete;
  cStringBufferHolder& operator=(const cStringBufferHolder&) = delete;

  // Switches pooling on; until then every freed buffer is deleted.
  void Init() { mPooling = true; }
  bool IsPooling() const { return mPooling; }

  // A buffer of at least `bytes` bytes with a share count of 0: a pooled one
  // of the request's class when one is free, else a new one of the class's
  // capacity; above the largest class a new one of exactly `bytes`. More than
  // 2^31 - 1 bytes cannot be held and stops the program.
  cStringBuffer* Allocate(std::int64_t bytes);
  // Takes the buffer back into its class's list, or deletes it (pooling off,
  // or larger than the largest class).
  void Free(cStringBuffer* buffer);

  // The class of a request or capacity: 0 up to 64 bytes, else the smallest
  // class whose capacity holds it; kClassCount and above for larger ones.
  static std::int32_t SizeClass(std::int64_t bytes);

  // Buffers waiting in a class's list (tests and diagnostics).
  std::int32_t FreeCount(std::int32_t sizeClass) const { return mFree[sizeClass].count; }

 private:
  Jy::DynamicArray<cStringBuffer*> mFree[kClassCount];
  bool mPooling = false;
};

extern cStringBufferHolder gStringBufferHolder;
