#pragma once

// Simple solids as static mesh surfaces: vertices with positions, normals
// and texture coordinates in one little-endian stream (stride 32), 16-bit
// indices, and a bounding tree over index ranges that halves the triangles
// down to leaves of at most a given count.

#include <array>
#include <cstdint>
#include <vector>

#include "tools/jym/StaticMeshWriter.h"

namespace JyTool {

struct MeshVertex {
  std::array<float, 3> position;
  std::array<float, 3> normal;
  std::array<float, 2> uv;
};

// Triangles wind counter-clockwise seen from outside.
struct MeshGeometry {
  std::vector<MeshVertex> vertices;
  std::vector<std::uint16_t> indices;
};

// A box centred on the origin with these half extents; each face has its
// own four vertices and the full texture.
MeshGeometry boxGeometry(float halfX, float halfY, float halfZ);
// A rectangle in the plane z = 0, centred on the origin, facing +z, cut into
// columns x rows quads; the texture spans it once.
MeshGeometry planeGeometry(float width, float length, int columns, int rows);
// A closed cylinder around the z axis from z = 0 to z = height.
MeshGeometry cylinderGeometry(float radius, float height, int segments);
// A sphere centred on the origin from `rings` bands of `segments` quads.
MeshGeometry uvSphereGeometry(float radius, int segments, int rings);

// The smallest sphere around the centre of the box of the positions.
std::array<float, 4> boundingSphereOf(const MeshGeometry& geometry);
// Positions in a node range's triangles, as a sphere.
std::array<float, 4> boundingSphereOf(const MeshGeometry& geometry, std::uint32_t first, std::uint32_t count);

// The pre-order tree over the index list: node 0 covers every triangle,
// and a node with more than leafTriangles triangles has two children over
// its halves.
std::vector<StaticNode> boundingTree(const MeshGeometry& geometry, std::uint32_t leafTriangles);

// The surface drawing the geometry with the material.
StaticSurface staticSurface(const MeshGeometry& geometry, std::uint32_t material,
                            std::uint32_t leafTriangles = 64);
// A mesh of one such surface.
StaticMesh staticMesh(const MeshGeometry& geometry, std::uint32_t material, std::uint32_t leafTriangles = 64);

}  // namespace JyTool
