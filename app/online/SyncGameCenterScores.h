#pragma once

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "platformlib/core/PPtr.h"
#include "platformlib/core/Singleton.h"
#include "platformlib/io/DataBuffer.h"
#include "platformlib/process/Process.h"

// Copies the platform player's best scores on four boards to the game server
// once per run: for each board the player's own score is looked up on the
// platform's board; a score above 0 is sent. A failed lookup or submission is
// tried again for the same board every 30 s. The leaderboard screen starts it.
class cJXSyncGameCenterToGameServerProcess
    : public PlatformLib::Process,
      public PlatformLib::Singleton<cJXSyncGameCenterToGameServerProcess> {
 public:
  static constexpr const char* kProcessName = "cJXSyncGameCenterToGameServerProcess";
  static constexpr float kRetrySeconds = 30.0f;
  static constexpr std::int32_t kExtraDataBoard = -260;
  static constexpr std::int32_t kExtraDataBytes = 12;

  enum eState : std::int32_t { Wait = 0, Query = 1, Submit = 2, Submitted = 3, Queried = 4, Next = 5 };

  cJXSyncGameCenterToGameServerProcess();

  // A new run starts afresh (tests): a running sync is cancelled and the
  // next Get makes a new one.
  static void Forget();

  // The 12 bytes sent with board -260: 16-bit 1, 1, 6, 50 and 32-bit 0,
  // little-endian.
  static PlatformLib::PPtr<PlatformLib::DataBuffer> MakeExtraData();

  std::int32_t GetStep() const { return mState; }
  std::int32_t GetBoardIndex() const { return mIndex; }
  const Jy::DynamicArray<std::int32_t>& GetBoards() const { return mBoards; }
  PlatformLib::Process* GetScoreTransaction() const { return mScoreTransaction.Get(); }

 protected:
  ~cJXSyncGameCenterToGameServerProcess() override;
  bool OnWork(double dt) override;
  void OnFinished() override;

 private:
  void OnScores(bool found, std::int64_t score);

  PlatformLib::PPtr<cJXSyncGameCenterToGameServerProcess> mSelf;
  float mRetryTimer = kRetrySeconds;
  std::int32_t mState = Query;
  std::int64_t mScore = 0;
  std::int32_t mIndex = 0;
  Jy::DynamicArray<std::int32_t> mBoards;
  PlatformLib::PPtr<PlatformLib::Process> mScoreTransaction;
  PlatformLib::PPtr<PlatformLib::DataBuffer> mExtraData;
  // Bumped for every query, so an answer of an abandoned one is not taken.
  std::int32_t mQuery = 0;
};
