#pragma once

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "rvn/balls/BallSavers.h"
#include "rvn/balls/PlayerStates.h"
#include "rvn/balls/ScoreDisplaySetup.h"
#include "rvn/dotmatrix/RuntimeMessages.h"
#include "rvn/runtime/TableGame.h"
#include "rvn/runtime/TableNudge.h"
#include "vornix/VXEnumPVP.h"

class BalloutBase;
class DMInterface;
class LauncherBase;
class NudgeManager;
class ScoreBoard;
class VXBall;
class VXTable;

// The on-screen corner of the dot-matrix display.
struct DotmatrixPositionList : VXIndexList {
  static constexpr std::uint32_t kCount = 5;
  static VXStr GetLabel(std::uint32_t index);
};

// Runs one game of one to four players: starts the table, counts the balls
// of the game, decides what a drained ball means (saved, one of a
// multiball, lost, penalty, tilt), hands the end of each ball to the table
// script and back, gives extra balls, switches hot-seat players and reports
// the final score to the running table. The script talks to it through its
// ports: a drain sensor reaches ballout; startBallOutGame starts the
// script's end-of-ball sequence, which answers balloutFinished;
// prepareGameOver starts its game-over sequence, which answers
// gameOverPrepared.
class BallManager : public VXTargetClass<BallManager, ExtraBallHandler>, public TableGame, public NudgeGame {
 public:
  static constexpr std::int32_t kNotCalculated = INT32_MIN;
  static constexpr std::int32_t kMaxPlayers = 4;
  // A ball moving at least this fast (squared, m²/s²) keeps the game active.
  static constexpr float kActiveSpeedSq = 0.0004f;
  static constexpr float kActiveAfter = 1.0f;

  std::int32_t LegalState = 0;
  bool DotmatrixVisible = false;
  float BallCollisionNudgeLimit = 0.0f;
  std::int32_t BallsLeft = 0;
  std::int32_t Players = 0;
  std::int32_t Player = 0;
  bool Run = false;
  bool Spec = false;
  std::int32_t PlayerChange = 0;
  std::int32_t ActualyCalculatedBallsLeftOnThePlayfiled = kNotCalculated;
  std::int32_t BalloutAt = 0;
  ::ScoreDisplaySetup* ScoreDisplaySetup = nullptr;
  bool ballsContactCalculation = false;
  std::int32_t dotmatrixDefaultPosition = 0;
  std::int64_t noBalls = 3;
  DMInterface* DMI = nullptr;
  std::int64_t replayValue = 0;
  ::ScoreDisplaySetup* DefaultScoreDisplaySetup = nullptr;

  static inline std::int32_t sPenalty = -1;
  static inline std::int32_t sStartBallOutGame = -1;
  static inline std::int32_t sManualLaunchNeed = -1;
  static inline std::int32_t sGameOver = -1;
  static inline std::int32_t sStartStartGameGame = -1;
  static inline std::int32_t sNetworkWaitingMessage = -1;
  static inline std::int32_t sAutoLaunchNeed = -1;
  static inline std::int32_t sHideBall = -1;
  static inline std::int32_t sBallsLeftOnThePlayfield = -1;
  static inline std::int32_t sPlayerSelected = -1;
  static inline std::int32_t sShutdownSequenceInitiated = -1;
  static inline std::int32_t sPrepareGameOver = -1;
  static inline std::int32_t sRESET = -1;
  static inline std::int32_t sPIPConfigChanged = -1;

  static void DescribeType(VXTypeBuilder<BallManager>& type);

  // Takes the table, its launcher, score board and nudge manager (a table
  // without one of them is refused), sorts the drain handlers and hands
  // itself to every facade.
  void PreInitialize() override;
  // The default score texts go up.
  void PostInitialize() override;
  void Reset() override;
  // A state with more than four players, or a player outside them, is
  // refused: the load fails and the game stops.
  void Load(DataBufferIOHandler& handler, std::uint32_t saveVersion) override;
  // The mirrors: table state that rides along in the saved properties.
  void PreSave() override;
  bool PostLoad() override;
  // A hot-seat player's state keeps only the player's own counters: the
  // game's players, balls and mirrors are shared by all players.
  bool IsPropertySerializable(const VXPropertyDesc& property) override;

  // ---- player states
  // The table state becomes player p's; hotseat is the table's hot-seat
  // save flag from now on.
  void StoreState(std::int32_t player, bool hotseat);
  // Player p's state becomes the table's; with none stored the table
  // resets. False when the state ended early.
  bool RestoreState(std::int32_t player, bool hotseat);
  const PlayerStates& GetPlayerStates() const { return mStates; }

