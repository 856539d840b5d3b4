// The demo table's icon, which the build draws with the program itself
// from the table's own camera: the file is the table's picture (not the
// missing texture's checkers), and the table screen the menu road reaches
// shows it, with no texture missing on the way. The pictures stay in the
// build tree (PINBALL_PICTURES/menus) for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "jy/io/InputStream.h"
#include "jy/render/BitmapLoader.h"
#include "jy/render/Texture.h"
#include "tests/app/startup/ProgramRun.h"
#include "tests/support/PictureFile.h"

namespace {

using ProgramRun::lines;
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

bool loadIcon(Icon& icon) {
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

BlockMeans iconBlocks(const Icon& icon) {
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
// difference (mean over blocks and channels, 0 to 255).
struct Found {
  int x = -1, y = -1, edge = 0;
  double difference = 1e9;
};

Found findIcon(const PictureFile& picture, const BlockMeans& icon) {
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
        for (int b = 0; b < kBlocks * kBlocks && difference < best.difference * 192; ++b) {
          const int x0 = x + (b % kBlocks) * edge / kBlocks, x1 = x + (b % kBlocks + 1) * edge / kBlocks;
          const int y0 = y + (b / kBlocks) * edge / kBlocks, y1 = y + (b / kBlocks + 1) * edge / kBlocks;
          const double area = static_cast<double>((x1 - x0) * (y1 - y0));
          for (int k = 0; k < 3; ++k) {
            const std::int64_t s = sumAt(x1, y1)[k] - sumAt(x0, y1)[k] - sumAt(x1, y0)[k] + sumAt(x0, y0)[k];
            difference += std::abs(static_cast<double>(s) / area - icon[b][k]);
          }
        }
        difference /= kBlocks * kBlocks * 3;
        if (difference < best.difference) best = {x, y, edge, difference};
      }
  return best;
}

// The missing texture's magenta.
int magentaPixels(const PictureFile& picture) {
  int count = 0;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) {
      const auto p = picture.at(x, y);
      count += p[0] >= 240 && p[1] <= 16 && p[2] >= 240 ? 1 : 0;
    }
  return count;
}

class TableIconRun : public ProgramRun::Fixture {};

// The file is a mip-mapped square picture of many colours, and it is what
// the program draws of the table's model through its own camera.
TEST_F(TableIconRun, TheBuildsIconIsThePictureOfTheTableFromItsOwnCamera) {
  Icon icon;
  ASSERT_TRUE(loadIcon(icon)) << "the demo table has no icon texture the engine can load";
  EXPECT_EQ(icon.width, kIconEdge);
  EXPECT_EQ(icon.height, kIconEdge);
  EXPECT_GT(icon.levels, 1) << "the icon is shown small: it keeps its mip levels";

  std::set<std::uint32_t> colours;
  int checker = 0;
  for (int y = 0; y < icon.height; ++y)
    for (int x = 0; x < icon.width; ++x) {
      const auto p = icon.at(x, y);
      colours.insert(static_cast<std::uint32_t>(p[0] << 16 | p[1] << 8 | p[2]));
      checker += (p[0] >= 240 && p[1] <= 16 && p[2] >= 240) ? 1 : 0;
    }
  EXPECT_GT(colours.size(), 1000u) << "a picture, not a flat or missing texture";
  EXPECT_LT(checker, icon.width * icon.height / 100) << "the missing texture's magenta";

  std::string output;
  const std::string shot = dir_ + "/model.png";
  ASSERT_EQ(
      ProgramRun::runPinball("--headless --view-model '" PINBALL_DEMO_TABLE "/gfx/table.jym' --frames 30 "
                             "--size 256x256 --screenshot '" +
                                 shot + "'",
                             dir_ + "/model.txt", output, dir_),
      0)
      << output;
  PictureFile model;
  std::string error;
  ASSERT_TRUE(model.load(shot, error)) << error;
  ASSERT_EQ(model.width, icon.width);
  ASSERT_EQ(model.height, icon.height);
  double difference = 0;
  for (int y = 0; y < icon.height; ++y)
    for (int x = 0; x < icon.width; ++x) {
      const auto a = icon.at(x, y);
      const auto b = model.at(x, y);
      for (int k = 0; k < 3; ++k) difference += std::abs(a[k] - b[k]);
    }
  difference /= icon.width * icon.height * 3;
  EXPECT_LT(difference, 1.0) << "the icon differs from the table's model drawn from its camera";
  std::filesystem::create_directories(PINBALL_PICTURES "/menus");
  std::filesystem::copy_file(shot, PINBALL_PICTURES "/menus/demo_table_icon.png",
                             std::filesystem::copy_options::overwrite_existing);
}

// The menu road as far as the demo table's screen: no texture missing on the
// way, and the screen shows the icon where the missing texture's checkers
// were.
TEST_F(TableIconRun, TheTableScreenShowsTheIconAndNoTextureIsMissing) {
  Icon icon;
  ASSERT_TRUE(loadIcon(icon));
  constexpr int kFrames = 770;
  std::vector<int> candidates;
  for (int f = 690; f < kFrames; f += 10) candidates.push_back(f);
  std::string at;
  for (int f : candidates) at += (at.empty() ? "" : ",") + std::to_string(f);
  std::string output;
  const std::string trace = dir_ + "/road.trace";
  ASSERT_EQ(ProgramRun::runPinball("--headless --frames " + std::to_string(kFrames) +
                                       " --size 270x480 --input '" PINBALL_MENU_ROAD "' --trace '" + trace +
                                       "' --screenshot '" + dir_ + "/road.png' --screenshot-at " + at,
                                   dir_ + "/road.txt", output, dir_ + "/home"),
            0)
      << output;
  ProgramRun::expectNothingMissing(output);

  // The last candidate frame on which the table's screen is the only one.
  std::vector<std::string> frames;
  for (const std::string& line : lines(readFile(trace)))
    if (!line.empty() && line[0] != '#') frames.push_back(line);
  ASSERT_EQ(frames.size(), static_cast<std::size_t>(kFrames));
  int shown = -1;
  for (int f : candidates)
    if (frames[static_cast<std::size_t>(f)].find("| TableScreen |") != std::string::npos) shown = f;
  ASSERT_NE(shown, -1) << "the road reaches the table's screen between frames 690 and 770";

  PictureFile picture;
  std::string error;
  const std::string path = dir_ + "/road-" + std::to_string(shown) + ".png";
  ASSERT_TRUE(picture.load(path, error)) << error;
  EXPECT_EQ(magentaPixels(picture), 0) << "the missing texture is drawn on the table's screen";
  const Found found = findIcon(picture, iconBlocks(icon));
  EXPECT_LT(found.difference, 8.0) << "the icon's best match at (" << found.x << ", " << found.y << "), "
                                    << found.edge << " pixels";
  EXPECT_GE(found.edge, 24);
  std::filesystem::create_directories(PINBALL_PICTURES "/menus");
  std::filesystem::copy_file(path, PINBALL_PICTURES "/menus/table_screen_icon.png",
                             std::filesystem::copy_options::overwrite_existing);
}

}  // namespace
