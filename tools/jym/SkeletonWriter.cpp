/*
 * Serialises skeleton collections, skeletal meshes and the morph and skin modifiers into
 * RecordBytes bodies. The matrices go high byte first through writeMatrix_be, while every other
 * field uses RecordBytes' little-endian writers. A skeleton writes all of its inverse bind
 * matrices before the local matrix and parent pairs.
 */
#include "tools/jym/SkeletonWriter.h"

#include <bit>

namespace JyTool {

void writeMatrix_be(RecordBytes& out, const std::array<float, 16>& m) {
  for (float v : m) {
    const auto bits = std::bit_cast<std::uint32_t>(v);
    // High byte first, the opposite of RecordBytes::u32.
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

RecordBytes writeSkeletalMesh(const SkeletalMesh& mesh) {
  RecordBytes out;
  out.u32(0).u32(0).u32(0).u32(mesh.boundJoint).fs(mesh.sphere.data(), 4);
  out.u32(static_cast<std::uint32_t>(mesh.surfaces.size()));
  for (const SkeletalSurface& s : mesh.surfaces) writeMeshSurface(out, s.surface, &s.skeleton);
  return out;
}

RecordBytes writeMorph(const std::vector<MorphTarget>& targets) {
  RecordBytes out;
  out.u32(typeMorphModifier).u32(static_cast<std::uint32_t>(targets.size()));
  for (const MorphTarget& t : targets) {
    out.f(t.weight).u32(static_cast<std::uint32_t>(t.positions.size()));
    for (const auto& p : t.positions) out.fs(p.data(), 3);
    for (std::size_t i = 0; i < t.positions.size(); ++i)
      out.fs(i < t.normals.size() ? t.normals[i].data() : std::array<float, 3>{}.data(), 3);
  }
  return out;
}

// Writes the weights of all vertices flattened into one list, then the vertex count. Then comes
// the start offset of each vertex after the first, since the first starts at 0; these offsets are
// left out when there are no weights. For example, list sizes 2, 1 and 3 give 6 weights, a count
// of 3, then the starts 2 and 3.
RecordBytes writeSkin(std::uint32_t skeleton, const std::vector<std::vector<SkinWeight>>& perVertex) {
  RecordBytes out;
  std::uint32_t n = 0;
  for (const auto& v : perVertex) n += static_cast<std::uint32_t>(v.size());
  out.u32(typeSkinModifier).u32(skeleton).u32(n);
  for (const auto& v : perVertex)
    for (const SkinWeight& w : v) out.f(w.weight).s32(w.joint);
  out.u32(static_cast<std::uint32_t>(perVertex.size()));
  if (n != 0) {
    std::uint32_t start = 0;
    for (std::size_t i = 0; i + 1 < perVertex.size(); ++i) {
      start += static_cast<std::uint32_t>(perVertex[i].size());
      out.u32(start);
    }
  }
  return out;
}

}  // namespace JyTool
