#pragma once

#include <cstdint>

#include "content/ScoreCounter.h"
#include "content/ScoreSubmission.h"
#include "platformlib/core/PPtr.h"
#include "platformlib/io/DataBuffer.h"
#include "platformlib/process/Process.h"

class cZaruvidFinishSingleGameProcess;

// One piece of the end of a game: initialised in order, stepped until done,
// finished in order.
class cZaruvidFinishSingleGameProcessState {
 public:
  virtual ~cZaruvidFinishSingleGameProcessState() = default;
  // Keeps the process (which owns the state) and its score counter.
  virtual void Init(cZaruvidFinishSingleGameProcess* process);
  // True once the state is done.
  virtual bool Process(float) { return true; }
  virtual void Finish() {}

 protected:
  cZaruvidFinishSingleGameProcess* mProcess = nullptr;
  cZaruvidScoreCounter* mCounter = nullptr;
};

// Queues the table's score when it starts, and the pro and team scores, the
// football post and the submission when it finishes.
class cFinishSingleGameBaseState final : public cZaruvidFinishSingleGameProcessState {
 public:
  static constexpr const char* kName = "cFinishSingleGameBaseState";
  void Init(cZaruvidFinishSingleGameProcess* process) override;
  void Finish() override;
};

// The end of a single game: the table's score, the pro score and the team
// score go into the profile's pending list (each only when it beats what is
// queued for its board), a football table's result goes to the meta-game
// service, the submission of every pending score starts and the profile is
// written. The result screen waits for it to finish and reads the counter.
class cZaruvidFinishSingleGameProcess : public PlatformLib::Process {
 public:
  static constexpr const char* kProcessName = "cZaruvidFinishSingleGameProcess";
  static constexpr std::int32_t kMaxStates = 16;
  // The pro-score and the team-score boards.
  static constexpr std::int32_t kProScoreBoard = 978836;
  static constexpr std::int32_t kTeamScoreBoard = 978876;
  // The football table, whose skins are the teams.
  static constexpr std::int32_t kFootballContextId = 49;
  static constexpr std::int32_t kFootballExtraDataBytes = 12;

  // A game of type 0 counts for the boards; other types queue nothing. The
  // flag is the table flow's and changes nothing here. Runs from the next
  // frame.
  static PlatformLib::PPtr<cZaruvidFinishSingleGameProcess> Create(std::int32_t tableContextId,
                                                                   std::int64_t score, std::int32_t gameType,
                                                                   bool flag);

  // The football extra data of a team: u16 1, 1, 6, the base table's
  // context id, then s32 team, little-endian.
  static PlatformLib::PPtr<PlatformLib::DataBuffer> MakeFootballExtraData(std::int32_t team);

  void SetSubmitScoreProcess(const PlatformLib::PPtr<cSubmitScoreProcess>& process) { mSubmit = process; }
  const PlatformLib::PPtr<cSubmitScoreProcess>& GetSubmitScoreProcess() const { return mSubmit; }
  const cZaruvidScoreCounter& GetScoreCounter() const { return mCounter; }
  cZaruvidScoreCounter& GetScoreCounter() { return mCounter; }
  const PlatformLib::PPtr<PlatformLib::DataBuffer>& GetExtraData() const { return mExtraData; }
  std::int32_t GetContextId() const { return mContextId; }
  std::int64_t GetScore() const { return mScore; }
  std::int32_t GetGameType() const { return mCounter.mode; }
  std::int8_t GetTeam() const { return mTeam; }
  std::int8_t GetCountry() const { return mCountry; }
  // The table's own board (-1 when the table is unknown).
  std::int32_t GetScoreboardId() const { return mScoreboardId; }

 protected:
  cZaruvidFinishSingleGameProcess(std::int32_t tableContextId, std::int64_t score, std::int32_t gameType);
  ~cZaruvidFinishSingleGameProcess() override;
  bool OnStart(double dt) override;
  bool OnWork(double dt) override;
  bool OnStop(double dt) override;
  bool OnCancel(double dt) override;

 private:
  void AddState(cZaruvidFinishSingleGameProcessState* state);
  void DestroyStates();

  cZaruvidFinishSingleGameProcessState* mStates[kMaxStates] = {};
  std::int32_t mStateCount = 0;
  std::int32_t mCurrentState = 0;
  cZaruvidScoreCounter mCounter;
  std::int32_t mContextId;
  std::int64_t mScore;
  std::int32_t mScoreboardId = -1;
  PlatformLib::PPtr<PlatformLib::DataBuffer> mExtraData;
  PlatformLib::PPtr<cSubmitScoreProcess> mSubmit;
  std::int8_t mTeam = -1;
  std::int8_t mCountry = -1;
  bool mStepFromNextFrame = false;
};
