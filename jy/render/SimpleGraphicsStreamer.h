#pragma once

#include <cstdint>

namespace Jy {

// The vertex layout of the immediate-mode calls: which elements a vertex of
// the stream has, where each lies in the vertex, and the stride.
//
// Format bits: 0x180 position (3 floats), 0x060 normal (3 floats), 0x010
// colour (4 bytes), 0x003 texture coordinate (2 floats); present elements
// lie in that order, each right behind the one before.
class SimpleGraphicsStreamer {
 public:
  static constexpr std::uint32_t kPositionBits = 0x180;
  static constexpr std::uint32_t kNormalBits = 0x060;
  static constexpr std::uint32_t kColourBits = 0x010;
  static constexpr std::uint32_t kTexCoordBits = 0x003;
  static constexpr std::int32_t kStagingBytes = 256;

  SimpleGraphicsStreamer() = default;
  SimpleGraphicsStreamer(const SimpleGraphicsStreamer&) = delete;
  SimpleGraphicsStreamer& operator=(const SimpleGraphicsStreamer&) = delete;

  // Starts a stream of vertices of that format: lays the elements out from
  // the start of the staging area and counts no vertex yet (nor in the
  // attached buffer).
  void begin(bool flag, std::uint32_t vertexFormat);

  // A buffer that receives the stream's vertices instead; null for none.
  void attach(std::uint8_t* vertices) {
    externalVertices = vertices;
    externalVertexCount = 0;
  }

  std::uint32_t format = 0;
  std::uint8_t staging[kStagingBytes] = {};
  std::int32_t stride = 0;
  std::int32_t vertexCount = 0;
  // Elements of the current vertex; null where the format has none.
  std::uint8_t* position = nullptr;
  std::uint8_t* normal = nullptr;
  std::uint8_t* texCoord = nullptr;
  std::uint8_t* colour = nullptr;
  std::uint8_t* externalVertices = nullptr;
  std::int32_t externalVertexCount = 0;
  bool beginFlag = false;
};

}  // namespace Jy
