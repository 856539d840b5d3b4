/*
 * Uploads the profile's pending scores as a state machine stepped once per frame. OnWork first
 * copies the pending entries, then for each entry records the score locally, starts its platform
 * submission and, on managed boards, its server submission, and waits until all of them are
 * finished. The bits of submissions without error join mDoneBits, which RemoveEntrySafe takes off
 * the profile entry before the profile is written. OnCancel cancels the running submissions and
 * drops them.
 */
#include "content/ScoreSubmission.h"

#include "content/UserProfile.h"
#include "online/VELMORGameServer.h"

PlatformLib::PPtr<cSubmitScoreProcess> cSubmitScoreProcess::Create() { return new cMobileSubmitScoreProcess; }

bool cMobileSubmitScoreProcess::OnWork(double) {
  if (mStep == kCopy) {
    mEntries.resize(0);
    for (std::int32_t i = 0; i < userProfile.entries.count; ++i) mEntries.add(userProfile.entries[i]);
    // An empty pending list ends the process in its first step.
    if (mEntries.count == 0) return true;
    mIndex = 0;
    mStep = kNextEntry;
  }
  if (mStep == kNextEntry) {
    if (mIndex >= mEntries.count) return true;
    mSubmissions.resize(0);
    mSubmissionBits.resize(0);
    mDoneBits = 0;
    const ScoreListHandler::sScoreListEntry& entry = mEntries[mIndex];
    gLocalScores.SetLocalScore(entry.key, entry.score, entry.data);
    mBoard = entry.key;
    mScore = entry.score;
    if ((entry.flags & kPlatformBit) != 0) {
      mSubmissions.add(PlatformLib::PPtr<PlatformLib::Process>(
          new cAppleSubmitScoreProcess(entry.key, entry.score, entry.data, entry.value, entry.flags)));
      mSubmissionBits.add(kPlatformBit);
    }
    mDoneBits |= 2;
    if ((entry.flags & kServerBit) != 0) {
      if (cVELMORGameServer::IsManagedScoreboard(entry.key)) {
        mSubmissions.add(PlatformLib::PPtr<PlatformLib::Process>(
            new cQRTSubmitScoreProcess(entry.key, entry.score, entry.value, entry.data)));
        mSubmissionBits.add(kServerBit);
      } else {
        // The game server keeps no such board.
        mDoneBits |= kServerBit;
      }
    }
    mStep = kWaitEntry;
    return false;
  }
  // Returning false makes the next frame check again while any submission still runs.
  for (std::int32_t i = 0; i < mSubmissions.count; ++i) {
    if (mSubmissions[i]->GetState() != PlatformLib::eProcessState::Finished) return false;
  }
  for (std::int32_t i = 0; i < mSubmissions.count; ++i) {
    // A failed submission keeps its bit in the profile, so a later process retries it.
    if (mSubmissions[i]->HasError()) continue;
    mDoneBits |= mSubmissionBits[i];
    ++mSubmitted;
  }
  mSubmissions.resize(0);
  mSubmissionBits.resize(0);
  userProfile.RemoveEntrySafe(mBoard, mScore, mDoneBits);
  userProfile.write();
  ++mIndex;
  mStep = kNextEntry;
  return false;
}

bool cMobileSubmitScoreProcess::OnCancel(double) {
  for (std::int32_t i = 0; i < mSubmissions.count; ++i) mSubmissions[i]->Cancel();
  mSubmissions.resize(0);
  mSubmissionBits.resize(0);
  return true;
}
