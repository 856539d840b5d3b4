// The pause and result screens' kits beside the info pane, read back from
// the gui.jyp the build wrote: on a phone held upright the menus' camera
// shows the kit's full width and no more, so the pause menu's buttons and
// the result's texts must stand left of the pane, the shortcut row under
// it and the chrome's corners above both, all inside the camera's width;
// the result's buttons side by side, wide enough for their captions, the
// result's texts and the hot-seat result's rows inside their painted
// panels' rims, the rows whole left of the pane, and the statistics
// panel's icon clear of the chrome's Home and its parts inside its frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "jy/scene/GuideShapes.h"
#include "jy/scene/Model.h"
#include "jy/scene/Space.h"
#include "tests/tools/guipack/KitBoxes.h"
#include "tools/guipack/GuiHSResultKit.h"
#include "tools/guipack/GuiInfoPaneKit.h"
#include "tools/guipack/GuiPack.h"
#include "tools/guipack/GuiPauseKit.h"
#include "tools/guipack/GuiResultKit.h"

namespace {

using KitBoxes::Box;
using KitBoxes::boxOf;
using KitBoxes::overlap;
using KitBoxes::rectangleOf;
using KitBoxes::scaleOf;
using KitBoxes::xOf;
using KitBoxes::yOf;

constexpr float kPaneLeft = GuiPack::kInfoPaneX - GuiPack::kInfoPaneWidth / 2.0f;
constexpr float kPaneTop = GuiPack::kInfoPaneHeight / 2.0f;
constexpr float kPaneBottom = -kPaneTop;
constexpr float kEdge = GuiPack::kCameraExtent;
// The painted panels' rim and rounded corners: no text stands on them.
constexpr float kRim = 0.2f;



class GuiPauseLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(KitBoxes::loadGuiModels({
        {"gui_pause_root.jym", &pauseRoot_},
        {"gui_pause_menu_button.jym", &pauseButton_},
        {"gui_pause_focus.jym", &pauseFocus_},
        {"gui_pause_shortcut.jym", &shortcut_},
        {GuiPack::kPauseRowShortcuts[0].model, &rowShortcuts_[0]},
        {GuiPack::kPauseRowShortcuts[1].model, &rowShortcuts_[1]},
        {GuiPack::kPauseRowShortcuts[2].model, &rowShortcuts_[2]},
        {GuiPack::kPauseRowShortcuts[3].model, &rowShortcuts_[3]},
        {GuiPack::kPauseRowShortcuts[4].model, &rowShortcuts_[4]},
        {GuiPack::kPauseFeedbackShortcut.model, &feedback_},
        {"gui_pause_bg.jym", &background_},
        {"gui_menu_button.jym", &chromeButton_},
        {"gui_result_root.jym", &resultRoot_},
        {"gui_result.jym", &result_},
        {"gui_result_button.jym", &resultButton_},
        {"gui_stats_root.jym", &statsRoot_},
        {"gui_stats_button.jym", &statsButton_},
        {"gui_stats_chooser.jym", &statsChooser_},
        {"gui_stats_arrow_left.jym", &statsChooserArrow_},
        {"gui_stats_arrow_up.jym", &statsListArrow_},
        {"gui_hs_result_root.jym", &hsRoot_},
        {"gui_hs_result_panel.jym", &hsPanel_},
        {"gui_hs_row01.jym", &hsRow_},
    }));
  }

  Jy::Fp::Model pauseRoot_, pauseButton_, pauseFocus_, shortcut_, background_, chromeButton_, resultRoot_,
      result_, resultButton_, statsRoot_, hsRoot_, hsPanel_, hsRow_, statsButton_, statsChooser_, statsChooserArrow_,
      statsListArrow_;
  std::array<Jy::Fp::Model, GuiPack::kPauseShortcuts> rowShortcuts_;
  Jy::Fp::Model feedback_;
};

