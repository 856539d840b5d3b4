// Outside table stored states into the running demo game: raw bytes, or the
// table's own record (with or without the script hash) with the input's
// edits. A refused record leaves the table exactly as it was (its own
// record reads the same before and after); an accepted one leaves a table
// that plays on and stores itself again. Each input starts from the same
// moment of the game, so that a finding reproduces alone.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platformlib/io/DataBuffer.h"
#include "rvn/runtime/TableSystemTypes.h"
#include "rvn/runtime/VXTable.h"
#include "tests/rvn/balls/DemoGameTable.h"
#include "vornix/DataBufferIOHandler.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Destroyed at exit, before the globals the host uses.
BallsTest::DemoGameRig& Game() {
  static BallsTest::DemoGameRig rig(
      (RegisterTableSystemTypes(), std::filesystem::temp_directory_path() / "fuzz_table_stored_state"));
  static const bool started = [] {
    if (!rig.Ok()) std::abort();
    rig.Frame();
    return true;
  }();
  (void)started;
  return rig;
}

Bytes Store(VXTable& table, bool withHash) {
  static const PlatformLib::PPtr<PlatformLib::DataBuffer> buffer(new PlatformLib::DataBuffer(1 << 20));
  DataBufferIOHandler out(buffer);
  if (!table.GetStoredState(out, withHash)) std::abort();
  return Bytes(buffer->GetData(), buffer->GetData() + out.GetPosition());
}

// The moment every input starts from, as the table's own record.
const Bytes& Start() {
  static const Bytes start = Store(*Game().table, false);
  return start;
}

void Restore(VXTable& table, const Bytes& record, bool withHash) {
  DataBufferIOHandler in =
      DataBufferIOHandler::ForReading(record.data(), static_cast<std::uint32_t>(record.size()));
  if (!table.SetStoredState(in, withHash)) std::abort();
}

}  // namespace

// The game is built once, before the inputs, so its lasting allocations are
// not taken for an input's leaks.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Start();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 65536) return 0;
  VXTable& table = *Game().table;
  const bool withHash = (data[0] & 1) != 0;
  Restore(table, Start(), false);
  const Bytes before = Store(table, withHash);
  Bytes record;
  if ((data[0] & 2) != 0) {
    // Edits of the table's own record: pairs of (offset, byte), then a cut
    // when the last byte is odd.
    record = before;
    for (std::size_t i = 1; i + 2 < size; i += 3) {
      const std::size_t at = (static_cast<std::size_t>(data[i]) << 8 | data[i + 1]) % record.size();
      record[at] = data[i + 2];
    }
    if ((data[size - 1] & 1) != 0) record.resize(record.size() - data[size - 1] % record.size());
  } else {
    record.assign(data + 1, data + size);
  }
  DataBufferIOHandler in =
      DataBufferIOHandler::ForReading(record.data(), static_cast<std::uint32_t>(record.size()));
  if (!table.SetStoredState(in, withHash)) {
    if (Store(table, withHash) != before) std::abort();
    return 0;
  }
  for (int frame = 0; frame < 3; ++frame) Game().Frame();
  Store(table, withHash);
  return 0;
}
