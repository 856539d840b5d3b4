/*
 * Runs a foreground sign-in as a step machine: each OnWork call acts on mState and moves through
 * credentials, the legal check, the policy box, the connection and the deletion branch until
 * StepDone or StepError. A step that records an error is moved to StepError at the end of OnWork,
 * where the base's error handling either finishes or resumes from a step it hands back. OnStart
 * subscribes to the connection's error event, so a code seen while waiting is kept for
 * ProcessConnectionResult. OnStop and OnCancel share one teardown that closes boxes, settles the
 * restricted flag of a signed-in player and calls the creator's callback once. A file-wide counter
 * marks sign-ins from construction to the first stop.
 */
#include "app/online/ConnectToQRTProcess.h"

#include "app/online/QRTUserProcess.h"
#include "content/GameConfig.h"
#include "content/LOMGame.h"
#include "content/UserProfile.h"
#include "content/VODHandler.h"
#include "menu/GUIMsgBox.h"
#include "menu/SpecialMsgBox.h"
#include "online/GameServer.h"
#include "shell/StringTable.h"
#include "telemetry/SessionEvents.h"

namespace {

using PlatformLib::eGameServerConnectionState;

PlatformLib::GameServerConnection& connection() { return PlatformLib::GameServer::Get()->GetConnection(); }

// Without a loaded string table the text is empty.
Jy::Ucs2 localized(const char* key) {
  return StringTable::sInstance != nullptr ? StringTable::sInstance->getData(Jy::PureString(key))
                                           : Jy::Ucs2();
}

// Values held in mState and exposed by GetStep; a value outside this list ends in kErrorBadStep.
enum : std::int8_t {
  StepCheck = 0,
  StepGetAuthInfo = 1,
  StepAuthInfoResult = 2,
  StepCheckLegal = 3,
  StepLegalBox = 4,
  StepLegalAnswer = 5,
  StepConnect = 6,
  StepWaitConnection = 7,
  StepDeleteQuestion = 9,
  StepDelete = 10,
  StepDeleteRunning = 11,
  StepError = 12,
  StepDone = 13,
};

// The operation's own codes.
enum : std::int32_t {
  kErrorBadStep = -2,
  kErrorEnded = -3,
  kErrorNoSignIn = -4,
  kErrorBadLevel = -7,
  kErrorNoBox = -11,
  // OnStop adds this code once to any failed ending that was not suppressed.
  kErrorSignInFailed = -21,
  kErrorNoAccount = -40,
};

// Foreground sign-ins constructed and not yet stopped.
int gRunning = 0;

}  // namespace

// Counted before Start, so IsRunning is true from the moment the operation exists; mCounted starts
// true to match.
cLOMConnectToQRTProcess::cLOMConnectToQRTProcess(const sConfig& config)
    : cQRTOnlineOperationBaseProcess(Jy::PureString(kProcessName), config.base),
      mCallback(config.callback),
      mLevel(config.level),
      mNoConsentPrompt(config.noConsentPrompt) {
  ++gRunning;
  Start();
}

// mCounted makes StopCounting idempotent, so stopping and then destroying the process decrements
// gRunning only once.
cLOMConnectToQRTProcess::~cLOMConnectToQRTProcess() { StopCounting(); }

// The counter is shared by all instances: with two sign-ins under way, both must stop before this
// turns false.
bool cLOMConnectToQRTProcess::IsRunning() { return gRunning > 0; }

void cLOMConnectToQRTProcess::StopCounting() {
  if (!mCounted) return;
  mCounted = false;
  --gRunning;
}

// mLegalTermsBox is stored as a general box; the cast gives null if it is not the special kind.
cSpecialMsgBoxInstance* cLOMConnectToQRTProcess::GetLegalTermsBox() const {
  return dynamic_cast<cSpecialMsgBoxInstance*>(mLegalTermsBox.Get());
}

// The subscription lasts until OnStop unregisters it.
bool cLOMConnectToQRTProcess::OnStart(double) {
  // The wait box shows only once there is something to wait for.
  mErrorHandler.Register(
      connection().ErrorEvent,
      Jy::Delegate<void(int)>::create<cLOMConnectToQRTProcess, &cLOMConnectToQRTProcess::OnConnectionError>(
          *this));
  return true;
}

// Codes arriving outside StepWaitConnection are ignored, so an error from another connection
// attempt is not taken for this attempt's result.
void cLOMConnectToQRTProcess::OnConnectionError(int code) {
  if (mState == StepWaitConnection) mLastConnectionError = code;
}

