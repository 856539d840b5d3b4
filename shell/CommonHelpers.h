#pragma once

#include <cstdint>

#include "jy/core/String.h"
#include "jy/core/Ucs2.h"
#include "shell/BufferedString.h"

// Small helpers shared by the menus, the HUD, the dot-matrix layer and the
// download code: score and user-identifier texts, the texts of multiplayer
// limits and penalties, links, and the default viewport.

// How numbers are written; the start-up sets "Mil" for millions in Italian.
extern Jy::EmbeddedUcs2<8> thousandsSeparator;
extern Jy::EmbeddedUcs2<8> decimalPoint;
extern Jy::EmbeddedUcs2<8> millionMeasureText;

// The score in groups of three digits ("1,234,567"); from the threshold on,
// the grouped millions followed by millionMeasureText ("1M"). A negative
// score keeps its sign in front of the grouped digits.
void getScoreString(std::int64_t score, BufferedUcs2& out, std::int64_t abbreviationThreshold);
// A user identifier in groups of four digits joined by "-": 123456789 gives
// "1-2345-6789"; inner groups keep their leading zeros.
void getUserIDString(std::uint64_t id, BufferedUcs2& out);

// The GUI string table's text of a multiplayer score limit (negative limits
// are time limits in seconds) or penalty; the table's empty text for a value
// that has none, and also when there is no GUI table yet.
const Jy::Ucs2& getScoreLimitString(std::int32_t limit);
const Jy::Ucs2& getPenaltyString(std::int32_t penalty);
// The string-table keys behind them; null for a value that has none.
const char* scoreLimitKey(std::int32_t limit);
const char* penaltyKey(std::int32_t penalty);

// Opens the address in the browser.
bool openLink(const Jy::PureString& url);
// The leaderboard of the superscore.
bool isSuperscoreLB(std::int32_t leaderboardId);
// The tall-screen layout of some phones; never on this platform.
bool iphoneXMode();

// The screen's rectangle: the origin, the display manager's size and its
// aspect ratio; not custom.
struct sViewportDefinition {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width;
  std::int32_t height;
  float aspect;
  // Set by the menus for a table shown inside a screen; such a viewport
  // carries its own orientation.
  bool custom = false;
  std::int32_t orientation = 0;

  sViewportDefinition();
};
