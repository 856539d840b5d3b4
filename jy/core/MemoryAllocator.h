#pragma once

#include <cstddef>

namespace Jy {

// Where a subsystem's raw blocks come from, for callers that supply their own
// memory (pools, arenas). Whoever takes a null allocator uses the heap.
class VMemoryAllocator_Raw {
 public:
  VMemoryAllocator_Raw() = default;
  VMemoryAllocator_Raw(const VMemoryAllocator_Raw&) = delete;
  VMemoryAllocator_Raw& operator=(const VMemoryAllocator_Raw&) = delete;
  virtual ~VMemoryAllocator_Raw() = default;

  // A block of at least `bytes` bytes, aligned for any object.
  virtual void* allocate(std::size_t bytes) = 0;
  // Gives back a block from allocate; null is ignored.
  virtual void free(void* memory) = 0;
};

}  // namespace Jy
