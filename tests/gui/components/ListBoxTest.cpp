// The list box's window over its data (top row and cursor), its refresh
// rules, buttons, row events and the scroll bar that follows it.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gui/components/ListBox.h"
#include "gui/components/ScrollBar.h"
#include "gui/graphics/GameGUIJYAnim.h"
#include "gui/movie/GUIJYSurfaceNodes.h"
#include "tests/gui/components/PanelKit.h"
#include "tests/gui/movie/TouchMovieFixture.h"

namespace {

// A row that does nothing but exist: the handler refills it.
class Row : public GUI::cGUIComponent {
 public:
  // Rows only switch their active flag; they have no node, so the list's row handling runs without
  // a movie.
  Row(GUI::cGUIComponentGroup* group, std::int32_t id) : cGUIComponent(group, id) {}
  void Activate() override { SetFlags(kFlagActive); }
  void Deactivate() override { ClearFlags(kFlagActive); }
  void Deactivated() override { ClearFlags(kFlagActive); }
};

// Rows numbered by slot; what the list asks of it is recorded.
class Handler : public cGUIListBox::cHandlerInterface {
 public:
  // `size` is the data count the list reads, and `slots` the number of rows it builds. Tests
  // change `size` between updates to shrink the data.
  Handler(std::int32_t items, std::int32_t slotCount) : size(items), slots(slotCount) {}
  std::int32_t GetDataSize() const override { return size; }
  std::int32_t Initialize(GUI::cGUIComponentGroup* group, GUI::cGUITouchHandler*,
                          cGUIJYMovieNodeOwner*) override {
    // Each row takes its slot number as its id, which is the id OnComponentEvent receives from a
    // row.
    for (std::int32_t s = 0; s < slots; ++s) new Row(group, s);
    return slots;
  }
  std::int32_t OnMovieChanged(GUI::cGUIComponentGroup*, GUI::cGUITouchHandler*,
                              cGUIJYMovieNodeOwner*) override {
    return slots;
  }
  // Each refresh appends (slot, data index), and the highlighted slot's number separately. Tests
  // call clear() first to see a single refresh.
  void SetupRow(GUI::cGUIComponentGroup*, std::int32_t slot, std::int32_t index, bool highlighted) override {
    rows.emplace_back(slot, index);
    if (highlighted) highlightedRows.push_back(slot);
  }
  void SetFocused(GUI::cGUIComponentGroup*, std::int32_t slot, std::int32_t index) override {
    focused.emplace_back(slot, index);
  }
  void clear() {
    rows.clear();
    highlightedRows.clear();
    focused.clear();
  }

  std::int32_t size;
  std::int32_t slots;
  std::vector<std::pair<std::int32_t, std::int32_t>> rows;
  std::vector<std::int32_t> highlightedRows;
  std::vector<std::pair<std::int32_t, std::int32_t>> focused;
};

// Collects the event codes the group reports, in order.
struct Listener {
  void OnEvent(std::int32_t code, std::int32_t) { codes.push_back(code); }
  std::vector<std::int32_t> codes;
};

// A list of `items` with 4 visible rows (6 slots when animated), active
// and focused.
struct List {
  // No movie and an empty node name: the list runs on the handler's rows alone. It has 4 visible
  // rows, and 6 slots when animated to allow a row above and below.
  List(std::int32_t items, bool animated, bool wrap = true) {
    cGUIListBox::sDescriptor d;
    d.animated = animated;
    d.wrap = wrap;
    d.highlightOnlyFocused = false;
    handler = Jy::SharedPointer<Handler>(new Handler(items, animated ? 6 : 4));
    box = new cGUIListBox(&group, d, Jy::SharedPointer<cGUIListBox::cHandlerInterface>(handler.get()),
                          Jy::SharedPointer<cGUIJYMovie>(), Jy::PureString(""), 1);
    // The listener is attached before the group starts, so it hears every event from then on.
    group.SetEventHandler(
        GUI::cGUIComponentGroup::EventHandler::create<Listener, &Listener::OnEvent>(listener));
    group.Initialize();
    group.PostInitialize();
    group.Activate();
  }
  std::pair<std::int32_t, std::int32_t> window() const { return {box->GetTop(), box->GetCursor()}; }
  // Each press is followed by one update so the list acts on it before the window is read.
  void press(std::int32_t button, std::int16_t kind = GUI::sButtonEventData::kPressed) {
    GUI::sButtonEventData e;
    e.kind = kind;
    e.button = button;
    box->OnButtonEvent(e);
    group.Update(0.033f);
  }

