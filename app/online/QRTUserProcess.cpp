/*
 * Runs the player's game-server account as a state machine in which OnWork carries out one step of
 * mState per frame. The user, connection-state and connection-error handlers registered in the
 * constructor only move mState or mPendingState; StateIdle takes up mPendingState once the server
 * reports a sign-in. The device id from UserIDKeyChain and its name from GuestName go through
 * Connect and MakeLoginParams to the game server, and Connect keeps them in m_AuthInfo for a later
 * deletion. CheckLegalTerms stores the step to resume in mReturnState before opening the terms
 * box; a refusal leads to the deletion question, the deletion operation or a restricted sign-out.
 */
#include "app/online/QRTUserProcess.h"

#include <cstdio>
#include <string>

#include "app/online/ConnectToQRTProcess.h"
#include "app/online/GameCenterProfileLink.h"
#include "app/online/Net.h"
#include "content/GameConfig.h"
#include "content/LOMGame.h"
#include "content/UserProfile.h"
#include "content/VODHandler.h"
#include "jy/core/Sha256.h"
#include "menu/GUIMainMenuObject.h"
#include "menu/GUIMsgBox.h"
#include "menu/SpecialMsgBox.h"
#include "online/DeletePrivateDataWrapperProcess.h"
#include "online/GameServer.h"
#include "online/GameServerSettings.h"
#include "platformlib/system/PlatformServices.h"
#include "platformlib/system/System.h"
#include "shell/AppLog.h"
#include "shell/CommonHelpers.h"
#include "shell/GameFlow.h"
#include "shell/GameFlowObject.h"
#include "shell/StringTable.h"

// Shared by every instance: Connect copies this into each login's parameters.
bool cJXiOSQRTUserProcess::m_ForceEnabled = false;
// Written only by Connect; CreateDeletePrivateDataOperation deletes the data of whichever account
// these credentials name.
sQRTAuthInfo cJXiOSQRTUserProcess::m_AuthInfo;

namespace {

using PlatformLib::eGameServerConnectionState;

// Function-local static, so the installed maker outlives any one process; null until
// SetLinkFactory is called, which makes StateLink build the standard link process.
cJXiOSQRTUserProcess::LinkFactory& linkFactory() {
  static cJXiOSQRTUserProcess::LinkFactory factory = nullptr;
  return factory;
}

// Always the singleton server's connection, so every step and handler here signs out and connects
// the same link.
PlatformLib::GameServerConnection& connection() { return PlatformLib::GameServer::Get()->GetConnection(); }

// The terms are decided on the profile's own values: a load still running
// would replace an answer given before it lands.
bool ProfileLoading() { return userProfile.IsInitialised() && !userProfile.IsLoaded(); }

// The legal terms are asked in the menus: not over a table being played
// (its input is the game's), nor while the program starts or a viewer runs.
bool CanAskNow() {
  GameFlowObject* current = gameFlow.current();
  return current == nullptr || dynamic_cast<cGUIMainMenuGameFlowObject*>(current) != nullptr;
}

// Either nothing is to be asked, or it can be asked now.
bool TermsCanBeDecided() { return cJXiOSQRTUserProcess::PolicyAcceptedAtCurrentVersion() || CanAskNow(); }

// Gives an empty text when no string table exists yet, so the boxes built below can still be made
// early.
Jy::Ucs2 localized(const char* key) {
  return StringTable::sInstance != nullptr ? StringTable::sInstance->getData(Jy::PureString(key))
                                           : Jy::Ucs2();
}

// Each button is copied into the box; the id is what GetResult reports when it is chosen.
void addButton(cGUIDefaultMsgBoxInstance& box, std::int32_t id, const char* key) {
  cGUIDefaultMsgBoxInstance::sButton button;
  button.id = id;
  button.textKey = Jy::PureString(key);
  box.AddButton(button);
}

}  // namespace

