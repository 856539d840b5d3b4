/*
 * Exercises the engine's saved-state format: per-object records, whole-engine states, the schema
 * hash and memory statistics. Record and SaveEngine write through a DataBufferIOHandler and copy
 * out only the bytes up to the writer's position, so the expected byte vectors are exact.
 * LoadEngine reads such a vector back through a reading handler and returns the engine's verdict.
 * As these tests pin it, an object record is a bit field with one bit per serializable property,
 * followed by the values of just the set bits in property order.
 */
#include "vornix/VXSavedState.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platformlib/io/DataBuffer.h"
#include "tests/vornix/DigestText.h"
#include "tests/vornix/ScriptTestClasses.h"
#include "vornix/DataBufferIOHandler.h"
#include "vornix/VXEngine.h"

namespace {

using namespace ScriptTest;
using Bytes = std::vector<std::uint8_t>;

// Copies a length-delimited VXStr into a std::string so gtest can compare and print it; the data
// need not end in a null character.
std::string Text(const VXStr& s) { return std::string(s.data, static_cast<std::size_t>(s.length)); }

// Returns exactly the bytes one object's Save wrote at the given version, measured by the writer's
// position and not by the buffer's capacity.
Bytes Record(VXTarget* object, std::uint32_t version) {
  PlatformLib::PPtr<PlatformLib::DataBuffer> buffer(new PlatformLib::DataBuffer(1024));
  DataBufferIOHandler out(buffer);
  object->Save(out, version);
  const std::uint8_t* data = buffer->GetData();
  return Bytes(data, data + out.GetPosition());
}

// Same as Record but for the whole engine, with a larger buffer.
Bytes SaveEngine(VXEngine& engine) {
  PlatformLib::PPtr<PlatformLib::DataBuffer> buffer(new PlatformLib::DataBuffer(4096));
  DataBufferIOHandler out(buffer);
  engine.Save(out);
  const std::uint8_t* data = buffer->GetData();
  return Bytes(data, data + out.GetPosition());
}

// restoreClock is passed straight to Load; the default restores the saved clock.
bool LoadEngine(VXEngine& engine, const Bytes& bytes, bool restoreClock = true) {
  DataBufferIOHandler in =
      DataBufferIOHandler::ForReading(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  return engine.Load(in, restoreClock);
}

// --- object records --------------------------------------------------------------

TEST(ObjectRecords, OnlyPropertiesThatDifferFromTheirDefaultFollowTheBitField) {
  VXEngine engine(10, 10, 1);
  auto* nine = static_cast<Nine*>(engine.AddObject("Nine", VXStr::Ref("n"), VXStr::Ref("n"), false));
  ASSERT_NE(nine, nullptr);
  // Nine properties at version 44 need two bit-field bytes.
  EXPECT_EQ(nine->GetSerializableProprtyNum(44), 9);
  // With every value at its default, only the two zero bit-field bytes are written.
  EXPECT_EQ(Record(nine, 44), (Bytes{0, 0}));
  nine->p[8] = 0x0102;
  // p[8] is the ninth property, bit 0 of the second byte, so the field reads 00 01; its value
  // follows as eight little-endian bytes, 02 01 and six zeros.
  EXPECT_EQ(Record(nine, 44), (Bytes{0x00, 0x01, 0x02, 0x01, 0, 0, 0, 0, 0, 0}));
  nine->p[0] = -1;
  // p[0] adds bit 0 of the first byte, and values follow in property order: p[0] as eight 0xFF
  // bytes, then p[8].
  EXPECT_EQ(Record(nine, 44), (Bytes{0x01, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x01,
                                     0, 0, 0, 0, 0, 0}));
}

TEST(ObjectRecords, AClearBitLoadsTheDefault) {
  VXEngine engine(10, 10, 1);
  auto* nine = static_cast<Nine*>(engine.AddObject("Nine", VXStr::Ref("n"), VXStr::Ref("n"), false));
  nine->p[8] = 5;
  const Bytes saved = Record(nine, 44);
  nine->p[8] = 0;
  nine->p[3] = 9;
  DataBufferIOHandler in =
      DataBufferIOHandler::ForReading(saved.data(), static_cast<std::uint32_t>(saved.size()));
  // The record has only p[8]'s bit set, so p[3], changed after saving, goes back to its default
  // while p[8] takes the saved 5, and nothing is left unread.
  nine->Load(in, 44);
  EXPECT_EQ(nine->p[3], 0);
  EXPECT_EQ(nine->p[8], 5);
  EXPECT_EQ(in.GetRemaining(), 0u);
}

TEST(ObjectRecords, SaveVersionsAndSizesDecideWhatIsSaved) {
  VXEngine engine(10, 10, 1);
  auto* holder = static_cast<Holder*>(engine.AddObject("Holder", VXStr::Ref("h"), VXStr::Ref("h"), false));
  // At version 40 the record is bit field 00 01 and then 1.0f as the little-endian bytes 00 00 80
  // 3F; at 41 one zero byte is left, as eight bits fit one byte and "old" has no bit.
  holder->old = 1.0f;
  // Nine properties up to version 40, "old" the ninth; eight after.
  EXPECT_EQ(Record(holder, 40), (Bytes{0x00, 0x01, 0x00, 0x00, 0x80, 0x3F}));
  EXPECT_EQ(Record(holder, 41), (Bytes{0x00}));
  // A size-2 case saves value0 and value1 only.
  auto* c = static_cast<Case*>(engine.AddObject("Case", VXStr::Ref("c"), VXStr::Ref("c"), false));
  c->value[5] = 3;
  // value[5] lies beyond the size of 2, so it is neither counted nor saved.
  EXPECT_EQ(c->GetSerializableProprtyNum(44), 2);
  EXPECT_EQ(Record(c, 44), (Bytes{0x00}));
  c->value[1] = 3;
  // value1 is bit 1, giving 0x02, then 3 as eight bytes.
  EXPECT_EQ(Record(c, 44), (Bytes{0x02, 3, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(BitFields, SaveAndLoadTakeTheAskedBytesWithinBounds) {
  BitField<1024> bits;
  bits.Set(0);
  bits.Set(9);
  bits.Set(1023);
  EXPECT_TRUE(bits.Get(9));
  EXPECT_FALSE(bits.Get(8));
  PlatformLib::PPtr<PlatformLib::DataBuffer> buffer(new PlatformLib::DataBuffer(200));
  // Each pair is the byte count asked and the count expected written: a negative count means the
  // whole field, 1024 bits or 128 bytes, and a larger request is clamped to it.
  const std::vector<std::pair<std::int32_t, std::uint32_t>> saves = {{2, 2}, {-1, 128}, {500, 128}, {0, 0}};
  for (const auto& [asked, written] : saves) {
    // Each pass writes from the start of the same buffer.
    DataBufferIOHandler out(buffer);
    bits.Save(out, asked);
    EXPECT_EQ(out.GetPosition(), written) << asked;
  }
  DataBufferIOHandler small(buffer);
  small.SetPosition(150);
  bits.Save(small, -1);  // 128 do not fit in 50: nothing
  EXPECT_EQ(small.GetPosition(), 150u);

  const Bytes two = {0x01, 0x02};
  DataBufferIOHandler in = DataBufferIOHandler::ForReading(two.data(), 2);
  BitField<1024> loaded;
  // Asking three bytes from a two-byte input still applies the two present: 0x01 sets bit 0 and
  // 0x02 in the second byte sets bit 9, and the handler records the short read.
  loaded.Load(in, 3);
  EXPECT_TRUE(loaded.Get(0));
  EXPECT_TRUE(loaded.Get(9));
  EXPECT_TRUE(in.WasShort());
}

// --- engine states ---------------------------------------------------------------

// Every provider kind in one state, into a fresh engine of the same objects.
TEST(EngineStates, ARoundTripRestoresEveryValue) {
  // Both engines get the same save version and the same objects in the same order, so the state
  // one writes fits the other.
  auto build = [](VXEngine& engine) {
    engine.SetSaveVersion(44);
    engine.AddObject("Timer", VXStr::Ref("t"), VXStr::Ref("Table.t"), false);
    engine.AddObject("Holder", VXStr::Ref("h"), VXStr::Ref("Table.h"), false);
    engine.AddObject("Nine", VXStr::Ref("n"), VXStr::Ref("Table.n"), false);
  };
  VXEngine a(10, 10, 1);
  build(a);
  auto* holder = static_cast<Holder*>(a.GetObject(1));
  // These references point at other objects; after loading they must resolve to b's own objects,
  // not a's.
  holder->timer = static_cast<Timer*>(a.GetObject(0));
  holder->any = a.GetObject(2);
  holder->queueType = 1;
  holder->values.add(4);
  holder->values.add(-4);
  holder->label = VXStr::Ref("label");
  holder->title.Set("title");
  holder->flag = true;
  holder->speed = 2.5f;
  static_cast<Timer*>(a.GetObject(0))->interval = 0.25f;
  a.AdvanceGameClock(12.5f);
  const Bytes state = SaveEngine(a);
  EXPECT_EQ(Bytes(state.begin(), state.begin() + 32), Bytes(32, 0));

  VXEngine b(10, 10, 1);
  build(b);
  ASSERT_TRUE(LoadEngine(b, state));
  EXPECT_EQ(b.GetGameClock(), 12.5f);
  for (std::uint32_t i = 0; i < 3; ++i)
    EXPECT_EQ(Text(a.GetObject(i)->ToString()), Text(b.GetObject(i)->ToString()));
  EXPECT_EQ(static_cast<Holder*>(b.GetObject(1))->timer, b.GetObject(0));
  // Saving b again gives the same bytes, so the load lost and reordered nothing.
  EXPECT_EQ(SaveEngine(b), state);
}

TEST(EngineStates, TheClockIsReadEvenWhenNotRestored) {
  VXEngine a(10, 10, 1);
  a.SetSaveVersion(44);
  auto* timer = static_cast<Timer*>(a.AddObject("Timer", VXStr::Ref("t"), VXStr::Ref("t"), false));
  timer->interval = 3.0f;
  a.AdvanceGameClock(2.0f);
  const Bytes state = SaveEngine(a);
  timer->interval = 1.5f;
  a.AdvanceGameClock(5.0f);
  // With restoreClock false the saved clock of 2.0 is still consumed, so the records after it load
  // in place: interval returns to 3.0 while the clock keeps 2.0 + 5.0 = 7.0.
  ASSERT_TRUE(LoadEngine(a, state, false));
  EXPECT_EQ(a.GetGameClock(), 7.0f);
  EXPECT_EQ(timer->interval, 3.0f);
}

TEST(EngineStates, AStateThatEndsEarlyFailsItsLoad) {
  VXEngine engine(10, 10, 1);
  engine.SetSaveVersion(44);
  auto* nine = static_cast<Nine*>(engine.AddObject("Nine", VXStr::Ref("n"), VXStr::Ref("n"), false));
  nine->p[8] = 5;
  const Bytes state = SaveEngine(engine);
  // The full state loads, so the failures below come from the cuts alone.
  EXPECT_TRUE(LoadEngine(engine, state));
  // Cuts run from one byte short of the end to empty, including both sides of the 36 bytes that
  // precede the first record in the single-Holder state below.
  for (std::size_t cut :
       {state.size() - 1, std::size_t{37}, std::size_t{36}, std::size_t{20}, std::size_t{0}}) {
    EXPECT_FALSE(LoadEngine(engine, Bytes(state.begin(), state.begin() + static_cast<std::ptrdiff_t>(cut))))
        << cut;
  }
}

TEST(EngineStates, LoadingRefillsTheQueuesFromTheLoadedEnabledStates) {
  VXEngine engine(10, 10, 1);
  engine.SetSaveVersion(44);
  auto* first = static_cast<Ticker*>(engine.AddObject("Ticker", VXStr::Ref("a"), VXStr::Ref("a"), false));
  auto* second = static_cast<Ticker*>(engine.AddObject("Ticker", VXStr::Ref("b"), VXStr::Ref("b"), false));
  // Initialization runs in full before any processing.
  engine.PreInitialize();
  engine.InitializeGeometry();
  engine.Initialize();
  engine.PostInitialize();
  first->DisableProcess();
  engine.ProcessQueue(kProcessTimers, 0.1f);
  const Bytes state = SaveEngine(engine);  // a off, b on
  // The live flags are swapped after saving; the load must rebuild the queue from the saved flags,
  // leaving only b in it and a disabled.
  first->EnableProcess();
  second->DisableProcess();
  ASSERT_TRUE(LoadEngine(engine, state));
  const ProcessableQueue& queue = engine.GetProcessableQueue(kProcessTimers);
  ASSERT_EQ(queue.Count(), 1);
  EXPECT_EQ(queue.At(0), static_cast<VXProcessableBase*>(second));
  EXPECT_FALSE(first->processEnabled);
}

// A provider is shared by every engine: an error a load leaves would be
// reported, later, from another engine's freed memory.
TEST(EngineStates, ValuesTheStateCannotHoldLoadInvalidAndLeaveNoErrorBehind) {
  VXEngine engine(10, 10, 1);
  engine.SetSaveVersion(44);
  auto* holder = static_cast<Holder*>(engine.AddObject("Holder", VXStr::Ref("h"), VXStr::Ref("h"), false));
  holder->queueType = 1;
  Bytes state = SaveEngine(engine);
  // One Holder whose only differing property is queueType: 36 bytes before its record, one
  // bit-field byte, and the value as the last byte.
  ASSERT_EQ(state.size(), 36u + 1 + 1);
  state.back() = 7;  // no such entry
  ASSERT_TRUE(LoadEngine(engine, state));
  // An entry the provider cannot match loads as INT32_MIN rather than failing the whole load.
  EXPECT_EQ(holder->queueType, INT32_MIN);
  const VXPropertyDesc& property =
      holder->GetProperty(static_cast<std::uint32_t>(holder->FindProperty(VXStr::Ref("queueType"))));
  EXPECT_FALSE(property.provider->HasError());
}

// --- the schema hash -------------------------------------------------------------

TEST(SchemaHash, CoversObjectsAndSavedSignaturesOnly) {
  // Each case pairs the types added with the expected hex of the digest words.
  const std::vector<std::pair<std::vector<const char*>, std::string>> cases = {
      {{}, std::string(64, '0')},
      {{"Timer"}, "ef0f2232062b7fdfef20bf421e69d7b3ffa1722f4e8a8a59e935ad8b1b8753a3"},
      {{"Timer", "Animal"}, "cbf45fe443299aa4de1380bfabc2703fe3b67124927204c7193ff2a0c4db341d"},
  };
  for (const auto& [types, digest] : cases) {
    VXEngine engine(10, 10, 1);
    for (const char* type : types) engine.AddObject(type, VXStr::Ref("x"), VXStr::Ref("x"), false);
    const VXHash hash = engine.GetSaveGameHash(44);
    // A failure reports the number of types in the case.
    EXPECT_EQ(VXTest::WordHex(hash.Digest()), digest) << types.size();
  }
}

TEST(SchemaHash, ValuesAndNamesDoNotCountButSizesOfFamiliesDo) {
  VXEngine a(10, 10, 1);
  VXEngine b(10, 10, 1);
  auto* timer = static_cast<Timer*>(a.AddObject("Timer", VXStr::Ref("a"), VXStr::Ref("a"), false));
  b.AddObject("Timer", VXStr::Ref("other"), VXStr::Ref("other"), false);
  timer->interval = 9.0f;
  // Different short names and a changed value leave the hash unchanged.
  EXPECT_EQ(VXHash::Compare(a.GetSaveGameHash(44), b.GetSaveGameHash(44)), 0);
  // Every member of a family counts, also those beyond the object's size.
  VXEngine c(10, 10, 1);
  c.AddObject("Case", VXStr::Ref("c"), VXStr::Ref("c"), false);
  // Built by hand: one "NextObject", then "s64" for all eight members of the value family, though
  // a Case saves only two.
  VXHash expected;
  expected.Add("NextObject");
  for (int i = 0; i < 8; ++i) expected.Add("s64");
  EXPECT_EQ(VXHash::Compare(c.GetSaveGameHash(44), expected), 0);
  // "old" leaves the hash after version 40.
  VXEngine d(10, 10, 1);
  d.AddObject("Holder", VXStr::Ref("h"), VXStr::Ref("h"), false);
  EXPECT_NE(VXHash::Compare(d.GetSaveGameHash(40), d.GetSaveGameHash(41)), 0);
}

TEST(SchemaHash, ReadFreezesTheDigestAndCompareGoesByWords) {
  Bytes digest(32, 0);
  digest[4] = 1;
  DataBufferIOHandler in = DataBufferIOHandler::ForReading(digest.data(), 32);
  VXHash read;
  read.Read(in);
  // Adding after a Read leaves the read digest as it was, so AsInt still reflects the read bytes.
  read.Add("more");
  EXPECT_TRUE(read.IsRead());
  EXPECT_EQ(read.AsInt(), 1);
  VXHash zero;
  EXPECT_EQ(zero.AsInt(), 0);
  // Compare returns 1 when the first hash is greater and -1 when it is less.
  EXPECT_EQ(VXHash::Compare(read, zero), 1);
  EXPECT_EQ(VXHash::Compare(zero, read), -1);
  const Bytes shortDigest = {7, 7};
  DataBufferIOHandler cut = DataBufferIOHandler::ForReading(shortDigest.data(), 2);
  VXHash partial;
  // Two bytes still yield a digest value, and the input is marked short.
  partial.Read(cut);
  EXPECT_EQ(partial.AsInt(), 14);
  EXPECT_TRUE(cut.WasShort());
}

TEST(MemStats, RecordsBytesPerTypeAndPropertyWithTotalsUpTheTree) {
  VXEngine engine(10, 10, 1);
  auto* nine = static_cast<Nine*>(engine.AddObject("Nine", VXStr::Ref("n"), VXStr::Ref("n"), false));
  auto* other = static_cast<Nine*>(engine.AddObject("Nine", VXStr::Ref("m"), VXStr::Ref("m"), false));
  nine->p[0] = 1;
  nine->p[8] = 2;
  other->p[8] = 3;
  VXMemStat root;
  // Both objects report into one tree under their type's name.
  nine->GetMemStats(root, 44);
  other->GetMemStats(root, 44);
  VXMemStat& type = root.Child(VXStr::Ref("Nine"));
  EXPECT_EQ(type.count, 2);
  // Two 2-byte bit fields make the type's own 4 bytes; its total adds three 8-byte values, p[0]
  // and p[8] of nine and p[8] of other, and the root total equals it.
  EXPECT_EQ(type.bytes, 4);
  EXPECT_EQ(type.total, 4 + 3 * 8);
  EXPECT_EQ(root.total, 28);
  // Property entries take 1-based names, so p[8] reports as "p9" with two 8-byte values and p[0]
  // as "p1" with one.
  EXPECT_EQ(type.Child(VXStr::Ref("p9")).count, 2);
  EXPECT_EQ(type.Child(VXStr::Ref("p9")).bytes, 16);
  EXPECT_EQ(type.Child(VXStr::Ref("p1")).bytes, 8);
}

}  // namespace