  GUI::cGUIComponentGroup group;
  Listener listener;
  Jy::SharedPointer<Handler> handler;
  cGUIListBox* box = nullptr;
};

TEST(ListBox, SelectingADataIndexCentresItWhereTheDataAllow) {
  for (const bool animated : {false, true}) {
    List list(10, animated);
    EXPECT_EQ(list.box->GetVisibleRows(), 4);
    // The top can be at most 10 - 4 = 6. Index 9 gives top 6 with cursor 3. Index 5 gives top 3,
    // which puts it on cursor row 2. Out-of-range indices clamp: 42 acts as 9 and -3 as 0.
    for (const auto& [index, window] :
         {std::pair{9, std::pair{6, 3}}, std::pair{5, std::pair{3, 2}}, std::pair{0, std::pair{0, 0}},
          std::pair{42, std::pair{6, 3}}, std::pair{-3, std::pair{0, 0}}}) {
      list.box->SetSelection(index);
      EXPECT_EQ(list.window(), window) << index << " animated " << animated;
    }
  }
}

TEST(ListBox, RefreshFillsEverySlotAndHighlightsTheCursorRow) {
  List list(10, true);
  list.box->SetSelection(5);
  list.handler->clear();
  // Bumping the handler's data version makes the next update refill the rows.
  list.handler->dataVersion++;
  list.group.Update(0.033f);
  // Slot s shows top - 1 + s: one extra row above and below the window.
  EXPECT_EQ(list.handler->rows, (std::vector<std::pair<std::int32_t, std::int32_t>>{
                                    {0, 2}, {1, 3}, {2, 4}, {3, 5}, {4, 6}, {5, 7}}));
  // Selection 5 gives top 3 and cursor 2. With the extra row above, the cursor lands in slot 3.
  EXPECT_EQ(list.handler->highlightedRows, std::vector<std::int32_t>{3});
}

TEST(ListBox, DataThatShrinkOrAResetGoBackToTheFirstItem) {
  struct Case {
    const char* name;
    std::int32_t newSize;
    bool reset;
  };
  for (const Case c : {Case{"shrunk", 5, false}, Case{"reset", 10, true}}) {
    List list(10, true);
    // Index 9 puts the window on the last page, (6, 3).
    list.box->SetSelection(9);
    ASSERT_EQ(list.window(), (std::pair{6, 3}));
    list.handler->size = c.newSize;
    if (c.reset) list.handler->resetVersion++;
    list.handler->dataVersion++;
    // Either shrinking from 10 to 5 items or a new reset version sends the window back to the top,
    // and the selector stops any scroll in progress.
    list.group.Update(0.033f);
    EXPECT_EQ(list.window(), (std::pair{0, 0})) << c.name;
    EXPECT_FALSE(list.box->GetSelector().IsProcessing()) << c.name;
  }
}

TEST(ListBox, AnEmptyListHasNoCursorRow) {
  List list(0, true);
  // With no data, both selection calls leave the window at (0, 0).
  list.box->SetSelection(3);
  list.box->SetSelection(2, 1);
  EXPECT_EQ(list.window(), (std::pair{0, 0}));
  list.handler->clear();
  list.handler->dataVersion++;
  list.group.Update(0.033f);
  // All six slots are still set up on a refresh, but none is highlighted or focused.
  EXPECT_EQ(list.handler->rows.size(), 6u);
  EXPECT_TRUE(list.handler->highlightedRows.empty());
  EXPECT_TRUE(list.handler->focused.empty());
  list.press(GUI::eButton::down);
  EXPECT_EQ(list.window(), (std::pair{0, 0}));
  EXPECT_FALSE(list.box->ScrollBar_IsEnabled());
  // Nothing to scroll: the bar is off and its range is 0.
  EXPECT_EQ(list.box->ScrollBar_GetScrollRangeSize(), 0.0f);
}

TEST(ListBox, NextOnTheLastItemWrapsOnlyOnASinglePressWithWrap) {
  struct Case {
    bool wrap;
    std::int16_t kind;
    std::pair<std::int32_t, std::int32_t> window;
  };
  // From the last item, a single press with wrap goes to (0, 0). Without wrap, or on a repeat, the
  // window stays at (6, 3).
  for (const Case& c : {Case{false, GUI::sButtonEventData::kPressed, {6, 3}},
                        Case{true, GUI::sButtonEventData::kPressed, {0, 0}},
                        Case{true, GUI::sButtonEventData::kRepeated, {6, 3}}}) {
    List list(10, false, c.wrap);
    list.box->SetSelection(9);
    list.press(GUI::eButton::down, c.kind);
    EXPECT_EQ(list.window(), c.window) << c.wrap << " " << c.kind;
  }
  // And the other way round.
  List list(10, false, true);
  // Up from the first item wraps to the last, (6, 3). The next up only moves the cursor, to (6,
  // 2).
  list.press(GUI::eButton::up);
  EXPECT_EQ(list.window(), (std::pair{6, 3}));
  list.press(GUI::eButton::up);
  EXPECT_EQ(list.window(), (std::pair{6, 2}));
}

TEST(ListBox, StepsMoveTheCursorThenTheWindow) {
  List list(10, false);
  std::vector<std::pair<std::int32_t, std::int32_t>> seen;
  for (int i = 0; i < 5; ++i) {
    list.press(GUI::eButton::down, GUI::sButtonEventData::kRepeated);
    seen.push_back(list.window());
  }
  // The cursor walks rows 1 to 3 first. Once it is on the last visible row, each step moves the
  // top instead.
  EXPECT_EQ(seen,
            (std::vector<std::pair<std::int32_t, std::int32_t>>{{0, 1}, {0, 2}, {0, 3}, {1, 3}, {2, 3}}));
  // The confirm button activates the list; a held button does nothing.
  list.listener.codes.clear();
  list.press(GUI::eButton::confirm);
  list.press(GUI::eButton::down, GUI::sButtonEventData::kHeld);
  // Only the confirm press produced an event, and the held down press left the window where it
  // was.
  EXPECT_EQ(list.listener.codes, std::vector<std::int32_t>{GUI::kEventActivated});
  EXPECT_EQ(list.window(), (std::pair{2, 3}));
}

TEST(ListBox, ARowReportMovesTheCursorFirstAndActivatesSecond) {
  List list(10, false);
  list.box->SetSelection(0);
  list.listener.codes.clear();
  // Row 2 (slot 2) reports an activation while the cursor is on row 0.
  list.box->OnComponentEvent(GUI::kEventActivated, 2);
  EXPECT_EQ(list.window(), (std::pair{0, 2}));
  EXPECT_EQ(list.listener.codes, std::vector<std::int32_t>{GUI::kEventSelectionChanged});
  list.box->OnComponentEvent(GUI::kEventActivated, 2);
  EXPECT_EQ(list.listener.codes,
            (std::vector<std::int32_t>{GUI::kEventSelectionChanged, GUI::kEventActivated}));
  // Chosen directly: moved and activated at once.
  list.listener.codes.clear();
  list.box->OnComponentEvent(GUI::kEventRowChosen, 3);
  EXPECT_EQ(list.window(), (std::pair{0, 3}));
  EXPECT_EQ(list.listener.codes,
            (std::vector<std::int32_t>{GUI::kEventSelectionChanged, GUI::kEventActivated}));
  // Rows outside the data say nothing.
  list.handler->size = 2;
  list.listener.codes.clear();
  // With 2 items, slot 3 shows index 3, beyond the data, so its report is dropped.
  list.box->OnComponentEvent(GUI::kEventActivated, 3);
  EXPECT_TRUE(list.listener.codes.empty());
}

TEST(ListBox, TheScrollBarTargetMapsTheWindowOntoZeroToOne) {
  List list(10, true);
  EXPECT_TRUE(list.box->ScrollBar_IsEnabled());
  // The range is items over visible rows: 10 / 4 = 2.5.
  EXPECT_FLOAT_EQ(list.box->ScrollBar_GetScrollRangeSize(), 2.5f);
  list.box->ScrollBar_SetScrollPos(0.5f);
  // Position 0.5 of the largest top 6 gives top 3. Position 2.0 is clamped to top 6.
  EXPECT_EQ(list.box->GetTop(), 3);
  EXPECT_FLOAT_EQ(list.box->ScrollBar_GetScrollPos(), 0.5f);
  list.box->ScrollBar_SetScrollPos(2.0f);
  EXPECT_EQ(list.box->GetTop(), 6);
  list.handler->size = 3;
  // Three items fit in four rows, so there is nothing to scroll and the bar is off.
  EXPECT_FALSE(list.box->ScrollBar_IsEnabled());
  EXPECT_FLOAT_EQ(list.box->ScrollBar_GetScrollPos(), 0.5f);
}

// ---------------------------------------------------------------- scroll bar on the kit

const char* kBar = R"(
Root = {
  Class = cGUIJYModelNode
  File = gui_panel.jym
  Camera = { Class = cGUIDummyLinkNode  DummyName = Cam_GUI }
  Bar = { Class = cGUIJYRectangleAreaNode  Rectangle = Area }
  Thumb = { Class = cGUIJYModelNode  File = gui_button.jym  PosDummy = Dummy01 }
}
)";

