/*
 * Opens the web page where the player manages their personal data, as a step machine on the
 * online-operation base process. ManagePersonalData first sends a player who has not accepted the
 * privacy terms, or a restricted one, to the legal flow. Otherwise the process offers a picker of
 * sign-in methods and gets credentials for the chosen one. These come from Net, the system user
 * name, the stored device id, or an auth-info or platform sign-in sub-process. The credentials
 * fetch a web-authentication token, and the page opens at an address built from the manage-data
 * URL, language, token and consent text. Any recorded error moves the machine to StepError, where
 * the base class decides how it goes on.
 */
#include "app/online/PersonalDataDashboard.h"

#include "app/online/Net.h"
#include "app/online/QRTUserProcess.h"
#include "content/GDPRHandler.h"
#include "content/UserProfile.h"
#include "content/VODHandler.h"
#include "menu/SpecialMsgBox.h"
#include "online/GetWebAuthenticationTokenWrapperProcess.h"
#include "online/ManageDataAddress.h"
#include "online/ThirdpartySignInProcess.h"
#include "platformlib/system/System.h"
#include "shell/AppLog.h"
#include "shell/Applet.h"
#include "shell/CommonHelpers.h"
#include "shell/StringTable.h"

namespace {

using Auth = PlatformLib::eGameServerAuthenticationType;

// Without a string table the text is empty rather than a lookup on a missing table.
Jy::Ucs2 localized(const Jy::PureString& key) {
  return StringTable::sInstance != nullptr ? StringTable::sInstance->getData(key) : Jy::Ucs2();
}

// The steps of OnWork, kept in mState, in the order of a successful run. StepError is entered from
// any step once an error is recorded.
enum : std::int8_t {
  StepPick = 0,
  StepPicker = 1,
  StepCredentials = 2,
  StepCheckCredentials = 3,
  StepToken = 4,
  StepTokenResult = 5,
  StepOpen = 6,
  StepError = 7,
  StepDone = 8,
};

enum : std::int32_t {
  kErrorBadStep = -2,
  kErrorEnded = -3,
  kErrorNoCredentials = -7,
  kErrorNoBox = -11,
  kErrorSignIn = -20,
};

// The player may cancel the wait box, and the operation is not silent.
cQRTOnlineOperationBaseProcess::sConfig dashboardConfig() {
  cQRTOnlineOperationBaseProcess::sConfig config;
  config.CancelableWaitMsgBox = true;
  config.Silent = false;
  config.SilentCanBeDisabled = true;
  return config;
}

}  // namespace

cOpenManageYourPersonalDataDashboardProcess::cOpenManageYourPersonalDataDashboardProcess()
    : cQRTOnlineOperationBaseProcess(Jy::PureString(kProcessName), dashboardConfig()) {
  // Starts on construction, so ManagePersonalData hands back an already started process.
  Start();
}

cOpenManageYourPersonalDataDashboardProcess::~cOpenManageYourPersonalDataDashboardProcess() = default;

PlatformLib::PPtr<cOpenManageYourPersonalDataDashboardProcess>
cOpenManageYourPersonalDataDashboardProcess::ManagePersonalData() {
  // Here the caller gets null instead of a process and must handle that.
  if (!userProfile.isPPAccepted() || gVELMORGameServer.IsRestrictedUser()) {
    cJXiOSQRTUserProcess::Get()->DoLegalStuff();
    return nullptr;
  }
  return PlatformLib::PPtr<cOpenManageYourPersonalDataDashboardProcess>(
      new cOpenManageYourPersonalDataDashboardProcess);
}

// Any type without its own key, DeviceID included, shows the device-id option.
const char* cOpenManageYourPersonalDataDashboardProcess::AuthOptionKey(std::int32_t authType) {
  switch (static_cast<Auth>(authType)) {
    case Auth::Google:
      return "LOC_AUTH_GOOGLE_ACCOUNT";
    case Auth::GameCenter:
      return "LOC_AUTH_GAMECENTER";
    case Auth::Facebook:
      return "LOC_AUTH_FACEBOOK";
    case Auth::Amazon:
      return "LOC_AUTH_AMAZON_ACCOUNT";
    case Auth::GooglePlayGames:
      return "LOC_AUTH_GOOGLEPLAYGAMES";
    default:
      return "LOC_AUTH_DEVICEID";
  }
}

