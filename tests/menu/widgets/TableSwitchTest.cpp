// The table carousel on the leaderboard screen's movie over a table list
// made here: the options it builds (fillers, extra entries, listed
// tables), the wanted table, the buttons of each direction, the portrait
// filter, a tap that slides past the tables between, a list rebuilt, and
// the focus without the navigation flag.
#include "menu/widgets/TableSwitch.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "content/TableInfoHolder.h"
#include "gui/input/GUIButtonEvent.h"
#include "gui/input/GUITouchEvent.h"
#include "jy/scene/GuideShapes.h"
#include "menu/GUISFX.h"
#include "tests/menu/MenuSounds.h"
#include "tests/menu/widgets/WidgetPage.h"

namespace {

using Switch = cTableSwitchComponent;

class TableSwitchTest : public WidgetTest::PageFixture {
 protected:
  void TearDown() override {
    MenuTest::MenuSounds::Silence();
    PageFixture::TearDown();
    gTableInfoHolder.Destroy();
  }

  // Installed tables with these context ids, in list order.
  static void tables(std::initializer_list<std::int32_t> ids,
                     std::int8_t state = cTableInfoBase::kStateInstalled) {
    for (const std::int32_t id : ids) {
      Jy::SharedPointer<cTableInfoBase> table(new cTableInfoBase(id));
      table->state = state;
      gTableInfoHolder.tables.add(table);
    }
  }
  // The carousel made by class name, bound as the leaderboard screen binds
  // it and shown; `setUp` runs before its activation.
  template <class F>
  Switch& make(F setUp, const char* className = "cTableSwitchComponent") {
    load("lb_screen.cfg");
    cClassRTIBase* cls = cClassRTIRegistry::GetInstance()->GetClass(className);
    EXPECT_NE(cls, nullptr);
    auto* carousel = static_cast<Switch*>(cls->CreateObject().mObject);
    group.AddComponent(carousel);
    carousel->SetNode(movie, "Root.Leaderboards.TableSwitch");
    carousel->SetId(0);
    setUp(*carousel);
    start();
    return *carousel;
  }
  Switch& make() {
    return make([](Switch&) {});
  }
  void rest(const Switch& carousel) {
    for (int i = 0; i < 900 && carousel.GetState() != cDialSwitchBaseComponent::kIdle; ++i) step();
    ASSERT_EQ(carousel.GetState(), cDialSwitchBaseComponent::kIdle);
  }
  static bool press(Switch& carousel, std::int32_t button) {
    GUI::sButtonEventData event;
    event.button = button;
    return carousel.OnButtonEvent(event);
  }
  // The table ids of the options, fillers as -1.
  static std::vector<std::int32_t> ids(const Switch& carousel) {
    std::vector<std::int32_t> out;
    for (const Switch::sOption& option : carousel.GetOptions()) out.push_back(option.tableId);
    return out;
  }
  // A tap straight down onto the slot showing the table.
  static bool tap(Switch& carousel, std::int32_t table) {
    for (const Switch::sTableNode& slot : carousel.GetSlots()) {
      if (!slot.inUse || slot.tableId != table) continue;
      const cGUIJYRectangleAreaNode* area = slot.area.AsArea();
      if (area == nullptr || area->GetRectangle() == nullptr) return false;
      const Jy::Matrix_float& m = area->GetRectangle()->worldMatrix();
      GUI::sGestureData gesture;
      gesture.type = GUI::sGestureData::kTap;
      gesture.rayOrigin[0] = m.m[12];
      gesture.rayOrigin[1] = m.m[13];
      gesture.rayOrigin[2] = m.m[14] + 5.0f;
      gesture.rayDirection[2] = -10.0f;
      carousel.OnGesture(gesture);
      return gesture.IsTaken();
    }
    return false;
  }
};

TEST_F(TableSwitchTest, AnEmptyListHasOnlyFillersAndIgnoresEveryInput) {
  Switch& carousel = make();
  const std::int32_t fillers = carousel.GetFillerCount();
  ASSERT_GT(fillers, 0);
  EXPECT_EQ(ids(carousel), std::vector<std::int32_t>(static_cast<std::size_t>(2 * fillers), -1));
  EXPECT_EQ(carousel.GetRealOptionNum(), 0);
  EXPECT_EQ(carousel.GetSelectedTable(), -1);
  for (const std::int32_t button : {4, 5, 6, 7}) EXPECT_FALSE(press(carousel, button)) << button;
  carousel.Next();
  carousel.Prev();
  EXPECT_EQ(carousel.GetState(), cDialSwitchBaseComponent::kIdle);
  GUI::sGestureData gesture;
  gesture.type = GUI::sGestureData::kTap;
  carousel.OnGesture(gesture);
  EXPECT_FALSE(gesture.IsTaken());
  for (const Switch::sTableNode& slot : carousel.GetSlots()) EXPECT_EQ(slot.tableId, -1);
}

TEST_F(TableSwitchTest, TheOptionsAreFillersExtrasAndTheListedTablesInListOrder) {
  tables({100, 101});
  tables({102}, 2);  // announced only: not listed
  tables({103});
  // A skin is listed through its base table only.
  Jy::SharedPointer<cTableInfoBase> skin(new cTableInfoBase(104));
  skin->state = cTableInfoBase::kStateInstalled;
  skin->parent = gTableInfoHolder.tables[0].get();
  gTableInfoHolder.tables.add(skin);
  struct Owner {
    void Extra(Switch::tOptions& options) {
      Switch::sOption& option = options.add();
      option = Switch::sOption{};
      option.tableId = -2;
    }
  } owner;
  Switch& carousel = make([&](Switch& c) {
    c.mExtraOptions = Switch::tExtraOptions::create<Owner, &Owner::Extra>(owner);
    c.SetWantedTable(101);
  });
  const std::int32_t f = carousel.GetFillerCount();
  std::vector<std::int32_t> expected(static_cast<std::size_t>(f), -1);
  for (const std::int32_t id : {-2, 100, 101, 103}) expected.push_back(id);
  expected.insert(expected.end(), static_cast<std::size_t>(f), -1);
  EXPECT_EQ(ids(carousel), expected);
  EXPECT_EQ(carousel.GetRealOptionNum(), 4);
  EXPECT_EQ(carousel.GetSelectedTable(), 101);
  // Evenly spaced, one strip's height plus the gap apart.
  const Switch::tOptions& options = carousel.GetOptions();
  for (std::int32_t i = 1; i < options.count; ++i)
    EXPECT_FLOAT_EQ(options[i].position - options[i - 1].position, options[0].size) << i;
  EXPECT_FLOAT_EQ(carousel.GetPosition(), options[f + 2].position) << "the dial opens on the wanted table";
  EXPECT_EQ(recorder.count(GUI::kEventValueSet), 1u) << "the list build reports its table once";
}

TEST_F(TableSwitchTest, AWantedTableThatIsNotListedSelectsTheFirstTable) {
  tables({100, 101, 102});
  Switch& carousel = make([](Switch& c) { c.SetWantedTable(555); });
  EXPECT_EQ(carousel.GetSelectedTable(), 100);
  EXPECT_EQ(carousel.GetSelectedOption(), carousel.GetFillerCount());
}

TEST_F(TableSwitchTest, EachFilterTakesTheButtonsOfItsDirectionOnly) {
  tables({100, 101, 102});
  struct Case {
    std::int32_t filter;
    std::int32_t next;
    std::int32_t prev;
    std::vector<std::int32_t> others;
  };
  const Case cases[] = {{1, 5, 6, {4, 7, 0}}, {2, 7, 4, {5, 6, 0}}};
  Switch& carousel = make([](Switch& s) { s.SetAutoChangeFilter(false); });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    group.Deactivated();
    carousel.SetFilter(c.filter);
    group.Activate();
    rest(carousel);
    ASSERT_EQ(carousel.GetSelectedTable(), 100);
    for (const std::int32_t button : c.others) EXPECT_FALSE(press(carousel, button)) << button;
    EXPECT_TRUE(press(carousel, c.next));
    EXPECT_EQ(carousel.GetState(), cDialSwitchBaseComponent::kButtonStep);
    rest(carousel);
    // The movie's strip lies across: only there does a step reach the
    // next icon.
    if (c.filter == 1) {
      EXPECT_EQ(carousel.GetSelectedTable(), 101);
    }
    EXPECT_TRUE(press(carousel, c.prev));
    EXPECT_EQ(carousel.GetState(), cDialSwitchBaseComponent::kButtonStep);
    rest(carousel);
    EXPECT_EQ(carousel.GetSelectedTable(), 100);
    // A held button belongs to someone else.
    GUI::sButtonEventData held;
    held.button = c.next;
    held.kind = GUI::sButtonEventData::kHeld;
    EXPECT_FALSE(carousel.OnButtonEvent(held));
  }
}

