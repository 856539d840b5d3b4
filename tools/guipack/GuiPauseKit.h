#pragma once

// The pause menu's kit in gui.jyp (GUI units; the kit's camera spans -4..4
// across and up):
//
//   gui_pause_bg.jym        the layer's background: root "pause_bg" with a
//                           half-dark backdrop quad "quad"
//                           (gui_pause_dim.jyt) behind everything, through
//                           which the held table shows dimmed, "Cam_GUI"
//                           and the chrome's "HomeDummy" and "BackDummy"
//                           (half size, in the top corners);
//   gui_pause_root.jym      root "pause_root": "Cam_GUI", the panel quad
//                           "panel" (the menus' painted panel) left of the
//                           info pane, the buttons' clip rectangle "ClipArea",
//                           the menu button dummies "RuleSheetAt",
//                           "ResumeAt", "RestartAt", "OpMenuAt",
//                           "StatisticsAt" (the same places also as
//                           "Slot01" .. "Slot05"), the feedback button's
//                           "FeedbackAt" above the pane, the shortcut row's
//                           rectangle "ShortcutArea" under the pane and its
//                           dummies "Shortcut1At" .. "Shortcut5At";
//   gui_pause_button.jym    a wide plain button (the settings' rows): the
//                           mesh "quad" (material "button"), the rectangle
//                           "Area", "Dummy01";
//   gui_stats_button.jym    the same with the menus' painted face (the
//                           statistics' filter and reset,
//                           kStatisticsButtonWidth across), and
//   gui_stats_focus.jym     its focus glow (plane "icon");
//   gui_pause_menu_button.jym  a button of the panel's column: the same
//                           nodes, painted as the menus' buttons
//                           (gui_menu_button.jyt, their own material);
//   gui_pause_focus.jym     the focus glow around one button of the column
//                           (plane "icon"), a margin larger than the face;
//   gui_pause_shortcut.jym  a small square shortcut button, the same nodes
//                           and its symbol's "IconAt", its caption's
//                           "CaptionArea" and its focus's "SelectionAt";
//   gui_pause_shortcut_options.jym .. (kPauseRowShortcuts) and
//   gui_pause_shortcut_feedback.jym (kPauseFeedbackShortcut) the same, each
//                           as wide as its caption needs, its
//                           symbol and caption placed for the row's type
//                           (kPauseRowIconY, kPauseRowCaptionY; the clip
//                           "gui_pause_row_shortcut.jya" moves them);
//   gui_pause_tips.jym      the tip panel: "panel", "UpperArea", "LowerArea";
//   gui_stats_root.jym      the statistics panel: "panel" (the menus'
//                           painted panel), the table icon's
//                           plane "icon", "Cam_GUI", the
//                           list's "ClipArea" and "TouchArea", the filter's
//                           "FilterTextArea", the dummies "ListAt", "ChooserAt", "FilterBtnAt", "ResetBtnAt",
//                           "ArrowUpAt", "ArrowDownAt";
//   gui_stats_list.jym      the list: "Area" and "Row1At" .. "Row6At";
//   gui_stats_row.jym       a row: the painted bars "on" (the focused
//                           row's, gui_stats_row_on.jyt) and "off"
//                           (gui_stats_row.jyt), in the leaderboard rows'
//                           colours, and the rectangles "NameArea" and
//                           "ValueArea";
//   gui_stats_chooser.jym   the filter's chooser: its sunken face "face",
//                           the rectangle "Area" over it and the dummies
//                           "PrevAt" and "NextAt" of its arrows;
//   gui_stats_arrow_left.jym, gui_stats_arrow_right.jym (the chooser's)
//   and gui_stats_arrow_up.jym, gui_stats_arrow_down.jym (the list's):
//                           round arrow buttons, the quad "quad" and the
//                           rectangle "Area".

#include <array>
#include <cstddef>
#include <vector>

#include "tools/guipack/GuiLBKit.h"
#include "tools/guipack/GuiPack.h"