TEST_F(GuiPauseLayout, ThePauseButtonsStandLeftOfThePaneTheShortcutsUnderItAndTheChromeAbove) {
  const Jy::Fp::Transformable_MaxRectangle* button = rectangleOf(pauseButton_, "Area");
  const Jy::Fp::Transformable_MaxRectangle* chrome = rectangleOf(chromeButton_, "Area");
  ASSERT_TRUE(button != nullptr && chrome != nullptr);
  // The feedback button above the pane, clear of the column.
  const Jy::Fp::Space* feedbackAt = pauseRoot_.findSpaceByName("FeedbackAt");
  const Jy::Fp::Transformable_MaxRectangle* feedbackArea = rectangleOf(feedback_, "Area");
  ASSERT_TRUE(feedbackAt != nullptr && feedbackArea != nullptr);
  const Box feedback = boxOf(*feedbackArea, xOf(*feedbackAt), yOf(*feedbackAt));
  EXPECT_GE(feedback.bottom, kPaneTop) << "the feedback button over the info pane";
  EXPECT_LE(feedback.top, kEdge);
  EXPECT_LE(feedback.right, kEdge);
  float columnTop = -kEdge;
  for (const char* name : {"RuleSheetAt", "ResumeAt", "RestartAt", "OpMenuAt", "StatisticsAt"}) {
    SCOPED_TRACE(name);
    const Jy::Fp::Space* at = pauseRoot_.findSpaceByName(Jy::PureString(name));
    ASSERT_NE(at, nullptr);
    const Box box = boxOf(*button, xOf(*at), yOf(*at));
    EXPECT_FALSE(overlap(box, feedback)) << "under the feedback button";
    EXPECT_LE(box.right, kPaneLeft) << "under the info pane";
    EXPECT_GE(box.left, -kEdge) << "cut by the left edge";
    columnTop = std::max(columnTop, box.top);
  }
  const Jy::Fp::Transformable_MaxRectangle* clip = rectangleOf(pauseRoot_, "ClipArea");
  ASSERT_NE(clip, nullptr);
  EXPECT_LE(boxOf(*clip, 0.0f, 0.0f).right, kPaneLeft);

  // The row's shortcuts, each its own width, in order and apart; their
  // areas side by side inside the row's rectangle, which a layout packs
  // them into when the screen lies.
  std::vector<Box> row;
  float areas = 0.0f;
  for (int i = 1; i <= GuiPack::kPauseShortcuts; ++i) {
    SCOPED_TRACE(i);
    const std::string name = "Shortcut" + std::to_string(i) + "At";
    const Jy::Fp::Space* at = pauseRoot_.findSpaceByName(Jy::PureString(name.c_str()));
    const Jy::Fp::Transformable_MaxRectangle* area =
        rectangleOf(rowShortcuts_[static_cast<std::size_t>(i - 1)], "Area");
    ASSERT_TRUE(at != nullptr && area != nullptr);
    areas += area->width;
    const Box box = boxOf(*area, xOf(*at), yOf(*at));
    EXPECT_LE(box.top, kPaneBottom) << "beside the info pane";
    EXPECT_GE(box.bottom, -kEdge);
    EXPECT_GE(box.left, -kEdge);
    EXPECT_LE(box.right, kEdge);
    for (const Box& before : row) EXPECT_FALSE(overlap(before, box)) << "covers the shortcut left of it";
    if (!row.empty()) {
      EXPECT_NEAR(box.left, row.back().right, 0.01f) << "a layout would move it from its dummy";
    }
    row.push_back(box);
  }
  const Jy::Fp::Transformable_MaxRectangle* rowArea = rectangleOf(pauseRoot_, "ShortcutArea");
  ASSERT_NE(rowArea, nullptr);
  EXPECT_LE(areas, rowArea->width) << "a layout would shrink the shortcuts to fit their row";
  EXPECT_NEAR(xOf(*rowArea), (row.front().left + row.back().right) / 2.0f, 0.01f)
      << "a layout would move the row off its dummies";

  // Home over the column's corner, Back over the pane's: clear of both.
  for (const char* name : {"HomeDummy", "BackDummy"}) {
    SCOPED_TRACE(name);
    const Jy::Fp::Space* at = background_.findSpaceByName(Jy::PureString(name));
    ASSERT_NE(at, nullptr);
    const Box box = boxOf(*chrome, xOf(*at), yOf(*at), scaleOf(*at));
    EXPECT_GE(box.bottom, std::max(columnTop, kPaneTop));
    EXPECT_FALSE(overlap(box, feedback)) << "over the feedback button";
    EXPECT_LE(box.top, kEdge);
    EXPECT_GE(box.left, -kEdge);
    EXPECT_LE(box.right, kEdge);
  }
}

