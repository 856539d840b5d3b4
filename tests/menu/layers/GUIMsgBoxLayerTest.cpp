// The drawn message box from the generated "msgbox_layers.cfg" and
// "msgbox_screen.cfg", owned by a menu host as the program's layers are,
// shown by the message-box service and answered with pad buttons, keys,
// touches and gestures on the GUI root's frames: where the buttons sit,
// which choice each input makes, the countdown button, the display hold,
// the orientation with one movie, and what the host draws after the post
// effect.
#include "menu/layers/GUIMsgBoxLayer.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/GUI.h"
#include "gui/font/RenderableTextObject.h"
#include "gui/input/GUIButtonEvent.h"
#include "gui/input/GUIInput.h"
#include "gui/input/GUITouchEvent.h"
#include "gui/movie/GUIJYModelNode.h"
#include "jy/core/TypeInfo.h"
#include "jy/render/BitmapRepository.h"
#include "jy/render/Graphics.h"
#include "jy/scene/Camera.h"
#include "jy/scene/Scene.h"
#include "menu/GUIMsgBox.h"
#include "menu/GUIProgressWaitMsgBox.h"
#include "menu/GUISFX.h"
#include "menu/GUIUserPrompt.h"
#include "menu/LOMMenuObject.h"
#include "menu/LOMRenderFlags.h"
#include "menu/layers/BasicGUILayer.h"
#include "online/ZaruvidAVCHandler.h"
#include "platformlib/process/ProcessManager.h"
#include "shell/Applet.h"
#include "shell/StringTable.h"
#include "tests/jy/render/GlFixture.h"
#include "tests/menu/layers/PackageHolder.h"
#include "tools/guipack/GuiMenuKit.h"

namespace {

using Box = cGUIDefaultMsgBoxInstance;

class GUIMsgBoxLayerTest : public JyTest::GlFixture {
 protected:
  static constexpr int kPixels = 64;
  static constexpr float kFrame = 1.0f / 60.0f;
  GUIMsgBoxLayerTest() : JyTest::GlFixture(kPixels) {}

  void SetUp() override {
    JyTest::GlFixture::SetUp();
    if (HasFatalFailure()) return;
    Jy::TypeInfo::update();
    cClassRTIRegistry::GetInstance()->Initialize();
    EnsureMenuLayerClassesLinked();
    graphics = std::make_unique<Jy::Graphics>(*context);
    table.addData(Jy::PureString("MBOK"), Wide("OK"));
    table.addData(Jy::PureString("MBCANCEL"), Wide("Cancel"));
    table.addData(Jy::PureString("WAIT_SECONDS"), Wide("Wait %n"));
    table.sort();
    previousTable = StringTable::sInstance;
    StringTable::sInstance = &table;
    displayBefore = gAVCHandler.GetDisableCount();
    cursorBefore = gApplet.mCursorCount;
  }
  void TearDown() override {
    stop();
    StringTable::sInstance = previousTable;
    graphics.reset();
    JyTest::GlFixture::TearDown();
  }

  // A GUI root and a host of the generated "msgbox_layers.cfg"; the
  // service's channels work after the first update.
  void start(bool xoSwitch = false, const char* config = "msgbox_layers.cfg") {
    holder = new MenuTest::PackageHolder(std::filesystem::absolute(GUI_PACKAGE_DIR).string() + "/");
    holder->context = context.get();
    holder->graphics = graphics.get();
    holder->xoSwitch = xoSwitch;
    GUI::gGUI.Initialize(holder);
    host = MenuTest::LoadHost(*holder, config);
    layer = dynamic_cast<cGUIMsgBoxLayer*>(host->GetLayers()[host->GetLayers().count - 1].get());
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->GetLayerName(), Jy::PureString("MsgBox"));
    PlatformLib::gProcessManager.Update();
  }
  void stop() {
    boxes.clear();
    if (cGUIMsgBoxHandler::Peek() != nullptr) cGUIMsgBoxHandler::Destroy();
    MenuTest::UnloadHost(host);
    if (holder != nullptr) GUI::gGUI.Destroy();
    holder = nullptr;
    MenuTest::SettleProcesses();
  }

