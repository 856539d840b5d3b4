#pragma once

#include <cstdint>

#include "content/LocalScores.h"
#include "jy/containers/DynamicArray.h"
#include "online/PlatformLeaderboards.h"
#include "platformlib/core/PPtr.h"
#include "platformlib/process/Process.h"

// Sends the scores queued in the profile, one entry after the other, from a
// copy taken when it starts: an entry still to go to the platform's
// leaderboards (bit 0x10) is reported there; a report that went through
// clears that bit (the entry goes once no bit is left), shows the score in
// the friends' list at once and has the profile saved. The game server's
// boards (bit 1) are left to the game server's own submission.
class cMobileSubmitScoreProcess : public PlatformLib::Process {
 public:
  static constexpr const char* kProcessName = "cMobileSubmitScoreProcess";
  static constexpr std::uint32_t kPlatformBit = 0x10;
  static constexpr std::uint32_t kServerBit = 1;

  // Runs at once.
  cMobileSubmitScoreProcess();

  // Entries the platform took.
  std::int32_t GetSubmitted() const { return mSubmitted; }

 protected:
  bool OnStart(double dt) override;
  bool OnWork(double dt) override;

 private:
  Jy::DynamicArray<ScoreListHandler::sScoreListEntry> mQueue;
  std::int32_t mIndex = 0;
  std::int32_t mSubmitted = 0;
  PlatformLib::PPtr<cAppleSubmitScoreProcess> mReport;
};
