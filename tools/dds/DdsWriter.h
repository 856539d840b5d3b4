#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace Jy {
class PlaneTexture;
}

// Writes DDS files for tests: the engine writer's files, and the ones it
// never makes (32-bit BGRA, cube maps with some faces, broken headers).
namespace JyTool {

// The 31 header words after the magic, by byte offset from the file start
// (word at offset o is words[(o - 4) / 4]), so a test can break any field.
struct DdsFile {
  std::array<std::uint32_t, 31> words{};
  std::vector<std::uint8_t> data;  // the pixel data as it stands in the file
  void set(std::int32_t offset, std::uint32_t value) {
    words[static_cast<std::size_t>((offset - 4) / 4)] = value;
  }
  std::uint32_t get(std::int32_t offset) const { return words[static_cast<std::size_t>((offset - 4) / 4)]; }
};

// A well-formed header: "DXT1" to "DXT5" (fourCc 1..5) or, with fourCc 0,
// 32-bit BGRA with alpha; `levels` sets the mip map count flag.
DdsFile ddsHeader(std::uint32_t width, std::uint32_t height, std::uint32_t levels, std::int32_t fourCc);
// Marks a cube map of the faces whose bits (1 for +X ... 32 for -Z) are set.
void makeCube(DdsFile& file, std::uint32_t faces);

std::vector<std::uint8_t> encodeDds(const DdsFile& file);
// Through the engine's own writer.
std::vector<std::uint8_t> encodeDds(const Jy::PlaneTexture& texture);

}  // namespace JyTool
