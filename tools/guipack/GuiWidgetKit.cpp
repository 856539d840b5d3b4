/*
 * Builds the GUI's shared widgets (chooser, arrow, table cell and its frame, row dummies, settings
 * panel and rows, grid) as models and animations, and appends them as package entries. Each slider
 * animation has no clips and moves one channel of the node named "picture" linearly over
 * kSliderFrames, so a value maps to a frame number. addWidgetKitFiles is the one entry point; it
 * writes every file.
 */
#include "tools/guipack/GuiWidgetKit.h"

#include <string>

#include "tools/guipack/GuiArt.h"
#include "tools/jym/JymWriter.h"

namespace GuiPack {

// A centred "picture" quad, the touch rectangle "Area" over the whole chooser, and dummies just in
// front of the plane for content and the two arrows.
JyTool::ModelFile chooserModel() {
  JyTool::ModelFile m =
      quadModel("chooser", "picture", kPictureSize, kPictureSize, "picture", "gui_white.jyt");
  JyTool::addChild(m.root, JyTool::Node::rectangle(kChooserHeight, kChooserWidth), "Area");
  JyTool::addChild(m.root, JyTool::Node{}, "Dummy01").local = JyTool::translation(0.0f, 0.0f, 0.05f);
  // Each arrow's centre sits 0.7 arrow sizes beyond the chooser's side, so an arrow (half a size
  // wide each way) leaves a gap of 0.2 arrow sizes to the edge.
  const float arrowAt = kChooserWidth / 2.0f + kArrowSize * 0.7f;
  JyTool::addChild(m.root, JyTool::Node{}, "PrevAt").local = JyTool::translation(-arrowAt, 0.0f, 0.05f);
  JyTool::addChild(m.root, JyTool::Node{}, "NextAt").local = JyTool::translation(arrowAt, 0.0f, 0.05f);
  return m;
}

JyaWriter::Animation sliderAnimation() {
  JyaWriter::Animation a;
  a.length = kSliderFrames;
  a.rate = 30;
  // The picture's centre runs from -end to end, so the picture stays inside the chooser: frame 0
  // is flush left, frame kSliderFrames flush right, and frames between interpolate linearly.
  const float end = kChooserWidth / 2.0f - kPictureSize / 2.0f;
  a.nodes.push_back(JyaWriter::Node::byName(JyaWriter::categorySpace, "picture", 0,
                                            JyaWriter::linearFloat({{0, -end}, {kSliderFrames, end}})));
  return a;
}

namespace {

// The value column is flush with the row's right edge and the name column with its left edge.
constexpr float kValueX = kChooserWidth / 2.0f - kSettingValueWidth / 2.0f;
constexpr float kNameX = -kChooserWidth / 2.0f + kSettingNameWidth / 2.0f;
// How far the knob's centre may move either side of the value column's centre while the knob stays
// inside it.
constexpr float kKnobRun = kSettingValueWidth / 2.0f - kSliderKnobSize / 2.0f;

}  // namespace

JyTool::ModelFile settingRowModel(bool slider) {
  JyTool::ModelFile m;
  if (slider) {
    // A sunken track (the progress bar's trough, as long against as high)
    // and a round knob.
    m = quadsModel("setting_row", {{"track", "setting_track", kProgressTroughTexture, kSettingValueWidth,
                                    kSettingValueWidth / 8.0f, 0.0f},
                                   {"picture", "setting_knob", kSliderKnobTexture, kSliderKnobSize,
                                    kSliderKnobSize, 0.05f}});
    // Puts both quads on the value column, with the knob 0.05 in front of the track; unnamed
    // children keep their place.
    for (JyTool::Node& child : m.root.children)
      if (child.name) child.local = JyTool::translation(kValueX, 0.0f, *child.name == "picture" ? 0.05f : 0.0f);
  } else {
    // The plain row has no quads, only the named root and the rectangles and dummy added below.
    m.root.name = "setting_row";
  }
  JyTool::addChild(m.root, JyTool::Node::rectangle(kChooserHeight, kChooserWidth), "Area");
  JyTool::addChild(m.root, JyTool::Node::rectangle(kChooserHeight, kSettingNameWidth), "NameArea").local =
      JyTool::translation(kNameX, 0.0f, 0.0f);
  JyTool::addChild(m.root, JyTool::Node::rectangle(kChooserHeight, kSettingValueWidth), "ValueArea").local =
      JyTool::translation(kValueX, 0.0f, 0.0f);
  JyTool::addChild(m.root, JyTool::Node{}, "Dummy01").local = JyTool::translation(0.0f, 0.0f, 0.05f);
  return m;
}

JyaWriter::Animation settingSliderAnimation() {
  JyaWriter::Animation a;
  a.length = kSliderFrames;
  a.rate = 30;
  // Same mapping as sliderAnimation, but over the value column: frame 0 puts the knob at the
  // column's left end and the last frame at its right end.
  a.nodes.push_back(JyaWriter::Node::byName(
      JyaWriter::categorySpace, "picture", 0,
      JyaWriter::linearFloat({{0, kValueX - kKnobRun}, {kSliderFrames, kValueX + kKnobRun}})));
  return a;
}

JyaWriter::Animation indicatorAnimation() {
  JyaWriter::Animation a;
  a.length = kIndicatorFrames;
  a.rate = 30;
  // Only clips, no node tracks: appear 0-10, idle 10-40, disappear 40-50.
  a.clips.push_back({"appear", 0, 10});
  a.clips.push_back({"idle", 10, 40});
  a.clips.push_back({"disappear", 40, 50});
  return a;
}

void addWidgetKitFiles(std::vector<PackageFile>& files) {
  files.push_back({"gui_indicator.jya", JyaWriter::write(indicatorAnimation())});
  files.push_back({"gui_chooser.jym", JyTool::writeModel(chooserModel())});
  files.push_back({"gui_slider.jya", JyaWriter::write(sliderAnimation())});
  JyTool::ModelFile arrow = quadModel("arrow", "quad", kArrowSize, kArrowSize, "arrow", "gui_highlight.jyt");
  JyTool::addChild(arrow.root, JyTool::Node::rectangle(kArrowSize, kArrowSize), "Area");
  files.push_back({"gui_arrow.jym", JyTool::writeModel(arrow)});
  JyTool::ModelFile cell = quadModel("cell", "icon", kCellSize, kCellSize, "cell", "gui_table_icon.jyt");
  JyTool::addChild(cell.root, JyTool::Node::rectangle(kCellSize, kCellSize), "Area");
  // A dummy 0.02 behind the icon, for whatever is drawn under the cell.
  JyTool::addChild(cell.root, JyTool::Node{}, "Behind").local = JyTool::translation(0.0f, 0.0f, -0.02f);
  files.push_back({"gui_cell.jym", JyTool::writeModel(cell)});
  // 15% larger than the cell, so it shows as a border around a cell drawn at the same place.
  files.push_back(
      {"gui_cell_frame.jym", JyTool::writeModel(quadModel("frame", "quad", kCellSize * 1.15f,
                                                          kCellSize * 1.15f, "frame", "gui_highlight.jyt"))});
  // Row dummies go step apart downward from firstY at x; all dummies sit 0.3 in front.
  const auto rowsModel = [](float x, float firstY, float step) {
    JyTool::ModelFile rows;
    rows.root.name = "rows";
    for (int i = 0; i < kPageRows; ++i) {
      // Two digits, as the menu sets name the dummies they place widgets on.
      JyTool::addChild(rows.root, JyTool::Node{}, "Row0" + std::to_string(i + 1)).local =
          JyTool::translation(x, firstY - step * static_cast<float>(i), 0.3f);
    }
    // Three dummies on one line at kLowY, at x = -kLowStep, 0 and +kLowStep.
    for (int i = 0; i < 3; ++i) {
      JyTool::addChild(rows.root, JyTool::Node{}, "Low" + std::to_string(i + 1)).local =
          JyTool::translation(kLowStep * static_cast<float>(i - 1), kLowY, 0.3f);
    }
    return rows;
  };
  files.push_back({"gui_rows.jym", JyTool::writeModel(rowsModel(0.0f, kFirstRowY, kRowStep))});
  files.push_back({"gui_settings_rows.jym",
                   JyTool::writeModel(rowsModel(kSettingsX, kSettingsFirstRowY, kSettingsRowStep))});
  JyTool::ModelFile panel = panelModel(kMenuPanelTexture, {{{kSettingsX, kSettingsFirstRowY, 0.5f}, {kSettingsX, 0.0f, 0.5f}}},
                                       kSettingsPanelWidth, kSettingsPanelTop - kSettingsPanelBottom);
  // Moves only the panel's quad and touch area onto the settings column, centred between the
  // panel's top and bottom.
  for (JyTool::Node& child : panel.root.children)
    if (child.name && (*child.name == "quad" || *child.name == "Area"))
      child.local = JyTool::translation(kSettingsX, (kSettingsPanelTop + kSettingsPanelBottom) / 2.0f, 0.0f);
  files.push_back({"gui_settings_panel.jym", JyTool::writeModel(panel)});
  files.push_back({"gui_setting_row.jym", JyTool::writeModel(settingRowModel(false))});
  files.push_back({"gui_slider_row.jym", JyTool::writeModel(settingRowModel(true))});
  files.push_back({"gui_slider_row.jya", JyaWriter::write(settingSliderAnimation())});
  // A bare touch rectangle with no picture.
  JyTool::ModelFile grid;
  grid.root.name = "grid";
  JyTool::addChild(grid.root, JyTool::Node::rectangle(kGridHeight, kGridWidth), "Area");
  files.push_back({"gui_grid.jym", JyTool::writeModel(grid)});
}

}  // namespace GuiPack