TEST_F(GuiPauseLayout, TheResultsTextsStandLeftOfThePaneInsideTheCamerasWidth) {
  const Jy::Fp::Space* panel = resultRoot_.findSpaceByName("PanelAt");
  ASSERT_NE(panel, nullptr);
  std::vector<std::string> names = {"ScoreArea", "MsgArea", "WizardMsgArea", "LBMsgArea"};
  for (int i = 1; i <= GuiPack::kResultRows; ++i) {
    names.push_back("Caption" + std::to_string(i));
    names.push_back("Value" + std::to_string(i));
  }
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const Jy::Fp::Transformable_MaxRectangle* area = rectangleOf(result_, name);
    ASSERT_NE(area, nullptr);
    const Box box = boxOf(*area, xOf(*panel), yOf(*panel));
    EXPECT_LE(box.right, kPaneLeft) << "runs into the info pane";
    EXPECT_GE(box.left, -kEdge) << "cut by the left edge";
    EXPECT_LE(box.top, kEdge);
    // Inside the panel's painted rim and rounded corners.
    EXPECT_GE(box.left, GuiPack::kResultPanelX - GuiPack::kResultPanelWidth / 2.0f + kRim)
        << "on the panel's rim";
    EXPECT_LE(box.right, GuiPack::kResultPanelX + GuiPack::kResultPanelWidth / 2.0f - kRim)
        << "on the panel's rim";
    EXPECT_LE(box.top, yOf(*panel) + GuiPack::kResultPanelTop - kRim) << "on the panel's rim";
  }
}

TEST_F(GuiPauseLayout, TheHotSeatRowsStandWholeLeftOfThePaneInsideTheCamerasWidth) {
  const Jy::Fp::Space* panel = hsRoot_.findSpaceByName("PanelAt");
  ASSERT_NE(panel, nullptr);
  for (int slot = 1; slot <= GuiPack::kHSResultSlots; ++slot) {
    SCOPED_TRACE(slot);
    const std::string name = "dummy_pos0" + std::to_string(slot);
    const Jy::Fp::Space* at = hsPanel_.findSpaceByName(Jy::PureString(name.c_str()));
    ASSERT_NE(at, nullptr);
    const float x = xOf(*panel) + xOf(*at), y = yOf(*panel) + yOf(*at);
    // The bar, and the name and score over it.
    const float half = GuiPack::kHSResultRowWidth / 2.0f;
    EXPECT_LE(x + half, kPaneLeft) << "the bar runs under the info pane";
    EXPECT_GE(x - half, -kEdge) << "cut by the left edge";
    for (const char* text : {"NameArea", "ScoreArea"}) {
      SCOPED_TRACE(text);
      const Jy::Fp::Transformable_MaxRectangle* area = rectangleOf(hsRow_, text);
      ASSERT_NE(area, nullptr);
      const Box box = boxOf(*area, x, y);
      EXPECT_LE(box.right, kPaneLeft) << "runs into the info pane";
      EXPECT_GE(box.left, -kEdge);
    }
    // The row inside the painted panel's rim, the panel below the chrome
    // and above the screen's buttons.
    EXPECT_GE(x - half, xOf(*panel) - GuiPack::kHSResultPanelWidth / 2.0f + kRim) << "on the panel's rim";
    EXPECT_LE(x + half, xOf(*panel) + GuiPack::kHSResultPanelWidth / 2.0f - kRim) << "on the panel's rim";
    EXPECT_LE(y + GuiPack::kHSResultRowHeight / 2.0f, yOf(*panel) + GuiPack::kHSResultTitleY - kRim)
        << "over the title";
    EXPECT_GE(y - GuiPack::kHSResultRowHeight / 2.0f, yOf(*panel) + GuiPack::kHSResultPanelBottom + kRim)
        << "on the panel's rim";
  }
  const Jy::Fp::Space* restart = hsRoot_.findSpaceByName("RestartAt");
  ASSERT_NE(restart, nullptr);
  const Jy::Fp::Transformable_MaxRectangle* button = rectangleOf(resultButton_, "Area");
  ASSERT_NE(button, nullptr);
  EXPECT_GE(yOf(*panel) + GuiPack::kHSResultPanelBottom, boxOf(*button, xOf(*restart), yOf(*restart)).top)
      << "the panel reaches over the buttons";
  EXPECT_LE(yOf(*panel) + GuiPack::kHSResultPanelTop, kPaneTop) << "the panel reaches the chrome's corner";
}

