/*
 * Checks that cApplet::Init makes an initialised game object without loaded game data, that
 * InitGameConfig copies the title from gGameConfig into the object the applet holds, and that a
 * second Init puts in a new object whose title is empty again.
 */
#include <gtest/gtest.h>

#include "app/shell/Applet.h"
#include "content/GameConfig.h"
#include "tests/app/support/FakePlatformServices.h"

namespace {

TEST(AppletGame, InitMakesAnInitialisedGameObjectAndReplacesAnOldOne) {
  AppTest::FakePlatformServices services;
  cApplet applet;
  EXPECT_EQ(applet.GetGame(), nullptr);
  applet.Init();
  cLOMGame* first = applet.GetGame();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->IsInitialised());
  EXPECT_FALSE(first->IsGameDataLoaded());

  // The start-up hands the configuration to the object the applet holds.
  gGameConfig.titleID = "applet-title";
  applet.GetGame()->InitGameConfig();
  EXPECT_EQ(applet.GetGame()->GetTitleID(), Jy::PureString("applet-title"));
  // Reset so the title set here does not reach other tests.
  gGameConfig.ResetToDefault();

  applet.Init();
  ASSERT_NE(applet.GetGame(), nullptr);
  EXPECT_TRUE(applet.GetGame()->IsInitialised());
  EXPECT_TRUE(applet.GetGame()->GetTitleID().length == 0);  // a new object
}

}  // namespace
