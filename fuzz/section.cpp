// Binary records from outside: records with a field of every kind (numbers,
// texts, buffers, nested records, arrays, maps, queues, named values and
// named pairs) read from the input. A record that reads must write again to
// exactly its data size, and that image must read back to the same size;
// nothing may read outside the input or allocate what the input merely
// claims. The input is also loaded as config text into the same records.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fuzz/support/FuzzGuard.h"
#include "fuzz/support/RecordImage.h"
#include "online/records/GameServerRecords.h"
#include "platformlib/records/LoggerSection.h"
#include "tests/platformlib/records/TestRecords.h"

#define FUZZ_CHECK(condition) ((condition) ? void() : failCheck(__LINE__))

namespace {

using namespace PlatformLib;
using JyFuzz::WriteWhole;

void failCheck(int line) {
  std::fprintf(stderr, "section fuzz: check at line %d failed\n", line);
  std::abort();
}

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

// The input as config text, loaded into each record through the registry's
// type names and directly.
template <class R>
void LoadText(ConfigFile& file) {
  R record;
  for (ConfigPosition child = file.GetRoot().FirstChild(); child.IsValid(); child = child.NextSibling()) {
    if (record.LoadFromConfig(child)) {
      PPtr<WriteBuffer> out = WriteWhole(record);
      (void)out;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  JyFuzz::guard([&] {
    PPtr<DataBuffer> input = DataBuffer::Copy(data, static_cast<std::int32_t>(size));
    if (input.IsNull()) input = new DataBuffer(0);
    RoundTrip<RecordTest::EveryKindRecord>(input.Get());
    RoundTrip<RecordTest::CollectionRecord, false>(input.Get());
    RoundTrip<LoggerSection>(input.Get());
    RoundTrip<ScoreboardListRequestSection>(input.Get());
    RoundTrip<ScoreboardResultListSection>(input.Get());

    ConfigFile file;
    if (file.Parse(ReadBuffer(input.Get()))) {
      LoadText<RecordTest::CollectionRecord>(file);
      LoadText<LoggerSection>(file);
      LoadText<ScoreboardListRequestSection>(file);
      Serializer serializer;
      serializer.LoadFromConfig(file.GetRoot());
    }
  });
  return 0;
}