  // One frame of the program: the service, the GUI root, the movies.
  void frame() { MenuTest::ProgramFrame(kFrame); }
  bool frames(const std::function<bool()>& until, int limit = 240) {
    return MenuTest::FramesUntil(until, kFrame, limit);
  }

  // A standard box with buttons of those ids and keys, opened on channel 1
  // and shown.
  Box* open(const std::vector<std::pair<std::int32_t, const char*>>& buttons, bool backCloses = false) {
    PlatformLib::PPtr<Box> box(new Box);
    box->text = Wide("Leave the table?");
    box->backCloses = backCloses;
    for (const auto& [id, key] : buttons) {
      Box::sButton button;
      button.id = id;
      button.textKey = Jy::PureString(key);
      box->AddButton(button);
    }
    boxes.push_back(box);
    cGUIMsgBoxHandler::Get()->OpenMsgBox(box.Get(), 1);
    return box.Get();
  }
  bool shown(Box* box) {
    return frames(
        [&] { return layer->GetCurrentBox() == box && layer->GetState() == cGUIMsgBoxLayerBase::kShown; });
  }
  // The box ends: the out plays, the service closes it.
  bool ended(Box* box) {
    return frames([&] { return !box->IsOpen() && layer->GetState() == 0; });
  }

  // World x, y of the box's camera (fitted across the orientation: on the
  // 64 x 32 landscape display -8..8 across, -4..4 up) as a display pixel.
  static void ToPixel(float x, float y, std::int32_t& px, std::int32_t& py) {
    px = static_cast<std::int32_t>((x + 8.0f) / 16.0f * 64.0f);
    py = static_cast<std::int32_t>((4.0f - y) / 8.0f * 32.0f);
  }
  void touch(std::int32_t kind, float x, float y, std::int32_t id = 0) {
    GUI::sTouchEventData event;
    event.touchId = id;
    event.kind = kind;
    ToPixel(x, y, event.x, event.y);
    layer->OnTouchEvent(event);
  }
  // A finger goes down and is lifted without moving: the recogniser's tap,
  // then the lift.
  void tap(float x, float y) {
    touch(GUI::sTouchEventData::kBegan, x, y);
    GUI::sGestureData gesture;
    gesture.touchId = 0;
    gesture.type = GUI::sGestureData::kTap;
    ToPixel(x, y, gesture.x, gesture.y);
    layer->OnGestureEvent(gesture);
    EXPECT_TRUE(gesture.IsTaken()) << "no layer below sees it";
    touch(GUI::sTouchEventData::kEnded, x, y);
  }
  void press(std::int32_t button) {
    GUI::sButtonEventData event;
    event.button = button;
    layer->OnButtonEvent(event);
  }
  // The world place of a shown button's root.
  static Jy::Point2_float PlaceOf(cGUIMsgBoxButton& button) {
    const Jy::Matrix_float& m =
        cGUIJYModelNode::AsModelNode(button.GetRootNode().GetNode())->GetRootSpace()->worldMatrix();
    return {m.m[12], m.m[13]};
  }
  static std::string Text(const Jy::PureUcs2& wide) {
    std::string text;
    for (std::int32_t i = 0; i < wide.length; ++i) text += static_cast<char>(wide.data[i]);
    return text;
  }
  static std::string Caption(const cGUIMsgBoxButton& button) { return Text(button.GetCaptionText()); }

  static Jy::Ucs2 Wide(const char* text) {
    std::vector<std::uint16_t> wide(text, text + std::strlen(text));
    return Jy::Ucs2(Jy::PureUcs2(wide.data(), static_cast<std::int32_t>(wide.size())));
  }