bool cOpenManageYourPersonalDataDashboardProcess::OnStart(double) {
  PopWaitMsgBox(true);
  mState = StepPick;
  mMethods.add(static_cast<std::int32_t>(Auth::GameCenter));
  mMethods.add(static_cast<std::int32_t>(Auth::DeviceID));
  bool hasDevice = false;
  for (std::int32_t i = 0; i < mMethods.count; ++i)
    hasDevice = hasDevice || mMethods[i] == static_cast<std::int32_t>(Auth::DeviceID);
  // DeviceID is appended when the list holds at most two methods and none of them is DeviceID, so
  // a short list always offers the device id.
  if (mMethods.count <= 2 && !hasDevice) mMethods.add(static_cast<std::int32_t>(Auth::DeviceID));
  return true;
}

void cOpenManageYourPersonalDataDashboardProcess::InternalError(std::int32_t code, const char* function,
                                                                const char* file, std::uint32_t line) {
  AddError(eLQVErrorSourceOperation, code, false,
           MakeOperationDiagnostic(eLQVErrorSourceOperation, code, {function, file, line}), true);
}

void cOpenManageYourPersonalDataDashboardProcess::WaitFor(PlatformLib::Process* process) {
  WaitForProcess(process, PlatformLib::eSubProcessFinishTask::Nothing,
                 PlatformLib::eSubProcessFinishTask::Nothing, PlatformLib::eSubProcessFinishTask::Cancel,
                 PlatformLib::eProcessState::Finished);
}

void cOpenManageYourPersonalDataDashboardProcess::PopAuthPicker() {
  PlatformLib::PPtr<cSpecialMsgBoxInstance> box(new cSpecialMsgBoxInstance);
  box->priority = kPickerPriority;
  box->text = localized(Jy::PureString("LOC_GDPR_AUTHPICKER_DESC"));
  cSpecialMsgBoxInstance::sButton cancel;
  cancel.Setup(1, Jy::PureString("MBCANCEL"), {});
  box->AddNormalButton(cancel);
  // One list button per method; the box's result names the one chosen.
  for (std::int32_t i = 0; i < mMethods.count; ++i) {
    cSpecialMsgBoxInstance::sButton option;
    option.Setup(-1, Jy::PureString(AuthOptionKey(mMethods[i])), {});
    // Adding fails once the box is full; the remaining methods are then not offered.
    if (!box->AddListButton(option)) {
      JY_LOG(log_app, Jy::logWarning, "the sign-in picker shows only its first %n methods",
             cSpecialMsgBoxInstance::kMaxListButtons);
      break;
    }
  }
  mPicker = box;
  box->Open();
}

