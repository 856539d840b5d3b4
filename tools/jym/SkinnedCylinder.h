#pragma once

// A skinned model for tests and content: an upright cylinder of radius
// `radius` from z = 0 to z = `height` that follows a two-joint skeleton.
// Joint 0 ("base") sits at the origin, joint 1 ("bend") halfway up; the
// lower part follows the base, the upper part the bend, and a band around
// the middle blends the two, so turning the bend joint bends the cylinder
// like a finger. It is drawn in one flat colour by its own effect, which
// skins in the vertex program.

#include <array>
#include <cstdint>
#include <string>

#include "tools/jym/EffectMaterialWriter.h"

namespace JyTool::SkinnedCylinder {

inline constexpr float radius = 0.5f;
inline constexpr float height = 4.0f;
inline constexpr int segments = 16;
// Bands of quads along the height.
inline constexpr int bands = 8;
// The blend band, as fractions of the height.
inline constexpr float blendFrom = 0.4f;
inline constexpr float blendTo = 0.6f;
inline constexpr std::array<float, 4> colour = {1.0f, 0.85f, 0.1f, 1.0f};

inline constexpr const char* rootNode = "cylinder";
inline constexpr const char* baseJoint = "base";
inline constexpr const char* bendJoint = "bend";
inline constexpr const char* meshNode = "skin";

// The skeleton: the base at the origin, the bend at half the height.
Skeleton skeleton();
// The skinned mesh drawing with the material; vertices carry a Float3
// position, Float4 weights and UByte4 joints (short codes 0, 7 and 8).
SkeletalMesh mesh(std::uint32_t material);
// The flat skinning effect: its source, and a material of it.
const std::string& effectSource();
EffectMaterialRecord material();
// The whole model: the root, the two joint nodes (the bend under the base),
// the mesh node, the skeleton and mesh collections and the effect.
ModelFile model();

}  // namespace JyTool::SkinnedCylinder
