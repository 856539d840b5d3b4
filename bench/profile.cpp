// The profile file at its largest: 128 table nodes with 64 KiB of permanent
// storage each (8 MiB), ten high scores a node, every section. Building the
// image (sizes, sections, CRC-32) and parsing it (CRC-32, sections, the
// blobs copied into the nodes) beside a memcpy of the same bytes, the floor
// of any pass over them.

#include <cstdint>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "content/UserProfile.h"

namespace {

constexpr std::int32_t kBlobBytes = 64 * 1024;

// A profile with every node full.
UserProfile& FullProfile() {
  static UserProfile* profile = [] {
    auto* p = new UserProfile;
    const std::uint16_t name[3] = {'A', 'B', 'C'};
    for (std::int32_t i = 0; i < UserProfileTablesSection::kNodeCount; ++i) {
      sTableNodeBase& node = *p->tableNodeAlt(i);
      node.bestScore = 1000000 + i;
      node.blob.resize_tight(kBlobBytes);
      for (std::int32_t b = 0; b < kBlobBytes; ++b) node.blob.items[b] = static_cast<std::uint8_t>(b * 31 + i);
      for (std::int32_t e = 0; e < sTableNodeBase::kMaxLocalHighScores; ++e)
        node.AddLocalHighScore(Jy::PureUcs2(name, 3), 1000 * e + i);
    }
    return p;
  }();
  return *profile;
}

std::vector<std::uint8_t> FullImage() {
  const PlatformLib::PPtr<PlatformLib::DataBuffer> image = FullProfile().BuildImage();
  return std::vector<std::uint8_t>(image->GetData(), image->GetData() + image->GetLength());
}

void BM_ProfileBuild(benchmark::State& state) {
  UserProfile& profile = FullProfile();
  std::int64_t bytes = 0;
  for (auto _ : state) {
    PlatformLib::PPtr<PlatformLib::DataBuffer> image = profile.BuildImage();
    bytes = image->GetLength();
    benchmark::DoNotOptimize(image->GetData());
  }
  state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_ProfileBuild)->Unit(benchmark::kMillisecond);

void BM_ProfileParse(benchmark::State& state) {
  const std::vector<std::uint8_t> image = FullImage();
  UserProfile profile;
  for (auto _ : state) {
    const bool taken = profile.setValuesFrom(image.data(), static_cast<std::int32_t>(image.size()));
    benchmark::DoNotOptimize(taken);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(image.size()));
}
BENCHMARK(BM_ProfileParse)->Unit(benchmark::kMillisecond);

void BM_Memcpy(benchmark::State& state) {
  const std::vector<std::uint8_t> image = FullImage();
  std::vector<std::uint8_t> copy(image.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), image.data(), image.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(image.size()));
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);

}  // namespace
