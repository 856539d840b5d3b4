#pragma once

// Heap allocations counted across the whole program: linking this replaces
// global operator new, so a test or benchmark can show that a steady-state
// loop allocates nothing.

#include <cstdint>

namespace JyTest {

// Allocations made through operator new since the program started.
std::uint64_t allocationCount();

// Allocations made while it lives (on any thread).
class ScopedAllocationCount {
 public:
  ScopedAllocationCount() : start_(allocationCount()) {}
  ScopedAllocationCount(const ScopedAllocationCount&) = delete;
  ScopedAllocationCount& operator=(const ScopedAllocationCount&) = delete;

  std::int64_t count() const { return static_cast<std::int64_t>(allocationCount() - start_); }

 private:
  std::uint64_t start_;
};

}  // namespace JyTest
