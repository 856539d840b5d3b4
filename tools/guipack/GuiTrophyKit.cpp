#include "tools/guipack/GuiTrophyKit.h"

#include <string>

#include "tools/jym/JymWriter.h"

namespace GuiPack {

namespace {

constexpr float kIconSize = 1.2f;
constexpr float kIconStep = 1.4f;
constexpr float kRowY = 0.6f;

JyTool::ModelFile trophyPanelModel() {
  JyTool::ModelFile m = quadModel("trophy_panel", "panel", 7.6f, 6.0f, "panel", "gui_panel.jyt");
  JyTool::addChild(m.root, JyTool::Node::rectangle(kIconSize + 0.2f, kIconStep * kTrophySlots), "RowArea")
      .local = JyTool::translation(0.0f, kRowY, 0.2f);
  for (int i = 0; i < kTrophySlots; ++i) {
    JyTool::addChild(m.root, JyTool::Node{}, "Trophy" + std::to_string(i + 1) + "At").local =
        JyTool::translation(kIconStep * static_cast<float>(i - kTrophySlots / 2), kRowY, 0.3f);
  }
  JyTool::addChild(m.root, JyTool::Node{}, "SwitchAt").local = JyTool::translation(0.0f, 2.2f, 0.3f);
  JyTool::addChild(m.root, JyTool::Node::rectangle(0.6f, 7.0f), "NameArea").local =
      JyTool::translation(0.0f, -0.8f, 0.3f);
  JyTool::addChild(m.root, JyTool::Node::rectangle(1.2f, 7.0f), "DescArea").local =
      JyTool::translation(0.0f, -1.8f, 0.3f);
  addCamera(m, "Cam_GUI");
  return m;
}

JyTool::ModelFile trophyIconModel() {
  JyTool::ModelFile m = quadModel("trophy_icon", "quad", kIconSize, kIconSize, "trophy", "gui_white.jyt");
  JyTool::addChild(m.root, JyTool::Node::rectangle(kIconSize, kIconSize), "Area");
  JyTool::addChild(m.root, JyTool::Node{}, "Dummy01").local = JyTool::translation(0.0f, 0.0f, 0.1f);
  return m;
}

}  // namespace

void addTrophyKitFiles(std::vector<PackageFile>& files) {
  files.push_back({"gui_trophy_panel.jym", JyTool::writeModel(trophyPanelModel())});
  files.push_back({"gui_trophy_icon.jym", JyTool::writeModel(trophyIconModel())});
}

}  // namespace GuiPack
