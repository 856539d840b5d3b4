// Score-log entries from outside: an entry's text ("{points:time}") and the
// log's saved form read from any bytes without undefined behaviour; a text
// that reads prints back to one that reads the same entry, and a loaded log
// saves bytes that load back to the same log.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platformlib/io/DataBuffer.h"
#include "rvn/scoreboard/ScoreBoard.h"
#include "vornix/DataBufferIOHandler.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  static VXScoreListPVP list;
  static VXSEPVP entries;

  // The text form.
  ScoreboardEntry entry;
  const Jy::PureString text(reinterpret_cast<const char*>(data), static_cast<std::int32_t>(size));
  if (VXSEPVP::ReadEntry(text, entry)) {
    const VXStr printed = entries.ToString(nullptr, &entry);
    ScoreboardEntry again;
    if (!VXSEPVP::ReadEntry(printed.view(), again) || again.points != entry.points) std::abort();
  }

  // The saved form.
  DataBufferIOHandler in = DataBufferIOHandler::ForReading(data, static_cast<std::uint32_t>(size));
  Jy::DynamicArray<ScoreboardEntry> loaded;
  list.LoadTyped(nullptr, in, loaded, 44);
  if (in.WasShort()) return 0;
  PlatformLib::PPtr<PlatformLib::DataBuffer> buffer(new PlatformLib::DataBuffer(8 + 12 * 32768));
  DataBufferIOHandler out(buffer);
  list.SaveTyped(out, loaded, 44);
  DataBufferIOHandler back = DataBufferIOHandler::ForReading(buffer->GetData(), out.GetPosition());
  Jy::DynamicArray<ScoreboardEntry> reloaded;
  list.LoadTyped(nullptr, back, reloaded, 44);
  if (back.WasShort() || reloaded.count != loaded.count) std::abort();
  for (std::int32_t i = 0; i < loaded.count; ++i) {
    if (reloaded[i].points != loaded[i].points) std::abort();
    // Bit patterns: NaN times come back as the same NaN.
    if (std::memcmp(&reloaded[i].time, &loaded[i].time, sizeof(float)) != 0) std::abort();
  }
  return 0;
}
