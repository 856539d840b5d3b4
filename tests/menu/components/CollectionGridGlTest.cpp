// The table collection grid and its icons on the collection screen's movie
// over a table list made here: presses that first only focus, the one
// selection and its events, the active table chosen on activation, rebuilds
// on table-list changes, the cells and clip area the formulas give, and the
// icons' staggered selection, touches, status badge and flash.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "content/TableInfoHolder.h"
#include "gui/input/GUIButtonEvent.h"
#include "gui/input/GUITouchEvent.h"
#include "gui/movie/GUIJYModelNode.h"
#include "gui/movie/GUIJYSurfaceNodes.h"
#include "gui/screens/GUINavigationLayout.h"
#include "jy/scene/GuideShapes.h"
#include "menu/components/CollectionLayoutCreator.h"
#include "menu/components/TableCollectionComponent.h"
#include "menu/widgets/CollectionIcon.h"
#include "online/AchievementHandler.h"
#include "platformlib/process/ProcessManager.h"
#include "telemetry/GameServerTelemetryParameters.h"
#include "tests/menu/CollectionTables.h"
#include "tests/menu/widgets/WidgetPage.h"

namespace {

using Grid = cTableCollectionComponent;
using Icon = cCollectionIconComponent;

class CollectionGridTest : public WidgetTest::PageFixture, public MenuTest::CollectionTables {
 protected:
  void SetUp() override {
    PageFixture::SetUp();
    if (HasFatalFailure()) return;
    savedActive = gActiveTableID;
    savedGroup = gActiveGroupID;
    gActiveTableID = -1;
    gActiveGroupID = -1;
  }
  void TearDown() override {
    PageFixture::TearDown();
    gTableInfoHolder.Destroy();
    gActiveTableID = savedActive;
    gActiveGroupID = savedGroup;
  }
  // The grid as the collection screen makes it, shown; its screen layout
  // focuses it first when `focused`.
  Grid& make(bool focused, const char* layouts = "{ X = 3  Y = 2 } { X = 4  Y = 3 }") {
    load("collection_screen.cfg", false);
    Jy::Config config;
    Jy::TextFileMessages messages;
    const std::string text = std::string("Landscape = [ ") + layouts + " ]\nPortrait = [ " + layouts + " ]\n";
    EXPECT_TRUE(config.load(Jy::ConstString(text.c_str()), messages));
    for (const Jy::ConfigNode& node : config.nodes) reader.SerializeCustom(node, nullptr);
    auto* grid = new Grid(&group, movie, "Root.Matrix", &reader, 14);
    grid->CreateIconComponents(params->loads, &lib(), &scene, reader.GetMaxSize());
    screenLayout.Join(&grid->GetNavNode());
    screenLayout.mFirst = &grid->GetNavNode();
    group.Initialize();
    showMovie();
    group.PostInitialize();
    group.Activate();
    if (focused) {
      screenLayout.Enable();
      screenLayout.SetFocused(&grid->GetNavNode());
    }
    return *grid;
  }
  static bool confirm(Icon& icon) {
    GUI::sButtonEventData event;
    event.button = 0;
    return icon.OnButtonEvent(event);
  }
  // The grid's own events (its id 14), and presses (1001) by icon id.
  std::vector<std::int32_t> gridCodes() const {
    std::vector<std::int32_t> out;
    for (const auto& e : recorder.events)
      if (e.second == 14 || e.first == Grid::kEventIconPressed) out.push_back(e.first);
    return out;
  }

