/*
 * Reads a triangle mesh and its uniform lookup grid from a block, checks every count, offset and
 * coordinate, and prepares each triangle for ball contact tests. load reads the triangles and the
 * grid header, then hands off to readLists for the list words and cell offsets, and rewrites each
 * list in place to a count followed by triangle indices. Any failure empties the mesh through
 * clear. Triangle::calculate stores the plane, dual vectors and reach sphere that nearestPoint and
 * hasContact read.
 */
#include "table/physics/Mesh.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "jy/core/Bounding.h"
#include "table/physics/BlockReader.h"
#include "table/physics/Material.h"

namespace Physics {

namespace {

// Bytes of one stored triangle: nine floats and the material byte.
constexpr std::int64_t storedTriangleSize = 9 * 4 + 1;
// Below this sine² of the angle between the edges a triangle has no usable normal.
constexpr float thinTriangleLimit = 1.0e-12f;

bool finite(const Jy::Tuple3_float& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

Jy::Vector3_float readVector(BlockReader& in) {
  const float x = in.be_float();
  const float y = in.be_float();
  const float z = in.be_float();
  return {x, y, z};
}

}  // namespace

// D equals aa·bb times the squared sine of the angle between the edges, so the first test drops
// triangles with sin² at most 1e-12; legs (1,0,0) and (0,1,0) give aa = bb = 1, ab = 0, D = 1.
bool Triangle::calculate(float r0) {
  const float aa = Jy::dot(e1, e1);
  const float bb = Jy::dot(e2, e2);
  const float ab = Jy::dot(e1, e2);
  const float D = aa * bb - ab * ab;
  const Jy::Vector3_float e12 = e1 - e2;
  const float cc = Jy::dot(e12, e12);
  const Jy::Vector3_float normal = Jy::cross(e1, e2);
  const float normalSq = normal.lengthSquared();
  if (D > thinTriangleLimit * aa * bb && cc > 0.0f && normalSq > 0.0f) {
    // U and V make q · U and q · V the coordinates u, v in q = u·e1 + v·e2; e1s, e2s and e12s turn
    // a dot product into an edge parameter running 0 to 1.
    U = (e1 * bb - e2 * ab) / D;
    V = (e2 * aa - e1 * ab) / D;
    e1s = e1 / aa;
    e2s = e2 / bb;
    e12s = e12 / cc;
    n = normal / std::sqrt(normalSq);
    d = Jy::dot(n, p0);
    Jy::BoundingSphere_float sphere;
    sphere.calculate(p0, p0 + e1, p0 + e2, 0.03f);
    centre = sphere.centre;
    // The sphere grows by the ball radius, so reachSq bounds the centre distances at which a ball
    // of radius r0 can touch.
    const float reach = sphere.radius + r0;
    reachSq = reach * reach;
    if (finite(U) && finite(V) && finite(e1s) && finite(e2s) && finite(e12s) && finite(n) && finite(centre) &&
        std::isfinite(reachSq)) {
      return true;
    }
  }
  // No area: nothing can touch it.
  n = Jy::Vector3_float(0.0f, 0.0f, 0.0f);
  d = 0.0f;
  centre = p0;
  // A reachSq of −1 makes the sphere test in hasContact reject every point, so a triangle with no
  // area never gives a contact.
  reachSq = -1.0f;
  U = V = e1s = e2s = e12s = Jy::Vector3_float(0.0f, 0.0f, 0.0f);
  return false;
}

// Inside the triangle's prism the answer is p0 + u·e1 + v·e2; elsewhere the signs of u, v and u +
// v − 1 pick an edge or vertex, clamped by its parameter. With p0 at the origin, e1 = (1,0,0) and
// e2 = (0,1,0), P = (2,−1,0) gives u = 2, v = −1, so edge01 runs with t = 2 and returns p0 + e1.
Jy::Point3_float Triangle::nearestPoint(const Jy::Point3_float& P) const {
  const Jy::Vector3_float q = P - p0;
  const float u = Jy::dot(q, U);
  const float v = Jy::dot(q, V);
  const auto edge01 = [&]() -> Jy::Point3_float {
    const float t = Jy::dot(q, e1s);
    if (t < 0.0f) return p0;
    if (t > 1.0f) return p0 + e1;
    return p0 + e1 * t;
  };
  const auto edge02 = [&]() -> Jy::Point3_float {
    const float t = Jy::dot(q, e2s);
    if (t < 0.0f) return p0;
    if (t > 1.0f) return p0 + e2;
    return p0 + e2 * t;
  };
  if (u + v <= 1.0f) {
    if (u >= 0.0f) {
      if (v >= 0.0f) return p0 + e1 * u + e2 * v;
      return edge01();
    }
    if (v >= 0.0f || Jy::dot(q, e1s) < 0.0f) return edge02();
    const float t = Jy::dot(q, e1s);
    if (t > 1.0f) return p0 + e1;
    return p0 + e1 * t;
  }
  if (u < 0.0f) {
    const float h = Jy::dot(q - e2, e12s);
    if (h <= 0.0f) return edge02();
    if (h > 1.0f) return p0 + e1;
    return p0 + e2 + (e1 - e2) * h;
  }
  if (v >= 0.0f) {
    const float h = Jy::dot(q - e2, e12s);
    if (h < 0.0f) return p0 + e2;
    if (h > 1.0f) return p0 + e1;
    return p0 + e2 + (e1 - e2) * h;
  }
  // Here h runs from 0 at p0 + e1 to 1 at p0 + e2.
  const float h = Jy::dot(e1 - q, e12s);
  if (h <= 0.0f) return edge01();
  if (h > 1.0f) return p0 + e2;
  return p0 + e1 + (e2 - e1) * h;
}

bool Triangle::hasContact(const Jy::Point3_float& P, float r) const {
  // The plane distance and the bounding sphere reject most triangles before the exact
  // nearest-point test, which still counts a touch at exactly r.
  const float s = d - Jy::dot(n, P);
  if (s > r || s < -r) return false;
  if ((P - centre).lengthSquared() > reachSq) return false;
  return (nearestPoint(P) - P).lengthSquared() <= r * r;
}

void Mesh::clear() {
  triangles.allocate(0);
  lists.allocate(0);
  cells.allocate(0);
  grid = MeshGrid();
  inertTriangleCount = 0;
  setBounds(0.0f, ballRadius);
}

bool Mesh::load(BlockReader& in) {
  const std::int32_t n = in.be_s32();
  if (in.ok() && n < 0) in.fail("the triangle count is negative");
  // Each stored triangle takes 37 bytes; the count is widened to 64 bits so the product cannot
  // overflow before the size check.
  if (!in.ok() ||
      !in.need(std::int64_t{n} * storedTriangleSize, "the triangle count is larger than the block")) {
    clear();
    return false;
  }
  triangles.allocate(n);
  float boundingSq = 0.0f;
  // Reading stops at the first failure; boundingSq ends as the largest squared distance of any
  // vertex from the mesh origin.
  for (std::int32_t i = 0; i < n && in.ok(); ++i) {
    Triangle& t = triangles[i];
    t.p0 = readVector(in);
    t.e1 = readVector(in);
    t.e2 = readVector(in);
    t.material = in.u8();
    const Jy::Point3_float p1 = t.p0 + t.e1;
    const Jy::Point3_float p2 = t.p0 + t.e2;
    if (!withinBlockReach(t.p0) || !withinBlockReach(p1) || !withinBlockReach(p2))
      in.fail("a triangle lies out of reach");
    if (t.material >= static_cast<std::uint32_t>(materialCount))
      in.fail("a triangle material is 32 or above");
    boundingSq = std::fmax(
        boundingSq, std::fmax(t.p0.lengthSquared(), std::fmax(p1.lengthSquared(), p2.lengthSquared())));
  }

  float cell = in.be_float();
  float r0 = defaultBallRadius;
  // A negative cell size marks a flags word. Bit 0 means a ball radius and a reserved word follow;
  // without it defaultBallRadius stays.
  if (cell < 0.0f) {
    cell = -cell;
    const std::uint32_t flags = in.be_u32();
    if ((flags & 1u) != 0) {
      r0 = in.be_float();
      in.be_u32();  // reserved
    }
  }
  // The reciprocal test rejects cells so small that 1 / cell overflows, since grid.inverseCellSize
  // must be finite.
  if (in.ok() && !(cell > 0.0f && cell <= maxBlockCoordinate && std::isfinite(1.0f / cell))) {
    in.fail("the cell size is not a usable length");
  }
  if (in.ok() && !(r0 > 0.0f && r0 <= maxBlockCoordinate)) in.fail("the ball radius is not a usable length");
  const std::int32_t nx = in.be_s32();
  const std::int32_t ny = in.be_s32();
  const std::int32_t nz = in.be_s32();
  Jy::Point3_float origin;
  origin.x = in.le_float();
  origin.y = in.le_float();
  origin.z = in.le_float();
  if (in.ok() && (nx < 0 || ny < 0 || nz < 0)) in.fail("a grid dimension is negative");
  if (in.ok() && !withinBlockReach(origin)) in.fail("the grid origin lies out of reach");
  const std::int32_t wordCount = in.be_s32();
  if (in.ok() && wordCount < 0) in.fail("the list length is negative");
  // Each cell takes four bytes of the block, which bounds the product; it is
  // formed only once the first two factors are known to leave room.
  std::int64_t cellCount = 0;
  if (in.ok()) {
    const std::int64_t plane = std::int64_t{nx} * ny;
    const std::int64_t cellLimit =
        std::min<std::int64_t>(in.left() / 4, std::numeric_limits<std::int32_t>::max());
    // With nx = ny = 1000 and 4,000,000 bytes left the limit is 1,000,000 cells, so nz = 2 fails
    // and nz = 1 passes; a zero plane gives cellCount 0 whatever nz is.
    if (plane != 0 && nz > cellLimit / plane) {
      in.fail("the grid is larger than the block");
    } else {
      cellCount = plane * nz;
    }
  }
  if (!in.ok() || !readLists(in, wordCount, cellCount)) {
    clear();
    return false;
  }

  // Cell size and ball radius change only after everything has been read, so a failed load calls
  // clear with the previous radius.
  cellSize = cell;
  ballRadius = r0;
  inertTriangleCount = 0;
  for (Triangle& t : triangles) {
    if (!t.calculate(r0)) ++inertTriangleCount;
  }
  setBounds(std::sqrt(boundingSq), r0);
  // The grid keeps raw pointers into triangles and cells, so those arrays must not be reallocated
  // while it is in use.
  grid.triangles = triangles.items;
  grid.inverseCellSize = 1.0f / cell;
  grid.nx = nx;
  grid.ny = ny;
  grid.nz = nz;
  grid.origin = origin;
  grid.cells = cells.items;
  gridMaximum =
      origin +
      Jy::Vector3_float(static_cast<float>(nx), static_cast<float>(ny), static_cast<float>(nz)) * cell;
  return true;
}

bool Mesh::readLists(BlockReader& in, std::int32_t wordCount, std::int64_t cellCount) {
  if (!in.need(std::int64_t{wordCount} * 2, "the list length is larger than the block")) return false;
  // Four padding words follow the stored ones, so wordCount + 4 must still fit in an int32.
  if (wordCount > std::numeric_limits<std::int32_t>::max() - 4) {
    in.fail("the list length is larger than the block");
    return false;
  }
  // Four zero words follow the stored ones. Offset wordCount lands on the first of them, which
  // reads as a count of 0 after the rewrite.
  lists.allocate(wordCount + 4);
  std::uint16_t* words = lists.items;
  const std::int32_t triangleCount = triangles.count;
  for (std::int32_t i = 0; i < wordCount; ++i) {
    words[i] = in.be_u16();
    // Stored entries are the triangle index plus 1, and 0 ends a list, so the largest allowed
    // value is the triangle count.
    if (words[i] > triangleCount) in.fail("a list names a triangle beyond the count");
  }
  for (std::int32_t i = wordCount; i < wordCount + 4; ++i) words[i] = 0;
  if (wordCount > 0 && words[wordCount - 1] != 0) in.fail("the last list has no end");
  if (!in.ok() || !in.need(cellCount * 4, "the grid is larger than the block")) return false;

  cells.allocate(static_cast<std::int32_t>(cellCount));
  // Offsets are checked against the words as stored: a list starts at 0 or
  // right after a terminating 0; wordCount is the empty list.
  for (std::int64_t c = 0; c < cellCount; ++c) {
    const std::int32_t offset = in.be_s32();
    const bool listStart =
        offset == wordCount || (offset >= 0 && offset < wordCount && (offset == 0 || words[offset - 1] == 0));
    if (!listStart) {
      in.fail("a cell offset does not name the start of a list");
      return false;
    }
    // Each cell keeps pointing at the same index, where the rewrite below puts the list's count.
    cells[static_cast<std::int32_t>(c)] = words + offset;
  }

  // [t1 + 1, …, tk + 1, 0] becomes [k, t1, …, tk] in place.
  std::int32_t start = 0;
  for (std::int32_t i = 0; i < wordCount; ++i) {
    if (words[i] != 0) continue;
    const std::int32_t k = i - start;
    if (k > std::numeric_limits<std::uint16_t>::max()) {
      in.fail("a list is longer than a count word holds");
      return false;
    }
    // Working from the end, each entry moves one word right and loses 1; stored [3, 5, 0] becomes
    // [2, 2, 4], a count of two and then triangles 2 and 4.
    for (std::int32_t j = i; j > start; --j) words[j] = static_cast<std::uint16_t>(words[j - 1] - 1);
    words[start] = static_cast<std::uint16_t>(k);
    start = i + 1;
  }
  return in.ok();
}

// This check and hasSolidMaterial both return false on an empty mesh; materials 0 and 1 are the
// only non-solid ones.
bool Mesh::hasNoPhysicsOrSensorMaterial() const {
  for (const Triangle& t : triangles) {
    if (t.material < static_cast<std::uint32_t>(firstSolidMaterial)) return true;
  }
  return false;
}

bool Mesh::hasSolidMaterial() const {
  for (const Triangle& t : triangles) {
    if (t.material >= static_cast<std::uint32_t>(firstSolidMaterial)) return true;
  }
  return false;
}

}  // namespace Physics
