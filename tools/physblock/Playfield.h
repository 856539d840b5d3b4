#pragma once

// Collision geometry for tests, benchmarks and demo tables: flat pieces and
// posts, and whole procedural playfields of a chosen size. Everything is
// in metres, y up; a playfield lies on y = 0 with its far end at z = 0 and
// its near end (where gravity tilted toward +z rolls a ball) at z = length.
// The same options always give the same triangles.

#include <cstdint>
#include <vector>

#include "tools/physblock/PhysicsBlockWriter.h"

namespace PhysTool {

// The quad a–b–c–d (corners in order round its edge) cut into cutsU × cutsV
// cells of two triangles each.
void appendQuad(std::vector<Triangle>& out, const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d,
                std::int32_t cutsU, std::int32_t cutsV, std::uint8_t material);

// A closed box from `lo` to `hi`, each face one quad cut once.
void appendBox(std::vector<Triangle>& out, const Vec3& lo, const Vec3& hi, std::uint8_t material);

// An upright post standing on `base`: `segments` side quads and a top fan.
void appendPost(std::vector<Triangle>& out, const Vec3& base, float radius, float height,
                std::int32_t segments, std::uint8_t material);

struct PlayfieldOptions {
  // About this many triangles in all (at least a few hundred are made).
  std::int32_t triangles = 2000;
  std::uint32_t seed = 1;
  float width = 0.52f;
  float length = 1.04f;
  float wallHeight = 0.05f;
  std::uint8_t floorMaterial = 2;
  std::uint8_t wallMaterial = 3;
  std::uint8_t postMaterial = 4;
};

// A closed playfield: a tessellated floor (about 60 % of the triangles),
// four walls (10 %) and posts placed by a seeded generator (30 %), with
// room between posts and walls for a ball to pass.
std::vector<Triangle> makePlayfield(const PlayfieldOptions& options);

}  // namespace PhysTool
