/*
 * Lays out one vertex of the given format in the staging area.
 */
#include "jy/render/SimpleGraphicsStreamer.h"

namespace Jy {

void SimpleGraphicsStreamer::begin(bool flag, std::uint32_t vertexFormat) {
  beginFlag = flag;
  format = vertexFormat;
  position = normal = texCoord = colour = nullptr;
  std::int32_t offset = 0;
  const auto place = [&](std::uint32_t bits, std::int32_t bytes, std::uint8_t*& element) {
    if ((vertexFormat & bits) == 0) return;
    element = staging + offset;
    offset += bytes;
  };
  place(kPositionBits, 12, position);
  place(kNormalBits, 12, normal);
  place(kColourBits, 4, colour);
  place(kTexCoordBits, 8, texCoord);
  // Example: position and texture coordinate give position at 0, texCoord at 12 and a stride of
  // 20; any one bit of a mask counts.
  stride = offset;
  vertexCount = 0;
  if (externalVertices != nullptr) externalVertexCount = 0;
}

}  // namespace Jy
