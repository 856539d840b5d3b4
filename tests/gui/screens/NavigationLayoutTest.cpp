// The focus graph: the first press only shows the focus, moves along links
// past nodes that cannot take it, step sounds, and the focus handed on when
// its node stops being navigable.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "gui/GUI.h"
#include "gui/input/GUIButtonEvent.h"
#include "gui/screens/GUINavigationLayout.h"
#include "tests/gui/GUITestParams.h"

namespace {

using Journal = std::vector<std::string>;

// Test double for a navigation node: navigability, focus and the button it takes are public fields
// that tests set directly, and each focus change is appended to the journal as the name plus "+"
// or "-" when a journal was given; default-constructed nodes, as in the chain test, journal
// nothing.
class Node : public GUI::cGUINavigationNode {
 public:
  Node() = default;
  Node(const char* name, Journal* journal) : name_(name), journal_(journal) {}
  bool IsNavigationActive() const override { return navigable; }
  bool IsFocused() const override { return focused; }
  // Answers true only for the button stored in takes, so a test can make the focused node consume
  // a direction before the layout acts on it.
  bool OnButtonEvent(GUI::sButtonEventData& event) override { return takes == event.button; }
  void OnFocused() override {
    focused = true;
    if (journal_ != nullptr) journal_->push_back(name_ + "+");
  }
  void OnFocusLost() override {
    focused = false;
    if (journal_ != nullptr) journal_->push_back(name_ + "-");
  }
  bool navigable = true;
  bool focused = false;
  std::int32_t takes = -1;

 private:
  std::string name_;
  Journal* journal_ = nullptr;
};

// Builds a button event of the given kind: a fresh press unless a test asks for kHeld or
// kRepeated.
GUI::sButtonEventData press(std::int32_t button, std::int16_t kind = GUI::sButtonEventData::kPressed) {
  GUI::sButtonEventData event;
  event.button = button;
  event.kind = kind;
  return event;
}

class NavigationLayoutTest : public ::testing::Test {
 protected:
  // Each test starts on a freshly initialized global GUI with its own TestParams, whose sounds
  // list records the step sounds and whose television flag a test may set before activation.
  void SetUp() override {
    params = new GUITest::TestParams;
    GUI::gGUI.Initialize(params);
  }
  void TearDown() override { GUI::gGUI.Destroy(); }

  // up above middle above down, middle the first node; middle focused.
  void column(GUI::cGUINavigationLayout& layout) {
    layout.SetVLink(&up, &middle);
    layout.SetVLink(&middle, &down);
    // Only middle becomes mFirst, the node activation focuses; up and down are reached through the
    // links alone.
    layout.mFirst = &middle;
  }