// The same bar with its show-and-hide clips ("in" 0, "out" 1) and the
// thumb's position animation.
const char* kAnimatedBar = R"(
Root = {
  Class = cGUIJYModelNode
  File = gui_panel.jym
  Camera = { Class = cGUIDummyLinkNode  DummyName = Cam_GUI }
  Bar = { Class = cGUIJYRectangleAreaNode  Rectangle = Area }
  Thumb = { Class = cGUIJYModelNode  File = gui_button.jym  PosDummy = Dummy01 }
  Anim = { Class = cGUIJYAnimNode  File = gui_button.jya }
  PosAnim = { Class = cGUIJYAnimNode  File = gui_button.jya }
}
)";

// A list whose own node ("Root.Camera") is no area a finger can touch;
// the panel's "Area" (6 units high, 4 rows of 1.5) is the scroll area a
// screen may give it.
class ListBoxScrollAreaTest : public MovieTest::TouchMovieFixture {
 protected:
  std::string kit() const override { return ComponentTest::kPanel; }
  // The group goes first, then the scroll area's hold on its node, both before the base fixture's
  // teardown.
  void TearDown() override {
    group.reset();
    scrollArea.Invalidate();
    TouchMovieFixture::TearDown();
  }
  // The list's own node is the camera link. With a scroll area, the selector's touch uses the
  // panel's Area, vertical moves only, with its own animation settings. The selector is set before
  // the group starts.
  cGUIListBox* make(bool withScrollArea) {
    cGUIListBox::sDescriptor d;
    d.animated = true;
    d.noCursor = true;
    handler = Jy::SharedPointer<Handler>(new Handler(20, 6));
    auto* box = new cGUIListBox(group.get(), d, Jy::SharedPointer<cGUIListBox::cHandlerInterface>(handler.get()),
                                movie, Jy::PureString("Root.Camera"), 1);
    if (withScrollArea) {
      scrollArea.Set(movie, "Root.Area");
      cAbstractSelector::sDescriptor selector;
      selector.animated.stepFactor = 0.3f;
      selector.animated.damping = 4.5f;
      selector.animated.stopSpeed = 0.2f;
      selector.touch.area = &scrollArea;
      selector.touch.filter = cGUITouchAreaBase::kFilterVertical;
      selector.vertical = true;
      box->InitSelector(selector);
    }
    group->Initialize();
    group->PostInitialize();
    group->Activate();
    box->AddTo(&layer->dispatcher);
    return box;
  }
  void update() { group->Update(0.033f); }
  // A finger pushing the panel's middle up by two rows and letting go
  // slowly, then frames until the list rests.
  void dragUpTwoRows() {
    // A row is 1.5 units, so 1.5 / 8 of the display; two rows are 0.375. The ten still frames
    // drain the finger's speed before it lifts, and 120 updates give about four seconds to rest.
    const float row = 1.5f / 8.0f;
    down(0.5f, 0.6f);
    update();
    for (int i = 1; i <= 20; ++i) {
      move(0.5f, 0.6f - 2.0f * row * static_cast<float>(i) / 20.0f);
      update();
    }
    for (int i = 0; i < 10; ++i) {
      frame();
      update();
    }
    up();
    for (int i = 0; i < 120; ++i) update();
  }

