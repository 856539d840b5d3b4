#pragma once

#include <cstdint>
#include <vector>

class Table;

// What a held table's picture depends on beyond its world, as bytes to
// compare: the table and its picture revision (which counts every step that
// moves the world, the trophy or the display, a debug key and a reset or
// restored state), the target's size and identity, the camera's placement
// and lens, the viewport, the detail level, the picture-in-picture switch,
// the dot-matrix display's dots, palette and materials, and the floating
// scores. Two frames with the same bytes draw the same picture of the
// table.
std::vector<std::uint8_t> HeldTableView(const Table& table, std::int32_t width, std::int32_t height,
                                        const void* target);
