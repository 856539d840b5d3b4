#include "menu/LaunchButton.h"

#include "table/TableHudLayout.h"

std::int32_t launchButtonPos = 0;

namespace {

// Linked in with the HUD that writes the position; until then the layout
// keeps the button on the right, as position 0 does.
const bool installed = (TableHudLayout::launchButtonPosition = &launchButtonPos, true);

}  // namespace
