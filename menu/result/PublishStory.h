#pragma once

#include <cstdint>

// What a finished game has to tell on a social network, handed from the
// result screen to the publishing screen.
struct sPublishStory {
  enum : std::int32_t {
    kNone = -1,
    kGeneral = 0,
    kPersonalBest = 1,
    kFirstOnTable = 2,
    kFirstOnSuperScore = 3,
  };
  std::int32_t kind = kNone;
  std::int32_t tableContextId = -1;
  // The score, or for a super-score story its public value.
  std::int64_t value = 0;
};
