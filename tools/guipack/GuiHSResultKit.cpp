#include "tools/guipack/GuiHSResultKit.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "tools/guipack/GuiArt.h"

namespace GuiPack {

namespace {

constexpr float kRowWidth = kHSResultRowWidth;
constexpr float kRowHeight = kHSResultRowHeight;
constexpr float kRankSize = kHSResultRankSize;
constexpr float kTextHeight = 0.4f;
constexpr const char* kRowTexture = "gui_hs_row.jyt";
// The name from beside the medal, the score right-aligned to the row's
// right end.
constexpr float kNameLeft = kHSResultRankX + kRankSize / 2.0f + 0.15f;
constexpr float kNameWidth = 1.5f;
constexpr float kScoreRight = kRowWidth / 2.0f - 0.2f;
constexpr float kScoreWidth = kScoreRight - (kNameLeft + kNameWidth) - 0.05f;
static_assert(kScoreWidth >= 1.0f, "room for a score of seven digits");
static_assert(kHSResultPanelX + kHSResultPanelWidth / 2.0f < kInfoPaneX - kInfoPaneWidth / 2.0f);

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
  // The menus' painted panel behind the title and the rows, so that they
  // read over the dimmed table.
  JyTool::ModelFile m =
      quadsModel("hs_result_panel", {{"panel", "hs_result_panel", kMenuPanelTexture, kHSResultPanelWidth,
                                      kHSResultPanelTop - kHSResultPanelBottom, 0.0f}});
  for (JyTool::Node& child : m.root.children)
    if (child.name && *child.name == "panel")
      child.local = JyTool::translation(0.0f, (kHSResultPanelTop + kHSResultPanelBottom) / 2.0f, 0.0f);
  JyTool::addChild(m.root, JyTool::Node::rectangle(kHSResultTitleHeight, kRowWidth), "TitleArea").local =
      JyTool::translation(0.0f, kHSResultTitleY, 0.1f);
  // The rows slide in and out inside the panel's rim.
  const float height = 2.0f * kHSResultSlotTop + kRowHeight + 0.1f;
  JyTool::addChild(m.root, JyTool::Node::rectangle(height, kRowWidth + 0.2f), "ContentClip");
  for (int slot = 1; slot <= kHSResultSlots; ++slot)
    dummy(m.root, "dummy_pos0" + std::to_string(slot), 0.0f, hsResultSlotY(slot), 0.2f);
  return m;
}

JyTool::ModelFile rowModel() {
  JyTool::ModelFile m =
      quadsModel("hs_row", {{"plate", "hs_row", kRowTexture, kRowWidth, kRowHeight, 0.0f},
                            {"rank", "hs_rank", "gui_rank_gold.jyt", kRankSize, kRankSize, 0.1f}});
  // Everything slides together: the quads and the texts' rectangles hang
  // below one space the animation moves.
  JyTool::Node slide;
  slide.children = std::move(m.root.children);
  m.root.children.clear();
  for (JyTool::Node& child : slide.children) {
    if (child.name && *child.name == "rank") child.local = JyTool::translation(kHSResultRankX, 0.0f, 0.1f);
  }
  JyTool::addChild(slide, JyTool::Node::rectangle(kTextHeight, kNameWidth), "NameArea").local =
      JyTool::translation(kNameLeft + kNameWidth / 2.0f, 0.0f, 0.2f);
  JyTool::addChild(slide, JyTool::Node::rectangle(kTextHeight, kScoreWidth), "ScoreArea").local =
      JyTool::translation(kScoreRight - kScoreWidth / 2.0f, 0.0f, 0.2f);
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

}  // namespace

void addHSResultKitFiles(std::vector<PackageFile>& files) {
  files.push_back({"gui_hs_result_root.jym", JyTool::writeModel(rootModel())});
  files.push_back({"gui_hs_result_panel.jym", JyTool::writeModel(slotsModel())});
  // A model per row: instances of one model share its materials, and each
  // row has a colour and a rank icon of its own.
  for (int row = 1; row <= 4; ++row)
    files.push_back({"gui_hs_row0" + std::to_string(row) + ".jym", JyTool::writeModel(rowModel())});
  files.push_back({"gui_hs_row.jya", JyaWriter::write(rowAnimation())});
  files.push_back({kRowTexture, resultRowPlate(kRowWidth / kRowHeight)});
  const std::pair<const char*, std::array<std::uint8_t, 3>> medals[] = {
      {"gui_rank_gold.jyt", {236, 188, 40}},
      {"gui_rank_silver.jyt", {196, 200, 212}},
      {"gui_rank_bronze.jyt", {190, 112, 50}}};
  int place = 1;
  for (const auto& [name, metal] : medals) files.push_back({name, placeMedal(metal, place++)});
}

}  // namespace GuiPack
