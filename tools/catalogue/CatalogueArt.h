#pragma once

// The catalogue's table pictures, painted: each table's icon shows a
// playfield in its own colours under its name, and a group's icon shows
// small playfields of its tables under the group's name.

#include <cstdint>
#include <vector>

namespace CatalogueTool {

struct IconLook {
  const char* line1;  // the name's first line (capitals, digits, spaces)
  const char* line2;  // its second line, or ""
  std::uint8_t r, g, b;  // the table's colour
};

// The .jyt bytes (R8G8B8, mip-mapped, 128 x 128) of a table's icon.
std::vector<std::uint8_t> tableIcon(const IconLook& look);
// The same for a group of tables of the given colours.
std::vector<std::uint8_t> groupIcon(const IconLook& look, const std::vector<IconLook>& tables);

}  // namespace CatalogueTool
