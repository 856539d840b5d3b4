#include "tools/guipack/GuiHudKit.h"

#include <cstdlib>

#include "jy/render/Texture.h"
#include "tools/jyt/JytWriter.h"

namespace GuiPack {

namespace {

constexpr std::int32_t kBorder = 2;
constexpr std::int32_t kStroke = 3;

void put(std::vector<std::uint8_t>& pixels, std::int32_t x, std::int32_t y, std::uint8_t r, std::uint8_t g,
         std::uint8_t b, std::uint8_t a) {
  const auto at = static_cast<std::size_t>((y * kHudIconSize + x) * 4);
  pixels[at] = r;
  pixels[at + 1] = g;
  pixels[at + 2] = b;
  pixels[at + 3] = a;
}

// A plate of the colour with a transparent border.
std::vector<std::uint8_t> plate(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kHudIconSize * kHudIconSize * 4), 0);
  for (std::int32_t y = kBorder; y < kHudIconSize - kBorder; ++y) {
    for (std::int32_t x = kBorder; x < kHudIconSize - kBorder; ++x) put(pixels, x, y, r, g, b, 230);
  }
  return pixels;
}

}  // namespace

std::vector<std::uint8_t> notOkIconPixels() {
  std::vector<std::uint8_t> pixels = plate(40, 40, 48);
  const std::int32_t low = kBorder + 5;
  const std::int32_t high = kHudIconSize - kBorder - 6;
  for (std::int32_t y = low; y <= high; ++y) {
    for (std::int32_t x = low; x <= high; ++x) {
      if (std::abs(x - y) < kStroke || std::abs(x + y - (low + high)) < kStroke)
        put(pixels, x, y, 220, 40, 40, 255);
    }
  }
  return pixels;
}

std::vector<std::uint8_t> launchIconPixels() {
  std::vector<std::uint8_t> pixels = plate(255, 140, 26);
  const std::int32_t centre = kHudIconSize / 2;
  // The arrow's head, then its shaft.
  for (std::int32_t y = 6; y < 16; ++y) {
    const std::int32_t half = y - 6;
    for (std::int32_t x = centre - half; x <= centre + half; ++x) put(pixels, x, y, 255, 255, 255, 255);
  }
  for (std::int32_t y = 16; y < 26; ++y) {
    for (std::int32_t x = centre - 2; x <= centre + 2; ++x) put(pixels, x, y, 255, 255, 255, 255);
  }
  return pixels;
}

void addHudKitFiles(std::vector<PackageFile>& files) {
  files.push_back(
      {"gui_icon_not_ok.jyt",
       JyTool::encodePlaneJyt(kHudIconSize, kHudIconSize, Jy::PixelFormat::R8G8B8A8, 1, notOkIconPixels())});
  files.push_back(
      {"gui_icon_launch.jyt",
       JyTool::encodePlaneJyt(kHudIconSize, kHudIconSize, Jy::PixelFormat::R8G8B8A8, 1, launchIconPixels())});
}

}  // namespace GuiPack
