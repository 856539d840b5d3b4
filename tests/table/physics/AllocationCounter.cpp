/*
 * Replaces every form of the program-wide operator new and delete with malloc and free, so any
 * pointer can be released by any delete form. While a shared flag is on, each operator new bumps
 * one atomic counter. ScopedAllocationCount zeroes the counter and turns the flag on when built,
 * turns it off when destroyed, and count() reads the total so far.
 */
#include "tests/table/physics/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> counting{false};
std::atomic<std::int64_t> allocations{0};

void* allocate(std::size_t size) {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
  // A zero-byte request asks malloc for one byte, so a successful call still returns a usable
  // non-null pointer.
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
// The non-throwing forms too: every pair must come from one heap.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
  // Counted like the throwing form, but on failure it returns null instead of throwing.
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace PhysicsTest {

ScopedAllocationCount::ScopedAllocationCount() {
  // The counter is reset before counting starts.
  allocations.store(0);
  counting.store(true);
}

ScopedAllocationCount::~ScopedAllocationCount() { counting.store(false); }

std::int64_t ScopedAllocationCount::count() const { return allocations.load(); }

}  // namespace PhysicsTest
