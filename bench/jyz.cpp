// Decoding speed of compressed package entries: each jyz method reading a
// whole entry, beside zlib inflating the same bytes compressed at level 6 and
// a plain memory copy as the ceiling. Bytes per second count decoded bytes.

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <vector>

#include "jy/io/InputStream.h"
#include "jy/io/JyzInputStream.h"
#include "tools/jyz/JyzWriter.h"
#include "tools/jyz/SampleData.h"

namespace {

using JyTool::Bytes;

// A table package's mix: 2 MB of script-like text and 2 MB of model-like records.
const Bytes& entryBytes() {
  // Built once, on first use: 2 << 20 = 2 MiB of text followed by 2 MiB of binary, 4 MiB in all.
  static const Bytes bytes = [] {
    Bytes b = JyTool::sampleText(2 << 20);
    const Bytes binary = JyTool::sampleBinary(2 << 20);
    b.insert(b.end(), binary.begin(), binary.end());
    return b;
  }();
  return bytes;
}

const Bytes& jyzStream(int method) {
  // One cached stream per method index 0 to 4; an empty slot means not yet encoded. Callers reach
  // it before their timing loop, so encoding is never timed.
  static Bytes streams[5];
  Bytes& stream = streams[method];
  if (stream.empty()) {
    const Bytes& data = entryBytes();
    stream = JyTool::JyzWriter::encode(method, data.data(), data.size());
  }
  return stream;
}

const Bytes& deflated() {
  static const Bytes stream = [] {
    const Bytes& data = entryBytes();
    // compressBound is the worst-case size; compress2 then lowers size to the bytes actually
    // written, and resize trims to that.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    Bytes out(size);
    compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), 6);
    out.resize(size);
    return out;
  }();
  return stream;
}

void report(benchmark::State& state, std::size_t stored) {
  const Bytes& data = entryBytes();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(data.size()));
  // Stored size over decoded size, e.g. a 1 MiB stream for the 4 MiB entry gives 0.25.
  state.counters["ratio"] = static_cast<double>(stored) / static_cast<double>(data.size());
}

void BM_JyzRead(benchmark::State& state) {
  const int method = static_cast<int>(state.range(0));
  const Bytes& data = entryBytes();
  const Bytes& stream = jyzStream(method);
  Bytes out(data.size());
  Jy::JyzInputStream entry;
  for (auto _ : state) {
    // A fresh source every pass, so each read starts at the beginning of the encoded stream.
    Jy::MemoryInputStream source(stream.data(), static_cast<int>(stream.size()));
    entry.setStream(source, static_cast<int>(data.size()), static_cast<unsigned>(method));
    // The whole entry is asked for in one call.
    const int got = entry.read_(out.data(), static_cast<int>(out.size()));
    benchmark::DoNotOptimize(out.data());
    if (got != static_cast<int>(data.size())) state.SkipWithError("short read");
  }
  // Checked once, after the loop, against the last pass's output.
  if (std::memcmp(out.data(), data.data(), data.size()) != 0) state.SkipWithError("wrong bytes");
  report(state, stream.size());
}
// DenseRange(1, 4) registers methods 1, 2, 3 and 4.
BENCHMARK(BM_JyzRead)->DenseRange(1, 4)->Unit(benchmark::kMillisecond);

void BM_ZlibInflate(benchmark::State& state) {
  const Bytes& data = entryBytes();
  const Bytes& stream = deflated();
  Bytes out(data.size());
  for (auto _ : state) {
    // Reset every pass, because uncompress overwrites size with the decoded length.
    uLongf size = static_cast<uLongf>(out.size());
    if (uncompress(out.data(), &size, stream.data(), static_cast<uLong>(stream.size())) != Z_OK) {
      state.SkipWithError("inflate failed");
    }
    benchmark::DoNotOptimize(out.data());
  }
  report(state, stream.size());
}
BENCHMARK(BM_ZlibInflate)->Unit(benchmark::kMillisecond);

void BM_MemoryCopy(benchmark::State& state) {
  const Bytes& data = entryBytes();
  Bytes out(data.size());
  for (auto _ : state) {
    std::memcpy(out.data(), data.data(), data.size());
    benchmark::DoNotOptimize(out.data());
    // Keeps the copy from being treated as dead and removed.
    benchmark::ClobberMemory();
  }
  report(state, data.size());
}
BENCHMARK(BM_MemoryCopy)->Unit(benchmark::kMillisecond);

}  // namespace
