// The HUD as one plain layer on the generated packages: a configuration can
// name it, it loads its own movie and binds the window, it answers the
// table scripts in its handler's place, its frame step stays still until it
// is active and then runs the launch button, touches wait while the menus'
// "Screens" layer runs, and the pointer shows the cursor for 90 frames.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "gui/ClassRTI.h"
#include "gui/GUI.h"
#include "gui/input/GUITouchInputHandler.h"
#include "jy/scene/Animation.h"
#include "menu/InGameGUILayer.h"
#include "menu/LOMMenuObject.h"
#include "rvn/runtime/OnScreenButtons.h"
#include "shell/Applet.h"
#include "table/Controller.h"
#include "table/PlayTable.h"
#include "tests/gui/GUITestParams.h"
#include "tests/menu/layers/PackageHolder.h"
#include "vornix/VXInterface.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

class ScriptHost : public VXInterface {
 public:
  VXUcs2 GetString(const Jy::PureString&, const Jy::PureString&, bool) override { return VXUcs2(); }
  VXUcs2 GetStringU16(const Jy::PureString&, const Jy::PureUcs2&, bool) override { return VXUcs2(); }
  VXUcs2 GetEngString(const Jy::PureString&, const Jy::PureString&) override { return VXUcs2(); }
  VXUcs2 GetEngStringU16(const Jy::PureString&, const Jy::PureUcs2&) override { return VXUcs2(); }
};

// The menus' main screen layer, switched by the test.
class Screens : public GUITest::PlainLayer {
 public:
  bool IsActive() const override { return active; }
  bool active = false;
};

// Takes every touch it is offered and counts them.
class TouchCounter : public GUI::cGUITouchInputHandler {
 public:
  void OnTouchEnter(std::int32_t) override {}
  void OnTouchLeave(std::int32_t) override {}
  void OnGesture(GUI::sGestureData&) override {}
  bool CheckTouch(const GUI::sTouchEventData&) const override { return true; }
  bool OnTouchEvent(GUI::sTouchEventData&) override {
    ++touches;
    return true;
  }
  int touches = 0;
};

// The frame step switched on, as a host holding the layer would.
class RunningHud : public cInGameGUILayer {
 public:
  void Start() { mActive = true; }
};

OSBState Launch(bool visible) {
  OSBState state;
  state.visible = visible;
  state.enabled = true;
  return state;
}

class InGameSingleHudLayerGl : public MenuTest::PackageGlFixture {
 protected:
  InGameSingleHudLayerGl() : MenuTest::PackageGlFixture(16) {}
  void SetUp() override {
    PackageGlFixture::SetUp();
    if (HasFatalFailure()) return;
    VXInterface::DestroyInterface();
    VXInterface::CreateInterface<ScriptHost>();
    cursor = gApplet.mCursorCount;
    controller.tapToLaunch = 0;
  }
  void TearDown() override {
    if (host) MenuTest::UnloadHost(host);
    controller.enableTouch();
    controller.tapToLaunch = 0;
    VXInterface::DestroyInterface();
    PackageGlFixture::TearDown();
  }
  // The layer in a menu host of its own, taken through the loading order.
  template <class T>
  T* Load(T* layer) {
    host = std::make_unique<cLOMMenuObject>();
    host->AddGUILayer(layer);
    host->addTo(holder->loads);
    Jy::bitmapRepository.loadTextures_(nullptr, false);
    host->initialize(holder->uploads);
    host->upload();
    host->postInitialize();
    return layer;
  }
  static void Frames(GUI::cGUILayer& layer, int frames) {
    for (int i = 0; i < frames; ++i) layer.Process(kFrame);
  }
  static GUI::sTouchEventData Touch(std::int32_t id, std::int32_t x, std::int32_t y) {
    GUI::sTouchEventData event;
    event.touchId = id;
    event.kind = GUI::sTouchEventData::kMoved;
    event.x = x;
    event.y = y;
    return event;
  }

