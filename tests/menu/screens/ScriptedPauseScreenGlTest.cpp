// The scripted pause screen on a pause menu of the tests
// ("pause_menu_scripted_test.cfg") over a table game that records what it
// is asked: its menu set's options and its own shortcut row, the script
// functions by game type, the menu's options through their functions,
// restart, the offline dashboard and Home holding Back off for a frame.
#include "menu/screens/ScriptedPauseScreen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gui/GUI.h"
#include "gui/SQVM.h"
#include "gui/input/GUIButtonEvent.h"
#include "menu/GUIMsgBox.h"
#include "menu/GUIPauseMenuObject.h"
#include "menu/layers/LOMScreenLayer.h"
#include "menu/screens/PauseScreen.h"
#include "platformlib/process/ProcessManager.h"
#include "shell/StringTable.h"
#include "telemetry/MetricStat.h"
#include "tests/menu/MsgBoxTestPresenter.h"
#include "tests/menu/screens/PauseMenuFixture.h"

namespace {

int gDashboards = 0;
void CountDashboard() { ++gDashboards; }

class ScriptedPauseGl : public MenuTest::PauseMenuGl {
 protected:
  ScriptedPauseGl()
      : MenuTest::PauseMenuGl(
            "pause_menu_scripted_test.cfg",
            {"RESTARTGAME_REALLY", "RESTARTGAME_REALLY_W_BOOSTER", "OP_MENU_WARNING", "GO_ONLINE",
             "EXITGAME_PROGRESSLOST", "RESUME", "RESTART", "RULESHEET", "STATISTICS"}) {}

  void SetUp() override {
    cPauseScreen::sPlatform platform;
    platform.openDashboard = &CountDashboard;
    savedPlatform = cPauseScreen::SetPlatform(platform);
    gDashboards = 0;
    MenuTest::PauseMenuGl::SetUp();
  }
  void TearDown() override {
    MenuTest::PauseMenuGl::TearDown();
    cPauseScreen::SetPlatform(savedPlatform);
  }

