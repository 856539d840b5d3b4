// The popup-screen layer of the generated "main_menu.cfg" ("Popups"), owned
// by a menu host as the program's layers are, with its real popups: boxes
// shown by the message-box service, pushed aside and brought back with their
// screen stack, ended by Close, Back and taps; the special message box's
// buttons, input and delegates; the terms popups' Back and links; the
// notification popup.
#include "menu/layers/GUIPopupScreenLayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "content/VODHandler.h"
#include "gui/GUI.h"
#include "gui/input/GUIButtonEvent.h"
#include "gui/input/GUITouchEvent.h"
#include "gui/layout/GUIAreaLayoutComponent.h"
#include "gui/movie/GUIJYModelNode.h"
#include "jy/scene/Model.h"
#include "menu/GUIMsgBox.h"
#include "menu/LOMMenuObject.h"
#include "menu/LOMRenderFlags.h"
#include "menu/SpecialMsgBox.h"
#include "menu/TexturedInformMsgBox.h"
#include "menu/screens/EULAPopupScreens.h"
#include "menu/screens/SpecialMsgBoxPopupScreen.h"
#include "menu/screens/TexturedInformScreen.h"
#include "platformlib/process/ProcessManager.h"
#include "shell/StringTable.h"
#include "tests/menu/layers/PackageHolder.h"
#include "tests/support/FakePlatformServices.h"
#include "tools/guipack/GuiPopupKit.h"

namespace {

// One program frame at sixty per second. Every helper advances time in steps of this size, so the
// default limit of 240 frames is four seconds and the 40-frame loops below are two thirds of a
// second.
constexpr float kFrame = 1.0f / 60.0f;
using Popup = cGUIPopupScreenMBoxInstance;

// Builds a Ucs2 string from a NUL-terminated narrow string. Its length is measured with
// char_traits, so the argument must end in NUL.
Jy::Ucs2 Wide(const char* text) {
  Jy::Ucs2 wide;
  wide.set(text, static_cast<std::int32_t>(std::char_traits<char>::length(text)));
  return wide;
}

// Copies each UCS-2 unit into a char by truncation. Only units below 256 survive unchanged, which
// is enough for the ASCII captions compared here, such as "text of MBCANCEL".
std::string Narrow(const Jy::PureUcs2& text) {
  std::string out;
  for (std::int32_t i = 0; i < text.length; ++i) out += static_cast<char>(text.data[i]);
  return out;
}

// Each test gets a loaded package, a string table of its own installed globally, and the menu host
// built from main_menu.cfg. The layer named "Popups" is kept in layer.
class PopupLayerTest : public MenuTest::PackageGlFixture {
 protected:
  PopupLayerTest() : PackageGlFixture(64) {}

  // The string table is installed before the host loads, so any lookup from then on finds the test
  // keys. SetUp stops early if the package fixture already failed fatally, because the host could
  // not be loaded.
  void SetUp() override {
    PackageGlFixture::SetUp();
    if (HasFatalFailure()) return;
    // Each key maps to "text of " plus the key, so a test can tell which key produced a caption by
    // narrowing it and comparing.
    for (const char* key : {"EULA_ENFORCE", "GUI_BACK", "MBCANCEL", "PICK_ONE"})
      table.addData(Jy::PureString(key), Wide((std::string("text of ") + key).c_str()));
    // The table is sorted once, after every key has been added and before it is made the global
    // instance.
    table.sort();
    // The previous global instance is saved so that TearDown can restore it.
    previousTable = StringTable::sInstance;
    StringTable::sInstance = &table;
    host = MenuTest::LoadHost(*holder, "main_menu.cfg");
    // Scans every layer by name. If a layer named "Popups" is not a cGUIPopupScreenLayer, the
    // dynamic_cast leaves layer null and the ASSERT below fails the test.
    for (std::int32_t i = 0; i < host->GetLayers().count; ++i) {
      if (host->GetLayers()[i]->GetLayerName() == Jy::PureString("Popups"))
        layer = dynamic_cast<cGUIPopupScreenLayer*>(host->GetLayers()[i].get());
    }
    ASSERT_NE(layer, nullptr);
    // The service's channels work after the first update.
    PlatformLib::gProcessManager.Update();
  }
  // Undoes SetUp in reverse order. The test's box references are dropped first, then the
  // message-box handler is destroyed if one exists, and only then is the host unloaded and the
  // processes settled.
  void TearDown() override {
    boxes.clear();
    if (cGUIMsgBoxHandler::Peek() != nullptr) cGUIMsgBoxHandler::Destroy();
    MenuTest::UnloadHost(host);
    MenuTest::SettleProcesses();
    // Resets the eula links to a value-initialised record, undoing any links a test set through
    // SetEula.
    gVODHandler.SetEula(VODHandler::sEula());
    StringTable::sInstance = previousTable;
    PackageGlFixture::TearDown();
  }

