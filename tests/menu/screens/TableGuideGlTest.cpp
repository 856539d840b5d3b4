// The table guide of the game's pause menu ("pause_menu.cfg") on the
// generated GUI packages over a table game that records what it is asked:
// the state saved before the guide and brought back after it, the page
// the table shows, its window as the table's viewport, Back, a save that
// fails and a guide closed before its save finished.
#include "menu/screens/TableGuideScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "gui/GUI.h"
#include "menu/GUIMsgBox.h"
#include "menu/GUIPauseMenuObject.h"
#include "menu/layers/LOMScreenLayer.h"
#include "menu/screens/PauseScreen.h"
#include "menu/screens/TableStateJobs.h"
#include "platformlib/process/ProcessManager.h"
#include "shell/StringTable.h"
#include "table/Controller.h"
#include "telemetry/MetricStat.h"
#include "tests/menu/TestDisplaySize.h"
#include "tests/menu/screens/PauseMenuFixture.h"

namespace {

// How long a step may wait for the save or load job's worker.
constexpr std::chrono::seconds kWorkerLimit{30};

class TableGuideGl : public MenuTest::PauseMenuGl {
 protected:
  TableGuideGl()
      : MenuTest::PauseMenuGl("pause_menu.cfg", {"HTP_TEST_01_HEAD", "HTP_TEST_01_1", "HTP_TEST_01_2",
                                                 "HTP_TEST_02_HEAD", "HTP_TEST_02_1", "RULESHEET"}) {}

  void SetUp() override {
    controller.tableGuide = 0;
    MenuTest::PauseMenuGl::SetUp();
  }
  void TearDown() override {
    MenuTest::PauseMenuGl::TearDown();
    controller.tableGuide = 0;
  }

  // Frames until the condition holds: the save and load jobs copy their
  // bytes on a worker, which a busy machine may start late.
  template <class F>
  bool Until(F done) {
    const auto deadline = std::chrono::steady_clock::now() + kWorkerLimit;
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      Frames(1);
      std::this_thread::yield();
    }
    return done();
  }
  cTableGuideScreen* Guide() { return Handler<cTableGuideScreen>("TableGuide"); }
  bool Called(const std::string& call) const {
    return std::find(game.calls.begin(), game.calls.end(), call) != game.calls.end();
  }
  // The pause screen, then the guide over it with the test's book.
  cTableGuideScreen& OpenFromPause() {
    host->OnPause();
    Frames(2);
    cTableGuideScreen* guide = Guide();
    if (guide == nullptr) {
      ADD_FAILURE() << "no table guide in pause_menu.cfg";
      std::abort();
    }
    guide->SetInfo(Jy::PureString(), Jy::PureString("HTP_TEST"), &strings, Jy::PureString("RULESHEET"), 2, 2);
    Screens().NavForward(Jy::PureString("TableGuide"), 0, 0);
    return *guide;
  }

  MenuTest::DisplaySize display{64, 32};
};

TEST_F(TableGuideGl, TheTableIsSavedThenShowsThePageTurnedToLastInTheWindow) {
  cTableGuideScreen& guide = OpenFromPause();
  ASSERT_EQ(guide.GetPageCount(), 3);
  // The guide starts once the pause screen has given up its spot.
  ASSERT_TRUE(Until([&] { return guide.IsGuideMode(); }));
  ASSERT_FALSE(guide.IsShown()) << "the window and the book are still coming in";
  EXPECT_EQ(controller.tableGuide, 1) << "the player's input no longer reaches the table";
  // Pages turned before the guide shows: only the last is shown.
  guide.SetActivePage(1);
  guide.SetActivePage(2);
  EXPECT_FALSE(Called("guide:start"));
  ASSERT_TRUE(Until([&] { return guide.IsShown(); }));
  EXPECT_EQ(game.calls, (std::vector<std::string>{"guidedata:16", "guide:start", "guide:2"}));
  EXPECT_EQ(guide.GetGuidePage(), 2);
  EXPECT_TRUE(host->IsTableGuideRunning());
  EXPECT_TRUE(host->IsTableGUIHidden());
  EXPECT_TRUE(host->IsPauseMenuActive());
  EXPECT_FALSE(host->IsTablePaused()) << "the table runs its how-to-play mode";
  // The page shown is not shown again; another one is.
  guide.SetActivePage(2);
  guide.SetActivePage(0);
  EXPECT_EQ(game.calls.back(), "guide:0");
  EXPECT_EQ(std::count(game.calls.begin(), game.calls.end(), "guide:2"), 1);
}

