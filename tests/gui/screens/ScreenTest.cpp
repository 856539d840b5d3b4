// The screen's state machine with its handler, event routing by state, the
// component group and touch dispatcher it drives, and the collection's
// frame over current and other active screens.

#include <gtest/gtest.h>

#include "gui/GUI.h"
#include "gui/components/GUIComponent.h"
#include "gui/input/GUIButtonEvent.h"
#include "gui/input/GUITouchEvent.h"
#include "tests/gui/GUITestParams.h"
#include "tests/gui/screens/ScreenTestSupport.h"

namespace {

using ScreenTest::Journal;
using ScreenTest::JournalHandler;
using ScreenTest::TestCollection;

// Animates out for `outFrames` updates; reports what it is told.
class Part : public GUI::cGUIComponent {
 public:
  Part(GUI::cGUIComponentGroup* group, std::int32_t id) : cGUIComponent(group, id) {}
  void Activate() override { SetFlags(kFlagActive); }
  // Every call is counted. Only a positive outFrames is decremented, and processing clears when it
  // reaches zero, so outFrames 2 ends the animation on the second Update after Deactivate.
  void Update(float) override {
    ++updates;
    if (outFrames > 0 && --outFrames == 0) ClearFlags(kFlagProcessing);
  }
  void Deactivate() override {
    ClearFlags(kFlagActive);
    // Processing is set only when an out-animation is pending, so a Part with outFrames 0 stops at
    // once.
    if (outFrames > 0) SetFlags(kFlagProcessing);
  }
  // This clears both flags, ending any out-animation still running.
  void Deactivated() override { ClearFlags(kFlagActive | kFlagProcessing); }
  int outFrames = 0;
  int updates = 0;
};

// The fixture starts gGUI on fresh TestParams and gives the collection one screen "A", whose
// handler writes "A:..." entries into `journal`.
class ScreenTestBase : public ::testing::Test {
 protected:
  void SetUp() override {
    params = new GUITest::TestParams;
    GUI::gGUI.Initialize(params);
    a = collection.add("A", &journal);
  }
  void TearDown() override {
    // The collection is torn down first, while the GUI it was built on is still initialized.
    collection.Destroy();
    GUI::gGUI.Destroy();
  }
  // This cast is valid because TestCollection::add always gives a screen a JournalHandler.
  JournalHandler& handler() { return static_cast<JournalHandler&>(*a->GetHandler()); }