// mSelf is a counted reference to this object, so it lives with no outside owner until OnFinished
// drops it. The three handlers keep the delegates registered until OnFinished unregisters them.
cJXiOSQRTUserProcess::cJXiOSQRTUserProcess() : Process(Jy::PureString(kProcessName), true) {
  mSelf = this;
  mUserHandler.Register(
      net.OnUserEvent,
      Jy::Delegate<void(int)>::create<cJXiOSQRTUserProcess, &cJXiOSQRTUserProcess::OnGameCenterUserEvent>(
          *this));
  mStateHandler.Register(connection().StateChanged,
                         Jy::Delegate<void(eGameServerConnectionState)>::create<
                             cJXiOSQRTUserProcess, &cJXiOSQRTUserProcess::OnConnectionStateChanged>(*this));
  mErrorHandler.Register(
      connection().ErrorEvent,
      Jy::Delegate<void(int)>::create<cJXiOSQRTUserProcess, &cJXiOSQRTUserProcess::OnConnectionError>(*this));
}

// Clears the singleton slot only when it still points here, so a newer instance that has already
// replaced it keeps its place.
cJXiOSQRTUserProcess::~cJXiOSQRTUserProcess() {
  if (sInstance == this) sInstance = nullptr;
}

void cJXiOSQRTUserProcess::OnFinished() {
  if (sInstance == this) sInstance = nullptr;
  mUserHandler.Unregister();
  mStateHandler.Unregister();
  mErrorHandler.Unregister();
  // Open boxes are closed before the references go, so no box is left showing that nothing will
  // read.
  if (!mLegalTermsBox.IsNull() && mLegalTermsBox->IsOpen()) mLegalTermsBox->Close();
  if (!mDeleteConfirmBox.IsNull() && mDeleteConfirmBox->IsOpen()) mDeleteConfirmBox->Close();
  mLegalTermsBox = nullptr;
  mDeleteConfirmBox = nullptr;
  mDeleteOperation = nullptr;
  mLinkProcess = nullptr;
  // Last: the reference may be the one that keeps this object.
  PlatformLib::PPtr<cJXiOSQRTUserProcess> self = mSelf;
  mSelf = nullptr;
}

void cJXiOSQRTUserProcess::SetLinkFactory(LinkFactory factory) { linkFactory() = factory; }

cSpecialMsgBoxInstance* cJXiOSQRTUserProcess::GetLegalTermsBox() const {
  return dynamic_cast<cSpecialMsgBoxInstance*>(mLegalTermsBox.Get());
}

cGUIDefaultMsgBoxInstance* cJXiOSQRTUserProcess::GetDeleteConfirmBox() const {
  return mDeleteConfirmBox.Get();
}

// The stored value is reused only when it is non-empty and free of ';'. Otherwise a non-zero
// profile user id becomes the id (for example 42 becomes "42"), or else a new UUID. The result is
// written back and returned even when the write fails.
Jy::String cJXiOSQRTUserProcess::UserIDKeyChain() {
  PlatformLib::PlatformServices& services = PlatformLib::platformServices();
  const std::string service = services.bundleIdentifier();
  std::string stored;
  if (services.readSecret(service, kKeyChainAccount, stored) == PlatformLib::StoredText::found &&
      !stored.empty() && stored.find(';') == std::string::npos)
    return Jy::String(Jy::PureString(stored.data(), static_cast<std::int32_t>(stored.size())));

  std::string id;
  const std::uint64_t userID = userProfile.gameServer.GetUserID();
  if (userID != 0) {
    // The account this device already has on the server goes on.
    id = std::to_string(userID);
  } else if (!services.createUuid(id) || id.empty()) {
    JY_LOG(log_app, Jy::logWarning, "No device id could be made for the game-server account");
    return Jy::String();
  }
  if (!services.writeSecret(service, kKeyChainAccount, id))
    JY_LOG(log_app, Jy::logWarning, "The device id could not be stored; the next run makes another");
  return Jy::String(Jy::PureString(id.data(), static_cast<std::int32_t>(id.size())));
}

