// Heap allocations counted across the whole benchmark program: global
// operator new is replaced (AllocationCounter.cpp) so a benchmark can show
// that a steady-state loop allocates nothing.
#pragma once

#include <cstdint>

namespace Bench {

// Allocations made through operator new since the program started.
std::uint64_t allocationCount();

}  // namespace Bench
