/*
 * Fills and reads the ScoreboardCache rows that leaderboard processes hand to whoever shows a
 * board. Rows come either from Create plus SetEntry, one index at a time, or from Read, which
 * rebuilds the whole list from a finished server query. Both paths pass names through SetName, so
 * every stored name is cut to kMaxNameBytes.
 */
#include "online/ScoreboardCache.h"

#include <algorithm>

#include "online/ScoreboardTransactions.h"
#include "online/UserNameString.h"

namespace PlatformLib {

void ScoreboardCache::Create(std::int32_t total, std::int32_t count) {
  mEntries.resize(0);
  mTotal = total;
  // Example: a count of 200 gives 128 rows and a count of -3 gives none. The total is kept as
  // given, even when it is smaller than the number of rows added.
  const std::int32_t rows = std::clamp(count, 0, kMaxEntries);
  for (std::int32_t i = 0; i < rows; ++i) mEntries.add(ScoreboardEntry());
}

bool ScoreboardCache::SetEntry(std::int32_t index, const OnlineID& onlineId, std::int32_t rank,
                               const Jy::PureString& name, std::int64_t score) {
  if (index < 0 || index >= mEntries.count) return false;
  ScoreboardEntry& entry = mEntries[index];
  entry.onlineId = onlineId;
  entry.rank = rank;
  entry.score = score;
  // A null name is passed on as no bytes with length 0.
  SetName(entry, name.isNull() ? nullptr : name.data, name.isNull() ? 0 : name.length);
  return true;
}

void ScoreboardCache::Clear() {
  mEntries.resize(0);
  mTotal = 0;
}

void ScoreboardCache::ReAssignRanks() {
  for (std::int32_t i = 0; i < mEntries.count; ++i) mEntries[i].rank = i + 1;
}

void ScoreboardCache::Read(const GSScoreboardQueryTransaction& query) { Read(query.GetEntries()); }

void ScoreboardCache::Read(const std::vector<std::unique_ptr<GSSBQueryEntry>>& rows) {
  mEntries.resize(0);
  const auto count = static_cast<std::int32_t>(rows.size());
  // Here the total is the number of rows taken, not the size of the whole board: 300 rows give a
  // total of 128 and 128 rows.
  mTotal = std::min(count, kMaxEntries);
  for (std::int32_t i = 0; i < mTotal; ++i) {
    const GSSBQueryEntry& source = *rows[static_cast<std::size_t>(i)];
    ScoreboardEntry row;
    row.onlineId = OnlineID(static_cast<std::int64_t>(source.userID));
    row.rank = static_cast<std::int32_t>(source.rank);
    row.score = static_cast<std::int64_t>(source.score);
    row.value = source.scoreGroup;
    SetName(row, source.name, source.nameLength);
    // Row data is copied only when the source has some; otherwise the row's data is left unset.
    if (source.dataLength > 0) row.data = DataBuffer::Copy(source.data, source.dataLength);
    row.extraData = source.GetExtraData();
    mEntries.add(row);
  }
}

void ScoreboardCache::SetName(ScoreboardEntry& entry, const char* bytes, std::int32_t length) {
  const tZaruvidUtf8UserNameString<ScoreboardEntry::kMaxNameBytes> name(bytes, length);
  entry.name.set(name.text, name.length);
}

const ScoreboardEntry* ScoreboardCache::GetEntry(std::int32_t index) const {
  if (index < 0 || index >= mEntries.count) return nullptr;
  return &mEntries[index];
}

}  // namespace PlatformLib
