#pragma once

#include <cstdint>

namespace Jy {

// Where one effect-material pass's program takes the standard vertex
// attributes and uniforms on a context; -1 where it has none. Renderables
// bind their streams and joint matrices by it.
class PassParameters_ {
 public:
  enum Attribute {
    attributePos,
    attributeNormal,
    attributeColor,  // "color", or "vcolor" in a program without it
    attributeTex0,
    attributeJointWeights = attributeTex0 + 8,
    attributeJointIndices,
    attributeCount
  };
  enum Uniform {
    uniformWorld,
    uniformWorldInverseTranspose,
    uniformWorldView,
    uniformWorldViewInverse,
    uniformWorldViewProjection,
    uniformWorldCameraPosition,
    uniformViewInverse,
    uniformViewProjection,
    uniformWorldViewThirdRow,
    uniformJointMatrices,
    uniformCount
  };
  // The names asked of the program, in slot order.
  static const char* const kAttributeNames[attributeCount];
  static const char* const kUniformNames[uniformCount];

  std::int16_t attributes[attributeCount];
  std::int16_t uniforms[uniformCount];
};

// One pass of an effect material on a context: its locations, its GL
// objects from the context's GLSL manager, its render states and the
// uniform location of every material parameter.
class PassParameters : public PassParameters_ {
 public:
  static constexpr std::int32_t kMaxParameters = 128;

  std::int32_t vertexShader = 0;
  std::int32_t fragmentShader = 0;
  std::int32_t program = 0;
  std::int8_t cullMode = 1;  // 0 none, 1 back faces, 2 front faces
  // 1 on, 0 off, anything else: leave as it is.
  std::int8_t blendEnable = -1;
  // Non-negative: on when non-zero; negative: leave as it is.
  std::int8_t depthTestEnable = -1;
  std::int8_t depthWriteEnable = -1;
  // Source factor << 16 | destination factor; 0xFFFFFFFF: leave as it is.
  std::uint32_t blendFunction = 0xFFFFFFFFu;
  std::int16_t parameterLocations[kMaxParameters];
};

class GraphicsContext;

// Applies a pass's render states through the context's state cache.
void setPassState(GraphicsContext& context, const PassParameters& pass);

}  // namespace Jy
