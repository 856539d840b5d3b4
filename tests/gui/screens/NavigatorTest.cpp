// The two navigators over a collection of journaling screens: the stack,
// which screens are retired or stay beneath an overlay, the history of
// "back to previous", the background animation and the calls a navigator
// does not offer.

#include <gtest/gtest.h>

#include "gui/GUI.h"
#include "tests/gui/GUITestParams.h"
#include "tests/gui/screens/ScreenTestSupport.h"
#include "tests/support/FatalCatcher.h"

namespace {

using ScreenTest::Journal;
using ScreenTest::TestCollection;

// Fixture with four journaling screens, E, A, B and C, on a fresh GUI; the collection keeps its
// default navigator unless a test calls useOverlays, and it is destroyed before the GUI.
class NavigatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    params = new GUITest::TestParams;
    GUI::gGUI.Initialize(params);
    for (const char* name : {"E", "A", "B", "C"}) collection.add(name, &journal);
  }
  void TearDown() override {
    collection.Destroy();
    GUI::gGUI.Destroy();
  }
  void useOverlays() {
    // Swaps in cJX3GUIScreenCollectionNavigator, under which the tests expect screens beneath a
    // non-independent screen to stay active and each forward to be recorded in history().
    collection.SetNavigator(Jy::SharedPointer<GUI::cGUIScreenCollectionNavigationInterface>(
        new GUI::cJX3GUIScreenCollectionNavigator));
  }
  bool active(const char* name) const { return collection.screen(name)->IsActive(); }
  static Jy::PureString n(const char* name) { return Jy::PureString(name); }

  GUITest::TestParams* params = nullptr;
  Journal journal;
  TestCollection collection;
};

TEST_F(NavigatorTest, DefaultForwardPushesAndBackToANameDropsToItsLowestPlaceWithZeroParameters) {
  // Default navigator: each forward pushes and leaves only the top screen active; going back to A
  // pops B, deactivating it first, and both journal entries carry parameter 0 although 8 and 9
  // were passed.
  collection.Activate(n("E"), 5);
  collection.NavForward(n("A"), 1, 2);
  collection.NavForward(n("B"), 3, 4);
  EXPECT_EQ(collection.stack(), "EAB");
  EXPECT_EQ(collection.mCurrent, collection.screen("B"));
  EXPECT_FALSE(active("E"));
  EXPECT_FALSE(active("A"));
  journal.clear();
  collection.GetNavigator()->NavBackTo(n("A"), 8, 9);
  EXPECT_EQ(collection.stack(), "EA");
  EXPECT_EQ(collection.mCurrent, collection.screen("A"));
  EXPECT_EQ(journal.front(), "B:Deactivate0");
  EXPECT_NE(std::find(journal.begin(), journal.end(), "A:Activate0"), journal.end());
}

TEST_F(NavigatorTest, DefaultStepsToTheCurrentScreenOrToNothingChangeNothing) {
  collection.Activate(n("E"), 0);
  collection.NavForward(n("A"), 0, 0);
  // Stack EAE makes E both the current screen and a lower one, so a back to E must be the no-op
  // for the current screen, not a drop to E's lower place.
  collection.NavForward(n("E"), 0, 0);  // E again, now above A
  ASSERT_EQ(collection.stack(), "EAE");
  journal.clear();
  // None of these six calls changes anything or journals anything: forward to the current screen
  // or to an unknown name, back to the current screen or to one not stacked, a back of zero steps,
  // and a back of three steps from a three-screen stack.
  collection.NavForward(n("E"), 0, 0);
  collection.NavForward(n("Nobody"), 0, 0);
  collection.GetNavigator()->NavBackTo(n("E"), 0, 0);  // current, though also lower
  collection.GetNavigator()->NavBackTo(n("C"), 0, 0);  // not on the stack
  collection.NavBack(0, 0, 0);
  collection.NavBack(3, 0, 0);  // would empty the stack
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(collection.stack(), "EAE");
  // Back to the entry point removes every screen above the bottom E.
  collection.NavBackToEntryPoint(0, 0);
  EXPECT_EQ(collection.stack(), "E");
  EXPECT_EQ(collection.mCurrent, collection.screen("E"));
}

