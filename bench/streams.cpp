// Typed reads through Jy::InputStream beside the plain memcpy loads they
// stand for, over the same bytes; the ratio is the cost of the stream layer.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "jy/io/InputStream.h"

namespace {

// 1 MiB of input.
constexpr std::int32_t kBytes = 1 << 20;

const std::vector<std::uint8_t>& data() {
  // Built once with a fixed seed, so every benchmark and every run reads the same bytes.
  static const std::vector<std::uint8_t> bytes = [] {
    std::vector<std::uint8_t> v(kBytes);
    std::mt19937 rng(1);
    for (auto& b : v) b = static_cast<std::uint8_t>(rng());
    return v;
  }();
  return bytes;
}

// A source that serves memory through lread, as a file does through read.
class MemorySource final : public Jy::InputStream {
 public:
  MemorySource(const std::uint8_t* bytes, std::int32_t size) : bytes_(bytes), size_(size) {}
  bool getSize(std::int64_t& size) override {
    size = size_;
    return true;
  }
  void ldestroy() override {}
  std::int32_t lread(void* destination, std::int32_t count, Jy::SysError& error) override {
    // Serves at most the bytes left. For example, with size 10, position 8 and count 4 it copies
    // 2. At or past the end it reports end of data and returns 0.
    const std::int64_t left = size_ - position_;
    const std::int32_t n = count < left ? count : static_cast<std::int32_t>(left);
    if (n <= 0) {
      error.setEndOfData();
      return 0;
    }
    std::memcpy(destination, bytes_ + position_, static_cast<std::size_t>(n));
    position_ += n;
    return n;
  }
  bool lseekSet(std::int64_t position, Jy::SysError&) override {
    position_ = position;
    return true;
  }
  void lsetWholeArea() override {}

 private:
  const std::uint8_t* bytes_;
  std::int64_t size_;
  std::int64_t position_ = 0;
};

// Each pair decodes the same 1 MiB of values into an array, as a loader fills
// its vertex or key tables: a memcpy per value against a typed stream read per
// value.
constexpr std::int32_t kValues = kBytes / 4;

template <class T, class Load>
void memcpyDecode(benchmark::State& state, const std::uint8_t* p0, Load load) {
  std::vector<T> out(kValues);
  for (auto _ : state) {
    // Starts again at the first byte every iteration, matching the rewind on the stream side.
    const std::uint8_t* p = p0;
    for (std::int32_t i = 0; i < kValues; ++i, p += 4) out[static_cast<std::size_t>(i)] = load(p);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kBytes);
}

template <class T, class Read>
void streamDecode(benchmark::State& state, Jy::InputStream& s, Read read) {
  std::vector<T> out(kValues);
  for (auto _ : state) {
    // Rewinds so each iteration decodes the whole 1 MiB from the start.
    s.seekSet(0);
    for (std::int32_t i = 0; i < kValues; ++i) out[static_cast<std::size_t>(i)] = read(s);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kBytes);
}

std::uint32_t loadU32(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

float loadFloat(const std::uint8_t* p) {
  float v;
  std::memcpy(&v, p, 4);
  return v;
}

void BM_Memcpy_u32(benchmark::State& state) { memcpyDecode<std::uint32_t>(state, data().data(), loadU32); }
BENCHMARK(BM_Memcpy_u32);

void BM_MemoryStream_fread_u32(benchmark::State& state) {
  Jy::MemoryInputStream s(data().data(), kBytes);
  streamDecode<std::uint32_t>(state, s, [](Jy::InputStream& in) { return in.fread_u32(); });
}
BENCHMARK(BM_MemoryStream_fread_u32);

void BM_BufferedStream_fread_u32(benchmark::State& state) {
  MemorySource s(data().data(), kBytes);
  // Unlike the MemoryInputStream case, reads here go through a 16,384-byte buffer refilled from
  // lread.
  s.allocateBuffer_(16384);
  streamDecode<std::uint32_t>(state, s, [](Jy::InputStream& in) { return in.fread_u32(); });
}
BENCHMARK(BM_BufferedStream_fread_u32);

void BM_Memcpy_be_u32(benchmark::State& state) {
  memcpyDecode<std::uint32_t>(state, data().data(),
                              [](const std::uint8_t* p) { return __builtin_bswap32(loadU32(p)); });
}
BENCHMARK(BM_Memcpy_be_u32);

void BM_BufferedStream_fread_be_u32(benchmark::State& state) {
  MemorySource s(data().data(), kBytes);
  s.allocateBuffer_(16384);
  streamDecode<std::uint32_t>(state, s, [](Jy::InputStream& in) { return in.fread_be_u32(); });
}
BENCHMARK(BM_BufferedStream_fread_be_u32);

void BM_Memcpy_float(benchmark::State& state) { memcpyDecode<float>(state, data().data(), loadFloat); }
BENCHMARK(BM_Memcpy_float);

void BM_BufferedStream_fread_float(benchmark::State& state) {
  MemorySource s(data().data(), kBytes);
  s.allocateBuffer_(16384);
  streamDecode<float>(state, s, [](Jy::InputStream& in) { return in.fread_float(); });
}
BENCHMARK(BM_BufferedStream_fread_float);

// Blocks of 4 KiB: the bulk path (straight to the destination past the buffer).
void BM_Memcpy_block4k(benchmark::State& state) {
  std::vector<std::uint8_t> out(4096);
  const std::uint8_t* p0 = data().data();
  for (auto _ : state) {
    // 256 blocks of 4,096 bytes cover the input once.
    for (std::int32_t at = 0; at < kBytes; at += 4096) {
      std::memcpy(out.data(), p0 + at, 4096);
      benchmark::ClobberMemory();
    }
  }
  state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(BM_Memcpy_block4k);

void BM_BufferedStream_fread_block4k(benchmark::State& state) {
  std::vector<std::uint8_t> out(4096);
  MemorySource s(data().data(), kBytes);
  s.allocateBuffer_(16384);
  for (auto _ : state) {
    s.seekSet(0);
    for (std::int32_t at = 0; at < kBytes; at += 4096) {
      // Each 4 KiB read is smaller than the 16 KiB buffer, yet it is the case the bulk path is
      // measured by.
      s.fread_(out.data(), 4096);
      benchmark::ClobberMemory();
    }
  }
  state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(BM_BufferedStream_fread_block4k);

}  // namespace
