#include "tools/guipack/GuiHSResultKit.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "jy/render/Texture.h"
#include "tools/jyt/JytWriter.h"

namespace GuiPack {

namespace {

constexpr float kRowWidth = kHSResultRowWidth;
constexpr float kRowHeight = kHSResultRowHeight;
constexpr float kRankSize = 0.5f;
constexpr float kTextHeight = 0.4f;

void dummy(JyTool::Node& parent, const std::string& name, float x, float y, float z) {
  JyTool::addChild(parent, JyTool::Node{}, name).local = JyTool::translation(x, y, z);
}

JyTool::ModelFile rootModel() {
  JyTool::ModelFile m;
  m.root.name = "hs_result_root";
  dummy(m.root, "PanelAt", kHSResultPanelX, kHSResultPanelY, 0.1f);
  // The result screen's buttons, side by side under the panel.
  for (const auto& [name, x] : {std::pair<const char*, float>{"RestartAt", -1.2f}, {"HomeAt", 1.2f}})
    dummy(m.root, name, x, -3.3f, 0.4f);
  addCamera(m, "Cam_GUI");
  return m;
}

JyTool::ModelFile slotsModel() {
  JyTool::ModelFile m;
  m.root.name = "hs_result_panel";
  const float height = kHSResultSlotStep * static_cast<float>(kHSResultSlots);
  JyTool::addChild(m.root, JyTool::Node::rectangle(height, kRowWidth + 0.4f), "ContentClip");
  for (int i = 0; i < kHSResultSlots; ++i)
    dummy(m.root, "dummy_pos0" + std::to_string(i + 1), 0.0f,
          kHSResultSlotTop - kHSResultSlotStep * static_cast<float>(i), 0.2f);
  return m;
}

JyTool::ModelFile rowModel() {
  JyTool::ModelFile m =
      quadsModel("hs_row", {{"plate", "hs_row", "gui_white.jyt", kRowWidth, kRowHeight, 0.0f},
                            {"rank", "hs_rank", "gui_rank_gold.jyt", kRankSize, kRankSize, 0.1f}});
  // Everything slides together: the quads and the texts' rectangles hang
  // below one space the animation moves.
  JyTool::Node slide;
  slide.children = std::move(m.root.children);
  m.root.children.clear();
  for (JyTool::Node& child : slide.children) {
    if (child.name && *child.name == "rank")
      child.local = JyTool::translation(-kRowWidth / 2.0f + kRankSize, 0.0f, 0.1f);
  }
  JyTool::addChild(slide, JyTool::Node::rectangle(kTextHeight, 2.0f), "NameArea").local =
      JyTool::translation(-0.5f, 0.0f, 0.2f);
  JyTool::addChild(slide, JyTool::Node::rectangle(kTextHeight, 1.6f), "ScoreArea").local =
      JyTool::translation(1.1f, 0.0f, 0.2f);
  JyTool::addChild(m.root, std::move(slide), "slide");
  return m;
}

JyaWriter::Animation rowAnimation() {
  JyaWriter::Animation a;
  a.length = 20;
  a.rate = 30;
  a.clips.push_back({"in", 0, 10});
  a.clips.push_back({"out", 10, 20});
  a.nodes.push_back(JyaWriter::Node::byName(JyaWriter::categorySpace, "slide", 0,
                                            JyaWriter::linearFloat({{0, -6}, {10, 0}, {20, 6}})));
  return a;
}

// A round medal of the colour on a clear ground, 16 pixels a side.
std::vector<std::uint8_t> medalPixels(std::array<std::uint8_t, 3> rgb) {
  constexpr std::int32_t kSize = 16;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kSize * kSize * 4), 0);
  for (std::int32_t y = 0; y < kSize; ++y) {
    for (std::int32_t x = 0; x < kSize; ++x) {
      const std::int32_t dx = 2 * x + 1 - kSize;
      const std::int32_t dy = 2 * y + 1 - kSize;
      if (dx * dx + dy * dy > (kSize - 1) * (kSize - 1)) continue;
      const auto at = static_cast<std::size_t>((y * kSize + x) * 4);
      pixels[at] = rgb[0];
      pixels[at + 1] = rgb[1];
      pixels[at + 2] = rgb[2];
      pixels[at + 3] = 255;
    }
  }
  return pixels;
}

}  // namespace

void addHSResultKitFiles(std::vector<PackageFile>& files) {
  files.push_back({"gui_hs_result_root.jym", JyTool::writeModel(rootModel())});
  files.push_back({"gui_hs_result_panel.jym", JyTool::writeModel(slotsModel())});
  // A model per row: instances of one model share its materials, and each
  // row has a colour and a rank icon of its own.
  for (int row = 1; row <= 4; ++row)
    files.push_back({"gui_hs_row0" + std::to_string(row) + ".jym", JyTool::writeModel(rowModel())});
  files.push_back({"gui_hs_row.jya", JyaWriter::write(rowAnimation())});
  const std::pair<const char*, std::array<std::uint8_t, 3>> medals[] = {
      {"gui_rank_gold.jyt", {230, 190, 40}},
      {"gui_rank_silver.jyt", {192, 192, 204}},
      {"gui_rank_bronze.jyt", {176, 110, 50}}};
  for (const auto& [name, rgb] : medals)
    files.push_back({name, JyTool::encodePlaneJyt(16, 16, Jy::PixelFormat::R8G8B8A8, 1, medalPixels(rgb))});
}

}  // namespace GuiPack