void cOpenManageYourPersonalDataDashboardProcess::OnAuthPicked(std::int32_t authType) {
  // Remembered so TakeoverGetAuthInfoProcessResult knows which sub-process to read.
  mPickedMethod = authType;
  switch (static_cast<Auth>(authType)) {
    case Auth::Google:
      mAuthInfoProcess = cQRTGetAuthInfoProcess::Create(false, 0);
      WaitFor(mAuthInfoProcess.Get());
      mState = StepCredentials;
      break;
    case Auth::GameCenter:
    case Auth::GooglePlayGames:
      // A platform player already signed in supplies credentials at once. Otherwise a foreground
      // platform sign-in starts, and StepCredentials reads its result.
      if (net.IsPlatformSignedIn()) {
        mAuthInfo = net.GetThirdpartyAuthInfo();
        mState = StepCheckCredentials;
      } else {
        mErrorTextKey = Jy::PureString("LOC_SIGNIN_NATIVE_GDPR");
        mSignInProcess = cThirdpartySignInProcess::Create(cThirdpartySignInProcess::Callback(), true, true);
        WaitFor(mSignInProcess.Get());
        mState = StepCredentials;
      }
      break;
    case Auth::Amazon: {
      const Jy::String name = PlatformLib::Singleton<PlatformLib::System>::Get()->GetUserName();
      // The system user name serves as the Amazon id. Without one, the auth-info process is
      // created with argument 8.
      if (name.length > 0) {
        mAuthInfo = sQRTAuthInfo();
        mAuthInfo.mAuthType = Auth::Amazon;
        mAuthInfo.mAuthID = name;
        mState = StepCheckCredentials;
      } else {
        mErrorTextKey = Jy::PureString("LOC_SIGNIN_OS_GDPR");
        mAuthInfoProcess = cQRTGetAuthInfoProcess::Create(false, 8);
        WaitFor(mAuthInfoProcess.Get());
        mState = StepCredentials;
      }
      break;
    }
    case Auth::DeviceID:
      mAuthInfo = sQRTAuthInfo();
      mAuthInfo.mAuthType = Auth::DeviceID;
      mAuthInfo.mAuthID = cJXiOSQRTUserProcess::Get()->UserIDKeyChain();
      mState = StepCheckCredentials;
      break;
    // An unknown type leaves mState and the credentials as they were.
    default:
      break;
  }
}

bool cOpenManageYourPersonalDataDashboardProcess::TakeoverGetAuthInfoProcessResult() {
  switch (static_cast<Auth>(mPickedMethod)) {
    case Auth::Google:
    case Auth::Amazon: {
      cQRTGetAuthInfoProcess* process = mAuthInfoProcess.Get();
      // Credentials are copied only when TakeoverSubProcessState answers true. Either way the
      // sub-process is let go.
      if (process != nullptr && TakeoverSubProcessState(process)) {
        mAuthInfo = process->GetAuthInfo();
        mAuthInfoProcess = nullptr;
        return true;
      }
      mAuthInfoProcess = nullptr;
      mErrorTextKey = Jy::PureString("LOC_SIGNIN_OS_GDPR");
      return false;
    }
    case Auth::GameCenter:
    case Auth::GooglePlayGames: {
      const bool ok = !mSignInProcess.IsNull() &&
                      TakeoverSimpleProcessState(mSignInProcess.Get(), eLQVErrorSourcePlatformSignIn);
      mSignInProcess = nullptr;
      if (!ok) {
        mErrorTextKey = Jy::PureString("LOC_SIGNIN_NATIVE_GDPR");
        return false;
      }
      if (net.IsPlatformSignedIn()) {
        mAuthInfo = net.GetThirdpartyAuthInfo();
        return true;
      }
      // A sign-in that ended without a platform player leaves the key empty, so
      // StepCheckCredentials reports kErrorNoCredentials instead of a sign-in message.
      mErrorTextKey = Jy::String();
      return false;
    }
    default:
      mErrorTextKey = Jy::String();
      return false;
  }
}

void cOpenManageYourPersonalDataDashboardProcess::OpenPage() {
  Jy::String consent;
  cZiDezozudGDPRHandler::Get()->ProvideInfoForURL(consent);
  Jy::String address;
  const bool built = ManageDataAddress::Build(gVODHandler.GetManageDataURL(), gApplet.GetLanguage(), mToken,
                                              consent, address);
  // An address the browser refuses is reported as the page being
  // unavailable, never opened cut or altered.
  if (!built || !openLink(address)) {
    JY_LOG(log_app, Jy::logWarning, "The personal-data page could not be opened");
    AddError(eLQVErrorSourceGameServer, kErrorNoCredentials, true,
             localized(Jy::PureString("LOC_GDPR_TOKEN_UNAVAILABLE_DESC")), true);
    return;
  }
  mOpenedAddress = address;
  // StepDone finishes the process on the next OnWork.
  mState = StepDone;
}

