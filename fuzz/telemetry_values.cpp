// Stored telemetry values from outside (a user's saved states and parameters
// in the cache file): every state kind, every collection and the parameters
// read an arbitrary blob. A read either succeeds or fails without the fatal
// stop, never reads past the blob, and what a value then writes is exactly
// the size it announces, in its stored and its event form; a collection
// that read must read its own image back to the same elements.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/support/FuzzGuard.h"
#include "telemetry/GameServerParameter.h"
#include "telemetry/TelemetryStates.h"

namespace {

using namespace PlatformLib;

void CheckWrites(const GameServerStateBase& state) {
  WriteBuffer stored(0);
  state.Write(stored);
  if (stored.GetWritePosition() != state.GetDataSize()) std::abort();
  if (!state.IsCollection()) {
    WriteBuffer event(0);
    state.EventWrite(event);
    if (event.GetWritePosition() != state.GetEventDataSize()) std::abort();
  }
}

template <class S>
void ReadState(S& state, const std::vector<std::uint8_t>& blob, std::int32_t version) {
  std::vector<std::uint8_t> copy = blob;
  ReadBuffer reader =
      ReadBuffer::Attach(copy.empty() ? nullptr : copy.data(), static_cast<std::int32_t>(copy.size()));
  const bool read = state.Read(reader, version);
  if (reader.GetPosition() > static_cast<std::int32_t>(copy.size())) std::abort();
  CheckWrites(state);
  if (!read || !state.IsCollection()) return;
  // The image reads back whole.
  WriteBuffer image(0);
  state.Write(image);
  ReadBuffer again = ReadBuffer::Attach(image.GetData(), image.GetLength());
  if (!state.Read(again, version) || again.GetPosition() != image.GetLength()) std::abort();
}

template <class P>
void ReadParameter(P& parameter, const std::vector<std::uint8_t>& blob, std::int32_t version) {
  std::vector<std::uint8_t> copy = blob;
  ReadBuffer reader =
      ReadBuffer::Attach(copy.empty() ? nullptr : copy.data(), static_cast<std::int32_t>(copy.size()));
  parameter.Read(reader, version);
  if (reader.GetPosition() > static_cast<std::int32_t>(copy.size())) std::abort();
  WriteBuffer stored(0);
  parameter.Write(stored);
  if (stored.GetWritePosition() != parameter.GetDataSize()) std::abort();
  WriteBuffer event(0);
  parameter.EventWrite(event);
  if (event.GetWritePosition() != parameter.GetEventDataSize()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > (1u << 18)) return 0;
  const std::int32_t version = data[0] % 14;
  const std::vector<std::uint8_t> blob(data + 1, data + size);
  JyFuzz::mustNotStop([&] {
    // Elements only: none of these registers with the service.
    GameServerBoolState flag("FuzzBool", 1, "account", 0, 0, 0, false);
    GameServerIntState integer("FuzzInt", 2, "account", 0, 0, 0, 0);
    GameServerFloatState number("FuzzFloat", 3, "account", 0, 0, 0, 0.0f);
    GameServerStrState text("FuzzText", 4, "account", 0, 0, 0, "");
    GameServerEnumState<TableState> table("FuzzEnum", 5, "account", 0, 0, 0, TableStateUnknown);
    ReadState(flag, blob, version);
    ReadState(integer, blob, version);
    ReadState(number, blob, version);
    ReadState(text, blob, version);
    ReadState(table, blob, version);

    GameServerStateCollection<GameServerBoolState> flags("FuzzBools", 6, "account", 1, 0, 0);
    GameServerStateCollection<GameServerIntState> integers("FuzzInts", 7, "account", 1, 0, 0);
    GameServerStateCollection<GameServerStrState> texts("FuzzTexts", 8, "account", 1, 0, 0);
    GameServerEnumCollectionState<TableState> tables("FuzzTables", 9, "account", 1, 0, 0);
    ReadState(flags, blob, version);
    ReadState(integers, blob, version);
    ReadState(texts, blob, version);
    ReadState(tables, blob, version);

    GameServerBoolParameter on("FuzzOn", 10, 1, false);
    GameServerIntParameter count("FuzzCount", 11, 1, 0);
    GameServerFloatParameter factor("FuzzFactor", 12, 1, 1.0f);
    GameServerStrParameter words("FuzzWords", 13, 1, Jy::String(""));
    ReadParameter(on, blob, version);
    ReadParameter(count, blob, version);
    ReadParameter(factor, blob, version);
    ReadParameter(words, blob, version);
  });
  return 0;
}
