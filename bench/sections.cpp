// A telemetry-like record (20 scalars and an array of 50 small records)
// written, read and hashed through the generic record system, beside a
// hand-written serializer of the same byte layout in the same run; and a
// game-server scoreboard page of 128 descriptions written and read beside a
// hand-written writer and reader of the same bytes.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <string_view>

#include <benchmark/benchmark.h>

#include "online/records/GameServerRecords.h"
#include "platformlib/io/Hash.h"
#include "platformlib/records/CompositeProperties.h"
#include "platformlib/records/ScalarProperties.h"
#include "platformlib/records/Section.h"

using namespace PlatformLib;

namespace {

// A Sample takes 10 bytes in the hand-written layout: a version byte, then 4 bytes of id, 4 of
// value and 1 of kind, as HandWrite, HandRead and HandSize assume.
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
  // Each scalar property sits at its array's offset plus index times element size, so L2 is at the
  // offset of i64 plus 16. Properties are added in the order HandWrite emits the fields, and
  // gSameLayout compares the two outputs byte for byte at startup.
  static void Describe(SectionDesc& desc) {
    desc.name = "BenchTelemetry";
    // The 20 names are used in three runs: 0 to 9 for u32, 10 to 14 for i64 and 15 to 19 for f32.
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

// Gives fixed contents, so every benchmark and the startup check see the same data. Samples are
// appended, so call this only on a fresh Telemetry. For i = 2: u32 is 2469134, i64 is
// -1975308643974, f32 is 0.5, and the sample has id 2, value 3.0 and kind 2.
void FillTelemetry(Telemetry& t) {
  for (int i = 0; i < 10; ++i) t.u32[i] = static_cast<std::uint32_t>(i * 1234567);
  for (int i = 0; i < 5; ++i) t.i64[i] = -static_cast<std::int64_t>(i) * 987654321987LL;
  for (int i = 0; i < 5; ++i) t.f32[i] = static_cast<float>(i) * 0.25f;
  for (int i = 0; i < 50; ++i) {
    Sample& s = t.samples.add();
    s.id = static_cast<std::uint32_t>(i);
    s.value = static_cast<float>(i) * 1.5f;
    // i & 7 keeps the low three bits, so kind cycles through 0 to 7.
    s.kind = static_cast<std::uint8_t>(i & 7);
  }
}

// The same layout written by hand.
std::int32_t HandSize(const Telemetry& t) { return 1 + 10 * 4 + 5 * 8 + 5 * 4 + 4 + t.samples.count * 10; }

// Emits version byte 1, the 20 scalars in declaration order, a 32-bit sample count, then each
// sample as a version byte and its three fields. For 50 samples that is 105 + 500 = 605 bytes, the
// value HandSize returns.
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

// Mirrors HandWrite. It fails on a version byte above 1 or on too few bytes, and each group of
// reads is preceded by a length check.
bool HandRead(Telemetry& t, ReadBuffer& in) {
  // 105 bytes are the version byte, 40 + 40 + 20 bytes of scalars and the 4-byte count. Because ||
  // short-circuits, the version byte is read only after the length test passes.
  if (in.GetRemaining() < 1 + 40 + 40 + 20 + 4 || in.ReadUInt8() > 1) return false;
  for (std::uint32_t& v : t.u32) v = in.ReadUInt32();
  for (std::int64_t& v : t.i64) v = in.ReadInt64();
  for (float& v : t.f32) v = in.ReadFloat32();
  const std::uint32_t count = in.ReadUInt32();
  // A count larger than the remaining bytes could not be met even at one byte per sample, so it is
  // refused before any element is added. The per-sample check below still requires 10 bytes each.
  if (count > static_cast<std::uint32_t>(in.GetRemaining())) return false;
  // Clears samples from earlier reads, since the benchmarks read into the same Telemetry again and
  // again. If a later check fails, t keeps the samples read so far.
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

// Hashes only the raw field bytes, with no version bytes or count, and gSameLayout requires the
// section's AddToHash to give the same value. Sample fields are added one at a time, so no padding
// bytes of the struct enter the hash.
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

// Both write benchmarks allocate the buffer inside the timed loop, sized by GetDataSize here and
// by HandSize in BM_Write_Hand, so the allocation cost falls on both sides.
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

// Builds the reference byte image with the hand writer. The section read benchmark decodes these
// bytes, which the startup check requires to equal the section's own output.
PPtr<WriteBuffer> Image() {
  Telemetry t;
  FillTelemetry(t);
  PPtr<WriteBuffer> out(new WriteBuffer(HandSize(t)));
  HandWrite(t, *out);
  return out;
}

// Each iteration reads into the same Telemetry from a fresh ReadBuffer. The count check after the
// loop sees only the last read.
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

// A fresh Hash in each iteration makes every value cover the same input.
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
  // Runs during static initialization, before any benchmark. A mismatch in length, bytes or hash
  // ends the process through abort, so the two forms cannot drift apart and show up only as a
  // timing difference.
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

// Scoreboard pages ---------------------------------------------------------------------------

constexpr int kResults = 128;
// Every field text is a slice of this one text, taken by start and length. The furthest slice,
// TextAt(34, 5), ends at 39 of its 40 characters.
const char kTexts[] = "Weekly tournament of the Tiki tableowner";

// Builds a view of length bytes with no terminator. start + length must not pass the end of
// kTexts.
Jy::ConstString TextAt(int start, int length) { return Jy::ConstString(kTexts + start, length); }

// Each field varies with i, so texts and lists have mixed lengths: names of 6 + i % 8 bytes (6 to
// 13), i % 9 ints and i % 5 texts. For i = 10: ID 1010, an 8-byte name, one int (0), no texts,
// visibility 0, type 1 and reset type 2.
void FillPage(ScoreboardResultListSection& page) {
  Jy::DynamicArray<ScoreboardResultSection> results;
  for (int i = 0; i < kResults; ++i) {
    ScoreboardResultSection& r = results.add();
    r.SetScoreboardID(static_cast<std::uint32_t>(1000 + i));
    r.SetScoreboardName(TextAt(0, 6 + i % 8));
    r.SetOwnerID(static_cast<std::uint64_t>(i) * 7919);
    r.SetOwnerName(TextAt(34, 5));
    r.SetCreator(TextAt(22, 4 + i % 3));
    // These casts stay inside the ranges HandReadResult accepts: 0 to 1, 0 to 2 and 0 to 3.
    r.SetVisibility(static_cast<eScoreboardVisibility>(i & 1));
    r.SetType(static_cast<eScoreboardType>(i % 3));
    r.SetResetType(static_cast<eScoreboardResetType>(i % 4));
    r.SetResetInterval(TextAt(10, 2));
    // 1 + i % 28 keeps the day between 1 and 28, which is valid in any month.
    r.SetNextResetDate(DateTime(2024, 1, 1 + i % 28, 12));
    r.SetPriority(static_cast<std::uint32_t>(i));
    IntValues8 ints;
    for (int k = 0; k < i % 9; ++k) ints.add(static_cast<std::int64_t>(k) * -31);
    r.SetIntProperty(ints);
    TextViews4 texts;
    for (int k = 0; k < i % 5; ++k) texts.add(TextAt(k, 3));
    r.SetStrProperty(texts);
    r.SetSize(static_cast<std::uint32_t>(i * 10));
    r.SetSeason(3);
    r.SetTopUserID(42);
    r.SetTopUserName(TextAt(26, 4));
    r.SetTopUserScore(123456789 + i);
    r.SetUserRank(static_cast<std::uint32_t>(i + 1));
    r.SetUserScore(-i);
  }
  // The hand form stores this total as a 16-bit value right after the version byte.
  page.SetTotalSize(kResults);
  page.SetScoreboardList(results);
}

// The same page as plain structs, written and read by hand with the same
// checks (versions, named values, capacities, texts inside the data).
struct HandResult {
  // Texts are views, not owned strings. ints and strs are fixed arrays, and only their first
  // intCount and strCount entries are set.
  std::uint32_t id, priority, size, season, userRank;
  std::string_view name, ownerName, creator, resetInterval, topUserName;
  std::uint64_t ownerId, topUserId;
  std::uint8_t visibility, type, resetType;
  std::int64_t nextReset, validFrom, validTo, topUserScore, userScore;
  std::int64_t ints[8];
  std::string_view strs[4];
  std::int32_t intCount, strCount;
};

struct HandPage {
  std::uint16_t total = 0;
  Jy::DynamicArray<HandResult> results;
};

// A text with null data gives a view that starts at a literal instead of a null pointer. The
// length is taken as it is.
std::string_view ViewOf(const Jy::PureString& text) {
  return std::string_view(text.data != nullptr ? text.data : "", static_cast<std::size_t>(text.length));
}

// Converts once, outside the timed loops, so the hand write benchmark times only sizing and
// writing. The views keep the data pointers the getters return, not copies of the text.
HandPage HandPageOf(const ScoreboardResultListSection& page) {
  HandPage hand;
  hand.total = page.GetTotalSize();
  for (const ScoreboardResultSection& r : page.GetScoreboardList()) {
    HandResult& h = hand.results.add();
    h.id = r.GetScoreboardID();
    h.name = ViewOf(r.GetScoreboardName());
    h.ownerId = r.GetOwnerID();
    h.ownerName = ViewOf(r.GetOwnerName());
    h.creator = ViewOf(r.GetCreator());
    h.visibility = static_cast<std::uint8_t>(r.GetVisibility());
    h.type = static_cast<std::uint8_t>(r.GetType());
    h.resetType = static_cast<std::uint8_t>(r.GetResetType());
    h.resetInterval = ViewOf(r.GetResetInterval());
    // Each date is carried as the raw value of its JyTime form, 8 bytes on the wire.
    h.nextReset = r.GetNextResetDate().ToJyTime().value;
    h.validFrom = r.GetValidFrom().ToJyTime().value;
    h.validTo = r.GetValidTo().ToJyTime().value;
    h.priority = r.GetPriority();
    h.intCount = r.GetIntProperty().count;
    // Copies only as many entries as the list holds. FillPage keeps these counts at most 8 ints
    // and 4 texts, which fits h.ints and h.strs.
    for (int k = 0; k < h.intCount; ++k) h.ints[k] = r.GetIntProperty()[k];
    h.strCount = r.GetStrProperty().count;
    for (int k = 0; k < h.strCount; ++k) h.strs[k] = ViewOf(r.GetStrProperty()[k]);
    h.size = r.GetSize();
    h.season = r.GetSeason();
    h.topUserId = r.GetTopUserID();
    h.topUserName = ViewOf(r.GetTopUserName());
    h.topUserScore = r.GetTopUserScore();
    h.userRank = r.GetUserRank();
    h.userScore = r.GetUserScore();
  }
  return hand;
}

// The header is 7 bytes: version, 16-bit total and 32-bit count. Result 0 takes 114 bytes: 73 up
// to the text count (name 6, owner 5, creator 4, interval 2, no ints), no list texts, then 41 for
// the tail with a 4-byte top user name.
std::int32_t HandPageSize(const HandPage& page) {
  std::int32_t size = 1 + 2 + 4;
  for (const HandResult& h : page.results) {
    // Each lone 1 is a text's length byte. 3 covers the three enum bytes, 24 the three dates, the
    // two 4s priority and the int count, and the last 4 the text count.
    size += 1 + 4 + 1 + static_cast<std::int32_t>(h.name.size()) + 8 + 1 +
            static_cast<std::int32_t>(h.ownerName.size()) + 1 + static_cast<std::int32_t>(h.creator.size()) +
            3 + 1 + static_cast<std::int32_t>(h.resetInterval.size()) + 24 + 4 + 4 + 8 * h.intCount + 4;
    // Each list text has a 2-byte length, unlike the 1-byte prefix of the single texts.
    for (int k = 0; k < h.strCount; ++k) size += 2 + static_cast<std::int32_t>(h.strs[k].size());
    // Covers size, season, top user ID, the top user name with its length byte, top score, rank
    // and user score.
    size += 4 + 4 + 8 + 1 + static_cast<std::int32_t>(h.topUserName.size()) + 8 + 4 + 8;
  }
  return size;
}

// Writes one length byte and then the bytes, with no terminator. ReadText with prefix 1 reads it
// back.
void Text1(WriteBuffer& out, std::string_view text) {
  out.WriteUInt8(static_cast<std::uint8_t>(text.size()));
  out.Write(text.data(), static_cast<std::int32_t>(text.size()));
}

// The field order here defines the layout that HandPageSize counts and HandReadResult parses.
// gSamePage requires it to match the section writer byte for byte.
void HandWritePage(const HandPage& page, WriteBuffer& out) {
  out.WriteUInt8(1);
  out.WriteUInt16(page.total);
  out.WriteUInt32(static_cast<std::uint32_t>(page.results.count));
  for (const HandResult& h : page.results) {
    out.WriteUInt8(1);
    out.WriteUInt32(h.id);
    Text1(out, h.name);
    out.WriteUInt64(h.ownerId);
    Text1(out, h.ownerName);
    Text1(out, h.creator);
    out.WriteUInt8(h.visibility);
    out.WriteUInt8(h.type);
    out.WriteUInt8(h.resetType);
    Text1(out, h.resetInterval);
    out.WriteInt64(h.nextReset);
    out.WriteInt64(h.validFrom);
    out.WriteInt64(h.validTo);
    out.WriteUInt32(h.priority);
    out.WriteUInt32(static_cast<std::uint32_t>(h.intCount));
    for (int k = 0; k < h.intCount; ++k) out.WriteInt64(h.ints[k]);
    out.WriteUInt32(static_cast<std::uint32_t>(h.strCount));
    for (int k = 0; k < h.strCount; ++k) {
      out.WriteUInt16(static_cast<std::uint16_t>(h.strs[k].size()));
      out.Write(h.strs[k].data(), static_cast<std::int32_t>(h.strs[k].size()));
    }
    out.WriteUInt32(h.size);
    out.WriteUInt32(h.season);
    out.WriteUInt64(h.topUserId);
    Text1(out, h.topUserName);
    out.WriteInt64(h.topUserScore);
    out.WriteUInt32(h.userRank);
    out.WriteInt64(h.userScore);
  }
}

// prefix selects a 1- or 2-byte length. The view points into the buffer's data without copying, so
// it is valid only while that buffer lives, and the position is moved by hand because the bytes
// themselves are not read.
bool ReadText(ReadBuffer& in, std::int32_t prefix, std::string_view& text) {
  if (in.GetRemaining() < prefix) return false;
  const std::int32_t length = prefix == 1 ? in.ReadUInt8() : in.ReadUInt16();
  if (in.GetRemaining() < length) return false;
  text = std::string_view(reinterpret_cast<const char*>(in.GetData()) + in.GetPosition(),
                          static_cast<std::size_t>(length));
  in.SetPosition(in.GetPosition() + length);
  return true;
}

// Each check reserves the fixed bytes up to the next text or list, so no read runs short: 5 is the
// version and ID, 8 the owner ID and 3 the enum bytes.
bool HandReadResult(ReadBuffer& in, HandResult& h) {
  if (in.GetRemaining() < 5 || in.ReadUInt8() > 1) return false;
  h.id = in.ReadUInt32();
  if (!ReadText(in, 1, h.name) || in.GetRemaining() < 8) return false;
  h.ownerId = in.ReadUInt64();
  if (!ReadText(in, 1, h.ownerName) || !ReadText(in, 1, h.creator) || in.GetRemaining() < 3) return false;
  h.visibility = in.ReadUInt8();
  h.type = in.ReadUInt8();
  h.resetType = in.ReadUInt8();
  if (h.visibility > 1 || h.type > 2 || h.resetType > 3) return false;
  // 32 bytes are the three 8-byte dates, the priority and the int count.
  if (!ReadText(in, 1, h.resetInterval) || in.GetRemaining() < 32) return false;
  h.nextReset = in.ReadInt64();
  h.validFrom = in.ReadInt64();
  h.validTo = in.ReadInt64();
  h.priority = in.ReadUInt32();
  const std::uint32_t ints = in.ReadUInt32();
  // The extra 4 bytes are the text count read next. More than 8 ints would not fit h.ints, so such
  // a count is refused.
  if (ints > 8 || in.GetRemaining() < static_cast<std::int32_t>(ints) * 8 + 4) return false;
  h.intCount = static_cast<std::int32_t>(ints);
  for (std::int32_t k = 0; k < h.intCount; ++k) h.ints[k] = in.ReadInt64();
  const std::uint32_t strs = in.ReadUInt32();
  // At most 4 texts fit h.strs, and each ReadText checks its own length.
  if (strs > 4) return false;
  h.strCount = static_cast<std::int32_t>(strs);
  for (std::int32_t k = 0; k < h.strCount; ++k) {
    if (!ReadText(in, 2, h.strs[k])) return false;
  }
  // 16 bytes are the size, season and top user ID.
  if (in.GetRemaining() < 16) return false;
  h.size = in.ReadUInt32();
  h.season = in.ReadUInt32();
  h.topUserId = in.ReadUInt64();
  // 20 bytes are the top score, rank and user score: 8 + 4 + 8.
  if (!ReadText(in, 1, h.topUserName) || in.GetRemaining() < 20) return false;
  h.topUserScore = in.ReadInt64();
  h.userRank = in.ReadUInt32();
  h.userScore = in.ReadInt64();
  return true;
}

// Clears earlier results first. On failure the page keeps what was read, including the partly
// filled result that add() created.
bool HandReadPage(ReadBuffer& in, HandPage& page) {
  page.results.removeAll();
  // 7 header bytes: version, 16-bit total and 32-bit count.
  if (in.GetRemaining() < 7 || in.ReadUInt8() > 1) return false;
  page.total = in.ReadUInt16();
  const std::uint32_t count = in.ReadUInt32();
  // As in HandRead, a count that could not fit even at one byte per result is refused before
  // anything is added.
  if (count > static_cast<std::uint32_t>(in.GetRemaining())) return false;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (!HandReadResult(in, page.results.add())) return false;
  }
  return true;
}

// Sizes with GetDataSize in each iteration, the counterpart of HandPageSize on the hand side.
void BM_PageWrite_Section(benchmark::State& state) {
  ScoreboardResultListSection page;
  FillPage(page);
  for (auto _ : state) {
    PPtr<WriteBuffer> out(new WriteBuffer(static_cast<std::int32_t>(page.GetDataSize())));
    benchmark::DoNotOptimize(page.Write(*out));
    benchmark::DoNotOptimize(out->GetData());
  }
}
BENCHMARK(BM_PageWrite_Section);

void BM_PageWrite_Hand(benchmark::State& state) {
  ScoreboardResultListSection page;
  FillPage(page);
  const HandPage hand = HandPageOf(page);
  for (auto _ : state) {
    PPtr<WriteBuffer> out(new WriteBuffer(HandPageSize(hand)));
    HandWritePage(hand, *out);
    benchmark::DoNotOptimize(out->GetData());
  }
}
BENCHMARK(BM_PageWrite_Hand);

// Builds the reference image with the section writer, and both page read benchmarks decode it.
PPtr<WriteBuffer> PageImage() {
  ScoreboardResultListSection page;
  FillPage(page);
  PPtr<WriteBuffer> out(new WriteBuffer(static_cast<std::int32_t>(page.GetDataSize())));
  page.Write(*out);
  return out;
}

void BM_PageRead_Section(benchmark::State& state) {
  PPtr<WriteBuffer> image = PageImage();
  ScoreboardResultListSection page;
  for (auto _ : state) {
    ReadBuffer in(image.Get());
    benchmark::DoNotOptimize(page.Read(in));
  }
  if (page.GetScoreboardList().count != kResults) state.SkipWithError("read failed");
}
BENCHMARK(BM_PageRead_Section);

void BM_PageRead_Hand(benchmark::State& state) {
  PPtr<WriteBuffer> image = PageImage();
  HandPage page;
  for (auto _ : state) {
    ReadBuffer in(image.Get());
    benchmark::DoNotOptimize(HandReadPage(in, page));
  }
  if (page.results.count != kResults) state.SkipWithError("read failed");
}
BENCHMARK(BM_PageRead_Hand);

// Both forms write the same bytes, and the hand reader takes them back.
[[maybe_unused]] const bool gSamePage = [] {
  // Besides equal bytes, the hand reader must take back all 128 results and use up the image
  // exactly, leaving no bytes.
  ScoreboardResultListSection page;
  FillPage(page);
  PPtr<WriteBuffer> ours = PageImage();
  const HandPage hand = HandPageOf(page);
  PPtr<WriteBuffer> theirs(new WriteBuffer(HandPageSize(hand)));
  HandWritePage(hand, *theirs);
  HandPage back;
  ReadBuffer in(ours.Get());
  if (ours->GetLength() != theirs->GetLength() ||
      std::memcmp(ours->GetData(), theirs->GetData(), static_cast<std::size_t>(ours->GetLength())) != 0 ||
      !HandReadPage(in, back) || back.results.count != kResults || in.GetRemaining() != 0) {
    std::abort();
  }
  return true;
}();

}  // namespace