// Hashes the id and prints its eight 32-bit words as 64 hex digits into a 65-byte buffer; each
// snprintf writes 8 digits plus a terminator that the next word overwrites. With kGuestNameDigits
// 12 the name is "Guest" plus 12 digits, 17 characters.
Jy::String cJXiOSQRTUserProcess::GuestName(const Jy::PureString& id) {
  Jy::Sha256 hash;
  hash.add(id.data, id.length);
  unsigned int words[8];
  hash.getValue(words);
  char hex[8 * 8 + 1];
  for (int i = 0; i < 8; ++i) std::snprintf(hex + i * 8, 9, "%08x", words[i]);
  std::string name = "Guest";
  name.append(hex, static_cast<std::size_t>(kGuestNameDigits));
  return Jy::String(Jy::PureString(name.data(), static_cast<std::int32_t>(name.size())));
}

// Both versions are compared unsigned. Example: accepted version 3 against catalogue version 4
// gives false, so the terms are asked again; version 4 or 5 gives true.
bool cJXiOSQRTUserProcess::PolicyAcceptedAtCurrentVersion() {
  return userProfile.isPPAccepted() && static_cast<std::uint32_t>(userProfile.getAcceptedPPVersion()) >=
                                           static_cast<std::uint32_t>(gVODHandler.GetPPVersion());
}

// An empty configured setting falls back to the registration address the catalogue holds.
Jy::String cJXiOSQRTUserProcess::ServerAddress() {
  const Jy::String configured =
      PlatformLib::ReadAddressSetting(PlatformLib::kGameServerAddressSetting, cLOMGame::kMaxSettingLength);
  return configured.length > 0 ? configured : gVODHandler.GetRegServerIP();
}

// AuthType and SigninAuthType both come from the credentials, while UserID and UserPassword come
// from the profile's stored login, whatever credentials are passed.
PlatformLib::GameServerConnectionParams cJXiOSQRTUserProcess::MakeLoginParams(const Jy::PureString& userName,
                                                                              const sQRTAuthInfo& credentials,
                                                                              bool clientFlag,
                                                                              bool forceEnabled) {
  PlatformLib::System& system = *PlatformLib::Singleton<PlatformLib::System>::Get();
  PlatformLib::GameServerConnectionParams params;
  params.ConnectionType = static_cast<PlatformLib::eConnectionType>(cLOMGame::kConnectionType);
  params.MetricVersion = cLOMGame::kMetricVersion;
  params.GameServerURL = ServerAddress();
  params.TitleID = gGameConfig.titleID;
  params.TitleVersion = system.GetGameVersionCode();
  params.UserID = userProfile.gameServer.GetUserID();
  params.UserPassword = userProfile.gameServer.GetUserKey();
  params.UserName = userName;
  params.AuthType = credentials.mAuthType;
  params.SigninAuthType = credentials.mAuthType;
  params.ClientFlag = clientFlag;
  params.AuthID = credentials.mAuthID;
  params.AuthPassword = credentials.mPassword;
  params.ForceEnabled = forceEnabled;
  return params;
}

// Both normal buttons get -1 as their setup value; ProcessNewLegalTermsMsgBoxResult reads result 0
// as acceptance and 1 as refusal. The third button calls onLink rather than closing with a result.
PlatformLib::PPtr<cSpecialMsgBoxInstance> cJXiOSQRTUserProcess::NewLegalTermsBox(std::int8_t priority,
                                                                                 const LinkCallback& onLink) {
  PlatformLib::PPtr<cSpecialMsgBoxInstance> box(new cSpecialMsgBoxInstance);
  box->priority = priority;
  // A player who accepted an older policy reconfirms; one who refused is
  // asked to accept again.
  box->text = localized(userProfile.isPPAccepted() ? "LOC_PRIVACY_POLICY_RECONFIRM_DESC"
                                                   : "LOC_GDPR_REACTIVATE_REVOKED_PP");
  // Chosen by touch or the pad's focus only: no single key stands for one.
  cSpecialMsgBoxInstance::sButton button;
  button.Setup(-1, Jy::PureString("LOC_PRIVACY_POLICY_RECONFIRM"), {});
  box->AddNormalButton(button);
  button.Setup(-1, Jy::PureString("LOC_PRIVACY_POLICY_REFUSE"), {});
  box->AddNormalButton(button);
  button.Setup(-1, Jy::PureString("PRIVACY_POLICY"), onLink);
  box->AddListButton(button);
  return box;
}