  GUITest::TestParams* params = nullptr;
  Journal journal;
  Node up{"up", &journal};
  Node middle{"middle", &journal};
  Node down{"down", &journal};
};

TEST_F(NavigationLayoutTest, OnAPhoneTheFirstPressShowsTheFocusAndTheSecondMovesIt) {
  GUI::cGUINavigationLayout layout;
  column(layout);
  // Activation focuses middle without calling its OnFocused, so the journal stays empty until the
  // focus is shown.
  layout.OnActivate();
  EXPECT_EQ(layout.GetFocused(), &middle);
  EXPECT_FALSE(layout.IsFocusVisible());
  EXPECT_TRUE(journal.empty());

  // Button 12 never shows the focus.
  auto silent = press(GUI::eButton::hiddenFocus);
  EXPECT_FALSE(layout.OnButtonEvent(silent));
  EXPECT_FALSE(layout.IsFocusVisible());

  // The first direction press is taken but only reveals the focus: middle receives OnFocused, the
  // focus stays put and no sound plays.
  auto first = press(GUI::eButton::down);
  EXPECT_TRUE(layout.OnButtonEvent(first));
  EXPECT_TRUE(layout.IsFocusVisible());
  EXPECT_EQ(layout.GetFocused(), &middle);
  EXPECT_EQ(journal, (Journal{"middle+"}));
  EXPECT_TRUE(params->sounds.empty());
  // The second press follows middle's down link: middle loses focus before down gains it, and one
  // sound, -1, is recorded for down, whose mStepSound the test leaves unset.
  auto second = press(GUI::eButton::down);
  EXPECT_TRUE(layout.OnButtonEvent(second));
  EXPECT_EQ(layout.GetFocused(), &down);
  EXPECT_EQ(journal, (Journal{"middle+", "middle-", "down+"}));
  EXPECT_EQ(params->sounds, (std::vector<std::int32_t>{-1}));
}

TEST_F(NavigationLayoutTest, OnATelevisionTheFocusShowsAtActivation) {
  // television must be set before OnActivate, which then shows the focus at once; the journal
  // expects middle's OnFocused twice.
  params->television = true;
  GUI::cGUINavigationLayout layout;
  column(layout);
  layout.OnActivate();
  EXPECT_TRUE(layout.IsFocusVisible());
  EXPECT_EQ(journal, (Journal{"middle+", "middle+"}));
}

TEST_F(NavigationLayoutTest, HeldEventsNeverMoveRepeatsDoAndTheFocusedNodeMayTakeTheButton) {
  GUI::cGUINavigationLayout layout;
  column(layout);
  layout.OnActivate();
  layout.Enable();
  // A held button is refused and leaves the focus in place, while a repeated one moves it just as
  // a press does.
  auto held = press(GUI::eButton::down, GUI::sButtonEventData::kHeld);
  EXPECT_FALSE(layout.OnButtonEvent(held));
  EXPECT_EQ(layout.GetFocused(), &middle);
  auto repeated = press(GUI::eButton::down, GUI::sButtonEventData::kRepeated);
  EXPECT_TRUE(layout.OnButtonEvent(repeated));
  EXPECT_EQ(layout.GetFocused(), &down);
  // Once down takes up, the focused node consumes the press first, so the layout reports it taken
  // but does not follow the up link back to middle.
  down.takes = GUI::eButton::up;
  auto upPress = press(GUI::eButton::up);
  EXPECT_TRUE(layout.OnButtonEvent(upPress));
  EXPECT_EQ(layout.GetFocused(), &down);
  auto confirm = press(GUI::eButton::confirm);
  // Confirm is not a direction and down does not take it, so the layout reports it not taken.
  EXPECT_FALSE(layout.OnButtonEvent(confirm));
}

TEST_F(NavigationLayoutTest, AMoveSkipsUpToEightNodesThatCannotTakeTheFocus) {
  // Chain of eleven nodes linked left to right: blocking nodes 1 to 8 leaves chain[9] eight skips
  // away, so the move lands there; blocking 1 to 9 would need nine skips, so the move fails and
  // the focus stays on chain[0].
  for (const int blocked : {8, 9}) {
    GUI::cGUINavigationLayout layout;
    std::array<Node, 11> chain;
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) layout.SetHLink(&chain[i], &chain[i + 1]);
    for (int i = 1; i <= blocked; ++i) chain[static_cast<std::size_t>(i)].navigable = false;
    layout.mFirst = &chain[0];
    layout.OnActivate();
    layout.Enable();
    // DoNavigation is called directly with the link getter and a direction vector, bypassing
    // button events.
    const bool moved = layout.DoNavigation(&GUI::cGUINavigationNode::GetRight, Jy::Point2_float(1.0f, 0.0f));
    EXPECT_EQ(moved, blocked == 8) << blocked;
    EXPECT_EQ(layout.GetFocused(), blocked == 8 ? &chain[9] : &chain[0]) << blocked;
  }
}

TEST_F(NavigationLayoutTest, ALinkBackToTheFocusedNodeIsTakenWithoutSoundOrChange) {
  GUI::cGUINavigationLayout layout;
  Node a("a", &journal);
  Node b("b", &journal);
  layout.SetHLink(&a, &b);
  // Because b cannot take the focus, the walk right from a passes b and follows b's link back to
  // a; the move counts as done, yet a is not refocused and no sound plays.
  layout.SetHLink(&b, &a);  // a ring of two
  b.navigable = false;
  layout.mFirst = &a;
  layout.OnActivate();
  layout.Enable();
  // Clears whatever activation journaled, so only the move itself is checked.
  journal.clear();
  EXPECT_TRUE(layout.DoNavigation(&GUI::cGUINavigationNode::GetRight, Jy::Point2_float(1.0f, 0.0f)));
  EXPECT_EQ(layout.GetFocused(), &a);
  EXPECT_TRUE(journal.empty());
  EXPECT_TRUE(params->sounds.empty());
  // A node of its own sound plays it.
  b.navigable = true;
  // With b navigable again, the move lands on b and records b's own mStepSound, 17, where the
  // first test recorded -1.
  b.mStepSound = 17;
  EXPECT_TRUE(layout.DoNavigation(&GUI::cGUINavigationNode::GetRight, Jy::Point2_float(1.0f, 0.0f)));
  EXPECT_EQ(params->sounds, (std::vector<std::int32_t>{17}));
}