  std::unique_ptr<GUI::cGUIComponentGroup> group = std::make_unique<GUI::cGUIComponentGroup>();
  Jy::SharedPointer<Handler> handler;
  cGUIJYMovieNodeOwner scrollArea;
};

TEST_F(ListBoxScrollAreaTest, AFingerDragsTheRowsOnlyOverTheScrollAreaGiven) {
  cGUIListBox* box = make(true);
  EXPECT_EQ(box->GetSelector().GetAnimated().GetDescriptor().stepFactor, 0.3f);
  // Four rows: the area's height over the visible rows.
  EXPECT_FLOAT_EQ(box->GetSelector().GetTouchScroller().GetDescriptor().itemHeight, 1.5f);
  dragUpTwoRows();
  EXPECT_EQ(box->GetSelector().GetState(), cAbstractSelector::kIdle);
  // Two rows of drag moved the top from 0 to 2.
  EXPECT_EQ(box->GetTop(), 2);
}

TEST_F(ListBoxScrollAreaTest, WithoutOneTheListKeepsItsOwnArea) {
  cGUIListBox* box = make(false);
  dragUpTwoRows();
  // The camera node offers no touch area, so the same drag leaves the top at 0.
  EXPECT_EQ(box->GetTop(), 0);
}

class Scrollable : public cGUIScrollBar::cScrollableInterface {
 public:
  // Records each value the bar sets, so a drag can be read back.
  void SetScrollPos(float p) override { set.push_back(p); }
  float GetScrollPos() const override { return position; }
  // A fixed range of 2.0, independent of `position`, which the tests set directly.
  float GetScrollRangeSize() const override { return 2.0f; }
  bool IsEnabled() const override { return enabled; }
  void OnNext() override {}
  void OnPrev() override {}
  float position = 0.0f;
  bool enabled = true;
  std::vector<float> set;
};