  StringTable table;
  StringTable* previousTable = nullptr;
  std::unique_ptr<Jy::Graphics> graphics;
  MenuTest::PackageHolder* holder = nullptr;  // owned by the GUI root
  std::unique_ptr<cLOMMenuObject> host;
  cGUIMsgBoxLayer* layer = nullptr;
  std::vector<PlatformLib::PPtr<Box>> boxes;
  std::int32_t displayBefore = 0;
  std::int32_t cursorBefore = 0;
};

TEST_F(GUIMsgBoxLayerTest, OneButtonSitsInTheMiddleAndTwoOnTheOuterDummies) {
  start();
  Box* one = open({{0, "MBOK"}});
  ASSERT_TRUE(shown(one));
  EXPECT_TRUE(layer->GetButton(0).IsShown());
  EXPECT_FALSE(layer->GetButton(1).IsShown());
  EXPECT_FALSE(layer->GetButton(1).GetRootNode().GetNode()->IsVisible());
  EXPECT_TRUE(layer->GetButton(0).GetRootNode().GetNode()->IsVisible());
  EXPECT_EQ(Caption(layer->GetButton(0)), "OK");
  const Jy::Point2_float middle = PlaceOf(layer->GetButton(0));
  EXPECT_NEAR(middle.x, GuiPack::kMsgBoxButtonX[1], 0.01f);
  EXPECT_NEAR(middle.y, GuiPack::kMsgBoxButtonY, 0.01f);
  press(GUI::eButton::confirm);
  ASSERT_TRUE(ended(one));
  EXPECT_EQ(one->GetResult(), 0);

  Box* two = open({{0, "MBOK"}, {1, "MBCANCEL"}});
  ASSERT_TRUE(shown(two));
  ASSERT_TRUE(layer->GetButton(1).IsShown());
  EXPECT_EQ(Caption(layer->GetButton(1)), "Cancel");
  EXPECT_NEAR(PlaceOf(layer->GetButton(0)).x, GuiPack::kMsgBoxButtonX[0], 0.01f);
  EXPECT_NEAR(PlaceOf(layer->GetButton(1)).x, GuiPack::kMsgBoxButtonX[2], 0.01f);
  EXPECT_NEAR(PlaceOf(layer->GetButton(1)).y, GuiPack::kMsgBoxButtonY, 0.01f);
}

// Which choice a pad button makes on a box of "MBOK" (id 0) and "MBCANCEL"
// (id 1), or on one without buttons, with and without back-closes.
TEST_F(GUIMsgBoxLayerTest, PadButtonsChooseByIdBackAndTheHiddenFocusButton) {
  struct Case {
    const char* name;
    bool buttons;
    bool backCloses;
    std::int32_t code;
    std::int32_t result;  // -1: the box stays
    std::int32_t sound;
  };
  const Case cases[] = {
      {"confirm is id 0", true, false, 0, 0, cGUISFX::SlotPress},
      {"back is id 1", true, false, 1, 1, cGUISFX::SlotPress},
      {"12 picks the last button", true, false, 12, 1, cGUISFX::SlotFailed},
      {"12 with back-closes", true, true, 12, 8, cGUISFX::SlotPress},
      {"a direction does nothing", true, false, 5, -1, -1},
      {"12 without buttons", false, false, 12, -1, -1},
      {"12 without buttons, back-closes", false, true, 12, 8, cGUISFX::SlotPress},
      {"back without buttons, back-closes", false, true, 1, 8, cGUISFX::SlotPress},
  };
  start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Box* box = c.buttons ? open({{0, "MBOK"}, {1, "MBCANCEL"}}, c.backCloses) : open({}, c.backCloses);
    ASSERT_TRUE(shown(box));
    const std::int32_t before = layer->GetLastSound();
    press(c.code);
    if (c.result < 0) {
      frame();
      EXPECT_EQ(layer->GetState(), cGUIMsgBoxLayerBase::kShown);
      EXPECT_EQ(box->GetResult(), cGUIMsgBoxInstance::noResult);
      EXPECT_EQ(layer->GetLastSound(), before);
      box->Close();
      ASSERT_TRUE(ended(box));
      continue;
    }
    EXPECT_EQ(layer->GetState(), cGUIMsgBoxLayerBase::kHiding);
    EXPECT_EQ(layer->GetLastSound(), c.sound);
    press(0);  // hiding: taken, changes nothing
    ASSERT_TRUE(ended(box));
    EXPECT_EQ(box->GetResult(), c.result);
  }
}

