/*
 * Tests the binary records built by `GameServerEvent` and the telemetry queue that takes them. A
 * record is a 15-byte header whose byte 14 holds the value count. Each value after the header is a
 * one-byte tag followed by that value's bytes. `SentEvents` collects the records sent while it
 * exists, and the tests check their bytes and decoded values. The tests also cover per-type event
 * numbers, look-up by type name, float checking, buffers closing into packets, dropped oversized
 * records and whole records written from several threads.
 */
#include "telemetry/GameServerEvent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "telemetry/GameServerTelemetry.h"
#include "tests/telemetry/SentEvents.h"

namespace {

using namespace PlatformLib;
using TelemetryTest::Sent;
using TelemetryTest::SentEvents;

// The bytes after the record header, which are the parameter encodings alone. The record must be
// at least a header long.
std::vector<std::uint8_t> Tail(const Sent& sent) {
  return std::vector<std::uint8_t>(sent.bytes.begin() + kGSERecordHeaderSize, sent.bytes.end());
}

TEST(GameServerEvent, ARecordWithoutParametersIsItsHeader) {
  // 70,000 does not fit in 16 bits, so the header keeps only its low 16 bits.
  GameServerEventType type(70000, "TestHeader", "test");
  SentEvents sent;
  GameServerEvent event(type);
  // Without parameters the record is only its 15-byte header, and its count byte is 0.
  EXPECT_EQ(event.GetDataSize(), 15);
  ASSERT_EQ(sent.sent.size(), 1u);
  const Sent& s = sent.sent[0];
  ASSERT_EQ(s.bytes.size(), 15u);
  // The low 16 bits of 70,000.
  EXPECT_EQ(s.bytes[0] << 8 | s.bytes[1], 4464);
  // The first event of a type gets the number 0.
  EXPECT_EQ(s.record.number, 0u);
  EXPECT_EQ(s.bytes[14], 0);
  EXPECT_TRUE(s.decoded);
}

TEST(GameServerEvent, EachValueKindIsItsTagAndBytes) {
  GameServerEventType type(90200, "TestKinds", "test");
  const std::int64_t minusOne = -1;
  const std::int32_t small = 258;
  const float half = 0.5f;
  const float infinite = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const bool yes = true;
  const Jy::String ten("0123456789");
  const char literal[10] = "lit";
  const Jy::PureString none;
  struct Case {
    const char* what;
    GSEParam param;
    std::vector<std::uint8_t> bytes;
    const char* text;
  };
  // Tags as used here: 0 is an int64 in 8 big-endian bytes, 1 is a float in 4 bytes, 3 is a bool
  // in 1 byte, and 4 is text with a 2-byte big-endian length followed by its bytes. Infinity and
  // NaN are sent as 0.0f, and the 32-bit 258 is widened to 8 bytes.
  const Case cases[] = {
      {"-1", GSEParam(minusOne), {0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "-1"},
      {"an int widened", GSEParam(small), {0, 0, 0, 0, 0, 0, 0, 1, 2}, "258"},
      {"0.5", GSEParam(half), {1, 0x3F, 0, 0, 0}, "0.500000"},
      {"infinity", GSEParam(infinite), {1, 0, 0, 0, 0}, "inf"},
      {"NaN", GSEParam(nan), {1, 0, 0, 0, 0}, nullptr},
      {"true", GSEParam(yes), {3, 1}, "True"},
      {"ten bytes",
       GSEParam(ten),
       {4, 0, 10, '0', '1', '2', '3', '4', '5', '6', '7', '8', '9'},
       "0123456789"},
      {"a literal to its zero", GSEParam(literal), {4, 0, 3, 'l', 'i', 't'}, "lit"},
      {"no text", GSEParam(none), {4, 0, 0}, ""},
  };
  for (const Case& c : cases) {
    SentEvents sent;
    GameServerEvent event(type, c.param);
    ASSERT_EQ(sent.sent.size(), 1u) << c.what;
    EXPECT_EQ(Tail(sent.sent[0]), c.bytes) << c.what;
    // `GetSize` is the whole encoding including the tag, for example 9 bytes for an integer.
    EXPECT_EQ(c.param.GetSize(), static_cast<std::int32_t>(c.bytes.size())) << c.what;
    EXPECT_EQ(c.param.GetEventParamNum(), 1) << c.what;
    EXPECT_EQ(sent.sent[0].bytes[14], 1) << c.what;
    // NaN has no expected text and is skipped.
    if (c.text != nullptr) {
      GSEText text;
      c.param.ToString(text);
      EXPECT_EQ(std::string(text.data, static_cast<std::size_t>(text.length)), c.text) << c.what;
    }
  }
}

TEST(GameServerEvent, AbsentParametersLeaveNoGap) {
  GameServerEventType type(90201, "TestGaps", "test");
  const std::int64_t one = 1;
  const std::int64_t three = 3;
  SentEvents sent;
  // The empty `GSEParam()` adds nothing to the record. The record is 15 bytes plus two 9-byte
  // integers, and the count byte is 2.
  GameServerEvent event(type, GSEParam(one), GSEParam(), GSEParam(three));
  EXPECT_EQ(event.GetParamCount(), 2);
  ASSERT_EQ(sent.sent.size(), 1u);
  EXPECT_EQ(sent.sent[0].bytes.size(), 15u + 18u);
  EXPECT_EQ(sent.sent[0].Int(0), 1);
  EXPECT_EQ(sent.sent[0].Int(1), 3);

  // The array form keeps its order; an absent element is left out too.
  GameServerEvent::ParamArray params;
  params.add(GSEParam(three));
  params.add(GSEParam());
  params.add(GSEParam(one));
  // The array form drops the empty element in the same way and keeps the other two in the order
  // they were added.
  GameServerEvent fromArray(type, params);
  ASSERT_EQ(sent.sent.size(), 2u);
  EXPECT_EQ(sent.sent[1].Count(), 2u);
  EXPECT_EQ(sent.sent[1].Int(0), 3);
  EXPECT_EQ(sent.sent[1].Int(1), 1);
}

TEST(GameServerEvent, StatesAndParametersAddTheirEventForms) {
  GameServerEventType type(90202, "TestForms", "test");
  GameServerIntState plain("TestFormState", 90203, "account", GameServerStateBase::kNoIndex, 0, 999999, 4);
  GameServerIntState element("TestFormState", 90203, "account", 6, 0, 999999, 4);
  GameServerIntParameter parameter("TestFormParam", 90204, GameServerParameterBase::kNoIndex, 8);
  GameServerStateBase* a = &plain;
  GameServerStateBase* b = &element;
  GameServerParameterBase* c = &parameter;
  SentEvents sent;
  GameServerEvent event(type, GSEParam(a), GSEParam(b), GSEParam(c));
  ASSERT_EQ(sent.sent.size(), 1u);
  ASSERT_TRUE(sent.sent[0].decoded);
  // The plain state adds three values and the indexed state adds four. The parameter adds three,
  // so the count byte is 10.
  EXPECT_EQ(sent.sent[0].bytes[14], 3 + 4 + 3);
  std::vector<std::int64_t> ints;
  for (const TelemetryTest::Value& v : sent.sent[0].record.values) ints.push_back(v.integer);
  // Plain state: its ID, then 4 twice. Indexed state: its ID, its index 6, then 4 twice.
  // Parameter: its ID, then 8 twice.
  EXPECT_EQ(ints, (std::vector<std::int64_t>{90203, 4, 4, 90203, 6, 4, 4, 90204, 8, 8}));
  EXPECT_EQ(GSEParam(a).GetType(), kGSETypeInt);
}

TEST(GameServerEvent, EachTypeCountsItsOwnEvents) {
  GameServerEventType first(90210, "TestCountA", "test");
  GameServerEventType second(90211, "TestCountB", "test");
  SentEvents sent;
  // Each temporary is sent as it is constructed. Numbers are counted per type, so the order first,
  // second, first, first gives 0, 0, 1, 2.
  GameServerEvent{first};
  GameServerEvent{second};
  GameServerEvent{first};
  GameServerEvent{first};
  std::vector<std::uint32_t> numbers;
  for (const Sent& s : sent.sent) numbers.push_back(s.record.number);
  EXPECT_EQ(numbers, (std::vector<std::uint32_t>{0, 0, 1, 2}));
  EXPECT_EQ(GameServerTelemetry::GetEventCounter(90210), 3u);
  EXPECT_EQ(GameServerTelemetry::GetEventCounter(90211), 1u);
}

TEST(GameServerEvent, EventsRaisedByNameNeedARegisteredType) {
  GameServerEventType type(90220, "TestByName", "test");
  const std::int64_t value = 12;
  SentEvents sent;
  GameServerTelemetry::CreateEvent("TestByName", GSEParam(value));
  // An unregistered name sends nothing and does not fail; only the registered name produced a
  // record.
  GameServerTelemetry::CreateEvent("TestNoSuchType", GSEParam(value));
  ASSERT_EQ(sent.sent.size(), 1u);
  EXPECT_EQ(sent.sent[0].Int(0), 12);
  EXPECT_EQ(GameServerTelemetry::GetEventCounter(90220), 1u);
  EXPECT_EQ(GameServerTelemetry::GetEventTypeByName("TestNoSuchType"), nullptr);
}

TEST(GameServerEvent, ValidateFloatLetsOnlyFiniteNumbersThrough) {
  const float cases[][2] = {
      {1.25f, 1.25f},
      {-0.0f, -0.0f},
      {std::numeric_limits<float>::max(), std::numeric_limits<float>::max()},
      {std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::denorm_min()},
      {std::numeric_limits<float>::infinity(), 0.0f},
      {-std::numeric_limits<float>::infinity(), 0.0f},
      {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
  // Finite values, including -0, the largest float and the smallest denormal, come back unchanged.
  // Both infinities and NaN become 0.
  for (const auto& c : cases) EXPECT_EQ(ValidateFloat(c[0]), c[1]) << c[0];
}

// Full buffers become packets; a record no buffer holds is dropped.
TEST(GameServerEvent, FullBuffersCloseIntoPacketsAndOversizedRecordsAreDropped) {
  GameServerEventType type(90230, "TestFill", "test");
  const std::string big(4000, 'b');
  const Jy::PureString text(big.c_str(), static_cast<std::int32_t>(big.size()));
  std::int32_t queued = 0;
  std::uint32_t nextEvent = 0;
  {
    // The queue count is read under the telemetry lock so it matches the state the later checks
    // compare against.
    ScopeLock guard(GameServerTelemetry::GetLock());
    queued = GameServerTelemetry::GetStateRecord().GetSendQueue()->GetCount();
  }
  // Three 4,018-byte records need two buffers of 10,240 bytes.
  for (int i = 0; i < 3; ++i) GameServerEvent(type, GSEParam(text));
  {
    ScopeLock guard(GameServerTelemetry::GetLock());
    const TelemetryStateSection& state = GameServerTelemetry::GetStateRecord();
    // Each record is 15 + 3 + 4,000 = 4,018 bytes. Two fit in one 10,240-byte buffer (8,036
    // bytes), but a third would need 12,054. So the first buffer closes into a packet and the
    // third record starts a new buffer.
    EXPECT_GE(state.GetSendQueue()->GetCount(), queued + 1);
    // Every packet's buffer and the open one are blocks the ring buffer holds.
    EXPECT_GE(
        GameServerTelemetry::GetHeldBytes(),
        static_cast<std::uint64_t>(state.GetSendQueue()->GetCount() + 1) * GameServerTelemetry::kPacketSize);
    const TelemetryDataSectionClient* last = nullptr;
    // `ForEachNoLock` is called while `guard` holds the lock; `last` ends as the last packet
    // visited.
    state.GetSendQueue()->ForEachNoLock(
        [&last](const TelemetryDataSectionClient& packet) { last = &packet; });
    ASSERT_NE(last, nullptr);
    EXPECT_GE(*last->GetEventNum(), 1);
    ASSERT_FALSE(last->GetData()->IsNull());
    // The packet's data is the closed buffer's records, back to back.
    const DataBuffer& data = **last->GetData();
    std::size_t at = 0;
    std::int32_t records = 0;
    // Decodes the packet's data record by record, moving on by the byte count each decode reports.
    // The count must come out equal to the packet's event count.
    while (at < static_cast<std::size_t>(data.GetLength())) {
      TelemetryTest::Record record;
      std::size_t used = 0;
      ASSERT_TRUE(TelemetryTest::Decode(data.GetData() + at, data.GetLength() - at, record, &used));
      at += used;
      ++records;
    }
    EXPECT_EQ(records, *last->GetEventNum());
    std::uint32_t hash = *last->GetHash();
    // Recomputing the hash on a copy must give the stored hash, so the stored hash matches the
    // packet's current contents.
    TelemetryDataSectionClient copy = *last;
    copy.SetSectionHash();
    EXPECT_EQ(*copy.GetHash(), hash);
    EXPECT_GE(*state.GetEventNum(), 1) << "the third record went into the fresh buffer";
    // Saved so the check below can show that the dropped record took no event ID.
    nextEvent = *state.GetNextEventID();
  }

  // Text of a whole packet's size plus header and tag cannot fit in any buffer. The record is
  // neither sent nor queued, and the type's counter stays at 3.
  const std::string huge(GameServerTelemetry::kPacketSize, 'h');
  const Jy::PureString hugeText(huge.c_str(), static_cast<std::int32_t>(huge.size()));
  SentEvents sent;
  GameServerEvent(type, GSEParam(hugeText));
  EXPECT_TRUE(sent.sent.empty());
  ScopeLock guard(GameServerTelemetry::GetLock());
  EXPECT_EQ(*GameServerTelemetry::GetStateRecord().GetNextEventID(), nextEvent);
  EXPECT_EQ(GameServerTelemetry::GetEventCounter(90230), 3u);
}

// Records from several threads never interleave.
TEST(GameServerEvent, ThreadsWriteWholeRecords) {
  GameServerEventType type(90240, "TestThreads", "test");
  SentEvents sent;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // Each thread sends 200 events. Each carries the value t*1000+i and a text of i%40 copies of
    // its own letter, so every record shows which thread made it and whether it arrived whole.
    threads.emplace_back([&type, t] {
      for (int i = 0; i < 200; ++i) {
        const std::int64_t value = t * 1000 + i;
        const std::string text(static_cast<std::size_t>(i % 40), static_cast<char>('a' + t));
        GameServerEvent(type, GSEParam(value),
                        GSEParam(Jy::PureString(text.c_str(), static_cast<std::int32_t>(text.size()))));
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  ASSERT_EQ(sent.sent.size(), 800u);
  std::vector<bool> numbers(800, false);
  for (const Sent& s : sent.sent) {
    ASSERT_TRUE(s.decoded);
    const std::int64_t value = s.Int(0);
    const int t = static_cast<int>(value / 1000);
    // The text is rebuilt from the decoded value alone. A record mixed with another thread's bytes
    // would not match.
    EXPECT_EQ(s.Str(1), std::string(static_cast<std::size_t>(value % 1000 % 40), static_cast<char>('a' + t)));
    ASSERT_LT(s.record.number, 800u);
    // The 800 numbers must be exactly 0..799, each seen once, so numbering from all threads had no
    // gaps and no repeats.
    numbers[s.record.number] = true;
  }
  for (bool seen : numbers) EXPECT_TRUE(seen);
}

}  // namespace
