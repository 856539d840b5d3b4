#pragma once

#include <cstdint>
#include <cstring>

#include "jy/base/Fatal.h"

namespace Jy {

// N elements inline, or a heap block when more are needed. While the heap
// block is in use its element count sits in the first four bytes of the
// (then unused) inline area.
template <class T, int N>
class EmbeddedOrAllocatedBuffer {
  static_assert(N > 0 && sizeof(T) * N >= sizeof(std::int32_t), "the inline area must hold a count");

 public:
  alignas(std::int32_t) T inlineArea[N];
  T* buffer;

  EmbeddedOrAllocatedBuffer() : buffer(inlineArea) {}
  ~EmbeddedOrAllocatedBuffer() { release(); }
  EmbeddedOrAllocatedBuffer(const EmbeddedOrAllocatedBuffer&) = delete;
  EmbeddedOrAllocatedBuffer& operator=(const EmbeddedOrAllocatedBuffer&) = delete;

  // Makes `buffer` able to hold n elements; old contents are lost.
  void allocate(std::int32_t n) {
    if (n < 0) JY_FATAL("negative buffer size");
    release();
    if (n <= N) {
      buffer = inlineArea;
    } else {
      buffer = new T[static_cast<std::size_t>(n)];
      std::memcpy(static_cast<void*>(inlineArea), &n, sizeof n);
    }
  }

  bool isInline() const { return buffer == inlineArea; }

  // Elements `buffer` can hold.
  std::int32_t capacity() const {
    if (isInline()) return N;
    std::int32_t n;
    std::memcpy(&n, static_cast<const void*>(inlineArea), sizeof n);
    return n;
  }

 private:
  void release() {
    if (buffer != inlineArea) delete[] buffer;
    buffer = inlineArea;
  }
};

}  // namespace Jy
