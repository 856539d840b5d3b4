#include "tools/guipack/GuiPauseKit.h"

#include <string>

#include "tools/jym/JymWriter.h"

namespace GuiPack {

namespace {

constexpr float kButtonWidth = 3.2f;
constexpr float kButtonHeight = 0.7f;
constexpr float kButtonStep = 0.9f;
constexpr float kShortcutSize = 1.1f;
constexpr float kRowY = -2.7f;

void dummy(JyTool::ModelFile& m, const std::string& name, float x, float y, float z) {
  JyTool::addChild(m.root, JyTool::Node{}, name).local = JyTool::translation(x, y, z);
}

JyTool::ModelFile rootModel() {
  JyTool::ModelFile m = quadModel("pause_root", "panel", 4.4f, 7.4f, "panel", "gui_panel.jyt");
  JyTool::addChild(m.root, JyTool::Node::rectangle(5.0f, 4.0f), "ClipArea").local =
      JyTool::translation(0.0f, 0.8f, 0.2f);
  static const char* const kButtons[kPauseMenuButtons] = {"RuleSheetAt", "ResumeAt", "RestartAt", "OpMenuAt",
                                                          "StatisticsAt"};
  for (int i = 0; i < kPauseMenuButtons; ++i)
    dummy(m, kButtons[i], 0.0f, 2.6f - kButtonStep * static_cast<float>(i), 0.3f);
  dummy(m, "FeedbackAt", 3.3f, 3.3f, 0.3f);
  JyTool::addChild(m.root, JyTool::Node::rectangle(kShortcutSize + 0.2f, 7.0f), "ShortcutArea").local =
      JyTool::translation(0.0f, kRowY, 0.3f);
  for (int i = 0; i < kPauseShortcuts; ++i)
    dummy(m, "Shortcut" + std::to_string(i + 1) + "At", -2.8f + 1.4f * static_cast<float>(i), kRowY, 0.3f);
  addCamera(m, "Cam_GUI");
  return m;
}

JyTool::ModelFile buttonModel(const char* root, float width, float height) {
  JyTool::ModelFile m = quadModel(root, "quad", width, height, "button", "gui_button.jyt");
  JyTool::addChild(m.root, JyTool::Node::rectangle(height, width), "Area");
  JyTool::addChild(m.root, JyTool::Node{}, "Dummy01").local = JyTool::translation(0.0f, 0.0f, 0.1f);
  return m;
}

JyTool::ModelFile tipsModel() {
  JyTool::ModelFile m = quadModel("pause_tips", "panel", 7.0f, 1.4f, "panel", "gui_panel.jyt");
  JyTool::addChild(m.root, JyTool::Node::rectangle(0.5f, 6.6f), "UpperArea").local =
      JyTool::translation(0.0f, 0.25f, 0.2f);
  JyTool::addChild(m.root, JyTool::Node::rectangle(0.5f, 6.6f), "LowerArea").local =
      JyTool::translation(0.0f, -0.25f, 0.2f);
  addCamera(m, "Cam_GUI");
  return m;
}

}  // namespace

void addPauseKitFiles(std::vector<PackageFile>& files) {
  files.push_back({"gui_pause_root.jym", JyTool::writeModel(rootModel())});
  files.push_back(
      {"gui_pause_button.jym", JyTool::writeModel(buttonModel("pause_button", kButtonWidth, kButtonHeight))});
  files.push_back({"gui_pause_shortcut.jym",
                   JyTool::writeModel(buttonModel("pause_shortcut", kShortcutSize, kShortcutSize))});
  files.push_back({"gui_pause_tips.jym", JyTool::writeModel(tipsModel())});
}

}  // namespace GuiPack
