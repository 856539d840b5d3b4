/*
 * Builds the controls screen's kit: a model with the settings panel, a hidden warning plate, six
 * row dummies and a clipping rectangle; an animation that ramps the plate's visibility up and
 * down; and the plate's 16x16 texture. addControlsKitFiles writes all three into the package list,
 * the model naming the texture that its third entry supplies.
 */
#include "tools/guipack/GuiControlsKit.h"

#include <cstdint>
#include <string>

#include "jy/render/Texture.h"
#include "tools/guipack/GuiArt.h"
#include "tools/guipack/GuiWidgetKit.h"
#include "tools/jyt/JytWriter.h"

namespace GuiPack {

namespace {

constexpr float kWarningWidth = 0.9f;
// Under the six rows, inside the bottom of their panel.
constexpr float kWarningY = kSettingsPanelBottom + 0.1f + kWarningWidth / 2.0f;
// Keeps the plate's top below the bottom of the lowest row's chooser, so the plate never covers a
// row.
static_assert(kWarningY + kWarningWidth / 2.0f <
                  kSettingsFirstRowY - kSettingsRowStep * static_cast<float>(kControlsRows - 1) - kChooserHeight / 2.0f,
              "the warning covers the last row");
constexpr std::int32_t kWarningPixels = 16;

JyTool::ModelFile controlsModel() {
  // The settings screens' painted panel, where the menu set lays the rows
  // out ("gui_settings_rows.jym"), with the warning plate at its bottom.
  constexpr float panelHeight = kSettingsPanelTop - kSettingsPanelBottom;
  JyTool::ModelFile m = quadsModel("controls", {{"panel", "controls_panel", kMenuPanelTexture, kSettingsPanelWidth,
                                                 panelHeight, 0.0f},
                                                {"warning", "controls_warning", "gui_controls_warning.jyt",
                                                 kWarningWidth, kWarningWidth, 0.4f}});
  // Only the "panel" and "warning" quads are placed here: the panel at the settings panel's
  // centre, the warning low on it.
  for (JyTool::Node& child : m.root.children) {
    if (child.name && *child.name == "panel")
      child.local = JyTool::translation(kSettingsX, (kSettingsPanelTop + kSettingsPanelBottom) / 2.0f, 0.0f);
    if (!child.name || *child.name != "warning") continue;
    child.local = JyTool::translation(kSettingsX, kWarningY, 0.4f);
    // Shown by its animation only.
    child.flags = 1;
  }
  // With a first row at 2.6 and a step of 0.95, the dummies stand at 2.6, 1.65, 0.7, -0.25, -1.2
  // and -2.15.
  for (int i = 0; i < kControlsRows; ++i) {
    JyTool::addChild(m.root, JyTool::Node{}, "Dummy0" + std::to_string(i + 1)).local =
        JyTool::translation(0.0f, kControlsFirstRowY - kControlsRowStep * static_cast<float>(i), 0.4f);
  }
  // The rows' area, which clips the widgets sliding in.
  const float middle = kControlsFirstRowY - kControlsRowStep * static_cast<float>(kControlsRows - 1) / 2.0f;
  // The middle is 2.6 - 0.95 * 5 / 2 = 0.225 and the height is 0.95 * 6 = 5.7, so the area reaches
  // half a step beyond the first and last rows.
  JyTool::addChild(m.root, JyTool::Node::rectangle(kControlsRowStep * static_cast<float>(kControlsRows), 4.6f),
                   "ControlsArea")
      .local = JyTool::translation(0.0f, middle, 0.3f);
  addCamera(m, "Cam_GUI");
  return m;
}

JyaWriter::Animation warningAnimation() {
  JyaWriter::Animation a;
  a.length = 20;
  a.rate = 30;
  // "show" raises the value on the kVisibility channel from 0 to 1 over frames 0..10, and "hide"
  // lowers it back to 0 over frames 10..20.
  a.clips.push_back({"show", 0, 10});
  a.clips.push_back({"hide", 10, 20});
  constexpr std::int32_t kVisibility = 16;
  a.nodes.push_back(JyaWriter::Node::byName(JyaWriter::categorySpace, "warning", kVisibility,
                                            JyaWriter::linearFloat({{0, 0}, {10, 1}, {20, 0}})));
  return a;
}

std::vector<std::uint8_t> warningPixels() {
  // RGBA, four bytes a pixel: 16 * 16 * 4 = 1024 bytes, indexed row by row.
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kWarningPixels * kWarningPixels * 4), 0);
  for (std::int32_t y = 0; y < kWarningPixels; ++y) {
    for (std::int32_t x = 0; x < kWarningPixels; ++x) {
      const auto at = static_cast<std::size_t>((y * kWarningPixels + x) * 4);
      // The mark: a bar from the top, a gap, a dot.
      const bool mark = x >= 7 && x <= 8 && ((y >= 3 && y <= 9) || (y >= 12 && y <= 13));
      // The mark is opaque white; every other pixel is opaque red (200, 40, 40).
      pixels[at] = mark ? 255 : 200;
      pixels[at + 1] = mark ? 255 : 40;
      pixels[at + 2] = mark ? 255 : 40;
      pixels[at + 3] = 255;
    }
  }
  return pixels;
}

}  // namespace

void addControlsKitFiles(std::vector<PackageFile>& files) {
  files.push_back({"gui_controls.jym", JyTool::writeModel(controlsModel())});
  files.push_back({"gui_controls_warning.jya", JyaWriter::write(warningAnimation())});
  files.push_back(
      {"gui_controls_warning.jyt", JyTool::mippedPlaneJyt(kWarningPixels, kWarningPixels, warningPixels())});
}

}  // namespace GuiPack
