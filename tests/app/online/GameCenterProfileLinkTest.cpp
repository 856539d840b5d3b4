/*
 * Drives the Game Center profile-link sign-in and sign-out processes through the process manager
 * on a virtual clock, with a scripted platform account installed for each test. The fixture points
 * the game server address setting at a local address and makes the account deliver at once.
 * TearDown puts the connection back to disconnected, drops it, clears the stored user ID and
 * resets the remembered auth info, so one test's sign-in cannot leak into the next. The sign-in
 * test checks that nothing happens unless a platform player and a signed-in server are both
 * present, and the sign-out test checks the switch to platform-player credentials.
 */
#include "app/online/GameCenterProfileLink.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "app/online/QRTUserProcess.h"
#include "content/UserProfile.h"
#include "jy/core/EngineClock.h"
#include "online/GameServer.h"
#include "online/GameServerSettings.h"
#include "online/VELMORGameServer.h"
#include "platformlib/process/ProcessManager.h"
#include "tests/app/online/AccountTestSupport.h"
#include "tests/app/online/InternetSupport.h"
#include "tests/support/FakePlatformServices.h"
#include "tests/support/ScriptedPlayerAccount.h"

namespace {

using PlatformLib::eGameServerConnectionState;

class GameCenterLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    services.settingsStore[PlatformLib::kGameServerAddressSetting] = "127.0.0.1:9";
    account.deliverAtOnce = true;
    cJXiOSQRTUserProcess::m_AuthInfo = sQRTAuthInfo();
  }
  void TearDown() override {
    gVELMORGameServer.OnConnectionStateChanged(eGameServerConnectionState::Disconnected);
    AccountTest::DropConnection();
    userProfile.gameServer.SetUserID(0);
    // The sign-in the link made is remembered process-wide.
    cJXiOSQRTUserProcess::m_AuthInfo = sQRTAuthInfo();
  }
  static PlatformLib::GameServerConnection& connection() {
    return PlatformLib::GameServer::Get()->GetConnection();
  }
  void frames(int n) { AppOnlineTest::Frames(clock, n); }

  AppTest::FakePlatformServices services;
  AppTest::ScriptedPlayerAccount account;
  Host::ScopedPlayerAccount installed{account};
  Jy::ScopedVirtualClock clock;
};

TEST_F(GameCenterLinkTest, WithoutAPlatformPlayerOrASignInThereIsNothingToLink) {
  // Each case lacks one of the two preconditions: either the server is SignedIn but there is no
  // authenticated platform player, or the player is authenticated but the server is only
  // Connected.
  const struct {
    bool authenticated;
    eGameServerConnectionState state;
  } cases[] = {
      {false, eGameServerConnectionState::SignedIn},
      {true, eGameServerConnectionState::Connected},
  };
  for (const auto& c : cases) {
    account.authenticated = c.authenticated;
    account.id = "G:7";
    gVELMORGameServer.OnConnectionStateChanged(c.state);
    PlatformLib::PPtr<cJXQRTGameCenterProfileLinkSigninProcess> link(
        new cJXQRTGameCenterProfileLinkSigninProcess);
    frames(2);
    EXPECT_EQ(link->GetState(), PlatformLib::eProcessState::Finished);
    EXPECT_EQ(link->GetStep(), 0) << "no transaction was made";
  }
}

TEST_F(GameCenterLinkTest, TheSignOutForgetsTheLoginAndSignsInAsThePlatformPlayer) {
  account.authenticated = true;
  account.id = "G:7";
  account.name = "Anna";
  userProfile.gameServer.SetUserID(77);
  PlatformLib::PPtr<cJXQRTGameCenterProfileLinkSignoutProcess> signout(
      new cJXQRTGameCenterProfileLinkSignoutProcess);
  // Polls for at most 2000 frames and yields between them so that work running on another thread
  // can progress; the loop stops as soon as the process finishes.
  for (int i = 0; i < 2000 && signout->GetState() != PlatformLib::eProcessState::Finished; ++i) {
    frames(1);
    std::this_thread::yield();
  }
  ASSERT_EQ(signout->GetState(), PlatformLib::eProcessState::Finished);
  EXPECT_EQ(userProfile.gameServer.GetUserID(), 0u) << "the stored login is gone";
  const PlatformLib::GameServerConnectionParams& params = PlatformLib::GameServer::Get()->GetParams();
  EXPECT_EQ(params.AuthType, PlatformLib::eGameServerAuthenticationType::GameCenter);
  // The account ID G:7 arrives as 7, because the platform prefix is dropped before it becomes the
  // auth ID.
  EXPECT_EQ(AccountTest::Str(params.AuthID), "7");
  EXPECT_EQ(AccountTest::Str(params.UserName), "Anna");
  EXPECT_EQ(params.UserID, 0u);
  EXPECT_EQ(cJXiOSQRTUserProcess::m_AuthInfo.mAuthType,
            PlatformLib::eGameServerAuthenticationType::GameCenter);
}

}  // namespace
