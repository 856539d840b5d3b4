/*
 * Tests the GUI input pump and the keyboard and focus dispatchers. The fixture gives a cGUIInput
 * two JournalLayers, "lower" at priority 0 and "upper" at 5, and the tests write gamepad 0's
 * global record directly before each frame() call. The pump tests check button repeat timing,
 * which layer is asked first and where the walk stops, the confirm/back swap, stick thresholds,
 * the button table and keys. The dispatcher tests drive handlers over Widget, whose log shows the
 * order of calls and whose return value decides whether a handler takes the event.
 */
#include "gui/input/GUIInput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "gui/GUI.h"
#include "gui/input/GUIKeyboardEventHandler.h"
#include "jy/input/Gamepad.h"
#include "tests/gui/GUITestSupport.h"

namespace {

using GUI::sButtonEventData;
using GUITest::JournalLayer;
using GUITest::TestParams;

// The pump over two layers of its own, the gamepad record set by hand.
class GUIInputTest : public ::testing::Test {
 protected:
  // The RTI registry is initialised before Initialize, and gamepad 0 is cleared so nothing held
  // from an earlier test carries over. The raw layer pointers stay in the fixture so tests can
  // read the journals and set flags after the list holds the layers.
  void SetUp() override {
    cClassRTIRegistry::GetInstance()->Initialize();
    Jy::gamepads[0] = Jy::Gamepad();
    input.Initialize(params);
    lower = new JournalLayer("lower", 0, nullptr);
    upper = new JournalLayer("upper", 5, nullptr);
    layers.add(Jy::SharedPointer<GUI::cGUILayer>(lower));
    layers.add(Jy::SharedPointer<GUI::cGUILayer>(upper));
  }
  // Jy::gamepads is global, so every test leaves it cleared.
  void TearDown() override { Jy::gamepads[0] = Jy::Gamepad(); }

  void frame(float dt) { input.Update(dt, 0, layers); }