// The slots the hot-seat result gives two, three and four players, held
// upright and lying: the rows stand best first from the top down, whole
// and apart; upright, evenly, and two players' rows less than a row's
// height apart.
TEST_F(GuiPauseLayout, TheHotSeatSlotsHoldEveryResultsRowsApartAndTwoPlayersTogether) {
  struct Case {
    bool upright;
    std::vector<int> slots;
  };
  const Case cases[] = {{true, {3, 5}},    {true, {2, 4, 6}}, {true, {1, 3, 5, 7}},
                        {false, {3, 5}},   {false, {1, 2, 6}}, {false, {1, 2, 6, 7}}};
  const auto slotY = [&](int slot) {
    const std::string name = "dummy_pos0" + std::to_string(slot);
    const Jy::Fp::Space* at = hsPanel_.findSpaceByName(Jy::PureString(name.c_str()));
    EXPECT_NE(at, nullptr) << name;
    return at == nullptr ? 0.0f : yOf(*at);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.upright ? "upright" : "lying") + " " + std::to_string(c.slots.size()));
    std::vector<float> gaps;
    for (std::size_t i = 1; i < c.slots.size(); ++i)
      gaps.push_back(slotY(c.slots[i - 1]) - slotY(c.slots[i]) - GuiPack::kHSResultRowHeight);
    for (const float gap : gaps) EXPECT_GE(gap, GuiPack::kHSResultRowGap - 1e-4f) << "rows touch or overlap";
    if (!c.upright) continue;
    for (const float gap : gaps) EXPECT_NEAR(gap, gaps.front(), 1e-4f) << "uneven rows";
    EXPECT_NEAR(slotY(c.slots.front()), -slotY(c.slots.back()), 1e-4f) << "not centred on the panel";
    if (c.slots.size() == 2) {
      EXPECT_LT(gaps.front(), GuiPack::kHSResultRowHeight) << "two rows far apart";
    }
  }
}

TEST_F(GuiPauseLayout, TheResultsButtonsStandSideBySideInsideTheCamerasWidth) {
  const Jy::Fp::Transformable_MaxRectangle* area = rectangleOf(resultButton_, "Area");
  ASSERT_NE(area, nullptr);
  std::vector<Box> boxes;
  for (int i = 1; i <= 4; ++i) {
    SCOPED_TRACE(i);
    const std::string name = "Button" + std::to_string(i) + "At";
    const Jy::Fp::Space* at = resultRoot_.findSpaceByName(Jy::PureString(name.c_str()));
    ASSERT_NE(at, nullptr);
    const Box box = boxOf(*area, xOf(*at), yOf(*at), scaleOf(*at));
    EXPECT_GE(box.left, -kEdge) << "cut by the left edge";
    EXPECT_LE(box.right, kEdge) << "cut by the right edge";
    EXPECT_GE(box.bottom, -kEdge);
    // A caption of the menus' size needs room across.
    EXPECT_GE(box.right - box.left, 1.6f);
    for (const Box& before : boxes) EXPECT_FALSE(overlap(before, box)) << "covers the button left of it";
    boxes.push_back(box);
  }
}