class ScrollBarTest : public MovieTest::TouchMovieFixture {
 protected:
  std::string kit() const override { return kBar; }
  void TearDown() override {
    group.reset();
    TouchMovieFixture::TearDown();
  }
  cGUIScrollBar* make(Scrollable& target) {
    auto* bar = new cGUIScrollBar(group.get(), movie, Jy::PureString("Root"), 3);
    bar->SetTarget(&target);
    group->Initialize();
    group->PostInitialize();
    group->Activate();
    return bar;
  }
  void update() { group->Update(0.033f); }

  std::unique_ptr<GUI::cGUIComponentGroup> group = std::make_unique<GUI::cGUIComponentGroup>();
};

TEST_F(ScrollBarTest, FollowsItsTargetAndDisablesWithinOneUpdate) {
  Scrollable target;
  cGUIScrollBar* bar = make(target);
  EXPECT_TRUE(bar->IsEnabled());
  EXPECT_TRUE(MovieTest::must(bar->GetThumb().GetNode()).IsVisible());
  // The thumb runs from the bar's top end (0) to its bottom end (1).
  const float half = GuiPack::kPanelSize / 2.0f;
  // The thumb's y is half × (1 - 2p): 0 at the top end, 1 at the bottom, 0.25 at a quarter of the
  // way down.
  for (const auto& [p, y] : {std::pair{0.0f, half}, std::pair{1.0f, -half}, std::pair{0.25f, half / 2.0f}}) {
    target.position = p;
    update();
    const Jy::Fp::Model* model = bar->GetThumb().AsModel();
    ASSERT_NE(model, nullptr);
    EXPECT_NEAR(worldPosition(MovieTest::must(model->root)).y, y, 1e-4f) << p;
  }
  target.enabled = false;
  // A single update after disabling hides the thumb; a single update after enabling shows it
  // again.
  update();
  EXPECT_FALSE(bar->IsEnabled());
  EXPECT_FALSE(MovieTest::must(bar->GetThumb().GetNode()).IsVisible());
  target.enabled = true;
  update();
  EXPECT_TRUE(MovieTest::must(bar->GetThumb().GetNode()).IsVisible());
  // With no target the bar reports itself disabled at once, without an update.
  bar->SetTarget(nullptr);
  EXPECT_FALSE(bar->IsEnabled());
}

