/*
 * Wraps the game server's web-token transaction in a connect-only wrapper process.
 * CreateTransaction builds the request from the configured auth type and id. ProcessResult copies
 * the token out of the finished transaction. OnError flags network failures as timed out before
 * queuing the errors.
 */
#include "online/GetWebAuthenticationTokenWrapperProcess.h"

#include "online/GameServerProfileTransactions.h"
#include "shell/StringTable.h"

cQRTGetWebAuthenticationTokenWrapperProcess::cQRTGetWebAuthenticationTokenWrapperProcess(
    const sConfig& config)
    : cQRTConnectOnlyTransactionWrapperProcess(kProcessName, config) {}

PlatformLib::PPtr<PlatformLib::Process> cQRTGetWebAuthenticationTokenWrapperProcess::CreateTransaction(
    std::uint64_t) {
  return PlatformLib::PPtr<PlatformLib::Process>(
      new PlatformLib::GameServerGetWebAuthenticationToken(GetAuthInfo().mAuthType, GetAuthInfo().mAuthID));
}

bool cQRTGetWebAuthenticationTokenWrapperProcess::ProcessResult() {
  // ProcessResult answers true even when the transaction is of another type; mToken then keeps its
  // previous value.
  auto* transaction = dynamic_cast<PlatformLib::GameServerGetWebAuthenticationToken*>(GetTransaction());
  if (transaction != nullptr) mToken = transaction->GetToken();
  return true;
}

void cQRTGetWebAuthenticationTokenWrapperProcess::OnError(std::int32_t code, bool canceled, std::int32_t) {
  // Only the not-connected, timeout and no-internet codes count as a timed-out network operation,
  // and never when the call was cancelled.
  if (!canceled && (code == PlatformLib::GSErrorNotConnected || code == PlatformLib::GSErrorTimeout ||
                    code == PlatformLib::GSErrorNoInternetConnection))
    OnNetworkOperationTimedOut();
  // Without a string table the shown text is empty.
  const Jy::Ucs2 text =
      StringTable::sInstance != nullptr
          ? StringTable::sInstance->getData(Jy::PureString("LOC_GDPR_TOKEN_UNAVAILABLE_DESC"))
          : Jy::Ucs2();
  // The developer text first: the last entry is the one whose text shows.
  AddDiagnosticError(eLQVErrorSourceGameServer, code);
  AddError(eLQVErrorSourceGameServer, code, true, text, true);
}
