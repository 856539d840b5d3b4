/*
 * Serialises mesh surfaces into RecordBytes. Counts, strides, element offsets and types, and
 * bounding-tree values go through local big-endian helpers, while the other fields use
 * RecordBytes' own writers. All descriptors are written first, then the index bytes, then each
 * stream's vertex bytes, raw. writeStaticMesh writes every surface without a skeleton index, while
 * callers of writeMeshSurface pass a skeleton index to get the skinned form.
 */
#include "tools/jym/StaticMeshWriter.h"

#include <bit>

namespace JyTool {

namespace {

// Writes the high byte first, so 0x1234 becomes 0x12, 0x34.
void be16(RecordBytes& out, std::uint16_t v) {
  out.u8(static_cast<std::uint8_t>(v >> 8)).u8(static_cast<std::uint8_t>(v));
}

void be32(RecordBytes& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.u8(static_cast<std::uint8_t>(v >> shift));
}

}  // namespace

void writeMeshSurface(RecordBytes& out, const StaticSurface& s, const std::uint32_t* skeleton) {
  out.u32(0).u8(s.platform).u8(0).u8(0).u8(0).u32(0).u32(0).u32(0).u32(0);
  out.u32(s.material);
  if (skeleton != nullptr) out.u32(*skeleton);
  out.u8(s.indexType);
  be32(out, static_cast<std::uint32_t>(s.streams.size()));
  for (const StaticStream& stream : s.streams) {
    be32(out, stream.stride);
    be32(out, static_cast<std::uint32_t>(stream.elements.size()));
    for (const StaticElement& e : stream.elements) {
      be16(out, e.offset);
      // The short form is the offset, a zero byte, the code and the usage index (5 bytes). The
      // long form is the offset, usage, index, type and a zero word (12 bytes).
      if (e.shortCode) {
        out.u8(0).u8(*e.shortCode).u8(e.usageIndex);
      } else {
        out.u8(e.usage).u8(e.usageIndex);
        be32(out, e.type);
        out.u32(0);
      }
    }
    // Only each stream's byte count is written here. The bytes themselves follow the indices, in
    // the loop at the end.
    be32(out, static_cast<std::uint32_t>(stream.data.size()));
  }
  if (skeleton == nullptr) {
    be32(out, static_cast<std::uint32_t>(s.nodes.size()));
    for (const StaticNode& n : s.nodes) {
      for (float f : n.sphere) be32(out, std::bit_cast<std::uint32_t>(f));
      be32(out, n.first);
      be32(out, n.count);
      be32(out, n.right);
    }
  }
  // Any other index type writes neither the count nor the indices.
  if (s.indexType == 1 || s.indexType == 2) {
    be32(out, s.indexCount);
    out.raw(s.indices);
  }
  for (const StaticStream& stream : s.streams) out.raw(stream.data);
}

RecordBytes writeStaticMesh(const StaticMesh& mesh) {
  RecordBytes out;
  out.fs(mesh.sphere.data(), 4).u32(static_cast<std::uint32_t>(mesh.surfaces.size()));
  for (const StaticSurface& s : mesh.surfaces) writeMeshSurface(out, s, nullptr);
  return out;
}

}  // namespace JyTool
