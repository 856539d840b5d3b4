#pragma once

#include <cstdint>

#include "jy/core/String.h"

// What watchTrailer did.
struct sTrailerOutcome {
  // The table it was asked for (the active table for -1).
  std::int32_t tableId = -1;
  // The trailer was handed to the video player (false also when the player
  // refused it).
  bool played = false;
  // The string-table key of the message shown instead of a trailer; empty
  // when the table has one.
  Jy::String messageKey;
};

// Shows the trailer of a table (the active one for -1): the trailer address
// of its record goes to the video player; a table without one (or without a
// record) gets a message box with its coming-soon text and an OK button.
// The watch-trailer event is raised either way.
sTrailerOutcome watchTrailer(std::int32_t contextId);
