// The info-pane layer on the virtual clock: the spot, the automatic turns,
// turns by the right stick, keys and arrows, hiding and showing around
// the "out" clip and around turns of the display, the table icon, the
// pane limit.
#include <gtest/gtest.h>

#include <string>

#include "gui/ConfigSerializer.h"
#include "gui/GUILog.h"
#include "gui/input/GUIButtonEvent.h"
#include "gui/input/GUITouchEvent.h"
#include "gui/movie/GUIJYSurfaceNodes.h"
#include "jy/core/Config.h"
#include "jy/input/Gamepad.h"
#include "jy/core/SharedPointer.h"
#include "jy/render/Texture.h"
#include "menu/LOMInfoPaneInterface.h"
#include "menu/widgets/AnimatedPlane.h"
#include "tests/menu/infopane/InfoPaneFixture.h"
#include "tests/support/LogCapture.h"

namespace InfoPaneTest {
namespace {

class InfoPaneLayerTest : public Fixture {
 protected:
  // Loads the test package's layers before each test, and stops early if the base fixture has
  // already failed. The probe layer must have exactly three panes, because the tests below index
  // panes 0 to 2 without further checks.
  void SetUp() override {
    Fixture::SetUp();
    if (HasFatalFailure()) return;
    Load("info_pane_test_layers.cfg");
    probe = Layer("InfoPaneProbe");
    ASSERT_NE(probe, nullptr);
    ASSERT_EQ(probe->GetPanes().count, 3);
  }

  // Has no bounds check; it is only valid for 0 to 2, which SetUp's assertion guarantees.
  GUI::cGUIScreen* Pane(std::int32_t i) const { return probe->GetPanes()[i]; }
  // Defaults to a press, because the layer takes presses and repeats but refuses a held button.
  // OnButtonEvent takes the event by reference and may rewrite its button.
  static GUI::sButtonEventData Button(std::int32_t code,
                                      std::int16_t kind = GUI::sButtonEventData::kPressed) {
    GUI::sButtonEventData event;
    event.button = code;
    event.kind = kind;
    return event;
  }
  // Gives up after Until's 600 frames, which is 20 seconds at kStep.
  bool Rests() {
    return Until([&] { return probe->GetState() == cInfoPaneLayer::kIdle; });
  }