TEST_F(GUIMsgBoxLayerTest, KeysBecomePadButtonsOnlyWhileTheBoxIsShown) {
  start();
  const std::int32_t handlersBefore = holder->GetKeyEventHandlersRoot()->GetHandlerCount();
  Box* box = open({{0, "MBOK"}, {1, "MBCANCEL"}});
  // While it animates in the keys are swallowed.
  ASSERT_TRUE(frames([&] { return layer->GetState() == cGUIMsgBoxLayerBase::kShowing; }));
  GUI::cGUIKeyboardEventDispatcher* root = holder->GetKeyEventHandlersRoot();
  ASSERT_EQ(root->GetHandlerCount(), handlersBefore + 1) << "the layer's handler joins the keyboard root";
  GUI::sButtonEventData key;
  key.button = 6;  // back
  EXPECT_TRUE(root->OnKeyEvent(key));
  EXPECT_EQ(box->GetResult(), cGUIMsgBoxInstance::noResult);
  ASSERT_TRUE(shown(box));
  key.button = 4;  // no key of that kind
  EXPECT_TRUE(root->OnKeyEvent(key));
  frame();
  EXPECT_EQ(layer->GetState(), cGUIMsgBoxLayerBase::kShown);
  key.button = 6;
  EXPECT_TRUE(root->OnKeyEvent(key));
  ASSERT_TRUE(ended(box));
  EXPECT_EQ(box->GetResult(), 1) << "back chose the button with id 1";
  EXPECT_EQ(root->GetHandlerCount(), handlersBefore) << "and the handler left with the box";
}

TEST_F(GUIMsgBoxLayerTest, ATapOnAButtonChoosesItAndATapBesideTheWindowClosesTheBox) {
  start();
  Box* box = open({{0, "MBOK"}, {1, "MBCANCEL"}});
  ASSERT_TRUE(shown(box));
  tap(GuiPack::kMsgBoxButtonX[2], GuiPack::kMsgBoxButtonY);
  ASSERT_TRUE(ended(box));
  EXPECT_EQ(box->GetResult(), 1);

  Box* beside = open({{0, "MBOK"}});
  ASSERT_TRUE(shown(beside));
  // Inside the window but on no button: nothing.
  tap(-2.5f, 1.2f);
  frame();
  EXPECT_EQ(layer->GetState(), cGUIMsgBoxLayerBase::kShown);
  // Outside the window.
  tap(-3.8f, 2.5f);
  ASSERT_TRUE(ended(beside));
  EXPECT_EQ(beside->GetResult(), cGUIMsgBoxInstance::resultClosed);
}

TEST_F(GUIMsgBoxLayerTest, ACountdownButtonIgnoresTouchesAndShowsTheSecondsLeft) {
  start();
  PlatformLib::PPtr<Box> box(new Box);
  boxes.push_back(box);
  box->text = Wide("Watch this first");
  box->AddButton(0, Jy::PureString("MBOK"), Jy::PureString("WAIT_SECONDS"), 2.5f);
  cGUIMsgBoxHandler::Get()->OpenMsgBox(box.Get(), 1);
  ASSERT_TRUE(shown(box.Get()));
  cGUIMsgBoxButton& button = layer->GetButton(0);
  EXPECT_EQ(button.GetStyle(), cGUIMsgBoxButton::kStyleCountdown);
  EXPECT_EQ(Caption(button), "Wait 2");
  tap(GuiPack::kMsgBoxButtonX[1], GuiPack::kMsgBoxButtonY);
  frame();
  EXPECT_EQ(layer->GetState(), cGUIMsgBoxLayerBase::kShown) << "the countdown takes no touch";
  ASSERT_TRUE(frames([&] { return Caption(button) == "Wait 1"; }, 120));
  ASSERT_TRUE(frames([&] { return button.GetCountdownSeconds() == 0.0f; }, 120));
  EXPECT_EQ(Caption(button), "OK");
  tap(GuiPack::kMsgBoxButtonX[1], GuiPack::kMsgBoxButtonY);
  ASSERT_TRUE(ended(box.Get()));
  EXPECT_EQ(box->GetResult(), 0);
}

