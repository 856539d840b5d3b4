// The operator menu's touch icons: opening takes touch play and every key,
// the icons bind to the HUD's model once the HUD is active, a press sets the
// position's button bit, the X/O switch swaps the pictures but not the bits,
// and a rotation rebinds on the next frame.

#include "menu/hud/OpMenuModeLayer.h"

#include <memory>

#include <gtest/gtest.h>

#include "gui/input/GUIButtonEvent.h"
#include "gui/input/GUIKeyboardEventHandler.h"
#include "gui/movie/GUIJYMovie.h"
#include "gui/movie/GUIJYMovieNodeOwner.h"
#include "jy/scene/EffectMaterial.h"
#include "jy/scene/GeneralMesh.h"
#include "jy/scene/Scene.h"
#include "jy/scene/Space.h"
#include "jy/scene/TransformableMesh.h"
#include "menu/InGameUIInterface.h"
#include "menu/widgets/FlatButtons.h"
#include "shell/Applet.h"
#include "table/Controller.h"
#include "tests/gui/GUITestParams.h"
#include "tests/menu/MenuGlFixture.h"
#include "tests/menu/PlaneTexture.h"

namespace {

// The HUD as the layer sees it: a GUI layer "InGameGUI" whose movie holds
// the operator-menu spaces.
class FakeHud : public GUITest::PlainLayer, public cInGameUIInterface {
 public:
  // The layer is named "InGameGUI", the name the HUD is looked up under.
  FakeHud() { SetLayerName(Jy::PureString("InGameGUI")); }
  // Activate and Deactivate only toggle `active`. Tests also set it directly to stand for pause
  // screens covering the HUD.
  void Activate(std::int32_t) override { active = true; }
  void Deactivate(std::int32_t) override { active = false; }
  bool IsActive() const override { return active; }
  void Show() override {}
  void Hide() override {}
  bool IsNotifyWindowRdy() const override { return true; }
  bool IsNotifyCounterActive() const override { return false; }
  void SetNotify(const Jy::PureUcs2&) override {}
  void ResetNotify() override {}
  void OnResetTable() override {}
  // Returns `root`, which SetUp points at the operator-menu movie's "Root" node once that movie is
  // shown.
  const cGUIJYMovieNodeOwner* GetMovieRoot() const override { return &root; }
  bool UseDefaultTableRender() const override { return true; }

  bool active = true;
  cGUIJYMovieNodeOwner root;
};

// Something below the layer that would take keys.
struct KeyCatcher : GUI::cGUIKeyboardEventHandler {
  // Counts every key it receives and consumes it. A rising count proves a key got past the layer.
  bool OnKeyEvent(GUI::sButtonEventData&) override {
    ++keys;
    return true;
  }
  int keys = 0;
};

using MenuTest::ShownTexture;

class OpMenuModeLayerGlTest : public MenuTest::MenuGlFixture {
 protected:
  void SetUp() override {
    MenuGlFixture::SetUp();
    // Skips the rest of the setup when the base fixture's setup already failed fatally.
    if (HasFatalFailure()) return;
    // The layer registers its key handler with this dispatcher, so the catcher and the layer
    // compete in one queue.
    params->keys = &keys;
    catcher.mId = 1;
    // With priority 5 against the layer's 1, the catcher gets keys only when the layer has no
    // handler registered or lets a key pass.
    catcher.mPriority = 5;
    keys.AddHandler(&catcher, true);
    movie = Jy::SharedPointer<cGUIJYMovie>(new cGUIJYMovie("gui_opmenu.cfg"));
    movie->Initialize(params->loads, &lib(), &scene);
    hud = new FakeHud;
    GUI::gGUI.AddGUILayer(hud);
    layer = new cOpMenuModeLayer;
    // As in the pause menu's configuration: its key handler comes before
    // every other one (lower priorities get keys first).
    layer->SetPriority(1);
    GUI::gGUI.AddGUILayer(layer);
    layer->Initialize(params->loads, &lib());
    // The HUD's root is set only after loading finishes and the movie is post-initialized and
    // shown. The layer's own PostInitialize comes last, once that root exists.
    finishLoading();
    movie->PostInitialize();
    movie->Show();
    hud->root.Set(movie, Jy::PureString("Root"));
    layer->PostInitialize();
    // Touch is re-enabled and node 0 cleared, so every test starts with touch play on and no
    // button bits set.
    controller.enableTouch();
    controller.nodes[0] = Controller::Node();
  }
  void TearDown() override {
    // The movie goes while the GUI's graphics library is still there.
    if (layer != nullptr) layer->Destroy();
    if (hud != nullptr) hud->root.Invalidate();
    movie = Jy::SharedPointer<cGUIJYMovie>();
    // A test may leave touch disabled or bits set, so the controller is restored again before the
    // next test.
    controller.enableTouch();
    controller.nodes[0] = Controller::Node();
    hud = nullptr;
    layer = nullptr;
    GUI::gGUI.Destroy();
    MenuGlFixture::TearDown();
  }

  // Returns whether any registered handler consumed the key.
  bool sendKey() {
    GUI::sButtonEventData event;
    return keys.OnKeyEvent(event);
  }
  // Simulates a tap by clicking the button's touch interface directly.
  void press(std::int32_t index) { layer->GetButton(index)->GetTouchInterface().OnClick(0); }

