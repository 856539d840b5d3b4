// The in-game HUD as the pause menu's GUI layer "InGameGUI", on the
// generated packages: its movie shows over a running table while the pause
// screens are closed and goes while they are open, the layout places the
// movie's model, the camera makes a node unit 100 display pixels, the
// notification window shows its text and closes, and the operator menu's
// icons bind to the HUD's model and show only while that menu is open.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "content/UserProfile.h"
#include "gui/GUI.h"
#include "gui/graphics/GameGUIJYAnim.h"
#include "gui/movie/GUIJYMovieNode.h"
#include "jy/scene/Camera.h"
#include "jy/scene/Model.h"
#include "menu/GUIPauseMenuObject.h"
#include "menu/InGameGUILayer.h"
#include "menu/hud/OpMenuModeLayer.h"
#include "menu/widgets/FlatButtons.h"
#include "shell/DisplayManager.h"
#include "table/Controller.h"
#include "table/PlayTable.h"
#include "tests/menu/TestDisplaySize.h"
#include "tests/menu/layers/PackageHolder.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

Jy::Ucs2 Text(const char* text) {
  Jy::Ucs2 out;
  out.format(Jy::PureString("%n"), Jy::PureString(text));
  return out;
}

class InGameHudLayerGl : public MenuTest::PackageGlFixture {
 protected:
  InGameHudLayerGl() : MenuTest::PackageGlFixture(16) {}

  // Made once the GUI root is up: the host takes its scene.
  void Load(const char* cfg) {
    owned = std::make_unique<cGUIPauseMenuObject>();
    Host().CreateFrom(Jy::PureString(cfg));
    Host().addTo(holder->loads);
    Jy::bitmapRepository.loadTextures_(nullptr, false);
    Host().upload();
    Host().postInitialize();
    Host().SetTable(&table, nullptr);
  }
  void TearDown() override {
    if (owned) {
      Host().removeFrom();
      Host().destroy();
      owned.reset();
    }
    controller.enableTouch();
    MenuTest::PackageGlFixture::TearDown();
  }
  // The game-flow object's frame: the host's step, then its drawing data.
  void Frames(int frames) {
    for (int i = 0; i < frames; ++i) {
      Host().process(kFrame);
      Host().prerender();
    }
  }
  static Jy::Fp::Space* Space(const Jy::Fp::Model& model, const char* name) {
    return model.findSpaceByName(Jy::PureString(name));
  }

  // The holder's display.
  MenuTest::DisplaySize display{64, 32};
  PlayTable table{nullptr};
  std::unique_ptr<cGUIPauseMenuObject> owned;
  cGUIPauseMenuObject& Host() { return *owned; }
};

TEST_F(InGameHudLayerGl, TheHudShowsItsLaidOutMovieOnlyWhileThePauseScreensAreClosed) {
  Load("pause_menu_test.cfg");
  cInGameGUILayer2* hud = Host().GetInGameGUI();
  ASSERT_NE(hud, nullptr);
  EXPECT_EQ(static_cast<cInGameUIInterface*>(hud), Host().GetHud()) << "the host's HUD is the layer";
  EXPECT_EQ(hud->GetTable(), &table);
  Frames(2);
  ASSERT_TRUE(hud->IsActive());
  const cGUIJYMovieNodeOwner* root = hud->GetMovieRoot();
  ASSERT_NE(root, nullptr);
  Jy::Fp::Model* model = root->AsModel();
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(hud->GetLayoutModel(), model) << "the layout places the shown movie's model";
  ASSERT_TRUE(hud->GetLayout().IsActive());
  // The pause icon sits where the layout says, in node units from the
  // display's centre, and the camera shows 100 display pixels a unit.
  const TableHudLayoutData& data = hud->GetLayout().GetLayoutData();
  ASSERT_TRUE(data.isShown(TableHudLayoutData::pauseIconX));
  auto* pause = static_cast<Jy::Fp::Transformable*>(Space(*model, "icon_pause"));
  ASSERT_NE(pause, nullptr);
  EXPECT_TRUE(pause->isVisible());
  EXPECT_NEAR(pause->localMatrix.m[12], data[TableHudLayoutData::pauseIconX] / 100.0f - 0.32f, 1e-4f);
  const Jy::Fp::Camera* camera = hud->GetScene().explicitCamera;
  ASSERT_NE(camera, nullptr);
  ASSERT_EQ(camera->typeInfo().id(), Jy::Fp::OrthoCamera::typeId);
  const Jy::Fp::OrthoFrustum& frustum = static_cast<const Jy::Fp::OrthoCamera*>(camera)->orthoFrustum;
  EXPECT_FLOAT_EQ(frustum.right, 0.32f);
  EXPECT_FLOAT_EQ(frustum.top, 0.16f);
  EXPECT_FLOAT_EQ(frustum.left, -0.32f);
  // The operator menu's icons are in the model, hidden while it is closed.
  for (const auto& spaces : cOpMenuModeLayer::kSpaces) {
    for (const char* name : spaces) EXPECT_NE(Space(*model, name), nullptr) << name;
    EXPECT_FALSE(Space(*model, spaces[0])->isVisible()) << spaces[0];
  }

  // Paused: the movie goes within the frame step, the table gets its
  // display back.
  Host().OnPause();
  Frames(2);
  EXPECT_FALSE(hud->IsActive());
  EXPECT_EQ(hud->GetMovieRoot(), nullptr);
  EXPECT_FALSE(hud->GetLayout().IsActive());
  for (const Jy::EffectMaterial* material : table.displayMaterials) EXPECT_EQ(material, nullptr);
  // Resumed: the movie and the layout come back.
  Host().OnDeactivatePauseMenu();
  Frames(30);
  ASSERT_TRUE(hud->IsActive());
  ASSERT_NE(hud->GetMovieRoot(), nullptr);
  EXPECT_EQ(hud->GetLayoutModel(), hud->GetMovieRoot()->AsModel());
  EXPECT_TRUE(hud->GetLayout().IsActive());
}

