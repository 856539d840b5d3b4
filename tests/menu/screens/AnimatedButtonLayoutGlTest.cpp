// The animated button row on the pause screen's shortcut row: buttons shown
// with the layout are placed at once, a shown button shown again changes
// nothing, a hide joins one under way, a show and a hide before their phase
// cancel, and the others slide into a hidden button's room over 1/6 s once
// its own deactivation has ended.
#include "menu/screens/AnimatedButtonLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gui/layout/GUILayout.h"
#include "gui/movie/GUIJYModelNode.h"
#include "menu/widgets/ButtonSet.h"
#include "tests/menu/widgets/WidgetPage.h"

namespace {

using Row = cAnimatedButtonLayout;

class AnimatedButtonLayoutTest : public WidgetTest::PageFixture {
 protected:
  void SetUp() override {
    PageFixture::SetUp();
    if (HasFatalFailure()) return;
    load("pause_screen.cfg");
    static const char* const kPaths[] = {"Root.Shortcuts.Options", "Root.Shortcuts.Trophy",
                                         "Root.Shortcuts.Leaderboards", "Root.Shortcuts.Help"};
    for (int i = 0; i < 4; ++i)
      buttons.push_back(new cButtonSetButton(&group, movie, kPaths[i], i + 1, 0.0f));
    GUI::cGUILayoutLinear* container = GUI::cGUILayoutLinear::MakeRow(GUI::cGUILayoutLinear::kAlignCentre, 0);
    row = new Row(&group, movie, "Root.Shortcuts.Area", 20, container);
    for (cButtonSetButton* button : buttons) row->AddComponent(button);
    // The last button waits to be shown.
    buttons[3]->ClearFlags(GUI::cGUIComponent::kFlagAutoActivate);
    start();
    step(40);
  }
  float x(int i) const {
    auto* node = cGUIJYModelNode::AsModelNode(buttons[static_cast<std::size_t>(i)]->GetOwner().GetNode());
    return node != nullptr ? node->GetOffsetMatrix().m[12] : NAN;
  }
  std::uint8_t state(int i) const { return row->FindEntry(i + 1)->state; }

  std::vector<cButtonSetButton*> buttons;
  Row* row = nullptr;
};

TEST_F(AnimatedButtonLayoutTest, ButtonsShownWithTheRowArePlacedAtOnceAndShowingThemAgainChangesNothing) {
  EXPECT_EQ(row->GetPhase(), Row::kIdle);
  EXPECT_EQ(state(0), Row::kShown);
  EXPECT_EQ(state(3), Row::kHidden);
  // Three buttons side by side, left to right.
  EXPECT_LT(x(0), x(1));
  EXPECT_LT(x(1), x(2));
  const float before[3] = {x(0), x(1), x(2)};
  row->ActivateComponent(2);
  row->ActivateComponent(99);
  EXPECT_EQ(row->GetPhase(), Row::kIdle);
  step(20);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(x(i), before[i]);
  // Hiding a hidden one changes nothing either.
  row->DeactivateComponent(4);
  EXPECT_EQ(row->GetPhase(), Row::kIdle);
}

TEST_F(AnimatedButtonLayoutTest, TheOthersSlideIntoAHiddenButtonsRoomAfterItsDeactivation) {
  const float middle = x(1);
  // The middle of the three shown, from the first one's left edge to the
  // third one's right (the row's buttons are not all one width).
  const float centre = (x(0) - buttons[0]->GetWidth() / 2.0f + x(2) + buttons[2]->GetWidth() / 2.0f) / 2.0f;
  row->DeactivateComponent(2);
  EXPECT_EQ(row->GetPhase(), Row::kHiding);
  EXPECT_EQ(state(1), Row::kEntryHiding);
  // Nobody moves while the hidden one plays out.
  int frames = 0;
  while (row->GetPhase() == Row::kHiding && frames < 120) {
    EXPECT_EQ(x(1), middle);
    step();
    ++frames;
  }
  ASSERT_EQ(row->GetPhase(), Row::kMovingAfterHide);
  EXPECT_EQ(state(1), Row::kHidden);
  EXPECT_EQ(state(0), Row::kEntryMoving);
  // 1/6 s later (ten frames) the rest stand in their new places.
  const float from = x(0);
  step(5);
  EXPECT_NE(x(0), from);
  EXPECT_NEAR(row->GetProgress(), 6.0f * 5.0f / 60.0f, 1e-4f);
  step(5);
  EXPECT_EQ(row->GetPhase(), Row::kIdle);
  EXPECT_EQ(state(0), Row::kShown);
  EXPECT_EQ(state(2), Row::kShown);
  // Two buttons now, side by side, centred where three were.
  EXPECT_NEAR(x(2) - x(0), (buttons[0]->GetWidth() + buttons[2]->GetWidth()) / 2.0f, 0.02f);
  EXPECT_NEAR((x(0) - buttons[0]->GetWidth() / 2.0f + x(2) + buttons[2]->GetWidth() / 2.0f) / 2.0f, centre,
              0.02f);
}

TEST_F(AnimatedButtonLayoutTest, AHideDuringAHideJoinsItAndAShowAndAHideBeforeTheirPhaseCancel) {
  row->DeactivateComponent(1);
  ASSERT_EQ(row->GetPhase(), Row::kHiding);
  row->DeactivateComponent(3);
  // Joined at once: deactivated now, not pending.
  EXPECT_EQ(state(2), Row::kEntryHiding);
  EXPECT_FALSE(buttons[2]->HasFlags(GUI::cGUIComponent::kFlagActive));
  EXPECT_EQ(row->FindEntry(3)->hidePending, 0);
  // A show and a hide of the fourth while the phase runs: nothing is left.
  row->ActivateComponent(4);
  EXPECT_EQ(row->FindEntry(4)->showPending, 1);
  row->DeactivateComponent(4);
  EXPECT_EQ(row->FindEntry(4)->showPending, 0);
  for (int i = 0; i < 200 && row->GetPhase() != Row::kIdle; ++i) step();
  EXPECT_EQ(row->GetPhase(), Row::kIdle);
  EXPECT_EQ(state(3), Row::kHidden);
  EXPECT_FALSE(buttons[3]->HasFlags(GUI::cGUIComponent::kFlagActive));
  EXPECT_EQ(state(0), Row::kHidden);
  EXPECT_EQ(state(1), Row::kShown);
  // Shown again later: it comes into its place, the other slides.
  row->ActivateComponent(4);
  EXPECT_EQ(row->GetPhase(), Row::kMoving);
  EXPECT_EQ(state(3), Row::kShown);
  EXPECT_EQ(state(1), Row::kEntryMoving);
  step(10);
  EXPECT_EQ(row->GetPhase(), Row::kIdle);
  EXPECT_LT(x(1), x(3));
}

}  // namespace