  // ---- the running table's calls
  void Start() override;
  void InitialReset() override;
  void RaiseReset() override { Raise(sRESET); }
  void RaiseShutdown() override { Raise(sShutdownSequenceInitiated); }
  void Process(float dt) override;
  std::uint64_t GetScore() override;
  // The block of the table's stored state: the current player's state is
  // stored first, so it is fresh.
  void GetStoredState(DataBufferIOHandler& out) override;
  // Reads a block of that stored-state version and restores the current
  // player; a block that names players it cannot hold or lengths past its
  // bytes is refused (false) and changes nothing.
  bool SetStoredState(DataBufferIOHandler& in, std::uint32_t version) override;
  bool SkipStoredState(DataBufferIOHandler& in, std::uint32_t version, std::uint32_t maxState) override {
    return PlayerStates::Skip(in, version, maxState);
  }

  // ---- slots
  void Onballout(const std::int64_t& ball);
  void OnstartGame(const std::int64_t& players);
  void OndebugBallReset() { HideEveryBall(); }
  void OnballoutFinished() { EndOfBall(); }
  void OnpenaltyFinished();
  void OnsetBallPerGame(const std::int64_t& balls);
  void OngameOverPrepared();
  void OnsetBallsContactCalculation(const bool& on) { ballsContactCalculation = on; }

  void PrepareGameOver();
  // The player plays from now on; the player and ball lines follow.
  void SelectPlayer(std::int32_t player);

  // ---- score texts
  // Builds the active setup's lines on the display interface afresh: the
  // score, ball and player lines, and in a local one-player game with
  // detailed feedback the best-minute and score-speed lines. Needs both
  // the setup and the interface; a line without its template is left out.
  void SetupTXT();
  // The setup becomes the active one; its lines go up when the display
  // interface is set.
  void SetScoreDisplaySetup(::ScoreDisplaySetup* setup);
  // Detailed score feedback on or off; off blanks the two detailed lines
  // until the next frame of play writes them.
  void SetDetailedScoreFeedback(bool on) override;
  const VXPtr<MsgBase>& GetPointsText() const { return mPointsText; }
  const VXPtr<MsgBase>& GetPlayersText() const { return mPlayersText; }
  const VXPtr<MsgBase>& GetBallsText() const { return mBallsText; }
  const VXPtr<MsgBase>& GetScoreSpeedText() const { return mScoreSpeedText; }
  const VXPtr<MsgBase>& GetBestOneMinuteText() const { return mBestOneMinuteText; }

  // ---- queries
  std::int32_t GetBallsLeftOnThePlayfield() override;
  std::int32_t BallsInGame();
  std::uint32_t BallsInTable() override;
  std::uint64_t GetMaxScore();
  // The current player's live score, another's stored one, 0 past Players.
  std::uint64_t GetPlayerScore(std::int32_t player) override;
  bool DetailedScoreFeedback = false;
  bool IsActive() override;
  void SoftReset() override;
  bool IsTilted() const;

  // ---- what the nudge manager asks of the game
  bool IsRunning() override { return Run; }
  std::int64_t GetBalloutAt() override { return BalloutAt; }
  void SetBalloutAt(std::int64_t balls) override { BalloutAt = static_cast<std::int32_t>(balls); }
  bool IsLaunching() override;
  void SwitchBallSaverOff() override;
  void SetScoringEnabled(bool enabled) override;
  void SetAllLampsPriority(std::int32_t priority) override;

  LauncherBase* GetLauncher() const { return mLauncher; }

 private:
  bool LocalGame() const;
  void HideEveryBall();
  void EndOfBall();
  void RaiseBallContacts();
  void GameOver();
  void DeactivateResourceOwners();
  void CollectDrainHandlers();
  // The display's palette follows the current hot-seat player.
  void ShowPlayerColour();
  // The property setters: the lines follow a change once both are set.
  void SetDMIProperty(DMInterface* const& dmi);
  void SetScoreDisplaySetupProperty(::ScoreDisplaySetup* const& setup);
  bool CanShowTexts() const { return ScoreDisplaySetup != nullptr && DMI != nullptr; }
  // The text of a key of the ball manager's section.
  VXUcs2 KeyText(const char* key) const;
  VXUcs2 PlayersText() const;
  void UpdateScoreTexts();
  std::int32_t HostPipMode() const;

  VXTable* mTable = nullptr;
  LauncherBase* mLauncher = nullptr;
  ScoreBoard* mScoreBoard = nullptr;
  NudgeManager* mNudge = nullptr;
  bool mInitialContactCalculation = false;
  // The host's picture-in-picture mode as the last reset or frame saw it;
  // -1 before the first reset.
  std::int32_t mSeenPipMode = -1;
  // Highest priority first.
  Jy::DynamicArray<BalloutBase*> mDrainHandlers;
  PlayerStates mStates;
  // The script's property lines run before the display objects are ready:
  // the lines are built from the table's initialisation on.
  bool mInitialized = false;
  VXPtr<MsgBase> mPointsText;
  VXPtr<MsgBase> mPlayersText;
  VXPtr<MsgBase> mBallsText;
  VXPtr<MsgBase> mScoreSpeedText;
  VXPtr<MsgBase> mBestOneMinuteText;
};
