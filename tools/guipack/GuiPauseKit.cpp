#include "tools/guipack/GuiPauseKit.h"

#include <string>
#include <utility>

#include "tools/guipack/GuiArt.h"
#include "tools/guipack/GuiInfoPaneKit.h"
#include "tools/jym/JymWriter.h"
#include "tools/jyt/JytWriter.h"

namespace GuiPack {

namespace {

constexpr float kButtonWidth = kPauseButtonWidth;
constexpr float kButtonHeight = kPauseButtonHeight;
constexpr float kButtonStep = kPauseButtonStep;
constexpr float kPanelWidth = 4.2f;
// The menu buttons' column and the panel around it, under the chrome's
// corners.
constexpr float kFirstButtonY = kPauseFirstButtonY;
constexpr float kPanelTop = kFirstButtonY + kButtonHeight / 2.0f + 0.3f;
constexpr float kPanelBottom =
    kFirstButtonY - kButtonStep * static_cast<float>(kPauseMenuButtons - 1) - kButtonHeight / 2.0f - 0.3f;
constexpr float kPanelHeight = kPanelTop - kPanelBottom;
constexpr float kPanelY = (kPanelTop + kPanelBottom) / 2.0f;
constexpr float kChromeScale = 0.5f;
// Clear of the info pane's left edge by a small gap, within the camera's
// -4..4 across.
constexpr float kPanelX = kInfoPaneX - kInfoPaneWidth / 2.0f - 0.3f - kPanelWidth / 2.0f;
// Below the info pane's bottom edge.
constexpr float kRowY = kPauseShortcutRowY;
static_assert(kRowY <= -kInfoPaneHeight / 2.0f - kShortcutSize / 2.0f, "the shortcut row runs under the pane");

void dummy(JyTool::ModelFile& m, const std::string& name, float x, float y, float z) {
  JyTool::addChild(m.root, JyTool::Node{}, name).local = JyTool::translation(x, y, z);
}

JyTool::ModelFile rootModel() {
  // The menus' painted panel, under a material of its own.
  JyTool::ModelFile m =
      quadModel("pause_root", "panel", kPanelWidth, kPanelHeight, "pause_panel", kMenuPanelTexture);
  // The panel and its buttons stand left of the info pane the screen shows
  // beside them, so that neither covers the other on a phone held upright.
  for (JyTool::Node& child : m.root.children)
    if (child.name && *child.name == "panel") child.local = JyTool::translation(kPanelX, kPanelY, 0.0f);
  JyTool::addChild(m.root, JyTool::Node::rectangle(kPanelHeight, 4.0f), "ClipArea").local =
      JyTool::translation(kPanelX, kPanelY, 0.2f);
  static const char* const kButtons[kPauseMenuButtons] = {"RuleSheetAt", "ResumeAt", "RestartAt", "OpMenuAt",
                                                          "StatisticsAt"};
  for (int i = 0; i < kPauseMenuButtons; ++i) {
    const float y = kFirstButtonY - kButtonStep * static_cast<float>(i);
    dummy(m, kButtons[i], kPanelX, y, 0.3f);
    // The same places by number, for a menu set.
    dummy(m, "Slot0" + std::to_string(i + 1), kPanelX, y, 0.3f);
  }
  // Above the pane's top edge, between the panel and Back.
  dummy(m, "FeedbackAt", 1.5f, kInfoPaneHeight / 2.0f + kShortcutSize / 2.0f + 0.05f, 0.3f);
  // The shortcut row runs across the whole width under the pane.
  JyTool::addChild(m.root, JyTool::Node::rectangle(kShortcutSize + 0.2f, 7.0f), "ShortcutArea").local =
      JyTool::translation(0.0f, kRowY, 0.3f);
  for (int i = 0; i < kPauseShortcuts; ++i)
    dummy(m, "Shortcut" + std::to_string(i + 1) + "At",
          kPauseShortcutFirstX + kPauseShortcutStep * static_cast<float>(i), kRowY, 0.3f);
  addCamera(m, "Cam_GUI");
  return m;
}

// The layer's background over the held table: a half-dark backdrop (its own
// material, so that nothing restyling the main menu's backdrop reaches it),
// the camera and the chrome's corners.
JyTool::ModelFile backgroundModel() {
  const float backdrop = 4.0f * kCameraExtent;
  JyTool::ModelFile m =
      quadsModel("pause_bg", {{"quad", "pause_bg", kPauseDimTexture, backdrop, backdrop, -2.0f}});
  addCamera(m, "Cam_GUI");
  // Home and Back at half the menus' size in the top corners, above the
  // panel and the info pane.
  const float corner = kCameraExtent - kChromeScale * kWidgetSize / 2.0f - 0.05f;
  for (const auto& [name, x] : {std::pair{"HomeDummy", -corner}, std::pair{"BackDummy", corner}}) {
    JyTool::Matrix& at = JyTool::addChild(m.root, JyTool::Node{}, name).local;
    at = JyTool::translation(x, corner, 0.5f);
    at[0] = at[5] = at[10] = kChromeScale;
  }
  return m;
}

JyTool::ModelFile buttonModel(const char* root, float width, float height,
                              const char* texture = "gui_button.jyt", const char* material = "button") {
  JyTool::ModelFile m = quadModel(root, "quad", width, height, material, texture);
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

// The statistics screen: the panel with the table's icon (right of the
// chrome's Home, clear of it), the filter's
// text, button and arrows, the reset button, and the list with its clip.
JyTool::ModelFile statisticsRootModel() {
  JyTool::ModelFile m = quadsModel("stats_root", {{"panel", "panel", "gui_panel.jyt", 7.0f, 7.4f, 0.0f},
                                                  {"icon", "icon", "gui_table_icon.jyt", kStatisticsIconSize,
                                                   kStatisticsIconSize, 0.3f}});
  for (JyTool::Node& child : m.root.children)
    if (child.name && *child.name == "icon")
      child.local = JyTool::translation(kStatisticsIconX, kStatisticsIconY, 0.3f);
  const float listHeight = kStatisticsRowStep * static_cast<float>(kStatisticsRows);
  JyTool::addChild(m.root, JyTool::Node::rectangle(listHeight, 6.0f), "ClipArea").local =
      JyTool::translation(0.0f, kStatisticsListY, 0.2f);
  JyTool::addChild(m.root, JyTool::Node::rectangle(listHeight, 6.0f), "TouchArea").local =
      JyTool::translation(0.0f, kStatisticsListY, 0.2f);
  JyTool::addChild(m.root, JyTool::Node::rectangle(0.6f, 3.6f), "FilterTextArea").local =
      JyTool::translation(0.6f, 3.1f, 0.3f);
  dummy(m, "ListAt", 0.0f, kStatisticsListY, 0.3f);
  dummy(m, "FilterBtnAt", -1.8f, -2.9f, 0.3f);
  dummy(m, "ResetBtnAt", 1.8f, -2.9f, 0.3f);
  dummy(m, "ChooserAt", 0.0f, 2.5f, 0.3f);
  dummy(m, "ArrowUpAt", 3.0f, kStatisticsListY + 1.2f, 0.3f);
  dummy(m, "ArrowDownAt", 3.0f, kStatisticsListY - 1.2f, 0.3f);
  addCamera(m, "Cam_GUI");
  return m;
}

JyTool::ModelFile statisticsListModel() {
  JyTool::ModelFile m;
  m.root.name = "stats_list";
  const float height = kStatisticsRowStep * static_cast<float>(kStatisticsRows);
  JyTool::addChild(m.root, JyTool::Node::rectangle(height, 6.0f), "Area");
  for (int i = 0; i < kStatisticsRows; ++i)
    dummy(m, "Row" + std::to_string(i + 1) + "At", 0.0f,
          height / 2.0f - kStatisticsRowStep * (static_cast<float>(i) + 0.5f), 0.1f);
  return m;
}

JyTool::ModelFile statisticsRowModel() {
  const float height = kStatisticsRowStep - 0.1f;
  JyTool::ModelFile m = quadsModel("stats_row", {{"on", "row_on", "gui_highlight.jyt", 6.0f, height, 0.0f},
                                                 {"off", "row_off", "gui_button.jyt", 6.0f, height, 0.0f}});
  JyTool::addChild(m.root, JyTool::Node::rectangle(height, 3.6f), "NameArea").local =
      JyTool::translation(-1.1f, 0.0f, 0.1f);
  JyTool::addChild(m.root, JyTool::Node::rectangle(height, 2.0f), "ValueArea").local =
      JyTool::translation(1.8f, 0.0f, 0.1f);
  return m;
}

// A shortcut: its symbol ("gui_icon.jym" placed on "IconAt") over the upper
// part of its face and its caption ("CaptionArea") under it, as wide as
// the row's pitch lets it be; "SelectionAt" places its focus frame. Its
// face is painted as the menus' buttons are, under their material, so that
// no skin turns it back into a flat square.
JyTool::ModelFile shortcutModel() {
  JyTool::ModelFile m =
      buttonModel("pause_shortcut", kShortcutSize, kShortcutSize, kShortcutFaceTexture, kMenuButtonMaterial);
  JyTool::Matrix& icon = JyTool::addChild(m.root, JyTool::Node{}, "IconAt").local;
  icon = JyTool::translation(0.0f, kShortcutIconY, 0.1f);
  icon[0] = icon[5] = icon[10] = kShortcutIconSize / kWidgetSize;
  JyTool::addChild(m.root, JyTool::Node::rectangle(kShortcutCaptionHeight, kShortcutCaptionWidth), "CaptionArea")
      .local = JyTool::translation(0.0f, kShortcutCaptionY, 0.1f);
  // The focus frame ("gui_icon.jym" placed on "SelectionAt") around the
  // whole face, so the pad's focus shows on the row as on the menu buttons.
  JyTool::Matrix& selection = JyTool::addChild(m.root, JyTool::Node{}, "SelectionAt").local;
  selection = JyTool::translation(0.0f, 0.0f, 0.15f);
  selection[0] = selection[5] = selection[10] = kShortcutSize / kWidgetSize;
  return m;
}

}  // namespace

float pauseColumnX() { return kPanelX; }

void addPauseKitFiles(std::vector<PackageFile>& files) {
  files.push_back({"gui_pause_bg.jym", JyTool::writeModel(backgroundModel())});
  files.push_back({kPauseDimTexture, JyTool::solidPlaneJyt(4, 4, Jy::PixelFormat::R8G8B8A8,
                                                           {kPauseDim.begin(), kPauseDim.end()})});
  files.push_back({"gui_pause_root.jym", JyTool::writeModel(rootModel())});
  // The settings rows' buttons keep the kit's face, which the table's skin
  // colours, with the menus' button art laid in front of it ("art"); they
  // move as one with their caption's rectangle.
  JyTool::ModelFile rowButton = quadsModel("pause_button", {{"quad", "button", "gui_button.jyt", kButtonWidth, kButtonHeight, 0.0f},
                                                            {"art", "button_art", kButtonArtTexture, kButtonWidth,
                                                             kButtonHeight, 0.02f}});
  // The caption's rectangle in front of the art and the focus frame, which
  // would hide it.
  JyTool::addChild(rowButton.root, JyTool::Node::rectangle(kButtonHeight, kButtonWidth), "Area").local =
      JyTool::translation(0.0f, 0.0f, 0.15f);
  JyTool::addChild(rowButton.root, JyTool::Node{}, "Dummy01").local = JyTool::translation(0.0f, 0.0f, 0.1f);
  files.push_back({"gui_pause_button.jym", JyTool::writeModel(rowButton)});
  files.push_back({"gui_pause_button.jya", JyaWriter::write(wholeButtonAnimation(rowButton))});
  files.push_back({kButtonArtTexture, buttonArtOverlay(kButtonWidth / kButtonHeight)});
  // The statistics screen's Filter and Reset: the menus' painted face,
  // under their material.
  files.push_back({"gui_stats_button.jym", JyTool::writeModel(buttonModel("stats_button", kButtonWidth, kButtonHeight,
                                                                          kMenuButtonTexture, kMenuButtonMaterial))});
  // The column's buttons wear the menus' painted face and focus glow.
  files.push_back({"gui_pause_menu_button.jym",
                   JyTool::writeModel(GuiPack::buttonModel(kMenuButtonTexture, kButtonWidth, kButtonHeight,
                                                           kMenuButtonMaterial))});
  files.push_back({"gui_pause_focus.jym",
                   JyTool::writeModel(quadModel("icon_root", "icon", kButtonWidth + kPauseFocusMargin,
                                                kButtonHeight + kPauseFocusMargin, "icon", kFocusTexture))});
  files.push_back({"gui_pause_shortcut.jym", JyTool::writeModel(shortcutModel())});
  // A shortcut moves as one: its symbol's place and its caption's
  // rectangle with the face, each from its own place.
  files.push_back({"gui_shortcut_button.jya", JyaWriter::write(placedButtonAnimation({
                                                  {"quad"},
                                                  {"Area"},
                                                  {"Dummy01", 0.0f, 0.0f, 0.1f},
                                                  {"IconAt", 0.0f, kShortcutIconY, 0.1f},
                                                  {"CaptionArea", 0.0f, kShortcutCaptionY, 0.1f},
                                              }))});
  files.push_back({"gui_pause_tips.jym", JyTool::writeModel(tipsModel())});
  files.push_back({"gui_stats_root.jym", JyTool::writeModel(statisticsRootModel())});
  files.push_back({"gui_stats_list.jym", JyTool::writeModel(statisticsListModel())});
  files.push_back({"gui_stats_row.jym", JyTool::writeModel(statisticsRowModel())});
}

}  // namespace GuiPack
