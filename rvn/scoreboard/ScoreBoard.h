#pragma once

#include <cstdint>

#include "rvn/runtime/ArcadeFX.h"

// The table's score: every point a player scores passes through it. It
// keeps the score log a game starts, from which the score speed follows.
class ScoreBoard : public VXTargetClass<ScoreBoard, ArcadeFX> {
 public:
  // Below this much game time the score speed is 0.
  static constexpr float kMinimumLogTime = 0.000001f;

  // While false, nothing is added.
  bool Enabled = true;
  // The best score of any 60 seconds since the log started.
  std::int64_t BestOneMinute = 0;
  std::int64_t Score = 0;
  // The game time at which the score log started.
  float Time = 0.0f;

  static void DescribeType(VXTypeBuilder<ScoreBoard>& type);
  // The score and the scoring switch; the log stays until the next game.
  void Reset() override;
  void Onreset() { Reset(); }

  // The log starts now: emptied, its best minute 0.
  void StartScoreLog();
  // Points per second of game time since the log started.
  float GetScoreSpeed() const;
};

// "ScoreBoard".
void RegisterScoreBoardTypes();
