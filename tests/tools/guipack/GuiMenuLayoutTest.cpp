// The main menu's kit read back from the gui.jyp the build wrote: on a
// phone held upright the menus' camera shows the kit's full width and no
// more, so the chrome's Home and Back, the menu panel's buttons and the
// collection's grid, rows and social buttons must lie inside the camera's
// -4..4 both ways, left of the info pane the screens show beside them, and
// clear of the chrome's corners.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jy/scene/GuideShapes.h"
#include "jy/scene/Model.h"
#include "jy/scene/Space.h"
#include "tests/tools/guipack/KitBoxes.h"
#include "tools/guipack/GuiArt.h"
#include "tools/guipack/GuiInfoPaneKit.h"
#include "tools/guipack/GuiPack.h"

namespace {

using KitBoxes::Box;
using KitBoxes::boxOf;
using KitBoxes::overlap;
using KitBoxes::rectangleOf;
using KitBoxes::scaleOf;
using KitBoxes::xOf;
using KitBoxes::yOf;

constexpr float kEdge = GuiPack::kCameraExtent;
constexpr float kPaneLeft = GuiPack::kInfoPaneX - GuiPack::kInfoPaneWidth / 2.0f;
constexpr float kPaneTop = GuiPack::kInfoPaneHeight / 2.0f;



// A model placed on a dummy of another: the box of its rectangle "Area".
Box boxOnDummy(Jy::Fp::Model& placed, Jy::Fp::Model& host, const char* dummy) {
  const Jy::Fp::Transformable_MaxRectangle* area = rectangleOf(placed, "Area");
  const Jy::Fp::Space* at = host.findSpaceByName(Jy::PureString(dummy));
  EXPECT_TRUE(area != nullptr && at != nullptr) << dummy;
  if (area == nullptr || at == nullptr) return {0, 0, 0, 0};
  return boxOf(*area, xOf(*at), yOf(*at), scaleOf(*at));
}

void expectInsideTheCamera(const Box& box) {
  EXPECT_GE(box.left, -kEdge) << "cut by the left edge";
  EXPECT_LE(box.right, kEdge) << "cut by the right edge";
  EXPECT_GE(box.bottom, -kEdge) << "cut by the bottom edge";
  EXPECT_LE(box.top, kEdge) << "cut by the top edge";
}

class GuiMenuLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(KitBoxes::loadGuiModels({
        {"gui_menu_bg.jym", &background_},
        {"gui_menu_button.jym", &chromeButton_},
        {"gui_menu_panel.jym", &panel_},
        {"gui_menu_wide_button.jym", &wideButton_},
        {"gui_collection_root.jym", &collection_},
        {"gui_pause_shortcut.jym", &shortcut_},
        {"gui_settings_panel.jym", &settingsPanel_},
        {"gui_settings_rows.jym", &rows_},
        {"gui_setting_row.jym", &chooserRow_},
        {"gui_slider_row.jym", &sliderRow_},
        {"gui_pause_button.jym", &rowButton_},
        {"gui_root_button.jym", &rootButton_},
        {"gui_pause_root.jym", &pauseRoot_},
    }));
  }

  // The chrome's Home and Back.
  std::vector<Box> chrome() {
    return {boxOnDummy(chromeButton_, background_, "HomeDummy"),
            boxOnDummy(chromeButton_, background_, "BackDummy")};
  }

  Jy::Fp::Model background_, chromeButton_, panel_, wideButton_, collection_, shortcut_, settingsPanel_, rows_,
      chooserRow_, sliderRow_, rowButton_, rootButton_, pauseRoot_;
};

TEST_F(GuiMenuLayout, TheChromeSitsInTheTopCornersAboveThePane) {
  const std::vector<Box> boxes = chrome();
  for (const Box& box : boxes) {
    expectInsideTheCamera(box);
    EXPECT_GE(box.bottom, kPaneTop) << "over the info pane";
  }
  EXPECT_LT(boxes[0].right, boxes[1].left) << "Home left of Back";
}

TEST_F(GuiMenuLayout, TheMenuPanelsButtonsStandLeftOfThePaneClearOfTheChrome) {
  const Jy::Fp::Transformable_MaxRectangle* area = rectangleOf(panel_, "Area");
  ASSERT_NE(area, nullptr);
  std::vector<Box> boxes = {boxOf(*area, 0.0f, 0.0f)};
  for (const char* dummy : {"Dummy01", "Dummy02"}) boxes.push_back(boxOnDummy(wideButton_, panel_, dummy));
  for (const Box& box : boxes) {
    expectInsideTheCamera(box);
    EXPECT_LE(box.right, kPaneLeft) << "under the info pane";
    for (const Box& corner : chrome()) EXPECT_FALSE(overlap(box, corner)) << "under the chrome";
  }
}

TEST_F(GuiMenuLayout, TheCollectionsGridAndRowsStandLeftOfThePaneItsSocialButtonsBetweenTheCorners) {
  std::vector<Box> boxes;
  for (const char* name : {"MatrixArea", "ButtonsArea"}) {
    const Jy::Fp::Transformable_MaxRectangle* area = rectangleOf(collection_, name);
    ASSERT_NE(area, nullptr) << name;
    boxes.push_back(boxOf(*area, 0.0f, 0.0f));
    EXPECT_LE(boxes.back().right, kPaneLeft) << name << " under the info pane";
  }
  EXPECT_LE(boxes[1].top, boxes[0].bottom) << "the root row covers the grid";
  const Box pane = {kPaneLeft, GuiPack::kInfoPaneX + GuiPack::kInfoPaneWidth / 2.0f, -kPaneTop, kPaneTop};
  std::vector<Box> social;
  for (const char* dummy : {"FBAt", "TwitterAt", "FeedbackAt"})
    social.push_back(boxOnDummy(shortcut_, collection_, dummy));
  for (std::size_t i = 0; i < social.size(); ++i) {
    SCOPED_TRACE(i);
    for (std::size_t j = 0; j < i; ++j) EXPECT_FALSE(overlap(social[i], social[j])) << "covers " << j;
    for (const Box& box : boxes) EXPECT_FALSE(overlap(social[i], box)) << "covers the grid or the row";
  }
  boxes.insert(boxes.end(), social.begin(), social.end());
  for (const Box& box : boxes) {
    expectInsideTheCamera(box);
    EXPECT_FALSE(overlap(box, pane)) << "under the info pane";
    for (const Box& corner : chrome()) EXPECT_FALSE(overlap(box, corner)) << "under the chrome";
  }
}

