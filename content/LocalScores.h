#pragma once

#include <cstdint>

// The hook through which submitted scores reach the friends leaderboard. It
// keeps no scores of its own. One global, gLocalScores, initialised at engine
// start-up.
class cZaruvidLocalScoreHolder {
 public:
  // Nothing to set up: the holder has no state.
  void Init() {}
  // The holder keeps no scores: always 0.
  std::int64_t GetLocalScore(std::int32_t) const { return 0; }
};

extern cZaruvidLocalScoreHolder gLocalScores;
