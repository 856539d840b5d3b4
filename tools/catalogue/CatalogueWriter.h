#pragma once

// Writes the program's own catalogue data: the server catalogue package
// "VODData.jyp" (every kind of entry it may hold, with icons), the game
// configuration package "game_cfg.jyp" and the built-in catalogue entries
// "preview/Tables.jyp". The program only reads them; this writer is never
// linked into the game.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/jyp/JypWriter.h"

namespace CatalogueTool {

// What the packages list.
struct Options {
  // The catalogue package's version ("version.txt").
  std::int32_t version = 1;
  // The installed demo table the catalogue lists (its "contextId=").
  std::int32_t demoContextId = 90;
  // The current privacy-policy version ("PPVersion"). A fresh profile
  // counts as having accepted version 1, so from 2 on a new player is asked
  // for the legal terms before the first sign-in.
  std::int32_t ppVersion = 2;
  // The game configuration's text ("Config.cfg" of "game_cfg.jyp").
  std::string gameConfig;
  // The downloadable second table, "Night Shift" (package "NightShift"):
  // the size its entry shows (whole megabytes), the version an installed
  // copy below it is offered as an update, and the CRC text its entry
  // carries.
  std::int32_t secondTableSize = 42;
  std::int32_t secondTableUpdateTo = 0;
  std::string secondTableCrc = "0x1234ABCD";
  // More tables, of the catalogue only and of no group, after the others:
  // context ids from kShelfFirstContextId on, each with an icon of its own
  // colour (see shelfIconColour). The table grid shows twelve tables a
  // page: a grid of several pages needs more than that.
  std::int32_t shelfTables = 0;
};

inline constexpr std::int32_t kShelfFirstContextId = 300;
// The shelf table's icon colour (index from 0): red, green and blue steps
// no two of the first 64 share.
struct Rgb8 {
  std::uint8_t r, g, b;
};
inline Rgb8 shelfIconColour(std::int32_t index) {
  return {static_cast<std::uint8_t>(40 + (index % 4) * 60),
          static_cast<std::uint8_t>(40 + (index / 4 % 4) * 60),
          static_cast<std::uint8_t>(40 + (index / 16 % 4) * 60)};
}

// The game server's boards of the two tables: all-time, weekly, multiplayer
// and extra, each below -1 (a board of the game server, not the platform's).
struct Boards {
  std::int32_t allTime, weekly, multi, extra;
};
inline constexpr Boards kDemoBoards = {-9000, -9001, -9002, -9003};
inline constexpr Boards kSecondTableBoards = {-9200, -9201, -9202, -9203};

// The entries of each package.
std::vector<JypTool::Entry> catalogueEntries(const Options& options);
std::vector<JypTool::Entry> gameConfigEntries(const Options& options);
// The metric events configuration ("metric_events.cfg" of "game_cfg.jyp"):
// the telemetry listener and the usage-analytics listeners.
const char* metricEventsConfig();
std::vector<JypTool::Entry> previewEntries(const Options& options);

// Writes "VODData.jyp", "game_cfg.jyp" and "preview/Tables.jyp" below the
// folder (made when missing). False with the reason on failure.
bool writeCatalogue(const std::string& folder, const Options& options, std::string& error);

// Writes what the game server's downloads serve of the catalogue into the
// folder (made when missing): "VODData.jyp" and its version,
// "VODData.version". False with the reason on failure.
bool writeServerCatalogue(const std::string& folder, const Options& options, std::string& error);

}  // namespace CatalogueTool
