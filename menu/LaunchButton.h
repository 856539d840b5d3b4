#pragma once

#include <cstdint>

// Where the in-game HUD puts the on-screen launch button, chosen from the
// on-screen button state: 1 left, 3 top, 4 bottom, anything else right. The
// table's HUD layout places the button by it.
extern std::int32_t launchButtonPos;
