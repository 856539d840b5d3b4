/*
 * Pools character buffers by power-of-two size class. Allocate hands out the newest free buffer of
 * the request's class, or makes one with the class's full capacity. A holder's Drop passes the
 * buffer to Free once the share count runs out, and Free files it under the class its capacity
 * maps to.
 */
#include "shell/StringBuffer.h"

#include <limits>

#include "jy/base/Fatal.h"

constinit cStringBufferHolder gStringBufferHolder;

cStringBuffer::cStringBuffer(std::int32_t capacity)
    : mCapacity(capacity), mCharacters(new std::uint32_t[(static_cast<std::size_t>(capacity) + 3) / 4]) {}

cStringBuffer::~cStringBuffer() { delete[] mCharacters; }

void cStringBuffer::Drop() {
  // The post-decrement tests the count before the drop, so a buffer gripped once (1) or never (0)
  // goes back.
  if (mShareCount-- <= 1) gStringBufferHolder.Free(this);
}

cStringBufferHolder::~cStringBufferHolder() {
  // Pooling is off from here, so a Free reached afterwards deletes the buffer instead of filing it
  // in a list.
  mPooling = false;
  for (Jy::DynamicArray<cStringBuffer*>& list : mFree) {
    for (cStringBuffer* buffer : list) delete buffer;
    list.destroy();
  }
}

std::int32_t cStringBufferHolder::SizeClass(std::int64_t bytes) {
  std::int32_t sizeClass = 0;
  std::int64_t capacity = kSmallestCapacity;
  // Doubles from 64 until it covers the request: 64 bytes give class 0, 65 give 1, 200 give 2
  // (256).
  while (capacity < bytes) {
    capacity <<= 1;
    ++sizeClass;
  }
  return sizeClass;
}

cStringBuffer* cStringBufferHolder::Allocate(std::int64_t bytes) {
  if (bytes > std::numeric_limits<std::int32_t>::max()) JY_FATAL("string buffer larger than 2 GiB");
  if (bytes < 0) bytes = 0;
  const std::int32_t sizeClass = SizeClass(bytes);
  if (sizeClass >= kClassCount) return new cStringBuffer(static_cast<std::int32_t>(bytes));
  Jy::DynamicArray<cStringBuffer*>& list = mFree[sizeClass];
  if (mPooling && list.count > 0) {
    cStringBuffer* buffer = list.items[list.count - 1];
    --list.count;
    return buffer;
  }
  return new cStringBuffer(kSmallestCapacity << sizeClass);
}

void cStringBufferHolder::Free(cStringBuffer* buffer) {
  if (buffer == nullptr) return;
  if (!mPooling || buffer->mCapacity > kLargestPooledCapacity) {
    delete buffer;
    return;
  }
  buffer->mShareCount = 0;
  mFree[SizeClass(buffer->mCapacity)].add(buffer);
}