// Button id 0 proceeds and id 1 cancels; StateDeleteQuestion treats any result but 0 as a cancel.
PlatformLib::PPtr<cGUIDefaultMsgBoxInstance> cJXiOSQRTUserProcess::NewDeleteConfirmBox(
    std::int8_t priority, const char* cancelKey) {
  PlatformLib::PPtr<cGUIDefaultMsgBoxInstance> box(new cGUIDefaultMsgBoxInstance);
  box->channel = 1;
  box->priority = priority;
  box->flags = 4;
  box->text = localized("LOC_GDPR_ERASURE_AREYOUSURE_DESC");
  addButton(*box, 0, "LOC_GUI_PROCEED");
  addButton(*box, 1, cancelKey);
  return box;
}

// Opened and forgotten by ProcessDeletePrivateDataOperationResult: no step reads its result.
PlatformLib::PPtr<cGUIDefaultMsgBoxInstance> cJXiOSQRTUserProcess::NewDeleteErrorBox(std::int8_t priority) {
  PlatformLib::PPtr<cGUIDefaultMsgBoxInstance> box(new cGUIDefaultMsgBoxInstance);
  box->channel = 1;
  box->priority = priority;
  box->flags = 0;
  box->text = localized("LOC_GDPR_DELETE_ERROR_DESC");
  addButton(*box, 0, "LOC_GDPR_DELETE_ERROR_CONTINUE");
  return box;
}

// The credentials are stored in m_AuthInfo only after Setup and Connect, and the stored auth type
// is the one the parameters carry.
void cJXiOSQRTUserProcess::Connect(const Jy::PureString& userName, std::int32_t authType,
                                   const Jy::PureString& authID, const Jy::PureString& password) {
  sQRTAuthInfo credentials;
  credentials.mAuthType = static_cast<PlatformLib::eGameServerAuthenticationType>(authType);
  credentials.mAuthID = authID;
  credentials.mPassword = password;
  const PlatformLib::GameServerConnectionParams params =
      MakeLoginParams(userName, credentials, false, m_ForceEnabled);
  PlatformLib::GameServer::Get()->Setup(params);
  PlatformLib::GameServer::Get()->Connect();
  m_AuthInfo.mAuthType = params.AuthType;
  m_AuthInfo.mConnectionType = static_cast<std::int32_t>(params.ConnectionType);
  m_AuthInfo.mAuthID = authID;
  m_AuthInfo.mPassword = password;
}

// The device id is both the login id and, hashed, the shown name, so the name never exposes the
// login.
void cJXiOSQRTUserProcess::GuestLogin() {
  const Jy::String id = UserIDKeyChain();
  if (id.length == 0) {
    // Without its own id the device must not sign in as anyone.
    JY_LOG(log_app, Jy::logWarning, "No device id: the game server is used without an account");
    return;
  }
  Connect(GuestName(id), static_cast<std::int32_t>(PlatformLib::eGameServerAuthenticationType::DeviceID), id,
          PlatformLib::ReadSignInCredential());
}

// Order matters: clearing the acceptance makes the next CheckLegalTerms open the box.
// StateSignOutForGuest then signs out, asks the terms and logs in as guest with m_ForceEnabled
// set; once signed in, StateIdle takes up StateCheckBeforeLink and then the link.
void cJXiOSQRTUserProcess::DoLegalStuff() {
  userProfile.setPPAccepted(false);
  m_ForceEnabled = true;
  mState = StateSignOutForGuest;
  mPendingState = StateCheckBeforeLink;
}

// A sign-in only queues the link, which StateIdle starts when the server is signed in. A change of
// platform player both signs out and queues the link, so the new player's account follows the
// guest login.
void cJXiOSQRTUserProcess::OnGameCenterUserEvent(int event) {
  switch (event) {
    case Net::UserSignedIn:
      mPendingState = StateCheckBeforeLink;
      break;
    case Net::UserSignedOut:
      mState = StateSignOutForGuest;
      break;
    case Net::UserChanged:
      mState = StateSignOutForGuest;
      mPendingState = StateCheckBeforeLink;
      break;
    default:
      break;
  }
}