  cInfoPaneLayer* probe = nullptr;
};

// The address of a local int serves as another holder's token. The spot stays locked until that
// same pointer unlocks it.
TEST_F(InfoPaneLayerTest, TheMenusFindItByNameAndItWaitsForTheSpot) {
  cLOMInfoPaneInterface* view = cLOMInfoPaneInterface::Find(Jy::PureString("InfoPaneProbe"));
  ASSERT_NE(view, nullptr);
  int otherHolder = 0;
  ASSERT_TRUE(screens->LockInfoPaneSpot(&otherHolder));
  view->Activate(0);
  Frames(10);
  EXPECT_EQ(probe->GetState(), cInfoPaneLayer::kWaiting) << "a screen holds the spot: nothing shows";
  EXPECT_FALSE(probe->GetMovie()->IsShown());
  screens->UnlockInfoPaneSpot(&otherHolder);
  Frames(1);
  EXPECT_EQ(probe->GetState(), cInfoPaneLayer::kShowing);
  EXPECT_EQ(screens->GetInfoPaneSpotHolder(), probe);
  ASSERT_TRUE(Rests());
  EXPECT_EQ(probe->GetFocusedPane(), Pane(0));
  view->Deactivate(0);
  ASSERT_TRUE(Until([&] { return probe->GetState() == cInfoPaneLayer::kOff; }));
  EXPECT_EQ(screens->GetInfoPaneSpotHolder(), nullptr) << "the spot is given back";
  EXPECT_FALSE(probe->GetMovie()->IsShown());
}

// At 30 frames a second, Idle(19.5f) runs 585 frames and Idle(0.6f) runs 18 more, for 20.1 seconds
// in all. The first turn therefore starts between those two calls.
TEST_F(InfoPaneLayerTest, FirstAutomaticTurnAfterTwentySecondsThenEveryHundredAndTwenty) {
  ASSERT_TRUE(Show(probe));
  Idle(19.5f);
  EXPECT_EQ(probe->GetFocusedPane(), Pane(0));
  EXPECT_EQ(probe->GetState(), cInfoPaneLayer::kIdle);
  Idle(0.6f);
  EXPECT_EQ(probe->GetState(), cInfoPaneLayer::kScrolling);
  ASSERT_TRUE(Rests());
  EXPECT_EQ(probe->GetFocusedPane(), Pane(1));
  EXPECT_TRUE(probe->WasUserScroll()) << "the dial reports its scrolls as the player's";
  // After the first turn the timer is reloaded with the long wait. Idling one second short of it
  // leaves the pane in place, and the next 1.5 seconds cross it.
  EXPECT_GT(probe->GetAutoAdvanceTimer(), 100.0f);
  Idle(probe->GetAutoAdvanceTimer() - 1.0f);
  EXPECT_EQ(probe->GetFocusedPane(), Pane(1));
  Idle(1.5f);
  ASSERT_TRUE(Rests());
  EXPECT_EQ(probe->GetFocusedPane(), Pane(2));
}

// The ten idle seconds leave the timer partway down, so a reset to kNextAdvance is visible.
TEST_F(InfoPaneLayerTest, RightStickTurnsAndUpDownRestartTheLongWait) {
  ASSERT_TRUE(Show(probe));
  Idle(10.0f);
  // Code 29 turns forward and 28 turns back, as the focus checks below show.
  GUI::sButtonEventData held = Button(29, GUI::sButtonEventData::kHeld);
  EXPECT_FALSE(probe->OnButtonEvent(held)) << "a held stick is not taken";
  EXPECT_EQ(probe->GetState(), cInfoPaneLayer::kIdle);
  GUI::sButtonEventData next = Button(29);
  EXPECT_TRUE(probe->OnButtonEvent(next));
  EXPECT_FLOAT_EQ(probe->GetAutoAdvanceTimer(), cInfoPaneLayer::kNextAdvance);
  ASSERT_TRUE(Rests());
  EXPECT_EQ(probe->GetFocusedPane(), Pane(1));
  GUI::sButtonEventData prev = Button(28, GUI::sButtonEventData::kRepeated);
  EXPECT_TRUE(probe->OnButtonEvent(prev));
  ASSERT_TRUE(Rests());
  EXPECT_EQ(probe->GetFocusedPane(), Pane(0));
  Idle(30.0f);
  GUI::sButtonEventData up = Button(30);
  EXPECT_TRUE(probe->OnButtonEvent(up));
  // The layer rewrote code 30 in the event itself before handing it to the pane.
  EXPECT_EQ(up.button, GUI::eButton::up) << "passed to the pane as up";
  EXPECT_FLOAT_EQ(probe->GetAutoAdvanceTimer(), cInfoPaneLayer::kNextAdvance);
  GUI::sButtonEventData other = Button(GUI::eButton::confirm);
  EXPECT_FALSE(probe->OnButtonEvent(other));
}

// The pad's key presses reach the shown layer through the GUI's input and
// the holder's focus chain, as the running program feeds them.
TEST_F(InfoPaneLayerTest, AKeyPressOfThePadTurnsTheShownLayerThroughTheFocusChain) {
  ASSERT_TRUE(Show(probe));
  ASSERT_TRUE(probe->HasKeyboardFocus());
  ASSERT_EQ(probe->GetFocusedPane(), Pane(0));
  // Sets the pad's key bit for one frame only, so a single press is read rather than a held key.
  Jy::gamepads[0].keys = 1u << GUI::eButton::right;
  Frame();
  Jy::gamepads[0].keys = 0;
  ASSERT_TRUE(Rests());
  EXPECT_EQ(probe->GetFocusedPane(), Pane(1));
}

// The first key starts a scroll. While the layer is scrolling, keys are refused, so the second
// press is not queued.
TEST_F(InfoPaneLayerTest, KeysTurnOnlyWhileIdleAndTheArrowsTurnToo) {
  ASSERT_TRUE(Show(probe));
  GUI::sButtonEventData right = Button(GUI::eButton::right);
  EXPECT_TRUE(probe->OnKeyEvent(right));
  EXPECT_EQ(probe->GetState(), cInfoPaneLayer::kScrolling);
  GUI::sButtonEventData again = Button(GUI::eButton::right);
  EXPECT_FALSE(probe->OnKeyEvent(again)) << "not idle: not taken";
  ASSERT_TRUE(Rests());
  EXPECT_EQ(probe->GetFocusedPane(), Pane(1));
  // The arrows are components of the layer, addressed by their ids through component events rather
  // than keys.
  probe->OnComponentEvent(GUI::kEventActivated, cInfoPaneLayer::kArrowLeftId);
  ASSERT_TRUE(Rests());
  EXPECT_EQ(probe->GetFocusedPane(), Pane(0));
  probe->OnComponentEvent(GUI::kEventActivated, cInfoPaneLayer::kArrowRightId);
  ASSERT_TRUE(Rests());
  EXPECT_EQ(probe->GetFocusedPane(), Pane(1));
}

TEST_F(InfoPaneLayerTest, WithNoValidPaneNothingTurns) {
  ASSERT_TRUE(Show(probe));
  for (std::int32_t i = 0; i < 3; ++i) Probe(probe, i)->valid = false;
  // Two frames let the panes' ProcessPane run and report themselves invalid before the valid list
  // is read.
  Frames(2);
  EXPECT_EQ(probe->GetValidPanes().count, 0);
  GUI::sButtonEventData next = Button(29);
  probe->OnButtonEvent(next);
  // Twenty-five seconds is past the twenty-second first wait, so an automatic turn would have
  // happened if any pane were valid.
  Idle(25.0f);
  EXPECT_EQ(probe->GetState(), cInfoPaneLayer::kIdle);
  EXPECT_EQ(probe->GetFocusedPane(), Pane(0)) << "the focused pane stays";
}

TEST_F(InfoPaneLayerTest, HidingAndShowingBeforeTheOutEndsStartsTheInAgain) {
  ASSERT_TRUE(Show(probe));
  // The out clip starts here. Reactivating two frames later interrupts it before it ends.
  probe->Deactivate(0);
  EXPECT_EQ(probe->GetState(), cInfoPaneLayer::kHiding);
  Frames(2);
  probe->Activate(0);
  EXPECT_EQ(probe->GetState(), cInfoPaneLayer::kWaiting);
  Frames(1);
  EXPECT_EQ(probe->GetState(), cInfoPaneLayer::kShowing) << "the spot is still held: shown at once";
  EXPECT_TRUE(probe->GetMovie()->IsShown());
  ASSERT_TRUE(Rests());
}

TEST_F(InfoPaneLayerTest, ShowingWaitsForATurnOfTheDisplayInProgress) {
  // A shown layer keeps the turn going while its out plays; the spot is
  // taken from it, so that only the turn holds the probe back.
  cInfoPaneLayer* other = Layer("InfoPaneJYA");
  ASSERT_TRUE(Show(other));
  holder->osRotates = false;
  holder->orientation = 1;
  probe->Activate(0);
  screens->UnlockInfoPaneSpot(other);
  Frame();
  ASSERT_TRUE(GUI::gGUI.IsChangingOrientation());
  std::int32_t waited = 0;
  while (GUI::gGUI.IsChangingOrientation() && waited < 120) {
    EXPECT_EQ(probe->GetState(), cInfoPaneLayer::kWaiting) << "not while the display turns";
    Frame();
    ++waited;
  }
  EXPECT_GT(waited, 1);
  ASSERT_TRUE(Until([&] { return probe->GetState() == cInfoPaneLayer::kIdle; }));
}

TEST_F(InfoPaneLayerTest, DeactivateWhileHidingForATurnStaysOff) {
  ASSERT_TRUE(Show(probe));
  // Hides the layer with a flag to come back once the turn is over. Deactivate clears that flag,
  // so the end of the out leaves the layer off.
  probe->PrepareForOrientationChange();
  EXPECT_EQ(probe->GetState(), cInfoPaneLayer::kHiding);
  EXPECT_TRUE(probe->IsResuming());
  probe->Deactivate(0);
  EXPECT_FALSE(probe->IsResuming());
  ASSERT_TRUE(Until([&] { return probe->GetState() != cInfoPaneLayer::kHiding; }));
  EXPECT_EQ(probe->GetState(), cInfoPaneLayer::kOff);
}

TEST_F(InfoPaneLayerTest, ATurnOfTheDisplayHidesAndShowsItAgain) {
  ASSERT_TRUE(Show(probe));
  // Because the resume flag was set, the end of the out leads to waiting rather than off, and the
  // layer then shows again by itself.
  probe->PrepareForOrientationChange();
  ASSERT_TRUE(Until([&] { return probe->GetState() != cInfoPaneLayer::kHiding; }));
  EXPECT_EQ(probe->GetState(), cInfoPaneLayer::kWaiting);
  EXPECT_TRUE(probe->IsReadyForOrientationChange());
  ASSERT_TRUE(Rests());
}

TEST_F(InfoPaneLayerTest, AFocusedPaneThatTurnsInvalidMakesTheLayerTurnOn) {
  ASSERT_TRUE(Show(probe));
  // The next frame's ProcessPane reports the focused pane invalid, and the layer turns to the next
  // valid pane on its own.
  Probe(probe, 0)->valid = false;
  Frames(1);
  EXPECT_EQ(probe->GetState(), cInfoPaneLayer::kScrolling);
  ASSERT_TRUE(Rests());
  EXPECT_EQ(probe->GetFocusedPane(), Pane(1));
  EXPECT_EQ(probe->GetDial()->FindOption(Pane(0)), -1) << "no longer focused, no longer on the dial";
}

TEST_F(InfoPaneLayerTest, APaneFinishedBeforeTheOutEndsIsForgottenAndTheFirstValidComesFirst) {
  ASSERT_TRUE(Show(probe));
  GUI::sButtonEventData next = Button(29);
  probe->OnButtonEvent(next);
  ASSERT_TRUE(Rests());
  ASSERT_EQ(probe->GetFocusedPane(), Pane(1));
  probe->Deactivate(0);
  Pane(1)->Deactivated();  // finishes before the out
  Frames(1);
  EXPECT_EQ(probe->GetFocusedPane(), nullptr);
  ASSERT_TRUE(Until([&] { return probe->GetState() == cInfoPaneLayer::kOff; }));
  // With pane 0 invalid and no pane remembered, the next show starts at the first valid pane,
  // which is pane 1.
  Probe(probe, 0)->valid = false;
  ASSERT_TRUE(Show(probe));
  EXPECT_EQ(probe->GetFocusedPane(), Pane(1)) << "the first valid pane";
}

TEST_F(InfoPaneLayerTest, TheTableIconFollowsTheTableUnlessThePaneShowsItsOwn) {
  ASSERT_TRUE(Show(probe));
  auto* icon = static_cast<cTableIconComponent*>(
      probe->GetComponentGroup().GetComponent(cInfoPaneLayer::kTableIconId));
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->GetTableID(), 1);
  // The icon reads the active table id every frame, and so does every pane.
  gActiveTableID = 2;
  Frames(1);
  EXPECT_EQ(icon->GetTableID(), 2);
  EXPECT_EQ(Probe(probe, 1)->seenTable, 2) << "every pane is asked about the table";
  // While the focused pane overrides the icon, changes of table leave the icon as it was.
  Probe(probe, 0)->iconOverride = true;
  gActiveTableID = 1;
  Frames(1);
  EXPECT_EQ(icon->GetTableID(), 2) << "the focused pane shows its own icon";
  GUI::sButtonEventData next = Button(29);
  probe->OnButtonEvent(next);
  ASSERT_TRUE(Rests());
  EXPECT_EQ(icon->GetTableID(), 1) << "at rest on a pane without its own icon, the table's again";
}

// A picture that tells when it goes.
class WatchedTexture final : public Jy::PlaneTexture {
 public:
  // Holds a reference to a flag owned by the test. The flag must outlive the texture.
  explicit WatchedTexture(bool& gone) : mGone(gone) {}
  ~WatchedTexture() override { mGone = true; }