  std::unique_ptr<cLOMMenuObject> host;
  std::int32_t cursor = 0;
};

TEST_F(InGameSingleHudLayerGl, AConfigurationNamesItAndItLoadsItsOwnMovieAndAnswersTheScripts) {
  cClassRTIBase* cls = cClassRTIRegistry::GetInstance()->GetClass(Jy::PureString("cInGameGUILayer"));
  ASSERT_NE(cls, nullptr) << "registered for the configurations";
  EXPECT_TRUE(cls->IsInstanceOf(&cLOMGUILayer::s_ClassRTI));
  const cObjectPtr made = cls->CreateObject();
  ASSERT_NE(made.mObject, nullptr);
  auto* layer = Load(static_cast<cInGameGUILayer*>(made.mObject));
  ASSERT_NE(layer->GetMovie().get(), nullptr);
  EXPECT_NE(layer->GetMovie()->GetRoot(), nullptr);
  const cInGameGUIHandler& hud = layer->GetHud();
  EXPECT_EQ(hud.GetPlungerId(), cInGameGUILayer::kPlungerId);
  // The window is the movie's; the texts it names are not in this movie
  // and are skipped.
  EXPECT_TRUE(hud.GetWindowNode().IsValid());
  EXPECT_FALSE(hud.GetCounterNode().IsValid());
  EXPECT_FALSE(layer->IsActive());
  // The scripts reach the layer, never a second interface of its handler.
  EXPECT_EQ(FindOSBInterface(), static_cast<OSBInterface*>(layer));
  FindOSBInterface()->SetOSBComponentState(nullptr, kOSBLaunch, Launch(true));
  EXPECT_TRUE(hud.IsLaunchStatePending());
  EXPECT_TRUE(hud.GetLaunchState().visible);
  MenuTest::UnloadHost(host);
  EXPECT_EQ(FindOSBInterface(), nullptr) << "gone with the layer";
}

// The notification animation comes from the GUI package with the library's
// loads: the window's in and out clips, the first two.
TEST_F(InGameSingleHudLayerGl, ItQueuesItsNotificationAnimationFromTheGuiPackage) {
  auto* layer = Load(new cInGameGUILayer);
  const Jy::Fp::Animation* animation = layer->GetNotifyAnimation();
  ASSERT_NE(animation, nullptr) << cInGameGUILayer::kNotifyAnimation << " was not loaded";
  ASSERT_GE(animation->clips.count, 2);
  EXPECT_STREQ(animation->clips[0].name, "in");
  EXPECT_STREQ(animation->clips[1].name, "out");
}

// A new orientation reaches the platform's dashboard through the
// application's hook, and is quiet without one.
TEST_F(InGameSingleHudLayerGl, ANewOrientationTurnsTheDashboard) {
  static std::vector<std::int32_t> turned;
  turned.clear();
  const cInGameGUILayer::DashboardOrientationHook before =
      cInGameGUILayer::SetDashboardOrientationHook([](std::int32_t o) { turned.push_back(o); });
  auto* layer = Load(new cInGameGUILayer);
  layer->ChangeOrientation(3);
  layer->ChangeOrientation(1);
  EXPECT_EQ(turned, (std::vector<std::int32_t>{3, 1}));
  cInGameGUILayer::SetDashboardOrientationHook(nullptr);
  layer->ChangeOrientation(2);
  EXPECT_EQ(turned.size(), 2u);
  cInGameGUILayer::SetDashboardOrientationHook(before);
}

// The pause menu's HUD answers the scripts on its own; the single layer's
// handler never takes that place from it.
TEST_F(InGameSingleHudLayerGl, OnlyTheLayerHandlerOfThePauseMenuRegistersItself) {
  {
    cInGameGUIHandler paused;
    EXPECT_EQ(FindOSBInterface(), static_cast<OSBInterface*>(&paused));
    cInGameGUIHandler single(cInGameGUILayer::kSetup);
    EXPECT_EQ(FindOSBInterface(), static_cast<OSBInterface*>(&paused));
  }
  EXPECT_EQ(FindOSBInterface(), nullptr);
}

