#pragma once

#include <cstdint>

#include "content/ProfileSections.h"
#include "jy/containers/DynamicArray.h"
#include "platformlib/core/PPtr.h"
#include "platformlib/io/DataBuffer.h"

// The hook through which submitted scores reach the friends leaderboard. It
// keeps no scores of its own. One global, gLocalScores, initialised at engine
// start-up.
class cZaruvidLocalScoreHolder {
 public:
  // Nothing to set up: the holder has no state.
  void Init() {}
  // The holder keeps no scores: always 0.
  std::int64_t GetLocalScore(std::int32_t) const { return 0; }
  // A submitted score: the friends' list of the board shows it before the
  // board does.
  void SetLocalScore(std::int32_t leaderboardKey, std::int64_t score,
                     const PlatformLib::PPtr<PlatformLib::DataBuffer>& data);
};

extern cZaruvidLocalScoreHolder gLocalScores;

// The queue of leaderboard scores still to be submitted, kept in the profile
// so that a score made offline is sent later (section id 12, version 4).
// Each entry carries pending bits, one per submission still to do; it goes
// when they are all done.
//
// Data: u8 entry count n, n entries of (s32 leaderboard key, s64 score, s32
// value, u32 pending bits, u8 data length b and b bytes). Versions 1 and 2
// stored no value and bits, version 1 no data, version 3 no bits.
class ScoreListHandler : public UserProfileSection {
 public:
  static constexpr std::int16_t kId = 12;
  // The value every caller gives.
  static constexpr std::int32_t kNoValue = static_cast<std::int32_t>(0x80000000u);
  // Bits 0 and 4: both submissions still to do.
  static constexpr std::uint32_t kNewEntryFlags = 17;
  // What one length byte and one count byte can tell.
  static constexpr std::int32_t kMaxStoredDataBytes = 255;
  static constexpr std::int32_t kMaxStoredEntries = 255;

  struct sScoreListEntry {
    std::int32_t key = 0;
    std::int64_t score = 0;
    PlatformLib::PPtr<PlatformLib::DataBuffer> data;
    std::int32_t value = kNoValue;
    std::uint32_t flags = kNewEntryFlags;
  };

  Jy::DynamicArray<sScoreListEntry> entries;

  ScoreListHandler() : UserProfileSection(kId, 4) {}

  // Queues a score: an entry of that key with an equal or higher score
  // stays as it is; otherwise the entry (appended when there is none) takes
  // the score, data and value, with both submissions to do again.
  void AddEntry(std::int32_t key, std::int64_t score, const PlatformLib::PPtr<PlatformLib::DataBuffer>& data,
                std::int32_t value);
  // The first entry with that key, or -1.
  std::int32_t FindEntry(std::int32_t key) const;
  // The submissions in doneBits went through for this score: the first entry
  // with that key loses those bits and goes once none is left. An entry with
  // a higher score (queued since) is left alone.
  void RemoveEntrySafe(std::int32_t key, std::int64_t score, std::uint32_t doneBits);

  std::int32_t GetDataSize() const override;
  bool IsChanged() const override { return mChanged; }
  // Empties the queue.
  void ResetToDefault() override;

 protected:
  // The stored entries are added behind those already queued.
  bool LoadData(std::int16_t version, DataBufferIOHandler& data) override;
  void SaveData(DataBufferIOHandler& cursor) const override;
  void MarkSaved() override { mChanged = false; }
  // A version it does not know leaves the queue as it is.
  void OnRefused() override {}

  void MarkChanged() { mChanged = true; }

 private:
  // The entries written: the file's count byte holds at most 255.
  std::int32_t StoredEntries() const;

  bool mChanged = false;
};

// The sum of a player's table scores in fixed point: the public and the
// leaderboard value are the native value / 1,000,000.
class cZaruvidSuperScore {
 public:
  static constexpr std::int64_t kScale = 1000000;
  // The leaderboard of super scores.
  static constexpr std::int32_t kLeaderboard = 978836;

  cZaruvidSuperScore() = default;
  explicit cZaruvidSuperScore(std::int64_t publicValue) { SetPublicValue(publicValue); }

  std::int64_t GetPublicValue() const { return mNative / kScale; }
  std::int64_t GetScoreboardValue() const { return mNative / kScale; }
  std::int64_t GetNativeValue() const { return mNative; }
  // A public value beyond what the native form holds (one from a
  // leaderboard may be anything) saturates.
  void SetPublicValue(std::int64_t value);
  void SetNativeValue(std::int64_t value) { mNative = value; }

 private:
  std::int64_t mNative = 0;
};