// Only this operation's own legal-terms box opens the privacy policy link; the result is false
// either way.
bool cLOMConnectToQRTProcess::OnPPClick(cSpecialMsgBoxInstance* box) {
  if (box == nullptr || box != mLegalTermsBox.Get()) return false;
  cJXiOSQRTUserProcess::OpenPrivacyPolicy(gVODHandler.GetEula().privacyPolicyLink);
  return false;
}

// A signed-in player meets every level, a bare connection only LevelConnected: connected but not
// signed in at LevelSignedInIfPossible gives false, so the sign-in is still tried.
bool cLOMConnectToQRTProcess::CheckQRTConnectionLevel() const {
  return gVELMORGameServer.IsSignedIn() || (mLevel == LevelConnected && gVELMORGameServer.IsConnected());
}

// An accepted but older version, e.g. 3 against a current 4, gives false and the legal box comes
// before the sign-in.
bool cLOMConnectToQRTProcess::CheckLegalStuffBeforeSignin() const {
  // A policy never accepted is asked for after the sign-in.
  return !userProfile.isPPAccepted() || userProfile.getAcceptedPPVersion() >= gVODHandler.GetPPVersion();
}

// Adds an error of the given source and code whose text is the string-table entry for key.
void cLOMConnectToQRTProcess::AddSignInError(std::int16_t source, std::int32_t code, const char* key) {
  AddError(source, code, true, localized(key), true);
}

// The diagnostic names the calling function, file and line, filled in by the header's default
// arguments at each call site.
void cLOMConnectToQRTProcess::InternalError(std::int32_t code, const char* function, const char* file,
                                            std::uint32_t line) {
  AddError(eLQVErrorSourceOperation, code, false,
           MakeOperationDiagnostic(eLQVErrorSourceOperation, code, {function, file, line}), true);
}

// OnStop then adds no kErrorSignInFailed, and the cancelled flag makes the callback report false.
void cLOMConnectToQRTProcess::SuppressErrorBox() {
  mErrorBoxSuppressed = true;
  SetOperationCancelled();
}

// Drops the current error and restarts from StepCheck at LevelConnected; every caller reaches this
// only when mLevel is LevelSignedInIfPossible, which can then still end well on a plain
// connection.
void cLOMConnectToQRTProcess::FallBackToConnection() {
  ClearError();
  mLevel = LevelConnected;
  mState = StepCheck;
}

// Three outcomes: the sub-process's state was taken over, so the credentials are kept and the
// legal check follows; it failed but asked for a retry and silent mode could be disabled, so
// credentials are fetched again; otherwise a fallback or kErrorNoAccount.
void cLOMConnectToQRTProcess::ProcessGetAuthInfoResult() {
  cQRTGetAuthInfoProcess* process = mAuthInfoProcess.Get();
  if (process != nullptr && TakeoverSubProcessState(process)) {
    mAuthInfo = process->GetAuthInfo();
    mUserName = process->GetUserName();
    if (mAuthInfo.mAuthType == PlatformLib::eGameServerAuthenticationType::DeviceID) {
      // The device has one account: the one the account process signs its
      // guest in with. Another id would register a second account, and a
      // deletion confirmed here would leave the player's data untouched.
      const Jy::String id = cJXiOSQRTUserProcess::UserIDKeyChain();
      // An empty keychain id leaves the credentials as the sub-process returned them.
      if (id.length > 0) {
        mAuthInfo.mAuthID = id;
        mUserName = cJXiOSQRTUserProcess::GuestName(id);
      }
    }
    // Released once read; the credentials live on in mAuthInfo and mUserName.
    mAuthInfoProcess = nullptr;
    mState = StepCheckLegal;
    return;
  }
  if (process != nullptr) {
    // The sub-process's error is cleared so a retry or fallback is not sent to StepError at the
    // end of OnWork.
    ClearError();
    const bool retry = process->GetRetryFlag();
    mAuthInfoProcess = nullptr;
    if (retry && DisableSilentMode()) {
      mState = StepGetAuthInfo;
      return;
    }
  }
  if (mLevel == LevelSignedInIfPossible) {
    FallBackToConnection();
    return;
  }
  AddSignInError(eLQVErrorSourceOperation, kErrorNoAccount, "NEED_ACCOUNT_SIGN_IN");
}