  TestParams params;
  GUI::cGUIInput input;
  GUI::tGUILayerList layers;
  JournalLayer* lower = nullptr;
  JournalLayer* upper = nullptr;
};

// 1400 frames of 1 ms cover 1.4 s. The first repeat comes 0.5 s after the press, and each later
// gap is 0.6 of the one before (0.3, 0.18, 0.108) until it would drop below 0.08 (0.108 × 0.6 =
// 0.0648), where it stays at 0.08.
TEST_F(GUIInputTest, AHeldButtonRepeatsFasterDownToEightyMillisecondsAndIsHeldEveryFrame) {
  const float dt = 0.001f;
  Jy::gamepads[0].buttons = 0x10;  // down
  std::vector<float> repeats;
  float pressedAt = -1.0f;
  std::int32_t held = 0;
  // The journal is cleared each frame, so each pass sees only the events of that Update.
  for (int i = 1; i <= 1400; ++i) {
    upper->events.clear();
    frame(dt);
    const float now = input.GetClock();
    for (const sButtonEventData& e : upper->events) {
      EXPECT_EQ(e.button, GUI::eButton::down);
      if (e.kind == sButtonEventData::kPressed) pressedAt = now;
      if (e.kind == sButtonEventData::kRepeated) repeats.push_back(now);
      if (e.kind == sButtonEventData::kHeld) ++held;
    }
  }
  // The sixth repeat falls at 0.5 + 0.3 + 0.18 + 0.108 + 0.08 + 0.08 = 1.248 s, inside the 1.4 s
  // run.
  ASSERT_GE(repeats.size(), 6u);
  const float gaps[] = {0.5f, 0.3f, 0.18f, 0.108f, 0.08f, 0.08f};
  float previous = pressedAt;
  for (std::size_t k = 0; k < 6; ++k) {
    // Each gap is measured from the press or the previous repeat, with two frames of slack for
    // rounding in the clock.
    EXPECT_NEAR(repeats[k] - previous, gaps[k], 2 * dt) << "repeat " << k;
    previous = repeats[k];
  }
  // The first frame gives only the press, and each of the other 1399 frames gives one held event.
  EXPECT_EQ(held, 1399) << "every frame after the press";
  // Released: nothing at all.
  Jy::gamepads[0].buttons = 0;
  upper->events.clear();
  frame(dt);
  EXPECT_TRUE(upper->events.empty());
}

// upper (priority 5) is asked before lower and takes the event, so lower's journal stays empty.
TEST_F(GUIInputTest, TheTopLayerGetsEventsFirstAndTheWalkStopsAtTheFirstTaker) {
  upper->takesInput = true;
  Jy::gamepads[0].buttons = 0x1;
  frame(0.01f);
  EXPECT_EQ(upper->events.size(), 1u);
  EXPECT_TRUE(lower->events.empty());
  // A layer that handles no input is passed over.
  upper->handlesInput = false;
  Jy::gamepads[0].buttons = 0x3;
  frame(0.01f);
  // The events are checked in order: confirm (0x1) was already down last frame, so it comes as
  // held, while back (0x2) is newly pressed.
  ASSERT_EQ(lower->events.size(), 2u);  // confirm held, back pressed
  EXPECT_EQ(lower->events[0].kind, sButtonEventData::kHeld);
  EXPECT_EQ(lower->events[1].button, GUI::eButton::back);
  // upper's journal is not cleared, so it still holds only its event from the first frame.
  EXPECT_EQ(upper->events.size(), 1u);
  // Not taken anywhere: HandleEvent says so.
  sButtonEventData event;
  // A default event that no layer takes makes HandleEvent return false. Once upper handles input
  // again, its takesInput flag makes the same call return true.
  EXPECT_FALSE(input.HandleEvent(event, layers));
  upper->handlesInput = true;
  EXPECT_TRUE(input.HandleEvent(event, layers));
}

TEST_F(GUIInputTest, ConfirmAndBackChangePlacesWhenTheHolderSwapsThem) {
  struct Case {
    bool swapped;
    std::uint32_t bits;
    std::int32_t button;
  };
  // Unswapped, bit 0x1 gives button 0 and 0x2 gives button 1; swapped, the mapping is reversed.
  for (const Case c : {Case{false, 0x1, 0}, Case{false, 0x2, 1}, Case{true, 0x1, 1}, Case{true, 0x2, 0}}) {
    params.swapped = c.swapped;
    // Initialize is called again so each case's swapped flag takes effect.
    input.Initialize(params);
    Jy::gamepads[0].buttons = c.bits;
    upper->events.clear();
    frame(0.01f);
    ASSERT_EQ(upper->events.size(), 1u);
    EXPECT_EQ(upper->events[0].button, c.button) << c.swapped << " " << c.bits;
    // The release frame makes the next case's button a fresh press rather than a held one.
    Jy::gamepads[0].buttons = 0;
    frame(0.01f);
  }
}

// The threshold is strict: 0.8 on an axis gives nothing and 0.81 gives a press. Positive leftY is
// up, and the right stick gives ids 28 to 31.
TEST_F(GUIInputTest, SticksPastEightTenthsAreDirectionsExactlyEightTenthsIsNone) {
  struct Case {
    std::int32_t axis;
    float value;
    std::int32_t button;  // -1: none
  };
  const Case cases[] = {
      {Jy::GamepadAxis::leftX, 0.8f, -1},
      {Jy::GamepadAxis::leftX, -0.8f, -1},
      {Jy::GamepadAxis::leftY, 0.8f, -1},
      {Jy::GamepadAxis::leftX, 0.81f, GUI::eButton::right},
      {Jy::GamepadAxis::leftX, -0.81f, GUI::eButton::left},
      {Jy::GamepadAxis::leftY, 0.81f, GUI::eButton::up},
      {Jy::GamepadAxis::leftY, -0.81f, GUI::eButton::down},
      {Jy::GamepadAxis::rightX, -0.9f, 28},
      {Jy::GamepadAxis::rightX, 0.9f, 29},
      {Jy::GamepadAxis::rightY, 0.9f, 30},
      {Jy::GamepadAxis::rightY, -0.9f, 31},
  };
  for (const Case& c : cases) {
    // The cleared record and the empty frame release the previous case's direction, so each case
    // starts from no input.
    Jy::gamepads[0] = Jy::Gamepad();
    frame(0.01f);
    Jy::gamepads[0].analog[c.axis] = c.value;
    upper->events.clear();
    frame(0.01f);
    if (c.button < 0) {
      EXPECT_TRUE(upper->events.empty()) << c.axis << " " << c.value;
    } else {
      ASSERT_EQ(upper->events.size(), 1u) << c.axis << " " << c.value;
      EXPECT_EQ(upper->events[0].button, c.button);
      EXPECT_EQ(upper->events[0].kind, sButtonEventData::kPressed);
    }
  }
}

// Rows are not in id order: row 4 is mask 0x80 with id 7, ahead of row 5, mask 0x10 with id 4.
TEST_F(GUIInputTest, TheButtonTableHasItsSixteenRowsInOrder) {
  const std::uint32_t masks[] = {0x1,        0x2,        0x4,        0x8,       0x80,   0x10,
                                 0x40,       0x20,       0x2000,     0x4000,    0x1000, 0x800,
                                 0x10000000, 0x20000000, 0x40000000, 0x80000000};
  const std::int32_t ids[] = {0, 1, 2, 3, 7, 4, 6, 5, 14, 15, 12, 11, 28, 29, 30, 31};
  ASSERT_EQ(input.GetButtonCount(), 16);
  for (std::int32_t row = 0; row < 16; ++row) {
    EXPECT_EQ(input.GetButton(row).mask, masks[row]) << row;
    EXPECT_EQ(input.GetButton(row).id, ids[row]) << row;
  }
  // Bits the table does not list give nothing; the top bits are the
  // sticks', not the gamepad's.
  Jy::gamepads[0].buttons = 0x400 | 0x10000 | 0xF0000000u;
  frame(0.01f);
  EXPECT_TRUE(upper->events.empty());
}

// Key bits are indexed by the button id, so setting bit 8 sends "next".
TEST_F(GUIInputTest, KeyPressesArePressedEventsOnceWithoutRepeat) {
  Jy::gamepads[0].keys = 1u << GUI::eButton::next;
  frame(0.01f);
  ASSERT_EQ(upper->events.size(), 1u);
  EXPECT_EQ(upper->events[0].button, GUI::eButton::next);
  EXPECT_EQ(upper->events[0].kind, sButtonEventData::kPressed);
  Jy::gamepads[0].keys = 0;
  // The 0.6 s frame is longer than the 0.5 s first-repeat delay. The journal still has one event
  // because a released key adds nothing and the journal is not cleared.
  frame(0.6f);
  EXPECT_EQ(upper->events.size(), 1u);
}

// ---------------------------------------------------------------- key handlers

struct Widget {
  // Each callback appends "name:what" to the shared log, when there is one. OnKeyEvent returns
  // takes, which the dispatchers read as the event being taken.
  explicit Widget(const char* widgetName, std::vector<std::string>* journal = nullptr, bool take = false)
      : name(widgetName), log(journal), takes(take) {}
  bool OnKeyEvent(sButtonEventData& event) {
    if (log != nullptr) log->push_back(name + ":key" + std::to_string(event.button));
    return takes;
  }
  void OnGainKeyboardFocus() {
    if (log != nullptr) log->push_back(name + ":gain");
  }
  void OnLoseKeyboardFocus() {
    if (log != nullptr) log->push_back(name + ":lose");
  }
  std::string name;
  std::vector<std::string>* log;
  bool takes;
};

// Handlers run in ascending priority: b (1), then a and c (both 5, kept in the order they were
// added), then d (9). c takes the event, so d is never asked and OnKeyEvent returns true.
TEST(GUIKeyboardEventDispatcherTest, HandlersByPriorityEqualOnesInOrderTheFirstTakerStops) {
  std::vector<std::string> log;
  Widget a("a", &log), b("b", &log), c("c", &log, true), d("d", &log);
  GUI::tGUIKeyboardEventHandler<Widget> ha(&a), hb(&b), hc(&c), hd(&d);
  ha.mPriority = 5;
  hb.mPriority = 1;
  hc.mPriority = 5;
  hd.mPriority = 9;
  hc.mId = 3;
  GUI::cGUIKeyboardEventDispatcher dispatcher;
  for (auto* h :
       {static_cast<GUI::cGUIKeyboardEventHandler*>(&ha), static_cast<GUI::cGUIKeyboardEventHandler*>(&hb),
        static_cast<GUI::cGUIKeyboardEventHandler*>(&hc), static_cast<GUI::cGUIKeyboardEventHandler*>(&hd)})
    dispatcher.AddHandler(h, true);
  sButtonEventData event;
  EXPECT_TRUE(dispatcher.OnKeyEvent(event));
  EXPECT_EQ(log, (std::vector<std::string>{"b:key0", "a:key0", "c:key0"}));
  log.clear();
  // Removing by mId drops c. Id 42 matches no handler and changes nothing.
  dispatcher.RemoveHandler(3);
  dispatcher.RemoveHandler(42);
  // With c gone nobody takes the event, d is reached, and the result is false.
  EXPECT_FALSE(dispatcher.OnKeyEvent(event));
  EXPECT_EQ(log, (std::vector<std::string>{"b:key0", "a:key0", "d:key0"}));
  // Unsorted additions stay where they were put.
  GUI::cGUIKeyboardEventDispatcher unsorted;
  // With false as the second argument, handlers stay in the order they were added, so d stays
  // ahead of b even though its priority is higher.
  unsorted.AddHandler(&hd, false);
  unsorted.AddHandler(&hb, false);
  EXPECT_EQ(unsorted.GetHandler(0), &hd);
}

class FocusChainTest : public ::testing::Test {
 protected:
  using Member = GUI::tGUIFocusableKeyboardEventHandler<Widget>;
  // Builds a "next" event (button id 8, logged as key8) of the given kind, pressed unless another
  // kind is passed.
  sButtonEventData next(std::int16_t kind = sButtonEventData::kPressed) {
    sButtonEventData event;
    event.button = GUI::eButton::next;
    event.kind = kind;
    return event;
  }
  std::vector<std::string> log;
  Widget a{"a", &log}, b{"b", &log}, c{"c", &log}, d{"d", &log};
  Member ma{&a}, mb{&b}, mc{&c}, md{&d};
  GUI::cGUIFocusableKeyboardEventDispatcher root;
};

// The first member added gains the focus at once. On "next" the current member hears the key
// first. Because it declines, the focus moves: lose is logged before gain, and the second press
// wraps from b back to a.
TEST_F(FocusChainTest, TheFirstMemberHasTheFocusAndNextMovesItRound) {
  root.AddHandler(&ma);
  root.AddHandler(&mb);
  EXPECT_EQ(log, (std::vector<std::string>{"a:gain"}));
  log.clear();
  sButtonEventData e = next();
  EXPECT_TRUE(root.OnKeyEvent(e));
  EXPECT_TRUE(root.OnKeyEvent(e));
  EXPECT_EQ(log, (std::vector<std::string>{"a:key8", "a:lose", "b:gain", "b:key8", "b:lose", "a:gain"}));
  // A held "next" never moves the chain; a repeated one does.
  log.clear();
  // A held "next" is neither taken nor moved on, so OnKeyEvent returns false and a keeps the
  // focus.
  sButtonEventData held = next(sButtonEventData::kHeld);
  EXPECT_FALSE(root.OnKeyEvent(held));
  EXPECT_EQ(root.GetCurrent(), &ma);
  sButtonEventData repeated = next(sButtonEventData::kRepeated);
  EXPECT_TRUE(root.OnKeyEvent(repeated));
  EXPECT_EQ(root.GetCurrent(), &mb);
}

TEST_F(FocusChainTest, NextAtTheEndOfANestedChainMovesOnInItsParent) {
  GUI::cGUIFocusableKeyboardEventDispatcher child;
  child.AddHandler(&mb);
  child.AddHandler(&mc);
  // The child focused its own first member when b was added, so the log is cleared before the
  // child joins root.
  log.clear();  // the child was focused on its own until it got a parent
  root.AddHandler(&ma);
  root.AddHandler(&child);
  root.AddHandler(&md);
  // The child is root's second member, and root's current is a, so nothing inside the child has
  // the focus.
  EXPECT_FALSE(child.IsFocused());
  EXPECT_FALSE(mb.HasFocus());
  sButtonEventData e = next();
  root.OnKeyEvent(e);  // a -> child (b)
  EXPECT_TRUE(mb.HasFocus());
  root.OnKeyEvent(e);  // b -> c inside the child
  EXPECT_TRUE(mc.HasFocus());
  // Moving past c, the child's last member, returns control to root, which moves on to d and
  // unfocuses the whole child.
  root.OnKeyEvent(e);  // the child's last member: on to d
  EXPECT_TRUE(md.HasFocus());
  EXPECT_FALSE(mc.HasFocus());
  EXPECT_FALSE(child.IsFocused());
  root.OnKeyEvent(e);  // d wraps to a at the root
  EXPECT_TRUE(ma.HasFocus());
}

TEST_F(FocusChainTest, AChildChainAloneInItsParentWraps) {
  GUI::cGUIFocusableKeyboardEventDispatcher child;
  root.AddHandler(&child);
  child.AddHandler(&ma);
  child.AddHandler(&mb);
  // A chain that is the only member of its parent reports that child looping is not allowed, while
  // root reports that it is. Here "next" from b still wraps to a.
  EXPECT_TRUE(child.IsChildLoopAllowed() == false);
  EXPECT_TRUE(root.IsChildLoopAllowed());
  sButtonEventData e = next();
  root.OnKeyEvent(e);
  EXPECT_TRUE(mb.HasFocus());
  root.OnKeyEvent(e);
  EXPECT_TRUE(ma.HasFocus());
}

TEST_F(FocusChainTest, RemovingTheOnlyMemberLeavesNoCurrentAndTellsIt) {
  root.AddHandler(&ma);
  log.clear();
  // Removing the only member tells it it has lost the focus, clears its parent, and leaves no
  // current member, so "next" is not taken.
  root.RemoveHandler(&ma);
  EXPECT_EQ(root.GetCurrent(), nullptr);
  EXPECT_EQ(ma.GetParent(), nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"a:lose"}));
  sButtonEventData e = next();
  EXPECT_FALSE(root.OnKeyEvent(e));
  // The current member of two passes the focus on.
  root.AddHandler(&ma);
  root.AddHandler(&mb);
  // When the current member of two is removed, the focus moves to the one that remains.
  root.RemoveHandler(&ma);
  EXPECT_EQ(root.GetCurrent(), &mb);
  EXPECT_TRUE(mb.HasFocus());
  // Removing a member that was never added leaves the count at 1.
  root.RemoveHandler(&mc);  // a stranger: nothing
  EXPECT_EQ(root.GetMemberCount(), 1);
}

