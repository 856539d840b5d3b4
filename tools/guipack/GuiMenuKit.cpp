/*
 * Builds the menu widgets' models: the message box, its backdrop and its button, the switch side,
 * the switch, the prompt, the plane button and the button row. Each is made from quadsModel plus
 * rectangles and dummies; the message box and the button row also get an orthographic camera.
 * addMenuKitFiles appends them to the package together with the message box's textures. The button
 * model is built twice: once written as a model, and once passed to wholeButtonAnimation for its
 * clips.
 */
#include "tools/guipack/GuiMenuKit.h"

#include <iterator>
#include <string>

#include "tools/guipack/GuiArt.h"
#include "tools/jym/EffectMaterialWriter.h"
#include "tools/jym/GuiEffect.h"
#include "tools/jym/JymWriter.h"
#include "tools/jym/MeshBuilders.h"
#include "tools/jyt/JytWriter.h"

namespace GuiPack {

JyTool::ModelFile msgBoxModel() {
  JyTool::ModelFile m = quadsModel(
      "msgbox", {{"quad", "msgbox_window", kMsgBoxWindowTexture, kMsgBoxWidth, kMsgBoxHeight, 0.0f},
                 {"line", "msgbox_line", "gui_white.jyt", kMsgBoxWidth - 0.4f, 0.04f, 0.05f}});
  // The line sits where the buttons go; both move with the window.
  JyTool::Node& window = m.root.children.front();
  // The line is copied before pop_back removes it. window, the front element, stays a valid
  // reference because pop_back drops only the last element.
  JyTool::Node line = m.root.children.back();
  m.root.children.pop_back();
  JyTool::addChild(window, line, "line").local = JyTool::translation(0.0f, kMsgBoxButtonY + 0.5f, 0.05f);
  JyTool::addChild(window, JyTool::Node::rectangle(kMsgBoxHeight, kMsgBoxWidth), "Area").local =
      JyTool::translation(0.0f, 0.0f, 0.02f);
  // The text rectangle, 2.7 high at y 0.7, spans -0.65..2.05, inside the window's half height of
  // 2.2, with 0.3 kept clear at each side.
  JyTool::addChild(window, JyTool::Node::rectangle(kMsgBoxTextHeight, kMsgBoxWidth - 0.6f), "Msg").local =
      JyTool::translation(0.0f, kMsgBoxTextY, 0.1f);
  for (std::size_t i = 0; i < kMsgBoxButtonX.size(); ++i) {
    // The name adds a single index after "0", giving dummy_button01..dummy_button03 for the three
    // entries of kMsgBoxButtonX.
    JyTool::addChild(window, JyTool::Node{}, "dummy_button0" + std::to_string(i + 1)).local =
        JyTool::translation(kMsgBoxButtonX[i], kMsgBoxButtonY, 0.1f);
  }
  const float e = kCameraExtent;
  // The camera hangs from the root, not the window, so sliding the window leaves the view in
  // place.
  JyTool::addChild(m.root, JyTool::Node::of(JyTool::typeOrthoCamera, {-e, e, -e, e, 1.0f, 100.0f}), "Cam_GUI")
      .local = JyTool::translation(0.0f, 0.0f, kCameraDistance);
  return m;
}

JyTool::ModelFile msgBoxBlacknessModel() {
  JyTool::ModelFile m =
      quadsModel("msgbox_blackness", {{"blackness", "msgbox_blackness", "gui_msgbox_blackness.jyt",
                                       kMsgBoxBlacknessSize, kMsgBoxBlacknessSize, -1.0f}});
  return m;
}

JyTool::ModelFile msgBoxButtonModel() {
  JyTool::ModelFile m = quadsModel("msgbox_button", {{"quad", "msgbox_button", kMenuButtonTexture,
                                                      kMsgBoxButtonWidth, kMsgBoxButtonHeight, 0.0f}});
  // Area matches the plate's size and stands 0.05 in front of it; the clips made from this model
  // move it along with the plate.
  JyTool::addChild(m.root, JyTool::Node::rectangle(kMsgBoxButtonHeight, kMsgBoxButtonWidth), "Area").local =
      JyTool::translation(0.0f, 0.0f, 0.05f);
  return m;
}

JyTool::ModelFile choserModel() {
  return quadsModel("choser",
                    {{"gui_choser_on", "choser_on", "gui_highlight.jyt", kChoserSize, kChoserSize, 0.0f},
                     {"gui_choser_off", "choser_off", "gui_white.jyt", kChoserSize, kChoserSize, 0.0f}});
}

JyTool::ModelFile switchModel() {
  JyTool::ModelFile m =
      quadsModel("switch", {{"quad", "switch", "gui_button.jyt", kSwitchWidth, kSwitchHeight, 0.0f}});
  JyTool::addChild(m.root, JyTool::Node::rectangle(kSwitchHeight, kSwitchWidth), "Area");
  // end = (2.4 - 0.6) / 2 = 0.9. A side centred at +-0.9 reaches 0.9 + 0.3 = 1.2, the switch's
  // half width, so the sides sit flush with its ends.
  const float end = (kSwitchWidth - kChoserSize) / 2.0f;
  JyTool::addChild(m.root, JyTool::Node{}, "Left").local = JyTool::translation(-end, 0.0f, 0.1f);
  JyTool::addChild(m.root, JyTool::Node{}, "Right").local = JyTool::translation(end, 0.0f, 0.1f);
  return m;
}

JyTool::ModelFile promptModel() {
  JyTool::ModelFile m =
      quadsModel("prompt", {{"icon", "prompt_icon", "gui_white.jyt", kPromptHeight, kPromptHeight, 0.05f}});
  // kPromptIconX = 0.16 + 0.25 = 0.41, so the icon's left edge lies 0.16 right of the root.
  m.root.children.front().local = JyTool::translation(kPromptIconX, 0.0f, 0.05f);
  // kPromptAreaX = 0.16 + 1.2 + 0.75 = 2.11, so the caption spans 0.91..3.31. It starts 0.25, half
  // an icon, after the icon's right edge at 0.66.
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
  // touch covers the whole plate, not just the half-size highlight.
  JyTool::addChild(m.root, JyTool::Node::rectangle(kWidgetSize, kWidgetSize), "touch");
  return m;
}

JyTool::ModelFile buttonRowModel() {
  JyTool::ModelFile m = quadsModel("button_row", {{"quad", "row_background", "gui_button.jyt",
                                                   kRowBackgroundWidth, kRowBackgroundHeight, 0.0f}});
  // The 7.0 x 0.8 Area stays 0.3 inside each side of the 7.6-wide background and is half its
  // height.
  JyTool::addChild(m.root, JyTool::Node::rectangle(kRowAreaHeight, kRowAreaWidth), "Area").local =
      JyTool::translation(0.0f, 0.0f, 0.1f);
  const float e = kCameraExtent;
  JyTool::addChild(m.root, JyTool::Node::of(JyTool::typeOrthoCamera, {-e, e, -e, e, 1.0f, 100.0f}), "Cam_GUI")
      .local = JyTool::translation(0.0f, 0.0f, kCameraDistance);
  return m;
}

void addMenuKitFiles(std::vector<PackageFile>& files) {
  files.push_back({"gui_button_row.jym", JyTool::writeModel(buttonRowModel())});
  files.push_back({"gui_msgbox.jym", JyTool::writeModel(msgBoxModel())});
  files.push_back({"gui_msgbox_blackness.jym", JyTool::writeModel(msgBoxBlacknessModel())});
  files.push_back({"gui_msgbox_button.jym", JyTool::writeModel(msgBoxButtonModel())});
  // The buttons' clips move the caption's rectangle with the plate: lifted
  // alone, the plate would pass in front of its caption and hide it.
  files.push_back({"gui_msgbox_button.jya", JyaWriter::write(wholeButtonAnimation(msgBoxButtonModel()))});
  // The window and the buttons' looks are painted as the menus' are; the
  // backdrop stays one see-through colour.
  const ArtStyle styles[] = {ArtStyle::window, ArtStyle::flat, ArtStyle::button, ArtStyle::button};
  // styles needs one entry per kMsgBoxTextures entry; the static_assert fails the build if the
  // counts differ.
  static_assert(std::size(styles) == kMsgBoxTextures.size());
  for (std::size_t i = 0; i < kMsgBoxTextures.size(); ++i)
    files.push_back({kMsgBoxTextures[i].file, paintedTexture(kMsgBoxTextures[i], styles[i])});
  // The message box's window is wider than high: painted at its own shape,
  // in the window's colour, so that its rim keeps one width all round.
  files.push_back({kMsgBoxWindowTexture, panelTexture(kMsgBoxTextures[0], kMsgBoxWidth, kMsgBoxHeight, styles[0])});
  files.push_back({"gui_choser.jym", JyTool::writeModel(choserModel())});
  files.push_back({"gui_switch.jym", JyTool::writeModel(switchModel())});
  files.push_back({"gui_prompt.jym", JyTool::writeModel(promptModel())});
  files.push_back({"gui_plane_button.jym", JyTool::writeModel(planeButtonModel())});
}

}  // namespace GuiPack