  GUITest::TestParams* params = nullptr;
  Journal journal;
  TestCollection collection;
  GUI::cGUIScreen* a = nullptr;
};

// With every frame count at 0, each phase handler answers true on its first call, so PreActivate,
// Start and OnActivate all run inside Activate. Later, Update reaches only OnUpdate.
TEST_F(ScreenTestBase, HandlersThatAnswerAtOnceMakeTheScreenActiveWithinActivate) {
  a->Activate(7);
  EXPECT_EQ(a->GetState(), GUI::cGUIScreen::kActive);
  EXPECT_TRUE(a->IsActive());
  EXPECT_EQ(journal, (Journal{"A:Activate7", "A:PreActivate", "A:Start", "A:OnActivate"}));
  journal.clear();
  a->Update(0.1f);
  EXPECT_EQ(journal, (Journal{"A:Update"}));
}

// Tracing the counters: PreActivate answers false at Activate and at the first Update, then true
// at the second Update. That same Update runs Start and an OnActivate that answers false, leaving
// kActivation. The third Update's OnActivate answers true, giving kActive.
TEST_F(ScreenTestBase, EachPhaseLastsUntilItsHandlerAnswersTrue) {
  handler().preActivateFrames = 2;
  handler().activateFrames = 1;
  a->Activate(0);
  EXPECT_EQ(a->GetState(), GUI::cGUIScreen::kPreActivation);
  a->Update(0.1f);
  EXPECT_EQ(a->GetState(), GUI::cGUIScreen::kPreActivation);
  a->Update(0.1f);
  EXPECT_EQ(a->GetState(), GUI::cGUIScreen::kActivation);
  a->Update(0.1f);
  EXPECT_EQ(a->GetState(), GUI::cGUIScreen::kActive);
  EXPECT_EQ(journal, (Journal{"A:Activate0", "A:PreActivate", "A:PreActivate", "A:PreActivate", "A:Start",
                              "A:OnActivate", "A:OnActivate"}));
}

// An inactive screen ignores Deactivate. From pre-activation it skips Deactivate and OnDeactivate
// and calls only the handler's Deactivated.
TEST_F(ScreenTestBase, DeactivateDoesNothingWhenInactiveAndEndsAPreActivationAtOnce) {
  a->Deactivate(1);
  EXPECT_TRUE(journal.empty());
  handler().preActivateFrames = 5;
  a->Activate(0);
  journal.clear();
  a->Deactivate(1);
  EXPECT_EQ(journal, (Journal{"A:Deactivated"}));
  EXPECT_EQ(a->GetState(), GUI::cGUIScreen::kInactive);
  EXPECT_FALSE(a->IsActive());
}

// Part joins A's component group and is activated along with the screen. Its three out-frames hold
// the deactivation across the Deactivate call and one Update, with three OnDeactivate calls in
// all.
TEST_F(ScreenTestBase, TheBaseOnDeactivateWaitsForAProcessingComponent) {
  auto* part = new Part(&a->GetComponentGroup(), 3);
  a->Activate(0);
  ASSERT_TRUE(part->HasFlags(GUI::cGUIComponent::kFlagActive));
  part->outFrames = 3;
  journal.clear();
  a->Deactivate(4);
  EXPECT_EQ(a->GetState(), GUI::cGUIScreen::kDeactivation);
  a->Update(0.1f);
  EXPECT_EQ(a->GetState(), GUI::cGUIScreen::kDeactivation);
  a->Update(0.1f);
  EXPECT_EQ(a->GetState(), GUI::cGUIScreen::kInactive);
  EXPECT_EQ(journal, (Journal{"A:Deactivate4", "A:OnDeactivate", "A:OnDeactivate", "A:OnDeactivate",
                              "A:Deactivated"}));
}

// StartActivation re-enters the screen, once with Activate and once with Deactivate. The `starts`
// counter lets only the first Start do so.
TEST_F(ScreenTestBase, AStartActivationThatRestartsOrEndsTheScreenStopsThatUpdate) {
  for (const bool restart : {true, false}) {
    journal.clear();
    int starts = 0;
    handler().onStart = [&](JournalHandler&) {
      if (++starts > 1) return;
      if (restart) {
        // One pre-activation frame parks the restarted activation, which shows that the first
        // activation never reached OnActivate.
        handler().preActivateFrames = 1;
        a->Activate(9);
      } else {
        a->Deactivate(9);
      }
    };
    a->Activate(0);
    if (restart) {
      // The restarted activation waits in pre-activation; the first one
      // went no further.
      EXPECT_EQ(a->GetState(), GUI::cGUIScreen::kPreActivation);
      EXPECT_EQ(journal,
                (Journal{"A:Activate0", "A:PreActivate", "A:Start", "A:Activate9", "A:PreActivate"}));
    } else {
      // Still in pre-activation when it starts: straight to Deactivated.
      EXPECT_EQ(journal, (Journal{"A:Activate0", "A:PreActivate", "A:Start", "A:Deactivated"}));
      EXPECT_EQ(a->GetState(), GUI::cGUIScreen::kInactive);
    }
    handler().onStart = nullptr;
    // The screen is forced back to inactive so the next pass starts from the same state.
    a->Deactivated();
  }
}

// During pre-activation, buttons and touches return false without reaching the handler. Once
// active, each returns the handler's answer: takesButtons is true and takesTouches is false.
TEST_F(ScreenTestBase, EventsReachTheHandlerOnlyWhenActiveAndGesturesAlwaysReachTheDispatcher) {
  GUI::sButtonEventData button;
  button.button = GUI::eButton::confirm;
  GUI::sTouchEventData touch;
  GUI::sGestureData gesture;
  handler().takesButtons = true;
  handler().preActivateFrames = 1;
  a->Activate(0);
  journal.clear();
  EXPECT_FALSE(a->OnButtonEvent(button));
  EXPECT_FALSE(a->OnTouchEvent(touch));
  a->OnGestureEvent(gesture);
  EXPECT_TRUE(journal.empty());
  a->Update(0.1f);
  journal.clear();
  EXPECT_TRUE(a->OnButtonEvent(button));
  EXPECT_FALSE(a->OnTouchEvent(touch));
  EXPECT_EQ(journal, (Journal{"A:Button0", "A:Touch"}));

  // A touch handler of the screen that takes every gesture: the gesture
  // reaches it even though the screen's handler saw it first.
  struct Catcher : GUI::cGUITouchInputHandler {
    void OnTouchEnter(std::int32_t) override {}
    void OnTouchLeave(std::int32_t) override {}
    void OnGesture(GUI::sGestureData&) override { ++gestures; }
    bool CheckTouch(const GUI::sTouchEventData&) const override { return false; }
    int gestures = 0;
  } catcher;
  catcher.Activate();
  a->GetTouchHandler().AddEventHandler(&catcher);
  a->OnGestureEvent(gesture);
  EXPECT_EQ(catcher.gestures, 1);
  EXPECT_EQ(journal.back(), "A:Gesture");
  // This clears the dispatcher before catcher, a local, goes out of scope.
  a->GetTouchHandler().RemoveAll();
}

TEST_F(ScreenTestBase, ComponentEventsReachTheHandlerWithCodeThenId) {
  auto* part = new Part(&a->GetComponentGroup(), 12);
  // The journal shows the event code, then the component id.
  part->GenerateEvent(GUI::kEventValueSet);
  EXPECT_EQ(journal, (Journal{"A:Event4,12"}));
}

// NavForward moves A into the others list while its Part animates out. GetActiveScreenNum counts
// the current screen B plus A, giving 2.
TEST_F(ScreenTestBase, TheCollectionUpdatesOthersUntilTheyFinishThenDeactivatesItself) {
  collection.add("B", &journal);
  collection.Activate(Jy::PureString("A"), 1);
  EXPECT_EQ(collection.mCurrent, a);
  auto* part = new Part(&a->GetComponentGroup(), 1);
  part->Activate();
  part->outFrames = 2;
  collection.NavForward(Jy::PureString("B"), 0, 0);
  EXPECT_EQ(collection.others(), "A");
  EXPECT_EQ(collection.GetActiveScreenNum(), 2);
  collection.Process(0.1f);
  EXPECT_EQ(collection.others(), "");
  // B goes out at once but is kept until the next frame drops it, and the
  // collection, with nothing left, ends itself in that frame.
  collection.Deactivate(0);
  EXPECT_EQ(collection.mCurrent, nullptr);
  EXPECT_EQ(collection.others(), "B");
  EXPECT_TRUE(collection.IsActive());
  EXPECT_EQ(collection.stack(), "AB");
  collection.Process(0.1f);
  EXPECT_EQ(collection.others(), "");
  EXPECT_FALSE(collection.IsActive());
  EXPECT_EQ(collection.stack(), "");
  GUI::sButtonEventData button;
  GUI::sTouchEventData touch;
  // Once the collection has ended itself, it answers false to button and touch events.
  EXPECT_FALSE(collection.OnButtonEvent(button));
  EXPECT_FALSE(collection.OnTouchEvent(touch));
}

// A Stubborn layer is never ready, so the orientation change stays pending. Activating A then
// makes it current without activating it, and Process still updates A's touch dispatcher (ticker)
// with no handler calls.
TEST_F(ScreenTestBase, ACurrentButInactiveScreenIsUpdatedWithoutHandlerCalls) {
  struct Ticker : GUI::cGUITouchInputHandler {
    void Update(float dt) override {
      ++updates;
      cGUITouchInputHandler::Update(dt);
    }
    void OnTouchEnter(std::int32_t) override {}
    void OnTouchLeave(std::int32_t) override {}
    void OnGesture(GUI::sGestureData&) override {}
    bool CheckTouch(const GUI::sTouchEventData&) const override { return false; }
    int updates = 0;
  } ticker;
  ticker.Activate();
  a->GetTouchHandler().AddEventHandler(&ticker);
  // An orientation change pending: the entry screen stays current, inactive.
  struct Stubborn : GUITest::PlainLayer {
    bool IsReadyForOrientationChange() const override { return false; }
  };
  GUI::gGUI.AddGUILayer(new Stubborn);
  params->osRotates = false;
  GUI::gGUI.Process(0.01f);
  params->orientation = 1;
  // The first Process sees the old orientation and the second sees orientation 1. That starts the
  // change, which the Stubborn layer then holds open.
  GUI::gGUI.Process(0.01f);
  ASSERT_TRUE(GUI::gGUI.IsChangingOrientation());
  collection.Activate(Jy::PureString("A"), 3);
  EXPECT_EQ(collection.mCurrent, a);
  EXPECT_FALSE(a->IsActive());
  EXPECT_EQ(collection.stack(), "A");
  EXPECT_TRUE(journal.empty());
  collection.Process(0.1f);
  EXPECT_EQ(ticker.updates, 1);
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(collection.mCurrent, a);
  // This clears the dispatcher before ticker, a local, goes out of scope.
  a->GetTouchHandler().RemoveAll();
}

}  // namespace
