#pragma once

// The menu widgets' kit in gui.jyp, beside the button and list kits (GUI
// units; the kit's camera spans -4..4 across and up):
//
//   gui_chooser.jym   root "chooser": the one-line rectangle "Area"
//                     (kChooserWidth x kChooserHeight) and, on it, the mesh
//                     "picture" (kPictureSize square) a texture chooser
//                     shows its pictures on, the dummy "Dummy01" a
//                     little in front, and "PrevAt" and "NextAt" where the
//                     arrow buttons stand left and right of the line;
//   gui_slider.jya    "picture" moving across the chooser's line over
//                     kSliderFrames frames: a slider's value;
//   gui_indicator.jya the clips of a page indicator ("appear", "idle",
//                     "disappear" by index) over kIndicatorFrames frames,
//                     moving nothing: its time holds the highlight's width;
//   gui_arrow.jym     an arrow button: a quad kArrowSize square on
//                     gui_highlight.jyt and its rectangle "Area";
//   gui_cell.jym      a table icon: the quad "icon" kCellSize square, its
//                     rectangle "Area" and the dummy "Behind" just behind;
//   gui_cell_frame.jym the icon's selection frame, a little larger;
//   gui_rows.jym      a page's places (draws nothing): the dummies
//                     "Row01".."Row07" down the middle, kRowStep apart
//                     from kFirstRowY, and "Low1".."Low3" across the
//                     bottom at kLowY, kLowStep apart;
//   gui_settings_rows.jym the settings pages' places: the same rows down
//                     their panel at kSettingsX, kSettingsRowStep apart
//                     from kSettingsFirstRowY;
//   gui_settings_panel.jym the settings page's panel: the menus' panel
//                     around the rows, with "Cam_GUI";
//   gui_setting_row.jym a chooser's row: the rectangles "Area" (the whole
//                     row), "NameArea" and "ValueArea";
//   gui_slider_row.jym a slider's row: the same with the quads "track"
//                     along the value part and "picture", the knob;
//   gui_slider_row.jya the knob along the track over kSliderFrames frames;
//   gui_grid.jym      the table grid's window, the rectangle "Area"
//                     (kGridWidth x kGridHeight: four columns of 0.7).

#include <vector>

#include "tools/guipack/GuiPack.h"

namespace GuiPack {

inline constexpr float kChooserWidth = 4.0f;
inline constexpr float kChooserHeight = 0.8f;
inline constexpr float kPictureSize = 0.64f;
inline constexpr float kArrowSize = 0.5f;
inline constexpr int kSliderFrames = 30;
inline constexpr int kIndicatorFrames = 600;
inline constexpr float kCellSize = 0.6f;
inline constexpr int kPageRows = 7;
inline constexpr float kFirstRowY = 3.6f;
inline constexpr float kRowStep = 0.85f;
// The settings page: its rows down a panel left of the info pane the
// screens show beside it, below the chrome's corners.
inline constexpr float kSettingsPanelWidth = 4.5f;
inline constexpr float kSettingsPanelTop = 2.75f;
inline constexpr float kSettingsPanelBottom = -3.95f;
inline constexpr float kSettingsX = 0.6f - kSettingsPanelWidth / 2.0f;
inline constexpr float kSettingsFirstRowY = 2.2f;
inline constexpr float kSettingsRowStep = 0.9f;
// A settings row: its name in the left part ("NameArea"), its value in the
// right part ("ValueArea"); a slider's knob runs along a track there.
inline constexpr float kSettingNameWidth = 1.9f;
inline constexpr float kSettingValueWidth = kChooserWidth - kSettingNameWidth - 0.1f;
inline constexpr float kSliderKnobSize = 0.46f;
inline constexpr float kLowY = -3.0f;
inline constexpr float kLowStep = 2.2f;
inline constexpr float kGridWidth = 2.8f;
inline constexpr float kGridHeight = 2.4f;

JyTool::ModelFile chooserModel();
JyaWriter::Animation sliderAnimation();
// A settings row (a chooser's or, with its track and knob, a slider's).
JyTool::ModelFile settingRowModel(bool slider);
JyaWriter::Animation settingSliderAnimation();
JyaWriter::Animation indicatorAnimation();
// Appends the widget kit's entries.
void addWidgetKitFiles(std::vector<PackageFile>& files);

}  // namespace GuiPack