  void frame() { MenuTest::ProgramFrame(kFrame); }
  // Runs frames until the predicate holds or the limit runs out. It returns whether the predicate
  // came true, so callers wrap it in ASSERT_TRUE.
  bool frames(const std::function<bool()>& until, int limit = 240) {
    return MenuTest::FramesUntil(until, kFrame, limit);
  }
  template <class B>
  B* open(B* box, std::int8_t priority = 0) {
    box->priority = priority;
    boxes.emplace_back(box);
    cGUIMsgBoxHandler::Get()->OpenMsgBox(box, box->channel);
    return box;
  }
  GUI::cGUIScreen* screen(const char* name) const { return layer->GetScreenByName(Jy::PureString(name)); }
  // The screen is the layer's current one and has finished coming in.
  bool showing(const char* name) {
    // Both conditions are required: the named screen must be the layer's current one and must also
    // have reached the kActive state.
    return frames([&] {
      return layer->mCurrent == screen(name) && screen(name)->GetState() == GUI::cGUIScreen::kActive;
    });
  }
  bool ended(cGUIMsgBoxInstance* box) {
    // A box has ended only once it is closed and the layer has gone inactive, meaning no other
    // popup remains on it.
    return frames([&] { return !box->IsOpen() && !layer->IsActive(); });
  }
  // The popups' classes are the configuration's (checked by the first test).
  template <class H>
  H& handler(const char* name) const {
    // The static_cast is unchecked. It relies on the configured handler classes that the first
    // test verifies.
    return *static_cast<H*>(screen(name)->GetHandler());
  }
  // A button event straight to the layer, as the GUI root hands it on.
  void press(std::int32_t button) {
    // Only the button field is set; the rest of the event keeps its default values.
    GUI::sButtonEventData event;
    event.button = button;
    layer->OnButtonEvent(event);
  }

