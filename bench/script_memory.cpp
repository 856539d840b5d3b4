// The script framework's memory beside its standard counterparts: a table's
// load-time objects and names carved from blocks (VXBlockAllocator) beside a
// monotonic memory resource and plain operator new; fixed-size objects that
// come and go during play (ObjectPool) beside new and delete; and pooled
// script strings beside malloc and free, on one thread and on two contending
// (the loader thread and the main thread).
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <cstdint>
#include <cstdlib>
#include <memory_resource>
#include <new>
#include <vector>

#include "platformlib/core/ObjectPool.h"
#include "vornix/VXBlockAllocator.h"
#include "vornix/VXStringPool.h"

namespace {

// A table's load: objects and names of mixed small sizes, all dropped at once.
constexpr int kLoadObjects = 4096;

std::uint32_t loadSize(int i) { return 8 + static_cast<std::uint32_t>(i * 37 % 200); }

// The C heap is told to keep freed memory instead of handing it back to the
// system at once: otherwise every release of a table's blocks shrinks the
// heap and the next load faults the pages in again, a cost of this machine's
// kernel that dwarfs the requests on every side.
const bool gHeapKept = mallopt(M_TRIM_THRESHOLD, 256 << 20) == 1;

void BM_BlockAllocator_Load(benchmark::State& state) {
  if (!gHeapKept) state.SkipWithError("the heap's trim threshold could not be set");
  VXBlockAllocator allocator(VXBlockAllocator::kBlockSize, true);
  for (auto _ : state) {
    for (int i = 0; i < kLoadObjects; ++i) benchmark::DoNotOptimize(allocator.AllocateMemory(loadSize(i)));
    allocator.DeleteAll();
  }
  state.SetItemsProcessed(state.iterations() * kLoadObjects);
}

void BM_MonotonicResource_Load(benchmark::State& state) {
  // 64 KiB blocks as well, taken from the heap and released together.
  std::pmr::monotonic_buffer_resource resource(VXBlockAllocator::kBlockSize);
  for (auto _ : state) {
    for (int i = 0; i < kLoadObjects; ++i) benchmark::DoNotOptimize(resource.allocate(loadSize(i), 16));
    resource.release();
  }
  state.SetItemsProcessed(state.iterations() * kLoadObjects);
}

void BM_OperatorNew_Load(benchmark::State& state) {
  std::vector<void*> objects(kLoadObjects);
  for (auto _ : state) {
    for (int i = 0; i < kLoadObjects; ++i) objects[static_cast<std::size_t>(i)] = ::operator new(loadSize(i));
    benchmark::DoNotOptimize(objects.data());
    for (void* object : objects) ::operator delete(object);
  }
  state.SetItemsProcessed(state.iterations() * kLoadObjects);
}

// Play: a working set of 64 live objects, one replaced per step.
constexpr std::size_t kLive = 64;
constexpr std::int32_t kObjectBytes = 72;

void BM_ObjectPool_Churn(benchmark::State& state) {
  ObjectPool pool(kObjectBytes, 16);
  std::vector<void*> live(kLive);
  for (void*& object : live) object = pool.Alloc(kObjectBytes);
  std::size_t next = 0;
  for (auto _ : state) {
    pool.Free(live[next]);
    live[next] = pool.Alloc(kObjectBytes);
    benchmark::DoNotOptimize(live[next]);
    next = (next + 7) % kLive;
  }
  for (void* object : live) pool.Free(object);
}

void BM_NewDelete_Churn(benchmark::State& state) {
  std::vector<void*> live(kLive);
  for (void*& object : live) object = ::operator new(kObjectBytes);
  std::size_t next = 0;
  for (auto _ : state) {
    ::operator delete(live[next]);
    live[next] = ::operator new(kObjectBytes);
    benchmark::DoNotOptimize(live[next]);
    next = (next + 7) % kLive;
  }
  for (void* object : live) ::operator delete(object);
}

// Strings: a buffer taken and given back, sizes over the four classes.
std::uint32_t textSize(std::uint32_t i) { return 4 + i * 13 % 120; }

void BM_StringPool_Pair(benchmark::State& state) {
  VXStringPool& pool = VXStringPool::Get();
  std::uint32_t i = 0;
  for (auto _ : state) {
    const std::uint32_t n = textSize(i++);
    void* buffer = pool.Alloc(n, 1);
    benchmark::DoNotOptimize(buffer);
    pool.Free(buffer, n, 1);
  }
}

void BM_Malloc_Pair(benchmark::State& state) {
  std::uint32_t i = 0;
  for (auto _ : state) {
    const std::uint32_t n = textSize(i++);
    void* buffer = std::malloc(n + 1);
    benchmark::DoNotOptimize(buffer);
    std::free(buffer);
  }
}

}  // namespace

BENCHMARK(BM_BlockAllocator_Load);
BENCHMARK(BM_MonotonicResource_Load);
BENCHMARK(BM_OperatorNew_Load);
BENCHMARK(BM_ObjectPool_Churn);
BENCHMARK(BM_NewDelete_Churn);
BENCHMARK(BM_StringPool_Pair)->Threads(1)->Threads(2);
BENCHMARK(BM_Malloc_Pair)->Threads(1)->Threads(2);