// Each settings row (a chooser's, a slider's or a button) lies on the
// settings panel, left of the pane and under the chrome, clear of the rows
// beside it; a row's name stands clear of its value and the slider's
// track and knob inside its value part.
TEST_F(GuiMenuLayout, TheSettingsRowsLieOnTheirPanelOneUnderAnotherTheirNamesClearOfTheirValues) {
  const Jy::Fp::Transformable_MaxRectangle* panelArea = rectangleOf(settingsPanel_, "Area");
  ASSERT_NE(panelArea, nullptr);
  const Box panel = boxOf(*panelArea, 0.0f, 0.0f);
  expectInsideTheCamera(panel);
  EXPECT_LE(panel.right, kPaneLeft) << "the panel under the info pane";
  for (const Box& corner : chrome()) EXPECT_FALSE(overlap(panel, corner)) << "the panel under the chrome";

  Box above = {0, 0, 0, 0};
  for (int i = 1; i <= 7; ++i) {
    const std::string name = "Row0" + std::to_string(i);
    SCOPED_TRACE(name);
    Box row = {0, 0, 0, 0};
    for (Jy::Fp::Model* model : {&chooserRow_, &sliderRow_, &rowButton_}) {
      const Box box = boxOnDummy(*model, rows_, name.c_str());
      EXPECT_GE(box.left, panel.left) << "off the panel";
      EXPECT_LE(box.right, panel.right) << "off the panel";
      EXPECT_GE(box.bottom, panel.bottom) << "off the panel";
      EXPECT_LE(box.top, panel.top) << "off the panel";
      if (model == &chooserRow_) row = box;
    }
    if (i > 1) {
      EXPECT_LE(row.top, above.bottom) << "covers the row above";
    }
    above = row;
  }

  for (Jy::Fp::Model* model : {&chooserRow_, &sliderRow_}) {
    const Jy::Fp::Transformable_MaxRectangle* nameArea = rectangleOf(*model, "NameArea");
    const Jy::Fp::Transformable_MaxRectangle* valueArea = rectangleOf(*model, "ValueArea");
    const Jy::Fp::Transformable_MaxRectangle* area = rectangleOf(*model, "Area");
    ASSERT_TRUE(nameArea != nullptr && valueArea != nullptr && area != nullptr);
    const Box name = boxOf(*nameArea, 0.0f, 0.0f), value = boxOf(*valueArea, 0.0f, 0.0f);
    const Box whole = boxOf(*area, 0.0f, 0.0f);
    EXPECT_LE(name.right, value.left) << "the name runs into the value";
    EXPECT_GE(name.left, whole.left);
    EXPECT_LE(value.right, whole.right);
  }
  const Jy::Fp::Transformable_MaxRectangle* value = rectangleOf(sliderRow_, "ValueArea");
  ASSERT_NE(value, nullptr);
  const Box valueBox = boxOf(*value, 0.0f, 0.0f);
  for (const char* part : {"track", "picture"}) {
    const Jy::Fp::Space* node = sliderRow_.findSpaceByName(Jy::PureString(part));
    ASSERT_NE(node, nullptr) << part;
    EXPECT_GE(xOf(*node), valueBox.left) << part;
    EXPECT_LE(xOf(*node), valueBox.right) << part;
  }
}

// The collection's seven root buttons fit their row side by side; the
// pause menu's shortcut captions stand side by side under their faces,
// none running into the next, all inside the camera.
TEST_F(GuiMenuLayout, TheRootButtonsFitTheirRowAndTheShortcutCaptionsStandApart) {
  const Jy::Fp::Transformable_MaxRectangle* row = rectangleOf(collection_, "ButtonsArea");
  const Jy::Fp::Transformable_MaxRectangle* root = rectangleOf(rootButton_, "Area");
  ASSERT_TRUE(row != nullptr && root != nullptr);
  EXPECT_LE(7.0f * root->width, row->width) << "the root buttons cover one another";
  EXPECT_LE(root->length, row->length);

  const Jy::Fp::Transformable_MaxRectangle* caption = rectangleOf(shortcut_, "CaptionArea");
  const Jy::Fp::Transformable_MaxRectangle* face = rectangleOf(shortcut_, "Area");
  ASSERT_TRUE(caption != nullptr && face != nullptr);
  EXPECT_LT(yOf(*caption), yOf(*face)) << "the caption under the symbol";
  Box before = {0, 0, 0, 0};
  for (int i = 1; i <= 5; ++i) {
    SCOPED_TRACE(i);
    const std::string name = "Shortcut" + std::to_string(i) + "At";
    const Jy::Fp::Space* at = pauseRoot_.findSpaceByName(Jy::PureString(name.c_str()));
    ASSERT_NE(at, nullptr);
    const Box box = boxOf(*caption, xOf(*at), yOf(*at));
    expectInsideTheCamera(box);
    if (i > 1) {
      EXPECT_FALSE(overlap(before, box)) << "runs into the caption before it";
    }
    before = box;
  }
}

}  // namespace
