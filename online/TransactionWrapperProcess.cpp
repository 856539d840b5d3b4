/*
 * Implements the one-transaction online operation and its connect-first variant as step machines
 * driven by OnWork. StartGSTransaction creates the concrete transaction with the current key,
 * starts it and waits on it. OnGSTransactionCompleted then advances on success, or records the
 * server error through OnError, which picks the key a retry will carry. Any recorded error moves
 * the step machine to the error box, where ProcessErrorState either rewinds through OnRetry or
 * ends through OnRetryCancel. The connect-only wrapper first brings the connection up and closes
 * it on stop or cancel only if it opened it.
 */
#include "online/TransactionWrapperProcess.h"

#include "online/GameServer.h"
#include "shell/StringTable.h"

using PlatformLib::eGameServerConnectionState;
using PlatformLib::eProcessState;
using PlatformLib::eSubProcessFinishTask;

namespace {

PlatformLib::GameServerConnection& Connection() { return PlatformLib::GameServer::Get()->GetConnection(); }

// Without a string table the text is empty rather than the key.
Jy::Ucs2 Localised(const char* key) {
  if (StringTable::sInstance == nullptr) return Jy::Ucs2();
  return StringTable::sInstance->getData(Jy::PureString(key));
}

bool IsNetworkFailure(std::int32_t code) {
  return code == PlatformLib::GSErrorNotConnected || code == PlatformLib::GSErrorTimeout ||
         code == PlatformLib::GSErrorNoInternetConnection;
}

}  // namespace

// ----------------------------------------------------------------------- base wrapper

cQRTTransactionWrapperBaseProcess::cQRTTransactionWrapperBaseProcess(const Jy::PureString& name,
                                                                     const sConfig& config)
    : cQRTOnlineOperationBaseProcess(name, config) {}

cQRTTransactionWrapperBaseProcess::~cQRTTransactionWrapperBaseProcess() = default;

void cQRTTransactionWrapperBaseProcess::RecordError(std::int16_t source, std::int32_t code, bool retryAllowed,
                                                    const char* function, const char* file,
                                                    std::uint32_t line) {
  AddError(source, code, retryAllowed, MakeOperationDiagnostic(source, code, {function, file, line}), false);
}

void cQRTTransactionWrapperBaseProcess::DropTransaction() { mTransaction.Set(nullptr); }

// The base makes no transaction, so StartGSTransaction records kErrorNoTransaction unless a
// concrete operation overrides this.
PlatformLib::PPtr<PlatformLib::Process> cQRTTransactionWrapperBaseProcess::CreateTransaction(std::uint64_t) {
  return PlatformLib::PPtr<PlatformLib::Process>();
}

void cQRTTransactionWrapperBaseProcess::StartGSTransaction(std::int32_t nextStep) {
  // Only one transaction at a time: a held one must first be dropped by OnRetry or by a failed
  // completion.
  if (!mTransaction.IsNull()) {
    RecordError(eLQVErrorSourceOperation, kErrorBadState, false);
    return;
  }
  DisableSilentMode();
  mTransaction = CreateTransaction(mTransactionKey);
  if (mTransaction.IsNull()) {
    RecordError(eLQVErrorSourceOperation, kErrorNoTransaction, false);
    return;
  }
  if (mTransaction->GetState() == eProcessState::None) mTransaction->Start();
  PopWaitMsgBox(true);
  WaitForProcess(mTransaction.Get(), eSubProcessFinishTask::Nothing, eSubProcessFinishTask::Nothing,
                 eSubProcessFinishTask::Cancel, eProcessState::Finished);
  // The step moves only when the wait was set up. On either error above it stays put, and the
  // caller's error check sends it to the error step.
  mStep = static_cast<std::int8_t>(nextStep);
}

