#pragma once

#include <cstdint>

#include "online/ScoreboardCache.h"
#include "platformlib/core/PPtr.h"
#include "platformlib/process/Process.h"

// The process behind a leaderboard screen: which board it shows, one page of
// rows around a first rank, and where the player stands.
class cZaruvidScoreboardViewerBase : public PlatformLib::Process {
 protected:
  explicit cZaruvidScoreboardViewerBase(const Jy::PureString& name) : Process(name, true) {}
  // It runs until its owner stops it.
  bool OnWork(double) override { return false; }
};

class cZaruvidScoreboardViewer : public cZaruvidScoreboardViewerBase {
 public:
  static constexpr const char* kProcessName = "cZaruvidScoreboardViewer";

  explicit cZaruvidScoreboardViewer(std::int32_t pageSize);

  // Another board: no rows, nothing known of it, counted as a new version.
  void SetScoreboardID(std::int32_t board);
  void SetFilter(std::int8_t filter) { mFilter = filter; }
  void SetMyCountry(bool myCountry) { mMyCountry = myCountry; }
  void SetLoading(bool loading) { mLoading = loading; }
  // Back to no rows and nothing known of the board.
  void Reset();
  // A loaded page: its rows start at firstRank; the board's size and the
  // player's rank (-1 when not on it) come with it. Counted as a new version.
  void Deliver(const PlatformLib::PPtr<PlatformLib::ScoreboardCache>& cache, std::int32_t firstRank,
               std::int32_t boardSize, std::int32_t userRank);

  std::int32_t GetScoreboardID() const { return mScoreboardId; }
  std::int32_t GetUserRank() const { return mUserRank; }
  std::int32_t GetScoreboardSize() const { return mScoreboardSize; }
  std::int32_t GetPageSize() const { return mPageSize; }
  std::int32_t GetVersion() const { return mVersion; }
  bool IsLoading() const { return mLoading; }
  std::int8_t GetFilter() const { return mFilter; }
  bool GetMyCountry() const { return mMyCountry; }
  // The cached row of the rank; null without rows or outside them.
  const PlatformLib::ScoreboardEntry* GetEntry(std::int32_t rank) const;

 private:
  std::int32_t mScoreboardId = -1;
  std::int32_t mUserRank = -1;
  std::int32_t mFirstRank = 1;
  std::int32_t mScoreboardSize = 0;
  std::int32_t mPageSize;
  std::int32_t mVersion = 0;
  bool mLoading = false;
  std::int8_t mFilter = 0;
  bool mMyCountry = false;
  PlatformLib::PPtr<PlatformLib::ScoreboardCache> mCache;
};
