#pragma once

#include <cstdint>
#include <limits>

// How a ball-save time is changed for this game: 0 kept, 1 scaled by the
// factor, 2 endless.
struct RVNBallSaveOverride {
  std::int32_t mode = 0;
  float factor = 1.0f;

  float GetLength(float length) const {
    if (mode == 1) return factor * length;
    if (mode == 2) return std::numeric_limits<float>::max();
    return length;
  }
  // A saver that saves once switches off after its save, unless saves are
  // endless.
  bool ShouldTurnOffAfterSave(bool once) const { return once && mode != 2; }
};

// How the balls per game are changed: 0 kept, 1 value added, 2 set to value.
struct RVNBallNumberOverride {
  std::int32_t mode = 0;
  std::int32_t value = 0;

  std::int64_t GetBallNum(std::int64_t balls) const {
    if (mode == 1) return balls + value;
    if (mode == 2) return value;
    return balls;
  }
};

// A game that ends early: 1 when a score is reached, 2 after a playing time.
struct RVNSpecialGameEnd {
  std::int32_t type = 0;
  std::int64_t limit = 0;
};

// The rule tweaks of one running table's game: how it deviates from the
// table's own rules. The host hands them to the table; the ball manager and
// the ball savers ask them during play.
struct RVNTweaks {
  // The special game end tilted a table the player had not tilted.
  bool specialEndTilted = false;
  bool noExtraBalls = false;
  // A lost ball ends without the script's end-of-ball sequence.
  bool skipEndOfBallSequence = false;
  // Added to every allowance of extra balls the script sets.
  std::int32_t extraBallsPerBall = 0;
  RVNBallSaveOverride ballSave;
  RVNBallNumberOverride ballNumber;
  RVNSpecialGameEnd specialGameEnd;
  // Not a normal game: the achievement and legal-state checks skip their
  // factory-settings requirement.
  bool specialGame = false;
  // The script's high-score interface evaluates and counts local high
  // scores only while set.
  bool highScoresAllowed = true;
};
