#pragma once

#include <cstdint>

#include "telemetry/EventEmitterRTIClass.h"

// The events of a table game, raised by the table's game-flow object and
// the playable table by building one and calling Trigger(): the session
// start, a game's start and end, the content progress after a game, the end
// of a hot-seat game, and the player's own best score beaten.

// Descriptors of a static library are linked only when something refers to
// their object file: the lookups by name call this.
void EnsureTableGameEventClassesLinked();

class cZaruvidStartSessionEvent {
  RTI_DECLARE_EVENT_ROOT_CLASS(cZaruvidStartSessionEvent)

 public:
  cZaruvidStartSessionEvent() = default;
};

class cZaruvidGameStartedEvent {
  RTI_DECLARE_EVENT_ROOT_CLASS(cZaruvidGameStartedEvent)

 public:
  cZaruvidGameStartedEvent() = default;
};

// Properties "Score", "Time", "ScoreSpeed", "BestOneMinuteScore",
// "LegalState".
class cZaruvidSingleGameEndEvent {
  RTI_DECLARE_EVENT_ROOT_CLASS(cZaruvidSingleGameEndEvent)

 public:
  // A negative legal state (the game counts) is kept as 0.
  cZaruvidSingleGameEndEvent(std::int64_t score = 0, std::int32_t seconds = 0, std::int64_t scoreSpeed = 0,
                             std::int64_t bestOneMinute = 0, std::int32_t legalState = 0)
      : mScore(score),
        mTime(seconds),
        mScoreSpeed(scoreSpeed),
        mBestOneMinute(bestOneMinute),
        mLegalState(legalState < 0 ? 0 : legalState) {}
  long long GetScore() const { return mScore; }
  int GetTime() const { return mTime; }
  long long GetScoreSpeed() const { return mScoreSpeed; }
  long long GetBestOneMinuteScore() const { return mBestOneMinute; }
  int GetLegalState() const { return mLegalState; }

 private:
  long long mScore;
  int mTime;
  long long mScoreSpeed;
  long long mBestOneMinute;
  int mLegalState;
};

class cZaruvidContentProgressEvent {
  RTI_DECLARE_EVENT_ROOT_CLASS(cZaruvidContentProgressEvent)

 public:
  cZaruvidContentProgressEvent() = default;
};

class cZaruvidLocalHSGameEndEvent {
  RTI_DECLARE_EVENT_ROOT_CLASS(cZaruvidLocalHSGameEndEvent)

 public:
  cZaruvidLocalHSGameEndEvent() = default;
};

class cBeatOwnHighscoreEvent {
  RTI_DECLARE_EVENT_ROOT_CLASS(cBeatOwnHighscoreEvent)

 public:
  cBeatOwnHighscoreEvent() = default;
};
