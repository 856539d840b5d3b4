#include "content/ScoreSubmission.h"

#include "content/UserProfile.h"
#include "online/VELMORGameServer.h"

cMobileSubmitScoreProcess::cMobileSubmitScoreProcess() : Process(kProcessName, true) {}

bool cMobileSubmitScoreProcess::OnStart(double) {
  mQueue.resize(0);
  for (std::int32_t i = 0; i < userProfile.entries.count; ++i) mQueue.add(userProfile.entries[i]);
  mIndex = 0;
  mSubmitted = 0;
  return true;
}

bool cMobileSubmitScoreProcess::OnWork(double) {
  while (mIndex < mQueue.count) {
    const ScoreListHandler::sScoreListEntry& entry = mQueue[mIndex];
    if (mReport.IsNull()) {
      const bool platformBoard = entry.key != -1 && !cVELMORGameServer::IsManagedScoreboard(entry.key);
      if ((entry.flags & kPlatformBit) != 0 && platformBoard) {
        mReport = new cAppleSubmitScoreProcess(entry.key, entry.score, entry.data, entry.value, entry.flags);
        return false;
      }
      ++mIndex;
      continue;
    }
    if (mReport->GetState() != PlatformLib::eProcessState::Finished) return false;
    const bool reported = !mReport->HasError();
    mReport = nullptr;
    if (reported) {
      userProfile.RemoveEntrySafe(entry.key, entry.score, kPlatformBit);
      gLocalScores.SetLocalScore(entry.key, entry.score, entry.data);
      ++mSubmitted;
    }
    ++mIndex;
  }
  if (mSubmitted > 0) userProfile.write();
  return true;
}
