#pragma once

// Static multi-stream mesh records (the engine's GPU-ready meshes) as a
// model file's mesh collection stores them. The writer writes what it is
// given, so tests can make records a reader must refuse; vertex and index
// bytes are taken as already laid out for the record's platform.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "tools/jym/RecordBytes.h"

namespace JyTool {

inline constexpr std::uint32_t typeStaticMesh = 0xC041;
// A little-endian target platform: bytes are taken as stored.
inline constexpr std::uint8_t platformLittleEndian = 3;

inline constexpr std::uint32_t elementFloat2 = 0xb08049;
inline constexpr std::uint32_t elementFloat3 = 0xa8804a;
inline constexpr std::uint32_t elementHalf2 = 0xb08045;
inline constexpr std::uint32_t elementUByte4N = 0x688033;
inline constexpr std::uint8_t usagePosition = 1;
inline constexpr std::uint8_t usageNormal = 4;
inline constexpr std::uint8_t usageTexCoord = 6;
inline constexpr std::uint8_t usageColor = 10;

struct StaticElement {
  std::uint16_t offset = 0;
  std::uint8_t usage = usagePosition;
  std::uint8_t usageIndex = 0;
  std::uint32_t type = elementFloat3;
  // When set, the five-byte form with this code (0 position, 1 normal,
  // 2-4 texture coordinates of 2-4 floats, 5-6 colours) replaces usage and
  // type.
  std::optional<std::uint8_t> shortCode;
};

struct StaticStream {
  std::uint32_t stride = 12;
  std::vector<StaticElement> elements;
  std::vector<std::uint8_t> data;
};

// A node of the bounding tree, in pre-order; right is the right child's
// node number, 0 for a leaf.
struct StaticNode {
  std::array<float, 4> sphere = {0, 0, 0, 1};
  std::uint32_t first = 0;
  std::uint32_t count = 0;
  std::uint32_t right = 0;
};

struct StaticSurface {
  std::uint8_t platform = platformLittleEndian;
  std::uint32_t material = 0;
  // 1: 16-bit indices, 2: 32-bit, 0: none.
  std::uint8_t indexType = 1;
  std::vector<StaticStream> streams;
  std::vector<StaticNode> nodes;
  std::uint32_t indexCount = 0;
  std::vector<std::uint8_t> indices;
};

struct StaticMesh {
  std::array<float, 4> sphere = {0, 0, 0, 1};
  std::vector<StaticSurface> surfaces;
};

// The record body (after its type id).
RecordBytes writeStaticMesh(const StaticMesh& mesh);
// One surface record; with a skeleton, the skinned form: the skeleton index
// after the material index and no bounding tree (nodes are not written).
void writeMeshSurface(RecordBytes& out, const StaticSurface& surface, const std::uint32_t* skeleton);

}  // namespace JyTool
