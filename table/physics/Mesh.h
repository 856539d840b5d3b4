#pragma once

// The collision mesh: triangles with everything a contact test needs
// computed once at load, and a uniform grid whose cells each list the
// triangles a ball centred anywhere in the cell can touch, so the contact
// search and the mesh sensors test one short list per ball.
//
// A mesh block comes from a downloaded table and is checked whole before
// anything is kept: counts against the bytes left, every float finite and
// within reach of a table, materials, grid size, list words and cell
// offsets (each cell must name the start of a list or the empty list). A
// triangle with no area has no normal; it is kept, so the list numbers stay
// valid, but it never reports a contact.

#include <cmath>
#include <cstdint>

#include "jy/containers/Array.h"
#include "jy/core/Tuple.h"
#include "table/physics/Collidable.h"

namespace Physics {

class BlockReader;

// No coordinate of a physics block lies farther than this from its origin
// (metres): a table is about one metre, and beyond it products of
// coordinates could overflow.
inline constexpr float maxBlockCoordinate = 1.0e4f;

// Every coordinate within maxBlockCoordinate (false for NaN).
inline bool withinBlockReach(const Jy::Tuple3_float& p) {
  return std::fabs(p.x) <= maxBlockCoordinate && std::fabs(p.y) <= maxBlockCoordinate &&
         std::fabs(p.z) <= maxBlockCoordinate;
}

struct Triangle {
  // The fields of the early rejections first, so they share a cache line.
  Jy::Vector3_float n;  // unit normal, normalize(e1 × e2); 0 when inert
  float d;              // plane offset n·p0
  Jy::Point3_float centre;
  float reachSq;  // (ρ + r0)² of the bounding sphere; -1 when inert
  Jy::Point3_float p0;
  Jy::Vector3_float e1, e2;    // p1 − p0, p2 − p0
  Jy::Vector3_float U, V;      // barycentric duals: (P − p0)·U, (P − p0)·V
  Jy::Vector3_float e1s, e2s;  // e1 / (e1·e1), e2 / (e2·e2)
  Jy::Vector3_float e12s;      // (e1 − e2) / |e1 − e2|²
  std::uint32_t material;

  // Fills the derived fields for balls of radius r0 from p0, e1 and e2. A
  // triangle without area (or one so thin its duals are not finite) is made
  // inert and answers false.
  bool calculate(float r0);
  bool inert() const { return reachSq < 0.0f; }
  // The point of the triangle nearest to P.
  Jy::Point3_float nearestPoint(const Jy::Point3_float& P) const;
  // Whether a sphere of radius r centred at P touches the triangle.
  bool hasContact(const Jy::Point3_float& P, float r) const;
};

// What a contact search reads of a mesh; bodies and sensor candidates keep a
// copy so the search touches one object. An empty grid (a sphere's) finds
// no cell anywhere.
struct MeshGrid {
  const Triangle* triangles = nullptr;
  float inverseCellSize = 0.0f;
  std::int32_t nx = 0, ny = 0, nz = 0;
  Jy::Point3_float origin{0.0f, 0.0f, 0.0f};
  const std::uint16_t* const* cells = nullptr;

  // The list of the cell holding p, as [k, t1, …, tk], or null outside the
  // grid. A point on a cell's lower face is in that cell; any coordinate
  // below the origin (or not a number) is outside.
  const std::uint16_t* lookup(const Jy::Tuple3_float& p) const {
    const float ax = p.x - origin.x;
    const float ay = p.y - origin.y;
    const float az = p.z - origin.z;
    // Written so that NaN fails every test before a conversion to int.
    if (!(ax >= 0.0f && ay >= 0.0f && az >= 0.0f)) return nullptr;
    const float fx = ax * inverseCellSize;
    const float fy = ay * inverseCellSize;
    const float fz = az * inverseCellSize;
    if (!(fx < static_cast<float>(nx) && fy < static_cast<float>(ny) && fz < static_cast<float>(nz)))
      return nullptr;
    const std::int32_t ix = static_cast<std::int32_t>(fx);
    const std::int32_t iy = static_cast<std::int32_t>(fy);
    const std::int32_t iz = static_cast<std::int32_t>(fz);
    // Large dimensions round when made float; the integer test keeps the index inside.
    if (ix >= nx || iy >= ny || iz >= nz) return nullptr;
    return cells[ix + nx * (iy + ny * iz)];
  }
};

class Mesh final : public Collidable {
 public:
  Jy::Array<Triangle> triangles;
  float cellSize = 0.0f;
  float ballRadius = defaultBallRadius;  // r0
  Jy::Point3_float gridMaximum{0.0f, 0.0f, 0.0f};
  // Count-prefixed lists [k, t1, …, tk], then four zero words (an empty list).
  Jy::Array<std::uint16_t> lists;
  // nx·ny·nz pointers into `lists`, cell (ix, iy, iz) at ix + nx·(iy + ny·iz).
  Jy::Array<const std::uint16_t*> cells;
  MeshGrid grid;
  std::int32_t inertTriangleCount = 0;

  Mesh() = default;

  // Reads a collision mesh block; false (with the reader failed and the
  // mesh left empty) when the block is inconsistent. The caller checks that
  // the block was consumed whole.
  bool load(BlockReader& in);

  bool isSphere() const override { return false; }
  bool hasNoPhysicsOrSensorMaterial() const override;
  bool hasSolidMaterial() const override;
  // A mesh has no saved state.
  bool loadState(StateReader&) override { return true; }
  void saveState(StateWriter&) const override {}

 private:
  bool readLists(BlockReader& in, std::int32_t wordCount, std::int64_t cellCount);
  void clear();
};

}  // namespace Physics
