#include "content/ProfileTables.h"

#include "content/TableInfo.h"
#include "jy/core/Utf8Util.h"

namespace {

bool isHighSurrogate(std::uint16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

// The nodes a stored version holds.
std::int32_t storedNodes(std::int16_t version) {
  return version == 3 ? UserProfileTablesSection::kNodeCount : UserProfileTablesSection::kNodeCount / 2;
}

// Highest first; an entry keeps its place among equal scores.
void sortEntries(sTableNodeBase::LocalHighScore* entries, std::int32_t count) {
  for (std::int32_t i = 1; i < count; ++i) {
    const sTableNodeBase::LocalHighScore moving = entries[i];
    std::int32_t j = i;
    for (; j > 0 && entries[j - 1].score < moving.score; --j) entries[j] = entries[j - 1];
    entries[j] = moving;
  }
}

}  // namespace

void sTableNodeBase::AddLocalHighScore(const Jy::PureUcs2& name, std::int64_t score) {
  LocalHighScore* slot = nullptr;
  if (entryCount < kMaxLocalHighScores) {
    slot = &entries[entryCount++];
  } else {
    LocalHighScore& lowest = entries[kMaxLocalHighScores - 1];
    if (lowest.score >= score) return;
    slot = &lowest;
  }
  *slot = LocalHighScore();
  std::int32_t kept = name.length < kNameLength ? name.length : kNameLength;
  // Never half of a pair: a high surrogate the cut separates goes with it.
  if (kept > 0 && kept < name.length && isHighSurrogate(name.data[kept - 1])) --kept;
  for (std::int32_t i = 0; i < kept; ++i) slot->name[i] = name.data[i];
  slot->length = kept;
  slot->score = score;
  sortEntries(entries, entryCount);
}

void sTableNodeBase::SetDefaultLocalHighscores(std::int32_t contextId) {
  if (entryCount > 0) return;
  flags |= kChangedMark;
  for (const TableInfo& record : tableInfo) {
    if (record.contextId != contextId) continue;
    for (std::int32_t i = 0; i < record.defaultHighScoreCount && entryCount < kMaxLocalHighScores; ++i) {
      const TableInfo::DefaultHighScore& given = record.defaultHighScores[i];
      LocalHighScore& entry = entries[entryCount++];
      entry = LocalHighScore();
      const char* p = given.initials;
      const char* end = given.initials + given.length;
      while (p < end && entry.length < kNameLength) {
        const std::uint32_t c = Jy::Utf8Util::getAndAdvance(p, end);
        // Characters outside the basic plane do not fit one unit: dropped.
        if (c == Jy::Utf8Util::kInvalid || c > 0xFFFF) continue;
        entry.name[entry.length++] = static_cast<std::uint16_t>(c);
      }
      entry.score = given.score;
    }
    return;
  }
}

void sTableNodeBase::ResetToDefault() {
  bestScore = 0;
  flags = 0;
  baseIndex = -1;
  weight = 1;
  blob.removeAll();
  entryCount = 0;
}

std::int32_t UserProfileTablesSection::GetDataSize() const {
  std::int32_t size = 2;
  for (const sTableNodeBase& node : mNodes) size += 16 + node.blob.count + 14 * node.entryCount;
  return size;
}

bool UserProfileTablesSection::IsChanged() const {
  for (const sTableNodeBase& node : mNodes) {
    if ((node.flags & sTableNodeBase::kChangedMark) != 0) return true;
  }
  return false;
}

void UserProfileTablesSection::ResetToDefault() {
  for (sTableNodeBase& node : mNodes) node.ResetToDefault();
}

sTableNodeBase* UserProfileTablesSection::GetNode(std::int32_t contextId) {
  sTableNodeBase* node = GetNodeAlt(contextId);
  if (node == nullptr || node->baseIndex < 0) return node;
  sTableNodeBase* base = GetNodeAlt(node->baseIndex);
  return base != nullptr ? base : node;
}

sTableNodeBase* UserProfileTablesSection::GetNodeAlt(std::int32_t contextId) {
  if (contextId < 0 || contextId >= kNodeCount) return nullptr;
  mNodes[contextId].flags |= sTableNodeBase::kChangedMark;
  return &mNodes[contextId];
}

void UserProfileTablesSection::SetDefaultLocalHighscores() {
  for (std::int32_t i = 0; i < kNodeCount; ++i) mNodes[i].SetDefaultLocalHighscores(i);
}

bool UserProfileTablesSection::LoadData(std::int16_t version, DataBufferIOHandler& data) {
  if (version < 1 || version > 3) return false;
  const std::int32_t nodes = storedNodes(version);
  for (std::int32_t i = 0; i < nodes; ++i) {
    sTableNodeBase& node = mNodes[i];
    node.bestScore = data.se_read<std::int64_t>();
    node.flags = data.se_read<std::uint16_t>();
    if (version >= 2) node.weight = data.ReadByte();
    const auto length = data.se_read<std::uint32_t>();
    // The blob is what the section still holds of it, never more.
    const std::uint32_t kept = length < data.GetRemaining() ? length : data.GetRemaining();
    if (kept > 0) {
      node.blob.removeAll();
      node.blob.resize(static_cast<std::int32_t>(kept));
      data.ReadRaw(node.blob.items, kept);
    }
    const std::int32_t count = data.ReadByte();
    node.entryCount = 0;
    for (std::int32_t e = 0; e < count; ++e) {
      sTableNodeBase::LocalHighScore entry;
      entry.score = data.se_read<std::int64_t>();
      for (std::uint16_t& unit : entry.name) unit = data.se_read<std::uint16_t>();
      while (entry.length < sTableNodeBase::kNameLength && entry.name[entry.length] != 0) ++entry.length;
      // A list longer than ten keeps its first ten.
      if (node.entryCount < sTableNodeBase::kMaxLocalHighScores) node.entries[node.entryCount++] = entry;
    }
  }
  SetDefaultLocalHighscores();
  return true;
}

void UserProfileTablesSection::SaveData(ProfileWriter& writer) const {
  for (const sTableNodeBase& node : mNodes) {
    writer.WriteS64(node.bestScore);
    writer.WriteS16(static_cast<std::int16_t>(node.flags & 0xFFFF));
    writer.WriteU8(node.weight);
    writer.WriteU32(static_cast<std::uint32_t>(node.blob.count));
    for (std::uint8_t byte : node.blob) writer.WriteU8(byte);
    writer.WriteU8(static_cast<std::uint8_t>(node.entryCount));
    for (std::int32_t e = 0; e < node.entryCount; ++e) {
      writer.WriteS64(node.entries[e].score);
      for (std::uint16_t unit : node.entries[e].name) writer.WriteS16(static_cast<std::int16_t>(unit));
    }
  }
}

void UserProfileTablesSection::MarkSaved() {
  for (sTableNodeBase& node : mNodes) node.flags &= ~sTableNodeBase::kChangedMark;
}
