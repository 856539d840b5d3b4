// Popup screens in a stand-in popup layer (a screen collection that shows a
// message box): the window's in and out animations, the wait for the only
// active screen, one activation report per opening, Close's result byte,
// the default back action and directional navigation.
#include "menu/screens/PopupScreenBase.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gui/GUI.h"
#include "gui/graphics/GameGUIJYAnim.h"
#include "gui/input/GUIButtonEvent.h"
#include "jy/scene/Scene.h"
#include "menu/GUIMsgBox.h"
#include "menu/widgets/ButtonSet.h"
#include "platformlib/core/PPtr.h"
#include "telemetry/AppEvents.h"
#include "tests/gui/screens/ScreenTestSupport.h"
#include "tests/menu/MenuGlFixture.h"
#include "tests/menu/MenuSounds.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The popup layer as the message-box service would run it: it shows one
// box's popups.
class PopupLayer : public ScreenTest::TestCollection, public cPopupMsgBoxHost {
 public:
  cGUIDefaultMsgBoxInstance* GetShownMsgBoxInstance() const override { return shown.Get(); }
  // A popup screen on the demo popup's movie.
  cPopupScreenBase* add(const char* name) {
    auto* popup = new cPopupScreenBase;
    mScreens.add(new GUI::cGUIScreen(popup, Jy::PureString(name), "gui_demo_popup.cfg", this));
    return popup;
  }
  PlatformLib::PPtr<cGUIDefaultMsgBoxInstance> shown;
};

// The names of the popups reported opening.
struct Reports {
  void On(cObjectPtr event) {
    const auto* popup = static_cast<const cZaruvidPopupScreenActivatedEvent*>(event.mObject);
    names.emplace_back(popup->GetScreenName().data, static_cast<std::size_t>(popup->GetScreenName().length));
  }
  std::vector<std::string> names;
};

class PopupScreenBaseTest : public MenuTest::MenuGlFixture {
 protected:
  void SetUp() override {
    MenuGlFixture::SetUp();
    if (HasFatalFailure()) return;
    layerReference = Jy::SharedPointer<GUI::cGUILayer>(&layer);
    layer.mScene = &scene;
    first = layer.add("First");
    second = layer.add("Second");
    layer.shown = new cGUIDefaultMsgBoxInstance;
  }
  void TearDown() override {
    GUI::gGUI.RemoveGUILayer(&layer);
    layer.Destroy();
    layerReference = Jy::SharedPointer<GUI::cGUILayer>();
    MenuGlFixture::TearDown();
  }
  // Loaded as a menu host loads its layers; `made` runs once the screens'
  // movies are built, to add components.
  void load(const std::function<void()>& made = nullptr) {
    layer.Initialize(params->loads, &lib());
    if (made) made();
    layer.Upload(params->uploads);
    finishLoading();
    layer.PostInitialize();
    GUI::gGUI.AddGUILayer(&layer);
  }
  void frames(int count) {
    // The GUI root's frame: the layers' processing, then the movies
    // advance by the frame's time.
    for (int i = 0; i < count; ++i) {
      GUI::gGUI.Process(kFrame);
      GUI::gGUI.PreRender();
    }
  }
  GUI::cGUIScreen* screenOf(const char* name) { return layer.screen(name); }
  static cGameGUIJYAnim& window(cPopupScreenBase* popup) { return *popup->GetWindowAnim().AsAnim(); }

  Jy::Fp::Scene scene;
  // Held by the GUI root while loaded, by the test throughout.
  PopupLayer& layer = *new PopupLayer;
  Jy::SharedPointer<GUI::cGUILayer> layerReference;
  cPopupScreenBase* first = nullptr;
  cPopupScreenBase* second = nullptr;
  Reports reports;
  tEventEmitterRTIClass::HandlerType onReport{
      cZaruvidPopupScreenActivatedEvent::s_ClassRTI.mEvent,
      Jy::Delegate<void(cObjectPtr)>::create<Reports, &Reports::On>(reports)};
};

