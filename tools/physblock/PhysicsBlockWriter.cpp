/*
 * Builds a collision mesh block from triangles. It sizes a uniform grid around them or takes the
 * caller's. For each cell it finds every triangle within the ball radius with a separating-axis
 * test, and each distinct triangle list is stored once. The block holds the triangle count, each
 * triangle as a corner, two edges and a material byte, the cell-size header, grid dimensions,
 * origin, the shared list words and one list offset per cell, all big-endian except the origin. An
 * optional MeshLayout receives the section offsets and per-cell counts.
 */
#include "tools/physblock/PhysicsBlockWriter.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>

namespace PhysTool {

namespace {

// Big-endian, most significant byte first: 0x01020304 is written as 01 02 03 04.
void putU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 24));
  out.push_back(static_cast<std::uint8_t>(v >> 16));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}
void putS32(std::vector<std::uint8_t>& out, std::int32_t v) { putU32(out, static_cast<std::uint32_t>(v)); }
void putFloat(std::vector<std::uint8_t>& out, float v) { putU32(out, std::bit_cast<std::uint32_t>(v)); }
// Little-endian; only the grid origin is written this way.
void putFloatLe(std::vector<std::uint8_t>& out, float v) {
  const std::uint32_t b = std::bit_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(b >> (8 * i)));
}
void putU16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}

