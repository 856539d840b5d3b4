// Binary records from outside: records with a field of every kind (numbers,
// texts, buffers, nested records, arrays, maps, queues, named values and
// named pairs) and every game-server message record, read from the input. A
// record that reads must write again to exactly its data size, and that image
// must read back to the same size; nothing may read outside the input or
// allocate what the input merely claims. The input is also loaded as config
// text into the same records and, by registered name, into any of them.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fuzz/support/FuzzCheck.h"
#include "fuzz/support/FuzzGuard.h"
#include "fuzz/support/RecordImage.h"
#include "online/records/GameServerRecords.h"
#include "platformlib/records/LoggerSection.h"
#include "tests/platformlib/records/TestRecords.h"

namespace {

using namespace PlatformLib;
using JyFuzz::WriteWhole;

// Read, write, read the image again and write that: both images have the
// same size and, unless the record holds maps (which may list their entries
// in another order after a rebuild), the same hash. A write buffer's capacity
// is kept only as far as the input could hold it, so the images may differ
// there; the contents must not.
template <class R, bool kOrdered = true>
void RoundTrip(DataBuffer* input) {
  ReadBuffer reader(input);
  R record;
  if (!record.Read(reader)) return;
  PPtr<WriteBuffer> out = WriteWhole(record);
  Hash hash;
  record.AddToHash(hash);
  ConfigFile text;
  record.SaveToConfig(text, "Fuzz");

  R again;
  ReadBuffer second(out.Get());
  FUZZ_CHECK(again.Read(second));
  PPtr<WriteBuffer> out2 = WriteWhole(again);
  FUZZ_CHECK(out2->GetLength() == out->GetLength());
  if constexpr (kOrdered) {
    Hash hash2;
    again.AddToHash(hash2);
    FUZZ_CHECK(hash.GetAsU32() == hash2.GetAsU32());
  }
}

// A record filled from text may hold a counted text longer than its form
// (which the write cuts), so its image may be shorter than its data size.
// After a load that succeeded, the image must read back and write again to
// the same bytes; the serializer keeps records whose load failed half-way
// (with a named value that has no row), which need only write.
void WriteLoaded(const Section& record, bool loaded = true) {
  const std::uint32_t dataSize = record.GetDataSize();
  PPtr<WriteBuffer> out(new WriteBuffer(static_cast<std::int32_t>(dataSize)));
  FUZZ_CHECK(record.Write(*out));
  FUZZ_CHECK(static_cast<std::uint32_t>(out->GetLength()) <= dataSize);
  if (!loaded) return;
  RCOReference<Section> again = record.GetDesc()->factory(Jy::PureString(), true, nullptr);
  ReadBuffer reader(out.Get());
  FUZZ_CHECK(again->Read(reader));
  PPtr<WriteBuffer> out2 = WriteWhole(*again);
  FUZZ_CHECK(out2->GetLength() == out->GetLength());
  FUZZ_CHECK(std::memcmp(out2->GetData(), out->GetData(), static_cast<std::size_t>(out->GetLength())) == 0);
}

// The input as config text, loaded into each record directly. Records with
// maps may list their entries in another order after a rebuild, so only the
// size is checked for them.
template <class R, bool kOrdered = true>
void LoadText(ConfigFile& file) {
  R record;
  for (ConfigPosition child = file.GetRoot().FirstChild(); child.IsValid(); child = child.NextSibling()) {
    if (!record.LoadFromConfig(child)) continue;
    if constexpr (kOrdered) {
      WriteLoaded(record);
    } else {
      PPtr<WriteBuffer> out = WriteWhole(record);
      (void)out;
    }
  }
}

template <class... R>
void RoundTripAll(DataBuffer* input) {
  (RoundTrip<R>(input), ...);
}

template <class... R>
void LoadTextAll(ConfigFile& file) {
  (LoadText<R>(file), ...);
}

template <class... R>
bool IsOneOf(const SectionDesc* desc) {
  return ((desc == &R::GetDescStatic()) || ...);
}

#define GAME_SERVER_RECORDS                                                                                 \
  ScoreboardFilterSection, ScoreboardListRequestSection, ScoreboardResultSection,                           \
      ScoreboardResultListSection, ScoreboardCreateRequestSection, ScoreboardCreateResponseSection,         \
      ScoreEntrySection, ScoreboardGetAllScoreResponseSection, MatchupGetUserInfoRequestSection,            \
      MatchupGetUserInfoResponseSection, MatchupStartRequestSection, MatchupOpponentSection,                \
      MatchupStartResponseSection, MatchupFinishRequestSection, MatchupDetailsSection,                      \
      MatchupFinishResponseSection, MatchupGetActiveScorePoolListRequestSection,                            \
      MatchupGetScorePoolListRequestSection, MatchupSeasonInfoRequestSection,                               \
      MatchupSeasonInfoResponseSection, ScorePoolSection, ScorePoolListSection, CreateNewsFeedEventSection, \
      NewsFeedEventSection, NewsFeedSection

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  JyFuzz::guard([&] {
    PPtr<DataBuffer> input = DataBuffer::Copy(data, static_cast<std::int32_t>(size));
    if (input.IsNull()) input = new DataBuffer(0);
    RoundTrip<RecordTest::EveryKindRecord>(input.Get());
    RoundTrip<RecordTest::CollectionRecord, false>(input.Get());
    RoundTrip<LoggerSection>(input.Get());
    RoundTripAll<GAME_SERVER_RECORDS>(input.Get());

    ConfigFile file;
    if (file.Parse(ReadBuffer(input.Get()))) {
      LoadText<RecordTest::CollectionRecord, false>(file);
      LoadText<LoggerSection>(file);
      LoadTextAll<GAME_SERVER_RECORDS>(file);
      // By registered name, as the title configuration is read.
      Serializer serializer;
      serializer.LoadFromConfig(file.GetRoot());
      for (std::int32_t i = 0; i < serializer.GetCount(); ++i) {
        if (IsOneOf<GAME_SERVER_RECORDS>(serializer.At(i)->GetDesc())) WriteLoaded(*serializer.At(i), false);
      }
    }
  });
  return 0;
}
