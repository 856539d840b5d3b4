#include "content/LOMGame.h"

#include <memory>

#include <gtest/gtest.h>

#include "content/DeviceGuestAccount.h"
#include "content/GameConfig.h"
#include "content/PushNotificationManager.h"
#include "online/GameServer.h"
#include "online/GameServerSettings.h"
#include "platformlib/net/SSLIO.h"
#include "platformlib/system/System.h"
#include "tests/support/FakePlatformServices.h"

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
  // The connection itself was asked: it announces the title, unsigned.
  EXPECT_EQ(connection().GetGameServerURL(), Jy::PureString("server:1"));
  EXPECT_EQ(connection().GetTitleID(), Jy::PureString("title"));
  EXPECT_EQ(connection().GetMetricVersion(), 3676);
  EXPECT_EQ(connection().GetInternalState(), PlatformLib::eInternalConnectionState::Connecting);
  EXPECT_FALSE(connection().IsLoginAllowed());
  // The guest's account step waits for the profile.
  ASSERT_NE(game->GetAccountStep(), nullptr);
  EXPECT_FALSE(game->GetAccountStep()->IsHandedOver());
}

TEST_F(LOMGame, TheAddressAndCASettingsWinOverTheConfiguration) {
  AppTest::FakePlatformServices services;
  services.settingsStore[PlatformLib::kGameServerAddressSetting] = "localhost:4433";
  services.settingsStore[PlatformLib::kGameServerCAFileSetting] = "/some/ca.pem";
  gGameConfig.ResetToDefault();
  gGameConfig.regServerIP = "server:1";
  std::unique_ptr<cLOMGame> game(cLOMGame::Create());
  game->InitGameConfig();
  game->OnGameDataLoaded();
  EXPECT_EQ(game->GetConnectRequest().address, Jy::PureString("localhost:4433"));
  EXPECT_EQ(PlatformLib::SSLConf::Get()->GetCAFile(), Jy::PureString("/some/ca.pem"));
  PlatformLib::SSLConf::Get()->SetCAFile(Jy::PureString());
}

TEST(DeviceGuestAccount, TheGuestIsTheDeviceWithTheCredentialSettingAndTheProgramVersion) {
  AppTest::FakePlatformServices services;
  services.version = "3.1";
  services.uuids = {"01234567-89AB-4CDE-8F01-23456789ABCD"};
  const struct {
    const char* name;
    bool stored;
    const char* credential;
    const char* expected;
  } cases[] = {
      {"the default credential", false, "", PlatformLib::kDefaultSignInCredential},
      {"a configured one", true, "s3cret", "s3cret"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    services.settingsStore.clear();
    if (c.stored) services.settingsStore[PlatformLib::kSignInCredentialSetting] = c.credential;
    const PlatformLib::GameServerConnectionParams params =
        cDeviceGuestAccountProcess::MakeParams("localhost:1", "title");
    PlatformLib::System& system = *PlatformLib::Singleton<PlatformLib::System>::Get();
    ASSERT_TRUE(system.HasDeviceID());
    EXPECT_EQ(params.AuthType, PlatformLib::eGameServerAuthenticationType::DeviceID);
    EXPECT_EQ(params.SigninAuthType, PlatformLib::eGameServerAuthenticationType::DeviceID);
    EXPECT_EQ(params.AuthID, Jy::PureString(system.GetDeviceID_str()));
    EXPECT_EQ(params.AuthPassword, Jy::PureString(c.expected));
    EXPECT_EQ(params.GameServerURL, Jy::PureString("localhost:1"));
    EXPECT_EQ(params.TitleID, Jy::PureString("title"));
    EXPECT_EQ(params.MetricVersion, 3676);
    EXPECT_EQ(params.ConnectionType, PlatformLib::ConnectionTLS12);
    EXPECT_EQ(params.UserID, 0u);
  }
  // Without a loaded profile nothing is handed over yet.
  EXPECT_FALSE(cDeviceGuestAccountProcess::IsPolicyAccepted());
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