 private:
  bool& mGone;
};

// The icon keeps a count of an explicit texture: the pane that handed it
// over may let it go, and the icon still has it to show when it activates.
TEST_F(InfoPaneLayerTest, AnExplicitIconTextureLivesAsLongAsTheIconHoldsIt) {
  auto* icon = static_cast<cTableIconComponent*>(
      probe->GetComponentGroup().GetComponent(cInfoPaneLayer::kTableIconId));
  ASSERT_NE(icon, nullptr);
  bool gone = false;
  {
    // When the scope ends, the local SharedPointer lets go. The texture survives only if the icon
    // keeps its own count.
    Jy::SharedPointer<Jy::PlaneTexture> picture(new WatchedTexture(gone));
    icon->SetTexture(picture.get());
  }
  EXPECT_FALSE(gone) << "handed over and let go by its owner";
  EXPECT_NE(icon->GetExplicitTexture(), nullptr);
  // A table id replaces the explicit texture, and that drops the icon's count, which was the last
  // one.
  icon->SetTableID(5);
  EXPECT_TRUE(gone) << "the icon let it go for the table's";
  EXPECT_EQ(icon->GetExplicitTexture(), nullptr);
}

TEST_F(InfoPaneLayerTest, AGroupShowsItsUnlockedIconAndAnUnknownIdNone) {
  auto* preview = new cPreviewTableInfo;
  previews.push_back(preview);
  preview->isGroup = true;
  // Group 3, together with a preview marked as a group, makes this record a group. Record 8 has
  // group -1 and stands alone.
  cTableInfoBase& group = AddTable(9, "Group", "A group", 6, 3);
  group.preview = preview;
  ASSERT_TRUE(group.icon.Create(Jy::PureString("gui_table_icon.jyt"), true));
  ASSERT_TRUE(group.iconUnlocked.Create(Jy::PureString("gui_highlight.jyt"), true));
  cTableInfoBase& single = AddTable(8, "Table", "A table", 6, -1);
  ASSERT_TRUE(single.icon.Create(Jy::PureString("gui_table_icon.jyt"), true));
  ASSERT_TRUE(Show(probe));
  auto* icon = static_cast<cTableIconComponent*>(
      probe->GetComponentGroup().GetComponent(cInfoPaneLayer::kTableIconId));
  ASSERT_NE(icon, nullptr);
  // Polls for up to 120 frames, because the shown texture changes over later frames rather than at
  // once.
  const auto shows = [&](const Jy::Texture* texture) {
    return Until([&] { return icon->GetShownTexture().texture() == texture; }, 120);
  };
  gActiveTableID = 9;
  EXPECT_TRUE(shows(group.iconUnlocked.texture())) << "a group: its unlocked icon";
  gActiveTableID = 8;
  EXPECT_TRUE(shows(single.icon.texture())) << "a table: its icon";
  // No record has id 77, so there is no table icon to show.
  icon->SetTableID(77);
  const cGUIJYPlaneNode* plane = icon->GetPlane().AsPlane();
  ASSERT_NE(plane, nullptr);
  ASSERT_NE(plane->GetDefaultTexture(), nullptr);
  EXPECT_TRUE(shows(plane->GetDefaultTexture()->texture())) << "no record: no icon, the plane's own look";
  // The icons made here are destroyed before TearDown clears the table records.
  group.icon.Destroy();
  group.iconUnlocked.Destroy();
  single.icon.Destroy();
}

TEST_F(InfoPaneLayerTest, ASinglePaneTakesNoTouches) {
  cInfoPaneLayer* single = Layer("InfoPaneSingle");
  ASSERT_NE(single, nullptr);
  ASSERT_TRUE(Show(single));
  GUI::sTouchEventData touch;
  touch.touchId = 0;
  EXPECT_FALSE(single->OnTouchEvent(touch));
}

TEST_F(InfoPaneLayerTest, ALayerTakesAtMostThirtyTwoPanesAndWithoutPanesNeverShows) {
  // A bare layer that is never loaded. With no panes, Activate leaves it off.
  cInfoPaneLayer layer;
  layer.Activate(0);
  EXPECT_EQ(layer.GetState(), cInfoPaneLayer::kOff) << "nothing to show";
  for (std::int32_t i = 0; i < cInfoPaneLayer::kMaxPanes; ++i)
    ASSERT_TRUE(layer.AddPane(Jy::PureString("P"), Jy::PureString("info_description.cfg"), Jy::PureString(),
                              new cProbeInfoPane));
  // The refused pane is not taken by the layer, so the test deletes it itself.
  auto* extra = new cProbeInfoPane;
  EXPECT_FALSE(
      layer.AddPane(Jy::PureString("P"), Jy::PureString("info_description.cfg"), Jy::PureString(), extra));
  delete extra;
  EXPECT_EQ(layer.GetPanes().count, cInfoPaneLayer::kMaxPanes);
  // Each pane's handler is given the index it was added at.
  EXPECT_EQ(cInfoPaneLayer::HandlerOf(layer.GetPanes()[31])->GetIndex(), 31);
  layer.Destroy();
}

TEST_F(InfoPaneLayerTest, AThirtyThirdPaneInTheDataIsRefusedNamingTheFile) {
  // Builds a layer named Many with 33 panes, P0 to P32. The 33rd pane is P32.
  std::string config = "Many = {\n  Class = cInfoPaneLayer\n  Movie = \"info_pane.cfg\"\n";
  for (int i = 0; i < 33; ++i)
    config +=
        "  P" + std::to_string(i) + " = { Handler = cProbeInfoPane  Movie = \"info_description.cfg\" }\n";
  config += "}\n";
  Jy::Config parsed;
  Jy::TextFileMessages messages;
  ASSERT_TRUE(parsed.load(Jy::ConstString(config.c_str()), messages));
  cConfigSerializer serializer;
  JyTest::LogCapture log(log_gui);
  // The file name passed here is what the log message is expected to contain, together with the
  // pane's path Many.P32.
  serializer.Create(parsed, Jy::PureString("many_panes.cfg"));
  ASSERT_EQ(serializer.GetRootObjects().count, 1);
  auto* layer = static_cast<cInfoPaneLayer*>(serializer.GetRootObjects()[0].mObject);
  EXPECT_EQ(layer->GetPanes().count, 32);
  EXPECT_TRUE(log.Saw("many_panes.cfg"));
  EXPECT_TRUE(log.Saw("Many.P32"));
  // The object pointer is copied before the layer is destroyed, so that its class can still free
  // the object afterwards.
  cObjectPtr object = serializer.GetRootObjects()[0];
  layer->Destroy();
  object.mClass->DestroyObject(object);
}

TEST_F(InfoPaneLayerTest, TheGUIRootEndsWhileTheDefaultPaneIsShown) {
  // Brings the default layers up in the same order as Load: gather the loads, load the textures,
  // initialize with the uploads, upload the graphics, and post.
  cLOMDefaultLayersHolder& defaults = holder->GetDefaultLayers();
  defaults.addTo(holder->loads);
  Jy::bitmapRepository.loadTextures_(nullptr, false);
  defaults.initialize(holder->uploads);
  GUI::gGUI.GetGraphicsLib().Upload();
  defaults.postInitialize();
  auto* panes = static_cast<cInfoPaneLayer*>(GUI::gGUI.GetGUILayerByName(Jy::PureString("InfoPane")).get());
  ASSERT_NE(panes, nullptr);
  ASSERT_TRUE(Show(panes));
  ASSERT_TRUE(panes->GetMovie()->IsShown());
  // The held layers give their models back before the models' library
  // goes (a use after free before).
  GUI::gGUI.Destroy();
  // With the root ended, TearDown's IsInitialized check skips the graphics library.
  holder = nullptr;
  EXPECT_FALSE(GUI::gGUI.IsInitialized());
}

}  // namespace
}  // namespace InfoPaneTest
