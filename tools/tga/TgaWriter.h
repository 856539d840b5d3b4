#pragma once

#include <cstdint>
#include <vector>

// Writes Truevision TGA files for tests: true-colour images, raw or
// run-length encoded, with either vertical origin, an identification field
// and a colour map to be skipped.
namespace JyTool {

struct TgaImage {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t depth = 24;           // 24 or 32 bits
  std::vector<std::uint8_t> pixels;  // top row first; R, G, B (, A)
  bool runLength = false;
  std::int32_t origin = 2;       // 0 bottom left, 2 top left (1, 3 right-hand)
  std::vector<std::uint8_t> id;  // the identification field
  std::int32_t colourMapEntries = 0;
  std::int32_t colourMapBits = 24;
  std::int32_t typeOverride = -1;  // a type byte other than 2 or 10
};

std::vector<std::uint8_t> encodeTga(const TgaImage& image);

}  // namespace JyTool
