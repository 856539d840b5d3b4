#include "tools/guipack/GuiWidgetKit.h"

#include "tools/jym/JymWriter.h"

namespace GuiPack {

JyTool::ModelFile chooserModel() {
  JyTool::ModelFile m =
      quadModel("chooser", "picture", kPictureSize, kPictureSize, "picture", "gui_white.jyt");
  JyTool::addChild(m.root, JyTool::Node::rectangle(kChooserHeight, kChooserWidth), "Area");
  JyTool::addChild(m.root, JyTool::Node{}, "Dummy01").local = JyTool::translation(0.0f, 0.0f, 0.05f);
  const float arrowAt = kChooserWidth / 2.0f + kArrowSize * 0.7f;
  JyTool::addChild(m.root, JyTool::Node{}, "PrevAt").local = JyTool::translation(-arrowAt, 0.0f, 0.05f);
  JyTool::addChild(m.root, JyTool::Node{}, "NextAt").local = JyTool::translation(arrowAt, 0.0f, 0.05f);
  return m;
}

void addWidgetKitFiles(std::vector<PackageFile>& files) {
  files.push_back({"gui_chooser.jym", JyTool::writeModel(chooserModel())});
  JyTool::ModelFile arrow = quadModel("arrow", "quad", kArrowSize, kArrowSize, "arrow", "gui_highlight.jyt");
  JyTool::addChild(arrow.root, JyTool::Node::rectangle(kArrowSize, kArrowSize), "Area");
  files.push_back({"gui_arrow.jym", JyTool::writeModel(arrow)});
}

}  // namespace GuiPack