// Marks the user restricted before the OnWork step runs, so later connection events see the
// restriction at once; StateRestricted keeps signing out until the connection leaves SignedIn.
void cJXiOSQRTUserProcess::RestrictAndSignOut() {
  connection().Signout();
  gVELMORGameServer.SetRestrictedUser(true);
  mRestricted = true;
  mState = StateRestricted;
}

// Ignores every state but SignedIn. While the foreground sign-in runs, only the steps that would
// sign out or log in again are dropped to StateIdle; the terms and deletion steps go on.
void cJXiOSQRTUserProcess::OnConnectionStateChanged(eGameServerConnectionState state) {
  if (state != eGameServerConnectionState::SignedIn) return;
  // A foreground sign-in asks the terms after its own sign-in and settles
  // the restriction when it stops; signing out here would undo it, and so
  // would a waiting step that signs out once it has stopped.
  if (cLOMConnectToQRTProcess::IsRunning()) {
    if (mState == StateSignOutForGuest || mState == StateGuestLogin || mState == StateRestricted)
      mState = StateIdle;
    return;
  }
  // Makes sure the device's id is stored.
  (void)UserIDKeyChain();
  mState = StateIdle;
  if (userProfile.isPPAccepted()) {
    gVELMORGameServer.SetRestrictedUser(false);
    mRestricted = false;
  } else {
    RestrictAndSignOut();
  }
}

// Ignores every error but GSErrorDisabled.
void cJXiOSQRTUserProcess::OnConnectionError(int code) {
  if (code != PlatformLib::GSErrorDisabled) return;
  // The foreground sign-in leads a disabled account back through the terms.
  if (cLOMConnectToQRTProcess::IsRunning()) return;
  RestrictAndSignOut();
}

// Reacts only to the box this process opened; false is returned in both cases.
bool cJXiOSQRTUserProcess::OnPPClick(cSpecialMsgBoxInstance* box) {
  if (box == nullptr || box != mLegalTermsBox.Get()) return false;
  OpenPrivacyPolicy(gVODHandler.GetEula().privacyPolicyLink);
  return false;
}

// Example: a link of 2047 characters is opened, one of 2048 or of none is not.
bool cJXiOSQRTUserProcess::OpenPrivacyPolicy(const Jy::PureString& link) {
  // A link cut to the buffer would open another page.
  if (link.length <= 0 || link.length >= kMaxLinkLength) {
    JY_LOG(log_app, Jy::logWarning, "The privacy-policy link is missing or too long; not opened");
    return false;
  }
  return openLink(link);
}

// mState is set first so an accepted policy goes straight to next on the following frame;
// otherwise mReturnState keeps next and PopNewLegalTermsMsgBox replaces mState with StateLegalBox.
void cJXiOSQRTUserProcess::CheckLegalTerms(std::int32_t next) {
  mState = next;
  if (PolicyAcceptedAtCurrentVersion()) return;
  mReturnState = next;
  PopNewLegalTermsMsgBox();
}

void cJXiOSQRTUserProcess::PopNewLegalTermsMsgBox() {
  PlatformLib::PPtr<cSpecialMsgBoxInstance> box = NewLegalTermsBox(
      kBoxPriority, LinkCallback::create<cJXiOSQRTUserProcess, &cJXiOSQRTUserProcess::OnPPClick>(*this));
  // Only the message-box pointer is kept, so GetLegalTermsBox casts back and OnPPClick compares
  // with the box that calls it.
  mLegalTermsBox = box.Get();
  box->Open();
  mState = StateLegalBox;
}