// The plunger's hint plays a pull gesture in its node's "AnimRight" and
// "RootRight"; the package's hint node has no such pair, so the HUD leaves
// it out rather than show its bare picture over the table.
TEST_F(InGameHudLayerGl, AHintNodeWithoutItsGesturePairIsLeftOut) {
  Load("pause_menu_test.cfg");
  cInGameGUILayer2* hud = Host().GetInGameGUI();
  ASSERT_NE(hud, nullptr);
  Frames(2);
  const cGUIJYMovieNodeOwner* root = hud->GetMovieRoot();
  ASSERT_NE(root, nullptr);
  cGUIJYMovieNode* hint = root->FindNodeByName(Jy::PureString("PlungerHelp"));
  ASSERT_NE(hint, nullptr) << "the package's movie has the hint node";
  EXPECT_FALSE(hud->GetHandler().GetPlungerHelpNode().IsValid());
  EXPECT_FALSE(hint->IsVisible());
}

// A notice opens the window with its text and closes it after its time;
// the counter's text stays hidden on a small display.
TEST_F(InGameHudLayerGl, ANoticeShowsTheWindowWithItsTextAndCloses) {
  Load("pause_menu_test.cfg");
  cInGameGUILayer2* hud = Host().GetInGameGUI();
  ASSERT_NE(hud, nullptr);
  Frames(2);
  const cInGameGUIHandler& handler = hud->GetHandler();
  ASSERT_TRUE(handler.GetWindowNode().IsValid());
  EXPECT_FALSE(handler.GetWindowNode().GetNode()->IsVisible());
  ASSERT_TRUE(handler.GetCounterNode().IsValid());
  EXPECT_FALSE(handler.GetCounterNode().GetNode()->IsVisible());
  // The window's "Anim" node plays the clips; its open clip times both.
  const cGameGUIJYAnim* anim = handler.GetWindowAnimNode().AsAnim();
  ASSERT_NE(anim, nullptr);
  const float length = handler.GetWindowClip().Length();
  EXPECT_FLOAT_EQ(length, anim->GetToTime() - anim->GetFromTime());
  ASSERT_GT(length, 2 * kFrame);
  Host().SetNotify(Text("EXTRA BALL"));
  Frames(4);
  EXPECT_TRUE(handler.IsWindowShown());
  EXPECT_TRUE(handler.GetWindowNode().GetNode()->IsVisible());
  EXPECT_FALSE(Host().IsNotifyWindowRdy());
  // Opening: clip 0 on its way, as far as the window's clock.
  ASSERT_EQ(handler.GetWindowState(), cInGameGUIHandler::kWindowOpening);
  EXPECT_EQ(anim->GetCurrentClip(), cInGameGUIHandler::kClipOpen);
  EXPECT_GT(anim->GetTime(), anim->GetFromTime());
  EXPECT_NEAR(anim->GetTime() - anim->GetFromTime(), handler.GetWindowClip().Time(), 1e-4f);
  Frames(static_cast<int>(length / kFrame) + 2);
  EXPECT_EQ(handler.GetWindowState(), cInGameGUIHandler::kWindowShown);
  EXPECT_NEAR(anim->GetTime(), anim->GetToTime(), 1e-4f) << "fully open";
  // Its time later the close clip runs on the node.
  int frames = 0;
  for (; frames < 400 && handler.GetWindowState() != cInGameGUIHandler::kWindowClosing; ++frames) Frames(1);
  ASSERT_EQ(handler.GetWindowState(), cInGameGUIHandler::kWindowClosing);
  Frames(2);
  EXPECT_EQ(anim->GetCurrentClip(), cInGameGUIHandler::kClipClose);
  EXPECT_GT(anim->GetTime(), anim->GetFromTime());
  EXPECT_LT(anim->GetTime(), anim->GetToTime());
  EXPECT_NEAR(anim->GetTime() - anim->GetFromTime(), handler.GetWindowClip().Time(), 1e-4f);
  Frames(static_cast<int>(length / kFrame) + 4);
  EXPECT_TRUE(Host().IsNotifyWindowRdy());
  EXPECT_FALSE(handler.GetWindowNode().GetNode()->IsVisible());
  EXPECT_FALSE(handler.GetCounterNode().GetNode()->IsVisible());
}