TEST_F(ScrollBarTest, DraggingTheBarSetsTheTarget) {
  Scrollable target;
  cGUIScrollBar* bar = make(target);
  bar->AddTo(&layer->dispatcher);
  // A finger on the bar a quarter of the way down from its top end.
  const float y = 0.5f - 1.5f / 8.0f;
  down(0.5f, y);
  update();
  // A tiny move after the landing starts the drag and sets the target's position.
  move(0.5f, y + 0.001f);
  update();
  EXPECT_TRUE(bar->IsDragging());
  ASSERT_FALSE(target.set.empty());
  EXPECT_NEAR(target.set.back(), 0.25f, 0.02f);
  up();
  update();
  EXPECT_FALSE(bar->IsDragging());
}

}  // namespace

namespace {

class AnimatedBarTest : public MovieTest::TouchMovieFixture {
 protected:
  std::string kit() const override { return kAnimatedBar; }
  void TearDown() override {
    group.reset();
    TouchMovieFixture::TearDown();
  }
  std::unique_ptr<GUI::cGUIComponentGroup> group = std::make_unique<GUI::cGUIComponentGroup>();
};

TEST_F(AnimatedBarTest, MovesItsThumbThroughItsAnimationAndPlaysItsClipsOnAndOff) {
  auto* bar = new cGUIAnimatedScrollBar(group.get(), movie, Jy::PureString("Root"), 3);
  Scrollable target;
  target.position = 0.5f;
  bar->SetTarget(&target);
  bar->SetPlayAnimOnDeactivate(true);
  group->Initialize();
  group->PostInitialize();
  group->Activate();
  cGUIJYMovieNodeOwner posAnim;
  posAnim.Set(movie, Jy::PureString("Root.PosAnim"));
  cGUIJYMovieNodeOwner anim;
  anim.Set(movie, Jy::PureString("Root.Anim"));
  group->Update(0.033f);
  // Half way along the animation's 50 frames at 30 a second.
  EXPECT_NEAR(MovieTest::must(posAnim.AsAnim()).GetTime(), 0.5f * 50.0f / 30.0f, 1e-3f);
  // While enabled, the "in" clip (0) is current.
  EXPECT_EQ(MovieTest::must(anim.AsAnim()).GetCurrentClip(), 0);

  // Nothing to scroll: the "out" clip plays within the update.
  target.enabled = false;
  group->Update(0.033f);
  EXPECT_FALSE(bar->IsEnabled());
  EXPECT_EQ(MovieTest::must(anim.AsAnim()).GetCurrentClip(), 1);
  EXPECT_TRUE(MovieTest::must(anim.AsAnim()).IsPlaying());
  // Deactivated, it keeps processing until its clip has played.
  bar->Deactivate();
  // With play-on-deactivate set, the bar keeps processing through its "out" clip, even across an
  // update.
  EXPECT_TRUE(bar->HasFlags(GUI::cGUIComponent::kFlagProcessing));
  bar->Update(0.033f);
  EXPECT_TRUE(bar->HasFlags(GUI::cGUIComponent::kFlagProcessing));
  // The clip is 10 frames long.
  for (int i = 0; i < 20; ++i) movie->Process(0.033f);
  EXPECT_FALSE(MovieTest::must(anim.AsAnim()).IsPlaying());
  // Once the clip has stopped, one update ends the processing.
  bar->Update(0.033f);
  EXPECT_FALSE(bar->HasFlags(GUI::cGUIComponent::kFlagProcessing));
  // The owners let go of their nodes here, before the fixture tears the movie down.
  posAnim.Invalidate();
  anim.Invalidate();
}

}  // namespace
