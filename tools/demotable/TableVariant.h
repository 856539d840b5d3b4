#pragma once

// A second table made from the demo table, as a table downloaded from the
// catalogue carries it: the demo game and layout under its own name,
// context id, version, playfield colours, icon, boards and trophies. The
// demo table itself is left as it is.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/demotable/PlayfieldArt.h"

namespace DemoTable {

struct Variant {
  std::string name;
  // The info pane's description ("description_eng="), in the game's
  // fallback language; none when empty (the pane shows the name).
  std::string description;
  std::int32_t contextId = 0;
  // The table's own version ("version="): a catalogue entry whose update
  // version is higher offers the installed table an update.
  std::int32_t version = 1;
  // Its all-time board ("leaderboardId_allTime="): below -1 a game-server
  // board, as the catalogue gives it too.
  std::int32_t allTimeBoard = -1;
  // Its two trophies' ids, at slots 0 and 1.
  std::int32_t trophies[2] = {-1, -1};
  // The menus' colours while the table is chosen.
  std::uint32_t skinColour1 = 0;
  std::uint32_t skinColour2 = 0;
  ArtLook look;
  // A skin of another table: that table's context id ("skinOfTable="), and
  // the platform id its boards are kept under ("PITid="); -1 for neither.
  std::int32_t skinOfTable = -1;
  std::int32_t platformId = -1;
};

// "Night Shift", context id 92, the table the catalogue offers for download:
// boards -9200 (all-time) to -9203, trophies 9201 and 9202, an amber
// playfield titled "NIGHT". Each version differs only in its "version=".
inline constexpr std::int32_t kNightShiftContextId = 92;
inline constexpr const char* kNightShiftPackage = "NightShift";
Variant nightShift(std::int32_t version);

// Its table.cfg.
std::string variantCfg(const Variant& variant, std::int32_t appVersion);
// Its icon (meta/icon.jyt): the upper part of its playfield art, where its
// title and bumpers are, kIconSize square, mip-mapped and stored bottom row
// first as the menus' picture planes show it.
inline constexpr int kIconSize = 128;
JyTool::NetpbmImage variantIconImage(const Variant& variant);

// Writes the table's files into `folder` itself (meta/, gfx/, ... at its
// top, as its package holds them). False with the reason on failure.
bool writeVariantTable(const std::string& folder, const Variant& variant, std::string& error);

}  // namespace DemoTable
