#include "app/online/Net.h"

#include <string>

#include "app/online/AccountLog.h"
#include "host/services/PlatformServices.h"

Net net;

namespace {

// The internet-check process's flag.
// Awaits cLOMInternetCheckProcess (online services): no connection until then.
bool internetCheckFlag() { return false; }

// Switches the user profile to the player's id.
// Awaits UserProfile::ChangeUserID (content catalogue).
void switchProfileUser(std::int64_t userId) { (void)userId; }

const std::uint16_t kNoUnits[1] = {0};

}  // namespace

Net::Net() : mSignInCredential(kDefaultSignInCredential) { mUserOnlineName.set(kNoUnits, 0); }

Net::~Net() = default;

void Net::Init() {
  mInternet = 0;
  mCurrentUser = PlatformLib::OnlineID();
  mLastUser = PlatformLib::OnlineID();
  mUserOnlineName.set(kNoUnits, 0);
  mPlatformSignedIn = 0;

  mSignInCredential = kDefaultSignInCredential;
  std::string configured;
  switch (Host::platformServices().readSetting(kSignInCredentialSetting, configured)) {
    case Host::StoredText::found:
      if (!configured.empty() && configured.size() <= 256) {
        mSignInCredential.set(configured.data(), static_cast<std::int32_t>(configured.size()));
      } else {
        JY_LOG(log_account, Jy::logWarning,
               "The configured sign-in credential is unusable; the default is used");
      }
      break;
    case Host::StoredText::unreadable:
      JY_LOG(log_account, Jy::logWarning,
             "The sign-in credential setting cannot be read; the default is used");
      break;
    case Host::StoredText::absent:
      break;
  }
}

void Net::Update() {
  const std::uint8_t internet = internetCheckFlag() ? 1 : 0;
  if (internet != mInternet) {
    mInternet = internet;
    OnNetEvent.Trigger(InternetChanged);
  }
}

bool Net::IsInternet() const { return internetCheckFlag(); }

void Net::OnUserLoggedIn(const Jy::PureString& playerId, const Jy::PureString& alias) {
  const PlatformLib::OnlineID user(playerId);
  if (user.id != mLastUser.id) {
    mLastUser = user;
    OnUserEvent.Trigger(UserChanged);
  }
  mPlatformSignedIn = 1;
  mCurrentUser = user;
  switchProfileUser(mCurrentUser.id);
  // A failed decode (a character beyond 16 bits) leaves the old name.
  if (alias.isNull()) {
    mUserOnlineName.set(kNoUnits, 0);
  } else {
    mUserOnlineName.set(alias.data, alias.length);
  }
  OnUserEvent.Trigger(UserSignedIn);
}

void Net::OnUserLoggedOut(const Jy::PureString& playerId) {
  (void)playerId;
  mPlatformSignedIn = 0;
  mCurrentUser = PlatformLib::OnlineID();
  OnUserEvent.Trigger(UserSignedOut);
}

void Net::SetUserOnlineName(const Jy::PureUcs2& name) {
  mUserOnlineName = name;
  const Jy::Ucs2 copy(mUserOnlineName);
  OnUserOnlineNameChanged.Trigger(copy);
}

void Net::SetSignInCredential(const Jy::PureString& credential) { mSignInCredential = credential; }

bool Net::ForceThirdpartySignIn(const SignInCallback& callback, bool flag) {
  (void)callback;
  (void)flag;
  if (internetCheckFlag()) {
    if (IsUserOnline()) return true;
    // Awaits cThirdpartySignInProcess::Create(callback, false, flag) (online services).
    return false;
  }
  // Awaits cGUIMsgBoxProcess (menu framework): the "GO_ONLINE" box with one "MBOK" button.
  return false;
}
