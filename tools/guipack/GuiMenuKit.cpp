#include "tools/guipack/GuiMenuKit.h"

#include <string>

#include "tools/jym/EffectMaterialWriter.h"
#include "tools/jym/GuiEffect.h"
#include "tools/jym/JymWriter.h"
#include "tools/jym/MeshBuilders.h"

namespace GuiPack {

JyTool::ModelFile choserModel() {
  return quadsModel("choser",
                    {{"gui_choser_on", "choser_on", "gui_highlight.jyt", kChoserSize, kChoserSize, 0.0f},
                     {"gui_choser_off", "choser_off", "gui_white.jyt", kChoserSize, kChoserSize, 0.0f}});
}

JyTool::ModelFile switchModel() {
  JyTool::ModelFile m =
      quadsModel("switch", {{"quad", "switch", "gui_button.jyt", kSwitchWidth, kSwitchHeight, 0.0f}});
  JyTool::addChild(m.root, JyTool::Node::rectangle(kSwitchHeight, kSwitchWidth), "Area");
  const float end = (kSwitchWidth - kChoserSize) / 2.0f;
  JyTool::addChild(m.root, JyTool::Node{}, "Left").local = JyTool::translation(-end, 0.0f, 0.1f);
  JyTool::addChild(m.root, JyTool::Node{}, "Right").local = JyTool::translation(end, 0.0f, 0.1f);
  return m;
}

JyTool::ModelFile promptModel() {
  JyTool::ModelFile m =
      quadsModel("prompt", {{"icon", "prompt_icon", "gui_white.jyt", kPromptHeight, kPromptHeight, 0.05f}});
  m.root.children.front().local = JyTool::translation(kPromptIconX, 0.0f, 0.05f);
  JyTool::addChild(m.root, JyTool::Node::rectangle(kPromptHeight, kPromptWidth), "Area").local =
      JyTool::translation(kPromptAreaX, 0.0f, 0.0f);
  JyTool::addChild(m.root, JyTool::Node{}, "Dummy01").local = JyTool::translation(0.0f, 0.0f, 0.1f);
  return m;
}

JyTool::ModelFile planeButtonModel() {
  JyTool::ModelFile m = quadsModel(
      "plane_button",
      {{"plane", "plane", "gui_button.jyt", kWidgetSize, kWidgetSize, 0.0f},
       {"highlight", "highlight", "gui_highlight.jyt", kWidgetSize * 0.5f, kWidgetSize * 0.5f, 0.05f}});
  JyTool::addChild(m.root, JyTool::Node::rectangle(kWidgetSize, kWidgetSize), "touch");
  return m;
}

JyTool::ModelFile buttonRowModel() {
  JyTool::ModelFile m = quadsModel("button_row", {{"quad", "row_background", "gui_button.jyt",
                                                   kRowBackgroundWidth, kRowBackgroundHeight, 0.0f}});
  JyTool::addChild(m.root, JyTool::Node::rectangle(kRowAreaHeight, kRowAreaWidth), "Area").local =
      JyTool::translation(0.0f, 0.0f, 0.1f);
  const float e = kCameraExtent;
  JyTool::addChild(m.root, JyTool::Node::of(JyTool::typeOrthoCamera, {-e, e, -e, e, 1.0f, 100.0f}), "Cam_GUI")
      .local = JyTool::translation(0.0f, 0.0f, kCameraDistance);
  return m;
}

void addMenuKitFiles(std::vector<PackageFile>& files) {
  files.push_back({"gui_button_row.jym", JyTool::writeModel(buttonRowModel())});
  files.push_back({"gui_choser.jym", JyTool::writeModel(choserModel())});
  files.push_back({"gui_switch.jym", JyTool::writeModel(switchModel())});
  files.push_back({"gui_prompt.jym", JyTool::writeModel(promptModel())});
  files.push_back({"gui_plane_button.jym", JyTool::writeModel(planeButtonModel())});
}

}  // namespace GuiPack
