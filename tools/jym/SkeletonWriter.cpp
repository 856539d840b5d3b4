#include "tools/jym/SkeletonWriter.h"

#include <bit>

namespace JyTool {

void writeMatrix_be(RecordBytes& out, const std::array<float, 16>& m) {
  for (float v : m) {
    const auto bits = std::bit_cast<std::uint32_t>(v);
    for (int i = 3; i >= 0; --i) out.u8(static_cast<std::uint8_t>(bits >> (8 * i)));
  }
}

RecordBytes writeSkeletonCollection(const std::vector<Skeleton>& skeletons) {
  RecordBytes out;
  out.u32(static_cast<std::uint32_t>(skeletons.size()));
  for (const Skeleton& s : skeletons) {
    out.u32(static_cast<std::uint32_t>(s.joints.size()));
    for (const SkeletonJoint& j : s.joints) writeMatrix_be(out, j.inverseBind);
    for (const SkeletonJoint& j : s.joints) {
      writeMatrix_be(out, j.local);
      out.u32(j.parent);
    }
  }
  return out;
}

}  // namespace JyTool
