#pragma once

// Counts the heap allocations made while a ScopedAllocationCount lives (the
// whole test program's operator new is replaced to do so).

#include <cstdint>

namespace PhysicsTest {

class ScopedAllocationCount {
 public:
  ScopedAllocationCount();
  ~ScopedAllocationCount();
  ScopedAllocationCount(const ScopedAllocationCount&) = delete;
  ScopedAllocationCount& operator=(const ScopedAllocationCount&) = delete;

  std::int64_t count() const;
};

}  // namespace PhysicsTest
