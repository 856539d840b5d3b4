#include "tools/guipack/GuiPauseKit.h"

#include <string>
#include <utility>

#include "tools/guipack/GuiArt.h"
#include "tools/guipack/GuiInfoPaneKit.h"
#include "tools/guipack/GuiStartKit.h"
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

// The pause and statistics panels painted at their own shapes, so that
// their rims keep their width.
constexpr const char* kPausePanelTexture = "gui_pause_panel.jyt";
constexpr const char* kStatisticsPanelTexture = "gui_stats_panel.jyt";
constexpr float kStatisticsPanelHeight = kStatisticsPanelTop - kStatisticsPanelBottom;

JyTool::ModelFile rootModel() {
  // The menus' painted panel, under a material of its own.
  JyTool::ModelFile m =
      quadModel("pause_root", "panel", kPanelWidth, kPanelHeight, "pause_panel", kPausePanelTexture);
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
  // The shortcut row runs across the width under the pane.
  JyTool::addChild(m.root, JyTool::Node::rectangle(kShortcutSize + 0.2f, kPauseShortcutAreaWidth), "ShortcutArea")
      .local = JyTool::translation(0.0f, kRowY, 0.3f);
  for (int i = 0; i < kPauseShortcuts; ++i)
    dummy(m, "Shortcut" + std::to_string(i + 1) + "At", pauseShortcutX(i), kRowY, 0.3f);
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
  addChromeTitleArea(m, corner);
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

// The statistics screen: the panel under the chrome's corners with the
// table's icon and the filter's text along its top, the chooser under
// them, the list with its clip and the arrows right of its rows, and the
// filter and reset buttons along its bottom.
JyTool::ModelFile statisticsRootModel() {
  constexpr float panelHeight = kStatisticsPanelHeight;
  JyTool::ModelFile m = quadsModel(
      "stats_root", {{"panel", "stats_panel", kStatisticsPanelTexture, kStatisticsPanelWidth, panelHeight, 0.0f},
                     {"icon", "icon", "gui_table_icon.jyt", kStatisticsIconSize, kStatisticsIconSize, 0.3f}});
  for (JyTool::Node& child : m.root.children) {
    if (child.name && *child.name == "icon")
      child.local = JyTool::translation(kStatisticsIconX, kStatisticsIconY, 0.3f);
    if (child.name && *child.name == "panel")
      child.local = JyTool::translation(0.0f, (kStatisticsPanelTop + kStatisticsPanelBottom) / 2.0f, 0.0f);
  }
  for (const char* name : {"ClipArea", "TouchArea"})
    JyTool::addChild(m.root, JyTool::Node::rectangle(kStatisticsListHeight, kStatisticsRowWidth), name).local =
        JyTool::translation(kStatisticsListX, kStatisticsListY, 0.2f);
  JyTool::addChild(m.root,
                   JyTool::Node::rectangle(kStatisticsFilterTextHeight,
                                           kStatisticsFilterTextRight - kStatisticsFilterTextLeft),
                   "FilterTextArea")
      .local = JyTool::translation((kStatisticsFilterTextLeft + kStatisticsFilterTextRight) / 2.0f,
                                   kStatisticsIconY, 0.3f);
  dummy(m, "ListAt", kStatisticsListX, kStatisticsListY, 0.3f);
  dummy(m, "FilterBtnAt", -kStatisticsButtonX, kStatisticsButtonY, 0.3f);
  dummy(m, "ResetBtnAt", kStatisticsButtonX, kStatisticsButtonY, 0.3f);
  dummy(m, "ChooserAt", kStatisticsChooserX, kStatisticsChooserY, 0.3f);
  const float arrowRun = kStatisticsListHeight / 2.0f - kStatisticsArrowSize / 2.0f;
  dummy(m, "ArrowUpAt", kStatisticsArrowX, kStatisticsListY + arrowRun, 0.3f);
  dummy(m, "ArrowDownAt", kStatisticsArrowX, kStatisticsListY - arrowRun, 0.3f);
  addCamera(m, "Cam_GUI");
  return m;
}

JyTool::ModelFile statisticsListModel() {
  JyTool::ModelFile m;
  m.root.name = "stats_list";
  JyTool::addChild(m.root, JyTool::Node::rectangle(kStatisticsListHeight, kStatisticsRowWidth), "Area");
  for (int i = 0; i < kStatisticsRows; ++i)
    dummy(m, "Row" + std::to_string(i + 1) + "At", 0.0f,
          kStatisticsListHeight / 2.0f - kStatisticsRowStep * (static_cast<float>(i) + 0.5f), 0.1f);
  return m;
}

// A row: the statistic's name from its left end, its value up to its
// right end (the value's text node aligns it right).
JyTool::ModelFile statisticsRowModel() {
  constexpr float inset = 0.15f;
  constexpr float valueWidth = 2.0f;
  constexpr float nameWidth = kStatisticsRowWidth - 2.0f * inset - valueWidth - 0.1f;
  JyTool::ModelFile m = quadsModel(
      "stats_row",
      {{"on", "row_on", kStatisticsRowOnTexture.file, kStatisticsRowWidth, kStatisticsRowHeight, 0.0f},
       {"off", "row_off", kStatisticsRowTexture.file, kStatisticsRowWidth, kStatisticsRowHeight, 0.0f}});
  JyTool::addChild(m.root, JyTool::Node::rectangle(kStatisticsRowHeight, nameWidth), "NameArea").local =
      JyTool::translation(-kStatisticsRowWidth / 2.0f + inset + nameWidth / 2.0f, 0.0f, 0.1f);
  JyTool::addChild(m.root, JyTool::Node::rectangle(kStatisticsRowHeight, valueWidth), "ValueArea").local =
      JyTool::translation(kStatisticsRowWidth / 2.0f - inset - valueWidth / 2.0f, 0.0f, 0.1f);
  return m;
}

// The filter's chooser: a sunken face the chooser's name and option stand
// on, and its arrows' places beside it.
JyTool::ModelFile statisticsChooserModel() {
  JyTool::ModelFile m = quadModel("stats_chooser", "face", kStatisticsChooserWidth, kStatisticsChooserHeight,
                                  "stats_chooser", kProgressTroughTexture);
  JyTool::addChild(m.root, JyTool::Node::rectangle(kStatisticsChooserHeight, kStatisticsChooserWidth - 0.3f), "Area")
      .local = JyTool::translation(0.0f, 0.0f, 0.05f);
  dummy(m, "PrevAt", -kStatisticsChooserArrowX, 0.0f, 0.05f);
  dummy(m, "NextAt", kStatisticsChooserArrowX, 0.0f, 0.05f);
  return m;
}

JyTool::ModelFile roundArrowModel(float size, const char* material, const char* texture) {
  JyTool::ModelFile m = quadModel("stats_arrow", "quad", size, size, material, texture);
  JyTool::addChild(m.root, JyTool::Node::rectangle(size, size), "Area");
  return m;
}

// A shortcut `width` across: its symbol ("gui_icon.jym" placed on "IconAt")
// over the upper part of its face and its caption ("CaptionArea") under
// it, `captionWidth` across within the face; "SelectionAt" places its
// focus frame. Its face is painted as the menus' buttons are, under their
// material, so that no skin turns it back into a flat square. Its "Area"
// (what a touch and a layout take it for) reaches `places.areaMargin`
// beyond the face on either side.
struct ShortcutPlaces {
  float iconSize, iconY, captionY, areaMargin;
};
constexpr ShortcutPlaces kSquarePlaces = {kShortcutIconSize, kShortcutIconY, kShortcutCaptionY, 0.0f};
// The row's areas meet halfway across the gaps, so that the screen's
// layout, packing them side by side when the screen lies, keeps the faces
// the gap apart where the dummies put them.
constexpr ShortcutPlaces kRowPlaces = {kPauseRowIconSize, kPauseRowIconY, kPauseRowCaptionY,
                                       kPauseShortcutGap / 2.0f};

JyTool::ModelFile shortcutModel(float width, float captionWidth, const ShortcutPlaces& places) {
  JyTool::ModelFile m =
      quadModel("pause_shortcut", "quad", width, kShortcutSize, kMenuButtonMaterial, kShortcutFaceTexture);
  JyTool::addChild(m.root, JyTool::Node::rectangle(kShortcutSize, width + 2.0f * places.areaMargin), "Area");
  JyTool::addChild(m.root, JyTool::Node{}, "Dummy01").local = JyTool::translation(0.0f, 0.0f, 0.1f);
  JyTool::Matrix& icon = JyTool::addChild(m.root, JyTool::Node{}, "IconAt").local;
  icon = JyTool::translation(0.0f, places.iconY, 0.1f);
  icon[0] = icon[5] = icon[10] = places.iconSize / kWidgetSize;
  JyTool::addChild(m.root, JyTool::Node::rectangle(kShortcutCaptionHeight, captionWidth),
                   "CaptionArea")
      .local = JyTool::translation(0.0f, places.captionY, 0.1f);
  // The focus frame ("gui_icon.jym" placed on "SelectionAt") around the
  // whole face, so the pad's focus shows on the row as on the menu buttons.
  JyTool::Matrix& selection = JyTool::addChild(m.root, JyTool::Node{}, "SelectionAt").local;
  selection = JyTool::translation(0.0f, 0.0f, 0.15f);
  selection[0] = width / kWidgetSize;
  selection[5] = selection[10] = kShortcutSize / kWidgetSize;
  return m;
}

}  // namespace

