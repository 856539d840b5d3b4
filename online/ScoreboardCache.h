#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "jy/containers/DynamicArray.h"
#include "jy/core/String.h"
#include "online/OnlineID.h"
#include "platformlib/core/PPtr.h"
#include "platformlib/core/ReferenceCountedObject.h"
#include "platformlib/io/DataBuffer.h"

namespace PlatformLib {

class GSScoreboardQueryTransaction;
class GSSBQueryEntry;

// One row of a loaded leaderboard.
struct ScoreboardEntry {
  // The most bytes of a name (UTF-8) a row keeps; a longer name is
  // shortened on whole characters and ends in an ellipsis.
  static constexpr std::int32_t kMaxNameBytes = 24;

  OnlineID onlineId;
  std::int32_t rank = 0;
  std::int64_t score = 0;
  // The score group the server keeps the score in.
  std::int32_t value = 0;
  Jy::String name{""};
  PPtr<DataBuffer> data;
  PPtr<DataBuffer> extraData;
};

// A loaded leaderboard: the rows that came (at most 128) and the size of the
// whole board, which may be larger. Shared by whoever shows it.
class ScoreboardCache : public ReferenceCountedObject {
 public:
  static constexpr std::int32_t kMaxEntries = 128;

  ScoreboardCache(std::int32_t total, std::int32_t count) { Create(total, count); }
  ~ScoreboardCache() override { mEntries.resize(0); }

  // Empties the cache, sets the total and adds count empty rows (at most
  // kMaxEntries; a negative count adds none).
  void Create(std::int32_t total, std::int32_t count);
  // No rows, size 0.
  void Clear();
  // Row i gets rank i + 1.
  void ReAssignRanks();
  // Fills row index when it exists (its other fields stay); the name is
  // shortened to kMaxNameBytes. False for a row that does not exist.
  bool SetEntry(std::int32_t index, const OnlineID& onlineId, std::int32_t rank, const Jy::PureString& name,
                std::int64_t score);

  // The rows of a finished query, the first kMaxEntries of them; the size is
  // the number of rows taken.
  void Read(const GSScoreboardQueryTransaction& query);
  // The same from rows read elsewhere.
  void Read(const std::vector<std::unique_ptr<GSSBQueryEntry>>& rows);

  std::int32_t GetTotal() const { return mTotal; }
  std::int32_t GetCount() const { return mEntries.count; }
  // Null outside 0 .. GetCount() - 1.
  const ScoreboardEntry* GetEntry(std::int32_t index) const;

 private:
  static void SetName(ScoreboardEntry& entry, const char* bytes, std::int32_t length);

  Jy::DynamicArray<ScoreboardEntry> mEntries;
  std::int32_t mTotal = 0;
};

}  // namespace PlatformLib
