#pragma once

#include <cstdint>

#include "online/LeaderboardProcesses.h"
#include "online/ScoreboardCache.h"
#include "platformlib/core/PPtr.h"
#include "platformlib/process/Process.h"

// The process behind a leaderboard screen: which board it shows in which
// filter, one page of rows from a first rank, and where the player stands.
// The screens change the settings and watch the version; the viewer reads
// the board whenever the settings change or a refresh is asked for.
class cZaruvidScoreboardViewerBase : public PlatformLib::Process {
 public:
  // Filters: a range of ranks, the player's country (not served), friends.
  enum : std::int8_t { kFilterNone = -1, kFilterRange = 0, kFilterCountry = 1, kFilterFriends = 2 };

  // A mobile viewer reading that many rows, registered and running.
  static PlatformLib::PPtr<cZaruvidScoreboardViewerBase> Create(std::int32_t rows);

  // Each setter: false when the value is unchanged and rows are held;
  // otherwise stores it, refreshes and answers true.
  virtual bool SetScoreboardID(std::int32_t board) = 0;
  virtual std::int32_t GetScoreboardID() const = 0;
  virtual bool SetFilter(std::int32_t filter) = 0;
  virtual std::int32_t GetFilter() const = 0;
  virtual bool SetMyCountry(bool myCountry) = 0;
  virtual bool GetMyCountry() const = 0;
  virtual std::int32_t GetScoreboardSize() const = 0;
  virtual std::int32_t GetVersion() const = 0;
  virtual bool IsLoading() const = 0;
  // The held row of the rank, or null.
  virtual const PlatformLib::ScoreboardEntry* GetEntry(std::int32_t rank) const = 0;
  virtual std::int32_t GetUserRank() const = 0;
  // No rows, no board, no filter.
  virtual void Reset() = 0;
  // Reads the board again on the next frame.
  virtual void Refresh() = 0;

 protected:
  // Not registered: the variant that runs decides.
  explicit cZaruvidScoreboardViewerBase(const Jy::PureString& name) : Process(name, false) {}
};

class cZaruvidScoreboardViewer : public cZaruvidScoreboardViewerBase {
 public:
  static constexpr const char* kProcessName = "cZaruvidScoreboardViewer";
  // Query states: idle, waiting for a range, waiting for friends.
  enum : std::uint8_t { kIdle = 0, kRangeQuery = 4, kFriendsQuery = 5 };

  explicit cZaruvidScoreboardViewer(std::int32_t rows);

  bool SetScoreboardID(std::int32_t board) override;
  std::int32_t GetScoreboardID() const override { return mScoreboardId; }
  bool SetFilter(std::int32_t filter) override;
  std::int32_t GetFilter() const override { return mFilter; }
  bool SetMyCountry(bool myCountry) override;
  bool GetMyCountry() const override { return mMyCountry; }
  std::int32_t GetScoreboardSize() const override { return mScoreboardSize; }
  std::int32_t GetVersion() const override { return mVersion; }
  bool IsLoading() const override { return mQueryState != kIdle; }
  const PlatformLib::ScoreboardEntry* GetEntry(std::int32_t rank) const override;
  std::int32_t GetUserRank() const override { return mUserRank; }
  void Reset() override;
  void Refresh() override;

  // Takes a loaded board (or none): its size and the player's rank in it,
  // 0 when the player has no row; without a board size 0 and rank -1.
  void SetData(const PlatformLib::PPtr<PlatformLib::ScoreboardCache>& cache);

  std::int32_t GetFirstRank() const { return mFirstRank; }
  std::int32_t GetRows() const { return mRows; }
  std::uint8_t GetQueryState() const { return mQueryState; }
  const PlatformLib::PPtr<PlatformLib::ScoreboardCache>& GetCache() const { return mCache; }

 protected:
  // An answer for the current settings is held (rows, or a failed read that
  // waits for a refresh).
  bool HoldsRows() const { return mAnswered; }
  void DropRows();

  std::int32_t mScoreboardId = -1;
  std::int32_t mUserRank = -1;
  std::int32_t mFirstRank = 1;
  std::int32_t mScoreboardSize = 0;
  std::int32_t mRows;
  std::int32_t mVersion = 0;
  std::uint8_t mQueryState = kIdle;
  std::int8_t mFilter = kFilterRange;
  bool mMyCountry = false;
  bool mAnswered = false;
  PlatformLib::PPtr<PlatformLib::ScoreboardCache> mCache;
};

// The viewer over the game's query processes; registers itself.
class cMobileScoreboardViewer final : public cZaruvidScoreboardViewer {
 public:
  explicit cMobileScoreboardViewer(std::int32_t rows);

  void Refresh() override;
  // Cancels the running query and the viewer.
  void Cancel() override;

  bool IsRefreshRequested() const { return mRefreshRequested; }

 protected:
  // Never finishes by itself.
  bool OnWork(double dt) override;

 private:
  // Starts the query of the settings (none without a board or filter).
  void Update();
  void CancelQuery();
  // The finished query's rows, renumbered 1..n for friends.
  void TakeAnswer(bool renumber);

  bool mRefreshRequested = false;
  PlatformLib::PPtr<PlatformLib::Process> mQuery;
};
