#include "tools/guipack/GuiResultKit.h"

#include <string>

#include "tools/guipack/GuiArt.h"
#include "tools/guipack/GuiInfoPaneKit.h"
#include "tools/jym/JymWriter.h"

namespace GuiPack {

namespace {

// The menus' camera shows at least -2.25..2.25 each way: on a phone held
// upright the panel stacks into that width, from the score at the top over
// the count-up rows and the friends list down to the buttons.
constexpr float kLineWidth = kResultLineWidth;
constexpr float kLineHeight = kResultLineHeight;
constexpr float kTopY = kResultTopY;
constexpr float kRowsY = kResultRowsY;
constexpr float kRowStep = kResultRowStep;
constexpr float kRowHeight = kResultRowHeight;
constexpr float kListY = kResultListY;
constexpr float kButtonsY = kResultButtonsY;
constexpr float kButtonStep = kResultButtonStep;
// The table's icon in the top right corner, beside the score and the
// record line, a little down from the top so that it keeps off the rim.
constexpr float kIconSize = 0.55f;
constexpr float kIconY = kTopY - 0.15f;
// The panel behind the score, the rows and the list, a margin around them.
constexpr float kPanelWidth = kResultPanelWidth;
constexpr float kPanelTop = kResultPanelTop;
constexpr float kPanelBottom = kResultPanelBottom;
constexpr float kPanelX = kResultPanelX;
static_assert(kPanelX + kPanelWidth / 2.0f < kInfoPaneX - kInfoPaneWidth / 2.0f);
static_assert(kIconY + kIconSize / 2.0f < kPanelTop - kResultPanelMarginY);
// The wizard's message's two lines above the list's title; the panel's
// bottom above the buttons.
constexpr float kWizardMsgY = kResultWizardMsgY;
constexpr float kListTitleY = kListY + kRowHeight * static_cast<float>(kResultListRows) / 2.0f + kRowHeight * 0.6f;
static_assert(kWizardMsgY - kResultMsgHeight / 2.0f > kListTitleY + kLineHeight / 2.0f);
static_assert(kPanelBottom > kButtonsY + kResultButtonHeight / 2.0f + 0.1f);

JyTool::ModelFile frameModel(const std::string& root) {
  JyTool::ModelFile m;
  m.root.name = root;
  return m;
}

void dummy(JyTool::ModelFile& m, const std::string& name, float x, float y, float z) {
  JyTool::addChild(m.root, JyTool::Node{}, name).local = JyTool::translation(x, y, z);
}

void rect(JyTool::ModelFile& m, const std::string& name, float width, float x, float y,
          float height = kLineHeight) {
  JyTool::addChild(m.root, JyTool::Node::rectangle(height, width), name).local = JyTool::translation(x, y, 0.3f);
}

JyTool::ModelFile rootModel() {
  JyTool::ModelFile m = frameModel("result_root");
  dummy(m, "PanelAt", kPanelX, 0.0f, 0.1f);
  for (int i = 0; i < 4; ++i)
    dummy(m, "Button" + std::to_string(i + 1) + "At", kButtonStep * (static_cast<float>(i) - 1.5f), kButtonsY,
          0.4f);
  addCamera(m, "Cam_GUI");
  return m;
}

// The panel painted at its own shape, so that its rim keeps its width.
constexpr const char* kResultPanelTexture = "gui_result_panel.jyt";

JyTool::ModelFile resultModel() {
  // The menus' painted panel (a material of its own) behind the texts, so
  // that they read over the dimmed table.
  JyTool::ModelFile m = quadsModel(
      "result", {{"panel", "result_panel", kResultPanelTexture, kPanelWidth, kPanelTop - kPanelBottom, 0.0f},
                 {"icon", "result_icon", "gui_table_icon.jyt", kIconSize, kIconSize, 0.2f}});
  // The icon quad's own space sits top right, beside the score.
  const float iconX = kLineWidth / 2.0f - kIconSize / 2.0f;
  for (JyTool::Node& child : m.root.children) {
    if (child.name && *child.name == "icon") child.local = JyTool::translation(iconX, kIconY, 0.2f);
    if (child.name && *child.name == "panel")
      child.local = JyTool::translation(0.0f, (kPanelTop + kPanelBottom) / 2.0f, 0.0f);
  }
  rect(m, "ScoreArea", kLineWidth - kIconSize, -kIconSize / 2.0f, kTopY);
  // The record line keeps clear of the icon beside it.
  rect(m, "MsgArea", kLineWidth - kIconSize - 0.1f, -(kIconSize + 0.1f) / 2.0f, kTopY - 0.4f);
  for (int i = 0; i < kResultRows; ++i) {
    const float y = kRowsY - kRowStep * static_cast<float>(i);
    rect(m, "Caption" + std::to_string(i + 1), kLineWidth * 0.5f, -kLineWidth * 0.25f, y);
    rect(m, "Value" + std::to_string(i + 1), kLineWidth * 0.5f, kLineWidth * 0.25f, y);
  }
  // The sign-in lines are wider than the panel at the reading size: each
  // has room for two lines, the wizard's below the last row, clear of the
  // list's title.
  rect(m, "WizardMsgArea", kLineWidth, 0.0f, kWizardMsgY, kResultMsgHeight);
  rect(m, "LBMsgArea", kLineWidth, 0.0f, kListY, kResultMsgHeight);
  dummy(m, "ListAt", 0.0f, kListY, 0.3f);
  return m;
}

JyTool::ModelFile listModel() {
  JyTool::ModelFile m = frameModel("result_list");
  const float height = kRowHeight * static_cast<float>(kResultListRows);
  JyTool::addChild(m.root, JyTool::Node::rectangle(height, kLineWidth), "Area");
  JyTool::addChild(m.root, JyTool::Node::rectangle(kLineHeight, kLineWidth), "Title").local =
      JyTool::translation(0.0f, kListTitleY - kListY, 0.0f);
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
  constexpr float kNameWidth = kLineWidth - 0.5f - 1.5f;
  JyTool::addChild(m.root, JyTool::Node::rectangle(kLineHeight, kNameWidth), "NameArea").local =
      JyTool::translation(left + 0.5f + kNameWidth / 2.0f, 0.0f, 0.0f);
  JyTool::addChild(m.root, JyTool::Node::rectangle(kLineHeight, 1.5f), "ScoreArea").local =
      JyTool::translation(kLineWidth / 2.0f - 0.75f, 0.0f, 0.0f);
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
  // Wider than high and at full scale, so that a caption reads at the
  // menus' size; the focus frames the face.
  files.push_back({"gui_result_button.jym",
                   JyTool::writeModel(buttonModel(kMenuButtonTexture, kResultButtonWidth, kResultButtonHeight,
                                                  kMenuButtonMaterial))});
  files.push_back({"gui_result_focus.jym",
                   JyTool::writeModel(quadModel("icon_root", "icon", kResultButtonWidth + kMenuFocusMargin / 2.0f,
                                                kResultButtonHeight + kMenuFocusMargin / 2.0f, "icon",
                                                kFocusTexture))});
  files.push_back({"gui_result_root.jym", JyTool::writeModel(rootModel())});
  files.push_back({"gui_result.jym", JyTool::writeModel(resultModel())});
  files.push_back(menuPanelFile(kResultPanelTexture, kPanelWidth, kPanelTop - kPanelBottom));
  files.push_back({"gui_result_list.jym", JyTool::writeModel(listModel())});
  files.push_back({"gui_result_row.jym", JyTool::writeModel(rowModel())});
  files.push_back(
      {"gui_result_divider.jym",
       JyTool::writeModel(quadModel("divider", "quad", kLineWidth, 0.04f, "divider", "gui_white.jyt"))});
  files.push_back({"gui_publish.jym", JyTool::writeModel(publishModel())});
}

}  // namespace GuiPack