TEST_F(FocusChainTest, SetFocusedBringsTheFocusThroughEveryChainAbove) {
  GUI::cGUIFocusableKeyboardEventDispatcher child;
  child.AddHandler(&mb);
  child.AddHandler(&mc);
  root.AddHandler(&ma);
  root.AddHandler(&child);
  // SetFocused on a nested member makes it current in its own chain and in every chain above, and
  // the former holders lose the focus.
  mc.SetFocused();
  EXPECT_TRUE(child.IsFocused());
  EXPECT_EQ(root.GetCurrent(), &child);
  EXPECT_EQ(child.GetCurrent(), &mc);
  EXPECT_TRUE(mc.HasFocus());
  EXPECT_FALSE(ma.HasFocus());
  EXPECT_FALSE(mb.HasFocus());
  // Focusing a at root unfocuses the child chain and clears its current member to null.
  ma.SetFocused();
  EXPECT_TRUE(ma.HasFocus());
  EXPECT_FALSE(mc.HasFocus());
  EXPECT_FALSE(child.IsFocused());
  EXPECT_EQ(child.GetCurrent(), nullptr);
  // A member that takes the event keeps the focus where it is.
  a.takes = true;
  sButtonEventData e = next();
  // a takes the event, so root does not move the focus.
  EXPECT_TRUE(root.OnKeyEvent(e));
  EXPECT_TRUE(ma.HasFocus());
}