TEST_F(TableSwitchTest, PortraitWithTheAutomaticFilterRunsTheOtherWay) {
  params->orientation = 1;
  // The GUI notices the turn and completes it after its change time.
  for (int i = 0; i < 120 && GUI::gGUI.GetOrientation() != 1; ++i) GUI::gGUI.Process(WidgetTest::kFrame);
  ASSERT_EQ(GUI::gGUI.GetOrientation(), 1);
  Switch& carousel = make();
  // The owner hands the movie over as it binds it (and after each turn).
  carousel.SetMovie(movie);
  EXPECT_EQ(carousel.GetFilter(), 2);
  carousel.SetAutoChangeFilter(false);
  carousel.SetFilter(1);
  carousel.SetMovie(movie);
  EXPECT_EQ(carousel.GetFilter(), 1) << "without the flag the filter stays";
}

TEST_F(TableSwitchTest, ATapTwoSlotsAwaySelectsAtOnceAndSlidesPastTheTableBetween) {
  tables({100, 101, 102, 103});
  Switch& carousel = make();
  rest(carousel);
  recorder.events.clear();
  ASSERT_TRUE(tap(carousel, 102));
  EXPECT_EQ(carousel.GetSelectedTable(), 102);
  EXPECT_EQ(recorder.count(GUI::kEventValueSet), 1u);
  EXPECT_EQ(carousel.GetState(), cDialSwitchBaseComponent::kSettling);
  rest(carousel);
  EXPECT_EQ(carousel.GetSelectedTable(), 102);
  EXPECT_EQ(recorder.count(GUI::kEventValueSet), 1u) << "101 on the way is never selected";
  EXPECT_FLOAT_EQ(carousel.GetPosition(), carousel.GetOptions()[carousel.GetSelectedOption()].position);
  // The tap took the focus.
  EXPECT_TRUE(carousel.IsFocused());
  EXPECT_EQ(recorder.count(GUI::kEventFocused), 1u);
  // A tap on the selected table changes nothing.
  recorder.events.clear();
  ASSERT_TRUE(tap(carousel, 102));
  EXPECT_EQ(carousel.GetState(), cDialSwitchBaseComponent::kIdle);
  EXPECT_TRUE(recorder.events.empty());
}

