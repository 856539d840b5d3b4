#include "tools/guipack/GuiHudKit.h"

#include <cstdlib>

#include "jy/render/Texture.h"
#include "tools/guipack/GuiArt.h"
#include "tools/guipack/GuiOpMenuKit.h"
#include "tools/jym/EffectMaterialWriter.h"
#include "tools/jym/GuiEffect.h"
#include "tools/jyt/JytWriter.h"

namespace GuiPack {

namespace {

constexpr std::int32_t kBorder = 2;
constexpr std::int32_t kStroke = 3;
// The view and pause icons' glyphs: the HUD's accent, never the ball's
// bright grey.
constexpr std::uint8_t kGlyph[3] = {255, 170, 60};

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

std::vector<std::uint8_t> pauseIconPixels() {
  std::vector<std::uint8_t> pixels = plate(40, 40, 48);
  // Two upright bars.
  for (std::int32_t y = 8; y < kHudIconSize - 8; ++y) {
    for (std::int32_t x = 9; x < 14; ++x) put(pixels, x, y, kGlyph[0], kGlyph[1], kGlyph[2], 255);
    for (std::int32_t x = 18; x < 23; ++x) put(pixels, x, y, kGlyph[0], kGlyph[1], kGlyph[2], 255);
  }
  return pixels;
}

std::vector<std::uint8_t> cameraIconPixels() {
  std::vector<std::uint8_t> pixels = plate(40, 40, 48);
  // A body with a lens ring.
  const std::int32_t centre = kHudIconSize / 2;
  for (std::int32_t y = 10; y < 24; ++y) {
    for (std::int32_t x = 6; x < kHudIconSize - 6; ++x) {
      const std::int32_t dx = x - centre;
      const std::int32_t dy = y - 17;
      const std::int32_t d = dx * dx + dy * dy;
      if (d >= 9 && d <= 20) continue;
      put(pixels, x, y, kGlyph[0], kGlyph[1], kGlyph[2], 255);
    }
  }
  for (std::int32_t x = 11; x < 17; ++x) put(pixels, x, 8, kGlyph[0], kGlyph[1], kGlyph[2], 255);
  for (std::int32_t x = 11; x < 17; ++x) put(pixels, x, 9, kGlyph[0], kGlyph[1], kGlyph[2], 255);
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

JyTool::ModelFile hudModel() {
  const float icon = kHudIconUnits;
  // The display, its backing and the icons lie from their space's origin
  // to the right and down, as the layout places them by their top left
  // pixel. Behind everything the backing of the display and the race line, then
  // the display, the text plane and the icons, the arrows and the
  // countdown digit in front.
  std::vector<Quad> quads{
      {"dotMatrix", "dotMatrix", "", kHudDotMatrixWidth, kHudDotMatrixHeight, 0.0f, true},
      {"rectangle_counter", "rectangle_counter", "gui_white.jyt", 1.0f, 1.0f, 0.3f},
      {"dmx_back", "dmx_back", "gui_panel.jyt", kHudDotMatrixWidth, kHudDotMatrixHeight, -0.1f, true},
      {"multi_bg_line", "multi_bg_line", "gui_white.jyt", kHudRaceLineWidth, kHudRaceLineHeight, -0.05f,
       true},
      {"plane_multi_text", "plane_multi_text", "gui_panel.jyt", 2.0f, 0.3f, -0.05f},
      {"multi_arrow_red", "multi_arrow_red", kRaceArrowTextures[0], kRaceArrowUnits, kRaceArrowUnits, 0.1f},
      {"multi_arrow_green", "multi_arrow_green", kRaceArrowTextures[1], kRaceArrowUnits, kRaceArrowUnits,
       0.1f},
      {"multi_arrow_blue", "multi_arrow_blue", kRaceArrowTextures[2], kRaceArrowUnits, kRaceArrowUnits, 0.1f},
      {"multi_arrow_yellow", "multi_arrow_yellow", kRaceArrowTextures[3], kRaceArrowUnits, kRaceArrowUnits,
       0.1f},
      {"icon_cam", "icon_cam", "gui_icon_cam.jyt", icon, icon, 0.05f, true},
      {"icon_pause", "icon_pause", "gui_icon_pause.jyt", icon, icon, 0.05f, true}};
  // The operator menu's icons in a row low on the display, inside the
  // smallest phone's width.
  const std::size_t opMenuFirst = quads.size();
  appendOpMenuQuads(quads, kHudOpMenuIconUnits);
  JyTool::ModelFile m = quadsModel("tablegui", quads);
  // The display's plane reads the display's texture texel by texel (the
  // texel effect, the model's second source): every dot keeps its colour.
  m.materials[0] = JyTool::writeEffectMaterial(JyTool::guiDotsEffectMaterial("dotMatrix", 2));
  for (JyTool::Component& component : m.components) {
    if (component.typeId != JyTool::typeRawCollection) continue;
    const std::string& dots = JyTool::guiDotsEffectSource();
    component = JyTool::Component::rawCollection(
        {component.blobs.at(0), component.blobs.at(1), JyTool::Bytes(dots.begin(), dots.end())});
  }
  placeOpMenuSpaces(m, opMenuFirst, kHudOpMenuIconUnits, kHudOpMenuIconY, kHudOpMenuSpread);
  for (const char* dummy : kHudDummies) JyTool::addChild(m.root, JyTool::Node{}, dummy);
  JyTool::addChild(m.root, JyTool::Node::rectangle(0.3f, 2.0f), "multi_text_area");
  addCamera(m, "Cam_GUI");
  return m;
}

JyTool::ModelFile hudNotifyModel() {
  JyTool::ModelFile m = quadModel("notify_window", "quad", kHudNotifyWidth, kHudNotifyHeight, "notify_window",
                                  "gui_msgbox_window.jyt");
  JyTool::addChild(m.root, JyTool::Node::rectangle(kHudNotifyHeight - 0.2f, kHudNotifyWidth - 0.3f), "Text")
      .local = JyTool::translation(0.0f, 0.0f, 0.01f);
  return m;
}

void addHudKitFiles(std::vector<PackageFile>& files) {
  files.push_back({"gui_hud.jym", JyTool::writeModel(hudModel())});
  files.push_back({"gui_hud_notify.jym", JyTool::writeModel(hudNotifyModel())});
  // The single-layer HUD's notification window slides in and out with the
  // buttons' clips (0 in, 1 out).
  files.push_back({"tablegui_challenge.jya", JyaWriter::write(buttonAnimation({"quad", "Text"}))});
  files.push_back(
      {"gui_icon_not_ok.jyt",
       JyTool::mippedPlaneJyt(kHudIconSize, kHudIconSize, notOkIconPixels())});
  files.push_back(
      {"gui_icon_pause.jyt",
       JyTool::mippedPlaneJyt(kHudIconSize, kHudIconSize, pauseIconPixels())});
  files.push_back(
      {"gui_icon_cam.jyt",
       JyTool::mippedPlaneJyt(kHudIconSize, kHudIconSize, cameraIconPixels())});
  files.push_back(
      {"gui_icon_launch.jyt",
       JyTool::mippedPlaneJyt(kHudIconSize, kHudIconSize, launchIconPixels())});
  for (std::size_t c = 0; c < kRaceArrowTextures.size(); ++c)
    files.push_back({kRaceArrowTextures[c], raceArrow(kRaceArrowColours[c])});
}

}  // namespace GuiPack
