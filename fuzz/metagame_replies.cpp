// Replies of the football meta-game: the four lists, read only as far as
// whole rows go. A broken reply leaves the list as it was; a good one keeps
// at most the rows it announced, team and country scores sorted.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/support/FuzzGuard.h"
#include "online/FootballMetaGameProcesses.h"
#include "online/MetaGameProtocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 4096) return 0;
  JyFuzz::guard([&] {
    const auto kind = static_cast<std::uint8_t>(MetaGame::kTeamScores + data[0] % 4);
    Jy::DynamicArray<sFootballMetaLBEntry> rows;
    sFootballMetaLBEntry marker;
    marker.score = -7;
    rows.add(marker);
    const auto n = static_cast<std::int32_t>(size - 1);
    const bool read = cGetFootballScoresBaseProcess::ReadReply(kind, data + 1, n, rows);
    if (!read && (rows.count != 1 || rows[0].score != -7)) std::abort();
    const bool seasons = kind == MetaGame::kTeamSeasons || kind == MetaGame::kCountrySeasons;
    if (read && rows.count > (seasons ? 65535 : 255) && !(rows.count == 1 && rows[0].score == -7))
      std::abort();
    if (read && !seasons) {
      for (std::int32_t i = 1; i < rows.count; ++i) {
        if (rows[i - 1].score < rows[i].score) std::abort();
      }
    }
  });
  return 0;
}
