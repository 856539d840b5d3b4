#pragma once

// One live particle of an emitter. The emitter clears the force accumulator
// every step; force fields only add to it.

#include <cstdint>

#include "jy/core/Tuple.h"

namespace Jy::Fp {

struct Particle {
  // Flag bits: drawn mirrored across, drawn mirrored up and down.
  static constexpr std::uint32_t mirrorAcross = 0x2;
  static constexpr std::uint32_t mirrorUp = 0x4;

  // World space, or the emitter's space when the emitter keeps its particles
  // there.
  Point3_float position{0.0f, 0.0f, 0.0f};
  std::uint32_t flags = 0;
  Vector3_float velocity{0.0f, 0.0f, 0.0f};
  // Share of the life lived; the particle dies once it exceeds 1.
  float age = 0.0f;
  Vector3_float force{0.0f, 0.0f, 0.0f};
  // Seconds.
  float life = 0.0f;
  // Sprite kinds: the key segment holding the current age on the alpha, size
  // across and size up curves, in that order.
  std::uint8_t segments[3] = {0, 0, 0};
  // Mesh kind: the axis the particle turns about.
  Vector3_float axis{0.0f, 0.0f, 1.0f};
  float size = 0.0f;
  // Radians per unit of the rotation curve.
  float rotationSpeed = 0.0f;
  float startAngle = 0.0f;
  // Texture animation frame.
  float frame = 0.0f;
};

}  // namespace Jy::Fp
