// Binary records from outside: a record with a field of every kind read from
// the input. A record that reads must write again to exactly its data size,
// and that image must read back to the same bytes; nothing may read outside
// the input or allocate what the input merely claims.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fuzz/support/FuzzGuard.h"
#include "tests/platformlib/records/TestRecords.h"

#define FUZZ_CHECK(condition) ((condition) ? void() : failCheck(__LINE__))

namespace {

using namespace PlatformLib;

void failCheck(int line) {
  std::fprintf(stderr, "section fuzz: check at line %d failed\n", line);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  JyFuzz::guard([&] {
    PPtr<DataBuffer> input = DataBuffer::Copy(data, static_cast<std::int32_t>(size));
    if (input.IsNull()) input = new DataBuffer(0);
    ReadBuffer reader(input.Get());
    RecordTest::EveryKindRecord record;
    if (!record.Read(reader)) return;
    const std::uint32_t dataSize = record.GetDataSize();
    PPtr<WriteBuffer> out(new WriteBuffer(static_cast<std::int32_t>(dataSize)));
    FUZZ_CHECK(record.Write(*out));
    FUZZ_CHECK(static_cast<std::uint32_t>(out->GetLength()) == dataSize);
    Hash hash;
    record.AddToHash(hash);
    ConfigFile text;
    record.SaveToConfig(text, "Fuzz");

    RecordTest::EveryKindRecord again;
    ReadBuffer second(out.Get());
    FUZZ_CHECK(again.Read(second));
    PPtr<WriteBuffer> out2(new WriteBuffer(static_cast<std::int32_t>(again.GetDataSize())));
    FUZZ_CHECK(again.Write(*out2));
    FUZZ_CHECK(out2->GetLength() == out->GetLength());
    // A write buffer's capacity is kept only as far as the input could hold
    // it, so the images may differ there; the contents must not.
    Hash hash2;
    again.AddToHash(hash2);
    FUZZ_CHECK(hash.GetAsU32() == hash2.GetAsU32());
  });
  return 0;
}