TEST_F(NavigatorTest, DefaultForwardFromEntryPointAndReactivatingAKeptStack) {
  collection.Activate(n("A"), 0);
  // Starting from A, the entry point E replaces the stack and B is pushed above it, giving stack
  // EB with only B active.
  collection.GetNavigator()->NavForwardFromEntryPoint(n("E"), n("B"), 6, 0);
  EXPECT_EQ(collection.stack(), "EB");
  EXPECT_FALSE(active("E"));
  EXPECT_TRUE(active("B"));
  // After Deactivate and an emptied mActiveScreens, ActivateLastScreenStack still finds stack EB,
  // makes E current and activates it first with parameter 4.
  collection.Deactivate(0);
  ASSERT_EQ(collection.mCurrent, nullptr);
  collection.mActiveScreens.removeAll();
  journal.clear();
  collection.ActivateLastScreenStack(n("E"), 4);
  EXPECT_EQ(collection.mCurrent, collection.screen("E"));
  EXPECT_EQ(collection.stack(), "EB");
  EXPECT_EQ(journal.front(), "E:Activate4");
}

TEST_F(NavigatorTest, CallsANavigatorDoesNotOfferAreFatalStopsNamingTheCall) {
  try {
    // ScopedFatalThrow turns a fatal stop inside its scope into a FatalStopped exception; reaching
    // ADD_FAILURE means the call returned normally.
    JyTest::ScopedFatalThrow guard;
    collection.GetNavigator()->NavBackPrevious(0, 0);
    ADD_FAILURE() << "no stop";
  } catch (const JyTest::FatalStopped& stop) {
    EXPECT_NE(stop.reason.find("NavBackPrevious"), std::string::npos) << stop.reason;
  }
  useOverlays();
  try {
    JyTest::ScopedFatalThrow guard;
    // With overlays, ActivateLastScreenStack stops in NavBackToScreenInStack, a call this
    // navigator does not offer.
    collection.ActivateLastScreenStack(n("E"), 0);
    ADD_FAILURE() << "no stop";
  } catch (const JyTest::FatalStopped& stop) {
    EXPECT_NE(stop.reason.find("NavBackToScreenInStack"), std::string::npos) << stop.reason;
  }
  // An entry point that does not exist is the program's own error.
  EXPECT_FATAL(collection.Activate(n("Nobody"), 0));
}

TEST_F(NavigatorTest, AnOverlayLeavesTheIndependentScreenBeneathActiveAndBackDoesNotRestartIt) {
  useOverlays();
  // B becomes a non-independent screen with no background animation, while A keeps its settings,
  // so A is expected to stay active and drawn beneath B.
  collection.screen("B")->mIndependent = false;
  collection.screen("B")->mPlayBackgroundAnim = false;
  collection.Activate(n("E"), 0);
  collection.NavForward(n("A"), 0, 0);
  collection.Process(0.1f);
  EXPECT_FALSE(active("E"));  // below an Independent screen
  collection.NavForward(n("B"), 0, 0);
  EXPECT_TRUE(active("A"));
  EXPECT_EQ(collection.others(), "A");
  // History records each forward target, and background gets one entry per forward: true for A,
  // then false for B, matching its mPlayBackgroundAnim.
  EXPECT_EQ(collection.history(), "AB");
  EXPECT_EQ(collection.background, (std::vector<bool>{true, false}));
  collection.Process(0.1f);
  EXPECT_EQ(collection.others(), "A");  // still drawn beneath
  journal.clear();
  // Going back from the overlay returns to A, which was never deactivated, so A gets no new
  // Activate; others() becomes empty and the last background flag is true again.
  collection.NavBack(1, 0, 0);
  EXPECT_EQ(collection.mCurrent, collection.screen("A"));
  EXPECT_FALSE(active("B"));
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "A:Activate0"), 0);
  EXPECT_EQ(collection.others(), "");
  EXPECT_EQ(collection.background.back(), true);
}