  StringTable table;
  StringTable* previousTable = nullptr;
  std::unique_ptr<cLOMMenuObject> host;
  cGUIPopupScreenLayer* layer = nullptr;
  std::vector<PlatformLib::PPtr<cGUIMsgBoxInstance>> boxes;
};

// ---------------------------------------------------------------- the layer

TEST_F(PopupLayerTest, TheLayerIsThePresenterOfPopupBoxesAndDrawsOnlyAfterThePostEffect) {
  // Looks up the presenter interface through the layer's class RTI. A null object means the layer
  // does not provide it.
  const cObjectPtr presenter =
      cObjectPtr(layer, layer->GetClass()).GetInterface(&cGUIPopupScreenLayerInterface::s_ClassRTI);
  ASSERT_NE(presenter.mObject, nullptr);
  const cObjectPtr screens =
      cObjectPtr(layer, layer->GetClass()).GetInterface(&cLOMScreenLayerInterface::s_ClassRTI);
  ASSERT_NE(screens.mObject, nullptr);
  // The popup layer must not claim to be the main screen layer.
  EXPECT_FALSE(static_cast<cLOMScreenLayerInterface*>(screens.mObject)->IsMainScreenLayer());
  // Pairs each popup screen name with the handler class the configuration is expected to attach to
  // it.
  const std::pair<const char*, cClassRTIBase*> popups[] = {
      {"ShowEULAStartPopup", &cShowEULAStartPopupScreen::s_ClassRTI},
      {"ShowEULAPopup", &cShowEULAPopupScreen::s_ClassRTI},
      {"SpecialMsgBoxPopup", &cSpecialMsgBoxPopupScreen::s_ClassRTI},
      {"TexturedInformScreen", &cTexturedInformScreen::s_ClassRTI}};
  for (const auto& [name, cls] : popups) {
    ASSERT_NE(screen(name), nullptr) << name;
    EXPECT_EQ(screen(name)->GetHandler()->GetClass(), cls) << name;
  }
  // Activation parameter 3 and priority 5. The box keeps the default channel 0, and the parameter
  // reappears on the screen's handler below.
  Popup* box = open(new Popup("ShowEULAStartPopup", 3), 5);
  EXPECT_EQ(box->channel, 0);
  ASSERT_TRUE(showing("ShowEULAStartPopup"));
  EXPECT_EQ(layer->GetState(), cGUIPopupScreenLayer::kActive);
  EXPECT_EQ(handler<cPopupScreenBase>("ShowEULAStartPopup").GetActivationParam(), 3);
  EXPECT_TRUE(layer->IsCursorShown());
  EXPECT_NE(layer->GetScene().explicitCamera, nullptr);
}

TEST_F(PopupLayerTest, ATwoScreenPopupPushedAsideComesBackWithBoth) {
  Popup* terms = open(new Popup("ShowEULAStartPopup", 3), 5);
  ASSERT_TRUE(showing("ShowEULAStartPopup"));
  // The popup goes on to its second screen, as "info" would.
  layer->NavForward(Jy::PureString("ShowEULAPopup"), 9, 0);
  ASSERT_TRUE(showing("ShowEULAPopup"));
  ASSERT_EQ(layer->mStack.count, 2);

  // A more urgent box on the same channel pushes it aside.
  auto* urgent = open(new cTexturedInformMsgBoxInstance("pic", 1, ""), 0);
  ASSERT_TRUE(showing("TexturedInformScreen"));
  EXPECT_EQ(terms->GetResult(), cGUIMsgBoxInstance::resultPushedAside);
  EXPECT_TRUE(terms->IsOpen());
  EXPECT_EQ(layer->mStack.count, 1);

  handler<cTexturedInformScreen>("TexturedInformScreen").Close(0);
  ASSERT_TRUE(frames([&] { return !urgent->IsOpen(); }));
  EXPECT_EQ(urgent->GetResult(), 0);

  // Both come back: the lower screen on the stack, the upper one shown
  // again with the flags it had.
  ASSERT_TRUE(showing("ShowEULAPopup"));
  ASSERT_EQ(layer->mStack.count, 2);
  EXPECT_EQ(layer->mStack[0], screen("ShowEULAStartPopup"));
  EXPECT_EQ(layer->mStack[1], screen("ShowEULAPopup"));
  EXPECT_EQ(handler<cPopupScreenBase>("ShowEULAPopup").GetActivationParam(), 9);
  // The saved stack is empty once it has been given back, so a later push would save afresh.
  EXPECT_EQ(terms->GetSavedCount(), 0);
  // Closing the upper screen ends the whole box with the value passed to Close, here 6.
  handler<cShowEULAPopupScreen>("ShowEULAPopup").Close(6);
  ASSERT_TRUE(ended(terms));
  EXPECT_EQ(terms->GetResult(), 6);
}

TEST_F(PopupLayerTest, BackOnOneScreenEndsWithSixAndCloseZeroWithZero) {
  auto* first = open(new cTexturedInformMsgBoxInstance("pic", 1, ""));
  ASSERT_TRUE(showing("TexturedInformScreen"));
  // The hiddenFocus button on this screen ends the box with resultClosed, while the explicit
  // Close(0) further down ends the second box with 0.
  press(GUI::eButton::hiddenFocus);
  ASSERT_TRUE(ended(first));
  EXPECT_EQ(first->GetResult(), cGUIMsgBoxInstance::resultClosed);

  auto* second = open(new cTexturedInformMsgBoxInstance("pic", 1, ""));
  ASSERT_TRUE(showing("TexturedInformScreen"));
  handler<cTexturedInformScreen>("TexturedInformScreen").Close(0);
  ASSERT_TRUE(ended(second));
  EXPECT_EQ(second->GetResult(), 0);
}

TEST_F(PopupLayerTest, AStackDeeperThanTheBoxKeepsItsTopEight) {
  // Ten screens deep: the two at the bottom do not come back.
  Jy::DynamicArray<GUI::cGUIScreen*> stack;
  // Cycles through the layer's screens by modulo, so ten entries can be built however many screens
  // exist.
  for (std::int32_t i = 0; i < 10; ++i) stack.add(layer->mScreens[i % layer->mScreens.count]);
  PlatformLib::PPtr<Popup> box(new Popup("ShowEULAPopup", 0));
  box->SaveStack(stack);
  // With ten entries and a bound of kMaxSavedScreens, entries 2 to 9 become saved slots 0 to 7.
  // Index 8 and index -1 are out of range and give null.
  ASSERT_EQ(box->GetSavedCount(), Popup::kMaxSavedScreens);
  for (std::int32_t i = 0; i < Popup::kMaxSavedScreens; ++i)
    EXPECT_EQ(box->GetSavedScreen(i), stack[i + 2]) << i;
  EXPECT_EQ(box->GetSavedScreen(8), nullptr);
  EXPECT_EQ(box->GetSavedScreen(-1), nullptr);
  // Within the bound the whole stack is kept.
  stack.resize(3);
  box->SaveStack(stack);
  ASSERT_EQ(box->GetSavedCount(), 3);
  EXPECT_EQ(box->GetSavedScreen(2), stack[2]);
}

TEST_F(PopupLayerTest, ABoxThatIsNotShownIsNotTakenDownAndAnUnknownScreenEndsWithoutAChoice) {
  Popup* shown = open(new Popup("ShowEULAStartPopup", 0), 5);
  ASSERT_TRUE(showing("ShowEULAStartPopup"));
  PlatformLib::PPtr<Popup> other(new Popup("ShowEULAStartPopup", 0));
  // Deactivating a box that was never opened leaves the shown popup untouched.
  layer->DeactivateInstance(other.Get());
  EXPECT_EQ(layer->mCurrent, screen("ShowEULAStartPopup"));
  handler<cShowEULAStartPopupScreen>("ShowEULAStartPopup").Close(1);
  ASSERT_TRUE(ended(shown));
  EXPECT_EQ(shown->GetResult(), 1);

  // A box whose screen name the layer does not know closes by itself with resultClosed.
  Popup* unknown = open(new Popup("NoSuchPopup", 0));
  ASSERT_TRUE(frames([&] { return !unknown->IsOpen(); }));
  EXPECT_EQ(unknown->GetResult(), cGUIMsgBoxInstance::resultClosed);
}

TEST_F(PopupLayerTest, BackWhileTurningGoesToTheScreenItself) {
  Popup* box = open(new Popup("ShowEULAStartPopup", 0), 5);
  ASSERT_TRUE(showing("ShowEULAStartPopup"));
  // While the layer prepares for rotation, a Back press is still routed to the current screen.
  // That screen's buttons ignore Back, so the box stays open with noResult.
  layer->PrepareForOrientationChange();
  press(GUI::eButton::back);
  // The start popup's own buttons ignore Back: it stays.
  frame();
  EXPECT_TRUE(box->IsOpen());
  EXPECT_EQ(box->GetResult(), cGUIMsgBoxInstance::noResult);
  EXPECT_TRUE(frames([&] { return layer->IsReadyForOrientationChange(); }));
  // After the layer reports ready, ChangeOrientation returns it to kActive with the same popup
  // showing.
  layer->ChangeOrientation(0);
  EXPECT_EQ(layer->GetState(), cGUIPopupScreenLayer::kActive);
  ASSERT_TRUE(showing("ShowEULAStartPopup"));
}

// ---------------------------------------------------------------- the special box

class SpecialBoxTest : public PopupLayerTest {
 protected:
  // Builds and opens a special box. The first normal button gets id 1 and the others -1, all
  // captioned from the key MBCANCEL. List buttons get id -1 and the key PICK_ONE. Each EXPECT_TRUE
  // checks the record still fits.
  cSpecialMsgBoxInstance* special(std::int32_t normal, std::int32_t list) {
    auto* box = new cSpecialMsgBoxInstance;
    box->text = Wide("Pick one");
    for (std::int32_t i = 0; i < normal; ++i) {
      cSpecialMsgBoxInstance::sButton button;
      button.Setup(i == 0 ? 1 : -1, Jy::PureString("MBCANCEL"), {});
      EXPECT_TRUE(box->AddNormalButton(button));
    }
    for (std::int32_t j = 0; j < list; ++j) {
      cSpecialMsgBoxInstance::sButton button;
      button.Setup(-1, Jy::PureString("PICK_ONE"), {});
      EXPECT_TRUE(box->AddListButton(button));
    }
    return open(box);
  }
  cSpecialMsgBoxPopupScreen* popup() const {
    return &handler<cSpecialMsgBoxPopupScreen>("SpecialMsgBoxPopup");
  }
  // The world-space x position of a normal button's area, used to tell the middle, left and right
  // slots apart.
  float normalX(std::int32_t i) const {
    return popup()->GetNormalButton(i)->GetAreaWorldMatrix().translation().x;
  }
  // An input event as the screen gets it.
  void input(std::int32_t button) {
    GUI::sButtonEventData event;
    event.button = button;
    EXPECT_TRUE(screen("SpecialMsgBoxPopup")->OnButtonEvent(event)) << "consumed";
  }