void cQRTTransactionWrapperBaseProcess::OnGSTransactionCompleted(std::int32_t nextStep) {
  if (mTransaction.IsNull()) {
    RecordError(eLQVErrorSourceOperation, kErrorNoTransaction, true);
    return;
  }
  // On success the transaction is kept so that ProcessResult can read it.
  if (!mTransaction->HasError()) {
    mStep = static_cast<std::int8_t>(nextStep);
    return;
  }
  OnError(mTransaction->GetErrorCode(), mTransaction->IsCanceled(), nextStep);
  DropTransaction();
}

void cQRTTransactionWrapperBaseProcess::OnError(std::int32_t code, bool canceled, std::int32_t) {
  // A network failure may not have reached the server: the retry carries the
  // same key, so the server can tell it from a new request.
  if (!IsNetworkFailure(code)) mTransactionKey = GetNextTransactionToken();
  // A retry is offered only when neither the transaction nor this operation was canceled.
  RecordError(eLQVErrorSourceGameServer, code, !canceled && !IsCanceled());
}

bool cQRTTransactionWrapperBaseProcess::ProcessErrorState() {
  DisableSilentMode();
  // On the first call this shows the box (with Retry only when allowed) and keeps working; later
  // calls read the answer. When no message is required the operation ends at once.
  if (!HasErrorMsgBox()) {
    if (!IsErrorMsgRequired()) return true;
    PopErrorMsgBox(IsRetryAllowed());
    return false;
  }
  const std::int32_t answer = GetErrorMsgBoxResult();
  if (answer == cUserPrompt::kOpen) return false;
  // Button 0 means Retry only when retry is allowed. Any other answer gives up, e.g. answer 1 or
  // kNoButton from a box closed without a button.
  if (IsRetryAllowed() && answer == 0) {
    OnRetry();
    return false;
  }
  return OnRetryCancel();
}

void cQRTTransactionWrapperBaseProcess::OnRetry() {
  ClearError();
  DropErrorMsgBox();
  DropTransaction();
  // OnError already chose the key, so the rerun carries the same key after a timeout and a fresh
  // one after any other server error.
  mStep = mRetryStep;
}

bool cQRTTransactionWrapperBaseProcess::OnRetryCancel() {
  SetOperationCancelled();
  return true;
}

Jy::Ucs2 cQRTTransactionWrapperBaseProcess::GetErrorMsg() const {
  const sLQVErrorObject& errors = GetErrors();
  const std::int32_t last = errors.FindLastErrorFrom(eLQVErrorSourceGameServer);
  if (last >= 0) {
    const sOperationError& entry = errors.errors[last];
    // The connection's own text, when it gave one, says most.
    if (entry.messagePreferred && entry.message.length > 0) return entry.message;
    Jy::Ucs2 text = sLQVErrorObject::GetErrorMsgFor(eLQVErrorSourceGameServer, entry.code, true);
    if (text.length > 0) return text;
  }
  return errors.GetErrorMsg();
}

// ----------------------------------------------------------------------- connect-only wrapper

cQRTConnectOnlyTransactionWrapperProcess::cQRTConnectOnlyTransactionWrapperProcess(const Jy::PureString& name,
                                                                                   const sConfig& config)
    : cQRTTransactionWrapperBaseProcess(name, config),
      mAuthInfo(config.AuthInfo),
      mDisconnectWhenDone(config.DisconnectWhenDone) {
  // Retry rewinds to step 0, so the connection is checked again before the transaction reruns.
  mStep = 0;
  mRetryStep = 0;
}

cQRTConnectOnlyTransactionWrapperProcess::~cQRTConnectOnlyTransactionWrapperProcess() { StopListening(); }

bool cQRTConnectOnlyTransactionWrapperProcess::OnStart(double dt) {
  // Without credentials the operation stops at once with its error, and the base OnStart never
  // runs.
  if (!mAuthInfo.IsValid()) {
    RecordError(eLQVErrorSourceOperation, kErrorInvalidAuthInfo, false);
    Stop();
    return true;
  }
  cQRTTransactionWrapperBaseProcess::OnStart(dt);
  mStep = 0;
  return true;
}

