/*
 * Holds the per-table nodes of the profile: each node has a best score, 16 stored flag bits, a
 * weight, a byte blob and up to kMaxLocalHighScores local high scores kept highest first. LoadData
 * reads the nodes a version stores, then gives any node still without entries the default high
 * scores from the table catalogue. Change tracking is the kChangedMark bit in each node's flags.
 * Node lookups, default filling and ClearSensitiveData set it; MarkSaved clears it; IsChanged
 * reports whether any node carries it.
 */
#include "content/ProfileTables.h"

#include <cstdint>

#include "content/TableInfo.h"
#include "jy/base/Fatal.h"
#include "jy/core/Utf8Util.h"

namespace {

bool isHighSurrogate(std::uint16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

// The nodes a stored version holds.
std::int32_t storedNodes(std::int16_t version) {
  // Versions 1 and 2 stored half the nodes, so LoadData reads only those and leaves the rest as
  // they were.
  return version == 3 ? UserProfileTablesSection::kNodeCount : UserProfileTablesSection::kNodeCount / 2;
}

// Highest first; an entry keeps its place among equal scores.
void sortEntries(sTableNodeBase::LocalHighScore* entries, std::int32_t count) {
  // Insertion sort with a strict comparison, so equal scores never pass each other. For example,
  // 5, 9a, 9b becomes 9a, 9b, 5.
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
  // A full list takes a new score only if it is strictly above the lowest entry, which then gives
  // up its slot; a tie keeps the old entry.
  if (entryCount < kMaxLocalHighScores) {
    slot = &entries[entryCount++];
  } else {
    LocalHighScore& lowest = entries[kMaxLocalHighScores - 1];
    if (lowest.score >= score) return;
    slot = &lowest;
  }
  *slot = LocalHighScore();
  // The name is cut to kNameLength UTF-16 units.
  std::int32_t kept = name.length < kNameLength ? name.length : kNameLength;
  // Never half of a pair: a high surrogate the cut separates goes with it.
  if (kept > 0 && kept < name.length && isHighSurrogate(name.data[kept - 1])) --kept;
  for (std::int32_t i = 0; i < kept; ++i) slot->name[i] = name.data[i];
  slot->length = kept;
  slot->score = score;
  // Sorting after every insert keeps the last slot the lowest score, which the full-list branch
  // relies on.
  sortEntries(entries, entryCount);
}

void sTableNodeBase::SetDefaultLocalHighscores(std::int32_t contextId) {
  // Only a node with no entries gets defaults. The node is marked changed even when no catalogue
  // record matches and it stays empty.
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
        // Characters the decoder reports as invalid are skipped and take no slot in the name.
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
  // -1 is below 0, so GetNode returns the node itself rather than a base node.
  baseIndex = -1;
  weight = 1;
  blob.destroy();
  blobFlag = 0;
  entryCount = 0;
}

void sTableNodeBase::TakeEntries(LocalHighScore* given, std::int32_t count) {
  // More than a node holds (the file's count goes to 255): the highest stay.
  sortEntries(given, count);
  // Sorting before the cut makes the highest entries the ones kept.
  entryCount = count < kMaxLocalHighScores ? count : kMaxLocalHighScores;
  for (std::int32_t i = 0; i < entryCount; ++i) entries[i] = given[i];
}

void sTableNodeBase::LoadDefault(DataBufferIOHandler& cursor, std::int32_t version) {
  bestScore = cursor.se_read<std::int64_t>();
  flags = cursor.se_read<std::uint16_t>();
  // A version 1 node has no weight byte and keeps its current weight.
  if (version >= 2) weight = cursor.ReadByte();
  const auto length = cursor.se_read<std::uint32_t>();
  // The blob is what the section still holds of it, never more.
  const std::uint32_t kept = length < cursor.GetRemaining() ? length : cursor.GetRemaining();
  if (kept > 0) {
    blob.resize_tight(static_cast<std::int32_t>(kept));
    cursor.ReadRaw(blob.items, kept);
    blobFlag = 1;
  } else {
    blobFlag = 0;
  }
  const std::int32_t count = cursor.ReadByte();
  // The stored count is one byte, so 255 entries always fit.
  LocalHighScore stored[255];
  std::int32_t read = 0;
  // Reading stops at the first entry that the section's remaining bytes cannot hold whole.
  for (; read < count && cursor.Fits(kEntryBytes); ++read) {
    LocalHighScore& entry = stored[read];
    entry = LocalHighScore();
    entry.score = cursor.se_read<std::int64_t>();
    for (std::uint16_t& unit : entry.name) unit = cursor.se_read<std::uint16_t>();
    while (entry.length < kNameLength && entry.name[entry.length] != 0) ++entry.length;
  }
  TakeEntries(stored, read);
}

void sTableNodeBase::SaveDefault(DataBufferIOHandler& cursor) const {
  cursor.se_write<std::int64_t>(bestScore);
  cursor.se_write<std::uint16_t>(static_cast<std::uint16_t>(flags & 0xFFFF));
  // The weight is always written, so a saved node has the layout of version 2 and later.
  cursor.WriteByte(weight);
  cursor.se_write<std::uint32_t>(static_cast<std::uint32_t>(blob.count));
  cursor.WriteRaw(blob.items, static_cast<std::uint32_t>(blob.count));
  cursor.WriteByte(static_cast<std::uint8_t>(entryCount));
  for (std::int32_t e = 0; e < entryCount; ++e) {
    cursor.se_write<std::int64_t>(entries[e].score);
    for (std::uint16_t unit : entries[e].name) cursor.se_write<std::uint16_t>(unit);
  }
}

std::int32_t UserProfileTablesSection::GetDataSize() const {
  // The 2 bytes count the section's version field, which GetDataSize includes.
  std::int64_t size = 2;
  for (const sTableNodeBase& node : mNodes) size += node.GetRecordSize();
  // The table runtime's blobs are 64 KiB and a loaded file at most 64 MiB:
  // only a broken caller gets near the limit of a section's size field.
  if (size > INT32_MAX) JY_FATAL("UserProfileTablesSection: the nodes exceed a section's size");
  return static_cast<std::int32_t>(size);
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

// The node's baseIndex is followed one step. A base index out of range yields the node itself.
// Both the node and its base are marked changed.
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

void UserProfileTablesSection::ClearSensitiveData() {
  for (sTableNodeBase& node : mNodes) {
    // Entries and blobs stay; only the best score and the weight are reset.
    node.bestScore = 0;
    node.weight = 1;
    node.flags |= sTableNodeBase::kChangedMark;
  }
}

void UserProfileTablesSection::DestroyNodes() {
  for (sTableNodeBase& node : mNodes) {
    // The blobs are freed without marking the nodes changed.
    node.blob.destroy();
    node.blobFlag = 0;
  }
}

bool UserProfileTablesSection::LoadData(std::int16_t version, DataBufferIOHandler& data) {
  if (version < 1 || version > 3) return false;
  const std::int32_t nodes = storedNodes(version);
  for (std::int32_t i = 0; i < nodes; ++i) mNodes[i].LoadDefault(data, version);
  // Nodes whose stored entries were empty, or that an older version did not store, are filled with
  // the catalogue defaults here.
  SetDefaultLocalHighscores();
  return true;
}

void UserProfileTablesSection::SaveData(DataBufferIOHandler& cursor) const {
  // All kNodeCount nodes are written whatever version was loaded.
  for (const sTableNodeBase& node : mNodes) node.SaveDefault(cursor);
}

void UserProfileTablesSection::MarkSaved() {
  for (sTableNodeBase& node : mNodes) node.flags &= ~sTableNodeBase::kChangedMark;
}
