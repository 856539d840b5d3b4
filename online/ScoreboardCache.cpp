#include "online/ScoreboardCache.h"

#include <algorithm>

namespace PlatformLib {

void ScoreboardCache::Create(std::int32_t total, std::int32_t count) {
  mEntries.resize(0);
  mTotal = total;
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
  std::int32_t length = name.isNull() ? 0 : name.length;
  if (length > ScoreboardEntry::kMaxNameBytes) {
    length = ScoreboardEntry::kMaxNameBytes;
    // Never half a character: step back over continuation bytes.
    while (length > 0 && (static_cast<unsigned char>(name.data[length]) & 0xC0) == 0x80) --length;
  }
  entry.name.set(length > 0 ? name.data : "", length);
  return true;
}

const ScoreboardEntry* ScoreboardCache::GetEntry(std::int32_t index) const {
  if (index < 0 || index >= mEntries.count) return nullptr;
  return &mEntries[index];
}

}  // namespace PlatformLib