  Jy::Fp::Scene scene;
  Jy::SharedPointer<cGUIJYMovie> movie;
  GUI::cGUIKeyboardEventDispatcher keys;
  KeyCatcher catcher;
  FakeHud* hud = nullptr;
  cOpMenuModeLayer* layer = nullptr;
};

TEST_F(OpMenuModeLayerGlTest, OpeningTakesTouchPlayAndEveryKeyAndClosingGivesThemBack) {
  // sendKey runs first and the catcher counts the key, so the conjunction is false once the key
  // arrives.
  EXPECT_FALSE(sendKey() && catcher.keys == 0);
  EXPECT_EQ(catcher.keys, 1) << "before opening the keys go on";
  const std::int32_t cursor = gApplet.mCursorCount;
  layer->Activate(0);
  // The second Activate must not show the cursor again, disable touch again or register a second
  // handler.
  layer->Activate(0);
  EXPECT_TRUE(layer->IsActive());
  EXPECT_EQ(gApplet.mCursorCount, cursor + 1) << "the cursor shows once";
  EXPECT_EQ(controller.touchDisabled, 1);
  EXPECT_EQ(keys.GetHandlerCount(), 2) << "activating twice adds the handler once";
  EXPECT_TRUE(sendKey());
  EXPECT_EQ(catcher.keys, 1) << "the layer swallowed the key";

  layer->Deactivate(0);
  EXPECT_FALSE(layer->IsActive());
  EXPECT_EQ(gApplet.mCursorCount, cursor);
  EXPECT_EQ(controller.touchDisabled, 0);
  EXPECT_EQ(keys.GetHandlerCount(), 1);
  sendKey();
  EXPECT_EQ(catcher.keys, 2);
}

TEST_F(OpMenuModeLayerGlTest, TheIconsBindOnlyWhileTheHudIsActiveAndShowUntilClosing) {
  // With the HUD inactive, Process leaves the icons unbound. Setting it active lets the next
  // Process bind them.
  hud->active = false;
  layer->Activate(0);
  layer->Process(0.016f);
  EXPECT_FALSE(layer->IsBound()) << "pause screens open: no icons";
  hud->active = true;
  layer->Process(0.016f);
  ASSERT_TRUE(layer->IsBound());
  for (std::int32_t i = 0; i < cOpMenuModeLayer::kButtons; ++i) {
    SCOPED_TRACE(i);
    cGUIJYPlaneButton* button = layer->GetButton(i);
    ASSERT_TRUE(button->IsBound());
    EXPECT_TRUE(button->HasFlags(GUI::cGUIComponent::kFlagActive));
    EXPECT_TRUE(button->GetPlane()->visible) << "the icon shows";
  }
  layer->Deactivate(0);
  EXPECT_FALSE(layer->IsBound());
  for (std::int32_t i = 0; i < cOpMenuModeLayer::kButtons; ++i) {
    EXPECT_FALSE(layer->GetButton(i)->GetPlane()->visible) << i;
  }
}

TEST_F(OpMenuModeLayerGlTest, APressSetsThePositionsButtonBitAndSwapOnlyChangesThePictures) {
  struct Case {
    bool swapped;
  };
  for (const Case& c : {Case{false}, Case{true}}) {
    SCOPED_TRACE(c.swapped);
    params->swapped = c.swapped;
    layer->Activate(0);
    layer->Process(0.016f);
    ASSERT_TRUE(layer->IsBound());
    const Jy::Texture* ok = layer->GetOkTexture().texture();
    const Jy::Texture* cancel = layer->GetCancelTexture().texture();
    ASSERT_NE(ok, nullptr);
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(ShownTexture(layer->GetButton(cOpMenuModeLayer::kOk)->GetPlane()), c.swapped ? cancel : ok);
    EXPECT_EQ(ShownTexture(layer->GetButton(cOpMenuModeLayer::kCancel)->GetPlane()), c.swapped ? ok : cancel);
    // The expected bit for each position, indexed like the buttons. The same table holds for both
    // swap settings, because swapping changes only which texture each button shows.
    const std::uint32_t bits[] = {0x40, 0x20, 0x01, 0x02};
    for (std::int32_t i = 0; i < cOpMenuModeLayer::kButtons; ++i) {
      controller.nodes[0].buttons = 0;
      press(i);
      EXPECT_EQ(controller.nodes[0].buttons, bits[i]) << "position " << i;
    }
    // After Deactivate the buttons still exist, but a press must leave node 0's bits at zero.
    layer->Deactivate(0);
    controller.nodes[0].buttons = 0;
    press(cOpMenuModeLayer::kOk);
    EXPECT_EQ(controller.nodes[0].buttons, 0u) << "closed icons send nothing";
  }
}

TEST_F(OpMenuModeLayerGlTest, ARotationRebindsTheIconsOnTheNextFrame) {
  layer->Activate(0);
  layer->Process(0.016f);
  ASSERT_TRUE(layer->IsBound());
  layer->PrepareForOrientationChange();
  EXPECT_TRUE(layer->IsReadyForOrientationChange());
  // ChangeOrientation drops the binding but keeps the menu active and touch disabled. The next
  // Process rebinds, after which the right position again sets 0x20.
  layer->ChangeOrientation(1);
  EXPECT_FALSE(layer->IsBound());
  EXPECT_TRUE(layer->IsActive()) << "the menu stays open";
  EXPECT_EQ(controller.touchDisabled, 1);
  layer->Process(0.016f);
  ASSERT_TRUE(layer->IsBound());
  controller.nodes[0].buttons = 0;
  press(cOpMenuModeLayer::kRight);
  EXPECT_EQ(controller.nodes[0].buttons, 0x20u);
}

}  // namespace
