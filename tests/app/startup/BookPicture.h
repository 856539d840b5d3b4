#pragma once

// What a picture of the how-to-play book shows: the text on its page and
// whether the page stands at the screen's centre. The book's card is the
// same in the main menu and over the paused table.

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "tests/support/PictureFile.h"
#include "tools/guipack/GuiBookKit.h"
#include "tools/guipack/GuiPack.h"

namespace BookPicture {

// The light pixels inside the book's page: the page's text, white on the
// page's dark colour. The card stands at the screen's centre; the camera
// spans kCameraExtent units each way along the shorter side.
inline std::vector<bool> pageText(const PictureFile& picture) {
  const float perUnit =
      static_cast<float>(std::min(picture.width, picture.height)) / (2.0f * GuiPack::kCameraExtent);
  const float cx = static_cast<float>(picture.width) / 2.0f;
  const float cy = static_cast<float>(picture.height) / 2.0f - GuiPack::kBookPageY * perUnit;
  const int x0 = static_cast<int>(cx - GuiPack::kBookPageWidth / 2.0f * perUnit);
  const int x1 = static_cast<int>(cx + GuiPack::kBookPageWidth / 2.0f * perUnit);
  const int y0 = static_cast<int>(cy - GuiPack::kBookPageHeight / 2.0f * perUnit);
  const int y1 = static_cast<int>(cy + GuiPack::kBookPageHeight / 2.0f * perUnit);
  std::vector<bool> text;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const auto p = picture.at(x, y);
      // Light, far from the page's dark blue: small text is drawn grey.
      text.push_back(p[0] > 150 && p[1] > 150 && p[2] > 150);
    }
  }
  return text;
}

// The share of the pixels of a strip along the top of the page, above its
// text (which stands in the page's middle), that are the page's colour:
// the book's page is there. The strip reaches `halfWidth` units either side
// of the screen's centre.
inline double pageShare(const PictureFile& picture, float halfWidth = 1.0f) {
  const float perUnit =
      static_cast<float>(std::min(picture.width, picture.height)) / (2.0f * GuiPack::kCameraExtent);
  const float top = GuiPack::kBookPageY + GuiPack::kBookPageHeight / 2.0f;
  const auto want = GuiPack::kBookPageTexture.rgba;
  int n = 0, all = 0;
  for (int y = static_cast<int>(static_cast<float>(picture.height) / 2.0f - (top - 0.05f) * perUnit);
       y < static_cast<int>(static_cast<float>(picture.height) / 2.0f - (top - 0.2f) * perUnit); ++y) {
    for (int x = static_cast<int>(static_cast<float>(picture.width) / 2.0f - halfWidth * perUnit);
         x < static_cast<int>(static_cast<float>(picture.width) / 2.0f + halfWidth * perUnit); ++x) {
      const auto p = picture.at(x, y);
      bool near = true;
      for (int c = 0; c < 3; ++c) near = near && std::abs(p[c] - want[c]) <= 16;
      n += near;
      ++all;
    }
  }
  return all > 0 ? static_cast<double>(n) / static_cast<double>(all) : 0.0;
}

}  // namespace BookPicture
