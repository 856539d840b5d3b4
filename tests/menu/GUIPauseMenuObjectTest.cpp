// The pause menu host of a table: its buttons while the pause screens are
// open, the restart request, the message-box question and the hot-seat
// result list.

#include <gtest/gtest.h>

#include "menu/GUIMsgBox.h"
#include "menu/GUIPauseMenuObject.h"
#include "table/Controller.h"
#include "tests/menu/MsgBoxTestPresenter.h"

namespace {

void Press(cGUIPauseMenuObject& menu, std::uint32_t buttons) {
  controller.activeNode = &controller.nodes[0];
  controller.nodes[0].buttonsPressed = buttons;
  menu.process(1.0f / 60.0f);
  controller.nodes[0].buttonsPressed = 0;
}

TEST(GUIPauseMenuObject, ConfirmResumesAndTheFourthButtonAsksForOneRestart) {
  struct Case {
    const char* name;
    std::uint32_t buttons;
    bool paused;
    bool restart;
  };
  const Case cases[] = {
      {"nothing", 0, true, false},
      {"pause again", PlayTable::kPauseButton, true, false},
      {"confirm", cGUIPauseMenuObject::kConfirmButton, false, false},
      {"restart", cGUIPauseMenuObject::kRestartButton, false, true},
      {"restart and confirm", cGUIPauseMenuObject::kRestartButton | cGUIPauseMenuObject::kConfirmButton,
       false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cGUIPauseMenuObject menu;
    EXPECT_FALSE(menu.tablePaused());
    menu.openPauseMenu();
    ASSERT_TRUE(menu.tablePaused());
    EXPECT_TRUE(menu.pauseMenuActive());
    Press(menu, c.buttons);
    EXPECT_EQ(menu.tablePaused(), c.paused);
    EXPECT_EQ(menu.TakeRestartRequest(), c.restart);
    EXPECT_FALSE(menu.TakeRestartRequest()) << "a request is taken once";
  }
}

TEST(GUIPauseMenuObject, ButtonsDoNothingWhileThePauseScreensAreClosed) {
  cGUIPauseMenuObject menu;
  Press(menu, cGUIPauseMenuObject::kRestartButton);
  EXPECT_FALSE(menu.TakeRestartRequest());
  EXPECT_FALSE(menu.tablePaused());
}

TEST(GUIPauseMenuObject, AMessageBoxIsShownWhileOneIsOpen) {
  cGUIPauseMenuObject menu;
  EXPECT_FALSE(menu.messageBoxShown());
  MsgBoxTest::ScopedPresenter presenter;
  presenter.layer->hidesAtOnce = false;
  cGUIMsgBoxHandler::Get();
  MsgBoxTest::ScopedPresenter::Run(1);
  PlatformLib::PPtr<cGUIDefaultMsgBoxInstance> box(new cGUIDefaultMsgBoxInstance());
  cGUIMsgBoxHandler::Get()->OpenMsgBox(box.Get(), 1);
  EXPECT_TRUE(menu.messageBoxShown());
  cGUIMsgBoxHandler::Get()->CloseMsgBox(box.Get());
  MsgBoxTest::ScopedPresenter::Run(1);
  EXPECT_TRUE(menu.messageBoxShown()) << "until the box has gone from the screen";
  presenter.layer->FinishHiding();
  MsgBoxTest::ScopedPresenter::Run(1);
  EXPECT_FALSE(menu.messageBoxShown());
}

// The table's factory-settings question waits until the menu shows, then
// opens with its two buttons, and goes with the table when it is left
// unanswered (it must not show over the menus).
TEST(GUIPauseMenuObject, TheFactorySettingsQuestionOpensOnceShownAndGoesWithTheTable) {
  cGUIPauseMenuObject menu;
  MsgBoxTest::ScopedPresenter presenter;
  EXPECT_FALSE(menu.openFactorySettingsWarning()) << "not before the menu shows";
  menu.postInitialize();
  ASSERT_TRUE(menu.openFactorySettingsWarning());
  MsgBoxTest::ScopedPresenter::Run(3);
  ASSERT_TRUE(menu.messageBoxShown());
  const cGUIDefaultMsgBoxInstance* box = presenter.layer->CurrentDefault();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->GetButtonCount(), 2);
  menu.destroy();
  MsgBoxTest::ScopedPresenter::Run(3);
  EXPECT_FALSE(menu.messageBoxShown());
}

TEST(GUIPauseMenuObject, TheHotseatListKeepsAtMostFourRowsAndDestroyForgetsIt) {
  cGUIPauseMenuObject menu;
  const PlayTableScreen::HotseatResult rows[5] = {{5, 50}, {4, 40}, {3, 30}, {2, 20}, {1, 10}};
  menu.showHotseatResults(rows, 5);
  ASSERT_EQ(menu.GetHotseatResultCount(), 4);
  EXPECT_EQ(menu.GetHotseatResult(3).player, 2);
  menu.showHotseatResults(rows, -1);
  EXPECT_EQ(menu.GetHotseatResultCount(), 0);
  menu.showHotseatResults(rows + 2, 3);
  menu.postInitialize();
  // A menu without the "InGameGUI" layer runs its table without a HUD: the
  // notices answer no and the table is drawn by its game-flow object.
  EXPECT_EQ(menu.GetHud(), nullptr);
  EXPECT_EQ(menu.GetInGameGUI(), nullptr);
  EXPECT_FALSE(menu.IsNotifyWindowRdy());
  EXPECT_TRUE(menu.RenderTable());
  menu.openPauseMenu();
  menu.destroy();
  EXPECT_EQ(menu.GetHotseatResultCount(), 0);
  EXPECT_EQ(menu.GetHud(), nullptr);
  EXPECT_FALSE(menu.IsNotifyWindowRdy());
  EXPECT_FALSE(menu.tablePaused());
}

}  // namespace
