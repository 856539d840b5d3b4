#pragma once

// The demo table's playfield art, painted from the table's own layout: the
// lanes and inlanes, arrows up the table, rings under the bumpers, the
// dim insert shapes under the lamps (the lamps light them), the outhole and
// the plunger lane, and the table's name. One texel is about a millimetre:
// column x shows the table's x = x / width * 0.52 m, row y its depth
// z = y / height * 1.04 m (row 0 the far end).

#include <cstdint>

#include "tools/jyt/JytWriter.h"

namespace DemoTable {

inline constexpr int playfieldArtWidth = 512;
inline constexpr int playfieldArtHeight = 1024;

// What sets one table's art apart: its title across the top (its left edge
// in metres, as the title is not centred by width) and the background's
// colours, far end to flippers, with the glow about the bumpers. The
// defaults are the demo table's.
struct ArtLook {
  const char* title = "DEMO";
  float titleLeft = 0.1455f;
  std::uint8_t farColour[3] = {16, 24, 78};
  std::uint8_t nearColour[3] = {58, 16, 72};
  std::uint8_t glowColour[3] = {40, 70, 170};
};

JyTool::NetpbmImage playfieldArt(const ArtLook& look = {});

}  // namespace DemoTable