float pauseColumnX() { return kPanelX; }

void addPauseKitFiles(std::vector<PackageFile>& files) {
  files.push_back({"gui_pause_bg.jym", JyTool::writeModel(backgroundModel())});
  files.push_back({kPauseDimTexture, JyTool::solidPlaneJyt(4, 4, Jy::PixelFormat::R8G8B8A8,
                                                           {kPauseDim.begin(), kPauseDim.end()})});
  files.push_back({"gui_pause_root.jym", JyTool::writeModel(rootModel())});
  files.push_back(menuPanelFile(kPausePanelTexture, kPanelWidth, kPanelHeight));
  files.push_back(menuPanelFile(kStatisticsPanelTexture, kStatisticsPanelWidth, kStatisticsPanelHeight));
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
  files.push_back({"gui_stats_button.jym",
                   JyTool::writeModel(buttonModel("stats_button", kStatisticsButtonWidth, kButtonHeight,
                                                  kMenuButtonTexture, kMenuButtonMaterial))});
  // The column's buttons wear the menus' painted face and focus glow.
  files.push_back({"gui_pause_menu_button.jym",
                   JyTool::writeModel(GuiPack::buttonModel(kMenuButtonTexture, kButtonWidth, kButtonHeight,
                                                           kMenuButtonMaterial))});
  files.push_back({"gui_stats_focus.jym",
                   JyTool::writeModel(quadModel("icon_root", "icon", kStatisticsButtonWidth + kPauseFocusMargin,
                                                kButtonHeight + kPauseFocusMargin, "icon", kFocusTexture))});
  files.push_back({"gui_pause_focus.jym",
                   JyTool::writeModel(quadModel("icon_root", "icon", kButtonWidth + kPauseFocusMargin,
                                                kButtonHeight + kPauseFocusMargin, "icon", kFocusTexture))});
  files.push_back({"gui_pause_shortcut.jym",
                   JyTool::writeModel(shortcutModel(kShortcutSize, kShortcutCaptionWidth, kSquarePlaces))});
  std::vector<PauseRowShortcut> shortcuts(kPauseRowShortcuts.begin(), kPauseRowShortcuts.end());
  shortcuts.push_back(kPauseFeedbackShortcut);
  for (const PauseRowShortcut& shortcut : shortcuts)
    files.push_back({shortcut.model, JyTool::writeModel(shortcutModel(
                                         shortcut.width, kPauseShortcutCaptionShare * shortcut.width, kRowPlaces))});
  // A shortcut moves as one: its symbol's place and its caption's
  // rectangle with the face, each from its own place (the row's its own).
  for (const auto& [file, places] : {std::pair{"gui_shortcut_button.jya", kSquarePlaces},
                                     std::pair{"gui_pause_row_shortcut.jya", kRowPlaces}})
    files.push_back({file, JyaWriter::write(placedButtonAnimation({
                               {"quad"},
                               {"Area"},
                               {"Dummy01", 0.0f, 0.0f, 0.1f},
                               {"IconAt", 0.0f, places.iconY, 0.1f},
                               {"CaptionArea", 0.0f, places.captionY, 0.1f},
                           }))});
  files.push_back({"gui_pause_tips.jym", JyTool::writeModel(tipsModel())});
  files.push_back({"gui_stats_root.jym", JyTool::writeModel(statisticsRootModel())});
  files.push_back({"gui_stats_list.jym", JyTool::writeModel(statisticsListModel())});
  files.push_back({"gui_stats_row.jym", JyTool::writeModel(statisticsRowModel())});
  for (const KitTexture& row : {kStatisticsRowTexture, kStatisticsRowOnTexture})
    files.push_back({row.file, listRowTexture(row, kStatisticsRowWidth / kStatisticsRowHeight)});
  files.push_back({"gui_stats_chooser.jym", JyTool::writeModel(statisticsChooserModel())});
  files.push_back({kArrowUpTexture, listArrow(true)});
  files.push_back({kArrowDownTexture, listArrow(false)});
  files.push_back({"gui_stats_arrow_left.jym",
                   JyTool::writeModel(roundArrowModel(kStatisticsChooserArrow, "stats_arrow_left", kArrowLeftTexture))});
  files.push_back({"gui_stats_arrow_right.jym",
                   JyTool::writeModel(roundArrowModel(kStatisticsChooserArrow, "stats_arrow_right", kArrowRightTexture))});
  files.push_back(
      {"gui_stats_arrow_up.jym", JyTool::writeModel(roundArrowModel(kStatisticsArrowSize, "stats_arrow_up", kArrowUpTexture))});
  files.push_back(
      {"gui_stats_arrow_down.jym", JyTool::writeModel(roundArrowModel(kStatisticsArrowSize, "stats_arrow_down", kArrowDownTexture))});
}

}  // namespace GuiPack