TEST_F(TableSwitchTest, RefreshListKeepsTheSelectedTableWhileItIsListed) {
  tables({100, 101, 102});
  Switch& carousel = make([](Switch& c) { c.SetWantedTable(102); });
  cTableSwitchInterface& face = carousel.GetTableSwitchInterface();
  EXPECT_EQ(face.GetSelectedTable(), 102);
  tables({105});
  recorder.events.clear();
  face.RefreshList();
  EXPECT_EQ(face.GetSelectedTable(), 102);
  EXPECT_EQ(carousel.GetRealOptionNum(), 4);
  EXPECT_EQ(recorder.count(GUI::kEventValueSet), 1u);
  // Gone from the list: the first table.
  gTableInfoHolder.tables.removeAt(2);
  face.RefreshList();
  EXPECT_EQ(face.GetSelectedTable(), 100);
  // The slots show the new list.
  bool shows105 = false;
  for (const Switch::sTableNode& slot : carousel.GetSlots()) shows105 |= slot.inUse && slot.tableId == 105;
  EXPECT_TRUE(shows105);
}

TEST_F(TableSwitchTest, WithoutTheNavigationFlagThereIsNoFocusAndNoFocusClips) {
  tables({100, 101});
  Switch& carousel = make();
  for (const bool navigation : {false, true}) {
    SCOPED_TRACE(navigation);
    group.Deactivated();
    carousel.mNavigation = navigation;
    group.Activate();
    EXPECT_EQ(carousel.IsNavigationActive(), navigation);
    EXPECT_EQ(carousel.GetFocusOnClip() >= 0, navigation);
    EXPECT_TRUE(carousel.GetTableSwitchInterface().IsActive());
  }
}

TEST_F(TableSwitchTest, TheVariantsRegisterAsCarousels) {
  for (const char* name : {"cJX2TableSwitchComponent", "cWIIUTableSwitchComponent"}) {
    cClassRTIBase* cls = cClassRTIRegistry::GetInstance()->GetClass(name);
    ASSERT_NE(cls, nullptr) << name;
    EXPECT_TRUE(cls->IsInstanceOf(&cTableSwitchComponent::s_ClassRTI)) << name;
    cObjectPtr object = cls->CreateObject();
    EXPECT_NE(object.GetInterface(&cTableSwitchInterface::s_ClassRTI).mObject, nullptr) << name;
    cls->DestroyObject(object);
  }
}

}  // namespace
