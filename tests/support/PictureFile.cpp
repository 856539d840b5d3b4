#include "tests/support/PictureFile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

#include "jy/core/Fnv1a.h"

bool PictureFile::load(const std::string& path, std::string& error) {
  width = height = 0;
  rgba.clear();
  int channels = 0;
  stbi_uc* pixels = stbi_load(path.c_str(), &width, &height, &channels, 4);
  if (pixels == nullptr) {
    error = path + ": " + stbi_failure_reason();
    width = height = 0;
    return false;
  }
  rgba.assign(pixels, pixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  stbi_image_free(pixels);
  return true;
}

std::array<std::uint8_t, 4> PictureFile::at(int x, int y) const {
  if (!contains(x, y)) {
    ADD_FAILURE() << "pixel (" << x << ", " << y << ") outside a " << width << " x " << height << " picture";
    return {};
  }
  const std::uint8_t* p =
      rgba.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x) * 4;
  return {p[0], p[1], p[2], p[3]};
}

std::uint64_t PictureFile::traceHash() const {
  Jy::Fnv1a64 hash;
  const std::size_t row = static_cast<std::size_t>(width) * 4;
  for (int y = height - 1; y >= 0; --y) hash.add(rgba.data() + static_cast<std::size_t>(y) * row, row);
  return hash.value();
}

PictureFile::Palette PictureFile::paletteIn(int left, int top, int right, int bottom) const {
  std::unordered_map<std::uint32_t, int> counts;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) {
      const auto p = at(x, y);
      ++counts[static_cast<std::uint32_t>(p[0]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[2]];
    }
  int most = 0;
  for (const auto& [colour, count] : counts) most = std::max(most, count);
  const long area = static_cast<long>(std::max(right - left, 0)) * std::max(bottom - top, 0);
  return {counts.size(), area > 0 ? static_cast<double>(most) / static_cast<double>(area) : 0.0};
}
