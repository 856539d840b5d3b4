// The menu screen's script functions called from snippets with the screen
// as "this", on a screen layer without graphics: their argument checks,
// their answers, the game types "StartGame" and its siblings accept, and
// the fixed screens they navigate to.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "content/DownloadTableProcess.h"
#include "content/TableInfoHolder.h"
#include "gui/GUI.h"
#include "gui/SQVM.h"
#include "menu/GUIMsgBox.h"
#include "menu/GUIMsgBoxProcess.h"
#include "menu/layers/LOMScreenLayer.h"
#include "menu/screens/MenuScreen.h"
#include "menu/screens/StartupScreen.h"
#include "platformlib/process/ProcessManager.h"

namespace {

class MenuScreenScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gSQVM.Init();
    EnsureMenuScreenClassesLinked();
    cClassRTIRegistry::GetInstance()->Initialize();
    gActiveTableID = -1;
    layer = std::make_unique<cLOMScreenLayer>();
    menu = new cMenuScreen;
    layer->AddScreen(new GUI::cGUIScreen(menu, "Menu", "", layer.get()));
    for (const char* name : {"ControlsScreen", "LegalResourcesScreen", "CommunicationsSettingsScreen"})
      layer->AddScreen(new GUI::cGUIScreen(new cDelayedActivationScreen, name, "", layer.get()));
    for (GUI::cGUIScreen* screen : layer->mScreens) screen->PostInitialize();
    self = gSQVM.CreateObjectRef(cObjectPtr(menu, menu->GetClass()));
  }
  void TearDown() override {
    self = cSQRef();
    layer.reset();
    if (cGUIMsgBoxHandler::Peek() != nullptr) cGUIMsgBoxHandler::Destroy();
    for (int i = 0; i < 5; ++i) PlatformLib::gProcessManager.Update();
    gSQVM.Shutdown();
  }
  // Whether the snippet ran to its end.
  bool Run(const std::string& text) {
    cSQScript script;
    if (!script.Create(Jy::PureString(text.c_str()))) return false;
    return script.Run(self);
  }
  bool Answer(const std::string& text, bool& result) {
    cSQScript script;
    if (!script.Create(Jy::PureString(text.c_str()))) return false;
    return script.Run(self, result);
  }

  std::unique_ptr<cLOMScreenLayer> layer;
  cMenuScreen* menu = nullptr;
  cSQRef self;
};