TEST_F(GUIMsgBoxLayerTest, APadButtonChoosesACountdownButtonAtOnce) {
  start();
  PlatformLib::PPtr<Box> box(new Box);
  boxes.push_back(box);
  box->AddButton(0, Jy::PureString("MBOK"), Jy::PureString("WAIT_SECONDS"), 5.0f);
  cGUIMsgBoxHandler::Get()->OpenMsgBox(box.Get(), 1);
  ASSERT_TRUE(shown(box.Get()));
  press(0);
  ASSERT_TRUE(ended(box.Get()));
  EXPECT_EQ(box->GetResult(), 0);
}

TEST_F(GUIMsgBoxLayerTest, ATextChangedWhileShownIsLaidOutInTheNextFrame) {
  start();
  Box* box = open({{0, "MBOK"}});
  ASSERT_TRUE(shown(box));
  Box::sButton cancel;
  cancel.id = 1;
  cancel.textKey = Jy::PureString("MBCANCEL");
  box->AddButton(cancel);
  ++box->changeCount;
  EXPECT_FALSE(layer->GetButton(1).IsShown()) << "not at once";
  frame();
  EXPECT_TRUE(layer->GetButton(1).IsShown());
  EXPECT_NEAR(PlaceOf(layer->GetButton(0)).x, GuiPack::kMsgBoxButtonX[0], 0.01f);
}

// A progress box lays its own text out: the pattern with the whole percent
// done, again whenever the progress moves.
TEST_F(GUIMsgBoxLayerTest, AProgressBoxShowsThePercentDoneAndFollowsIt) {
  start();
  PlatformLib::PPtr<cGUIProgressWaitMsgBox> progress(
      new cGUIProgressWaitMsgBox(Wide("Loading %n"), 0.0f, std::uint8_t{1}, std::uint8_t{0}));
  ASSERT_TRUE(frames([&] { return layer->GetState() == cGUIMsgBoxLayerBase::kShown; }));
  EXPECT_EQ(Text(layer->GetMessageText()), "Loading 0");
  EXPECT_FALSE(layer->GetButton(0).IsShown()) << "no cancel button";
  progress->SetProgressState(0.5f);
  frame();
  EXPECT_EQ(Text(layer->GetMessageText()), "Loading 50");
  progress->Cancel();
  ASSERT_TRUE(frames([&] { return layer->GetState() == 0; }));
}

// The text a standard box shows is its own.
TEST_F(GUIMsgBoxLayerTest, AStandardBoxShowsItsText) {
  start();
  Box* box = open({{0, "MBOK"}});
  ASSERT_TRUE(shown(box));
  EXPECT_EQ(Text(layer->GetMessageText()), "Leave the table?");
  const cRenderableTextObject* text = layer->GetMessageNode().AsText();
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(text->IsTextSet());
  EXPECT_GT(text->GetTextInfo().width, 0.0f);
}

