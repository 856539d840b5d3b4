/*
 * Builds collision triangles in metres. A quad is cut into a grid of triangle pairs, a box is six
 * such quads and a post is a ring of side quads with a fan on top. Each builder appends to the
 * caller's vector, so pieces stack into one list. makePlayfield spends a target count first on a
 * floor, then on four walls, and gives whatever is left to posts. A seeded generator picks the
 * post sizes and places, so the same options always yield the same triangles.
 */
#include "tools/physblock/Playfield.h"

#include <algorithm>
#include <cmath>

namespace PhysTool {

namespace {

Vec3 lerp(const Vec3& a, const Vec3& b, float t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

// The generator of the post placement: s ← s·1664525 + 1013904223, a draw
// being the top 24 bits as a fraction.
struct Lcg {
  // Starts at the seed and advances once per draw, so the sequence of radii and positions depends
  // only on the seed.
  std::uint32_t state;
  float next() {
    state = state * 1664525u + 1013904223u;
    // The top 24 bits over 2^24 give a fraction in [0, 1). A float holds 24 bits exactly, so 1.0
    // is never reached.
    return static_cast<float>(state >> 8) / 16777216.0f;
  }
};

}  // namespace

void appendQuad(std::vector<Triangle>& out, const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d,
                std::int32_t cutsU, std::int32_t cutsV, std::uint8_t material) {
  // A zero or negative cut count becomes one, so the quad is still written as two triangles.
  cutsU = std::max(1, cutsU);
  cutsV = std::max(1, cutsV);
  const auto at = [&](std::int32_t i, std::int32_t j) {
    const float u = static_cast<float>(i) / static_cast<float>(cutsU);
    const float v = static_cast<float>(j) / static_cast<float>(cutsV);
    // Bilinear: u moves along a→b and, in step, along d→c, and v then blends between those two
    // points, so i = cutsU, j = cutsV lands on c.
    return lerp(lerp(a, b, u), lerp(d, c, u), v);
  };
  for (std::int32_t j = 0; j < cutsV; ++j) {
    for (std::int32_t i = 0; i < cutsU; ++i) {
      // Each cell is split along its p00–p11 diagonal. Both triangles keep the a–b–c–d corner
      // order, so all of them share one winding.
      const Vec3 p00 = at(i, j), p10 = at(i + 1, j), p11 = at(i + 1, j + 1), p01 = at(i, j + 1);
      out.push_back({p00, p10, p11, material});
      out.push_back({p00, p11, p01, material});
    }
  }
}

// Always 12 triangles, two per face.
void appendBox(std::vector<Triangle>& out, const Vec3& lo, const Vec3& hi, std::uint8_t material) {
  const float x0 = lo.x, y0 = lo.y, z0 = lo.z, x1 = hi.x, y1 = hi.y, z1 = hi.z;
  appendQuad(out, {x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0}, 1, 1, material);
  appendQuad(out, {x0, y0, z1}, {x0, y1, z1}, {x1, y1, z1}, {x1, y0, z1}, 1, 1, material);
  appendQuad(out, {x0, y0, z0}, {x0, y1, z0}, {x0, y1, z1}, {x0, y0, z1}, 1, 1, material);
  appendQuad(out, {x1, y0, z0}, {x1, y0, z1}, {x1, y1, z1}, {x1, y1, z0}, 1, 1, material);
  appendQuad(out, {x0, y0, z0}, {x0, y0, z1}, {x1, y0, z1}, {x1, y0, z0}, 1, 1, material);
  appendQuad(out, {x0, y1, z0}, {x1, y1, z0}, {x1, y1, z1}, {x0, y1, z1}, 1, 1, material);
}

void appendPost(std::vector<Triangle>& out, const Vec3& base, float radius, float height,
                std::int32_t segments, std::uint8_t material) {
  // Three segments, the least allowed, give a triangular prism.
  segments = std::max(3, segments);
  const Vec3 top{base.x, base.y + height, base.z};
  const auto rim = [&](std::int32_t k, float y) {
    // k % segments makes the last quad's far edge (k + 1 = segments) reuse the exact vertex of k =
    // 0, so rounding in cos and sin of a full turn leaves no seam.
    const float angle = 6.2831853f * static_cast<float>(k % segments) / static_cast<float>(segments);
    return Vec3{base.x + radius * std::cos(angle), y, base.z + radius * std::sin(angle)};
  };
  for (std::int32_t k = 0; k < segments; ++k) {
    const Vec3 a = rim(k, base.y), b = rim(k + 1, base.y), c = rim(k + 1, top.y), d = rim(k, top.y);
    out.push_back({a, b, c, material});
    out.push_back({a, c, d, material});
    // A fan triangle from the centre of the top to this segment's top edge; the bottom is left
    // open.
    out.push_back({top, d, c, material});
  }
}

std::vector<Triangle> makePlayfield(const PlayfieldOptions& options) {
  // Any request under 400 is raised to 400.
  const std::int32_t total = std::max(400, options.triangles);
  const float w = options.width, l = options.length, h = options.wallHeight;
  std::vector<Triangle> out;
  out.reserve(static_cast<std::size_t>(total) + 64);

  // Floor: cells of two triangles, about square.
  const float floorCells = 0.3f * static_cast<float>(total);
  // The cut counts follow the width-to-length ratio. For 2000 triangles on 0.52 × 1.04 there are
  // 600 cells: cutsX = ⌊√300⌋ = 17 and cutsZ = ⌊600/17⌋ = 35, giving 595 cells or 1190 triangles.
  const std::int32_t cutsX = std::max(1, static_cast<std::int32_t>(std::sqrt(floorCells * w / l)));
  const std::int32_t cutsZ = std::max(1, static_cast<std::int32_t>(floorCells / static_cast<float>(cutsX)));
  appendQuad(out, {-w / 2, 0, 0}, {w / 2, 0, 0}, {w / 2, 0, l}, {-w / 2, 0, l}, cutsX, cutsZ,
             options.floorMaterial);

  // Walls: 10 % over the four, split by their lengths.
  const float wallCells = 0.05f * static_cast<float>(total);
  // wallCells is shared over the perimeter 2(w + l). In the same example, 100 cells give sideCuts
  // = 33 and endCuts = 16, which is 196 triangles.
  const std::int32_t sideCuts = std::max(1, static_cast<std::int32_t>(wallCells * l / (2 * (w + l))));
  const std::int32_t endCuts = std::max(1, static_cast<std::int32_t>(wallCells * w / (2 * (w + l))));
  appendQuad(out, {-w / 2, 0, 0}, {-w / 2, 0, l}, {-w / 2, h, l}, {-w / 2, h, 0}, sideCuts, 1,
             options.wallMaterial);
  appendQuad(out, {w / 2, 0, 0}, {w / 2, 0, l}, {w / 2, h, l}, {w / 2, h, 0}, sideCuts, 1,
             options.wallMaterial);
  appendQuad(out, {-w / 2, 0, 0}, {w / 2, 0, 0}, {w / 2, h, 0}, {-w / 2, h, 0}, endCuts, 1,
             options.wallMaterial);
  appendQuad(out, {-w / 2, 0, l}, {w / 2, 0, l}, {w / 2, h, l}, {-w / 2, h, l}, endCuts, 1,
             options.wallMaterial);

  // Posts: the rest, three triangles per segment, kept 4 cm apart (more
  // than a ball) from each other and from the walls.
  const std::int32_t posts = std::clamp(total / 500, 4, 48);
  // The triangles the floor and walls did not use; 614 in the example.
  const std::int32_t left = std::max(0, total - static_cast<std::int32_t>(out.size()));
  // Segments per post come from the remainder, never fewer than 8. In the example there are 4
  // posts and 614 / 12 = 51 segments, so 153 triangles each and 1998 in all. The minimum of 8 can
  // push the total past the request.
  const std::int32_t segments = std::max(8, left / (3 * posts));
  struct Placed {
    float x, z, r;
  };
  std::vector<Placed> placed;
  Lcg random{options.seed};
  const float gap = 0.04f;
  // A draw that overlaps is thrown away. After 10000 tries the loop stops even if fewer posts than
  // asked have fitted.
  for (std::int32_t tries = 0; tries < 10000 && static_cast<std::int32_t>(placed.size()) < posts; ++tries) {
    const float r = 0.01f + 0.015f * random.next();
    // The radius is 1 to 2.5 cm, and the centre keeps r + gap from every wall.
    const float x = -w / 2 + r + gap + (w - 2 * (r + gap)) * random.next();
    const float z = r + gap + (l - 2 * (r + gap)) * random.next();
    const bool clear = std::all_of(placed.begin(), placed.end(), [&](const Placed& p) {
      // A post is clear when the centres, measured in the x–z plane only, are farther apart than
      // both radii plus the gap.
      return std::hypot(p.x - x, p.z - z) > p.r + r + gap;
    });
    if (!clear) continue;
    placed.push_back({x, z, r});
    appendPost(out, {x, 0, z}, r, h, segments, options.postMaterial);
  }
  return out;
}

}  // namespace PhysTool
