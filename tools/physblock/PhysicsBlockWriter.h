#pragma once

// Writes the physics blocks that table models carry in their nodes'
// application data, for tests, fixtures, benchmarks and demo content; the
// model writer embeds them as bytes. The engine only reads them.
//
// A mesh block's grid is built the way the reader relies on: each cell
// lists every triangle that comes within the ball radius r0 of the cell's
// box (tested against the box grown by r0 on every side, so a few triangles
// near a corner are listed without need), cells with the same content share
// one list, and cells with none name the empty list after the last word.

#include <cstdint>
#include <string>
#include <vector>

namespace PhysTool {

struct Vec3 {
  float x, y, z;
};

struct Triangle {
  Vec3 p0, p1, p2;
  std::uint8_t material = 2;
};

struct MeshOptions {
  float cellSize = 0.05f;
  // The ball radius the lists are built for.
  float ballRadius = 0.0135f;
  // How the header is written: 0 a positive cell size (the reader then
  // assumes 0.0135 for the ball radius); 1 a negative cell size and flags 0;
  // 2 a negative cell size, flags bit 0 and the ball radius with its
  // reserved word.
  int headerForm = 2;
  // The grid covers the triangles' bounds grown by the ball radius unless
  // given here (origin and dimensions both).
  bool explicitGrid = false;
  Vec3 origin{0.0f, 0.0f, 0.0f};
  std::int32_t nx = 0, ny = 0, nz = 0;
};

// Where the parts of a written mesh block lie, for tests that damage them.
struct MeshLayout {
  std::size_t cellSizeOffset = 0;
  std::size_t dimensionsOffset = 0;
  std::size_t originOffset = 0;
  std::size_t listLengthOffset = 0;
  std::size_t listsOffset = 0;
  std::size_t cellOffsetsOffset = 0;
  std::int32_t nx = 0, ny = 0, nz = 0;
  std::int32_t listWords = 0;
  // Per cell (x fastest): the number of triangles listed.
  std::vector<std::int32_t> cellCounts;
};

// A collision mesh block (record 4098). False with the reason for more
// triangles than a list word can number (65,535), a cell size or radius
// that is not positive, or a grid of more than 2^26 cells.
bool writeMeshBlock(const std::vector<Triangle>& triangles, const MeshOptions& options,
                    std::vector<std::uint8_t>& out, std::string& error, MeshLayout* layout = nullptr);

// The block of a sphere (4100) or curve (4128) node, or of any other node:
// the big-endian material word.
std::vector<std::uint8_t> writeMaterialBlock(std::int32_t material);

}  // namespace PhysTool
