#pragma once

// Skeleton collection records as a model file's components table stores
// them: per skeleton its joint count, the inverse bind matrices and the
// local records, the matrices big-endian. Joint nodes name a skeleton of the
// collection and a joint in it (JyTool::Node::joint). The writer writes what
// it is given, so tests can make records a reader must refuse.

#include <array>
#include <cstdint>
#include <vector>

#include "tools/jym/RecordBytes.h"
#include "tools/jym/StaticMeshWriter.h"

namespace JyTool {

inline constexpr std::uint32_t typeJoint = 0x1030;
inline constexpr std::uint32_t typeSkeletonCollection = 0xB100;
inline constexpr std::uint32_t typeMorphModifier = 0x9001;
inline constexpr std::uint32_t typeSkinModifier = 0x9002;
inline constexpr std::uint32_t typeSkeletalMesh = 0xC052;

inline constexpr std::uint32_t elementFloat4 = 0x68804b;
inline constexpr std::uint32_t elementUByte4 = 0x688023;
inline constexpr std::uint32_t elementUByte4Reversed = 0x053023;
inline constexpr std::uint8_t usageJointWeights = 2;
inline constexpr std::uint8_t usageJointIndices = 3;
// Short element codes of skinned surfaces beyond the static ones.
inline constexpr std::uint8_t shortJointWeightsFloat4 = 7;
inline constexpr std::uint8_t shortJointIndicesUByte4 = 8;
inline constexpr std::uint8_t shortJointIndicesReversed = 9;

struct SkeletonJoint {
  std::array<float, 16> inverseBind = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  std::array<float, 16> local = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  std::uint32_t parent = 0;
};

struct Skeleton {
  std::vector<SkeletonJoint> joints;
};

// Sixteen floats, each big-endian.
void writeMatrix_be(RecordBytes& out, const std::array<float, 16>& m);
// The collection's body (after its type id).
RecordBytes writeSkeletonCollection(const std::vector<Skeleton>& skeletons);

// A skinned (skeletal) mesh: surfaces laid out as static ones, each naming
// a skeleton of the collection; their bounding trees are not written.
struct SkeletalSurface {
  StaticSurface surface;
  std::uint32_t skeleton = 0;
};

struct SkeletalMesh {
  std::uint32_t boundJoint = 0;
  std::array<float, 4> sphere = {0, 0, 0, 1};
  std::vector<SkeletalSurface> surfaces;
};

// The record body (after its type id).
RecordBytes writeSkeletalMesh(const SkeletalMesh& mesh);

// A morph target of a general mesh surface: its weight and one position and
// one normal delta per vertex (the two lists are written with the count of
// the positions).
struct MorphTarget {
  float weight = 0.0f;
  std::vector<std::array<float, 3>> positions;
  std::vector<std::array<float, 3>> normals;
};

struct SkinWeight {
  float weight = 0.0f;
  std::int32_t joint = 0;
};

// Modifier records with their type ids, as a general mesh surface lists
// them. The skin's vertex ranges come from the per-vertex weight lists.
RecordBytes writeMorph(const std::vector<MorphTarget>& targets);
RecordBytes writeSkin(std::uint32_t skeleton, const std::vector<std::vector<SkinWeight>>& perVertex);

}  // namespace JyTool