TEST_F(PopupScreenBaseTest, APopupOpensWithItsInAnimationsAndReportsTheOpeningOnce) {
  load();
  layer.Activate("First", 5);
  EXPECT_EQ(first->GetActivationParam(), 5);
  EXPECT_EQ(reports.names, std::vector<std::string>{"First"});
  ASSERT_NE(first->GetWindowAnim().AsAnim(), nullptr);
  ASSERT_NE(first->GetDarkenAnim().AsAnim(), nullptr);
  EXPECT_EQ(window(first).GetCurrentClip(), window(first).FindClip("in"));
  EXPECT_EQ(screenOf("First")->GetState(), GUI::cGUIScreen::kActivation);
  frames(30);
  EXPECT_EQ(screenOf("First")->GetState(), GUI::cGUIScreen::kActive);
  EXPECT_EQ(reports.names.size(), 1u);
}

TEST_F(PopupScreenBaseTest, ClosingHalfWayInGoesOutFromTheMirroredPointWithTheResultAlreadyWritten) {
  load();
  layer.Activate("First", 0);
  // 0.1 s into the 1/3 s "in": 30 % of it.
  frames(6);
  const cGameGUIJYAnim& anim = window(first);
  const float in = anim.GetTime() - anim.GetFromTime();
  const float length = anim.GetToTime() - anim.GetFromTime();
  EXPECT_EQ(layer.shown->GetResult(), cGUIDefaultMsgBoxInstance::noResult);
  first->Close(3);
  // Written before the out animation has moved at all.
  EXPECT_EQ(layer.shown->GetResult(), 3);
  EXPECT_EQ(first->GetDeactivationCode(), 3);
  EXPECT_EQ(anim.GetCurrentClip(), anim.FindClip("out"));
  EXPECT_NEAR(anim.GetTime() - anim.GetFromTime(), length - in, 1e-3f);
  EXPECT_TRUE(anim.IsPlaying());
  frames(30);
  EXPECT_FALSE(layer.IsActive());
  // Rewound for the next opening, which reports again.
  EXPECT_FLOAT_EQ(anim.GetTime(), 0.0f);
  EXPECT_FALSE(first->IsActivationReported());
}

TEST_F(PopupScreenBaseTest, WithoutAShownBoxCloseOnlyClosesThePopup) {
  load();
  layer.shown = nullptr;
  layer.Activate("First", 0);
  frames(30);
  first->Close(2);
  EXPECT_EQ(first->GetDeactivationCode(), 2);
  frames(30);
  EXPECT_FALSE(layer.IsActive());
}

TEST_F(PopupScreenBaseTest, TheSecondPopupWaitsUntilTheFirstHasLeft) {
  load();
  layer.Activate("First", 0);
  frames(30);
  layer.NavForward("Second", 0, 1);
  // The first plays its way out; the second waits, unreported.
  frames(3);
  EXPECT_EQ(screenOf("Second")->GetState(), GUI::cGUIScreen::kPreActivation);
  EXPECT_EQ(reports.names, std::vector<std::string>{"First"});
  frames(60);
  EXPECT_FALSE(screenOf("First")->IsActive());
  EXPECT_EQ(screenOf("Second")->GetState(), GUI::cGUIScreen::kActive);
  EXPECT_EQ(reports.names, (std::vector<std::string>{"First", "Second"}));
}

TEST_F(PopupScreenBaseTest, ABoxStillShownComesBackWithoutASecondReport) {
  load();
  layer.Activate("First", 0);
  frames(30);
  layer.Deactivate(cPopupScreenBase::kNoCode);
  frames(30);
  EXPECT_TRUE(first->IsActivationReported());
  layer.Activate("First", 0);
  frames(30);
  EXPECT_EQ(reports.names, std::vector<std::string>{"First"});
}