  GUI::cGUINavigationLayout screenLayout;
  cCollectionLayoutCreator reader;
  std::int32_t savedActive = -1;
  std::int32_t savedGroup = -1;
};

TEST_F(CollectionGridTest, TheFirstPressOnAnIconOnlyFocusesItAndTheSecondPressesIt) {
  tables(4);
  gActiveTableID = 100;
  Grid& grid = make(true);
  ASSERT_EQ(grid.GetCellCount(), 6);
  EXPECT_EQ(grid.GetSelected(), 100);
  recorder.events.clear();
  Icon& second = *grid.GetIcon(1);
  EXPECT_TRUE(confirm(second));
  // The old selection goes, the new one comes, the focus moved.
  EXPECT_EQ(gridCodes(),
            (std::vector<std::int32_t>{Grid::kEventCleared, Grid::kEventSelected, Grid::kEventFocusedIcon}));
  EXPECT_EQ(grid.GetSelected(), 101);
  EXPECT_TRUE(second.IsSelected());
  EXPECT_FALSE(grid.GetIcon(0)->IsSelected());
  recorder.events.clear();
  EXPECT_TRUE(confirm(second));
  ASSERT_EQ(recorder.events.size(), 1u);
  EXPECT_EQ(recorder.events[0], std::make_pair(static_cast<std::int32_t>(Grid::kEventIconPressed), 1));
  // Focusing the selected icon again changes no selection.
  recorder.events.clear();
  grid.OnComponentEvent(GUI::kEventFocused, 1);
  EXPECT_EQ(gridCodes(), (std::vector<std::int32_t>{Grid::kEventFocusedIcon}));
  grid.OnComponentEvent(Grid::kEventFocusedSilently, 1);
  EXPECT_EQ(gridCodes().back(), Grid::kEventFocusedFrom1005);
  EXPECT_EQ(grid.GetSelectionCount(), 1);
}

TEST_F(CollectionGridTest, ActivationWithoutAnActiveTableSelectsTheFirstListed) {
  tables(3);
  tables(1, 0);  // not shown
  Grid& grid = make(true);
  // Focused without an active table: nothing to show.
  EXPECT_EQ(grid.GetSelected(), -1);
  // Activated again while its screen keeps the focus on it.
  group.Deactivated();
  grid.SetFlags(GUI::cGUIComponent::kFlagFocused);
  group.Activate();
  EXPECT_EQ(gActiveTableID, 100);
  EXPECT_EQ(grid.GetSelected(), 100);
  EXPECT_EQ(grid.GetTablesPlaced(), 3);
  // Cells beyond the tables show the placeholder with no table.
  EXPECT_EQ(grid.GetIcon(3)->GetTableID(), -1);
  EXPECT_TRUE(grid.GetIcon(3)->HasFlags(GUI::cGUIComponent::kFlagActive));
  // Not focused: nothing is chosen and the active table stays.
  group.Deactivated();
  gActiveTableID = -1;
  screenLayout.ClearFocus();
  screenLayout.Disable();
  group.Activate();
  EXPECT_EQ(gActiveTableID, -1);
  EXPECT_EQ(grid.GetSelected(), -1);
}

TEST_F(CollectionGridTest, AnEmptyListLeavesNoActiveTable) {
  Grid& grid = make(true);
  EXPECT_EQ(gActiveTableID, -1);
  EXPECT_EQ(grid.GetTablesPlaced(), 0);
  EXPECT_EQ(grid.GetSelected(), -1);
}

TEST_F(CollectionGridTest, TheTopLevelListsGroupsAndATableInsideFocusesItsGroup) {
  tables(2);
  groupOf(500, 3, 2);
  gActiveTableID = 502;
  Grid& grid = make(true);
  // 100, 101 and the group; its tables only inside it.
  ASSERT_EQ(grid.GetTablesPlaced(), 3);
  EXPECT_EQ(grid.GetIcon(2)->GetTableID(), 500);
  EXPECT_TRUE(grid.GetIcon(2)->IsGroupIcon());
  EXPECT_EQ(grid.GetSelected(), 500);
  // Inside the group.
  group.Deactivated();
  gActiveGroupID = 3;
  grid.SetFlags(GUI::cGUIComponent::kFlagFocused);
  group.Activate();
  ASSERT_EQ(grid.GetTablesPlaced(), 2);
  EXPECT_EQ(grid.GetIcon(0)->GetTableID(), 501);
  EXPECT_EQ(grid.GetSelected(), 502);
}

TEST_F(CollectionGridTest, AListChangeRebuildsAnActiveGridAndWaitsForTheNextActivationOtherwise) {
  tables(2);
  Grid& grid = make(true);
  recorder.events.clear();
  tables(1);
  gTableInfoHolder.tablesChanged.Trigger();
  EXPECT_EQ(grid.GetTablesPlaced(), 3);
  ASSERT_FALSE(gridCodes().empty());
  EXPECT_EQ(gridCodes().back(), Grid::kEventRebuilt);
  EXPECT_EQ(grid.GetSelected(), 100);
  group.Deactivate();
  group.Deactivated();
  tables(1);
  recorder.events.clear();
  gTableInfoHolder.tablesChanged.Trigger();
  EXPECT_EQ(grid.GetTablesPlaced(), 3);
  EXPECT_TRUE(recorder.events.empty());
  group.Activate();
  EXPECT_EQ(grid.GetTablesPlaced(), 4);
}

TEST_F(CollectionGridTest, CellsAndTheClipAreaFollowTheFormulas) {
  tables(5);
  Grid& grid = make(false);
  ASSERT_EQ(grid.GetColumns(), 3);
  ASSERT_EQ(grid.GetRows(), 2);
  const Jy::Point2_float area = grid.GetAreaSize();
  const float W = area.x, H = area.y;
  const float cellW = (W - 0.2f) / 3.0f, cellH = (H - 0.1f) / 2.0f;
  const auto two = [](float v) { return static_cast<float>(static_cast<int>(v * 100.0f)) / 100.0f; };
  const float cell = two(std::min(cellW, cellH));
  const float x0 = two(cellW / 2.0f - (0.2f + 3.0f * cellW) / 2.0f);
  const float y0 = two((0.1f + 2.0f * cellH) / 2.0f - cellH / 2.0f);
  const float iconWidth = grid.GetIcon(0)->GetAreaSize().x;
  ASSERT_GT(iconWidth, 0.0f);
  for (int k = 0; k < 6; ++k) {
    SCOPED_TRACE(k);
    const Jy::Matrix_float& m = grid.GetCellMatrix(k);
    EXPECT_NEAR(m.m[0], cell / iconWidth, 1e-5f);
    EXPECT_NEAR(m.m[12], x0 + (cellW + 0.1f) * static_cast<float>(k % 3), 1e-5f);
    EXPECT_NEAR(m.m[13], y0 - (cellH + 0.1f) * static_cast<float>(k / 3), 1e-5f);
  }
  const float half = (cell + 0.1f) / 2.0f;
  const Jy::Point3_float* local = grid.GetLocalClipPoints();
  EXPECT_NEAR(local[1].x, x0 - half, 1e-5f);
  EXPECT_NEAR(local[1].y, y0 + half, 1e-5f);
  EXPECT_NEAR(local[2].x, x0 + 2.0f * (cellW + 0.1f) + half, 1e-5f);
  EXPECT_NEAR(local[2].y, y0 - (cellH + 0.1f) - half, 1e-5f);
  EXPECT_NEAR(local[0].x, local[1].x - 0.01f, 1e-5f);
  EXPECT_NEAR(local[3].y, local[2].y - 0.01f, 1e-5f);
  // World points: the area's matrix applied, rows as vectors.
  step();
  const Jy::Matrix_float world = grid.GetAreaWorldMatrix();
  const sTableCollectionClipArea& clip = grid.GetClipArea();
  EXPECT_NEAR(clip.p1.x, local[1].x * world.m[0] + local[1].y * world.m[4] + world.m[12], 1e-4f);
  EXPECT_NEAR(clip.p1.y, local[1].x * world.m[1] + local[1].y * world.m[5] + world.m[13], 1e-4f);
  // Icon k stands in cell k of the area.
  auto* node = cGUIJYModelNode::AsModelNode(grid.GetIcon(4)->GetOwner().GetNode());
  ASSERT_NE(node, nullptr);
  const Jy::Matrix_float iconWorld = grid.GetIcon(4)->GetAreaWorldMatrix();
  EXPECT_NEAR(iconWorld.m[12], world.m[12] + grid.GetCellMatrix(4).m[12] * world.m[0], 1e-3f);
}

// ---------------------------------------------------------------- icons

TEST_F(CollectionGridTest, OneSelectionStartsAtOnceAndThreeAreStaggered) {
  tables(3);
  Grid& grid = make(false);
  grid.SelectGroup(-1, -1);
  Icon* icons[3] = {grid.GetIcon(0), grid.GetIcon(1), grid.GetIcon(2)};
  icons[0]->OnSelect(0, 1);
  EXPECT_EQ(icons[0]->GetSelectionState(), Icon::kSelecting);
  icons[0]->OnDeselect(0, 1);
  EXPECT_EQ(icons[0]->GetSelectionState(), Icon::kDeselecting);
  step(30);
  // A selection of three starts after 0, 6 and 12 frames.
  for (int i = 0; i < 3; ++i) icons[i]->OnSelect(i, 3);
  std::vector<int> started(3, -1);
  for (int frame = 0; frame < 20; ++frame) {
    for (int i = 0; i < 3; ++i)
      if (started[i] < 0 && icons[i]->GetSelectionState() == Icon::kSelecting) started[i] = frame;
    step();
  }
  EXPECT_EQ(started, (std::vector<int>{0, 6, 12}));
  step(30);
  // Their deselection starts after 6, 3 and 0 frames.
  for (int i = 0; i < 3; ++i) icons[i]->OnDeselect(i, 3);
  std::vector<int> left(3, -1);
  for (int frame = 0; frame < 20; ++frame) {
    for (int i = 0; i < 3; ++i)
      if (left[i] < 0 && icons[i]->GetSelectionState() == Icon::kDeselecting) left[i] = frame;
    step();
  }
  EXPECT_EQ(left, (std::vector<int>{6, 3, 0}));
}

TEST_F(CollectionGridTest, TheTouchThatFocusedAnIconDoesNotPressIt) {
  tables(2);
  gActiveTableID = 100;
  Grid& grid = make(true);
  Icon& icon = *grid.GetIcon(1);
  const Jy::Matrix_float m = icon.GetAreaWorldMatrix();
  const auto touch = [&](std::int32_t id, std::int32_t kind) {
    GUI::sTouchEventData event;
    event.flags = GUI::sTouchEventData::kFlagRay;
    event.touchId = id;
    event.kind = kind;
    event.rayOrigin[0] = m.m[12];
    event.rayOrigin[1] = m.m[13];
    event.rayOrigin[2] = m.m[14] + 5.0f;
    event.rayDirection[2] = -10.0f;
    return icon.GetTouch().OnTouchEvent(event);
  };
  const auto tap = [&](std::int32_t id) {
    GUI::sGestureData gesture;
    gesture.touchId = id;
    gesture.type = GUI::sGestureData::kTap;
    icon.OnGesture(gesture);
    return gesture.IsTaken();
  };
  // The server may make a touch enter at once; here it does not.
  PlatformLib::GameServerTelemetryParameters::ParameterInstantEnterOnTouch().Set(false);
  recorder.events.clear();
  ASSERT_TRUE(touch(5, GUI::sTouchEventData::kBegan));
  EXPECT_TRUE(icon.IsSelected());
  EXPECT_EQ(icon.GetRememberedTouch(), 5);
  EXPECT_FALSE(tap(5));
  EXPECT_EQ(recorder.count(Grid::kEventIconPressed), 0u);
  touch(5, GUI::sTouchEventData::kEnded);
  // The next tap on it presses it.
  ASSERT_TRUE(touch(6, GUI::sTouchEventData::kBegan));
  EXPECT_TRUE(tap(6));
  EXPECT_EQ(recorder.count(Grid::kEventIconPressed), 1u);
  touch(6, GUI::sTouchEventData::kEnded);
  // Entering at once: the touch that focuses another icon presses it too,
  // and its own tap does not press it again.
  PlatformLib::GameServerTelemetryParameters::ParameterInstantEnterOnTouch().Set(true);
  Icon& first = *grid.GetIcon(0);
  const Jy::Matrix_float f = first.GetAreaWorldMatrix();
  GUI::sTouchEventData event;
  event.flags = GUI::sTouchEventData::kFlagRay;
  event.touchId = 7;
  event.rayOrigin[0] = f.m[12];
  event.rayOrigin[1] = f.m[13];
  event.rayOrigin[2] = f.m[14] + 5.0f;
  event.rayDirection[2] = -10.0f;
  recorder.events.clear();
  ASSERT_TRUE(first.GetTouch().OnTouchEvent(event));
  EXPECT_EQ(recorder.count(Grid::kEventIconPressed), 1u);
  GUI::sGestureData gesture;
  gesture.touchId = 7;
  gesture.type = GUI::sGestureData::kTap;
  first.OnGesture(gesture);
  EXPECT_EQ(recorder.count(Grid::kEventIconPressed), 1u);
}

TEST_F(CollectionGridTest, AnIconShowsItsStatusForATableAndNoneForAGroupOrAnEmptyCell) {
  tables(1);
  groupOf(500, 3, 1);
  Grid& grid = make(false);
  ASSERT_EQ(grid.GetTablesPlaced(), 2);
  const auto shown = [](const cGUIJYMovieNodeOwner& node) {
    return node.GetNode() != nullptr && node.GetNode()->IsVisible();
  };
  const auto statusShown = [&](int i) { return shown(grid.GetIcon(i)->GetNode("Status")); };
  EXPECT_TRUE(statusShown(0));
  EXPECT_FALSE(statusShown(1));
  EXPECT_FALSE(statusShown(2));
  // A group shows its picture on "Root.Group", a table on "Root.Icon".
  EXPECT_TRUE(shown(grid.GetIcon(1)->GetNode("Root.Group")));
  EXPECT_FALSE(shown(grid.GetIcon(1)->GetNode("Root.Icon")));
  EXPECT_TRUE(shown(grid.GetIcon(0)->GetNode("Root.Icon")));
  EXPECT_FALSE(shown(grid.GetIcon(0)->GetNode("Root.Group")));
  // Focused, the table's badge comes in and a group's stays away (its
  // plane's blank default showed as a white square).
  for (const int i : {0, 1}) {
    grid.GetIcon(i)->OnSelect(0, 1);
    step(40);
    EXPECT_EQ(statusShown(i), i == 0) << i;
    grid.GetIcon(i)->OnDeselect(0, 1);
    step(40);
  }
  // An empty cell: the placeholder on "Root.Icon", no table.
  grid.GetIcon(0)->SetTableID(-1, nullptr, nullptr);
  EXPECT_FALSE(statusShown(0));
  EXPECT_EQ(grid.GetIcon(0)->GetTableID(), -1);
  EXPECT_EQ(grid.GetIcon(0)->GetTrophyCount(), 3);
}

TEST_F(CollectionGridTest, TheFlashRepeatsEveryFiveSecondsOnlyWhileSelected) {
  tables(2);
  gActiveTableID = 100;
  Grid& grid = make(true);
  Icon& icon = *grid.GetIcon(0);
  ASSERT_TRUE(icon.IsSelected());
  step(60);
  ASSERT_EQ(icon.GetSelectionState(), Icon::kIdle);
  const float before = icon.GetFlashTimer();
  EXPECT_LT(before, 5.0f);
  step(60);
  EXPECT_NEAR(icon.GetFlashTimer(), before - 1.0f, 0.02f);
  // Past zero it restarts at five seconds.
  step(static_cast<int>((before - 1.0f) * 60.0f) + 2);
  EXPECT_GT(icon.GetFlashTimer(), 4.9f);
  // Without the keyboard focus the timer stands still.
  icon.OnLoseKeyboardFocus();
  const float held = icon.GetFlashTimer();
  step(60);
  EXPECT_EQ(icon.GetFlashTimer(), held);
  // Another icon selected: this one no longer flashes.
  icon.OnGainKeyboardFocus();
  grid.SelectGroup(-1, 1);
  step(60);
  const float off = icon.GetFlashTimer();
  step(60);
  EXPECT_EQ(icon.GetFlashTimer(), off);
}

}  // namespace