// LevelConnected opens a bare connection for the title; the signed-in levels hand the server login
// parameters built from the credentials, the name and mForceEnabled, then connect.
void cLOMConnectToQRTProcess::StartConnection() {
  if (mLevel == LevelConnected) {
    connection().Connect(cJXiOSQRTUserProcess::ServerAddress(), gGameConfig.titleID, cLOMGame::kMetricVersion,
                         static_cast<PlatformLib::eConnectionType>(cLOMGame::kConnectionType));
  } else {
    PlatformLib::GameServerConnectionParams params =
        cJXiOSQRTUserProcess::MakeLoginParams(mUserName, mAuthInfo, true, mForceEnabled);
    PlatformLib::GameServer::Get()->Setup(params);
    PlatformLib::GameServer::Get()->Connect();
  }
  // Reset before waiting; from here on codes reported while mState is StepWaitConnection are kept.
  mLastConnectionError = 0;
  mState = StepWaitConnection;
}

// Called once the connection has left Connecting and SigningIn. A signed-in player succeeds, but
// goes to the legal box first when no policy is accepted, the case CheckLegalStuffBeforeSignin
// left for after the sign-in. On failure the code caught by OnConnectionError wins over the
// generic kErrorNoSignIn.
void cLOMConnectToQRTProcess::ProcessConnectionResult() {
  bool reached = false;
  if (mLevel == LevelSignedIn || mLevel == LevelSignedInIfPossible) {
    if (gVELMORGameServer.IsSignedIn()) {
      mState = userProfile.isPPAccepted() ? StepDone : StepLegalBox;
      return;
    }
  } else if (mLevel == LevelConnected) {
    reached = gVELMORGameServer.IsConnected();
    if (reached) {
      mState = StepDone;
      return;
    }
  } else {
    // mLevel is none of the three levels.
    InternalError(kErrorBadLevel);
    return;
  }
  if (mLastConnectionError != 0)
    ProcessConnectionError(mLastConnectionError);
  else
    AddSignInError(eLQVErrorSourceOperation, kErrorNoSignIn, "QRT_SIGNIN_ERROR");
}

// Not-connected, timeout and internal codes also tell the base of a network timeout; no internet
// asks the player to go online; GSErrorDisabled goes to the legal-terms handling instead of an
// error.
void cLOMConnectToQRTProcess::ProcessConnectionError(int code) {
  switch (code) {
    case PlatformLib::GSErrorNotConnected:
    case PlatformLib::GSErrorTimeout:
    case PlatformLib::GSErrorInternal:
      OnNetworkOperationTimedOut();
      AddSignInError(eLQVErrorSourceGameServer, code, "QRT_SIGNIN_ERROR");
      break;
    case PlatformLib::GSErrorNoInternetConnection:
      OnNetworkOperationTimedOut();
      AddSignInError(eLQVErrorSourceGameServer, code, "GO_ONLINE");
      break;
    case PlatformLib::GSErrorDisabled:
      ProcessLegalTermsSignInError();
      break;
    default:
      AddSignInError(eLQVErrorSourceGameServer, code, "QRT_SIGNIN_ERROR");
      break;
  }
}

// The error is dropped, the player signed out and marked restricted, and mDisabled set so a later
// refusal of the terms does not offer deletion. The box returns if a policy was accepted or
// prompting is allowed and silent mode can be left; else a fallback or a quiet end.
void cLOMConnectToQRTProcess::ProcessLegalTermsSignInError() {
  ClearError();
  connection().Signout();
  mForceEnabled = false;
  mDisabled = true;
  gVELMORGameServer.SetRestrictedUser(true);
  if (userProfile.isPPAccepted() || (!mNoConsentPrompt && DisableSilentMode())) {
    // Accepting again re-enables the account at the next sign-in.
    userProfile.setPPAccepted(false);
    mState = StepLegalBox;
  } else if (mLevel == LevelSignedInIfPossible) {
    FallBackToConnection();
  } else {
    SuppressErrorBox();
    InternalError(kErrorEnded);
  }
}

// Kept in mLegalTermsBox so StepLegalAnswer can poll it and OnStop can close it.
void cLOMConnectToQRTProcess::PopNewLegalTermsMsgBox() {
  PlatformLib::PPtr<cSpecialMsgBoxInstance> box = cJXiOSQRTUserProcess::NewLegalTermsBox(
      kLegalBoxPriority,
      cSpecialMsgBoxInstance::Callback::create<cLOMConnectToQRTProcess, &cLOMConnectToQRTProcess::OnPPClick>(
          *this));
  mLegalTermsBox = box.Get();
  box->Open();
}

