#pragma once

#include <cstdint>

#include "content/LocalScores.h"
#include "jy/containers/DynamicArray.h"
#include "online/PlatformLeaderboards.h"
#include "online/ScoreProcesses.h"
#include "platformlib/core/PPtr.h"
#include "platformlib/process/Process.h"

// Sends the scores the profile holds as pending.
class cSubmitScoreProcess : public PlatformLib::Process {
 public:
  static constexpr const char* kProcessName = "cSubmitScoreProcess";

  // A new cMobileSubmitScoreProcess, running from the next frame.
  static PlatformLib::PPtr<cSubmitScoreProcess> Create();

 protected:
  cSubmitScoreProcess() : Process(kProcessName, true) {}
};

// Goes through a copy of the profile's pending list taken when it starts,
// one entry after the other. An entry's submissions run side by side: the
// platform's board (bit 0x10) and, for the game server's boards, the game
// server (bit 0x01; other boards have no server side, so that bit counts as
// done at once). Once they all ended, the bits of those that went through
// leave the profile's entry (unless a higher score was queued meanwhile),
// the entry goes once none is left, and the profile is written. A failed
// submission leaves its bit for the next process.
class cMobileSubmitScoreProcess final : public cSubmitScoreProcess {
 public:
  static constexpr std::uint32_t kPlatformBit = 0x10;
  static constexpr std::uint32_t kServerBit = 0x01;
  enum : std::int32_t { kCopy = 0, kNextEntry = 1, kWaitEntry = 2 };

  cMobileSubmitScoreProcess() = default;

  // Submissions that went through so far.
  std::int32_t GetSubmitted() const { return mSubmitted; }
  std::int32_t GetStep() const { return mStep; }

 protected:
  bool OnWork(double dt) override;
  bool OnCancel(double dt) override;

 private:
  std::int32_t mStep = kCopy;
  std::int32_t mBoard = -1;
  std::int64_t mScore = 0;
  std::int32_t mIndex = 0;
  std::uint32_t mDoneBits = 0;
  std::int32_t mSubmitted = 0;
  Jy::DynamicArray<ScoreListHandler::sScoreListEntry> mEntries;
  Jy::DynamicArray<PlatformLib::PPtr<PlatformLib::Process>> mSubmissions;
  Jy::DynamicArray<std::uint32_t> mSubmissionBits;
};
