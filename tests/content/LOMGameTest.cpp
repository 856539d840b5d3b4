#include "content/LOMGame.h"

#include <memory>

#include <gtest/gtest.h>

#include "content/GameConfig.h"

namespace {

TEST(LOMGame, TheConfigurationAndTheDataLoadReachTheGameObject) {
  std::unique_ptr<cLOMGame> game(cLOMGame::Create());
  EXPECT_FALSE(game->IsInitialised());
  game->Init();
  game->Init();
  EXPECT_TRUE(game->IsInitialised());

  gGameConfig.ResetToDefault();
  gGameConfig.titleID = "title";
  gGameConfig.regServerIP = "server:1";
  game->InitGameConfig();
  gGameConfig.ResetToDefault();
  EXPECT_EQ(game->GetTitleID(), Jy::PureString("title"));
  EXPECT_EQ(game->GetServerAddress(), Jy::PureString("server:1"));

  EXPECT_FALSE(game->IsGameDataLoaded());
  EXPECT_FALSE(game->IsConnectionRequested());
  game->OnGameDataLoaded();
  EXPECT_TRUE(game->IsGameDataLoaded());
  EXPECT_TRUE(game->IsConnectionRequested());
}

}  // namespace