TEST_F(NavigatorTest, ForwardFromAnOverlayToAnIndependentScreenDeactivatesTheOverlayAndAllBelow) {
  useOverlays();
  collection.screen("B")->mIndependent = false;
  collection.Activate(n("E"), 0);
  collection.NavForward(n("A"), 0, 0);
  collection.NavForward(n("B"), 0, 0);
  ASSERT_TRUE(active("A"));
  journal.clear();
  // Forwarding from overlay B to the independent C deactivates B and every screen below it, and
  // the A entry shows the third argument, 7, passed on to Deactivate.
  collection.NavForward(n("C"), 0, 7);
  EXPECT_FALSE(active("B"));
  EXPECT_FALSE(active("A"));
  EXPECT_FALSE(active("E"));
  EXPECT_TRUE(active("C"));
  EXPECT_EQ(collection.stack(), "EABC");
  EXPECT_NE(std::find(journal.begin(), journal.end(), "A:Deactivate7"), journal.end());
  collection.Process(0.1f);
  EXPECT_EQ(collection.others(), "");
}

TEST_F(NavigatorTest, BackToPreviousReturnsToTheEntryPointThenForwardToTheScreenBeforeTheCurrent) {
  useOverlays();
  collection.Activate(n("E"), 0);
  // With only the entry point shown so far, back to previous has no earlier screen and leaves E
  // current.
  collection.GetNavigator()->NavBackPrevious(0, 0);  // history too short
  EXPECT_EQ(collection.mCurrent, collection.screen("E"));
  collection.NavForward(n("A"), 0, 0);
  collection.NavForward(n("B"), 0, 0);
  ASSERT_EQ(collection.history(), "AB");
  // From history AB, back to previous returns to the entry point E, then forwards to A, the screen
  // before B; A is appended, giving history ABA and stack EA.
  collection.GetNavigator()->NavBackPrevious(0, 0);
  EXPECT_EQ(collection.history(), "ABA");
  EXPECT_EQ(collection.stack(), "EA");
  EXPECT_EQ(collection.mCurrent, collection.screen("A"));
  EXPECT_TRUE(active("A"));
  // Ending the collection forgets the history.
  collection.Deactivate(0);
  collection.Process(0.1f);
  collection.Process(0.1f);
  EXPECT_EQ(collection.history(), "");
}

TEST_F(NavigatorTest, AnEntryPointDuringAnOrientationChangeStaysCurrentButInactive) {
  // Runs once for each navigator: the first round uses the default and the second calls
  // useOverlays.
  for (const bool overlays : {false, true}) {
    if (overlays) useOverlays();
    // A layer that is never ready for an orientation change keeps the change pending, which the
    // ASSERT on IsChangingOrientation confirms.
    struct Stubborn : GUITest::PlainLayer {
      bool IsReadyForOrientationChange() const override { return false; }
    };
    // With osRotates false, flipping the orientation between 0 and 1 across two Process calls
    // starts an orientation change in the GUI.
    params->osRotates = false;
    GUI::gGUI.AddGUILayer(new Stubborn);
    GUI::gGUI.Process(0.01f);
    params->orientation = params->orientation == 0 ? 1 : 0;
    GUI::gGUI.Process(0.01f);
    ASSERT_TRUE(GUI::gGUI.IsChangingOrientation());
    // During the change, NavToEntryPoint makes A current with stack A but leaves A inactive, and
    // records no history under either navigator.
    collection.GetNavigator()->NavToEntryPoint(n("A"), 0, 0);
    EXPECT_EQ(collection.mCurrent, collection.screen("A")) << overlays;
    EXPECT_FALSE(active("A")) << overlays;
    EXPECT_EQ(collection.stack(), "A");
    EXPECT_EQ(collection.history(), "");
    // Let the turn complete before the next round.
    for (int i = 0; i < 10 && GUI::gGUI.IsChangingOrientation(); ++i) GUI::gGUI.Process(0.25f);
    // Removes the layer at index 0 and calls Deactivated on the collection before the next round
    // adds another Stubborn layer.
    GUI::gGUI.RemoveGUILayer(GUI::gGUI.GetLayers()[0].get());
    collection.Deactivated();
  }
}

}  // namespace
