// Configuration texts and saved records from outside into every parameter
// type: any text gives some value, a saved record is either read or refused,
// and what a parameter writes is exactly the size it announces.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz/support/FuzzGuard.h"
#include "telemetry/GameServerParameter.h"

namespace {

// Holds the first four input bytes of the current run; FuzzSeed hands this value to the parameters
// as their seed source, so any seeded value follows the input.
std::uint32_t gSeed = 0;
std::uint32_t FuzzSeed() { return gSeed; }

// Runs one parameter through text, record, write and event write. The record is read from a heap
// copy of exactly recordSize bytes (one byte when empty), so a read past the record falls outside
// the allocation. The written sizes must then equal what the parameter announces.
template <class P>
void Exercise(P& parameter, const Jy::PureString& text, const std::uint8_t* record, std::int32_t recordSize,
              std::int32_t version) {
  parameter.InitializeCache(text, 1);
  parameter.UpdateCache(text, 2);
  std::uint8_t* copy = new std::uint8_t[recordSize > 0 ? recordSize : 1];
  if (recordSize > 0) std::memcpy(copy, record, static_cast<std::size_t>(recordSize));
  PlatformLib::ReadBuffer reader = PlatformLib::ReadBuffer::Attach(copy, recordSize);
  parameter.Read(reader, version);
  // A reader position beyond recordSize means the parameter read past the record it was given.
  if (reader.GetPosition() > recordSize) std::abort();
  delete[] copy;
  // The buffer starts at size zero, so the write position afterwards is the number of bytes Write
  // produced.
  PlatformLib::WriteBuffer saved(0);
  parameter.Write(saved);
  if (saved.GetWritePosition() != parameter.GetDataSize()) std::abort();
  PlatformLib::WriteBuffer event(0);
  parameter.EventWrite(event);
  if (event.GetWritePosition() != parameter.GetEventDataSize()) std::abort();
  parameter.ToString();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 5 || size > 1 << 16) return 0;
  // The function-local static installs the seed source on the first call only.
  static const auto previous = PlatformLib::GameServerParameterBase::SetSeedSource(&FuzzSeed);
  (void)previous;
  // size is at least 5 here, so these four bytes always exist.
  std::memcpy(&gSeed, data, 4);
  // data[4] % 5 is 0 to 4, so version runs from 8 to 12; for example, a byte of 13 gives 8 + 3 =
  // 11.
  const std::int32_t version = 8 + data[4] % 5;
  const char* rest = reinterpret_cast<const char*>(data + 5);
  const std::size_t restSize = size - 5;
  // The first 0 byte splits the configuration text from the saved record.
  const void* split = std::memchr(rest, 0, restSize);
  const std::size_t textLength =
      split != nullptr ? static_cast<std::size_t>(static_cast<const char*>(split) - rest) : restSize;
  const Jy::PureString text(rest, static_cast<std::int32_t>(textLength));
  // The record starts just past the 0 byte. For rest "ab\0xyz" (restSize 6), textLength is 2, the
  // record starts at rest + 3, and recordSize is 6 - 2 - 1 = 3. Without a 0 byte, the record
  // points at the input's end with size 0.
  const std::uint8_t* record = data + 5 + (split != nullptr ? textLength + 1 : restSize);
  const std::int32_t recordSize = static_cast<std::int32_t>(split != nullptr ? restSize - textLength - 1 : 0);
  // The parameters are built inside the guard, so a fatal stop while building or exercising them
  // returns cleanly.
  JyFuzz::guard([&] {
    PlatformLib::GameServerIntParameter integer("FuzzInt", 1, PlatformLib::GameServerParameterBase::kNoIndex,
                                                5);
    // Only the float parameter is given an index other than kNoIndex.
    PlatformLib::GameServerFloatParameter number("FuzzFloat", 2, 3, 0.5f);
    PlatformLib::GameServerStrParameter words("FuzzText", 3, PlatformLib::GameServerParameterBase::kNoIndex,
                                              Jy::String("x"));
    PlatformLib::GameServerBoolParameter flag("FuzzBool", 4, PlatformLib::GameServerParameterBase::kNoIndex,
                                              true);
    Exercise(integer, text, record, recordSize, version);
    Exercise(number, text, record, recordSize, version);
    Exercise(words, text, record, recordSize, version);
    Exercise(flag, text, record, recordSize, version);
  });
  return 0;
}