// Six cases: once the focused centre stops being navigable, CheckFocusedObject hands the focus to
// the first navigable of down, up, right, left, then mFirst; each case blocks one more candidate,
// and the last blocks them all, leaving no focus.
TEST_F(NavigationLayoutTest, ADisabledFocusedNodeHandsTheFocusDownUpRightLeftThenFirstElseNowhere) {
  struct Case {
    const char* name;
    bool down, up, right, left, first;
    const char* expected;
  };
  const Case cases[] = {
      {"down first", true, true, true, true, true, "down"},
      {"then up", false, true, true, true, true, "up"},
      {"then right", false, false, true, true, true, "right"},
      {"then left", false, false, false, true, true, "left"},
      {"then first", false, false, false, false, true, "first"},
      {"else nowhere", false, false, false, false, false, ""},
  };
  for (const Case& c : cases) {
    Journal log;
    Node centre("centre", &log), d("down", &log), u("up", &log), r("right", &log), l("left", &log),
        first("first", &log);
    GUI::cGUINavigationLayout layout;
    layout.SetVLink(&u, &centre);
    layout.SetVLink(&centre, &d);
    layout.SetHLink(&l, &centre);
    layout.SetHLink(&centre, &r);
    d.navigable = c.down;
    u.navigable = c.up;
    r.navigable = c.right;
    l.navigable = c.left;
    first.navigable = c.first;
    layout.mFirst = &first;
    // The layout is enabled but never activated, and SetFocused puts the focus on centre directly;
    // the ASSERT confirms that centre took it before centre is blocked.
    layout.Enable();
    layout.SetFocused(&centre);
    ASSERT_EQ(layout.GetFocused(), &centre) << c.name;
    centre.navigable = false;
    // The node first has no links, so it can be reached only as mFirst.
    layout.CheckFocusedObject();
    const Node* focused = static_cast<const Node*>(layout.GetFocused());
    // An empty expected name marks the case where no node can take the focus; centre must still
    // have received OnFocusLost.
    if (c.expected[0] == 0) {
      EXPECT_EQ(focused, nullptr) << c.name;
      EXPECT_FALSE(centre.focused) << c.name;
    } else {
      ASSERT_NE(focused, nullptr) << c.name;
      EXPECT_TRUE(focused->focused) << c.name;
      // log.back() holds the last focus change, so the chosen neighbour's "+" must be the newest
      // entry.
      EXPECT_EQ(log.back(), std::string(c.expected) + "+") << c.name;
    }
  }
}

TEST_F(NavigationLayoutTest, ADelegateReplacesTheLinksAndAnEmbeddedLayoutTakesFocusOnlyWhileShown) {
  struct Chooser {
    // Returns target for any direction with positive x and nullptr otherwise, so only a move to
    // the right goes anywhere.
    GUI::cGUINavigationNode* Choose(GUI::cGUINavigationNode*, Jy::Point2_float direction) {
      return direction.x > 0.0f ? target : nullptr;
    }
    GUI::cGUINavigationNode* target = nullptr;
  } chooser;
  GUI::cGUINavigationLayout layout;
  column(layout);
  chooser.target = &up;
  // With the delegate set, right reaches up although no horizontal link exists, and down is
  // refused although middle links down, so the delegate's answer replaces the links.
  layout.SetNavigationDelegate(
      GUI::cGUINavigationLayout::NavigationDelegate::create<Chooser, &Chooser::Choose>(chooser));
  layout.OnActivate();
  layout.Enable();
  auto right = press(GUI::eButton::right);
  EXPECT_TRUE(layout.OnButtonEvent(right));
  EXPECT_EQ(layout.GetFocused(), &up);
  auto downPress = press(GUI::eButton::down);
  EXPECT_FALSE(layout.OnButtonEvent(downPress));

  // An embedded layout is navigable only while its nested layout is enabled; focusing it focuses
  // the nested mFirst, losing focus unfocuses that node, and OnDeactivate clears both its focus
  // and its navigability.
  GUI::cGUIEmbeddedNavigationLayout nested;
  Node inner("inner", &journal);
  nested.GetNestedLayout().mFirst = &inner;
  EXPECT_FALSE(nested.IsNavigationActive());
  nested.GetNestedLayout().Enable();
  EXPECT_TRUE(nested.IsNavigationActive());
  journal.clear();
  nested.OnFocused();
  EXPECT_TRUE(nested.IsFocused());
  EXPECT_TRUE(inner.focused);
  nested.OnFocusLost();
  EXPECT_FALSE(inner.focused);
  nested.OnDeactivate();
  EXPECT_FALSE(nested.IsFocused());
  EXPECT_FALSE(nested.IsNavigationActive());
}

}  // namespace
