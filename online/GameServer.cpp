#include "online/GameServer.h"

namespace PlatformLib {

GameServer::GameServer() : mConnection(new GameServerConnection) {}

void GameServer::Setup(const GameServerConnectionParams& params) {
  mParams = params;
  mSetUp = true;
}

void GameServer::Connect() {
  if (mSetUp) mConnection->Connect(mParams);
}

}  // namespace PlatformLib
