#include "tools/guipack/GuiPopupKit.h"

#include <string>

#include "tools/guipack/GuiArt.h"
#include "tools/guipack/GuiMenuKit.h"
#include "tools/jym/JymWriter.h"
#include "tools/jyt/JytWriter.h"

namespace GuiPack {

JyTool::ModelFile popupBackgroundModel() {
  // The popups darken the menus themselves: the layer's own backdrop is clear.
  JyTool::ModelFile m = quadsModel("popup_bg", {{"backdrop", "popup_backdrop", "gui_popup_clear.jyt",
                                                 kMsgBoxBlacknessSize, kMsgBoxBlacknessSize, -3.0f}});
  addCamera(m, "Cam_GUI");
  return m;
}

JyTool::ModelFile popupWindowModel() {
  JyTool::ModelFile m = quadsModel("popup_window", {{"quad", "popup_window", kPopupWindowTexture,
                                                     kPopupWindowWidth, kPopupWindowHeight, 0.0f}});
  // Everything on the window moves with it.
  JyTool::Node& window = m.root.children.front();
  JyTool::addChild(window, JyTool::Node::rectangle(kPopupWindowHeight, kPopupWindowWidth), "Area").local =
      JyTool::translation(0.0f, 0.0f, 0.02f);
  JyTool::addChild(window, JyTool::Node::rectangle(kPopupMsgHeight, kPopupWindowWidth - 0.6f), "Msg").local =
      JyTool::translation(0.0f, kPopupMsgY, 0.1f);
  JyTool::addChild(window, JyTool::Node::rectangle(kPopupButtonAreaHeight, kPopupButtonAreaWidth),
                   "ButtonArea")
      .local = JyTool::translation(0.0f, kPopupButtonAreaY, 0.1f);
  for (std::size_t i = 0; i < kPopupButtonX.size(); ++i) {
    JyTool::addChild(window, JyTool::Node{}, "dummy_button0" + std::to_string(i + 1)).local =
        JyTool::translation(kPopupButtonX[i], kPopupButtonY, 0.1f);
  }
  return m;
}

namespace {

// A popup's button: the menus' painted face, its focus glow "glow" around
// it (a little behind the caption, so that the caption stays in front of
// it while both lift), with an icon plane "icon" at its left end or not,
// and the caption's rectangle "Area" in front of the face.
JyTool::ModelFile popupButton(const char* root, float width, float height, bool icon) {
  std::vector<Quad> quads = {{"quad", kMenuButtonMaterial, kMenuButtonTexture, width, height, 0.0f},
                             {"glow", "popup_focus", kFocusTexture, width + kMenuFocusMargin / 2.0f,
                              height + kMenuFocusMargin / 2.0f, 0.02f}};
  const float side = height * 0.8f;
  if (icon) quads.push_back({"icon", "popup_list_icon", "gui_white.jyt", side, side, 0.05f});
  JyTool::ModelFile m = quadsModel(root, quads);
  if (icon) m.root.children.back().local = JyTool::translation(-(width - height) / 2.0f, 0.0f, 0.05f);
  JyTool::addChild(m.root, JyTool::Node::rectangle(height, width), "Area").local =
      JyTool::translation(0.0f, 0.0f, 0.05f);
  return m;
}

}  // namespace

JyTool::ModelFile popupListButtonModel() {
  return popupButton("popup_list_button", kPopupListButtonWidth, kPopupListButtonHeight, true);
}

JyTool::ModelFile popupButtonModel() {
  return popupButton("popup_button", kMsgBoxButtonWidth, kMsgBoxButtonHeight, false);
}

JyTool::ModelFile popupPanelModel() {
  JyTool::ModelFile m =
      quadsModel("popup_panel",
                 {{"quad", "popup_panel", "gui_msgbox_window.jyt", kPopupPanelSize, kPopupPanelSize, 0.0f},
                  {"icon", "popup_picture", "gui_white.jyt", kPopupPictureSize, kPopupPictureSize, 0.05f}});
  m.root.children.back().local = JyTool::translation(0.0f, 0.8f, 0.05f);
  JyTool::addChild(m.root, JyTool::Node::rectangle(kPopupPanelSize, kPopupPanelSize), "Area").local =
      JyTool::translation(0.0f, 0.0f, 0.02f);
  JyTool::addChild(m.root, JyTool::Node::rectangle(1.2f, kPopupPanelSize - 0.4f), "Text").local =
      JyTool::translation(0.0f, -1.6f, 0.1f);
  return m;
}

void addPopupKitFiles(std::vector<PackageFile>& files) {
  files.push_back({"gui_popup_bg.jym", JyTool::writeModel(popupBackgroundModel())});
  files.push_back({"gui_popup_window.jym", JyTool::writeModel(popupWindowModel())});
  files.push_back({"gui_popup_list_button.jym", JyTool::writeModel(popupListButtonModel())});
  // Lifted alone, the plate would pass in front of its icon and caption.
  files.push_back(
      {"gui_popup_list_button.jya", JyaWriter::write(wholeButtonAnimation(popupListButtonModel()))});
  files.push_back({"gui_popup_panel.jym", JyTool::writeModel(popupPanelModel())});
  // The popups wear the menus' painted window, buttons and focus glow; a
  // button's clips lift its caption and glow with its face.
  files.push_back({kPopupWindowTexture, paintedTexture({kPopupWindowTexture, kMsgBoxTextures[0].rgba}, ArtStyle::window)});
  files.push_back({"gui_popup_button.jym", JyTool::writeModel(popupButtonModel())});
  files.push_back({"gui_popup_button.jya", JyaWriter::write(wholeButtonAnimation(popupButtonModel()))});
  files.push_back(
      {"gui_popup_clear.jyt", JyTool::solidPlaneJyt(4, 4, Jy::PixelFormat::R8G8B8A8, {0, 0, 0, 0})});
}

}  // namespace GuiPack