TEST_F(GuiPauseLayout, TheStatisticsIconStaysClearOfTheChromesHome) {
  const Jy::Fp::Space* icon = statsRoot_.findSpaceByName("icon");
  const Jy::Fp::Space* home = background_.findSpaceByName("HomeDummy");
  const Jy::Fp::Transformable_MaxRectangle* chrome = rectangleOf(chromeButton_, "Area");
  ASSERT_TRUE(icon != nullptr && home != nullptr && chrome != nullptr);
  const float half = GuiPack::kStatisticsIconSize / 2.0f;
  const Box iconBox = {xOf(*icon) - half, xOf(*icon) + half, yOf(*icon) - half, yOf(*icon) + half};
  Box homeBox = boxOf(*chrome, xOf(*home), yOf(*home), scaleOf(*home));
  // A gap a player sees, not edges that touch.
  homeBox = {homeBox.left - 0.1f, homeBox.right + 0.1f, homeBox.bottom - 0.1f, homeBox.top + 0.1f};
  EXPECT_FALSE(overlap(iconBox, homeBox));
}

// Every part of the statistics screen lies inside its panel, clear of the
// painted rim, none covers another, and the panel stands under the
// chrome's Home and Back.
TEST_F(GuiPauseLayout, TheStatisticsPartsStandInsideTheirPanelUnderTheChromeApart) {
  const Jy::Fp::Space* panel = statsRoot_.findSpaceByName("panel");
  ASSERT_NE(panel, nullptr);
  const float halfWidth = GuiPack::kStatisticsPanelWidth / 2.0f;
  const float halfHeight = (GuiPack::kStatisticsPanelTop - GuiPack::kStatisticsPanelBottom) / 2.0f;
  const Box frame = {xOf(*panel) - halfWidth, xOf(*panel) + halfWidth, yOf(*panel) - halfHeight,
                     yOf(*panel) + halfHeight};
  EXPECT_GE(frame.left, -kEdge);
  EXPECT_LE(frame.right, kEdge);
  for (const char* corner : {"HomeDummy", "BackDummy"}) {
    SCOPED_TRACE(corner);
    const Jy::Fp::Space* at = background_.findSpaceByName(Jy::PureString(corner));
    const Jy::Fp::Transformable_MaxRectangle* chrome = rectangleOf(chromeButton_, "Area");
    ASSERT_TRUE(at != nullptr && chrome != nullptr);
    EXPECT_FALSE(overlap(frame, boxOf(*chrome, xOf(*at), yOf(*at), scaleOf(*at)))) << "under the chrome";
  }

  // The parts: each model's rectangle at its place in the panel's model.
  struct Part {
    const char* at;
    Jy::Fp::Model* model;
    const char* rectangle;
    // The focus glow's margin around it.
    float margin;
  };
  const Part parts[] = {
      {"FilterBtnAt", &statsButton_, "Area", GuiPack::kPauseFocusMargin / 2.0f},
      {"ResetBtnAt", &statsButton_, "Area", GuiPack::kPauseFocusMargin / 2.0f},
      {"ArrowUpAt", &statsListArrow_, "Area", 0.0f},
      {"ArrowDownAt", &statsListArrow_, "Area", 0.0f},
      {"ChooserAt", &statsChooser_, "Area", 0.0f},
      {"ChooserAt", &statsChooser_, "PrevAt", 0.0f},
      {"ChooserAt", &statsChooser_, "NextAt", 0.0f},
      {nullptr, &statsRoot_, "ClipArea", 0.0f},
      {nullptr, &statsRoot_, "FilterTextArea", 0.0f},
  };
  std::vector<Box> boxes;
  for (const Part& part : parts) {
    SCOPED_TRACE(std::string(part.at != nullptr ? part.at : "") + " " + part.rectangle);
    float x = 0.0f, y = 0.0f;
    if (part.at != nullptr) {
      const Jy::Fp::Space* at = statsRoot_.findSpaceByName(Jy::PureString(part.at));
      ASSERT_NE(at, nullptr);
      x = xOf(*at);
      y = yOf(*at);
    }
    Box box;
    if (const Jy::Fp::Transformable_MaxRectangle* area = rectangleOf(*part.model, part.rectangle)) {
      box = boxOf(*area, x, y);
    } else {
      // An arrow's place beside the chooser: the arrow's own rectangle.
      const Jy::Fp::Space* place = part.model->findSpaceByName(Jy::PureString(part.rectangle));
      const Jy::Fp::Transformable_MaxRectangle* arrow = rectangleOf(statsChooserArrow_, "Area");
      ASSERT_TRUE(place != nullptr && arrow != nullptr);
      box = boxOf(*arrow, x + xOf(*place), y + yOf(*place));
    }
    box = {box.left - part.margin, box.right + part.margin, box.bottom - part.margin, box.top + part.margin};
    // Clear of the painted rim.
    EXPECT_GE(box.left, frame.left + 0.15f) << "over the panel's left side";
    EXPECT_LE(box.right, frame.right - 0.15f) << "over the panel's right side";
    EXPECT_GE(box.bottom, frame.bottom + 0.15f) << "hangs over the panel's lower edge";
    EXPECT_LE(box.top, frame.top - 0.15f) << "over the panel's top";
    for (const Box& before : boxes) EXPECT_FALSE(overlap(before, box)) << "covers another part";
    boxes.push_back(box);
  }
}