namespace {

// The achievement handler of one test, made afresh and taken down after.
class AchievementsOfOneTest {
 public:
  AchievementsOfOneTest() {
    Dispose(cZaruvidAchievementHandler::Get());
    handler = cZaruvidAchievementHandler::Get();
    handler->Enable(true);
  }
  ~AchievementsOfOneTest() {
    handler->Reset();
    Dispose(handler);
    handler = nullptr;
    for (int i = 0; i < 10; ++i) PlatformLib::gProcessManager.Update();
  }
  static void Dispose(PlatformLib::PPtr<cZaruvidAchievementHandler> old) {
    old->Shutdown_AtExit();
    old->Unregister();
  }
  PlatformLib::PPtr<cZaruvidAchievementHandler> handler;
};

TEST_F(CollectionGridTest, TrophiesStandForTheTablesUnlockedAchievements) {
  AchievementsOfOneTest achievements;
  tables(3);
  // 100 has two achievements, 101 one, 102 four (none shown).
  const std::vector<std::vector<std::int32_t>> ids = {{7, 8}, {9}, {1, 2, 3, 4}};
  for (std::size_t t = 0; t < ids.size(); ++t) {
    cTableInfoBase& record = *gTableInfoHolder.GetTableInfo(static_cast<std::int32_t>(t));
    record.hasTableInfo = true;
    for (std::size_t i = 0; i < ids[t].size(); ++i) record.tableInfo.systemAchievements[i] = ids[t][i];
  }
  for (const std::int32_t id : {8, 1, 2, 3, 4}) achievements.handler->SetUnlocked(id);
  Grid& grid = make(false);
  const auto shown = [&](int icon) {
    std::vector<bool> out;
    for (const char* name : {"Trophy01", "Trophy02", "Trophy03"}) {
      const cGUIJYMovieNodeOwner& node = grid.GetIcon(icon)->GetNode(name);
      out.push_back(node.GetNode() != nullptr && node.GetNode()->IsVisible());
    }
    return out;
  };
  // Two achievements on three trophies: the first and the third.
  EXPECT_EQ(shown(0), (std::vector<bool>{false, false, true}));
  EXPECT_EQ(shown(1), (std::vector<bool>{false, false, false}));
  EXPECT_EQ(shown(2), (std::vector<bool>{false, false, false}));
  // An unlock shows at the next update.
  achievements.handler->SetUnlocked(7);
  achievements.handler->SetUnlocked(9);
  step();
  EXPECT_EQ(shown(0), (std::vector<bool>{true, false, true}));
  EXPECT_EQ(shown(1), (std::vector<bool>{false, true, false}));
}

}  // namespace
