#include "content/FinishSingleGame.h"

#include "content/TableInfoHolder.h"
#include "content/UserProfile.h"

cZaruvidFinishSingleGameProcess::cZaruvidFinishSingleGameProcess(std::int32_t tableContextId,
                                                                 std::int64_t score, std::int32_t value,
                                                                 bool counts)
    : Process(kProcessName, true),
      mContextId(tableContextId),
      mScore(score),
      mValue(value),
      mCounts(counts) {}

PlatformLib::PPtr<cZaruvidFinishSingleGameProcess> cZaruvidFinishSingleGameProcess::Create(
    std::int32_t tableContextId, std::int64_t score, std::int32_t value, bool counts) {
  return new cZaruvidFinishSingleGameProcess(tableContextId, score, value, counts);
}

bool cZaruvidFinishSingleGameProcess::OnStart(double) {
  mCounter.Init(mContextId, mScore, mCounts ? 0 : 1);
  if (!mCounts) return true;
  const Jy::SharedPointer<cTableInfoBase> table = gTableInfoHolder.FindTableInfoPtrByContextID(mContextId);
  if (table != nullptr && table->leaderboardIdAllTime != -1) {
    userProfile.AddEntry(table->leaderboardIdAllTime, mScore, nullptr, mValue);
  }
  userProfile.AddEntry(cZaruvidSuperScore::kLeaderboard, mCounter.newSuperScorePublic, nullptr, mValue);
  if (mCounter.combinedValid) {
    userProfile.AddEntry(kCombinedScoreBoard, mCounter.combinedFriendsScore, nullptr, mValue);
  }
  userProfile.write();
  mSubmit = new cMobileSubmitScoreProcess;
  return true;
}

bool cZaruvidFinishSingleGameProcess::OnWork(double) {
  return mSubmit.IsNull() || mSubmit->GetState() == PlatformLib::eProcessState::Finished;
}
