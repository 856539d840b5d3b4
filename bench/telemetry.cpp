// Message buffers cut from the paged ring buffer beside a heap block per
// message (the counted WriteBuffer with storage of its own, and a plain
// std::vector), measured in the same run so the ratio can be read. Each
// operation takes a buffer, writes the message into it and lets it go, with
// a window of messages still held as the network channel holds unsent ones.
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "platformlib/io/DataBuffer.h"
#include "platformlib/io/DynamicRingBuffer.h"
#include "telemetry/GameServerTelemetry.h"
#include "telemetry/MetricStat.h"

namespace {

constexpr std::size_t kHeld = 32;

std::vector<std::uint8_t> payload(std::size_t n) {
  std::vector<std::uint8_t> bytes(n);
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
  return bytes;
}

void ringBuffer(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  const std::vector<std::uint8_t> bytes = payload(static_cast<std::size_t>(n));
  PlatformLib::ThreadSafeDynamicRingBuffer<65536> ring;
  std::deque<PlatformLib::PPtr<PlatformLib::WriteBuffer>> held;
  for (auto _ : state) {
    PlatformLib::PPtr<PlatformLib::WriteBuffer> buffer = ring.GetBuffer(n, 4);
    buffer->Write(bytes.data(), n);
    held.push_back(buffer);
    if (held.size() > kHeld) held.pop_front();
  }
  state.SetBytesProcessed(state.iterations() * n);
}

void heapWriteBuffer(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  const std::vector<std::uint8_t> bytes = payload(static_cast<std::size_t>(n));
  std::deque<PlatformLib::PPtr<PlatformLib::WriteBuffer>> held;
  for (auto _ : state) {
    PlatformLib::PPtr<PlatformLib::WriteBuffer> buffer(new PlatformLib::WriteBuffer(n));
    buffer->Write(bytes.data(), n);
    held.push_back(buffer);
    if (held.size() > kHeld) held.pop_front();
  }
  state.SetBytesProcessed(state.iterations() * n);
}

void stdSharedVector(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const std::vector<std::uint8_t> bytes = payload(n);
  std::deque<std::shared_ptr<std::vector<std::uint8_t>>> held;
  for (auto _ : state) {
    auto buffer = std::make_shared<std::vector<std::uint8_t>>();
    buffer->reserve(n);
    buffer->insert(buffer->end(), bytes.begin(), bytes.end());
    held.push_back(buffer);
    if (held.size() > kHeld) held.pop_front();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * n));
}

// One telemetry event of ten values (six integers, two floats, two texts)
// written as its record into a block of the telemetry ring buffer, beside
// appending the same bytes to a std::vector by hand. The event is built once
// (which writes it to the service once); the loop writes its record.
struct TenValues {
  std::int64_t ints[6] = {42, -1, 1200000, 3, 75, 1 << 20};
  float floats[2] = {0.5f, 12.25f};
  Jy::PureString texts[2] = {Jy::PureString("Ballout"), Jy::PureString("a table name")};
};

void PutBig(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
  for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void eventIntoRingBlock(benchmark::State& state) {
  static PlatformLib::GameServerEventType type(90900, "BenchTenValues", "bench");
  const TenValues v;
  using PlatformLib::GSEParam;
  const PlatformLib::GameServerEvent event(type, GSEParam(v.ints[0]), GSEParam(v.ints[1]),
                                           GSEParam(v.ints[2]), GSEParam(v.ints[3]), GSEParam(v.ints[4]),
                                           GSEParam(v.ints[5]), GSEParam(v.floats[0]), GSEParam(v.floats[1]),
                                           GSEParam(v.texts[0]), GSEParam(v.texts[1]));
  const std::int32_t size = event.GetDataSize();
  PlatformLib::DynamicRingBuffer<65536> ring;
  std::deque<PlatformLib::PPtr<PlatformLib::WriteBuffer>> held;
  std::uint32_t number = 0;
  for (auto _ : state) {
    PlatformLib::PPtr<PlatformLib::WriteBuffer> block = ring.GetBuffer(size, 1);
    event.Write(number++, *block);
    held.push_back(block);
    if (held.size() > kHeld) held.pop_front();
  }
  state.SetBytesProcessed(state.iterations() * size);
}

void eventIntoStdVector(benchmark::State& state) {
  const TenValues v;
  std::deque<std::vector<std::uint8_t>> held;
  std::uint32_t number = 0;
  std::int64_t size = 0;
  for (auto _ : state) {
    std::vector<std::uint8_t> out;
    PutBig(out, 90900 & 0xFFFF, 2);
    PutBig(out, number++, 4);
    PutBig(out, static_cast<std::uint64_t>(number) * 1000, 8);
    out.push_back(10);
    for (std::int64_t i : v.ints) {
      out.push_back(0);
      PutBig(out, static_cast<std::uint64_t>(i), 8);
    }
    for (float f : v.floats) {
      std::uint32_t bits = 0;
      std::memcpy(&bits, &f, 4);
      out.push_back(1);
      PutBig(out, bits, 4);
    }
    for (const Jy::PureString& t : v.texts) {
      out.push_back(4);
      PutBig(out, static_cast<std::uint64_t>(t.length), 2);
      out.insert(out.end(), t.data, t.data + t.length);
    }
    size = static_cast<std::int64_t>(out.size());
    held.push_back(std::move(out));
    if (held.size() > kHeld) held.pop_front();
  }
  state.SetBytesProcessed(state.iterations() * size);
}

// The per-frame statistics: one call per frame beside the least a frame
// counter costs (a running min/max/sum over std::vector of frame times).
void metricStatUpdate(benchmark::State& state) {
  cMetricStat stat;
  float dt = 0.016f;
  for (auto _ : state) {
    stat.OnUpdate(dt);
    dt = dt < 0.05f ? dt + 0.0001f : 0.01f;
  }
  benchmark::DoNotOptimize(stat.GetFrameCount());
}

void plainFrameCounter(benchmark::State& state) {
  std::int64_t frames = 0;
  double total = 0.0;
  float lowest = 1e9f;
  float highest = 0.0f;
  float dt = 0.016f;
  for (auto _ : state) {
    ++frames;
    total += dt;
    lowest = dt < lowest ? dt : lowest;
    highest = dt > highest ? dt : highest;
    benchmark::DoNotOptimize(total);
    dt = dt < 0.05f ? dt + 0.0001f : 0.01f;
  }
  benchmark::DoNotOptimize(frames + static_cast<std::int64_t>(lowest + highest));
}

}  // namespace

BENCHMARK(ringBuffer)->Arg(64)->Arg(1024)->Arg(16384);
BENCHMARK(heapWriteBuffer)->Arg(64)->Arg(1024)->Arg(16384);
BENCHMARK(stdSharedVector)->Arg(64)->Arg(1024)->Arg(16384);
BENCHMARK(eventIntoRingBlock);
BENCHMARK(eventIntoStdVector);
BENCHMARK(metricStatUpdate);
BENCHMARK(plainFrameCounter);