TEST_F(TableGuideGl, TheViewportFollowsTheWindowAreaAndTheDisplaySize) {
  cTableGuideScreen& guide = OpenFromPause();
  ASSERT_TRUE(Until([&] { return guide.IsShown(); }));
  Frames(1);
  const sViewportDefinition small = game.viewport;
  ASSERT_TRUE(small.custom);
  EXPECT_GE(small.x, 0);
  EXPECT_GE(small.y, 0);
  EXPECT_GT(small.width, 2);
  EXPECT_GT(small.height, 2);
  EXPECT_LE(small.x + small.width, 64 + 1);
  EXPECT_LE(small.y + small.height, 32 + 1);
  EXPECT_FLOAT_EQ(small.aspect, static_cast<float>(small.width) / static_cast<float>(small.height));
  // The window is taller than wide, as the table.
  EXPECT_GT(small.height, small.width);

  // A display twice the size: the same window in twice the pixels.
  displayManager.mWidth = 128;
  displayManager.mHeight = 64;
  guide.OnResolutionChanged();
  EXPECT_NEAR(game.viewport.x, 2 * small.x, 3);
  EXPECT_NEAR(game.viewport.y, 2 * small.y, 3);
  EXPECT_NEAR(game.viewport.width, 2 * small.width, 4);
  EXPECT_NEAR(game.viewport.height, 2 * small.height, 4);
}

// Back pops the guide when a screen lies below it, else leaves the pause
// menu; either way the state saved comes back and the viewport is the
// display's again.
TEST_F(TableGuideGl, BackPopsOneScreenOrResumesAndTheSavedStateComesBack) {
  for (const bool alone : {false, true}) {
    SCOPED_TRACE(alone ? "the guide alone" : "over the pause screen");
    game.calls.clear();
    game.restored.clear();
    game.stateSize = 40;
    cTableGuideScreen* guide = nullptr;
    if (alone) {
      guide = Guide();
      ASSERT_NE(guide, nullptr);
      guide->SetInfo(Jy::PureString(), Jy::PureString("HTP_TEST"), &strings, Jy::PureString("RULESHEET"), 2,
                     2);
      host->Activate(Jy::PureString("TableGuide"), 0);
    } else {
      guide = &OpenFromPause();
    }
    ASSERT_TRUE(Until([&] { return guide->IsShown(); }));
    guide->OnDefaultBack();
    ASSERT_TRUE(Until([&] { return !guide->IsGuideMode(); }));
    Frames(kClosing);
    ASSERT_EQ(game.restored.size(), 40u);
    for (std::size_t i = 0; i < game.restored.size(); ++i) EXPECT_EQ(game.restored[i], i) << i;
    EXPECT_TRUE(Called("guide:finish"));
    EXPECT_TRUE(Called("guidedata:none")) << "the guide's saved state is let go";
    EXPECT_FALSE(Called("restart"));
    EXPECT_FALSE(game.viewport.custom);
    EXPECT_EQ(controller.tableGuide, 0);
    EXPECT_FALSE(host->IsTableGuideRunning());
    if (alone) {
      EXPECT_FALSE(host->IsPauseMenuActive()) << "the game resumes";
    } else {
      EXPECT_TRUE(host->IsPauseMenuActive());
      EXPECT_EQ(Current(), "PauseScreen");
      host->OnDeactivatePauseMenu();
      Frames(kClosing);
    }
  }
}

TEST_F(TableGuideGl, AStateThatCannotBeSavedRestartsTheTableWhenTheGuideCloses) {
  game.stateSize = SaveTableJob::kMaxStateSize + 1;
  cTableGuideScreen& guide = OpenFromPause();
  ASSERT_TRUE(Until([&] { return guide.IsShown(); }));
  EXPECT_EQ(game.calls.front(), "guidedata:none");
  EXPECT_TRUE(Called("guide:start")) << "the guide works without the saved state";
  guide.OnDefaultBack();
  ASSERT_TRUE(Until([&] { return !guide.IsGuideMode(); }));
  EXPECT_TRUE(Called("restart"));
  EXPECT_TRUE(game.restored.empty());
  EXPECT_TRUE(host->IsPauseMenuActive()) << "the restart leaves the pause menu open";
}

TEST_F(TableGuideGl, ClosingBeforeTheSaveFinishedCancelsItAndRestoresNothing) {
  cTableGuideScreen& guide = OpenFromPause();
  ASSERT_TRUE(Until([&] { return guide.IsGuideMode(); }));
  // The save is handed back only in a process-manager step: in the frame
  // the guide started, it runs still.
  ASSERT_NE(guide.GetSaveJob(), nullptr);
  ASSERT_FALSE(guide.GetSaveJob()->IsFinished());
  Screens().NavBack(1, 0, 0);
  Frames(1);
  EXPECT_EQ(guide.GetSaveJob(), nullptr);
  ASSERT_TRUE(Until([&] { return !guide.IsGuideMode(); }));
  Frames(kClosing);
  EXPECT_FALSE(Called("guide:start"));
  EXPECT_FALSE(Called("guide:finish"));
  EXPECT_FALSE(Called("restart"));
  EXPECT_TRUE(game.restored.empty());
  EXPECT_EQ(controller.tableGuide, 0);
  EXPECT_EQ(Current(), "PauseScreen");
}

TEST_F(TableGuideGl, ARuleSheetWithoutPagesIsNotOpened) {
  host->OnPause();
  Frames(2);
  GUI::cGUIScreen* pause = Screens().GetScreenByName(Jy::PureString("PauseScreen"));
  ASSERT_NE(pause, nullptr);
  // The running table is in no table list: its book has no pages.
  pause->GetHandler()->OnComponentEvent(0, cPauseScreen::kRuleSheet);
  Frames(2);
  EXPECT_EQ(Current(), "PauseScreen");
  EXPECT_TRUE(game.calls.empty());
}

}  // namespace
