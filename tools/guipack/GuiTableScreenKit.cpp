#include "tools/guipack/GuiTableScreenKit.h"

#include <string>

#include "tools/guipack/GuiArt.h"

namespace GuiPack {

namespace {

// The panel painted at its own shape, so its rim keeps its width.
constexpr const char* kPanelTexture = "gui_table_screen_panel.jyt";

JyTool::ModelFile tableScreenModel() {
  JyTool::ModelFile m =
      quadModel("table_screen", "plate", kTableScreenWidth, kTableScreenHeight, "panel", kPanelTexture);
  m.root.children.front().local = JyTool::translation(kTableScreenX, 0.0f, 0.0f);
  JyTool::addChild(m.root, JyTool::Node::rectangle(kTableScreenHeight, kTableScreenWidth), "Area").local =
      JyTool::translation(kTableScreenX, 0.0f, 0.0f);
  for (int i = 0; i < kTableScreenRows; ++i) {
    // Two digits, as the menu set names the dummies it places widgets on.
    JyTool::addChild(m.root, JyTool::Node{}, "Row0" + std::to_string(i + 1)).local =
        JyTool::translation(kTableScreenX, tableRowY(i), 0.5f);
  }
  addCamera(m, "Cam_GUI");
  // The menu's selection sparkle: emits nothing until the menu drives it.
  JyTool::Emitter sparkle;
  sparkle.name = "menu_select";
  JyTool::addChild(m.root, JyTool::Node::particleEmitter(sparkle), "gui_particle_menu_select");
  return m;
}

}  // namespace

void addTableScreenKitFiles(std::vector<PackageFile>& files) {
  files.push_back({"gui_table_screen.jym", JyTool::writeModel(tableScreenModel())});
  files.push_back(menuPanelFile(kPanelTexture, kTableScreenWidth, kTableScreenHeight));
  files.push_back(
      {"gui_table_button.jym", JyTool::writeModel(buttonModel(kMenuButtonTexture, kTableButtonWidth,
                                                              kTableButtonHeight, kMenuButtonMaterial))});
  files.push_back(
      {"gui_table_focus.jym",
       JyTool::writeModel(quadModel("icon_root", "icon", kTableButtonWidth + kTableFocusMargin,
                                    kTableButtonHeight + kTableFocusMargin, "icon", kFocusTexture))});
}

}  // namespace GuiPack
