// The table grid on the demo collection page over a table list made here:
// rows filled group by group after the blank column, the view's limits,
// focus moves that wrap between rows and scroll at the view's edges, icons
// chosen by a press, and the table pictures the icons show.
#include "menu/widgets/TableCollection.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "content/TableInfoHolder.h"
#include "gui/input/GUIButtonEvent.h"
#include "gui/movie/GUIJYModelNode.h"
#include "gui/movie/GUIJYMovie.h"
#include "gui/movie/GUIJYSurfaceNodes.h"
#include "jy/input/Gamepad.h"
#include "jy/input/ViewInput.h"
#include "jy/scene/Camera.h"
#include "jy/scene/Scene.h"
#include "jy/scene/Space.h"
#include "gui/movie/GUIJYGroupNodes.h"
#include "menu/widgets/CollectionIcon.h"
#include "tests/gui/TouchTestSupport.h"
#include "tests/menu/widgets/WidgetPage.h"

namespace {

using WidgetTest::kFrame;
using Grid = cCTRTableCollectionComponent;

class TableCollectionTest : public WidgetTest::PageFixture {
 protected:
  void SetUp() override {
    PageFixture::SetUp();
    if (HasFatalFailure()) return;
    savedActive = gActiveTableID;
    gActiveTableID = -1;
    // The grid loads its icons' movie first: the page shows later.
    load("gui_demo_collection.cfg", false);
  }
  void TearDown() override {
    PageFixture::TearDown();
    gTableInfoHolder.Destroy();
    gActiveTableID = savedActive;
    picture.Destroy();
  }

  // Tables with context ids from 100, in list order, of the given groups
  // (-1: none); hidden ones are left out of the grid.
  void tables(std::initializer_list<std::int8_t> groups, std::int8_t state = 6) {
    std::int32_t id = 100 + gTableInfoHolder.GetTableCount();
    for (const std::int8_t g : groups) {
      Jy::SharedPointer<cTableInfoBase> table(new cTableInfoBase(id++));
      table->groupId = g;
      table->state = state;
      gTableInfoHolder.tables.add(table);
    }
  }
  // The grid made by class name and bound as a screen does, shown.
  Grid& make() {
    cClassRTIBase* cls = cClassRTIRegistry::GetInstance()->GetClass("cCTRTableCollectionComponent");
    EXPECT_NE(cls, nullptr);
    auto* grid = static_cast<Grid*>(cls->CreateObject().mObject);
    group.AddComponent(grid);
    grid->SetNode(movie, "Root.Grid");
    group.Initialize();
    showMovie();
    group.PostInitialize();
    group.Activate();
    return *grid;
  }
  void rest(const Grid& grid) {
    for (int i = 0; i < 600 && grid.GetState() != cDialSwitchBaseComponent::kIdle; ++i) step();
    ASSERT_EQ(grid.GetState(), cDialSwitchBaseComponent::kIdle);
  }
  static bool press(Grid& grid, std::int32_t button) {
    GUI::sButtonEventData event;
    event.button = button;
    return grid.OnButtonEvent(event);
  }
  static std::vector<std::int32_t> row(const Grid& grid, std::int32_t r) {
    std::vector<std::int32_t> cells;
    for (std::int32_t c = 0; c < grid.GetRowCount(r); ++c) cells.push_back(grid.GetCell(r, c));
    return cells;
  }