TEST_F(GUIMsgBoxLayerTest, AListBoxLaysItsLinesOutAsBulletedItems) {
  start();
  // A list's items are its lines that start with the bullet "- ".
  const auto layout = [&](bool list) {
    PlatformLib::PPtr<Box> box(list ? static_cast<Box*>(new cGUIMsgBoxListInstance) : new Box);
    const std::string lines = list ? "- Two flippers\n- Three ramps\n- A spinner" : "Two flippers\nThree ramps\nA spinner";
    box->text = Wide(lines.c_str());
    Box::sButton button;
    button.textKey = Jy::PureString("CONTINUE");
    box->AddButton(button);
    boxes.push_back(box);
    cGUIMsgBoxHandler::Get()->OpenMsgBox(box.Get(), 1);
    EXPECT_TRUE(shown(box.Get()));
    EXPECT_EQ(Text(layer->GetMessageText()), lines);
    const cRenderableTextObject* text = layer->GetMessageNode().AsText();
    const GUI::cGUITextCreator::sTextInfo info =
        text != nullptr ? text->GetTextInfo() : GUI::cGUITextCreator::sTextInfo{};
    press(0);
    EXPECT_TRUE(ended(box.Get()));
    return info;
  };
  const GUI::cGUITextCreator::sTextInfo plain = layout(false);
  const GUI::cGUITextCreator::sTextInfo list = layout(true);
  // Every item keeps a line of its own, and its bullet widens it (by more
  // than the layout's rounding: two characters of a dozen).
  EXPECT_EQ(list.lineCount, 3);
  EXPECT_GT(list.width, plain.width * 1.05f);
}

TEST_F(GUIMsgBoxLayerTest, AShownBoxHoldsTheDisplayAndTheCursorUntilItHasGone) {
  start();
  Box* box = open({{0, "MBOK"}});
  ASSERT_TRUE(frames([&] { return layer->IsActive(); }));
  EXPECT_EQ(gAVCHandler.GetDisableCount(), displayBefore + 1);
  EXPECT_EQ(gApplet.mCursorCount, cursorBefore + 1);
  ASSERT_TRUE(shown(box));
  press(0);
  frame();
  EXPECT_EQ(gAVCHandler.GetDisableCount(), displayBefore + 1) << "still there while it animates out";
  EXPECT_TRUE(cGUIMsgBoxHandler::Get()->IsActive());
  ASSERT_TRUE(ended(box));
  EXPECT_EQ(gAVCHandler.GetDisableCount(), displayBefore);
  EXPECT_EQ(gApplet.mCursorCount, cursorBefore);
  EXPECT_FALSE(layer->GetCurrentMovie()->IsShown());
}

// The program ends with a box up: the GUI and its layer go first, and the
// box's owner closes it afterwards, as an online process does when the
// process manager or a global lets it go.
TEST_F(GUIMsgBoxLayerTest, APromptClosedAfterTheLayerHasGoneLeavesTheLayerAlone) {
  start();
  PlatformLib::PPtr<cUserPrompt> prompt =
      gGUIUserPromptPresenter.Show(Jy::PureString("MBOK"), Jy::PureString("MBCANCEL"));
  ASSERT_FALSE(prompt.IsNull());
  ASSERT_TRUE(frames([&] { return layer->GetState() == cGUIMsgBoxLayerBase::kShown; }));
  MenuTest::UnloadHost(host);
  GUI::gGUI.Destroy();
  holder = nullptr;
  layer = nullptr;
  EXPECT_TRUE(prompt->IsClosed());
  EXPECT_FALSE(cGUIMsgBoxHandler::IsAnyActive());
  prompt->Close();
  MenuTest::SettleProcesses();
  EXPECT_EQ(prompt->GetResult(), cUserPrompt::kNoButton);
  // The layer gave the display back as it went.
  EXPECT_EQ(gAVCHandler.GetDisableCount(), displayBefore);
}

TEST_F(GUIMsgBoxLayerTest, WithOneMovieATurnKeepsTheMovieAndFitsTheCamera) {
  start();
  Box* box = open({{0, "MBOK"}});
  ASSERT_TRUE(shown(box));
  cGUIJYMovie* before = layer->GetCurrentMovie().get();
  const Jy::Fp::Camera* camera = layer->GetScene().explicitCamera;
  ASSERT_NE(camera, nullptr);
  holder->orientation = 1;
  layer->ChangeOrientation(1);
  EXPECT_EQ(layer->GetCurrentMovie().get(), before);
  EXPECT_TRUE(before->IsShown());
  EXPECT_EQ(layer->GetState(), cGUIMsgBoxLayerBase::kShown);
  EXPECT_TRUE(layer->IsReadyForOrientationChange());
}

