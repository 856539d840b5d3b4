#include "content/LOMGame.h"

#include "content/FriendsLeaderboard.h"

#include "online/VELMORGameServer.h"

#include "content/DeviceGuestAccount.h"
#include "content/GameConfig.h"
#include "content/PushNotificationManager.h"
#include "content/VODHandler.h"
#include "online/GameServer.h"
#include "online/GameServerSettings.h"
#include "platformlib/net/SSLIO.h"
#include "shell/AppLog.h"

cLOMGame* cLOMGame::Create() { return new cLOMGame; }

cLOMGame::~cLOMGame() = default;

void cLOMGame::Init() {
  if (mInitialised) return;
  mInitialised = true;
  // Notifications that arrive before the menus exist are kept there.
  cJXPushNotificationManager::Get();
}

void cLOMGame::InitGameConfig() {
  mTitleID = gGameConfig.titleID;
  mServerAddress = gGameConfig.regServerIP;
}

void cLOMGame::OnGameDataLoaded() {
  if (mGameDataLoaded) return;
  mGameDataLoaded = true;
  // The friends' lists follow the player from now on.
  FriendsLBInfoHolder::Get();
  PlatformLib::GameServerConnection& connection = PlatformLib::GameServer::Get()->GetConnection();
  if (connection.GetState() >= PlatformLib::eGameServerConnectionState::Connected) return;
  // A configured address wins; otherwise the catalogue's (which starts as
  // the configuration's).
  const Jy::String configured =
      PlatformLib::ReadGameServerSetting(PlatformLib::kGameServerAddressSetting, kMaxSettingLength);
  mConnectRequest.address = configured.length > 0                   ? configured
                            : gVODHandler.GetRegServerIP().isNull() ? mServerAddress
                                                                    : gVODHandler.GetRegServerIP();
  mConnectRequest.titleID = mTitleID;
  mConnectRequest.made = true;
  const Jy::String caFile =
      PlatformLib::ReadGameServerSetting(PlatformLib::kGameServerCAFileSetting, kMaxSettingLength);
  if (caFile.length > 0) PlatformLib::SSLConf::Get()->SetCAFile(caFile);
  JY_LOG(log_app, Jy::logInfo, "Game data loaded; game server %n, title %n", mConnectRequest.address,
         mConnectRequest.titleID);
  connection.Connect(mConnectRequest.address, mConnectRequest.titleID, mConnectRequest.metricVersion,
                     static_cast<PlatformLib::eConnectionType>(mConnectRequest.connectionType));
  gVELMORGameServer.Init();
  // The device signs in as its own guest once the privacy policy allows.
  mAccountStep = new cDeviceGuestAccountProcess(mConnectRequest.address, mConnectRequest.titleID);
  mAccountStep->Start();
}
