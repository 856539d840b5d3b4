#pragma once

#include "online/GameServerConnection.h"
#include "online/GameServerEventManager.h"
#include "online/GameServerNames.h"
#include "online/GameServerTransaction.h"
#include "platformlib/core/PPtr.h"
#include "platformlib/core/Singleton.h"

// The owner of the game-server client: the one connection with its
// transaction channel 'T' and server-event channel 'E', and the connection
// settings the account step hands it.

namespace PlatformLib {

class GameServer : public Singleton<GameServer> {
 public:
  GameServer();
  GameServer(const GameServer&) = delete;
  GameServer& operator=(const GameServer&) = delete;

  GameServerConnection& GetConnection() { return *mConnection; }
  PPtr<GameServerConnection> GetConnectionReference() { return mConnection; }
  PPtr<GameServerTransactionManager> GetTransactionManager() { return mTransactionManager; }
  PPtr<GameServerEventManager> GetEventManager() { return mEventManager; }

  // Keeps a copy of the settings (each call replaces them).
  void Setup(const GameServerConnectionParams& params);
  bool IsSetUp() const { return mSetUp; }
  const GameServerConnectionParams& GetParams() const { return mParams; }
  // Hands the kept settings to the connection; nothing before Setup.
  void Connect();

 private:
  GameServerConnectionParams mParams;
  bool mSetUp = false;
  PPtr<GameServerConnection> mConnection;
  PPtr<GameServerTransactionManager> mTransactionManager;
  PPtr<GameServerEventManager> mEventManager;
};

// The given manager, or the game-server client's when none is given.
PPtr<GameServerTransactionManager> TransactionManagerOr(PPtr<GameServerTransactionManager> manager);

}  // namespace PlatformLib
