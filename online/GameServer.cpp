/*
 * Builds the game-server connection first and hands its raw pointer to the transaction and event
 * managers; this works because mConnection is declared before them. Setup keeps settings that
 * Connect later passes to the connection.
 */
#include "online/GameServer.h"

#include "online/GameServerConfig.h"

namespace PlatformLib {

GameServer::GameServer()
    : mConnection(new GameServerConnection),
      mTransactionManager(new GameServerTransactionManager(mConnection.Get())),
      mEventManager(new GameServerEventManager(mConnection.Get())) {
  // The remote game configuration follows the connection's user from now on.
  GameServerConfig::Get();
}

void GameServer::Setup(const GameServerConnectionParams& params) {
  mParams = params;
  mSetUp = true;
}

void GameServer::Connect() {
  if (mSetUp) mConnection->Connect(mParams);
}

PPtr<GameServerTransactionManager> TransactionManagerOr(PPtr<GameServerTransactionManager> manager) {
  return manager.IsNull() ? GameServer::Get()->GetTransactionManager() : manager;
}

}  // namespace PlatformLib
