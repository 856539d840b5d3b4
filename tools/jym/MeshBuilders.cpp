/*
 * Builds simple solids as a MeshGeometry of vertices and 16-bit indices, then packs a geometry
 * into a StaticSurface or StaticMesh. Each builder adds points through vertex, which returns the
 * new index, and joins them with quad or with single triangles. staticSurface writes the vertices
 * as one 32-byte little-endian record each and the indices as byte pairs, low byte first. It takes
 * the bounding tree from boundingTree, where addNodes calls boundingSphereOf once per node over
 * that node's index range. vertex casts its index to 16 bits, so a geometry must stay within 65536
 * vertices.
 */
#include "tools/jym/MeshBuilders.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

namespace JyTool {

namespace {

// Two triangles, a b c and a c d, share the diagonal a–c and keep the winding of the order a, b,
// c, d.
void quad(MeshGeometry& g, std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d) {
  g.indices.insert(g.indices.end(), {a, b, c, a, c, d});
}

std::uint16_t vertex(MeshGeometry& g, std::array<float, 3> p, std::array<float, 3> n,
                     std::array<float, 2> uv) {
  g.vertices.push_back({p, n, uv});
  return static_cast<std::uint16_t>(g.vertices.size() - 1);
}

// Low byte first, so 0x01020304 is written as 04 03 02 01.
void le32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Builds the tree in pre-order by pushing a node before recursing. A left child is therefore
// always self + 1, and only the right child's index is stored; leaves keep right = 0. Node ranges
// are index offsets and counts, which are triangle numbers times three. For example, 5 triangles
// with leaf 2 give node 0 over [0,5), node 1 over [0,2), then node 2 over [2,5) with right = 2.
// Node 2 splits into node 3 over [2,3) and node 4 over [3,5).
void addNodes(const MeshGeometry& g, std::uint32_t firstTriangle, std::uint32_t triangles, std::uint32_t leaf,
              std::vector<StaticNode>& nodes) {
  const std::size_t self = nodes.size();
  nodes.push_back(
      {boundingSphereOf(g, firstTriangle * 3, triangles * 3), firstTriangle * 3, triangles * 3, 0});
  // boundingTree makes leaf at least 1, so any split has two or more triangles and both halves are
  // non-empty. Zero triangles give one node with a count of 0 and an all-zero sphere.
  if (triangles <= leaf) return;
  const std::uint32_t half = triangles / 2;
  addNodes(g, firstTriangle, half, leaf, nodes);
  nodes[self].right = static_cast<std::uint32_t>(nodes.size());
  addNodes(g, firstTriangle + half, triangles - half, leaf, nodes);
}

}  // namespace

// Gives 24 vertices and 36 indices, four unshared corners per face so that each face keeps a flat
// normal.
MeshGeometry boxGeometry(float hx, float hy, float hz) {
  MeshGeometry g;
  // Each face: its normal axis and sign, and the two axes spanning it.
  struct Face {
    int axis;
    float sign;
  };
  const Face faces[] = {{0, 1}, {0, -1}, {1, 1}, {1, -1}, {2, 1}, {2, -1}};
  const float half[3] = {hx, hy, hz};
  for (const Face& f : faces) {
    // u and v are the next two axes in cyclic order, so the +x face spans y then z.
    const int u = (f.axis + 1) % 3;
    const int v = (f.axis + 2) % 3;
    std::array<float, 3> n = {0, 0, 0};
    n[f.axis] = f.sign;
    std::uint16_t corner[4];
    const float us[4] = {-1, 1, 1, -1};
    const float vs[4] = {-1, -1, 1, 1};
    for (int k = 0; k < 4; ++k) {
      std::array<float, 3> p = {0, 0, 0};
      p[f.axis] = f.sign * half[f.axis];
      // The u axis flips with the sign so that every face winds outwards.
      p[u] = us[k] * f.sign * half[u];
      p[v] = vs[k] * half[v];
      // Maps the corner signs from -1..1 to texture coordinates 0..1.
      corner[k] = vertex(g, p, n, {(us[k] + 1) * 0.5f, (vs[k] + 1) * 0.5f});
    }
    quad(g, corner[0], corner[1], corner[2], corner[3]);
  }
  return g;
}

// Lays out (columns + 1) × (rows + 1) vertices row by row, x varying fastest. columns and rows
// must be positive, because they divide s and t.
MeshGeometry planeGeometry(float width, float length, int columns, int rows) {
  MeshGeometry g;
  for (int r = 0; r <= rows; ++r) {
    for (int c = 0; c <= columns; ++c) {
      const float s = static_cast<float>(c) / static_cast<float>(columns);
      const float t = static_cast<float>(r) / static_cast<float>(rows);
      vertex(g, {(s - 0.5f) * width, (t - 0.5f) * length, 0.0f}, {0, 0, 1}, {s, t});
    }
  }
  // For example, with columns = 2, the point at(1, 1) is 1 × 3 + 1 = 4.
  const auto at = [&](int c, int r) { return static_cast<std::uint16_t>(r * (columns + 1) + c); };
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) quad(g, at(c, r), at(c + 1, r), at(c + 1, r + 1), at(c, r + 1));
  }
  return g;
}