// The layer's layout asks the HUD's own competition counter: beside a
// display of size class 2 the counter's text plane shows while the table's
// counter runs and goes when it stops.
TEST_F(InGameHudLayerGl, TheCounterTextPlaneFollowsTheHudsCompetitionCounter) {
  const std::int32_t kept = userProfile.tableHudLayout();
  // Bits 3-4 of the layout code: the display's size class; a screen with
  // room for it.
  userProfile.setTableHudLayout(2 << 3);
  displayManager.mWidth = 1920;
  displayManager.mHeight = 1080;
  table.dotMatrixVisible = true;
  Load("pause_menu_test.cfg");
  cInGameGUILayer2* hud = Host().GetInGameGUI();
  ASSERT_NE(hud, nullptr);
  Frames(2);
  Jy::Fp::Model* model = hud->GetLayoutModel();
  ASSERT_NE(model, nullptr);
  ASSERT_EQ(hud->GetLayout().GetDotMatrix().sizeClass, 2);
  Jy::Fp::Space* text = Space(*model, "plane_multi_text");
  ASSERT_NE(text, nullptr);
  EXPECT_FALSE(text->isVisible());
  table.competitionCounter.active = true;
  table.competitionCounter.progressText = Text("12 TO BEAT");
  table.competitionCounter.updates = 1;
  Frames(2);
  ASSERT_TRUE(Host().IsNotifyCounterActive());
  EXPECT_TRUE(text->isVisible());
  EXPECT_TRUE(hud->GetLayout().GetRaceText().shown);
  table.competitionCounter.active = false;
  Frames(2);
  ASSERT_FALSE(Host().IsNotifyCounterActive());
  EXPECT_FALSE(text->isVisible());
  userProfile.setTableHudLayout(kept);
  displayManager.mWidth = 64;
  displayManager.mHeight = 32;
}

// The game's own pause menu: opening the operator menu binds its icons to
// the HUD's model and shows them; closing hides them again.
TEST_F(InGameHudLayerGl, TheOperatorMenusIconsShowOnTheHudsModelWhileItIsOpen) {
  Load("pause_menu.cfg");
  cInGameGUILayer2* hud = Host().GetInGameGUI();
  ASSERT_NE(hud, nullptr);
  auto* opMenu =
      dynamic_cast<cOpMenuModeLayer*>(GUI::gGUI.GetGUILayerByName(Jy::PureString("OpMenuLayer")).get());
  ASSERT_NE(opMenu, nullptr);
  Frames(2);
  ASSERT_NE(hud->GetMovieRoot(), nullptr);
  Jy::Fp::Model* model = hud->GetMovieRoot()->AsModel();
  ASSERT_NE(model, nullptr);
  opMenu->Activate(0);
  Frames(2);
  ASSERT_TRUE(opMenu->IsBound());
  for (const auto& spaces : cOpMenuModeLayer::kSpaces)
    EXPECT_TRUE(Space(*model, spaces[0])->isVisible()) << spaces[0];
  opMenu->Deactivate(0);
  Frames(1);
  for (const auto& spaces : cOpMenuModeLayer::kSpaces)
    EXPECT_FALSE(Space(*model, spaces[0])->isVisible()) << spaces[0];
}

}  // namespace