// Result 0 is acceptance: recorded and sent as an event, with mForceEnabled carried into the next
// login parameters. Any other result is a refusal: an account not yet disabled is offered deletion
// of its data, a disabled one falls back or ends quietly.
void cLOMConnectToQRTProcess::ProcessNewLegalTermsMsgBoxResult(std::int32_t result) {
  if (result == 0) {
    cPPAcceptedEvent().Trigger();
    userProfile.setPPAccepted(true);
    mForceEnabled = true;
    mState = StepConnect;
    return;
  }
  cPPRefusedEvent().Trigger();
  if (!mDisabled) {
    mDeleteConfirmBox = cJXiOSQRTUserProcess::NewDeleteConfirmBox(kLegalBoxPriority, "GUI_CANCEL");
    mDeleteConfirmBox->Open();
    mState = StepDeleteQuestion;
  } else if (mLevel == LevelSignedInIfPossible) {
    FallBackToConnection();
  } else {
    SuppressErrorBox();
    InternalError(kErrorEnded);
  }
}

// The acceptance is withdrawn before the deletion starts; StepDeleteRunning then polls the
// operation.
void cLOMConnectToQRTProcess::CreateDeletePrivateDataOperation() {
  userProfile.setPPAccepted(false);
  mDeleteOperation = cJXiOSQRTUserProcess::StartDeletePrivateData(mAuthInfo);
  mState = StepDeleteRunning;
}

// The player stays restricted either way. A failed deletion shows its own error box and returns to
// the legal terms; a finished one ends the operation, on a plain connection for
// LevelSignedInIfPossible and as a quiet failure otherwise.
void cLOMConnectToQRTProcess::ProcessDeletePrivateDataOperationResult() {
  const bool failed = cJXiOSQRTUserProcess::HasFailed(*mDeleteOperation);
  mDeleteOperation = nullptr;
  gVELMORGameServer.SetRestrictedUser(true);
  if (failed) {
    cJXiOSQRTUserProcess::NewDeleteErrorBox(kDeleteErrorPriority)->Open();
    mState = StepLegalBox;
    return;
  }
  if (mLevel == LevelSignedInIfPossible) {
    FallBackToConnection();
    return;
  }
  // The data is gone: the operation ends as failed, without another box.
  SuppressErrorBox();
  InternalError(kErrorEnded);
}

// Returns true only when the level is already met, at StepDone, or when the error handling
// finishes; false keeps the work going.
bool cLOMConnectToQRTProcess::OnWork(double) {
  switch (mState) {
    case StepCheck:
      if (CheckQRTConnectionLevel()) return true;
      PopWaitMsgBox(GetConfig().CancelableWaitMsgBox);
      // A plain connection needs no credentials and skips to StepConnect.
      mState = mLevel != LevelConnected ? StepGetAuthInfo : StepConnect;
      break;
    case StepGetAuthInfo:
      mAuthInfoProcess = cQRTGetAuthInfoProcess::Create(IsSilent(), -1);
      // Waited on until Finished; StepAuthInfoResult then reads its outcome.
      WaitForProcess(mAuthInfoProcess.Get(), PlatformLib::eSubProcessFinishTask::Nothing,
                     PlatformLib::eSubProcessFinishTask::Nothing, PlatformLib::eSubProcessFinishTask::Cancel,
                     PlatformLib::eProcessState::Finished);
      mState = StepAuthInfoResult;
      break;
    case StepAuthInfoResult:
      ProcessGetAuthInfoResult();
      break;
    case StepCheckLegal:
      mState = CheckLegalStuffBeforeSignin() ? StepConnect : StepLegalBox;
      break;
    case StepLegalBox:
      // The legal box needs a visible prompt; mForceEnabled stays false until the box is accepted.
      if (DisableSilentMode()) {
        mForceEnabled = false;
        PopWaitMsgBox(GetConfig().CancelableWaitMsgBox);
        PopNewLegalTermsMsgBox();
        mState = StepLegalAnswer;
      } else if (mLevel == LevelSignedInIfPossible) {
        FallBackToConnection();
      } else {
        InternalError(kErrorEnded);
      }
      break;
    case StepLegalAnswer: {
      cGUIMsgBoxInstance* box = mLegalTermsBox.Get();
      if (box == nullptr) {
        InternalError(kErrorNoBox);
        break;
      }
      // Polled on each call until the box reports its close.
      if (!box->IsCloseEventValid()) break;
      const std::int32_t result = box->GetResult();
      // Dropped before handling, so OnStop does not close it again.
      mLegalTermsBox = nullptr;
      ProcessNewLegalTermsMsgBoxResult(result);
      break;
    }
    case StepConnect: {
      PlatformLib::GameServerConnection& link = connection();
      // Waits while a connection below Connected is still busy internally, so a new connect does
      // not start over one in progress.
      if (link.GetState() < eGameServerConnectionState::Connected &&
          link.GetInternalState() != PlatformLib::eInternalConnectionState::Idle)
        break;
      StartConnection();
      break;
    }
    case StepWaitConnection: {
      const eGameServerConnectionState state = connection().GetState();
      // Any other state, failure included, is judged by ProcessConnectionResult.
      if (state == eGameServerConnectionState::Connecting || state == eGameServerConnectionState::SigningIn)
        break;
      ProcessConnectionResult();
      break;
    }
    case StepDeleteQuestion:
      // Without the box the question cannot be answered, so the legal terms are asked again.
      if (mDeleteConfirmBox.IsNull()) {
        mState = StepLegalBox;
        break;
      }
      if (!mDeleteConfirmBox->IsCloseEventValid()) break;
      // 0 confirms the deletion; any other result goes back to the legal terms.
      mState = mDeleteConfirmBox->GetResult() == 0 ? StepDelete : StepLegalBox;
      mDeleteConfirmBox = nullptr;
      break;
    case StepDelete:
      CreateDeletePrivateDataOperation();
      break;
    case StepDeleteRunning:
      if (mDeleteOperation.IsNull()) {
        mState = StepLegalBox;
        break;
      }
      if (mDeleteOperation->GetState() == PlatformLib::eProcessState::Finished)
        ProcessDeletePrivateDataOperationResult();
      break;
    case StepError: {
      // The base may hand back in step the one to resume at, with StepCheck as the restart point.
      std::int32_t step = mState;
      if (ProcessErrorState(StepCheck, step)) return true;
      mState = static_cast<std::int8_t>(step);
      return false;
    }
    case StepDone:
      return true;
    default:
      InternalError(kErrorBadStep);
      break;
  }
  // Handlers only add errors; this line moves any step that recorded one to StepError.
  if (HasError() && mState != StepError) mState = StepError;
  return false;
}

