/*
 * Replaces the global operator new and delete. Every request through the four new forms shown is
 * counted and served by malloc, and every delete form releases with free. JyTest::allocationCount
 * reads the running count, so a test can compare it before and after a call.
 */
#include "tests/support/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::uint64_t> allocations{0};

void* allocate(std::size_t size) noexcept {
  allocations.fetch_add(1, std::memory_order_relaxed);
  // A zero-byte request asks malloc for one byte, so a null return can only mean failure.
  return std::malloc(size == 0 ? 1 : size);
}

void* allocateOrThrow(std::size_t size) {
  // The throwing forms turn a null into bad_alloc, while the nothrow forms pass the null straight
  // back.
  if (void* p = allocate(size)) return p;
  throw std::bad_alloc();
}

}  // namespace

std::uint64_t JyTest::allocationCount() { return allocations.load(std::memory_order_relaxed); }

// The replacement pairs malloc with free; gcc cannot see that.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

// Every form, the non-throwing ones too: each pair must come from one heap.
void* operator new(std::size_t size) { return allocateOrThrow(size); }
void* operator new[](std::size_t size) { return allocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
