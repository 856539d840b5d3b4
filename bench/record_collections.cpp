// Named values and keyed collections through the record system, beside their
// standard counterparts in the same run: a name looked up in an enumeration's
// table against std::unordered_map, and a map field of 256 u32 pairs written
// and read against a hand-written loop over the same layout.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include <benchmark/benchmark.h>

#include "online/records/GameServerEnums.h"
#include "platformlib/records/ContainerProperties.h"
#include "platformlib/records/ScalarProperties.h"

using namespace PlatformLib;

namespace {

// Both parse benchmarks cycle through these 21 names in one order, so the enumeration's table and
// the unordered_map answer the same queries.
const char* const kNames[] = {"Name",         "Owner",        "Type",         "ResetInterval", "ResetDate",
                              "ValidFrom",    "ValidTo",      "Priority",     "IntProperty0",  "IntProperty1",
                              "IntProperty2", "IntProperty3", "IntProperty4", "IntProperty5",  "IntProperty6",
                              "IntProperty7", "StrProperty0", "StrProperty1", "StrProperty2",  "StrProperty3",
                              "Size"};
constexpr int kNameCount = sizeof(kNames) / sizeof(kNames[0]);

void BM_EnumParse(benchmark::State& state) {
  const EnumProperty<EnumScoreboardProperty> kind;
  int i = 0;
  for (auto _ : state) {
    eScoreboardProperty value{};
    benchmark::DoNotOptimize(kind.ParseValue(kNames[i], value));
    benchmark::DoNotOptimize(value);
    // The index wraps after the last name: at i = 20, i + 1 is 21 and i returns to 0.
    i = i + 1 == kNameCount ? 0 : i + 1;
  }
}
BENCHMARK(BM_EnumParse);

void BM_UnorderedMapParse(benchmark::State& state) {
  const auto& table = EnumScoreboardProperty::GetDescriptorStatic();
  // Keys view each name's bytes in the descriptor by its stored length, without copying; emplace
  // keeps the first row if two rows share a name.
  std::unordered_map<std::string_view, std::int32_t> names;
  for (std::int32_t row = 0; row < table.GetCount(); ++row) {
    names.emplace(
        std::string_view(table.GetName(row).data, static_cast<std::size_t>(table.GetName(row).length)),
        table.GetValue(row));
  }
  int i = 0;
  for (auto _ : state) {
    // Finding a const char* builds a string_view and measures its length on each call, as
    // ParseValue is also handed a const char*.
    auto found = names.find(kNames[i]);
    benchmark::DoNotOptimize(found);
    i = i + 1 == kNameCount ? 0 : i + 1;
  }
}
BENCHMARK(BM_UnorderedMapParse);

using NumberMap = HashMap<std::uint32_t, std::uint32_t>;
using NumberMapKind = HashMapProperty<UInt32LEProperty, UInt32LEProperty>;

NumberMap MakeMap() {
  NumberMap map;
  // The multiplier is odd, so the 256 products mod 2^32 are distinct: i = 2 gives 5308871522 -
  // 4294967296 = 1013904226.
  for (std::uint32_t i = 0; i < 256; ++i) map[i * 2654435761u] = i;
  return map;
}

void BM_MapPropertyWrite(benchmark::State& state) {
  const NumberMapKind kind;
  const NumberMap map = MakeMap();
  PPtr<WriteBuffer> out(new WriteBuffer(static_cast<std::int32_t>(kind.GetSize(&map))));
  for (auto _ : state) {
    // Rewinding to 0 each pass makes every write fill the same bytes of a buffer sized once from
    // GetSize.
    out->SetWritePosition(0);
    kind.Write(*out, &map);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MapPropertyWrite);

void BM_HandMapWrite(benchmark::State& state) {
  const NumberMap map = MakeMap();
  // Room for a 4-byte count and 256 pairs of 4-byte key and value: 4 + 8 * 256 = 2052 bytes.
  PPtr<WriteBuffer> buffer(new WriteBuffer(4 + 8 * 256));
  WriteBuffer& out = *buffer;
  for (auto _ : state) {
    out.SetWritePosition(0);
    out.WriteUInt32(map.GetSize());
    for (NumberMap::Iterator it(map); it.IsValid(); it.Next()) {
      out.WriteUInt32L(it.GetKey());
      out.WriteUInt32L(it.GetValue());
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_HandMapWrite);

// Both read benchmarks parse this one image, written by the property.
PPtr<WriteBuffer> MapImage() {
  const NumberMapKind kind;
  const NumberMap map = MakeMap();
  PPtr<WriteBuffer> out(new WriteBuffer(static_cast<std::int32_t>(kind.GetSize(&map))));
  kind.Write(*out, &map);
  return out;
}

void BM_MapPropertyRead(benchmark::State& state) {
  const NumberMapKind kind;
  PPtr<WriteBuffer> image = MapImage();
  NumberMap map;
  for (auto _ : state) {
    ReadBuffer in(image.Get());
    benchmark::DoNotOptimize(kind.Read(in, &map));
  }
}
BENCHMARK(BM_MapPropertyRead);

void BM_HandMapRead(benchmark::State& state) {
  PPtr<WriteBuffer> image = MapImage();
  NumberMap map;
  for (auto _ : state) {
    ReadBuffer in(image.Get());
    const std::int32_t count = static_cast<std::int32_t>(in.ReadUInt32());
    map.Init(32);
    // Each pair takes 8 bytes, so a count above the remaining bytes is rejected before any insert;
    // the exact check is made per pair.
    bool ok = count <= in.GetRemaining();
    for (std::int32_t i = 0; ok && i < count; ++i) {
      if (in.GetRemaining() < 8) {
        ok = false;
        break;
      }
      // C++17 evaluates an assignment's right side before its left, so reading the key inline
      // would take the value's bytes as the key.
      const std::uint32_t key = in.ReadUInt32L();
      map.InsertElement(key) = in.ReadUInt32L();
    }
    benchmark::DoNotOptimize(ok);
  }
}
BENCHMARK(BM_HandMapRead);

}  // namespace