  cScriptedPauseScreen& Open() {
    host->OnPause();
    Frames(60);
    auto* screen = Handler<cScriptedPauseScreen>("PauseScreen");
    if (screen == nullptr) {
      ADD_FAILURE() << "no scripted pause screen";
      std::abort();
    }
    return *screen;
  }
  cPauseScreen::sPlatform savedPlatform;
};

TEST_F(ScriptedPauseGl, TheMenuSetsOptionsAndTheShortcutRowAreItsComponents) {
  cScriptedPauseScreen& pause = Open();
  GUI::cGUIComponentGroup* group = pause.GetComponentGroup();
  ASSERT_NE(group, nullptr);
  // The shortcut row holds its own five; the menu buttons the set lays out.
  for (const std::int32_t id :
       {cScriptedPauseScreen::kShortcutArea, cScriptedPauseScreen::kOptions, cScriptedPauseScreen::kTrophy,
        cScriptedPauseScreen::kLeaderboards, cScriptedPauseScreen::kDashBoard, cScriptedPauseScreen::kHelp})
    EXPECT_GE(group->FindComponent(id), 0) << id;
  EXPECT_EQ(pause.GetComponentList().count, 5);
  for (std::int32_t i = 0; i < 5; ++i)
    EXPECT_TRUE(pause.GetComponentList()[i]->HasFlags(GUI::cGUIComponent::kFlagActive)) << i;
  EXPECT_TRUE(
      group->GetComponent(cScriptedPauseScreen::kShortcutArea)->HasFlags(GUI::cGUIComponent::kFlagActive))
      << "landscape shows the row";
}

TEST_F(ScriptedPauseGl, TheScriptFunctionsAnswerByTheRunningGameType) {
  cScriptedPauseScreen& pause = Open();
  // The menus' VM, as the program opens it.
  gSQVM.Init();
  cClassRTIRegistry::GetInstance()->Initialize();
  cSQRef self = gSQVM.CreateObjectRef(cObjectPtr(&pause, pause.GetClass()));
  const auto answer = [&](const char* text) {
    cSQScript script;
    bool result = false;
    EXPECT_TRUE(script.Create(Jy::PureString(text)));
    EXPECT_TRUE(script.Run(self, result)) << text;
    return result;
  };
  const struct {
    std::int32_t type;
    bool multiplayLike;
    bool online;
  } cases[] = {{-1, true, false}, {0, false, false}, {1, true, true}, {3, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    game.type = c.type;
    EXPECT_EQ(answer("return IsMultiplayLike();"), c.multiplayLike);
    EXPECT_EQ(answer("return IsOnlineMultiplay();"), c.online);
  }
  cSQScript wrong;
  ASSERT_TRUE(wrong.Create(Jy::PureString("OnResume();")));
  EXPECT_FALSE(wrong.Run(self)) << "OnResume takes its one argument";
  self = cSQRef();
  gSQVM.Shutdown();
}

// The menu's options call the screen's functions: statistics opens its
// screen; restart with nothing to lose restarts at once, with progress it
// asks first; resume closes the menu.
TEST_F(ScriptedPauseGl, TheOptionsCallTheirFunctions) {
  cScriptedPauseScreen& pause = Open();
  // Statistics (the fourth option).
  pause.OnComponentEvent(0, 3);
  Frames(60);
  EXPECT_EQ(Current(), "StatisticsScreen");
  host->GetMainScreenLayer()->NavBack(1, 0, 0);
  Frames(60);
  ASSERT_EQ(Current(), "PauseScreen");

  // Restart of a game that has begun asks first.
  pause.OnRestart();
  EXPECT_EQ(BoxText(), "RESTARTGAME_REALLY");
  EXPECT_TRUE(game.calls.empty());
  cGUIMsgBoxHandler::Destroy();
  MenuTest::SettleProcesses();
  // With nothing to lose it restarts at once and the menu closes.
  game.running = false;
  pause.OnRestart();
  EXPECT_EQ(BoxText(), "<0>");
  EXPECT_EQ(game.calls, (std::vector<std::string>{"resetboosters", "restart"}));
  Frames(kClosing);
  EXPECT_FALSE(host->IsPauseMenuActive());
  // Resume (the first option).
  host->OnPause();
  Frames(60);
  ASSERT_TRUE(host->IsPauseMenuActive());
  pause.OnComponentEvent(0, 0);
  Frames(kClosing);
  EXPECT_FALSE(host->IsPauseMenuActive());
}

TEST_F(ScriptedPauseGl, OfflineTheDashboardSaysGoOnlineAndStillOpens) {
  cScriptedPauseScreen& pause = Open();
  pause.OnComponentEvent(0, cScriptedPauseScreen::kDashBoard);
  EXPECT_EQ(BoxText(), "GO_ONLINE");
  const cGUIDefaultMsgBoxInstance* box = MsgBoxTest::Held(0);
  ASSERT_NE(box, nullptr);
  ASSERT_EQ(box->GetButtonCount(), 1);
  EXPECT_EQ(box->GetButton(0).textKey, Jy::PureString("MBOK"));
  EXPECT_EQ(gDashboards, 1);
}

TEST_F(ScriptedPauseGl, HomeHoldsBackOffUntilTheNextFrame) {
  cScriptedPauseScreen& pause = Open();
  pause.OnExitToMainMenu();
  EXPECT_EQ(BoxText(), "EXITGAME_PROGRESSLOST");
  EXPECT_TRUE(pause.IsLeaving());
  GUI::sButtonEventData back;
  back.button = GUI::eButton::back;
  EXPECT_TRUE(pause.OnButtonEvent(back)) << "consumed";
  pause.OnResume(0);
  Frames(kClosing);
  EXPECT_TRUE(host->IsPauseMenuActive());
  EXPECT_FALSE(pause.IsLeaving());
  cGUIMsgBoxHandler::Destroy();
  MenuTest::SettleProcesses();
  pause.OnResume(0);
  Frames(kClosing);
  EXPECT_FALSE(host->IsPauseMenuActive());
}

}  // namespace