Vec3 sub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 cross(const Vec3& a, const Vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float component(const Vec3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// Separating-axis test of a triangle against the box (centre c, half-sizes
// h): the box's three axes, the triangle's normal and the nine edge crosses.
bool triangleOverlapsBox(const Triangle& t, const Vec3& c, const Vec3& h) {
  // Moving the triangle so the box centre sits at zero lets each axis compare the vertex
  // projections with the box's projected half-extent.
  const Vec3 v[3] = {sub(t.p0, c), sub(t.p1, c), sub(t.p2, c)};
  const auto separated = [&](const Vec3& axis) {
    const float p0 = dot(v[0], axis), p1 = dot(v[1], axis), p2 = dot(v[2], axis);
    // r is the box's half-extent along the axis; projections all above r or all below -r mean no
    // overlap. A zero axis, as from parallel vectors, gives r 0 and projections 0, so it never
    // separates.
    const float r = h.x * std::fabs(axis.x) + h.y * std::fabs(axis.y) + h.z * std::fabs(axis.z);
    return std::min({p0, p1, p2}) > r || std::max({p0, p1, p2}) < -r;
  };
  const Vec3 boxAxes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  const Vec3 edges[3] = {sub(v[1], v[0]), sub(v[2], v[1]), sub(v[0], v[2])};
  for (const Vec3& a : boxAxes) {
    if (separated(a)) return false;
  }
  // The triangle's normal, from two of its edges.
  if (separated(cross(edges[0], edges[1]))) return false;
  for (const Vec3& a : boxAxes) {
    for (const Vec3& e : edges) {
      // Crosses of the box axes with the edges cover edge against edge; the shapes overlap only
      // when none of the thirteen axes separates them.
      if (separated(cross(a, e))) return false;
    }
  }
  return true;
}

}  // namespace

bool writeMeshBlock(const std::vector<Triangle>& triangles, const MeshOptions& options,
                    std::vector<std::uint8_t>& out, std::string& error, MeshLayout* layout) {
  out.clear();
  const float cell = options.cellSize;
  const float r0 = options.ballRadius;
  // Written as negated tests so that NaN is refused as well.
  if (!(cell > 0.0f) || !(r0 > 0.0f)) {
    error = "the cell size and the ball radius must be positive";
    return false;
  }
  // Triangle numbers are stored plus one in 16-bit words, so at most 65535 fit.
  if (triangles.size() > std::numeric_limits<std::uint16_t>::max()) {
    error = "a mesh block numbers at most 65535 triangles";
    return false;
  }

  Vec3 origin = options.origin;
  std::int64_t n[3] = {options.nx, options.ny, options.nz};
  // Automatic grid: the corners' bounding box grown by r0 on each side, or the single point at
  // zero with no triangles. Example: x from 0 to 10, r0 1 and cell 4 give origin -1 and ceil(12/4)
  // = 3 cells.
  if (!options.explicitGrid) {
    Vec3 lo{0, 0, 0}, hi{0, 0, 0};
    if (!triangles.empty()) lo = hi = triangles[0].p0;
    for (const Triangle& t : triangles) {
      for (const Vec3& p : {t.p0, t.p1, t.p2}) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
      }
    }
    origin = {lo.x - r0, lo.y - r0, lo.z - r0};
    for (int a = 0; a < 3; ++a) {
      n[a] = std::max<std::int64_t>(
          1, static_cast<std::int64_t>(std::ceil((component(hi, a) - component(lo, a) + 2.0f * r0) / cell)));
    }
  }
  const std::int64_t cellCount = n[0] * n[1] * n[2];
  // The cap of 2^26 cells bounds the per-cell vectors allocated below.
  if (cellCount > (std::int64_t{1} << 26)) {
    error = "the grid has too many cells";
    return false;
  }

  // Cell contents: every triangle overlapping the cell box grown by r0.
  std::vector<std::vector<std::uint16_t>> contents(static_cast<std::size_t>(cellCount));
  // Each cell box is grown by r0 on every side, so a triangle is listed wherever a ball centred in
  // the cell could touch it.
  const Vec3 half{cell * 0.5f + r0, cell * 0.5f + r0, cell * 0.5f + r0};
  for (std::size_t t = 0; t < triangles.size(); ++t) {
    const Triangle& tri = triangles[t];
    std::int64_t first[3], last[3];
    bool inside = true;
    for (int a = 0; a < 3; ++a) {
      // Cell range of the triangle's grown bounds, clamped to the grid; a triangle outside on any
      // axis is skipped. Example: lo 2.5, origin -1, cell 4 gives floor(3.5/4) = 0.
      const float lo = std::min({component(tri.p0, a), component(tri.p1, a), component(tri.p2, a)}) - r0;
      const float hi = std::max({component(tri.p0, a), component(tri.p1, a), component(tri.p2, a)}) + r0;
      first[a] = std::max<std::int64_t>(
          0, static_cast<std::int64_t>(std::floor((lo - component(origin, a)) / cell)));
      last[a] = std::min<std::int64_t>(
          n[a] - 1, static_cast<std::int64_t>(std::floor((hi - component(origin, a)) / cell)));
      if (first[a] > last[a]) inside = false;
    }
    if (!inside) continue;
    for (std::int64_t z = first[2]; z <= last[2]; ++z) {
      for (std::int64_t y = first[1]; y <= last[1]; ++y) {
        for (std::int64_t x = first[0]; x <= last[0]; ++x) {
          const Vec3 centre{origin.x + (static_cast<float>(x) + 0.5f) * cell,
                            origin.y + (static_cast<float>(y) + 0.5f) * cell,
                            origin.z + (static_cast<float>(z) + 0.5f) * cell};
          if (triangleOverlapsBox(tri, centre, half)) {
            // Cells are indexed with x fastest, then y, then z.
            contents[static_cast<std::size_t>(x + n[0] * (y + n[1] * z))].push_back(
                static_cast<std::uint16_t>(t));
          }
        }
      }
    }
  }

  // One stored list per distinct content; an empty cell names the word
  // after the last list.
  std::vector<std::uint16_t> words;
  std::vector<std::int32_t> offsets(static_cast<std::size_t>(cellCount));
  std::map<std::vector<std::uint16_t>, std::int32_t> stored;
  std::vector<std::size_t> emptyCells;
  for (std::size_t c = 0; c < contents.size(); ++c) {
    if (contents[c].empty()) {
      emptyCells.push_back(c);
      continue;
    }
    // The first cell with a given content appends it, each triangle index plus one and ended by 0,
    // and later cells reuse its offset. Example: content {0, 2} becomes words 1 3 0.
    const auto [it, added] = stored.emplace(contents[c], static_cast<std::int32_t>(words.size()));
    if (added) {
      for (std::uint16_t t : contents[c]) words.push_back(static_cast<std::uint16_t>(t + 1));
      words.push_back(0);
    }
    offsets[c] = it->second;
  }
  // This is done after the loop because the end of the lists is known only once every list is
  // stored.
  for (std::size_t c : emptyCells) offsets[c] = static_cast<std::int32_t>(words.size());

  putS32(out, static_cast<std::int32_t>(triangles.size()));
  for (const Triangle& t : triangles) {
    // Each triangle is p0 followed by the edges p1-p0 and p2-p0, nine floats, then its material
    // byte.
    const Vec3 e1 = sub(t.p1, t.p0), e2 = sub(t.p2, t.p0);
    for (float v : {t.p0.x, t.p0.y, t.p0.z, e1.x, e1.y, e1.z, e2.x, e2.y, e2.z}) putFloat(out, v);
    out.push_back(t.material);
  }
  MeshLayout local;
  local.cellSizeOffset = out.size();
  // Form 0 writes the positive cell size alone. Other forms write it negated, then a flag word;
  // form 2 sets the flag to 1 and adds the ball radius and a zero word.
  if (options.headerForm == 0) {
    putFloat(out, cell);
  } else {
    putFloat(out, -cell);
    putU32(out, options.headerForm == 2 ? 1u : 0u);
    if (options.headerForm == 2) {
      putFloat(out, r0);
      putU32(out, 0);
    }
  }
  local.dimensionsOffset = out.size();
  for (std::int64_t d : n) putS32(out, static_cast<std::int32_t>(d));
  local.originOffset = out.size();
  putFloatLe(out, origin.x);
  putFloatLe(out, origin.y);
  putFloatLe(out, origin.z);
  local.listLengthOffset = out.size();
  putS32(out, static_cast<std::int32_t>(words.size()));
  local.listsOffset = out.size();
  for (std::uint16_t w : words) putU16(out, w);
  local.cellOffsetsOffset = out.size();
  for (std::int32_t o : offsets) putS32(out, o);

  // The layout is gathered in every case but copied out only when asked for; cellCounts holds each
  // cell's triangle count in grid order.
  if (layout != nullptr) {
    local.nx = static_cast<std::int32_t>(n[0]);
    local.ny = static_cast<std::int32_t>(n[1]);
    local.nz = static_cast<std::int32_t>(n[2]);
    local.listWords = static_cast<std::int32_t>(words.size());
    local.cellCounts.reserve(contents.size());
    for (const auto& c : contents) local.cellCounts.push_back(static_cast<std::int32_t>(c.size()));
    *layout = std::move(local);
  }
  return true;
}

// A material block is a single big-endian 32-bit word.
std::vector<std::uint8_t> writeMaterialBlock(std::int32_t material) {
  std::vector<std::uint8_t> out;
  putS32(out, material);
  return out;
}

}  // namespace PhysTool
