#pragma once

// The demo table's icon as the build wrote it, and where a picture of the
// program shows it: shared by the runs that look for the icon on the
// menus' screens.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "jy/io/InputStream.h"
#include "jy/render/BitmapLoader.h"
#include "jy/render/Texture.h"
#include "tests/app/startup/ProgramRun.h"
#include "tests/support/PictureFile.h"

namespace TableIconMatch {

using ProgramRun::readFile;

constexpr int kIconEdge = 256;

// The icon file the build wrote, as top-down RGB rows.
struct Icon {
  int width = 0, height = 0, levels = 0;
  std::vector<std::uint8_t> rgb;

  std::array<int, 3> at(int x, int y) const {
    const std::uint8_t* p = rgb.data() + (static_cast<std::size_t>(y) * width + x) * 3;
    return {p[0], p[1], p[2]};
  }
};

inline bool loadIcon(Icon& icon) {
  const std::string bytes = readFile(std::string(PINBALL_DEMO_TABLE) + "/meta/icon.jyt");
  Jy::MemoryInputStream stream(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  Jy::SharedPointer<Jy::Texture> loaded(Jy::BitmapLoader::sloadTexture(stream, nullptr, nullptr));
  const auto* texture = dynamic_cast<const Jy::PlaneTexture*>(loaded.get());
  if (texture == nullptr || texture->format != Jy::PixelFormat::R8G8B8) return false;
  icon.width = texture->width;
  icon.height = texture->height;
  icon.levels = texture->nMipmaps;
  const std::size_t row = static_cast<std::size_t>(icon.width) * 3;
  icon.rgb.resize(row * static_cast<std::size_t>(icon.height));
  std::copy_n(texture->pixels, icon.rgb.size(), icon.rgb.begin());
  return true;
}

// The icon as 8 x 8 blocks' mean colours.
constexpr int kBlocks = 8;
using BlockMeans = std::array<std::array<float, 3>, kBlocks * kBlocks>;

inline BlockMeans iconBlocks(const Icon& icon) {
  BlockMeans means{};
  const int bw = icon.width / kBlocks, bh = icon.height / kBlocks;
  for (int b = 0; b < kBlocks * kBlocks; ++b) {
    std::array<double, 3> sum{};
    for (int y = 0; y < bh; ++y)
      for (int x = 0; x < bw; ++x) {
        const auto p = icon.at((b % kBlocks) * bw + x, (b / kBlocks) * bh + y);
        for (int k = 0; k < 3; ++k) sum[k] += p[k];
      }
    for (int k = 0; k < 3; ++k) means[b][k] = static_cast<float>(sum[k] / (bw * bh));
  }
  return means;
}

// Where a picture shows the icon at any size from 16 pixels: the square
// whose 8 x 8 blocks' mean colours differ least from the icon's, and that
// difference (mean over blocks and channels, 0 to 255). Only the upper
// `rows` rows of blocks count, where a badge covers the icon's foot.
struct Found {
  int x = -1, y = -1, edge = 0;
  double difference = 1e9;
};

inline Found findIcon(const PictureFile& picture, const BlockMeans& icon, int rows = kBlocks) {
  const int compared = kBlocks * std::clamp(rows, 1, kBlocks);
  // Sums of each channel over [0, x) x [0, y).
  const int w = picture.width, h = picture.height;
  std::vector<std::array<std::int64_t, 3>> sums(static_cast<std::size_t>((w + 1) * (h + 1)));
  const auto sumAt = [&](int x, int y) -> std::array<std::int64_t, 3>& {
    return sums[static_cast<std::size_t>(y * (w + 1) + x)];
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const auto p = picture.at(x, y);
      for (int k = 0; k < 3; ++k)
        sumAt(x + 1, y + 1)[k] = p[k] + sumAt(x, y + 1)[k] + sumAt(x + 1, y)[k] - sumAt(x, y)[k];
    }
  Found best;
  for (int edge = 16; edge <= std::min(w, h); edge += 2)
    for (int y = 0; y + edge <= h; y += 2)
      for (int x = 0; x + edge <= w; x += 2) {
        double difference = 0;
        for (int b = 0; b < compared && difference < best.difference * compared * 3; ++b) {
          const int x0 = x + (b % kBlocks) * edge / kBlocks, x1 = x + (b % kBlocks + 1) * edge / kBlocks;
          const int y0 = y + (b / kBlocks) * edge / kBlocks, y1 = y + (b / kBlocks + 1) * edge / kBlocks;
          const double area = static_cast<double>((x1 - x0) * (y1 - y0));
          for (int k = 0; k < 3; ++k) {
            const std::int64_t s = sumAt(x1, y1)[k] - sumAt(x0, y1)[k] - sumAt(x1, y0)[k] + sumAt(x0, y0)[k];
            difference += std::abs(static_cast<double>(s) / area - icon[b][k]);
          }
        }
        difference /= compared * 3;
        if (difference < best.difference) best = {x, y, edge, difference};
      }
  return best;
}

// The missing texture's magenta.
inline int magentaPixels(const PictureFile& picture) {
  int count = 0;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) {
      const auto p = picture.at(x, y);
      count += p[0] >= 240 && p[1] <= 16 && p[2] >= 240 ? 1 : 0;
    }
  return count;
}

}  // namespace TableIconMatch
