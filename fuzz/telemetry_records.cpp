// Telemetry records from outside (a stored cache, a packet, the title
// configuration's text): every record read from the input must write again
// to exactly its data size and read back from that image to the same size;
// nothing may read outside the input or allocate what the input merely
// claims. The input is also loaded as config text into each record.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz/support/FuzzCheck.h"
#include "fuzz/support/FuzzGuard.h"
#include "fuzz/support/RecordImage.h"
#include "telemetry/TelemetryRecords.h"

namespace {

using namespace PlatformLib;
using JyFuzz::WriteWhole;

template <class R>
void RoundTrip(DataBuffer* input) {
  ReadBuffer reader(input);
  R record;
  if (!record.Read(reader)) return;
  PPtr<WriteBuffer> out = WriteWhole(record);
  record.SetSectionHash();
  R again;
  ReadBuffer second(out.Get());
  FUZZ_CHECK(again.Read(second));
  FUZZ_CHECK(WriteWhole(again)->GetLength() == out->GetLength());
}

template <class R>
void LoadText(ConfigFile& file) {
  for (ConfigPosition child = file.GetRoot().FirstChild(); child.IsValid(); child = child.NextSibling()) {
    R record;
    if (record.LoadFromConfig(child)) (void)WriteWhole(record);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  JyFuzz::guard([&] {
    PPtr<DataBuffer> input = DataBuffer::Copy(data, static_cast<std::int32_t>(size));
    if (input.IsNull()) input = new DataBuffer(0);
    RoundTrip<TelemetryClientSection>(input.Get());
    RoundTrip<TelemetryDataSectionBase>(input.Get());
    RoundTrip<TelemetryDataSectionClient>(input.Get());
    RoundTrip<TelemetryValueSection>(input.Get());
    RoundTrip<TelemetryUserStateSection>(input.Get());
    RoundTrip<TelemetryStateSection>(input.Get());
    {
      // The server form refers into the input, which outlives it here.
      ReadBuffer reader(input.Get());
      TelemetryDataSectionServer server;
      if (server.Read(reader)) (void)WriteWhole(server);
    }

    ConfigFile file;
    if (file.Parse(ReadBuffer(input.Get()))) {
      LoadText<TelemetryClientSection>(file);
      LoadText<TelemetryDataSectionClient>(file);
      LoadText<TelemetryUserStateSection>(file);
      LoadText<TelemetryStateSection>(file);
      Serializer serializer;
      serializer.LoadFromConfig(file.GetRoot());
    }
  });
  return 0;
}