  std::int32_t savedActive = -1;
  cGUIJYTexture picture;
};

TEST_F(TableCollectionTest, TablesWithoutAGroupFillTheRowsInTurnAfterTheBlankColumn) {
  tables({-1, -1, -1, -1, -1});
  tables({-1}, 0);  // not shown
  Grid& grid = make();
  EXPECT_EQ(row(grid, 0), (std::vector<std::int32_t>{-1, 100, 103}));
  EXPECT_EQ(row(grid, 1), (std::vector<std::int32_t>{-1, 101, 104}));
  EXPECT_EQ(row(grid, 2), (std::vector<std::int32_t>{-1, 102}));
  EXPECT_EQ(grid.GetLongestRow(), 3);
  // A longest row of 3: the view cannot start before column 1.
  EXPECT_EQ(grid.GetLastFirstVisibleColumn(), 1);
  EXPECT_EQ(grid.GetCell(2, 2), -1);
  EXPECT_EQ(grid.GetCell(0, 19), -1);
}

TEST_F(TableCollectionTest, AGroupStaysInOneRow) {
  tables({4, 4, 4, 7, 7, -1});
  Grid& grid = make();
  EXPECT_EQ(row(grid, 0), (std::vector<std::int32_t>{-1, 100, 101, 102}));
  EXPECT_EQ(row(grid, 1), (std::vector<std::int32_t>{-1, 103, 104}));
  EXPECT_EQ(row(grid, 2), (std::vector<std::int32_t>{-1, 105}));
}

TEST_F(TableCollectionTest, TablesBeyondARowsRoomAreLeftOut) {
  // One group of 25: a row holds 19 after its blank column.
  std::vector<std::int8_t> groups(25, 3);
  for (const std::int8_t g : groups) tables({g});
  Grid& grid = make();
  EXPECT_EQ(grid.GetRowCount(0), Grid::kColumns);
  EXPECT_EQ(grid.GetCell(0, 19), 118);
  EXPECT_EQ(grid.GetRowCount(1), 1);
  EXPECT_EQ(grid.GetLastFirstVisibleColumn(), 16);
  // Scrolled to the far end, the focus stays on icons of the grid.
  for (int i = 0; i < 20; ++i) {
    press(grid, 5);
    rest(grid);
  }
  EXPECT_EQ(grid.GetFirstVisibleColumn(), 16);
  EXPECT_EQ(grid.GetFocusColumn(), 3);
}

TEST_F(TableCollectionTest, TheActiveTableSetsTheViewAndTheFocus) {
  for (int i = 0; i < 8; ++i) tables({static_cast<std::int8_t>(i < 7 ? 2 : -1)});
  // Row 0 holds 100..106 (columns 1 to 7): last first-visible column 4.
  struct Case {
    std::int32_t active;
    std::int32_t first;
    std::int32_t column;
    std::int32_t row;
  } cases[] = {{102, 3, 0, 0}, {106, 4, 3, 0}, {107, 1, 0, 1}, {999, 1, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.active);
    gActiveTableID = c.active;
    group.Deactivated();
    Grid* grid = group.GetCount() == 0 ? &make() : static_cast<Grid*>(group.GetComponentByIndex(0));
    if (group.GetCount() == 1 && !grid->HasFlags(GUI::cGUIComponent::kFlagActive)) group.Activate();
    EXPECT_EQ(grid->GetLastFirstVisibleColumn(), 4);
    EXPECT_EQ(grid->GetFirstVisibleColumn(), c.first);
    EXPECT_EQ(grid->GetFocusColumn(), c.column);
    EXPECT_EQ(grid->GetFocusRow(), c.row);
  }
}

TEST_F(TableCollectionTest, FocusWrapsBetweenRowsAndScrollsAtTheViewsEdges) {
  for (int i = 0; i < 24; ++i) tables({-1});
  Grid& grid = make();
  rest(grid);
  recorder.events.clear();
  // Down from the bottom row wraps to the top, up from the top to the bottom.
  const std::pair<std::int32_t, std::int32_t> rows[] = {{4, 1}, {4, 2}, {4, 0}, {7, 2}, {7, 1}};
  for (const auto& [button, expected] : rows) {
    EXPECT_TRUE(press(grid, button));
    EXPECT_EQ(grid.GetFocusRow(), expected);
  }
  EXPECT_EQ(recorder.codes(), (std::vector<std::int32_t>(5, GUI::kEventSelectionChanged)));
  // Right moves the focus to the view's last column, then scrolls.
  for (int i = 0; i < 3; ++i) press(grid, 5);
  EXPECT_EQ(grid.GetFocusColumn(), 3);
  EXPECT_EQ(grid.GetFirstVisibleColumn(), 1);
  EXPECT_TRUE(press(grid, 5));
  EXPECT_NE(grid.GetState(), cDialSwitchBaseComponent::kIdle);
  // Not idle: no input taken.
  EXPECT_FALSE(press(grid, 4));
  rest(grid);
  EXPECT_EQ(grid.GetFirstVisibleColumn(), 2);
  EXPECT_EQ(grid.GetFocusColumn(), 3);
  // Left at the first column scrolls back.
  for (int i = 0; i < 3; ++i) press(grid, 6);
  EXPECT_EQ(grid.GetFocusColumn(), 0);
  press(grid, 6);
  rest(grid);
  EXPECT_EQ(grid.GetFirstVisibleColumn(), 1);
  EXPECT_EQ(grid.GetFocusColumn(), 0);
  // The focused icon is the focus cell's and plays its selection.
  cCollectionIconComponent* icon = grid.GetIcon(grid.GetFocusRow() * 20 + 1);
  ASSERT_NE(icon, nullptr);
  EXPECT_TRUE(icon->IsSelected());
}

// Generated records fill every row to the grid's width, a band of several
// pages: the pad scrolls it a column at a time to the last page, where the
// band stops and the focus holds the row's last table, and back to the first.
TEST_F(TableCollectionTest, ThePadScrollsAFullGridPageByPageAndStopsAtBothEnds) {
  for (int i = 0; i < Grid::kRows * (Grid::kColumns - 1); ++i) tables({-1});
  Grid& grid = make();
  rest(grid);
  ASSERT_EQ(grid.GetLongestRow(), Grid::kColumns);
  const std::int32_t last = grid.GetLastFirstVisibleColumn();
  ASSERT_EQ(last, Grid::kColumns - Grid::kVisibleColumns);
  ASSERT_EQ(grid.GetFirstVisibleColumn(), 1);
  const auto walk = [&](std::int32_t button, int presses) {
    std::vector<std::int32_t> firsts;
    for (int i = 0; i < presses; ++i) {
      EXPECT_TRUE(press(grid, button)) << "press " << i;
      rest(grid);
      firsts.push_back(grid.GetFirstVisibleColumn());
    }
    return firsts;
  };
  // Three presses reach the view's last column; every further one scrolls
  // a column on, until the last page, where the band stays.
  std::vector<std::int32_t> expected(3, 1);
  for (std::int32_t first = 2; first <= last; ++first) expected.push_back(first);
  expected.push_back(last);
  EXPECT_EQ(walk(5, static_cast<int>(expected.size())), expected);
  EXPECT_EQ(grid.GetFocusColumn(), Grid::kVisibleColumns - 1);
  EXPECT_EQ(grid.GetFocusedTable(), grid.GetCell(grid.GetFocusRow(), Grid::kColumns - 1))
      << "the row's last table";
  EXPECT_NE(grid.GetFocusedTable(), -1);
  // Back the same way to the first page.
  std::vector<std::int32_t> back(3, last);
  for (std::int32_t first = last - 1; first >= 1; --first) back.push_back(first);
  back.push_back(1);
  EXPECT_EQ(walk(6, static_cast<int>(back.size())), back);
  EXPECT_EQ(grid.GetFocusColumn(), 0);
}

// A finger flicked across the same full band carries it several columns at
// once; flicks the other way bring it back, and the band never passes
// either end.
TEST_F(TableCollectionTest, AFlickCarriesTheFullGridSeveralColumnsAndTheBandStopsAtItsEnds) {
  for (int i = 0; i < Grid::kRows * (Grid::kColumns - 1); ++i) tables({-1});
  Grid& grid = make();
  rest(grid);
  const std::int32_t last = grid.GetLastFirstVisibleColumn();
  // Touches through the GUI's recogniser, with the page's camera ray, to
  // the band's touch area.
  Jy::EAGLTouchList touchList;
  eaglTouches = &touchList;
  Jy::gamepads[0] = Jy::Gamepad();
  auto* layer = new GUITest::TouchLayer;
  auto* eye = dynamic_cast<cGUIDummyLinkNode*>(movie->GetRoot()->GetNode("Root.Camera"));
  ASSERT_NE(eye, nullptr);
  ASSERT_NE(eye->GetDummy(), nullptr);
  layer->camera = static_cast<Jy::Fp::Camera*>(eye->GetDummy());
  layer->width = params->GetDisplayWidth();
  layer->height = params->GetDisplayHeight();
  GUI::tGUILayerList layers;
  layers.add(Jy::SharedPointer<GUI::cGUILayer>(layer));
  grid.AddTo(&layer->dispatcher);
  GUI::gGUI.GetInput().Initialize(*params);
  const auto frame = [&] {
    Jy::Gamepad::processAll(kFrame);
    GUI::gGUI.GetInput().Update(kFrame, 0, layers);
    layer->dispatcher.Update(kFrame);
    step();
  };
  // A point of the band: the middle of the display row through it.
  float bandX = -1.0f, bandY = -1.0f;
  for (float y = 0.05f; y < 1.0f && bandY < 0.0f; y += 0.05f) {
    GUI::sTouchEventData probe;
    probe.touchId = 1;
    probe.x = static_cast<std::int32_t>(0.3f * static_cast<float>(layer->width));
    probe.y = static_cast<std::int32_t>(y * static_cast<float>(layer->height));
    layer->convert(probe);
    if (grid.GetTouchMember().CheckTouch(probe)) bandY = y, bandX = 0.3f;
  }
  ASSERT_GE(bandY, 0.0f) << "no point of the display touches the band";
  const auto flick = [&](float towards) {
    Jy::viewTouchBegan(touchList, 1, bandX, bandY);
    frame();
    for (int i = 1; i <= 3; ++i) {
      Jy::viewTouchMoved(touchList, 1, bandX + towards * 0.05f * static_cast<float>(i), bandY);
      frame();
    }
    Jy::viewTouchEnded(touchList, 1);
    frame();
    for (int i = 0; i < 600 && grid.GetState() != cDialSwitchBaseComponent::kIdle; ++i) frame();
    EXPECT_EQ(grid.GetState(), cDialSwitchBaseComponent::kIdle);
    return grid.GetFirstVisibleColumn();
  };
  // Leftwards: the band moves on to later columns, more than one a flick.
  std::vector<std::int32_t> on;
  for (int i = 0; i < 8 && (on.empty() || on.back() < last); ++i) on.push_back(flick(-1.0f));
  ASSERT_FALSE(on.empty());
  std::int32_t previous = 1;
  for (const std::int32_t first : on) {
    if (first != last) {
      EXPECT_GE(first - previous, 2) << "a flick carries the band several columns";
    }
    previous = first;
  }
  EXPECT_EQ(on.back(), last);
  EXPECT_LT(on.size(), static_cast<std::size_t>(last)) << "fewer flicks than columns";
  EXPECT_EQ(flick(-1.0f), last) << "the band stops at its end";
  std::vector<std::int32_t> back;
  for (int i = 0; i < 8 && (back.empty() || back.back() > 1); ++i) back.push_back(flick(1.0f));
  previous = last;
  for (const std::int32_t first : back) {
    if (first != 1) {
      EXPECT_GE(previous - first, 2);
    }
    previous = first;
  }
  EXPECT_EQ(back.back(), 1);
  EXPECT_EQ(flick(1.0f), 1) << "and at its start";
  eaglTouches = nullptr;
  Jy::gamepads[0] = Jy::Gamepad();
  layers.destroy();
}

TEST_F(TableCollectionTest, PressingAnIconChoosesItsTableAndAnEmptyOneOnlyTakesTheFocus) {
  tables({-1, -1, -1, -1});
  Grid& grid = make();
  rest(grid);
  recorder.events.clear();
  // Row 0, column 1 holds 100; row 1, column 2 is empty.
  grid.OnComponentEvent(GUI::kEventActivated, 1);
  EXPECT_EQ(recorder.codes(), (std::vector<std::int32_t>{GUI::kEventRowChosen}));
  EXPECT_EQ(grid.GetIcon(1)->GetTableID(), 100);
  recorder.events.clear();
  grid.OnComponentEvent(GUI::kEventActivated, 22);
  EXPECT_EQ(grid.GetIcon(22)->GetTableID(), -1);
  EXPECT_EQ(grid.GetFocusRow(), 1);
  EXPECT_EQ(grid.GetFocusColumn(), 1);
  for (const std::int32_t e : recorder.codes()) EXPECT_NE(e, GUI::kEventRowChosen);
  // A confirm press on the focused icon goes the same way.
  recorder.events.clear();
  press(grid, 0);
  EXPECT_TRUE(recorder.events.empty());
  press(grid, 7);
  press(grid, 6);
  recorder.events.clear();
  press(grid, 0);
  EXPECT_EQ(recorder.codes(), (std::vector<std::int32_t>{GUI::kEventRowChosen}));
}

TEST_F(TableCollectionTest, IconsShowTheirTablesPicturesAndTheDefaultForEmptyCells) {
  tables({-1, -1});
  ASSERT_TRUE(picture.Create("gui_button.jyt", true));
  gTableInfoHolder.GetTableInfo(0)->icon.CreateRef(picture.texture());
  Grid& grid = make();
  rest(grid);
  const auto shown = [&](std::int32_t id) { return grid.GetIcon(id)->GetIconTexture().texture(); };
  EXPECT_EQ(shown(1), picture.texture());
  // No picture of its own, and empty cells: the grid's default.
  EXPECT_NE(shown(21), nullptr);
  EXPECT_NE(shown(21), picture.texture());
  EXPECT_EQ(shown(41), shown(21));
  EXPECT_EQ(grid.GetIcon(41)->GetTableID(), -1);
  // Placed on the window: three rows a third of its height apart.
  const auto y = [&](std::int32_t id) {
    auto* node = cGUIJYModelNode::AsModelNode(grid.GetIcon(id)->GetOwner().GetNode());
    return node->GetRootSpace()->worldMatrix().m[13];
  };
  EXPECT_NEAR(y(1) - y(21), 0.8f, 1e-4f);
  EXPECT_NEAR(y(21) - y(41), 0.8f, 1e-4f);
}

}  // namespace
