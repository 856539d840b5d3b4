#pragma once

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "online/LeaderboardProcesses.h"
#include "online/ScoreboardTransactions.h"
#include "platformlib/core/PPtr.h"
#include "platformlib/io/DataBuffer.h"
#include "platformlib/process/Process.h"

// The score operations on the game server's own boards (ids below -1, the
// server addressing them by their absolute value). They need a signed-in
// facade: without one they end at once with error -1, no board and no
// event.

// The query a read operation runs: started on the first step, polled on the
// next ones, read into a board once it finished. A failed query gives no
// board and leaves the operation's own error clear (the caller sees that no
// board came).
class cServerBoardQuery {
 public:
  enum class eStep { Running, Done, NotSignedIn };

  eStep Step(PlatformLib::eScoreboardTaskType task, std::int32_t serverBoard, std::int32_t first,
             std::int32_t count, PlatformLib::PPtr<PlatformLib::ScoreboardCache>& result);
  void Cancel();
  void Drop() { mQuery = nullptr; }

 private:
  bool mStarted = false;
  PlatformLib::PPtr<PlatformLib::GSScoreboardQueryTransaction> mQuery;
};

// A range of a board by rank.
class cQRTGetHighScoresProcess final : public cGetHighScoresProcess {
 public:
  static constexpr std::int32_t kNotSignedIn = -1;

  cQRTGetHighScoresProcess(std::int32_t board, std::int32_t startRank, std::uint8_t rows);

  std::int32_t GetServerScoreboardID() const { return mServerScoreboardId; }

 protected:
  bool OnWork(double dt) override;
  bool OnStop(double dt) override;
  bool OnCancel(double dt) override;

 private:
  std::int32_t mServerScoreboardId;
  cServerBoardQuery mQuery;
};

// The signed-in player and their friends on a board.
class cQRTGetScoreOfFriendsProcess final : public GetScoreOfFriendsProcess {
 public:
  static constexpr std::int32_t kNotSignedIn = -1;
  // Rows whose players the event names.
  static constexpr std::int32_t kMaxPlayers = 100;

  explicit cQRTGetScoreOfFriendsProcess(std::int32_t board);

  std::int32_t GetServerScoreboardID() const { return mServerScoreboardId; }

 protected:
  bool OnWork(double dt) override;
  bool OnStop(double dt) override;
  bool OnCancel(double dt) override;

 private:
  std::int32_t mServerScoreboardId;
  cServerBoardQuery mQuery;
};

// One pending score to a board of the game server. A failed transaction
// leaves its error code on the process.
class cQRTSubmitScoreProcess final : public PlatformLib::Process {
 public:
  static constexpr const char* kProcessName = "cQRTSubmitScoreProcess";
  static constexpr std::int32_t kNotSignedIn = -1;

  cQRTSubmitScoreProcess(std::int32_t board, std::int64_t score, std::int32_t scoreGroup,
                         const PlatformLib::PPtr<PlatformLib::DataBuffer>& data);

  std::int32_t GetScoreboardID() const { return mBoard; }
  std::int64_t GetScore() const { return mScore; }

 protected:
  bool OnWork(double dt) override;
  bool OnCancel(double dt) override;

 private:
  std::int32_t mStep = 0;
  std::int32_t mBoard;
  std::int64_t mScore;
  std::int32_t mScoreGroup;
  PlatformLib::PPtr<PlatformLib::DataBuffer> mData;
  PlatformLib::PPtr<PlatformLib::GSSetScoreTransaction> mSetScore;
};