// Each segment adds its own 10 vertices: four for the side quad, three for the top fan triangle
// and three for the bottom one. Eight segments give 80 vertices and 96 indices.
MeshGeometry cylinderGeometry(float radius, float height, int segments) {
  MeshGeometry g;
  const float step = 2.0f * std::numbers::pi_v<float> / static_cast<float>(segments);
  for (int i = 0; i < segments; ++i) {
    const float a0 = step * static_cast<float>(i);
    const float a1 = step * static_cast<float>(i + 1);
    const float s0 = static_cast<float>(i) / static_cast<float>(segments);
    const float s1 = static_cast<float>(i + 1) / static_cast<float>(segments);
    // The side normals are the rim's radial directions at each edge, so shading runs smoothly
    // around the side.
    const std::array<float, 3> n0 = {std::cos(a0), std::sin(a0), 0};
    const std::array<float, 3> n1 = {std::cos(a1), std::sin(a1), 0};
    const std::uint16_t b0 = vertex(g, {radius * n0[0], radius * n0[1], 0}, n0, {s0, 0});
    const std::uint16_t b1 = vertex(g, {radius * n1[0], radius * n1[1], 0}, n1, {s1, 0});
    const std::uint16_t t1 = vertex(g, {radius * n1[0], radius * n1[1], height}, n1, {s1, 1});
    const std::uint16_t t0 = vertex(g, {radius * n0[0], radius * n0[1], height}, n0, {s0, 1});
    quad(g, b0, b1, t1, t0);
    // The caps as fans around their centres.
    const std::uint16_t top = vertex(g, {0, 0, height}, {0, 0, 1}, {0.5f, 0.5f});
    const std::uint16_t c0 = vertex(g, {radius * n0[0], radius * n0[1], height}, {0, 0, 1}, {s0, 1});
    const std::uint16_t c1 = vertex(g, {radius * n1[0], radius * n1[1], height}, {0, 0, 1}, {s1, 1});
    g.indices.insert(g.indices.end(), {top, c0, c1});
    const std::uint16_t bottom = vertex(g, {0, 0, 0}, {0, 0, -1}, {0.5f, 0.5f});
    const std::uint16_t d0 = vertex(g, {radius * n0[0], radius * n0[1], 0}, {0, 0, -1}, {s0, 0});
    const std::uint16_t d1 = vertex(g, {radius * n1[0], radius * n1[1], 0}, {0, 0, -1}, {s1, 0});
    // The bottom triangle lists d1 before d0, the reverse of the top, so that it winds
    // counter-clockwise seen from below.
    g.indices.insert(g.indices.end(), {bottom, d1, d0});
  }
  return g;
}

// Row r = 0 sits at z = -radius, because z is -cos(polar), and row r = rings sits at +radius. Each
// pole row repeats one point, so its quads collapse to thin triangles. Column s = segments repeats
// column 0 with u = 1, which lets the texture wrap once.
MeshGeometry uvSphereGeometry(float radius, int segments, int rings) {
  MeshGeometry g;
  const float pi = std::numbers::pi_v<float>;
  for (int r = 0; r <= rings; ++r) {
    const float t = static_cast<float>(r) / static_cast<float>(rings);
    const float polar = pi * t;
    for (int s = 0; s <= segments; ++s) {
      const float u = static_cast<float>(s) / static_cast<float>(segments);
      const float azimuth = 2.0f * pi * u;
      const std::array<float, 3> n = {std::sin(polar) * std::cos(azimuth),
                                      std::sin(polar) * std::sin(azimuth), -std::cos(polar)};
      vertex(g, {radius * n[0], radius * n[1], radius * n[2]}, n, {u, t});
    }
  }
  const auto at = [&](int s, int r) { return static_cast<std::uint16_t>(r * (segments + 1) + s); };
  for (int r = 0; r < rings; ++r) {
    // The vertices go east and then north, and that order winds counter-clockwise from outside. At
    // (radius, 0, 0) east is +y and north is +z, and y × z points outward.
    for (int s = 0; s < segments; ++s) quad(g, at(s, r), at(s + 1, r), at(s + 1, r + 1), at(s, r + 1));
  }
  return g;
}

