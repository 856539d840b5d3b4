#include "content/LOMGame.h"

#include "content/GameConfig.h"
#include "content/PushNotificationManager.h"
#include "content/VODHandler.h"
#include "online/GameServer.h"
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
  PlatformLib::GameServerConnection& connection = PlatformLib::GameServer::Get()->GetConnection();
  if (connection.GetState() >= PlatformLib::eGameServerConnectionState::Connected) return;
  // The catalogue's address wins over the configuration's (it starts as that).
  mConnectRequest.address =
      gVODHandler.GetRegServerIP().isNull() ? mServerAddress : gVODHandler.GetRegServerIP();
  mConnectRequest.titleID = mTitleID;
  mConnectRequest.made = true;
  JY_LOG(log_app, Jy::logInfo, "Game data loaded; game server %n, title %n", mConnectRequest.address,
         mConnectRequest.titleID);
  // The connection's own Connect (address, title, metric version, type)
  // joins here once the game-server client has it; until then the request
  // is kept for it.
}
