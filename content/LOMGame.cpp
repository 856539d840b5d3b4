#include "content/LOMGame.h"

#include "app/platform/AppLog.h"
#include "content/GameConfig.h"
#include "content/PushNotificationManager.h"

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
  JY_LOG(log_app, Jy::logInfo, "Game data loaded; connecting to the game server at %n as %n", mServerAddress,
         mTitleID);
  mConnectionRequested = true;
}