// The viewer's demo turns navigation on: the directions move the focus
// round the buttons and confirm chooses the focused one.
TEST_F(GUIMsgBoxLayerTest, WithNavigationTheDirectionsMoveTheFocusAndConfirmChoosesIt) {
  start(false, "gui_demo_msgbox_layers.cfg");
  ASSERT_TRUE(layer->mAllowNavigation);
  Box* box = open({{0, "MBOK"}, {1, "MBCANCEL"}});
  ASSERT_TRUE(shown(box));
  GUI::cGUINavigationLayout& navigation = layer->GetNavigationLayout();
  EXPECT_EQ(navigation.GetFocused(), &layer->GetButton(0).GetNavNode()) << "the first button takes the focus";
  EXPECT_FALSE(layer->GetButton(0).IsFocused()) << "shown once a button is used";
  press(GUI::eButton::right);
  EXPECT_TRUE(layer->GetButton(0).IsFocused());
  press(GUI::eButton::right);
  EXPECT_FALSE(layer->GetButton(0).IsFocused());
  EXPECT_TRUE(layer->GetButton(1).IsFocused());
  press(GUI::eButton::right);
  EXPECT_TRUE(layer->GetButton(0).IsFocused()) << "the ring wraps";
  press(GUI::eButton::left);
  ASSERT_TRUE(layer->GetButton(1).IsFocused());
  EXPECT_EQ(layer->GetState(), cGUIMsgBoxLayerBase::kShown);
  press(GUI::eButton::confirm);
  ASSERT_TRUE(ended(box));
  EXPECT_EQ(box->GetResult(), 1);
  EXPECT_FALSE(layer->GetButton(1).IsFocused()) << "hiding clears the focus";

  // A box with one button puts the focus back on the first.
  Box* one = open({{0, "MBOK"}});
  ASSERT_TRUE(shown(one));
  EXPECT_EQ(navigation.GetFocused(), &layer->GetButton(0).GetNavNode());
  press(GUI::eButton::right);
  press(GUI::eButton::right);
  EXPECT_TRUE(layer->GetButton(0).IsFocused()) << "no neighbour to move to";
  EXPECT_FALSE(layer->GetButton(1).IsFocused());
  press(GUI::eButton::confirm);
  ASSERT_TRUE(ended(one));
  EXPECT_EQ(one->GetResult(), 0);
}

// A layer with a movie for each orientation changes movies on a turn while
// a box is up: the new movie shows the box at once, laid out again, and
// the old one is hidden; turning back brings the first movie back.
TEST_F(GUIMsgBoxLayerTest, WithAMovieForEachOrientationATurnShowsTheBoxInTheOtherMovie) {
  start();
  auto* turning = new cGUIMsgBoxLayer;
  Jy::SharedPointer<GUI::cGUILayer> held(turning);
  turning->SetLayerName("TurningMsgBox");
  turning->SetPriority(95);
  turning->mFakeOrientationChange = false;
  turning->mFovChange = 1;
  turning->SetLandscapeMovie(Jy::PureString("msgbox_screen.cfg"));
  turning->SetPortraitMovie(Jy::PureString("msgbox_screen.cfg"));
  turning->Initialize(holder->loads, &GUI::gGUI.GetGraphicsLib());
  Jy::bitmapRepository.loadTextures_(nullptr, false);
  GUI::gGUI.GetGraphicsLib().Upload();
  turning->PostInitialize();
  cGUIJYMovie* landscape = turning->GetCurrentMovie().get();
  ASSERT_NE(landscape, nullptr);
  // The only presenter in the GUI root.
  GUI::gGUI.RemoveGUILayer(layer);
  GUI::gGUI.AddGUILayer(turning);
  layer = turning;
  Box* box = open({{0, "MBOK"}, {1, "MBCANCEL"}});
  ASSERT_TRUE(shown(box));
  ASSERT_TRUE(landscape->IsShown());

  holder->orientation = 1;
  turning->ChangeOrientation(1);
  cGUIJYMovie* portrait = turning->GetCurrentMovie().get();
  ASSERT_NE(portrait, landscape);
  EXPECT_TRUE(portrait->IsShown());
  EXPECT_FALSE(landscape->IsShown());
  EXPECT_EQ(turning->GetState(), cGUIMsgBoxLayerBase::kShown);
  EXPECT_TRUE(turning->GetButton(1).IsShown()) << "laid out again in the new movie";
  EXPECT_EQ(turning->GetButton(1).GetRootNode().GetMovie().get(), portrait);
  frame();
  press(GUI::eButton::back);
  ASSERT_TRUE(ended(box));
  EXPECT_EQ(box->GetResult(), 1);

  holder->orientation = 0;
  Box* again = open({{0, "MBOK"}});
  ASSERT_TRUE(shown(again));
  EXPECT_EQ(turning->GetCurrentMovie().get(), landscape) << "the next box opens in the orientation's movie";
  EXPECT_TRUE(landscape->IsShown());
  EXPECT_FALSE(portrait->IsShown());
  again->Close();
  ASSERT_TRUE(ended(again));
  GUI::gGUI.RemoveGUILayer(turning);
  turning->Destroy();
}

