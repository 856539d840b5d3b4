// A telemetry-like record (20 scalars and an array of 50 small records)
// written, read and hashed through the generic record system, beside a
// hand-written serializer of the same byte layout in the same run.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <benchmark/benchmark.h>

#include "platformlib/io/Hash.h"
#include "platformlib/records/CompositeProperties.h"
#include "platformlib/records/ScalarProperties.h"
#include "platformlib/records/Section.h"

using namespace PlatformLib;

namespace {

class Sample : public SectionClass<Sample> {
 public:
  explicit Sample(const Jy::PureString& name = Jy::PureString(), bool reset = true) : SectionClass(name) {
    if (reset) Reset();
    Initialize();
  }
  static void Describe(SectionDesc& desc) {
    desc.name = "BenchSample";
    desc.AddProperty<UInt32Property>("Id", PL_MEMBER_OFFSET(Sample, id));
    desc.AddProperty<Float32Property>("Value", PL_MEMBER_OFFSET(Sample, value));
    desc.AddProperty<UInt8Property>("Kind", PL_MEMBER_OFFSET(Sample, kind));
  }
  std::uint32_t id = 0;
  float value = 0;
  std::uint8_t kind = 0;
};

class Telemetry : public SectionClass<Telemetry> {
 public:
  explicit Telemetry(const Jy::PureString& name = Jy::PureString(), bool reset = true) : SectionClass(name) {
    if (reset) Reset();
    Initialize();
  }
  static void Describe(SectionDesc& desc) {
    desc.name = "BenchTelemetry";
    static const char* const kNames[] = {"S0", "S1", "S2", "S3", "S4", "S5", "S6", "S7", "S8", "S9",
                                         "L0", "L1", "L2", "L3", "L4", "F0", "F1", "F2", "F3", "F4"};
    for (int i = 0; i < 10; ++i) {
      desc.AddProperty<UInt32Property>(kNames[i], PL_MEMBER_OFFSET(Telemetry, u32) + i * 4);
    }
    for (int i = 0; i < 5; ++i) {
      desc.AddProperty<Int64Property>(kNames[10 + i], PL_MEMBER_OFFSET(Telemetry, i64) + i * 8);
    }
    for (int i = 0; i < 5; ++i) {
      desc.AddProperty<Float32Property>(kNames[15 + i], PL_MEMBER_OFFSET(Telemetry, f32) + i * 4);
    }
    desc.AddProperty<ArrayProperty<ObjectProperty<Sample>>>("Samples", PL_MEMBER_OFFSET(Telemetry, samples));
  }
  std::uint32_t u32[10] = {};
  std::int64_t i64[5] = {};
  float f32[5] = {};
  Jy::DynamicArray<Sample> samples;
};

void FillTelemetry(Telemetry& t) {
  for (int i = 0; i < 10; ++i) t.u32[i] = static_cast<std::uint32_t>(i * 1234567);
  for (int i = 0; i < 5; ++i) t.i64[i] = -static_cast<std::int64_t>(i) * 987654321987LL;
  for (int i = 0; i < 5; ++i) t.f32[i] = static_cast<float>(i) * 0.25f;
  for (int i = 0; i < 50; ++i) {
    Sample& s = t.samples.add();
    s.id = static_cast<std::uint32_t>(i);
    s.value = static_cast<float>(i) * 1.5f;
    s.kind = static_cast<std::uint8_t>(i & 7);
  }
}

// The same layout written by hand.
std::int32_t HandSize(const Telemetry& t) { return 1 + 10 * 4 + 5 * 8 + 5 * 4 + 4 + t.samples.count * 10; }

void HandWrite(const Telemetry& t, WriteBuffer& out) {
  out.WriteUInt8(1);
  for (std::uint32_t v : t.u32) out.WriteUInt32(v);
  for (std::int64_t v : t.i64) out.WriteInt64(v);
  for (float v : t.f32) out.WriteFloat32(v);
  out.WriteUInt32(static_cast<std::uint32_t>(t.samples.count));
  for (const Sample& s : t.samples) {
    out.WriteUInt8(1);
    out.WriteUInt32(s.id);
    out.WriteFloat32(s.value);
    out.WriteUInt8(s.kind);
  }
}

bool HandRead(Telemetry& t, ReadBuffer& in) {
  if (in.GetRemaining() < 1 + 40 + 40 + 20 + 4 || in.ReadUInt8() > 1) return false;
  for (std::uint32_t& v : t.u32) v = in.ReadUInt32();
  for (std::int64_t& v : t.i64) v = in.ReadInt64();
  for (float& v : t.f32) v = in.ReadFloat32();
  const std::uint32_t count = in.ReadUInt32();
  if (count > static_cast<std::uint32_t>(in.GetRemaining())) return false;
  t.samples.removeAll();
  for (std::uint32_t i = 0; i < count; ++i) {
    if (in.GetRemaining() < 10 || in.ReadUInt8() > 1) return false;
    Sample& s = t.samples.add();
    s.id = in.ReadUInt32();
    s.value = in.ReadFloat32();
    s.kind = in.ReadUInt8();
  }
  return true;
}

std::uint32_t HandHash(const Telemetry& t) {
  Hash hash;
  hash.Add(t.u32, sizeof(t.u32));
  hash.Add(t.i64, sizeof(t.i64));
  hash.Add(t.f32, sizeof(t.f32));
  for (const Sample& s : t.samples) {
    hash.Add(&s.id, 4);
    hash.Add(&s.value, 4);
    hash.Add(&s.kind, 1);
  }
  return hash.GetAsU32();
}

void BM_Write_Section(benchmark::State& state) {
  Telemetry t;
  FillTelemetry(t);
  for (auto _ : state) {
    PPtr<WriteBuffer> out(new WriteBuffer(static_cast<std::int32_t>(t.GetDataSize())));
    benchmark::DoNotOptimize(t.Write(*out));
    benchmark::DoNotOptimize(out->GetData());
  }
}
BENCHMARK(BM_Write_Section);

void BM_Write_Hand(benchmark::State& state) {
  Telemetry t;
  FillTelemetry(t);
  for (auto _ : state) {
    PPtr<WriteBuffer> out(new WriteBuffer(HandSize(t)));
    HandWrite(t, *out);
    benchmark::DoNotOptimize(out->GetData());
  }
}
BENCHMARK(BM_Write_Hand);

PPtr<WriteBuffer> Image() {
  Telemetry t;
  FillTelemetry(t);
  PPtr<WriteBuffer> out(new WriteBuffer(HandSize(t)));
  HandWrite(t, *out);
  return out;
}

void BM_Read_Section(benchmark::State& state) {
  PPtr<WriteBuffer> image = Image();
  Telemetry t;
  for (auto _ : state) {
    ReadBuffer in(image.Get());
    benchmark::DoNotOptimize(t.Read(in));
  }
  if (t.samples.count != 50) state.SkipWithError("read failed");
}
BENCHMARK(BM_Read_Section);

void BM_Read_Hand(benchmark::State& state) {
  PPtr<WriteBuffer> image = Image();
  Telemetry t;
  for (auto _ : state) {
    ReadBuffer in(image.Get());
    benchmark::DoNotOptimize(HandRead(t, in));
  }
  if (t.samples.count != 50) state.SkipWithError("read failed");
}
BENCHMARK(BM_Read_Hand);

void BM_Hash_Section(benchmark::State& state) {
  Telemetry t;
  FillTelemetry(t);
  for (auto _ : state) {
    Hash hash;
    t.AddToHash(hash);
    benchmark::DoNotOptimize(hash.GetAsU32());
  }
}
BENCHMARK(BM_Hash_Section);

void BM_Hash_Hand(benchmark::State& state) {
  Telemetry t;
  FillTelemetry(t);
  for (auto _ : state) benchmark::DoNotOptimize(HandHash(t));
}
BENCHMARK(BM_Hash_Hand);

// Both forms produce the same bytes and the same hash.
[[maybe_unused]] const bool gSameLayout = [] {
  Telemetry t;
  FillTelemetry(t);
  PPtr<WriteBuffer> a(new WriteBuffer(static_cast<std::int32_t>(t.GetDataSize())));
  t.Write(*a);
  PPtr<WriteBuffer> b = Image();
  Hash hash;
  t.AddToHash(hash);
  if (a->GetLength() != b->GetLength() ||
      std::memcmp(a->GetData(), b->GetData(), static_cast<std::size_t>(a->GetLength())) != 0 ||
      hash.GetAsU32() != HandHash(t)) {
    std::abort();
  }
  return true;
}();

}  // namespace
