#pragma once

#include <cstdint>

#include "content/ScoreCounter.h"
#include "content/ScoreSubmission.h"
#include "platformlib/core/PPtr.h"
#include "platformlib/process/Process.h"

// The end of a single game: works out the new best and super scores, queues
// the table's score, the super score and the combined friends score in the
// profile, and sends the queue to the leaderboards. Ends once the sending
// ended.
class cZaruvidFinishSingleGameProcess : public PlatformLib::Process {
 public:
  static constexpr const char* kProcessName = "cZaruvidFinishSingleGameProcess";
  // The board of the combined friends score.
  static constexpr std::int32_t kCombinedScoreBoard = 978876;

  // A game that does not count changes no best score and queues nothing.
  static PlatformLib::PPtr<cZaruvidFinishSingleGameProcess> Create(std::int32_t tableContextId,
                                                                   std::int64_t score, std::int32_t value,
                                                                   bool counts);

  const cZaruvidScoreCounter& GetScoreCounter() const { return mCounter; }

 protected:
  cZaruvidFinishSingleGameProcess(std::int32_t tableContextId, std::int64_t score, std::int32_t value,
                                  bool counts);
  bool OnStart(double dt) override;
  bool OnWork(double dt) override;

 private:
  cZaruvidScoreCounter mCounter;
  std::int32_t mContextId;
  std::int64_t mScore;
  std::int32_t mValue;
  bool mCounts;
  PlatformLib::PPtr<cMobileSubmitScoreProcess> mSubmit;
};
