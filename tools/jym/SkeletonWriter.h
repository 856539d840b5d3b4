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

namespace JyTool {

inline constexpr std::uint32_t typeJoint = 0x1030;
inline constexpr std::uint32_t typeSkeletonCollection = 0xB100;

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

}  // namespace JyTool
