/*
 * Passes submitted scores to the friends leaderboard, keeps the profile section that queues scores
 * still to be submitted, and sets super scores from public values. AddEntry and RemoveEntrySafe
 * change the queue and mark it changed. SaveData writes the queue and GetDataSize must give
 * exactly the bytes SaveData writes. Both cap the entry count and each data length at 255.
 * LoadData adds the stored entries to whatever is already queued.
 */
#include "content/LocalScores.h"

#include "content/FriendsLeaderboard.h"
#include "content/ScoreMath.h"

#include <cstdint>

cZaruvidLocalScoreHolder gLocalScores;

void cZaruvidLocalScoreHolder::SetLocalScore(std::int32_t leaderboardKey, std::int64_t score,
                                             const PlatformLib::PPtr<PlatformLib::DataBuffer>&) {
  // The data buffer is not used here: only the key and the score reach the friends list.
  FriendsLBInfoHolder::Get()->UpdateNode(leaderboardKey, score);
}

namespace {

// Entry bytes besides the data: key, score, value, bits, length byte.
constexpr std::int32_t kEntryBytes = 21;

// Null data counts as 0 bytes. Longer data is cut to what one length byte can tell, so a 300-byte
// buffer is counted and written as 255 bytes.
std::int32_t storedDataBytes(const PlatformLib::PPtr<PlatformLib::DataBuffer>& data) {
  if (data.IsNull()) return 0;
  const std::int32_t length = data->GetLength();
  return length < ScoreListHandler::kMaxStoredDataBytes ? length : ScoreListHandler::kMaxStoredDataBytes;
}

}  // namespace

void ScoreListHandler::AddEntry(std::int32_t key, std::int64_t score,
                                const PlatformLib::PPtr<PlatformLib::DataBuffer>& data, std::int32_t value) {
  mChanged = true;
  std::int32_t index = FindEntry(key);
  // An equal score also keeps the held entry. With 500 held, a new 500 returns here, while 600
  // overwrites the entry and resets its bits.
  if (index >= 0 && entries[index].score >= score) return;
  if (index < 0) {
    index = entries.count;
    entries.add(sScoreListEntry());
  }
  sScoreListEntry& entry = entries[index];
  entry.key = key;
  entry.score = score;
  entry.data = data;
  entry.value = value;
  // The new score needs both submissions again, even if the old score had finished one.
  entry.flags = kNewEntryFlags;
}

std::int32_t ScoreListHandler::FindEntry(std::int32_t key) const {
  for (std::int32_t i = 0; i < entries.count; ++i) {
    if (entries[i].key == key) return i;
  }
  return -1;
}

void ScoreListHandler::RemoveEntrySafe(std::int32_t key, std::int64_t score, std::uint32_t doneBits) {
  const std::int32_t index = FindEntry(key);
  // Only a held score equal to or lower than the reported one loses bits. For example, flags 17
  // with doneBits 1 leaves 16, and a later doneBits 16 leaves 0, which removes the entry.
  if (index < 0 || entries[index].score > score) return;
  entries[index].flags &= ~doneBits;
  if (entries[index].flags == 0) entries.removeAt(index);
  mChanged = true;
}

void ScoreListHandler::ResetToDefault() {
  entries.destroy();
  mChanged = true;
}

std::int32_t ScoreListHandler::StoredEntries() const {
  return entries.count < kMaxStoredEntries ? entries.count : kMaxStoredEntries;
}

std::int32_t ScoreListHandler::GetDataSize() const {
  // Version, count byte, and what is written of each entry: a size that
  // counted longer data whole would misplace every section after this one.
  std::int32_t size = 3;
  // With two entries holding 10 and 300 data bytes, this gives 3 + (21 + 10) + (21 + 255) = 310,
  // the same as SaveData writes.
  for (std::int32_t i = 0; i < StoredEntries(); ++i) size += kEntryBytes + storedDataBytes(entries[i].data);
  return size;
}

bool ScoreListHandler::LoadData(std::int16_t version, DataBufferIOHandler& data) {
  // A version outside 1..4 is refused and nothing is read.
  if (version < 1 || version > 4) return false;
  const std::int32_t count = data.ReadByte();
  for (std::int32_t i = 0; i < count; ++i) {
    sScoreListEntry entry;
    entry.key = data.se_read<std::int32_t>();
    entry.score = data.se_read<std::int64_t>();
    // Fields an older version did not store keep their defaults: kNoValue, and flags 17 so that
    // both submissions are still to do.
    if (version >= 3) entry.value = data.se_read<std::int32_t>();
    if (version >= 4) entry.flags = data.se_read<std::uint32_t>();
    if (version >= 2) {
      const std::uint32_t length = data.ReadByte();
      // Data longer than what is left in the section is not read. The section is marked short,
      // which ends the loop below.
      if (length > 0 && data.Fits(length)) {
        entry.data = new PlatformLib::DataBuffer(static_cast<std::int32_t>(length));
        entry.data->SetLength(static_cast<std::int32_t>(length));
        data.ReadRaw(entry.data->GetData(), length);
      } else if (length > 0) {
        data.MarkShort();
      }
    }
    // An entry the section does not hold whole is not queued.
    if (data.WasShort()) break;
    // Entries are appended without FindEntry, so a key may be queued twice. FindEntry and
    // RemoveEntrySafe then act on the earlier one.
    entries.add(entry);
  }
  return true;
}

void ScoreListHandler::SaveData(DataBufferIOHandler& cursor) const {
  const std::int32_t count = StoredEntries();
  // Entries past the 255th stay in memory but are not written.
  cursor.WriteByte(static_cast<std::uint8_t>(count));
  for (std::int32_t i = 0; i < count; ++i) {
    const sScoreListEntry& entry = entries[i];
    cursor.se_write<std::int32_t>(entry.key);
    cursor.se_write<std::int64_t>(entry.score);
    cursor.se_write<std::int32_t>(entry.value);
    cursor.se_write<std::uint32_t>(entry.flags);
    const std::int32_t length = storedDataBytes(entry.data);
    cursor.WriteByte(static_cast<std::uint8_t>(length));
    if (length > 0) cursor.WriteRaw(entry.data->GetData(), static_cast<std::uint32_t>(length));
  }
}

// The public value is scaled by kScale, so 42 becomes a native 42,000,000.
void cZaruvidSuperScore::SetPublicValue(std::int64_t value) { mNative = ScoreMath::Multiply(value, kScale); }
