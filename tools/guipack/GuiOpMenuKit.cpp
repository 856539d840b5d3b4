/*
 * Paints the operation menu's icons into RGBA pixel buffers and builds the menu's model, whose
 * icon quads, highlight quads and touch rectangles all follow kOpMenuIcons in one order.
 * appendOpMenuQuads runs before quadsModel and placeOpMenuSpaces after it, because placement finds
 * each icon's two nodes by their position among the root's children. addOpMenuKitFiles writes the
 * model and the mipped icon textures.
 */
#include "tools/guipack/GuiOpMenuKit.h"

#include <array>
#include <cstdlib>
#include <string>

#include "jy/render/Texture.h"
#include "tools/guipack/GuiHudKit.h"
#include "tools/jyt/JytWriter.h"

namespace GuiPack {

namespace {

// Width in pixels of the transparent rim that darkPlate leaves around its plate.
constexpr std::int32_t kBorder = 2;

void put(std::vector<std::uint8_t>& pixels, std::int32_t x, std::int32_t y, std::uint8_t r, std::uint8_t g,
         std::uint8_t b) {
  // Each pixel is 4 bytes and each row is kHudIconSize pixels long; x and y must lie in 0 ..
  // kHudIconSize - 1.
  const auto at = static_cast<std::size_t>((y * kHudIconSize + x) * 4);
  pixels[at] = r;
  pixels[at + 1] = g;
  pixels[at + 2] = b;
  pixels[at + 3] = 255;
}

std::vector<std::uint8_t> darkPlate() {
  // The buffer starts zero-filled, so everything outside the plate, the 2-pixel rim included, is
  // transparent black.
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kHudIconSize * kHudIconSize * 4), 0);
  for (std::int32_t y = kBorder; y < kHudIconSize - kBorder; ++y) {
    for (std::int32_t x = kBorder; x < kHudIconSize - kBorder; ++x) put(pixels, x, y, 40, 40, 48);
  }
  return pixels;
}

}  // namespace

std::vector<std::uint8_t> arrowIconPixels(bool right) {
  std::vector<std::uint8_t> pixels = darkPlate();
  const std::int32_t centre = kHudIconSize / 2;
  // A triangle pointing sideways: its width shrinks towards the tip.
  for (std::int32_t step = 0; step < 12; ++step) {
    // Each step moves one column back from the tip and adds a pixel above and below. For the right
    // arrow, step 0 paints only (centre + 6, centre), and step 11 paints column centre - 5 from
    // centre - 11 to centre + 11.
    const std::int32_t x = right ? centre + 6 - step : centre - 6 + step;
    for (std::int32_t y = centre - step; y <= centre + step; ++y) put(pixels, x, y, 255, 255, 255);
  }
  return pixels;
}

std::vector<std::uint8_t> okIconPixels() {
  std::vector<std::uint8_t> pixels = darkPlate();
  // The tick: a short stroke down to the right, then a long one up.
  for (std::int32_t i = 0; i < 6; ++i) {
    // Rows 15 + i .. 17 + i for x 8..13: a stroke three pixels thick that drops one row per
    // column.
    for (std::int32_t w = 0; w < 3; ++w) put(pixels, 8 + i, 15 + i + w, 60, 210, 80);
  }
  for (std::int32_t i = 0; i < 12; ++i) {
    // For x 13..24 the rows climb from 20..22 to 9..11. At x 13 both strokes cover rows 20..22, so
    // they join.
    for (std::int32_t w = 0; w < 3; ++w) put(pixels, 13 + i, 20 - i + w, 60, 210, 80);
  }
  return pixels;
}

namespace {

// "icon_<x>" and "icon_<x>_select" for each icon in the layer's order.
const std::array<std::string, kOpMenuIcons.size() * 2>& opMenuSpaceNames() {
  // The array is built once, on the first call, and lives to the program's end, so the c_str()
  // pointers that appendOpMenuQuads hands to each Quad stay valid.
  static const std::array<std::string, kOpMenuIcons.size()* 2> names = [] {
    std::array<std::string, kOpMenuIcons.size() * 2> out;
    for (std::size_t i = 0; i < kOpMenuIcons.size(); ++i) {
      out[i * 2] = std::string("icon_") + kOpMenuIcons[i].name;
      out[i * 2 + 1] = out[i * 2] + "_select";
    }
    return out;
  }();
  return names;
}

}  // namespace

void appendOpMenuQuads(std::vector<Quad>& quads, float size) {
  const auto& names = opMenuSpaceNames();
  for (std::size_t i = 0; i < kOpMenuIcons.size(); ++i) {
    // Even slots hold the icon at depth 0.2 and odd slots its highlight, 1.2 times larger, at 0.1.
    // placeOpMenuSpaces relies on this pairing.
    quads.push_back({names[i * 2].c_str(), names[i * 2].c_str(), kOpMenuIcons[i].texture, size, size, 0.2f});
    quads.push_back({names[i * 2 + 1].c_str(), names[i * 2 + 1].c_str(), "gui_highlight.jyt", size * 1.2f,
                     size * 1.2f, 0.1f});
  }
}

void placeOpMenuSpaces(JyTool::ModelFile& model, std::size_t first, float size, float y, float spread) {
  // first must be the index of the first quad that appendOpMenuQuads added, and all 2 *
  // kOpMenuIcons.size() of them must follow it in the same order.
  for (std::size_t i = 0; i < kOpMenuIcons.size() * 2; ++i) {
    const OpMenuIcon& icon = kOpMenuIcons[i / 2];
    // i / 2 picks the icon, and i % 2 picks its icon node (z 0.2) or its highlight (z 0.1). For
    // example, an icon at x 1 with spread 2 lands at x 2.
    model.root.children[first + i].local = JyTool::translation(icon.x * spread, y, i % 2 == 0 ? 0.2f : 0.1f);
  }
  for (const OpMenuIcon& icon : kOpMenuIcons) {
    // These are appended after all the quads, so they don't shift the indices used above.
    JyTool::addChild(model.root, JyTool::Node::rectangle(size, size),
                     std::string("rectangle_icon_") + icon.name)
        .local = JyTool::translation(icon.x * spread, y, 0.3f);
  }
}

JyTool::ModelFile opMenuModel() {
  std::vector<Quad> quads;
  appendOpMenuQuads(quads, kOpMenuIconSize);
  JyTool::ModelFile m = quadsModel("opmenu", quads);
  // first is 0 because the op-menu quads are the only ones quadsModel was given.
  placeOpMenuSpaces(m, 0, kOpMenuIconSize, kOpMenuIconY, 1.0f);
  addCamera(m, "Cam_GUI");
  return m;
}

void addOpMenuKitFiles(std::vector<PackageFile>& files) {
  const auto icon = [](std::vector<std::uint8_t> pixels) {
    return JyTool::mippedPlaneJyt(kHudIconSize, kHudIconSize, pixels);
  };
  files.push_back({"gui_opmenu.jym", JyTool::writeModel(opMenuModel())});
  files.push_back({"gui_icon_left.jyt", icon(arrowIconPixels(false))});
  files.push_back({"gui_icon_right.jyt", icon(arrowIconPixels(true))});
  files.push_back({"gui_icon_ok.jyt", icon(okIconPixels())});
  files.push_back({"gui_icon_cancel.jyt", icon(notOkIconPixels())});
}

}  // namespace GuiPack