// A holder with a key root of its own.
class KeyRootParams : public TestParams {
 public:
  // GetKeyEventHandlersRoot is const but returns a non-const pointer, so root is mutable.
  GUI::cGUIKeyboardEventDispatcher* GetKeyEventHandlersRoot() const override { return &root; }
  mutable GUI::cGUIKeyboardEventDispatcher root;
};

// A key press no layer takes goes on to the holder's key handlers; one a
// layer takes does not, and neither does a gamepad button.
TEST_F(GUIInputTest, AKeyNoLayerTakesGoesOnToTheHoldersKeyHandlers) {
  // This test uses its own pump, built on KeyRootParams. The fixture's input is not updated here.
  KeyRootParams keyParams;
  std::vector<std::string> log;
  Widget keys("keys", &log, true);
  GUI::tGUIKeyboardEventHandler<Widget> handler(&keys);
  keyParams.root.AddHandler(&handler, true);
  GUI::cGUIInput pump;
  pump.Initialize(keyParams);
  // Sets the bits for one Update and clears them for a second, so each call is a fresh press
  // followed by a release.
  const auto press = [&](std::uint32_t buttons, std::uint32_t keyBits) {
    Jy::gamepads[0].buttons = buttons;
    Jy::gamepads[0].keys = keyBits;
    pump.Update(0.01f, 0, layers);
    Jy::gamepads[0].buttons = 0;
    Jy::gamepads[0].keys = 0;
    pump.Update(0.01f, 0, layers);
  };
  press(0, 1u << GUI::eButton::next);
  EXPECT_EQ(log, (std::vector<std::string>{"keys:key8"}));
  // upper is asked first and records the key but does not take it, so the key goes on to the key
  // root.
  ASSERT_EQ(upper->events.size(), 1u) << "the layers were asked first";
  upper->takesInput = true;
  press(0, 1u << GUI::eButton::next);
  EXPECT_EQ(log.size(), 1u) << "taken by a layer";
  upper->takesInput = false;
  // Bit 0x1 is confirm, a gamepad button, so even untaken it never reaches the key handlers.
  press(0x1, 0);
  EXPECT_EQ(log.size(), 1u) << "a button is no key";
}

}  // namespace