// Result 0 accepts: m_ForceEnabled asks the server to enable the account again at the next login,
// the profile is written at once, and the step saved by CheckLegalTerms resumes.
void cJXiOSQRTUserProcess::ProcessNewLegalTermsMsgBoxResult(std::int32_t result) {
  if (result == 0) {
    m_ForceEnabled = true;
    userProfile.setPPAccepted(true);
    userProfile.forceWrite(true);
    mState = mReturnState;
    return;
  }
  if (result != 1) {
    // Closed without a choice (never shown, tapped away, the program
    // closing): the player decided nothing, so the profile keeps its answer
    // and nobody signs in until the terms are asked again.
    JY_LOG(log_app, Jy::logInfo, "The legal terms were closed unanswered; no sign-in for now");
    mState = StateIdle;
    return;
  }
  // A refusal counts as a signed-in player's only when not restricted and the profile still shows
  // an older acceptance; m_ForceEnabled is cleared so no later login re-enables the account.
  if (!mRestricted && userProfile.isPPAccepted()) {
    // A signed-in player refuses a changed policy: offer to delete their data.
    m_ForceEnabled = false;
    PopDeletePrivateDataConfirmMsgBox();
    mState = StateDeleteQuestion;
    return;
  }
  // Refused without an account to delete: the refusal is what the profile
  // keeps, so no later start signs in without asking again.
  mState = StateRestricted;
  userProfile.setPPAccepted(false);
  userProfile.forceWrite(true);
  gVELMORGameServer.SetRestrictedUser(true);
}

void cJXiOSQRTUserProcess::PopDeletePrivateDataConfirmMsgBox() {
  mDeleteConfirmBox = NewDeleteConfirmBox(kBoxPriority, "MBCANCEL");
  mDeleteConfirmBox->Open();
}

// The acceptance is cleared and written before the server call, so a failed deletion still leaves
// the policy refused in the profile.
void cJXiOSQRTUserProcess::CreateDeletePrivateDataOperation() {
  userProfile.setPPAccepted(false);
  userProfile.forceWrite(true);
  mDeleteOperation = StartDeletePrivateData(m_AuthInfo);
  mState = StateDeleteRunning;
}

// Started here, so the caller only polls its state; the base-class pointer returned is enough for
// HasFailed.
PlatformLib::PPtr<cQRTOnlineOperationBaseProcess> cJXiOSQRTUserProcess::StartDeletePrivateData(
    const sQRTAuthInfo& account) {
  cQRTConnectOnlyTransactionWrapperProcess::sConfig config;
  config.NoWaitMsgBox = true;
  config.AuthInfo = account;
  config.DisconnectWhenDone = true;
  PlatformLib::PPtr<cQRTDeletePrivateDataWrapperProcess> operation(
      new cQRTDeletePrivateDataWrapperProcess(config));
  operation->Start();
  return PlatformLib::PPtr<cQRTOnlineOperationBaseProcess>(operation.Get());
}

// Counts an operation as failed when it reports an error or left any entry in its error list.
bool cJXiOSQRTUserProcess::HasFailed(const cQRTOnlineOperationBaseProcess& operation) {
  return operation.HasError() || operation.GetErrors().count > 0;
}

// The reference is dropped before anything else, so a later StateDeleteRunning finds it null. A
// failure shows the error notice and asks the terms again.
void cJXiOSQRTUserProcess::ProcessDeletePrivateDataOperationResult() {
  const bool failed = HasFailed(*mDeleteOperation);
  mDeleteOperation = nullptr;
  if (!failed) {
    // The server has disabled the account until the terms are accepted again.
    gVELMORGameServer.SetRestrictedUser(true);
    mState = StateIdle;
    return;
  }
  NewDeleteErrorBox(kBoxPriority)->Open();
  mState = StateLegalBoxAgain;
}