TEST_F(MenuScreenScriptTest, FunctionsCheckTheirArgumentCounts) {
  struct Case {
    const char* call;
    bool runs;
  } cases[] = {
      {"StartGame(0);", true},           {"StartGame();", false},
      {"StartGame(0, 1);", false},       {"StartSingleGame();", true},
      {"StartSingleGame(1);", false},    {"StartOfflineGame();", true},
      {"StartLocalMultiGame(2);", true}, {"StartLocalMultiGame();", false},
      {"NavToScreen(\"Menu\");", false}, {"TableFeatures();", false},
      {"TableFeatures(0);", true},       {"IsSideChangeDisabled();", false},
      {"DeleteTable(1);", false},        {"NavToControlScreen(1);", false},
      {"UpdateTable();", false},         {"UpdateTable(0);", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    EXPECT_EQ(Run(c.call), c.runs);
  }
}

TEST_F(MenuScreenScriptTest, TheAnswersOfTheQuestions) {
  struct Case {
    const char* call;
    bool expected;
  } cases[] = {
      {"return IsCommSettingsEnabled();", true},
      {"return IsLegalScreenEnabled();", true},
      {"return IsSideChangeDisabled(\"left\");", false},
      {"return IsManagePersonalDataEnabled();", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    bool result = !c.expected;
    ASSERT_TRUE(Answer(c.call, result));
    EXPECT_EQ(result, c.expected);
  }
}

TEST_F(MenuScreenScriptTest, GameTypesOutsideTheTableGamesAreRefused) {
  struct Case {
    const char* call;
    std::int32_t type;
  } cases[] = {
      {"StartLocalMultiGame(2);", 2},
      {"StartGame(9);", 2},
      {"StartSingleGame();", 0},
      {"StartGame(-1);", -1},
      {"StartLocalMultiGame(-2);", -1},
      {"StartOfflineGame();", 0},
      {"StartGame(4);", 4},
      {"StartGame(5);", 4},
  };
  // No table is selected: the type is kept, nothing starts.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    ASSERT_TRUE(Run(c.call));
    EXPECT_EQ(menu->GetGameType(), c.type);
  }
  EXPECT_EQ(layer->mCurrent, nullptr);
}

TEST_F(MenuScreenScriptTest, TheFixedScreensAreReachedByName) {
  struct Case {
    const char* call;
    const char* screen;
  } cases[] = {
      {"NavToControlScreen();", "ControlsScreen"},
      {"NavToLegalResourcesScreen();", "LegalResourcesScreen"},
      {"NavToCommSettingsScreen();", "CommunicationsSettingsScreen"},
      {"NavToScreen(\"ControlsScreen\", 0);", "ControlsScreen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    ASSERT_TRUE(Run(c.call));
    ASSERT_NE(layer->mCurrent, nullptr);
    EXPECT_EQ(layer->mCurrent->GetName(), Jy::PureString(c.screen));
  }
}

TEST_F(MenuScreenScriptTest, UpdatingATableTooNewForTheProgramAsksForAPatch) {
  gTableInfoHolder.GetCreateTableInfo(41).tableInfo.appVersion =
      cDelayedActivationScreen::kTableDataVersion + 1;
  // No table selected: nothing at all.
  ASSERT_TRUE(Run("UpdateTable(0);"));
  for (int i = 0; i < 3; ++i) PlatformLib::gProcessManager.Update();
  EXPECT_EQ(PlatformLib::gProcessManager.GetActiveCount() + PlatformLib::gProcessManager.GetPendingCount(),
            0);
  gActiveTableID = 41;
  ASSERT_TRUE(Run("UpdateTable(0);"));
  PlatformLib::gProcessManager.Update();
  bool patch = false;
  for (std::int32_t i = 0; i < PlatformLib::gProcessManager.GetActiveCount(); ++i) {
    auto* box = dynamic_cast<cGUIMsgBoxProcess*>(PlatformLib::gProcessManager.GetActive(i));
    if (box == nullptr) continue;
    // Without a string table the key stands as the box's text.
    const Jy::Ucs2& text = box->GetLiteralText();
    std::string shown;
    for (std::int32_t k = 0; k < text.length; ++k) shown += static_cast<char>(text.data[k]);
    patch = patch || box->GetTextKey() == Jy::PureString("PATCH_REQUIRED") || shown == "PATCH_REQUIRED";
  }
  EXPECT_TRUE(patch);
  for (std::int32_t i = 0; i < PlatformLib::gProcessManager.GetActiveCount(); ++i)
    EXPECT_EQ(dynamic_cast<cZaruvidDownloadTableProcess*>(PlatformLib::gProcessManager.GetActive(i)),
              nullptr);
  gTableInfoHolder.tables.removeAll();
  gActiveTableID = -1;
}

TEST_F(MenuScreenScriptTest, TheStartupScreenAddsItsOwnFunctions) {
  auto* startup = new cStartupScreen;
  layer->AddScreen(new GUI::cGUIScreen(startup, "StartupScreen", "", layer.get()));
  self = gSQVM.CreateObjectRef(cObjectPtr(startup, startup->GetClass()));
  bool result = true;
  ASSERT_TRUE(Answer("return CanPlay();", result));
  EXPECT_FALSE(result) << "no table";
  gActiveTableID = 3;
  ASSERT_TRUE(Answer("return CanPlay();", result));
  EXPECT_TRUE(result);
  gActiveTableID = -1;
  // The base's functions are there too.
  ASSERT_TRUE(Answer("return IsCommSettingsEnabled();", result));
  EXPECT_TRUE(result);
}

}  // namespace