void cQRTConnectOnlyTransactionWrapperProcess::OnConnectionError(int code) {
  const char* key = "LOC_GDPR_TOKEN_UNAVAILABLE_DESC";
  // Not-connected, timeout and internal errors show the maintenance text, and no-internet shows
  // its own. Every other code shows the token-unavailable text.
  if (code == PlatformLib::GSErrorNotConnected || code == PlatformLib::GSErrorTimeout ||
      code == PlatformLib::GSErrorInternal) {
    key = "LOC_MAINTANCE_MSG";
  } else if (code == PlatformLib::GSErrorNoInternetConnection) {
    key = "LOC_ERROR_NO_CONNECTION_MSG";
  }
  // The developer text first: the last entry is the one whose text shows.
  AddDiagnosticError(eLQVErrorSourceGameServer, code);
  AddError(eLQVErrorSourceGameServer, code, true, Localised(key), true);
}

bool cQRTConnectOnlyTransactionWrapperProcess::OnWork(double) {
  PlatformLib::GameServerConnection& connection = Connection();
  const eGameServerConnectionState state = connection.GetState();
  switch (mStep) {
    case 0:
      // Past Connecting means connected, signing in or signed in. The existing link is used and
      // mOpenedConnection stays false, so this operation never closes it.
      if (state > eGameServerConnectionState::Connecting) {
        mStep = 2;
        break;
      }
      // The listener is registered before Connect so that an error raised while connecting reaches
      // OnConnectionError.
      mErrorHandler.Register(
          connection.ErrorEvent,
          Jy::Delegate<void(int)>::create<cQRTConnectOnlyTransactionWrapperProcess,
                                          &cQRTConnectOnlyTransactionWrapperProcess::OnConnectionError>(
              *this));
      {
        // The address, title and link the game connected with (the
        // catalogue's host and the configuration's title).
        const Jy::String address = connection.GetGameServerURL();
        const Jy::String title = connection.GetTitleID();
        connection.Connect(address, title, connection.GetMetricVersion(), connection.GetConnectionType());
      }
      mOpenedConnection = true;
      mStep = 1;
      break;
    case 1:
      if (state == eGameServerConnectionState::Connecting || state == eGameServerConnectionState::SigningIn)
        return false;
      StopListening();
      if (state == eGameServerConnectionState::Disconnected) {
        // OnConnectionError may already have recorded the cause, so the generic code is added only
        // when it did not.
        if (!HasError()) RecordError(eLQVErrorSourceOperation, kErrorNoConnection, true);
      } else {
        mStep = 2;
      }
      break;
    case 2:
      StopListening();
      if (state == eGameServerConnectionState::Disconnected ||
          state == eGameServerConnectionState::Connecting) {
        RecordError(eLQVErrorSourceOperation, kErrorNoConnection, true);
      } else {
        StartGSTransaction(3);
      }
      break;
    case 3:
      OnGSTransactionCompleted(5);
      break;
    case 4:
      return ProcessErrorState();
    case 5:
      return ProcessResult();
    default:
      StopListening();
      RecordError(eLQVErrorSourceOperation, kErrorBadState, true);
      break;
  }
  // Any error recorded in steps 0 to 3 or in the default case sends the next call to the error
  // box. Steps 4 and 5 return before this line.
  if (HasError() && mStep != 4) mStep = 4;
  return false;
}

void cQRTConnectOnlyTransactionWrapperProcess::CloseOwnConnection() {
  StopListening();
  // Disconnects only a link this operation opened, and only when a wait box showed or
  // DisconnectWhenDone is set. For example, NoWaitMsgBox with DisconnectWhenDone false leaves the
  // link up.
  if (mOpenedConnection && (!GetConfig().NoWaitMsgBox || mDisconnectWhenDone)) Connection().Disconnect(false);
}

bool cQRTConnectOnlyTransactionWrapperProcess::OnStop(double dt) {
  CloseOwnConnection();
  return cQRTTransactionWrapperBaseProcess::OnStop(dt);
}

bool cQRTConnectOnlyTransactionWrapperProcess::OnCancel(double dt) {
  CloseOwnConnection();
  return cQRTTransactionWrapperBaseProcess::OnCancel(dt);
}
