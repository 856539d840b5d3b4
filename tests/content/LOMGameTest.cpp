#include "content/LOMGame.h"

#include <memory>

#include <gtest/gtest.h>

#include "content/GameConfig.h"
#include "content/PushNotificationManager.h"
#include "online/GameServer.h"

namespace {

using PlatformLib::eGameServerConnectionState;

class LOMGame : public ::testing::Test {
 protected:
  void TearDown() override {
    gGameConfig.ResetToDefault();
    connection().SetState(eGameServerConnectionState::Disconnected);
  }
  static PlatformLib::GameServerConnection& connection() {
    return PlatformLib::GameServer::Get()->GetConnection();
  }
};

TEST_F(LOMGame, TheConfigurationAndTheDataLoadReachTheGameObject) {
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
  EXPECT_FALSE(game->GetConnectRequest().made);
  game->OnGameDataLoaded();
  EXPECT_TRUE(game->IsGameDataLoaded());
  const cLOMGame::sConnectRequest& request = game->GetConnectRequest();
  ASSERT_TRUE(request.made);
  EXPECT_EQ(request.address, Jy::PureString("server:1"));
  EXPECT_EQ(request.titleID, Jy::PureString("title"));
  EXPECT_EQ(request.metricVersion, 3676);
  EXPECT_EQ(request.connectionType, 3);
}

TEST_F(LOMGame, OnlyAConnectionThatIsNotUpIsAskedToStart) {
  const std::pair<eGameServerConnectionState, bool> cases[] = {
      {eGameServerConnectionState::Disconnected, true}, {eGameServerConnectionState::Connecting, true},
      {eGameServerConnectionState::Connected, false},   {eGameServerConnectionState::SigningIn, false},
      {eGameServerConnectionState::SignedIn, false},
  };
  for (const auto& [state, asked] : cases) {
    connection().SetState(state);
    std::unique_ptr<cLOMGame> game(cLOMGame::Create());
    game->Init();
    game->OnGameDataLoaded();
    EXPECT_TRUE(game->IsGameDataLoaded());
    EXPECT_EQ(game->GetConnectRequest().made, asked) << static_cast<int>(state);
  }
}

TEST_F(LOMGame, ASecondDataLoadAsksNothingMore) {
  std::unique_ptr<cLOMGame> game(cLOMGame::Create());
  game->Init();
  connection().SetState(eGameServerConnectionState::Connected);
  game->OnGameDataLoaded();
  connection().SetState(eGameServerConnectionState::Disconnected);
  game->OnGameDataLoaded();
  EXPECT_FALSE(game->GetConnectRequest().made);
}

}  // namespace
