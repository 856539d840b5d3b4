#include "tools/guipack/GuiResultKit.h"

#include <string>

#include "tools/jym/JymWriter.h"

namespace GuiPack {

namespace {

constexpr float kLineWidth = 3.6f;
constexpr float kLineHeight = 0.42f;
constexpr float kLeftX = -2.0f;
constexpr float kRightX = 2.0f;
constexpr float kRowHeight = 0.5f;

JyTool::ModelFile frameModel(const std::string& root) {
  JyTool::ModelFile m;
  m.root.name = root;
  return m;
}

void dummy(JyTool::ModelFile& m, const std::string& name, float x, float y, float z) {
  JyTool::addChild(m.root, JyTool::Node{}, name).local = JyTool::translation(x, y, z);
}

void rect(JyTool::ModelFile& m, const std::string& name, float width, float x, float y) {
  JyTool::addChild(m.root, JyTool::Node::rectangle(kLineHeight, width), name).local =
      JyTool::translation(x, y, 0.3f);
}

JyTool::ModelFile rootModel() {
  JyTool::ModelFile m = frameModel("result_root");
  dummy(m, "PanelAt", 0.0f, 0.0f, 0.1f);
  for (int i = 0; i < 4; ++i)
    dummy(m, "Button" + std::to_string(i + 1) + "At", -3.0f + 2.0f * static_cast<float>(i), -3.1f, 0.4f);
  addCamera(m, "Cam_GUI");
  return m;
}

JyTool::ModelFile resultModel() {
  JyTool::ModelFile m =
      quadsModel("result", {{"icon", "result_icon", "gui_table_icon.jyt", 0.9f, 0.9f, 0.2f}});
  // The icon quad's own space sits top right, above the list.
  for (JyTool::Node& child : m.root.children)
    if (child.name && *child.name == "icon") child.local = JyTool::translation(3.4f, 3.4f, 0.2f);
  rect(m, "ScoreArea", kLineWidth, kLeftX, 3.5f);
  rect(m, "MsgArea", kLineWidth, kLeftX, 3.0f);
  for (int i = 0; i < kResultRows; ++i) {
    const float y = 2.4f - 0.5f * static_cast<float>(i);
    rect(m, "Caption" + std::to_string(i + 1), kLineWidth * 0.5f, kLeftX - kLineWidth * 0.25f, y);
    rect(m, "Value" + std::to_string(i + 1), kLineWidth * 0.5f, kLeftX + kLineWidth * 0.25f, y);
  }
  rect(m, "WizardMsgArea", kLineWidth, kLeftX, 2.4f - 0.5f * static_cast<float>(kResultRows));
  rect(m, "LBMsgArea", kLineWidth, kRightX, -1.6f);
  dummy(m, "ListAt", kRightX, 1.2f, 0.3f);
  return m;
}

JyTool::ModelFile listModel() {
  JyTool::ModelFile m = frameModel("result_list");
  const float height = kRowHeight * static_cast<float>(kResultListRows);
  JyTool::addChild(m.root, JyTool::Node::rectangle(height, kLineWidth), "Area");
  JyTool::addChild(m.root, JyTool::Node::rectangle(kLineHeight, kLineWidth), "Title").local =
      JyTool::translation(0.0f, height / 2.0f + 0.55f, 0.0f);
  for (int i = 0; i < kResultListRows; ++i) {
    const float y = height / 2.0f - kRowHeight * (static_cast<float>(i) + 0.5f);
    dummy(m, "Row" + std::to_string(i + 1) + "At", 0.0f, y, 0.1f);
  }
  // Below the rows of the top: where the window around the player starts.
  dummy(m, "DividerAt", 0.0f, height / 2.0f - kRowHeight * 2.0f, 0.15f);
  return m;
}

JyTool::ModelFile rowModel() {
  JyTool::ModelFile m = frameModel("result_row");
  const float left = -kLineWidth / 2.0f;
  JyTool::addChild(m.root, JyTool::Node::rectangle(kLineHeight, 0.5f), "RankArea").local =
      JyTool::translation(left + 0.25f, 0.0f, 0.0f);
  JyTool::addChild(m.root, JyTool::Node::rectangle(kLineHeight, 2.0f), "NameArea").local =
      JyTool::translation(left + 1.0f, 0.0f, 0.0f);
  JyTool::addChild(m.root, JyTool::Node::rectangle(kLineHeight, 1.3f), "ScoreArea").local =
      JyTool::translation(kLineWidth / 2.0f - 0.65f, 0.0f, 0.0f);
  return m;
}

JyTool::ModelFile publishModel() {
  JyTool::ModelFile m = frameModel("publish");
  JyTool::addChild(m.root, JyTool::Node::rectangle(0.8f, 6.0f), "MsgArea").local =
      JyTool::translation(0.0f, 2.2f, 0.3f);
  JyTool::addChild(m.root, JyTool::Node::rectangle(2.0f, 6.0f), "StoryArea").local =
      JyTool::translation(0.0f, 0.4f, 0.3f);
  for (int i = 0; i < 3; ++i)
    dummy(m, "Button" + std::to_string(i) + "At", -2.4f + 2.4f * static_cast<float>(i), -2.6f, 0.4f);
  return m;
}

}  // namespace

void addResultKitFiles(std::vector<PackageFile>& files) {
  files.push_back({"gui_result_root.jym", JyTool::writeModel(rootModel())});
  files.push_back({"gui_result.jym", JyTool::writeModel(resultModel())});
  files.push_back({"gui_result_list.jym", JyTool::writeModel(listModel())});
  files.push_back({"gui_result_row.jym", JyTool::writeModel(rowModel())});
  files.push_back(
      {"gui_result_divider.jym",
       JyTool::writeModel(quadModel("divider", "quad", kLineWidth, 0.04f, "divider", "gui_white.jyt"))});
  files.push_back({"gui_publish.jym", JyTool::writeModel(publishModel())});
}

}  // namespace GuiPack
