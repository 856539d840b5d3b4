/*
 * Holds the global online record. Update samples the internet-check process and raises
 * InternetChanged only when the flag changes. The bridge's login and logout reports set the
 * current and last user and raise user events, while the profile follows the signed-in id. The
 * sign-in helpers decide whether a screen may go on or must start a sign-in or connect process or
 * show a message. Only the global instance installs itself as the online player, and the
 * destructor removes it only if it is still installed.
 */
#include "app/online/Net.h"

#include <string>

#include "app/online/AccountLog.h"
#include "app/online/ConnectToQRTProcess.h"
#include "content/UserProfile.h"
#include "menu/GUIMsgBoxProcess.h"
#include "online/GameServerSettings.h"
#include "online/InternetCheckProcess.h"
#include "online/ThirdpartySignInProcess.h"
#include "platformlib/system/PlatformServices.h"

Net net;

namespace {

bool internetCheckFlag() { return cLOMInternetCheckProcess::Get()->IsInternetAvailable(); }

const std::uint16_t kNoUnits[1] = {0};

}  // namespace

Net::Net() : mSignInCredential(kDefaultSignInCredential) {
  // The name starts empty: zero units taken from kNoUnits.
  mUserOnlineName.set(kNoUnits, 0);
  // Only the program's own record speaks for the player; tests make others.
  if (this == &net) cOnlinePlayer::Install(this);
}

Net::~Net() {
  if (cOnlinePlayer::Get() == this) cOnlinePlayer::Install(nullptr);
}

void Net::Init() {
  mInternet = 0;
  mCurrentUser = PlatformLib::OnlineID();
  mLastUser = PlatformLib::OnlineID();
  mUserOnlineName.set(kNoUnits, 0);
  mPlatformSignedIn = 0;

  mSignInCredential = PlatformLib::ReadSignInCredential();
}

void Net::Update() {
  // mInternet holds only 0 or 1, so comparing it with the fresh flag detects each change once.
  const std::uint8_t internet = internetCheckFlag() ? 1 : 0;
  if (internet != mInternet) {
    mInternet = internet;
    OnNetEvent.Trigger(InternetChanged);
  }
}

bool Net::IsInternet() const { return internetCheckFlag(); }

void Net::OnUserLoggedIn(const Jy::PureString& playerId, const Jy::PureString& alias) {
  const PlatformLib::OnlineID user(playerId);
  // Players are compared by numeric id, so a sign-in by the same player as last time raises only
  // UserSignedIn.
  if (user.id != mLastUser.id) {
    mLastUser = user;
    OnUserEvent.Trigger(UserChanged);
  }
  mPlatformSignedIn = 1;
  mCurrentUser = user;
  // The profile switches to the new id before the UserSignedIn handlers run.
  userProfile.ChangeUserID(mCurrentUser.id);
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
  // Handlers get a copy, so a handler that sets another name does not change what later handlers
  // receive.
  const Jy::Ucs2 copy(mUserOnlineName);
  OnUserOnlineNameChanged.Trigger(copy);
}

void Net::SetSignInCredential(const Jy::PureString& credential) { mSignInCredential = credential; }

sQRTAuthInfo Net::GetAuthInfo() const {
  sQRTAuthInfo info;
  // Without a player, the default-built record is returned unchanged.
  if (mCurrentUser.id == PlatformLib::OnlineID::kNoPlayer) return info;
  info.mAuthType = PlatformLib::eGameServerAuthenticationType::GameCenter;
  info.mAuthID = mCurrentUser.text;
  info.mPassword = mSignInCredential;
  return info;
}

PlatformLib::OnlineID Net::GetUserOnlineIDForScoreboard(std::int32_t board) const {
  // Example: a board the game server manages gets the server user id wrapped as an OnlineID; any
  // other board gets the platform player.
  if (cVELMORGameServer::IsManagedScoreboard(board)) {
    return PlatformLib::OnlineID(static_cast<std::int64_t>(gVELMORGameServer.GetUserID()));
  }
  return mCurrentUser;
}

bool Net::ForceSignInIfNeeded(const SignInCallback& callback) {
  // With no internet, or with a platform player online, the third-party path answers: a GO_ONLINE
  // message or true.
  if (!internetCheckFlag() || IsUserOnline()) return ForceThirdpartySignIn(callback, true);
  if (gVELMORGameServer.IsSignedIn() && !gVELMORGameServer.IsRestrictedUser()) return true;
  // If a connect process is already running, no second one starts and this callback is never
  // called.
  if (cLOMConnectToQRTProcess::IsRunning()) return false;
  cLOMConnectToQRTProcess::sConfig config;
  config.level = cLOMConnectToQRTProcess::LevelSignedIn;
  config.callback = callback;
  // Made and forgotten: the process manager keeps it until it stops.
  new cLOMConnectToQRTProcess(config);
  return false;
}

bool Net::ForceThirdpartySignIn(const SignInCallback& callback, bool flag) {
  if (internetCheckFlag()) {
    if (IsUserOnline()) return true;
    cThirdpartySignInProcess::Create(callback, false, flag);
    return false;
  }
  // Made and forgotten: the process manager keeps it until it finishes.
  auto* box = new cGUIMsgBoxProcess(Jy::PureString("GO_ONLINE"), 2, 1, 0, nullptr);
  box->AddFunction(Jy::PureString("MBOK"), 0, cGUIMsgBoxProcess::Callback(), 0);
  return false;
}
