/*
 * Runs the end of a single game as a process of ordered states. OnStart looks up the table by its
 * context id and takes its all-time scoreboard; for a table under the football context it also
 * takes the team and country and builds their extra data, then hands the process to every state.
 * OnWork steps the current state from the frame after the start until all of them have returned
 * true. OnStop lets each state queue its profile entries and start follow-up work, then forces the
 * profile to be written.
 */
#include "content/FinishSingleGame.h"

#include "content/GameConfig.h"
#include "content/TableInfoHolder.h"
#include "content/UserProfile.h"
#include "online/FootballMetaGameProcesses.h"
#include "online/InternetCheckProcess.h"
#include "online/ScoreboardTransactions.h"

void cZaruvidFinishSingleGameProcessState::Init(cZaruvidFinishSingleGameProcess* process) {
  mProcess = process;
  // Finish reads the process's score counter through this pointer and may validate it there.
  mCounter = &process->GetScoreCounter();
}

void cFinishSingleGameBaseState::Init(cZaruvidFinishSingleGameProcess* process) {
  cZaruvidFinishSingleGameProcessState::Init(process);
  // An unknown table has no board: nothing is queued for it.
  if (process->GetGameType() == 0 && process->GetScoreboardId() != -1) {
    userProfile.AddEntry(process->GetScoreboardId(), process->GetScore(), process->GetExtraData(),
                         PlatformLib::kAllScoreGroups);
  }
}

void cFinishSingleGameBaseState::Finish() {
  cZaruvidFinishSingleGameProcess& process = *mProcess;
  // combinedValid is read again below, after this call may have set it.
  if (!mCounter->combinedValid) mCounter->ValidateWizardScore();
  if (process.GetGameType() == 0) {
    if (mCounter->computed && mCounter->newSuperScorePublic > 0) {
      cZaruvidSuperScore pro;
      // The pro board gets the converted scoreboard value of the native super score; the public
      // value only decides whether an entry is made.
      pro.SetNativeValue(mCounter->newSuperScoreNative);
      userProfile.AddEntry(cZaruvidFinishSingleGameProcess::kProScoreBoard, pro.GetScoreboardValue(), nullptr,
                           PlatformLib::kAllScoreGroups);
    }
    if (mCounter->combinedValid && mCounter->combinedFriendsScore > 0) {
      userProfile.AddEntry(cZaruvidFinishSingleGameProcess::kTeamScoreBoard, mCounter->combinedFriendsScore,
                           nullptr, PlatformLib::kAllScoreGroups);
    }
    // The server address is set before the process that posts the football meta info is made.
    if (process.GetTeam() >= 0 && cLOMInternetCheckProcess::Get()->IsInternetAvailable()) {
      cZaruvidSocketServer::Get()->SetServerAddress(gGameConfig.strServerIP, gGameConfig.serverPort);
      // Runs by itself; nobody waits for it.
      PlatformLib::PPtr<cPostFootballMetaInfoProcess> post(
          new cPostFootballMetaInfoProcess(process.GetScore(), process.GetTeam(), process.GetCountry()));
    }
  }
  // Counts every queued entry, including Init's and any already in the profile; with none, no
  // submit process is made.
  if (userProfile.entries.count > 0) process.SetSubmitScoreProcess(cSubmitScoreProcess::Create());
}

cZaruvidFinishSingleGameProcess::cZaruvidFinishSingleGameProcess(std::int32_t tableContextId,
                                                                 std::int64_t score, std::int32_t gameType)
    : Process(kProcessName, true), mContextId(tableContextId), mScore(score) {
  mCounter.Init(tableContextId, score, gameType);
  AddState(new cFinishSingleGameBaseState);
}

cZaruvidFinishSingleGameProcess::~cZaruvidFinishSingleGameProcess() { DestroyStates(); }

PlatformLib::PPtr<cZaruvidFinishSingleGameProcess> cZaruvidFinishSingleGameProcess::Create(
    std::int32_t tableContextId, std::int64_t score, std::int32_t gameType, bool) {
  // The bool argument is ignored.
  return new cZaruvidFinishSingleGameProcess(tableContextId, score, gameType);
}

PlatformLib::PPtr<PlatformLib::DataBuffer> cZaruvidFinishSingleGameProcess::MakeFootballExtraData(
    std::int32_t team) {
  PlatformLib::PPtr<PlatformLib::DataBuffer> data(new PlatformLib::DataBuffer(kFootballExtraDataBytes));
  std::int32_t at = 0;
  // Writes little-endian, in this order: three fixed 16-bit values, the football context id cut to
  // 16 bits, then the team as 32 bits; at advances past each field.
  data->WriteUInt16L(at, 1);
  data->WriteUInt16L(at, 1);
  data->WriteUInt16L(at, 6);
  data->WriteUInt16L(at, static_cast<std::uint16_t>(kFootballContextId));
  data->WriteUInt32L(at, static_cast<std::uint32_t>(team));
  return data;
}

void cZaruvidFinishSingleGameProcess::AddState(cZaruvidFinishSingleGameProcessState* state) {
  // The process takes ownership either way: a state past kMaxStates is deleted at once instead of
  // kept.
  if (mStateCount >= kMaxStates) {
    delete state;
    return;
  }
  mStates[mStateCount++] = state;
}

void cZaruvidFinishSingleGameProcess::DestroyStates() {
  for (std::int32_t i = 0; i < mStateCount; ++i) delete mStates[i];
  // Zeroing the count makes a second call, such as the destructor's after OnCancel, delete nothing
  // twice.
  mStateCount = 0;
  mCurrentState = 0;
}

bool cZaruvidFinishSingleGameProcess::OnStart(double) {
  const Jy::SharedPointer<cTableInfoBase> table = gTableInfoHolder.FindTableInfoPtrByContextID(mContextId);
  mTeam = -1;
  mCountry = -1;
  mScoreboardId = table != nullptr ? table->leaderboardIdAllTime : -1;
  if (table != nullptr && table->parent != nullptr && table->parent->contextId == kFootballContextId) {
    // Team and country stay -1 unless the table's parent is the football context; a negative team
    // leaves the extra data unset and skips the meta-info post.
    gGameConfig.footballMetaGame.GetTeamAndCountry(mContextId, mTeam, mCountry);
  }
  // An extra-data buffer that is already set is kept.
  if (mTeam >= 0 && mExtraData.IsNull()) mExtraData = MakeFootballExtraData(mTeam);
  mCurrentState = 0;
  // Runs after the scoreboard id and team are set, because the base state's Init reads them.
  for (std::int32_t i = 0; i < mStateCount; ++i) mStates[i]->Init(this);
  mStepFromNextFrame = true;
  return true;
}

bool cZaruvidFinishSingleGameProcess::OnWork(double dt) {
  // The manager may go on to the work step in the frame that started the
  // process; the states step from the next frame.
  if (mStepFromNextFrame) {
    mStepFromNextFrame = false;
    return false;
  }
  // At most one state moves on per frame: a state whose Process returns true is done, and the next
  // one first runs in the following frame.
  if (mCurrentState < mStateCount && mStates[mCurrentState]->Process(static_cast<float>(dt))) ++mCurrentState;
  return mCurrentState >= mStateCount;
}

bool cZaruvidFinishSingleGameProcess::OnStop(double) {
  for (std::int32_t i = 0; i < mStateCount; ++i) mStates[i]->Finish();
  // Comes after every state's Finish, so the write follows the entries they queued.
  userProfile.forceWrite(true);
  return true;
}

bool cZaruvidFinishSingleGameProcess::OnCancel(double) {
  DestroyStates();
  return true;
}