// first and count are positions in the index list, not triangles. The centre is the midpoint of
// the axis-aligned box, and the radius is the farthest point from it. For example, x values -1 and
// 3 give centre 1 and radius 2.
std::array<float, 4> boundingSphereOf(const MeshGeometry& g, std::uint32_t first, std::uint32_t count) {
  std::array<float, 3> lo = {INFINITY, INFINITY, INFINITY};
  std::array<float, 3> hi = {-INFINITY, -INFINITY, -INFINITY};
  for (std::uint32_t i = first; i < first + count; ++i) {
    const auto& p = g.vertices[g.indices[i]].position;
    for (int k = 0; k < 3; ++k) {
      lo[k] = std::min(lo[k], p[k]);
      hi[k] = std::max(hi[k], p[k]);
    }
  }
  // With no indices, lo and hi are still infinite, so an empty range gives an all-zero sphere.
  if (count == 0) return {0, 0, 0, 0};
  const std::array<float, 3> c = {(lo[0] + hi[0]) * 0.5f, (lo[1] + hi[1]) * 0.5f, (lo[2] + hi[2]) * 0.5f};
  float r2 = 0.0f;
  for (std::uint32_t i = first; i < first + count; ++i) {
    const auto& p = g.vertices[g.indices[i]].position;
    const float dx = p[0] - c[0];
    const float dy = p[1] - c[1];
    const float dz = p[2] - c[2];
    r2 = std::max(r2, dx * dx + dy * dy + dz * dz);
  }
  return {c[0], c[1], c[2], std::sqrt(r2)};
}

std::array<float, 4> boundingSphereOf(const MeshGeometry& g) {
  return boundingSphereOf(g, 0, static_cast<std::uint32_t>(g.indices.size()));
}

std::vector<StaticNode> boundingTree(const MeshGeometry& g, std::uint32_t leafTriangles) {
  std::vector<StaticNode> nodes;
  // The count is truncated to whole triangles, and a leaf size of 0 is raised to 1 so that
  // addNodes stops.
  addNodes(g, 0, static_cast<std::uint32_t>(g.indices.size() / 3), std::max(leafTriangles, 1u), nodes);
  return nodes;
}

StaticSurface staticSurface(const MeshGeometry& g, std::uint32_t material, std::uint32_t leafTriangles) {
  StaticSurface s;
  s.platform = platformLittleEndian;
  s.material = material;
  // Index type 1 goes with the two bytes written per index below.
  s.indexType = 1;
  StaticStream& stream = s.streams.emplace_back();
  // The stride of 32 holds 8 floats of 4 bytes each, and the element offsets 0, 12 and 24 match
  // the order of the writes in the loop.
  stream.stride = 32;
  stream.elements = {{0, usagePosition, 0, elementFloat3, std::nullopt},
                     {12, usageNormal, 0, elementFloat3, std::nullopt},
                     {24, usageTexCoord, 0, elementFloat2, std::nullopt}};
  for (const MeshVertex& v : g.vertices) {
    for (float f : v.position) le32(stream.data, std::bit_cast<std::uint32_t>(f));
    for (float f : v.normal) le32(stream.data, std::bit_cast<std::uint32_t>(f));
    for (float f : v.uv) le32(stream.data, std::bit_cast<std::uint32_t>(f));
  }
  s.indexCount = static_cast<std::uint32_t>(g.indices.size());
  for (std::uint16_t i : g.indices) {
    s.indices.push_back(static_cast<std::uint8_t>(i));
    s.indices.push_back(static_cast<std::uint8_t>(i >> 8));
  }
  s.nodes = boundingTree(g, leafTriangles);
  return s;
}

StaticMesh staticMesh(const MeshGeometry& g, std::uint32_t material, std::uint32_t leafTriangles) {
  StaticMesh m;
  // When the index count is a multiple of three, this equals the root node's sphere.
  m.sphere = boundingSphereOf(g);
  m.surfaces.push_back(staticSurface(g, material, leafTriangles));
  return m;
}

}  // namespace JyTool