TEST_F(PopupScreenBaseTest, TheDefaultBackClosesOnlyWhenEnabledWithTheFailedSound) {
  MenuTest::MenuSounds sounds{"failed"};
  load();
  struct Case {
    bool enabled;
    bool closes;
  };
  for (const Case c : {Case{false, false}, Case{true, true}}) {
    SCOPED_TRACE(c.enabled);
    gGUISFX.ReleaseVoices();
    first->mBackEnabled = c.enabled;
    layer.Activate("First", 0);
    frames(30);
    first->OnDefaultBack();
    EXPECT_EQ(MenuTest::MenuSounds::Playing(cGUISFX::SlotFailed), c.closes);
    frames(30);
    EXPECT_EQ(layer.IsActive(), !c.closes);
    if (c.closes) {
      EXPECT_EQ(first->GetDeactivationCode(), 1);
    } else {
      layer.Deactivate(0);
      frames(30);
    }
  }
  // With two popups on the stack, back goes to the first.
  first->mBackEnabled = second->mBackEnabled = true;
  layer.Activate("First", 0);
  frames(30);
  layer.NavForward("Second", 0, 0);
  frames(60);
  second->OnDefaultBack();
  frames(60);
  EXPECT_EQ(layer.mCurrent, screenOf("First"));
  EXPECT_TRUE(screenOf("First")->IsActive());
}

// The popup's two buttons: "Yes" on the panel's upper left, "No" on its
// lower right.
class PopupNavigationTest : public PopupScreenBaseTest {
 protected:
  void build(bool autoNav) {
    first->mUseAutoNav = autoNav;
    load([this] {
      GUI::cGUIScreen* screen = screenOf("First");
      yes = new cButtonSetButton(&screen->GetComponentGroup(), screen->GetMovie(), "Root.Yes", 1, 0.5f);
      no = new cButtonSetButton(&screen->GetComponentGroup(), screen->GetMovie(), "Root.No", 2, 0.5f);
      screen->GetNavigationLayout().mFirst = &yes->GetNavNode();
    });
    layer.Activate("First", 0);
    frames(30);
  }
  bool press(std::int32_t button) {
    GUI::sButtonEventData event;
    event.button = button;
    const bool taken = screenOf("First")->GetNavigationLayout().OnButtonEvent(event);
    frames(2);
    return taken;
  }
  cButtonSetButton* yes = nullptr;
  cButtonSetButton* no = nullptr;
};

TEST_F(PopupNavigationTest, WithAutoNavigationDownAndRightReachTheOtherButton) {
  build(true);
  GUI::cGUINavigationLayout& navigation = screenOf("First")->GetNavigationLayout();
  press(GUI::eButton::down);  // shows the focus
  EXPECT_EQ(navigation.GetFocused(), &yes->GetNavNode());
  press(GUI::eButton::down);
  EXPECT_EQ(navigation.GetFocused(), &no->GetNavNode());
  EXPECT_TRUE(no->IsFocused());
  press(GUI::eButton::up);
  EXPECT_EQ(navigation.GetFocused(), &yes->GetNavNode());
  press(GUI::eButton::right);
  EXPECT_EQ(navigation.GetFocused(), &no->GetNavNode());
  // Nothing further right: the move wraps round to the first button.
  press(GUI::eButton::right);
  EXPECT_EQ(navigation.GetFocused(), &yes->GetNavNode());
  // A node of no component of the popup goes nowhere.
  cGUIMultiScreenButton::cScreenNavNode stranger;
  EXPECT_EQ(first->DoNavigation(&stranger, Jy::Point2_float(0.0f, -1.0f)), nullptr);
}

TEST_F(PopupNavigationTest, WithoutAutoNavigationOnlyLinksMoveTheFocus) {
  build(false);
  GUI::cGUINavigationLayout& navigation = screenOf("First")->GetNavigationLayout();
  press(GUI::eButton::down);
  press(GUI::eButton::down);
  EXPECT_EQ(navigation.GetFocused(), &yes->GetNavNode());
}

}  // namespace