bool cOpenManageYourPersonalDataDashboardProcess::OnWork(double) {
  switch (mState) {
    case StepPick:
      // A single method skips the picker, and an empty list falls back to the device id.
      if (mMethods.count < 2) {
        OnAuthPicked(mMethods.count == 1 ? mMethods[0] : static_cast<std::int32_t>(Auth::DeviceID));
      } else {
        PopAuthPicker();
        mState = StepPicker;
      }
      break;
    case StepPicker:
      if (mPicker.IsNull()) {
        InternalError(kErrorNoBox);
        break;
      }
      // Waits on each call until the box has closed.
      if (!mPicker->IsCloseEventValid()) break;
      // The box numbers normal buttons first, so subtracting kMaxNormalButtons gives the list
      // index. With kMaxNormalButtons as N, result N+1 picks mMethods[1]. Any result outside both
      // lists ends the operation as cancelled.
      if (const std::int32_t option = mPicker->GetResult() - cSpecialMsgBoxInstance::kMaxNormalButtons;
          option >= 0 && option < mPicker->GetListButtonCount() && option < mMethods.count) {
        mPicker = nullptr;
        OnAuthPicked(mMethods[option]);
        break;
      }
      // Closed without an option: the player chose not to go on.
      mPicker = nullptr;
      SetOperationCancelled();
      InternalError(kErrorEnded);
      break;
    case StepCredentials:
      if (TakeoverGetAuthInfoProcessResult()) {
        mState = StepCheckCredentials;
      } else {
        // A failed credential step is not fatal: the error is cleared and the player picks again.
        // With fewer than two methods, the credentials check reports the failure instead.
        ClearError();
        mState = mMethods.count < 2 ? StepCheckCredentials : StepPick;
      }
      break;
    case StepCheckCredentials:
      // Credentials need a valid record and a non-empty id. Otherwise a stored text key, when set,
      // is shown as a sign-in error.
      if (mAuthInfo.IsValid() && mAuthInfo.mAuthID.length > 0) {
        mState = StepToken;
      } else if (mErrorTextKey.length > 0) {
        AddError(eLQVErrorSourceOperation, kErrorSignIn, false, localized(mErrorTextKey), true);
      } else {
        InternalError(kErrorNoCredentials);
      }
      break;
    case StepToken: {
      cQRTConnectOnlyTransactionWrapperProcess::sConfig config;
      config.NoWaitMsgBox = true;
      config.AuthInfo = mAuthInfo;
      // The token operation connects only for this request and disconnects afterwards, and its own
      // wait box is turned off.
      config.DisconnectWhenDone = true;
      mTokenOperation = new cQRTGetWebAuthenticationTokenWrapperProcess(config);
      mTokenOperation->Start();
      WaitFor(mTokenOperation.Get());
      mState = StepTokenResult;
      break;
    }
    case StepTokenResult:
      if (mTokenOperation.IsNull()) {
        InternalError(kErrorNoBox);
        break;
      }
      // Polled on each call; only a successful takeover copies the token and moves on.
      if (TakeoverProcessState(mTokenOperation.Get())) {
        mToken = mTokenOperation->GetToken();
        mTokenOperation = nullptr;
        mState = StepOpen;
      }
      break;
    case StepOpen:
      // An empty token cannot form the page address, so it counts as missing credentials.
      if (mToken.length == 0) {
        InternalError(kErrorNoCredentials);
        break;
      }
      OpenPage();
      break;
    case StepError: {
      std::int32_t step = mState;
      const bool valid = mAuthInfo.IsValid() && mAuthInfo.mAuthID.length > 0;
      // ProcessErrorState is told to resume at StepToken when credentials are usable, else at
      // StepCheckCredentials. It writes the next step into step, and its true answer finishes the
      // process.
      if (ProcessErrorState(valid ? StepToken : StepCheckCredentials, step)) return true;
      mState = static_cast<std::int8_t>(step);
      return false;
    }
    case StepDone:
      return true;
    default:
      InternalError(kErrorBadStep);
      break;
  }
  // Any step that recorded an error moves to StepError in the same pass, so the next OnWork
  // handles it.
  if (HasError() && mState != StepError) mState = StepError;
  return false;
}