namespace GuiPack {

inline constexpr int kPauseMenuButtons = 5;
// The panel's column of buttons: their size, the first one's place and
// the step down to the next. The focus frame stands a margin around the
// face, within the step, so that it never reaches a neighbour's caption.
inline constexpr float kPauseButtonWidth = 3.2f;
inline constexpr float kPauseButtonHeight = 0.7f;
inline constexpr float kPauseButtonStep = 0.9f;
inline constexpr float kPauseFocusMargin = 0.2f;
static_assert(kPauseButtonHeight + kPauseFocusMargin <= kPauseButtonStep,
              "the focus overlaps the next button");
inline constexpr float kPauseFirstButtonY = 2.2f;
inline constexpr int kPauseShortcuts = 5;
// A shortcut's square face, across and up.
inline constexpr float kShortcutSize = 1.1f;
// The share of a shortcut's quad across that its painted face covers
// inside its clear margin, and the share a caption may take: its bevelled
// middle and a little of the dark rim around it, never past the face.
inline constexpr float kShortcutFaceShare = 0.96f;
inline constexpr float kShortcutCaptionShare = 0.9f;
// A shortcut's symbol over its caption ("gui_pause_shortcut.jym": the
// dummy "IconAt", the rectangle "CaptionArea"); the caption keeps within
// the face's rim.
inline constexpr float kShortcutIconSize = 0.62f;
inline constexpr float kShortcutIconY = 0.17f;
inline constexpr float kShortcutCaptionWidth = kShortcutCaptionShare * kShortcutSize;
inline constexpr float kShortcutCaptionHeight = 0.34f;
inline constexpr float kShortcutCaptionY = -0.35f;
// The pause menu's shortcut row, left to right (each its own model on
// "Shortcut1At" ..): a face as wide as its caption needs in the row's
// condensed type (30, at least 28: a capital and a descender 16 pixels
// and more at 540 across) and never narrower than the square shortcut,
// so that the five stand in one row inside the camera's width, a gap
// apart, every caption at that one size. Options keeps under the place
// the recorded tap finds it, Trophies under the column's Statistics.
struct PauseRowShortcut {
  const char* model;
  float width;
};
inline constexpr std::array<PauseRowShortcut, kPauseShortcuts> kPauseRowShortcuts = {{
    {"gui_pause_shortcut_options.jym", 1.12f},
    {"gui_pause_shortcut_trophies.jym", 1.26f},
    {"gui_pause_shortcut_leaderboards.jym", 1.98f},
    {"gui_pause_shortcut_help.jym", 1.1f},
    {"gui_pause_shortcut_dashboard.jym", 1.58f},
}};
// The feedback button above the info pane, in the row's type.
inline constexpr PauseRowShortcut kPauseFeedbackShortcut = {"gui_pause_shortcut_feedback.jym", 1.42f};
inline constexpr float kPauseShortcutGap = 0.16f;
inline constexpr float kPauseShortcutRowY = -3.4f;
// The row's width from the first face's left edge to the last one's right.
constexpr float pauseShortcutRowWidth() {
  float width = kPauseShortcutGap * static_cast<float>(kPauseShortcuts - 1);
  for (const PauseRowShortcut& shortcut : kPauseRowShortcuts) width += shortcut.width;
  return width;
}
// The centre across of the row's shortcut `i` (from 0), the row centred.
constexpr float pauseShortcutX(int i) {
  float left = -pauseShortcutRowWidth() / 2.0f;
  for (int k = 0; k < i; ++k)
    left += kPauseRowShortcuts[static_cast<std::size_t>(k)].width + kPauseShortcutGap;
  return left + kPauseRowShortcuts[static_cast<std::size_t>(i)].width / 2.0f;
}
// The row's captions may reach over the bevel onto the rim, so that the
// faces stay as narrow as the row needs them.
inline constexpr float kPauseShortcutCaptionShare = 0.94f;
// The row's larger type takes more of the face's height than the square
// shortcut's: a smaller symbol higher up, the caption's line above the
// face's dark lower rim ("gui_pause_row_shortcut.jya" keeps them there).
inline constexpr float kPauseRowIconSize = 0.54f;
inline constexpr float kPauseRowIconY = 0.13f;
inline constexpr float kPauseRowCaptionY = -0.26f;
static_assert(kPauseShortcutCaptionShare < kShortcutFaceShare, "the row's captions run off their faces");
static_assert(kPauseShortcutGap > 0.0f, "the row's faces touch");
static_assert(pauseShortcutRowWidth() / 2.0f <= 3.9f, "the row runs off the screen");
// The shortcuts' areas, half a gap wider than the faces either side, fit
// the row's rectangle "ShortcutArea" side by side.
inline constexpr float kPauseShortcutAreaWidth = 2.0f * 3.95f;
static_assert(pauseShortcutRowWidth() + kPauseShortcutGap <= kPauseShortcutAreaWidth,
              "the shortcuts' areas do not fit their row");
static_assert(kPauseRowCaptionY - kShortcutCaptionHeight / 2.0f >= -kShortcutSize / 2.0f,
              "the row's caption hangs under its face");
// The statistics panel ("gui_stats_root.jym"), top to bottom under the
// chrome's corners: the table's icon and the filter in force, the filter's
// chooser, the list with its arrows right of its rows, the Filter and
// Reset buttons side by side; everything inside the panel's frame.
inline constexpr float kStatisticsPanelWidth = 7.0f;
inline constexpr float kStatisticsPanelTop = 2.85f;
inline constexpr float kStatisticsPanelBottom = -4.45f;
// The inner margin a part keeps from the panel's painted rim.
inline constexpr float kStatisticsMargin = 0.25f;
inline constexpr float kStatisticsIconSize = 0.7f;
inline constexpr float kStatisticsIconX =
    -kStatisticsPanelWidth / 2.0f + kStatisticsMargin + 0.05f + kStatisticsIconSize / 2.0f;
inline constexpr float kStatisticsIconY = 2.3f;
// The filter in force, right of the icon to the panel's inner edge.
inline constexpr float kStatisticsFilterTextLeft = kStatisticsIconX + kStatisticsIconSize / 2.0f + 0.2f;
inline constexpr float kStatisticsFilterTextRight = kStatisticsPanelWidth / 2.0f - kStatisticsMargin;
inline constexpr float kStatisticsFilterTextHeight = 0.5f;
// The list: its rows from the panel's left inner edge to the arrows'
// column, which keeps to the right inner edge.
inline constexpr int kStatisticsRows = 6;
inline constexpr float kStatisticsRowStep = 0.7f;
inline constexpr float kStatisticsRowHeight = kStatisticsRowStep - 0.1f;
inline constexpr float kStatisticsListTop = 1.1f;
inline constexpr float kStatisticsListHeight = kStatisticsRowStep * static_cast<float>(kStatisticsRows);
inline constexpr float kStatisticsListY = kStatisticsListTop - kStatisticsListHeight / 2.0f;
inline constexpr float kStatisticsArrowSize = 0.6f;
inline constexpr float kStatisticsArrowX = kStatisticsPanelWidth / 2.0f - kStatisticsMargin - kStatisticsArrowSize / 2.0f;
inline constexpr float kStatisticsRowLeft = -kStatisticsPanelWidth / 2.0f + kStatisticsMargin;
inline constexpr float kStatisticsRowRight = kStatisticsArrowX - kStatisticsArrowSize / 2.0f - 0.15f;
inline constexpr float kStatisticsRowWidth = kStatisticsRowRight - kStatisticsRowLeft;
inline constexpr float kStatisticsListX = (kStatisticsRowLeft + kStatisticsRowRight) / 2.0f;
// A row's bar, painted as the leaderboard's rows are: dark with light text,
// the focused one lit with dark text.
inline constexpr KitTexture kStatisticsRowTexture = {"gui_stats_row.jyt", kLBRowTexture.rgba};
inline constexpr KitTexture kStatisticsRowOnTexture = {"gui_stats_row_on.jyt", kLBRowOnTexture.rgba};
// The chooser's face ("gui_stats_chooser.jym": "Area" over it) and its
// arrows beside it, over the list's rows from end to end.
inline constexpr float kStatisticsChooserY = 1.55f;
inline constexpr float kStatisticsChooserX = kStatisticsListX;
inline constexpr float kStatisticsChooserHeight = 0.55f;
inline constexpr float kStatisticsChooserArrow = 0.5f;
inline constexpr float kStatisticsChooserWidth = kStatisticsRowWidth - 2.0f * (kStatisticsChooserArrow + 0.1f);
inline constexpr float kStatisticsChooserArrowX = kStatisticsChooserWidth / 2.0f + 0.1f + kStatisticsChooserArrow / 2.0f;
// The Filter and Reset buttons (the pause column's height) under the list,
// their focus glows apart.
inline constexpr float kStatisticsButtonWidth = 3.0f;
inline constexpr float kStatisticsButtonX = 1.65f;
inline constexpr float kStatisticsButtonY = -3.65f;
static_assert(kStatisticsButtonY - kPauseButtonHeight / 2.0f - kPauseFocusMargin / 2.0f >=
                  kStatisticsPanelBottom + 0.1f,
              "the buttons hang over the panel's lower edge");
static_assert(kStatisticsButtonY + kPauseButtonHeight / 2.0f + kPauseFocusMargin / 2.0f <=
                  kStatisticsListY - kStatisticsListHeight / 2.0f,
              "the buttons' focus reaches the list");
static_assert(kStatisticsButtonX + kStatisticsButtonWidth / 2.0f <= kStatisticsPanelWidth / 2.0f - kStatisticsMargin,
              "the buttons run over the panel's side");
// The backdrop over the held table: a deep blue at a little over half
// cover, so the table stays in sight behind the panels but does not
// compete with their text.
inline constexpr const char* kPauseDimTexture = "gui_pause_dim.jyt";
inline constexpr std::array<std::uint8_t, 4> kPauseDim = {6, 10, 28, 150};

// The x of the panel's column: left of the info pane.
float pauseColumnX();

// Appends the pause kit's entries.
void addPauseKitFiles(std::vector<PackageFile>& files);

}  // namespace GuiPack
