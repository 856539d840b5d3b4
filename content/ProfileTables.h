#pragma once

#include <cstdint>

#include "content/ProfileSections.h"
#include "jy/containers/DynamicArray.h"
#include "jy/core/Ucs2.h"

// One table's record in the profile: the best score, the table list's
// flags, the super-score weight, the table's permanent-storage bytes and its
// local high scores (at most ten, highest first).
//
// In the file a node is s64 best score, u16 flags, u8 weight (versions 2 and
// 3), u32 blob length and the blob, u8 entry count and the entries (s64
// score, three u16 characters, 0 where the name is shorter). The base index
// is not stored.
struct sTableNodeBase {
  static constexpr std::int32_t kMaxLocalHighScores = 10;
  static constexpr std::int32_t kNameLength = 3;
  // The table list's mark of the selected skin of a base table.
  static constexpr std::uint32_t kSelectedSkinFlag = 1u << 1;
  // Set on every access, never written: the low 16 flag bits are stored.
  static constexpr std::uint32_t kChangedMark = 1u << 30;
  // The bytes of a node without blob and entries.
  static constexpr std::int32_t kRecordBytes = 16;
  static constexpr std::int32_t kEntryBytes = 14;

  struct LocalHighScore {
    std::uint16_t name[kNameLength] = {};
    std::int32_t length = 0;  // characters in name
    std::int64_t score = 0;
  };

  std::int64_t bestScore = 0;
  std::uint32_t flags = 0;
  // The base table whose node holds this skin's scores; -1 none. Not stored.
  std::int8_t baseIndex = -1;
  std::uint8_t weight = 1;
  Jy::DynamicArray<std::uint8_t> blob;
  // 1 while the blob holds what the file gave; 0 when the file gave none
  // and the bytes (if any) are older.
  std::uint8_t blobFlag = 0;
  LocalHighScore entries[kMaxLocalHighScores];
  std::int32_t entryCount = 0;

  // A full list takes only a score above its lowest, which it replaces;
  // the list stays sorted, highest first. The name keeps its first three
  // characters (a surrogate pair that does not fit whole is dropped whole).
  void AddLocalHighScore(const Jy::PureUcs2& name, std::int64_t score);
  // An empty list takes the default entries of the catalogue record with
  // that context id, in their stored order.
  void SetDefaultLocalHighscores(std::int32_t contextId);
  void ResetToDefault();
  // The bytes SaveDefault writes.
  std::int64_t GetRecordSize() const { return kRecordBytes + blob.count + kEntryBytes * entryCount; }
  // Reads this node's record as a stored version wrote it (versions 2 and 3
  // carry the weight). The flags are replaced; a stored blob replaces the
  // bytes, none keeps them but clears blobFlag; the entries are replaced by
  // the ten highest stored.
  void LoadDefault(DataBufferIOHandler& cursor, std::int32_t version);
  void SaveDefault(DataBufferIOHandler& cursor) const;
  // Replaces the entries with the ten highest of `given`, sorted.
  void TakeEntries(LocalHighScore* given, std::int32_t count);
};

// The profile's tables section (id 0, version 3): one node per table
// context id 0 to 127. Versions 1 and 2 hold 64 nodes and are read at any
// size; the nodes they do not hold keep their values.
class UserProfileTablesSection final : public UserProfileSection {
 public:
  static constexpr std::int16_t kId = 0;
  static constexpr std::int32_t kNodeCount = 128;

  UserProfileTablesSection() : UserProfileSection(kId, 3) {}

  std::int32_t GetDataSize() const override;
  bool IsChanged() const override;
  void ResetToDefault() override;
  // Node i, marked changed; a skin's node gives its base table's node.
  // Null for an id outside 0 to 127.
  sTableNodeBase* GetNode(std::int32_t contextId);
  // Node i itself, marked changed; null outside 0 to 127.
  sTableNodeBase* GetNodeAlt(std::int32_t contextId);
  // Every node without entries takes its table's defaults.
  void SetDefaultLocalHighscores();
  // Best scores go and weights return to 1 (another player's profile).
  void ClearSensitiveData();
  // Every node's permanent-storage bytes go.
  void DestroyNodes();
  const sTableNodeBase& NodeAt(std::int32_t index) const { return mNodes[index]; }

 protected:
  bool LoadData(std::int16_t version, DataBufferIOHandler& data) override;
  void SaveData(DataBufferIOHandler& cursor) const override;
  void MarkSaved() override;

 private:
  sTableNodeBase mNodes[kNodeCount];
};
