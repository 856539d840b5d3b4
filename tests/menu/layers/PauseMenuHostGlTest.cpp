// The pause menu host over a running table, on the generated GUI packages:
// the pause screen of each game type, a second pause navigating inside the
// open menu, the HUD switched with the menu and its events once per change,
// the render-target flags, the skin-only screen and the table guide.
#include <gtest/gtest.h>

#include <string>

#include "gui/GUI.h"
#include "menu/GUIMsgBox.h"
#include "menu/GUIPauseMenuObject.h"
#include "menu/layers/LOMScreenLayer.h"
#include "menu/screens/LoadingScreen.h"
#include "platformlib/core/Event.h"
#include "platformlib/process/ProcessManager.h"
#include "table/Controller.h"
#include "tests/menu/layers/PackageHolder.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct Count {
  int n = 0;
  void Hit() { ++n; }
};

class PauseMenuHostGl : public MenuTest::PackageGlFixture {
 protected:
  PauseMenuHostGl() : MenuTest::PackageGlFixture(16) {}

  void Load(cGUIPauseMenuObject& host, const char* cfg = "pause_menu_test.cfg") {
    host.CreateFrom(Jy::PureString(cfg));
    host.addTo(holder->loads);
    Jy::bitmapRepository.loadTextures_(nullptr, false);
    host.upload();
    host.postInitialize();
  }
  static std::string Current(const cGUIPauseMenuObject& host) {
    const cLOMScreenLayer* layer = host.GetMainScreenLayer();
    if (layer == nullptr || layer->mCurrent == nullptr) return "";
    const Jy::PureString name = layer->mCurrent->GetName();
    return std::string(name.data, static_cast<std::size_t>(name.length));
  }
  static void Frames(cGUIPauseMenuObject& host, int frames) {
    for (int i = 0; i < frames; ++i) host.process(kFrame);
  }
  static void Unload(cGUIPauseMenuObject& host) {
    host.removeFrom();
    host.destroy();
  }
};

