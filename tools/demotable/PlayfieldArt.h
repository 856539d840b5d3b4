#pragma once

// The demo table's playfield art, painted from the table's own layout: the
// lanes and inlanes, arrows up the table, rings under the bumpers, the
// dim insert shapes under the lamps (the lamps light them), the outhole and
// the plunger lane, and the table's name. One texel is about a millimetre:
// column x shows the table's x = x / width * 0.52 m, row y its depth
// z = y / height * 1.04 m (row 0 the far end).

#include "tools/jyt/JytWriter.h"

namespace DemoTable {

inline constexpr int playfieldArtWidth = 512;
inline constexpr int playfieldArtHeight = 1024;

JyTool::NetpbmImage playfieldArt();

}  // namespace DemoTable