// Each part tolerates a repeated call: StopCounting checks mCounted, the generic error is looked
// up first, and the callback is guarded by mCallbackCalled.
bool cLOMConnectToQRTProcess::OnStop(double dt) {
  StopCounting();
  mErrorHandler.Unregister();
  CloseWaitMsgBox(true);
  if (HasError() && IsErrorMsgRequired()) PopErrorMsgBox(false);
  if (!mDeleteConfirmBox.IsNull()) {
    if (mDeleteConfirmBox->IsOpen()) mDeleteConfirmBox->Close();
    mDeleteConfirmBox = nullptr;
  }
  if (!mLegalTermsBox.IsNull()) {
    if (mLegalTermsBox->IsOpen()) mLegalTermsBox->Close();
    mLegalTermsBox = nullptr;
  }
  // Its third argument follows the config's NoRetry.
  if (HasError() && !mErrorBoxSuppressed &&
      !GetErrors().FindError(eLQVErrorSourceOperation, kErrorSignInFailed))
    AddError(eLQVErrorSourceOperation, kErrorSignInFailed, !GetConfig().NoRetry,
             localized("QRT_SIGNIN_ERROR"), true);
  // A player still signed in without an accepted policy is signed out and flagged restricted; one
  // with it is flagged unrestricted.
  if (connection().GetState() == eGameServerConnectionState::SignedIn) {
    const bool restricted = !userProfile.isPPAccepted();
    if (restricted) connection().Signout();
    gVELMORGameServer.SetRestrictedUser(restricted);
    // The account process left this sign-in to the operation: its own flag
    // follows, or a later refusal of changed terms by this signed-in player
    // would be taken for one without an account.
    if (cJXiOSQRTUserProcess* account = cJXiOSQRTUserProcess::Find()) account->SetRestricted(restricted);
  }
  if (!cQRTOnlineOperationBaseProcess::OnStop(dt)) return false;
  if (!mCallbackCalled) {
    mCallbackCalled = true;
    // A cancelled operation did not succeed either.
    const bool cancelled = GetState() == PlatformLib::eProcessState::Cancel || IsOperationCancelled();
    mCallback(!HasError() && !cancelled);
  }
  return true;
}

// Cancelling takes the stop path, so the callback still runs and reports false.
bool cLOMConnectToQRTProcess::OnCancel(double dt) { return OnStop(dt); }