TEST_F(PauseMenuHostGl, EachGameTypePausesOnItsScreen) {
  struct Case {
    std::int32_t gameType;
    bool avatar;
    const char* screen;
  };
  const Case cases[] = {
      {0, false, "PauseScreen"}, {1, false, "MultiPauseScreen"}, {-1, false, "SSPauseScreen"},
      {3, false, "PauseScreen"}, {0, true, "AvatarScreen"},      {1, true, "AvatarScreen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    cGUIPauseMenuObject host;
    host.gameType = c.gameType;
    Load(host);
    ASSERT_NE(host.GetMainScreenLayer(), nullptr);
    EXPECT_FALSE(host.IsPauseMenuActive()) << "every screen collection starts closed";
    if (c.avatar) {
      host.OnPauseToAvatar();
    } else {
      host.OnPause();
    }
    EXPECT_TRUE(host.IsPauseMenuActive());
    EXPECT_TRUE(host.IsTablePaused());
    EXPECT_EQ(Current(host), c.screen);
    Unload(host);
  }
}

// A second pause while the menu is open navigates to its screen as an entry
// point; closing the menu brings the HUD back in the next frame step; the
// HUD's events fire once per change.
TEST_F(PauseMenuHostGl, TheHudFollowsTheMenuWithOneEventPerChange) {
  cGUIPauseMenuObject host;
  Count shownCount;
  Count hiddenCount;
  const int& shown = shownCount.n;
  const int& hidden = hiddenCount.n;
  PlatformLib::EventHandler<void()> onShown(
      holder->InGameGUIActivatedEvent,
      PlatformLib::EventDelegate<void()>::create<Count, &Count::Hit>(shownCount));
  PlatformLib::EventHandler<void()> onHidden(
      holder->InGameGUIDeactivatedEvent,
      PlatformLib::EventDelegate<void()>::create<Count, &Count::Hit>(hiddenCount));
  Load(host);
  ASSERT_NE(host.GetHud(), nullptr);
  EXPECT_TRUE(host.GetHud()->IsActive());
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(host.GetRenderTargetFlags(), 1u);
  EXPECT_FALSE(host.RenderTable()) << "the HUD draws the table";

  host.OnPause();
  EXPECT_TRUE(host.GetHud()->IsActive()) << "until the next frame step";
  Frames(host, 3);
  EXPECT_FALSE(host.GetHud()->IsActive());
  EXPECT_EQ(hidden, 1);
  EXPECT_EQ(host.GetRenderTargetFlags(), 4101u);
  EXPECT_FALSE(host.RenderTable());
  host.OnPauseToAvatar();
  EXPECT_EQ(Current(host), "AvatarScreen") << "navigated inside the open menu";
  Frames(host, 3);
  EXPECT_EQ(hidden, 1);

  // The table guide runs the table under the open menu and has it drawn.
  host.SetTableGuide(true);
  EXPECT_FALSE(host.IsTablePaused());
  EXPECT_TRUE(host.RenderTable());
  host.SetTableGuide(false);
  EXPECT_TRUE(host.IsTablePaused());
  EXPECT_FALSE(host.RenderTable());

  host.OnDeactivatePauseMenu();
  Frames(host, 30);
  EXPECT_FALSE(host.IsPauseMenuActive());
  EXPECT_TRUE(host.GetHud()->IsActive());
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(hidden, 1);
  EXPECT_EQ(host.GetRenderTargetFlags(), 1u);
  Unload(host);
}

// While a message box is open the flags hold 0x2000 too: 12293 over the
// open menu, 8193 over the playing table.
TEST_F(PauseMenuHostGl, AnOpenMessageBoxAddsItsFlag) {
  cGUIPauseMenuObject host;
  Load(host);
  // The service's channels are processes: they work from the next update.
  cGUIMsgBoxHandler::Get();
  PlatformLib::gProcessManager.Update();
  PlatformLib::PPtr<cGUIDefaultMsgBoxInstance> box(new cGUIDefaultMsgBoxInstance());
  cGUIMsgBoxHandler::Get()->OpenMsgBox(box.Get(), 1);
  for (int i = 0; i < 240 && !cGUIMsgBoxHandler::IsAnyActive(); ++i) {
    host.process(kFrame);
    PlatformLib::gProcessManager.Update();
  }
  ASSERT_TRUE(cGUIMsgBoxHandler::IsAnyActive());
  EXPECT_EQ(host.GetRenderTargetFlags(), 8193u);
  host.OnPause();
  EXPECT_EQ(host.GetRenderTargetFlags(), 12293u);
  cGUIMsgBoxHandler::Get()->CloseMsgBox(box.Get());
  cGUIMsgBoxHandler::Destroy();
  Unload(host);
  for (int i = 0; i < 50 && PlatformLib::gProcessManager.GetActiveCount() > 0; ++i)
    PlatformLib::gProcessManager.Update();
}

// With the skin-only screen up the menu counts as closed: the table plays
// and the HUD is back, though the layer is active and covers the display.
TEST_F(PauseMenuHostGl, TheSkinOnlyScreenLeavesTheTablePlaying) {
  cGUIPauseMenuObject host;
  Load(host);
  host.Activate(Jy::PureString("SkinOnlyScreen"), 0);
  Frames(host, 2);
  EXPECT_FALSE(host.IsPauseMenuActive());
  EXPECT_FALSE(host.IsTablePaused());
  EXPECT_TRUE(host.GetHud()->IsActive());
  EXPECT_EQ(host.GetRenderTargetFlags(), 4101u);
  Unload(host);
}

// Leaving the table goes through the pause menu's loading screen, which
// takes the main menu's game state.
TEST_F(PauseMenuHostGl, LeavingForTheMainMenuGoesThroughTheLoadingScreen) {
  cGUIPauseMenuObject host;
  Load(host);
  host.OnPause();
  host.ChangeToMainMenu();
  // No frame runs here: the screen would start the game state's change.
  EXPECT_EQ(Current(host), "LoadingScreen");
  const GUI::cGUIScreen* screen = host.GetMainScreenLayer()->GetScreenByName("LoadingScreen");
  ASSERT_NE(screen, nullptr);
  const auto* loading = dynamic_cast<const cLoadingScreen*>(screen->GetHandler());
  ASSERT_NE(loading, nullptr);
  EXPECT_NE(loading->GetGFObject(), nullptr);
  EXPECT_FALSE(loading->HasStartedChange());
  Unload(host);
}

// A main screen layer that shows the end of a game but holds no pause
// screens: a pause is the host's own (the layer stays closed, the display is
// covered, confirm resumes); the result screen, opened on the layer, pauses
// the table as a pause screen does.
TEST_F(PauseMenuHostGl, APauseMenuWithoutPauseScreensPausesUnderTheHostsShade) {
  cGUIPauseMenuObject host;
  Load(host, "pause_menu_result_test.cfg");
  cLOMScreenLayer* layer = host.GetMainScreenLayer();
  ASSERT_NE(layer, nullptr);
  ASSERT_GE(layer->FindScreenByName(Jy::PureString("ResultScreen")), 0);
  ASSERT_LT(layer->FindScreenByName(Jy::PureString("PauseScreen")), 0);
  for (const bool avatar : {false, true}) {
    SCOPED_TRACE(avatar ? "avatar" : "pause");
    if (avatar) {
      host.OnPauseToAvatar();
    } else {
      host.OnPause();
    }
    EXPECT_TRUE(host.IsTablePaused());
    EXPECT_FALSE(layer->IsActive());
    EXPECT_EQ(host.GetRenderTargetFlags(), 4101u);
    Frames(host, 2);
    EXPECT_FALSE(host.GetHud()->IsActive());
    controller.activeNode = &controller.nodes[0];
    controller.nodes[0].buttonsPressed = cGUIPauseMenuObject::kConfirmButton;
    host.process(kFrame);
    controller.nodes[0].buttonsPressed = 0;
    EXPECT_FALSE(host.IsTablePaused());
    Frames(host, 2);
    EXPECT_TRUE(host.GetHud()->IsActive());
    EXPECT_EQ(host.GetRenderTargetFlags(), 1u);
  }
  host.Activate(Jy::PureString("ResultScreen"), 0x80);
  Frames(host, 2);
  EXPECT_EQ(Current(host), "ResultScreen");
  EXPECT_TRUE(host.IsTablePaused());
  EXPECT_FALSE(host.GetHud()->IsActive());
  EXPECT_EQ(host.GetRenderTargetFlags(), 4101u);
  Unload(host);
}

}  // namespace