// A shortcut's caption box lies on its painted face (the face's share of
// the quad across, its whole height), for the pause row's faces of every
// width and the square ones alike: the shrink-to-fit text then keeps on
// the face, under its symbol.
TEST_F(GuiPauseLayout, TheShortcutsCaptionsStayOnTheirFaces) {
  std::vector<std::pair<Jy::Fp::Model*, float>> faces = {{&shortcut_, GuiPack::kShortcutSize}};
  for (std::size_t i = 0; i < rowShortcuts_.size(); ++i)
    faces.emplace_back(&rowShortcuts_[i], GuiPack::kPauseRowShortcuts[i].width);
  faces.emplace_back(&feedback_, GuiPack::kPauseFeedbackShortcut.width);
  for (const auto& [model, width] : faces) {
    SCOPED_TRACE(width);
    const Jy::Fp::Transformable_MaxRectangle* area = rectangleOf(*model, "Area");
    const Jy::Fp::Transformable_MaxRectangle* caption = rectangleOf(*model, "CaptionArea");
    const Jy::Fp::Space* icon = model->findSpaceByName("IconAt");
    ASSERT_TRUE(area != nullptr && caption != nullptr && icon != nullptr);
    const Box face = {-width / 2.0f, width / 2.0f, -area->length / 2.0f, area->length / 2.0f};
    EXPECT_GE(area->width, width) << "a touch beside the face misses it";
    const float inset = (1.0f - GuiPack::kShortcutFaceShare) / 2.0f * width;
    const Box box = boxOf(*caption, 0.0f, 0.0f);
    EXPECT_GE(box.left, face.left + inset) << "the caption runs off the face's left";
    EXPECT_LE(box.right, face.right - inset) << "the caption runs off the face's right";
    EXPECT_GE(box.bottom, face.bottom);
    EXPECT_LE(box.top, face.top);
    EXPECT_GT(yOf(*icon), box.top) << "the symbol stands under its caption's top";
  }
}

// Both pause movies show the row the pause menu's pictures check: each
// shortcut on its own model at its own dummy, and the scripted pause
// screen's row the same block, captions and all, not a row of its own at
// another size.
TEST(GuiPauseMovies, BothPauseMoviesShowTheOneShortcutRow) {
  const auto read = [](const char* name) {
    std::string text;
    if (FILE* file = std::fopen((std::filesystem::path(GUI_SOURCE_DIR) / name).c_str(), "rb")) {
      char buffer[4096];
      std::size_t n;
      while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
      std::fclose(file);
    }
    return text;
  };
  const std::string pause = read("pause_screen.cfg"), scripted = read("scripted_pause_screen.cfg");
  const std::size_t row = pause.find("\n  Shortcuts = {"), scriptedRow = scripted.find("\n  Shortcuts = {");
  ASSERT_NE(row, std::string::npos);
  ASSERT_NE(scriptedRow, std::string::npos);
  EXPECT_EQ(scripted.substr(scriptedRow), pause.substr(row)) << "the scripted pause screen's row differs";
  for (int i = 0; i < GuiPack::kPauseShortcuts; ++i) {
    const std::string placed = std::string("File = ") + GuiPack::kPauseRowShortcuts[static_cast<std::size_t>(i)].model +
                               "  PosDummy = Shortcut" + std::to_string(i + 1) + "At";
    EXPECT_NE(pause.find(placed, row), std::string::npos) << placed;
  }
}

}  // namespace