TEST_F(GUIMsgBoxLayerTest, TheSwappedPlatformSwapsTheButtonLooks) {
  start(false);
  const cGUIJYTexture* a = layer->GetTextureA();
  ASSERT_NE(a, nullptr);
  ASSERT_NE(layer->GetTextureB(), nullptr);
  const std::int32_t plainA = a->repositoryIndex();
  const std::int32_t plainB = layer->GetTextureB()->repositoryIndex();
  stop();
  start(true);
  EXPECT_EQ(layer->GetTextureA()->repositoryIndex(), plainB);
  EXPECT_EQ(layer->GetTextureB()->repositoryIndex(), plainA);
}

TEST_F(GUIMsgBoxLayerTest, TheHostDrawsTheBoxOnlyAfterThePostEffect) {
  start();
  Box* box = open({{0, "MBOK"}, {1, "MBCANCEL"}});
  ASSERT_TRUE(shown(box));
  GUI::gGUI.PreRender();
  const MenuTest::FlaggedPicture picture{*host, *context};
  auto draw = [&](std::int32_t flags) { picture.Draw(flags); };
  auto pixel = &MenuTest::FlaggedPicture::Pixel;
  draw(LOMRenderFlags::kMenuOnPrimary | LOMRenderFlags::kPrimaryPass);
  EXPECT_EQ(pixel(0.0f, 0.5f), 0xFFFFFFu) << "not in the menu's own pass";
  draw(LOMRenderFlags::kAfterPostEffect);
  // The window's colour behind the text's free corner (inside its painted
  // rim). The window is drawn smaller than its texture, so its mip levels
  // mix a little of the lighter bevel above into this corner.
  const std::uint32_t window = pixel(-2.6f, 1.1f);
  for (const int shift : {16, 8, 0})
    EXPECT_NEAR(static_cast<int>(window >> shift & 0xFF), static_cast<int>(0x3C3C5Au >> shift & 0xFF), 8)
        << std::hex << window;
  // The buttons' red on the left and right dummies (across the middle of
  // their painted faces).
  const std::uint32_t left = pixel(GuiPack::kMsgBoxButtonX[0] - 0.9f, GuiPack::kMsgBoxButtonY);
  EXPECT_GT(left >> 16, 150u) << std::hex << left;
  EXPECT_LT((left >> 8) & 0xFF, 80u) << std::hex << left;
  // The backdrop darkens what lies outside the window.
  const std::uint32_t outside = pixel(-3.8f, 2.5f);
  EXPECT_LT(outside >> 16, 0xC0u) << std::hex << outside;
  EXPECT_GT(outside >> 16, 0x30u) << std::hex << outside << " half transparent";
}

}  // namespace
