/*
 * A connect-only transaction wrapper whose transaction asks the game server to delete the
 * account's private data, using the wrapper's auth type and id; once the result is processed, the
 * server connection is dropped.
 */
#include "online/DeletePrivateDataWrapperProcess.h"

#include "online/GameServer.h"
#include "online/GameServerProfileTransactions.h"

cQRTDeletePrivateDataWrapperProcess::cQRTDeletePrivateDataWrapperProcess(const sConfig& config)
    : cQRTConnectOnlyTransactionWrapperProcess(kProcessName, config) {}

PlatformLib::PPtr<PlatformLib::Process> cQRTDeletePrivateDataWrapperProcess::CreateTransaction(
    std::uint64_t) {
  return PlatformLib::PPtr<PlatformLib::Process>(new PlatformLib::GameServerDeletePrivateDataTransaction(
      GetAuthInfo().mAuthType, GetAuthInfo().mAuthID));
}

bool cQRTDeletePrivateDataWrapperProcess::ProcessResult() {
  PlatformLib::GameServer::Get()->GetConnection().Disconnect(false);
  return true;
}