// Returns false from every branch.
bool cJXiOSQRTUserProcess::OnWork(double) {
  // The steps that sign out, log in or reconnect wait for a foreground
  // sign-in to end: two owners of one connection would undo each other.
  if (cLOMConnectToQRTProcess::IsRunning() &&
      (mState == StateSignOutForGuest || mState == StateGuestLogin || mState == StateRestricted))
    return false;
  switch (mState) {
    case StateStart:
      (void)UserIDKeyChain();
      mState = StateIdle;
      break;
    case StateIdle:
      if (gVELMORGameServer.IsSignedIn() && mPendingState != StateIdle) {
        mState = mPendingState;
        mPendingState = StateIdle;
      }
      break;
    case StateSignOutForGuest:
      // Waits with no internet or while the profile loads; the sign-out repeats each frame until
      // the terms can be decided, then CheckLegalTerms moves on.
      if (!net.IsInternet() || ProfileLoading()) break;
      connection().Signout();
      if (!TermsCanBeDecided()) break;
      CheckLegalTerms(StateGuestLogin);
      break;
    case StateGuestLogin:
      GuestLogin();
      mState = StateIdle;
      break;
    case StateCheckBeforeLink:
      if (ProfileLoading() || !TermsCanBeDecided()) break;
      CheckLegalTerms(StateLink);
      break;
    // mState goes to StateIdle before the link is made, so a null or failing maker leaves the
    // machine idle rather than retrying every frame. A process the maker already started is not
    // started twice.
    case StateLink: {
      mState = StateIdle;
      LinkFactory factory = linkFactory();
      mLinkProcess =
          factory != nullptr
              ? factory()
              : PlatformLib::PPtr<PlatformLib::Process>(new cJXQRTGameCenterProfileLinkSigninProcess);
      if (mLinkProcess.IsNull()) break;
      if (mLinkProcess->GetState() == PlatformLib::eProcessState::None) mLinkProcess->Start();
      WaitForProcess(mLinkProcess.Get(), PlatformLib::eSubProcessFinishTask::Nothing,
                     PlatformLib::eSubProcessFinishTask::Nothing, PlatformLib::eSubProcessFinishTask::Nothing,
                     PlatformLib::eProcessState::Finished);
      break;
    }
    case StateLegalBox: {
      cGUIMsgBoxInstance* box = mLegalTermsBox.Get();
      if (box == nullptr) {
        mState = StateLegalBoxAgain;
        break;
      }
      // Waits until the box has closed with a valid event; the reference is dropped before the
      // result is handled, so the next box is a new one.
      if (!box->IsCloseEventValid()) break;
      const std::int32_t result = box->GetResult();
      const bool shown = box->WasShown();
      mLegalTermsBox = nullptr;
      // A box never shown with no choice is retried after kBoxRetrySeconds (1.0) through
      // StateLegalBoxAgain; a shown box closed without a choice goes to
      // ProcessNewLegalTermsMsgBoxResult, which leaves the machine idle.
      if (!shown && result != 0 && result != 1) {
        // Ended before any layer could show it (the menus were still coming
        // up): nobody was asked, so it is asked again a little later.
        mState = StateLegalBoxAgain;
        Sleep(kBoxRetrySeconds);
        break;
      }
      ProcessNewLegalTermsMsgBoxResult(result);
      break;
    }
    case StateDeleteQuestion: {
      if (mDeleteConfirmBox.IsNull()) {
        mState = StateLegalBoxAgain;
        break;
      }
      if (!mDeleteConfirmBox->IsCloseEventValid()) break;
      // Only the proceed button (id 0) starts the deletion; a cancel asks the terms again.
      mState = mDeleteConfirmBox->GetResult() == 0 ? StateDelete : StateLegalBoxAgain;
      mDeleteConfirmBox = nullptr;
      break;
    }
    case StateDelete:
      CreateDeletePrivateDataOperation();
      break;
    case StateLegalBoxAgain:
      // Waits for the menus, as the box must not cover a table being played.
      if (!CanAskNow()) break;
      PopNewLegalTermsMsgBox();
      break;
    case StateDeleteRunning:
      if (mDeleteOperation.IsNull()) {
        mState = StateLegalBoxAgain;
        break;
      }
      if (mDeleteOperation->GetState() == PlatformLib::eProcessState::Finished)
        ProcessDeletePrivateDataOperationResult();
      break;
    // Signs out again every frame until the connection leaves SignedIn. If it is then Disconnected
    // or Connecting, it reconnects to the server with no account, so the restricted player keeps a
    // link.
    case StateRestricted: {
      PlatformLib::GameServerConnection& link = connection();
      link.Signout();
      const eGameServerConnectionState state = link.GetState();
      if (state == eGameServerConnectionState::SignedIn) break;
      mState = StateIdle;
      if (state == eGameServerConnectionState::Disconnected ||
          state == eGameServerConnectionState::Connecting)
        link.Connect(ServerAddress(), gGameConfig.titleID, cLOMGame::kMetricVersion,
                     static_cast<PlatformLib::eConnectionType>(cLOMGame::kConnectionType));
      break;
    }
    // Any value outside the steps above, such as 4, falls back to StateIdle.
    default:
      mState = StateIdle;
      break;
  }
  return false;
}