 public:
  // Target for a list button's delegate. It counts calls, records the box it was given and answers
  // !keep, so while keep is true it answers false.
  bool Keep(cSpecialMsgBoxInstance* box) {
    ++calls;
    seen = box;
    return !keep;
  }

 protected:
  int calls = 0;
  cSpecialMsgBoxInstance* seen = nullptr;
  bool keep = true;
};

TEST_F(SpecialBoxTest, OneNormalButtonStandsInTheMiddleTwoStartOnTheLeft) {
  cSpecialMsgBoxInstance* one = special(1, 0);
  // A special box opens on channel 1, unlike the popup and notification boxes on channel 0.
  EXPECT_EQ(one->channel, 1);
  EXPECT_EQ(one->flags, 4u);
  ASSERT_TRUE(showing("SpecialMsgBoxPopup"));
  EXPECT_EQ(Narrow(one->normalButtons[0].caption), "text of MBCANCEL");
  // With one normal button, slot 0 is active and slot 1 is not, and slot 0 sits near x = 0.
  EXPECT_TRUE(popup()->GetNormalButton(0)->HasFlags(GUI::cGUIComponent::kFlagActive));
  EXPECT_FALSE(popup()->GetNormalButton(1)->HasFlags(GUI::cGUIComponent::kFlagActive));
  EXPECT_NEAR(normalX(0), 0.0f, 0.01f) << "dummy_button02";
  popup()->Close(0);
  ASSERT_TRUE(ended(one));

  cSpecialMsgBoxInstance* two = special(2, 0);
  ASSERT_TRUE(showing("SpecialMsgBoxPopup"));
  EXPECT_TRUE(popup()->GetNormalButton(1)->HasFlags(GUI::cGUIComponent::kFlagActive));
  // With two normal buttons, both are active and they sit left and right of the centre by more
  // than one unit each.
  EXPECT_LT(normalX(0), -1.0f) << "dummy_button01";
  EXPECT_GT(normalX(1), 1.0f);
  popup()->Close(1);
  ASSERT_TRUE(ended(two));
  EXPECT_EQ(two->GetResult(), 1);
}

TEST_F(SpecialBoxTest, TwoListButtonsAreLaidOutAndTheOthersDeactivated) {
  special(1, 2);
  ASSERT_TRUE(showing("SpecialMsgBoxPopup"));
  // The screen has four list slots. With two records only slots 0 and 1 are active, and the button
  // area's layout holds exactly two children.
  for (std::int32_t j = 0; j < 4; ++j)
    EXPECT_EQ(popup()->GetListButton(j)->HasFlags(GUI::cGUIComponent::kFlagActive), j < 2) << j;
  ASSERT_NE(popup()->GetButtonArea()->GetLayout(), nullptr);
  EXPECT_EQ(popup()->GetButtonArea()->GetLayout()->GetChildCount(), 2);
  // A column: the second below the first.
  const float y0 = popup()->GetListButton(0)->GetAreaWorldMatrix().translation().y;
  const float y1 = popup()->GetListButton(1)->GetAreaWorldMatrix().translation().y;
  // A greater y is higher, so the first list button is placed above the second.
  EXPECT_GT(y0, y1);
}

TEST_F(SpecialBoxTest, BackCodeTwelveClosesWithEightOnlyWithANormalButton) {
  cSpecialMsgBoxInstance* without = special(0, 1);
  ASSERT_TRUE(showing("SpecialMsgBoxPopup"));
  // Without a normal button, hiddenFocus is consumed but closes nothing; the box is then closed by
  // hand.
  input(GUI::eButton::hiddenFocus);
  frame();
  EXPECT_TRUE(without->IsOpen()) << "consumed, nothing else";
  popup()->Close(2);
  ASSERT_TRUE(ended(without));

  cSpecialMsgBoxInstance* with = special(1, 1);
  ASSERT_TRUE(showing("SpecialMsgBoxPopup"));
  // With a normal button, the same input ends the box with resultBack.
  input(GUI::eButton::hiddenFocus);
  ASSERT_TRUE(ended(with));
  EXPECT_EQ(with->GetResult(), cGUIMsgBoxInstance::resultBack);
}

TEST_F(SpecialBoxTest, ARecordChosenByItsButtonCodeClosesWithItsResult) {
  // The normal record 0 has the id 1: button code 1 chooses it.
  cSpecialMsgBoxInstance* box = special(1, 2);
  ASSERT_TRUE(showing("SpecialMsgBoxPopup"));
  // eButton::back selects normal record 0, whose id special() set to 1. The box closes with that
  // record's index, 0.
  input(GUI::eButton::back);
  ASSERT_TRUE(ended(box));
  EXPECT_EQ(box->GetResult(), 0);

  // A list record with its own code closes with 2 + its index.
  cSpecialMsgBoxInstance* list = special(1, 2);
  // The id is changed after opening; the screen reads it when the input arrives. List record 1
  // closes the box with 2 + 1 = 3.
  list->listButtons[1].id = 7;
  ASSERT_TRUE(showing("SpecialMsgBoxPopup"));
  input(7);
  ASSERT_TRUE(ended(list));
  EXPECT_EQ(list->GetResult(), 3);
}

TEST_F(SpecialBoxTest, ADelegateThatAnswersFalseKeepsTheBoxOpen) {
  cSpecialMsgBoxInstance* box = special(1, 2);
  // Binds Keep as the delegate of list record 0, which the screen shows as component kFirstList.
  box->listButtons[0].delegate =
      cSpecialMsgBoxInstance::Callback::create<SpecialBoxTest, &SpecialBoxTest::Keep>(*this);
  ASSERT_TRUE(showing("SpecialMsgBoxPopup"));
  // A click of list button 0 (component id 3).
  popup()->OnComponentEvent(GUI::kEventActivated, cSpecialMsgBoxPopupScreen::kFirstList);
  frame();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(seen, box);
  EXPECT_TRUE(box->IsOpen());
  EXPECT_EQ(box->GetResult(), cGUIMsgBoxInstance::noResult);
  // Focus events do nothing; a yes from the delegate closes with 2.
  popup()->OnComponentEvent(GUI::kEventFocused, cSpecialMsgBoxPopupScreen::kFirstList);
  EXPECT_EQ(calls, 1);
  keep = false;
  // Now the delegate answers true, and the box closes with 2 + 0 = 2.
  popup()->OnComponentEvent(GUI::kEventActivated, cSpecialMsgBoxPopupScreen::kFirstList);
  ASSERT_TRUE(ended(box));
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(box->GetResult(), 2);
}

TEST_F(SpecialBoxTest, RecordsBeyondTheBoxAreRefusedAndCountsOutsideAreBounded) {
  PlatformLib::PPtr<cSpecialMsgBoxInstance> box(new cSpecialMsgBoxInstance);
  cSpecialMsgBoxInstance::sButton button;
  // The records hold at most two normal buttons and four list buttons. An add beyond that returns
  // false.
  for (int i = 0; i < 2; ++i) EXPECT_TRUE(box->AddNormalButton(button));
  EXPECT_FALSE(box->AddNormalButton(button));
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(box->AddListButton(button));
  EXPECT_FALSE(box->AddListButton(button));
  // A creator that raises a count by hand past the records.
  box->normalButtonCount = 9;
  box->listButtonCount = -3;
  EXPECT_EQ(box->GetNormalButtonCount(), 2);
  EXPECT_EQ(box->GetListButtonCount(), 0);
  EXPECT_EQ(box->GetScreenName(), Jy::PureString("SpecialMsgBoxPopup"));
}

// Focused, a button lifts towards the viewer: its caption's rectangle and
// its icon rise with the plate at every frame, never left behind it where
// the plate would hide them.
TEST_F(SpecialBoxTest, AFocusedButtonLiftsWithItsCaptionAndIconInFrontOfItsPlate) {
  special(1, 2);
  ASSERT_TRUE(showing("SpecialMsgBoxPopup"));
  const struct {
    const char* path;
    cEULAPopupScreenButton* button;
    bool icon;
  } cases[] = {
      {"Root.Window.ListButton00", popup()->GetListButton(0), true},
      {"Root.Window.ListButton01", popup()->GetListButton(1), true},
      {"Root.Window.NormalButton00", popup()->GetNormalButton(0), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    ASSERT_NE(c.button, nullptr);
    // The button's own movie holds a model node at the given path. The spaces "quad", "Area" and
    // "icon" are its plate, caption rectangle and icon, and the normal button has no icon.
    auto* model = dynamic_cast<cGUIJYModelNode*>(
        c.button->GetAnim().GetMovie()->GetRoot()->GetNode(Jy::PureString(c.path)));
    ASSERT_NE(model, nullptr);
    Jy::Fp::Transformable* plate = model->FindSpaceByName(Jy::PureString("quad"));
    Jy::Fp::Transformable* caption = model->FindSpaceByName(Jy::PureString("Area"));
    Jy::Fp::Transformable* icon = model->FindSpaceByName(Jy::PureString("icon"));
    ASSERT_NE(plate, nullptr);
    ASSERT_NE(caption, nullptr);
    ASSERT_EQ(icon != nullptr, c.icon);
    const float rest = plate->worldMatrix().translation().z;
    // At rest unfocused first: focus taken mid-way turns back from there.
    c.button->OnFocusLost();
    for (int f = 0; f < 40; ++f) frame();
    c.button->OnFocused();
    float highest = rest;
    for (int f = 0; f < 40; ++f) {
      frame();
      const float face = plate->worldMatrix().translation().z;
      highest = std::max(highest, face);
      // On every frame the caption, and the icon where there is one, must be at or in front of the
      // plate on z.
      EXPECT_GE(caption->worldMatrix().translation().z, face) << "frame " << f;
      if (icon != nullptr) {
        EXPECT_GE(icon->worldMatrix().translation().z, face) << "frame " << f;
      }
    }
    // The plate's highest point must exceed the first reading by more than 0.2, proving it
    // actually moved forward.
    EXPECT_GT(highest - rest, 0.2f) << "the plate lifts";
    c.button->OnFocusLost();
  }
}

TEST_F(SpecialBoxTest, TheHostDrawsTheBoxOverTheMenusOnlyAfterThePostEffect) {
  special(1, 2);
  ASSERT_TRUE(showing("SpecialMsgBoxPopup"));
  // PreRender runs before drawing so the popup's layout is current in both passes.
  GUI::gGUI.PreRender();
  const MenuTest::FlaggedPicture picture{*host, *context};
  auto draw = [&](std::int32_t flags) { picture.Draw(flags); };
  auto pixel = &MenuTest::FlaggedPicture::Pixel;
  // In the menus' own primary pass the box is not drawn, and the centre pixel keeps 0xFFFFFF.
  draw(LOMRenderFlags::kMenuOnPrimary | LOMRenderFlags::kPrimaryPass);
  EXPECT_EQ(pixel(0.0f, 0.0f), 0xFFFFFFu) << "not in the menus' own pass";
  draw(LOMRenderFlags::kAfterPostEffect);
  using namespace GuiPack;
  // The window beside its buttons' area, inside its painted rim.
  const auto windowColour = [](std::uint32_t colour) {
    // Accepts a pixel only when each of its three channels is within 2 of the reference colour.
    for (const int shift : {16, 8, 0})
      if (std::abs(static_cast<int>(colour >> shift & 0xFF) - static_cast<int>(0x3C3C5Au >> shift & 0xFF)) >
          2)
        return false;
    return true;
  };
  // 0.6 inside the window's left edge and below its centre, away from the buttons.
  const std::uint32_t window = pixel(-kPopupWindowWidth / 2.0f + 0.6f, -0.5f);
  EXPECT_TRUE(windowColour(window)) << std::hex << window;
  // The one normal button stands in the middle of the foot (the middle of
  // its painted face); the left dummy is empty window.
  const std::uint32_t middle = pixel(kPopupButtonX[1] + 0.6f, kPopupButtonY);
  EXPECT_GT(middle >> 16, 150u) << std::hex << middle;
  EXPECT_LT((middle >> 8) & 0xFF, 80u) << std::hex << middle;
  EXPECT_TRUE(windowColour(pixel(kPopupButtonX[0] - 0.6f, kPopupButtonY)))
      << std::hex << pixel(kPopupButtonX[0] - 0.6f, kPopupButtonY);
  // The list buttons' red at their right ends, one above the other, and
  // none below them.
  for (std::int32_t j = 0; j < 2; ++j) {
    const float y = popup()->GetListButton(j)->GetAreaWorldMatrix().translation().y;
    // 0.05 inside the right end of each list button, at that button's own height.
    const std::uint32_t red = pixel(kPopupListButtonWidth / 2.0f - 0.05f, y);
    EXPECT_GT(red >> 16, 150u) << j << " " << std::hex << red;
    EXPECT_LT((red >> 8) & 0xFF, 80u) << j << " " << std::hex << red;
  }
  // The darkening over what lies beside the window.
  const std::uint32_t outside = pixel(-kPopupWindowWidth / 2.0f - 0.5f, 0.0f);
  EXPECT_LT(outside >> 16, 0xC0u) << std::hex << outside;
  EXPECT_GT(outside >> 16, 0x30u) << std::hex << outside << " half transparent";
}

// ---------------------------------------------------------------- the terms popups

TEST_F(PopupLayerTest, BackOnTheTermsPageRemindsAndNeverCloses) {
  Popup* terms = open(new Popup("ShowEULAPopup", 0), 5);
  ASSERT_TRUE(showing("ShowEULAPopup"));
  for (int round = 0; round < 2; ++round) {
    // Each Back press on the terms page opens a reminder box on channel 1 instead of closing. It
    // has priority 1 and a single GUI_BACK button, and the terms page stays current.
    press(GUI::eButton::hiddenFocus);
    // The reminder is a standard box on channel 1.
    cGUIMsgBoxHandlerInstance* channel = cGUIMsgBoxHandler::Get()->GetChannel(1);
    ASSERT_TRUE(frames([&] { return channel->GetCurrent() != nullptr; })) << round;
    auto* reminder = dynamic_cast<cGUIDefaultMsgBoxInstance*>(channel->GetCurrent());
    ASSERT_NE(reminder, nullptr);
    EXPECT_EQ(Narrow(reminder->text), "text of EULA_ENFORCE");
    EXPECT_EQ(reminder->priority, 1);
    ASSERT_EQ(reminder->GetButtonCount(), 1);
    EXPECT_EQ(reminder->GetButton(0).textKey, Jy::PureString("GUI_BACK"));
    EXPECT_TRUE(terms->IsOpen());
    EXPECT_EQ(layer->mCurrent, screen("ShowEULAPopup"));
    // The reminder is closed directly through the handler. The second round shows a reminder
    // appears again for every press.
    cGUIMsgBoxHandler::Get()->CloseMsgBox(reminder);
    ASSERT_TRUE(frames([&] { return channel->GetCurrent() == nullptr; }));
  }
  // Accept closes it with 6.
  handler<cShowEULAPopupScreen>("ShowEULAPopup")
      .OnComponentEvent(GUI::kEventActivated, cShowEULAPopupScreen::kAccept);
  ASSERT_TRUE(ended(terms));
  EXPECT_EQ(terms->GetResult(), 6);
}

TEST_F(PopupLayerTest, TheStartNoticeClosesWithEachButtonsResult) {
  // Each of components 0, 1 and 2 ends the start notice with its own id as the result.
  for (std::int32_t button : {0, 1, 2}) {
    Popup* notice = open(new Popup("ShowEULAStartPopup", 0));
    ASSERT_TRUE(showing("ShowEULAStartPopup"));
    handler<cShowEULAStartPopupScreen>("ShowEULAStartPopup").OnComponentEvent(GUI::kEventActivated, button);
    ASSERT_TRUE(ended(notice)) << button;
    EXPECT_EQ(notice->GetResult(), button);
  }
}

TEST_F(PopupLayerTest, TermsLinksOpenOnlyWholeWebAddressesAndTheTermsPageStays) {
  // While it exists, the fake platform services record each link actually opened in their opened
  // list.
  AppTest::FakePlatformServices services;
  const struct {
    const char* link;
    bool opened;
  } cases[] = {
      {"https://example.org/terms", true}, {"HTTP://example.org/coc", true},
      {"file:///etc/passwd", false},       {"javascript:alert(1)", false},
      {"https://example.org/a b", false},  {"https://example.org/\n", false},
      {"-https://example.org", false},     {"", false},
  };
  for (const auto& c : cases) {
    services.opened.clear();
    // A link opens only with an http or https scheme, in either case. Other schemes, a space or
    // newline, text before the scheme, and empty text all return false, and nothing is recorded
    // for them.
    EXPECT_EQ(OpenTermsLink(Jy::PureString(c.link)), c.opened) << c.link;
    EXPECT_EQ(services.opened.size(), c.opened ? 1u : 0u) << c.link;
  }
  const std::string longLink = "https://example.org/" + std::string(5000, 'a');
  // A 5000-character path is refused by length.
  EXPECT_FALSE(OpenTermsLink(Jy::PureString(longLink.data(), static_cast<std::int32_t>(longLink.size()))));

  // The page's buttons open the package's links and leave it up.
  VODHandler::sEula links;
  links.eulaLink = Jy::PureString("https://example.org/eula");
  links.codeOfConductLink = Jy::PureString("file:///home");
  links.privacyPolicyLink = Jy::PureString("https://example.org/pp");
  // The code-of-conduct link is a file link, so of the three buttons only the first and third open
  // anything, in that order. The page stays open afterwards.
  gVODHandler.SetEula(links);
  Popup* terms = open(new Popup("ShowEULAPopup", 0));
  ASSERT_TRUE(showing("ShowEULAPopup"));
  services.opened.clear();
  cShowEULAPopupScreen& page = handler<cShowEULAPopupScreen>("ShowEULAPopup");
  for (std::int32_t id : {cShowEULAPopupScreen::kEula, cShowEULAPopupScreen::kCodeOfConduct,
                          cShowEULAPopupScreen::kPrivacyPolicy})
    page.OnComponentEvent(GUI::kEventActivated, id);
  EXPECT_EQ(services.opened,
            (std::vector<std::string>{"https://example.org/eula", "https://example.org/pp"}));
  frame();
  EXPECT_TRUE(terms->IsOpen());
}

// ---------------------------------------------------------------- the notification popup

TEST(TexturedInformBox, AKindOutsideOneToThreeIsKindOne) {
  // Any kind outside 1 to 3 becomes 1.
  const std::pair<std::int32_t, std::int32_t> kinds[] = {{0, 1}, {4, 1}, {-2, 1}, {1, 1}, {2, 2}, {3, 3}};
  for (const auto& [given, kept] : kinds) {
    PlatformLib::PPtr<cTexturedInformMsgBoxInstance> box(
        new cTexturedInformMsgBoxInstance("pic", given, "KEY"));
    EXPECT_EQ(box->GetKind(), kept) << given;
    // Every notification box, whatever its kind, has popup flags 128, channel 0, the
    // TexturedInformScreen name and noResult until it is opened.
    EXPECT_EQ(box->GetPopupFlags(), 128);
    EXPECT_EQ(box->channel, 0);
    EXPECT_EQ(box->GetScreenName(), Jy::PureString("TexturedInformScreen"));
    EXPECT_EQ(box->GetResult(), cGUIMsgBoxInstance::noResult);
  }
}

TEST_F(PopupLayerTest, ATapOnThePanelKeepsTheNotificationATapBesideItClosesIt) {
  auto* box = open(new cTexturedInformMsgBoxInstance("no picture", 1, ""));
  ASSERT_TRUE(showing("TexturedInformScreen"));
  // The screen's handler holds the box it was opened for.
  EXPECT_EQ(handler<cTexturedInformScreen>("TexturedInformScreen").GetBox(), box);
  // The display's centre is on the panel; its corner is beside it.
  GUI::sTouchEventData centre;
  // Only a touch of kind kEnded is sent. A tap at the display's centre lands on the panel and
  // keeps the box open.
  centre.kind = GUI::sTouchEventData::kEnded;
  centre.x = holder->GetDisplayWidth() / 2;
  centre.y = holder->GetDisplayHeight() / 2;
  layer->OnTouchEvent(centre);
  frame();
  EXPECT_TRUE(box->IsOpen());
  GUI::sTouchEventData corner;
  corner.kind = GUI::sTouchEventData::kEnded;
  // A tap at pixel (1, 1) lands beside the panel and closes the box with result 0.
  corner.x = 1;
  corner.y = 1;
  layer->OnTouchEvent(corner);
  ASSERT_TRUE(ended(box));
  EXPECT_EQ(box->GetResult(), 0);
}

}  // namespace
