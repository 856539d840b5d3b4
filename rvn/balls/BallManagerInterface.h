#pragma once

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "vornix/VXTargetClass.h"

class BallManager;
class BallSaverBase;

// The table script's questions about the game and its commands to the ball
// saver, the launcher and the extra-ball counters: each question is a slot
// whose answer signal this same facade raises at once, so only its own
// connections hear it. A table may have any number of them.
class BallManagerInterface : public VXTargetClass<BallManagerInterface, VXTarget> {
 public:
  static inline std::int32_t sExtraballAvailable = -1;
  static inline std::int32_t sTotalExtraBalls = -1;
  static inline std::int32_t sLockedExtraBalls = -1;
  static inline std::int32_t sAvailableExtraBalls = -1;
  static inline std::int32_t sNumberOfPlayers = -1;
  static inline std::int32_t sActualPlayer = -1;
  static inline std::int32_t sPlayerScore = -1;
  static inline std::int32_t sBallsLeft = -1;
  static inline std::int32_t sBallsLeftOnThePlayfield = -1;
  static inline std::int32_t sBallSaverStatus = -1;
  static inline std::int32_t sBallSaverOnce = -1;
  static inline std::int32_t sBallSaverRemainingTime = -1;
  static inline std::int32_t sExtraBallAccepted = -1;
  static inline std::int32_t sExtraBallDenied = -1;
  static inline std::int32_t sLastPlayer = -1;
  static inline std::int32_t sMultiplayerGame = -1;
  static inline std::int32_t sRemainingBalls = -1;
  static inline std::int32_t sHotSeatGame = -1;

  static void DescribeType(VXTypeBuilder<BallManagerInterface>& type);

  // Takes the table's ball manager (which also hands itself to every
  // facade as it initialises).
  void Initialize() override;
  void SetBallManager(BallManager* manager) { mManager = manager; }

  void OngetBallSaverStatus();
  void OngetBallSaver_Once();
  void OngetBallSaver_remainingTime();
  void OnstartBallSaver(const float& seconds);
  void OnstartBallSaverOnce();
  void OnstartBallSaverOnceAtTime(const float& seconds);
  void OnsaveBallOff();
  void OnextraBallReached();
  void OnlauncANewBall() { RaiseOnLauncher("autoLaunchNeed"); }
  void OnlauncANewBall_manual() { RaiseOnLauncher("maunualLaunchNeed"); }
  void OngetNumberOfPlayers();
  void OngetBallsLeftOnThePlayfield();
  void OngetActualPlayer();
  void OngetPlayerScore(const std::int64_t& player);
  void OngetAllPlayersScore();
  void OngetExtraballAvailable();
  void OnsetBallsNumberOfBallout(const std::int64_t& balls);
  void OnisLastPlayer();
  void OnisMultiplayerGame();
  void OngetRemainingBalls();
  void OnsetDotMatrixVisible(const bool& visible);
  void OnisHotSeatGame();

 private:
  // Null without a ball manager, a launcher or its ball saver: the
  // question goes unanswered.
  BallSaverBase* Saver() const;
  void RaiseOnLauncher(const char* signal);
  bool Multiplayer() const;

  BallManager* mManager = nullptr;
};

// Orders the players of a game by score, lowest first, and hands them out
// one place at a time.
class Ranking : public VXTargetClass<Ranking, VXTarget> {
 public:
  std::int32_t PlaceCounter = 0;
  // Player indices in place order.
  Jy::DynamicArray<std::int64_t> Players;
  // Scores by player index.
  Jy::DynamicArray<std::int64_t> Scores;

  static inline std::int32_t sPlace = -1;
  static inline std::int32_t sPlayerScore[4] = {-1, -1, -1, -1};

  static void DescribeType(VXTypeBuilder<Ranking>& type);

  // Rebuilds the order from the ball manager.
  void Reset() override;
  // Hands out the next place; nothing before the first reset.
  void OngetNext();

 private:
  BallManager* mManager = nullptr;
};