TEST_F(InGameSingleHudLayerGl, TheFrameStepStaysStillUntilActiveThenAppliesTheLaunchState) {
  auto* layer = Load(new RunningHud);
  PlayTable table{nullptr};
  table.gameRunning = false;
  layer->SetHost(&table);
  layer->SetOSBComponentState(nullptr, kOSBLaunch, Launch(false));
  Frames(*layer, 3);
  EXPECT_TRUE(layer->GetHud().IsLaunchStatePending()) << "nothing runs while inactive";
  EXPECT_EQ(controller.tapToLaunch, 0);
  layer->Start();
  Frames(*layer, 1);
  EXPECT_FALSE(layer->GetHud().IsLaunchStatePending());
  EXPECT_EQ(controller.tapToLaunch, 1) << "no button offered, no game: a tap launches";
  layer->SetOSBComponentState(nullptr, kOSBLaunch, Launch(true));
  Frames(*layer, 1);
  EXPECT_TRUE(layer->GetHud().GetLaunchButton().IsActive());
  EXPECT_EQ(controller.tapToLaunch, 0);
  layer->SetHost(nullptr);
}

TEST_F(InGameSingleHudLayerGl, TouchesWaitWhileTheScreensRunAndOthersReachItsTouchHandler) {
  auto* screens = new Screens;
  screens->SetLayerName(Jy::PureString("Screens"));
  GUI::gGUI.AddGUILayer(screens);
  auto* layer = Load(new cInGameGUILayer);
  TouchCounter counter;
  counter.Activate();
  layer->GetTouchHandler().AddEventHandler(&counter);
  struct Case {
    bool screensActive;
    bool taken;
  };
  for (const Case c : {Case{true, false}, Case{false, true}}) {
    screens->active = c.screensActive;
    const int before = counter.touches;
    GUI::sTouchEventData event = Touch(3, 10, 10);
    EXPECT_EQ(layer->OnTouchEvent(event), c.taken);
    EXPECT_EQ(counter.touches - before, c.taken ? 1 : 0);
  }
  // A pointer over the running menus is theirs: no cursor from the HUD.
  screens->active = true;
  GUI::sTouchEventData pointer = Touch(cInGameGUILayer::kPointerId, 5, 5);
  layer->OnTouchEvent(pointer);
  EXPECT_FALSE(layer->IsCursorShown());
  layer->GetTouchHandler().RemoveAll();
}

TEST_F(InGameSingleHudLayerGl, APointerMovedShowsTheCursorOnceForNinetyFrames) {
  auto* layer = Load(new cInGameGUILayer);
  GUI::sTouchEventData finger = Touch(4, 20, 20);
  layer->OnTouchEvent(finger);
  EXPECT_FALSE(layer->IsCursorShown()) << "a finger is no pointer";
  GUI::sTouchEventData pointer = Touch(cInGameGUILayer::kPointerId, 20, 20);
  layer->OnTouchEvent(pointer);
  ASSERT_TRUE(layer->IsCursorShown());
  EXPECT_EQ(gApplet.mCursorCount, cursor + 1);
  Frames(*layer, 50);
  // Moved again: the count starts afresh, the cursor is not shown twice.
  pointer = Touch(cInGameGUILayer::kPointerId, 21, 20);
  layer->OnTouchEvent(pointer);
  EXPECT_EQ(gApplet.mCursorCount, cursor + 1);
  Frames(*layer, cInGameGUILayer::kCursorFrames - 1);
  EXPECT_TRUE(layer->IsCursorShown());
  // The same position is no move: the count runs out.
  pointer = Touch(cInGameGUILayer::kPointerId, 21, 20);
  layer->OnTouchEvent(pointer);
  Frames(*layer, 1);
  EXPECT_FALSE(layer->IsCursorShown());
  EXPECT_EQ(gApplet.mCursorCount, cursor);
}

}  // namespace
